/*
 * Scales objects to the screen's width when they wake, again on a resize for the two fitting
 * classes, and sizes a mask from its parents.
 */
#include "progress/set_size.h"

#include "melody/nota_olusturmali_menu_controller.h"
#include "platform/ui/camera.h"
#include "platform/ui/screen.h"
#include "platform/ui/sprite.h"

namespace tf {

namespace {
constexpr float kSetSizeHalfWidth = 2.8125f;  // the design screen's half width at S = 5, 9:16
constexpr float kBackgroundHalfWidth = 4.5f;
constexpr float kBackgroundHeightScale = 0.6293f;
}  // namespace

// At size 5 and design half width 2.8125, a 1080 by 1920 screen gives 1, and 1080 by 2400 gives
// 0.8.
float screenWidthScale(float orthographicSize, int screenWidth, int screenHeight, float designHalfWidth) {
    return orthographicSize * float(screenWidth) / float(screenHeight) / designHalfWidth;
}

void SetSize::awake() {
    transform().localScale = {
        screenWidthScale(Camera::orthographicSize, Screen::width(), Screen::height(), kSetSizeHalfWidth), 1};
}

void SetBackgroundSize::awake() { onScreenResized(); }

void SetBackgroundSize::onScreenResized() {
    transform().localScale = {
        screenWidthScale(Camera::orthographicSize, Screen::width(), Screen::height(), kBackgroundHalfWidth),
        kBackgroundHeightScale};
}

void SetBackgroundSize::onEnable() {
    // The selected value must be a valid index here, as the vector's operator[] does not check it.
    mainBG->sprite = backgroundSprite[std::size_t(NotaOlusturmaliMenuController::selectedValue)];
}

// Height is the main parent's scale plus the sprite's height: 1 and 3 give 4.
void SetSpriteMask::start() {
    transform().localScale = {parentTransform->localScale.x,
                              mainParentTransform->localScale.y + parentSprite->size().y};
}

}  // namespace tf
