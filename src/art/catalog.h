#pragma once
// The game's pictures, all drawn in code the first time they are asked for and kept afterwards.
//
// World sprites (tiles, note bodies, field lines, pop-ups, instrument icons) use 96 pixels per
// world unit: the camera shows 10 units on the 960-pixel canvas, so they are drawn 1:1. Interface
// sprites use 1 pixel per unit (one canvas pixel each); panels and buttons carry a nine-slice
// border.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"
#include "platform/ui/image.h"

namespace tf::art {

inline constexpr float kWorldPixelsPerUnit = 96;
inline constexpr float kUiPixelsPerUnit = 1;

// The sprite of that name, drawn on first use. Throws std::out_of_range for an unknown name.
SpritePtr sprite(std::string_view name);
// Every name sprite() knows, in catalogue order.
std::vector<std::string> spriteNames();
// A freshly drawn copy that is not cached (for tests and tools).
SpritePtr renderSprite(std::string_view name);

SpritePtr solid();    // a small white square: tint it for solid fills
SpritePtr softDot();  // a white dot fading to its rim: particles

// Text for the pictures that bake words in ("COOL!", warnings, note names). Without one those
// pictures are drawn without their words. Pictures with words that were already drawn are
// redrawn in place (same image, new version). Pass nullptr before destroying the rasterizer.
void setTextRasterizer(TextRasterizer* text);
// Lets go of the text rasterizer without drawing anything again (pictures keep their words), for
// the way out of the game.
void forgetTextRasterizer();

// Pictures drawn from now on are kept on disk for the next start (art/picture_cache.h), until
// drawing ahead starts: the first scene's pictures, which its first frame waits for. Whatever an
// earlier start kept is read back instead of drawn, whether this is on or off.
void keepPicturesForTheNextStart(bool on);
// Draws every picture not yet drawn, on a thread of its own, so that a scene visited for the first
// time finds its pictures ready. A picture asked for meanwhile is drawn by whoever asks first.
// Starting it again while it runs does nothing; the thread stops when the process ends.
void drawAheadInBackground();
// Draws the named pictures side by side on threads of their own and returns when all are drawn:
// for the large pictures of the first scene, which nothing could draw ahead.
void drawTogether(std::initializer_list<std::string_view> names);
// Waits until drawing ahead has finished (for benchmarks and tests).
void waitForDrawingAhead();
// Stops drawing ahead after the picture being drawn; needed before its text rasterizer goes.
void stopDrawingAhead();

// Every sprite on one sheet with its name, for looking at the art.
ImagePtr contactSheet();

}  // namespace tf::art
