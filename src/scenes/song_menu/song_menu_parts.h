#pragma once
// The pieces of the song menu (scene 1), built by song_menu_scene.cpp and song_menu_panels.cpp.
#include <string>
#include <vector>

#include "content/tables.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/scene.h"
#include "platform/ui/ui.h"

namespace tf {
class MusicMenuController;
class SelectMusicController;
class MySongsMenu;
}  // namespace tf

namespace tf::songmenu_scene {

inline const Vec2 kTop{0.5f, 1}, kCentre{0.5f, 0.5f}, kBottom{0.5f, 0}, kLeft{0, 0.5f}, kRight{1, 0.5f};
inline const Color kSoftWhite = Color::hex(0xDCE6FF);
inline const Color kGoldText = Color::hex(0xFFE08A);
inline const Color kCyanText = Color::hex(0xBFE9FF);

// "EnYuksekSkor" or "DiaSkor", the text item buttons hand to OnClickSelectGoldDia.
const char* currencyText(content::Currency c);
const char* currencyIcon(content::Currency c);

// A masked, draggable list filling `parent` inset by `inset` (left, bottom, right, top); returns
// the content object that rows go into (stacked from the top).
GameObject& scrollList(Scene& scene, GameObject* parent, std::string name, const float inset[4],
                       float spacing);

// A price tag: the lock cover that owns the price label. Returns the label; the cover is its
// parent and is a button.
ui::Text& priceTag(Scene& scene, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size, int price,
                   content::Currency currency, int fontSize);

// A song's title on its row, at one size on every row, so that none looks more important than
// another: a title too long for one line goes on two. The labels, each named "Title", start
// kTitleLeft from the row's left edge. True when the title took two lines.
inline constexpr float kTitleLeft = 79, kTitleWidth = 204;
inline constexpr int kTitleSize = 19;
bool songTitleLabels(Scene& scene, GameObject& row, const std::string& title);

// Lines of text stacked from `top` downwards, `step` pixels apart; "" leaves half a step.
void textLines(Scene& scene, GameObject* parent, float top, float step, int fontSize, Color color,
               const std::vector<std::string>& lines, float width = 420);

struct HitSoundChoice {
    std::string name;
    ClipPtr clip;
};

// The hit-sound panel (hidden); its SelectBeatController sits on it.
GameObject& hitSoundPanel(Scene& scene, GameObject* canvas, MusicMenuController& menu,
                          const std::vector<HitSoundChoice>& sounds);

// The four purchase panels (hidden): songs and music buttons, paid in gold or diamonds.
void purchasePanels(Scene& scene, GameObject* canvas, MusicMenuController& menu,
                    const std::vector<std::string>& songTitles, const std::vector<std::string>& buttonNames);

// The player's own songs: their rows at the end of `list`, the import button on the song list
// panel and the import, removal and notice panels on `panelsCanvas`. Needs the music-button panel.
MySongsMenu& mySongsPart(Scene& scene, GameObject& songListPanel, GameObject& list, GameObject& panelsCanvas,
                         MusicMenuController& menu, SelectMusicController& chooser);

// The tutorial overlays TMain, T4, T5 and BeatTutorial (hidden).
void tutorialOverlays(Scene& scene, GameObject* canvas, MusicMenuController& menu);

}  // namespace tf::songmenu_scene
