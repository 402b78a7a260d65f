/*
 * Declares the menu component whose pointers and sprites the scene fills and whose click methods
 * carry out the menu's actions. The methods work together through a little shared state: one tap
 * leaves the currency in pointType or the instrument in selectedValue, and a later one acts on it.
 * A new pointer to a scene object must also be added to remap.
 */
#pragma once
// The melody-maker menu: instruments, purchases, the choice and the game starts.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/image.h"

namespace tf {

class LoadingController;
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

class NotaOlusturmaliMenuController : public ComponentOf<NotaOlusturmaliMenuController> {
public:
    // The instrument index into ensturmanTexts, mainIconImage and puanList. It is static so that
    // other classes can read it without a menu object, as MelodyShareController does.
    inline static int selectedValue = 0;

    // Set in the scene.
    LoadingController* _loadingController = nullptr;
    GameObject* selectEnsturmanPanel = nullptr;
    GameObject* selectNotePanel = nullptr;
    GameObject* getGoldPanel = nullptr;
    GameObject* getDiaPanel = nullptr;
    GameObject* warningPanel = nullptr;
    std::vector<ui::Text*> ensturmanTexts;  // price labels; each one's parent is its lock cover
    ui::Image* iconImage = nullptr;
    std::vector<SpritePtr> mainIconImage;
    // Bonus by instrument index; it may be shorter than the list of labels.
    std::vector<int> puanList;
    ui::Text* highTextInfo = nullptr;
    ui::Text* diaTextInfo = nullptr;
    ui::Button* listLoadButton = nullptr;
    ui::Button* listNoteButton = nullptr;
    ui::Button* backButton = nullptr;
    GameObject* TMain = nullptr;
    GameObject* T1 = nullptr;
    GameObject* T2 = nullptr;
    GameObject* T3 = nullptr;
    ui::Image* mainNoteIconBG = nullptr;
    // Shared sprites, not scene objects, so remap leaves them out.
    SpritePtr image1, image2;
    ui::Image* noteListBG = nullptr;
    std::vector<SpritePtr> notes;

    // Runtime.
    std::string pointType;  // "EnYuksekSkor" (gold) or "DiaSkor" (diamonds), set by a tap
    int tiklanma_sayisi = 0;
    // Index into notes, wrapped at both ends; the chosen instrument is selectedValue.
    int selectValue = 0;

    void awake() override;

    void OnClickSelectGoldDia(std::string point);
    void ReceptionPanel(int ensturmenID);
    void PanelTextControls(std::string panelString);
    void PanelScoreControls();
    void SelectedButtonController(int button);
    void OnClickADSSelectedController(int button);
    void ChangeImageController(int value);
    void EnstrumanTextsScoreControls();
    void ScoreTextsController(std::vector<ui::Text*>& txt, int score);
    void OnClickPanelController(GameObject* panel);
    void OnClickBackButton();
    void OnClickHomeButton();
    void OnClickChangeNoteIconsImage();
    void OnClickCreateNoteGameTime();
    void OnClickCreateNoteGameUnTime();
    void HelperMethod(bool active, int gameScene);
    void OnClickNoteListForward();
    void OnClickNoteListPrev();

    void remap(const CloneMap& m) override;

private:
    // None stands for any pointType but the two known ones, including the empty text before the
    // first tap.
    enum class Currency { None, Gold, Diamonds };
    Currency currency() const;
    // Gives INT_MAX when the instrument has no readable price.
    int priceOf(int instrument) const;
    void showBalances();
};

}  // namespace tf
