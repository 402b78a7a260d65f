#pragma once
// The pieces of the melody-maker menu (scene 2), built in melody_menu_*.cpp and wired together
// in melody_menu_scene.cpp.
#include <array>
#include <string>
#include <vector>

#include "platform/core/scene.h"

namespace tf {
class NotaOlusturmaliMenuController;
class NotesMenuSpawnControls;
class NoteListController;
class TrailerSoundsController;
class MelodyShareController;
class MenuADSController;
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui
}  // namespace tf

namespace tf::melody_menu {

inline const Vec2 kTop{0.5f, 1}, kCentre{0.5f, 0.5f}, kBottom{0.5f, 0}, kLeft{0, 0.5f}, kRight{1, 0.5f};
inline const std::array<const char*, 7> kNoteNames = {"Do", "Re", "Mi", "Fa", "Sol", "La", "Si"};

// The menu's components; the builders bind their controls to them.
struct Controllers {
    NotaOlusturmaliMenuController* menu = nullptr;
    NotesMenuSpawnControls* composer = nullptr;
    NoteListController* lists = nullptr;
    TrailerSoundsController* instrumentPreviews = nullptr;
    TrailerSoundsController* notePreviews = nullptr;
    MenuADSController* adverts = nullptr;
};

// The sub-panels over the menu, on their own canvas.
struct Panels {
    GameObject* canvas = nullptr;
    GameObject* songbook = nullptr;
    GameObject* noteList = nullptr;     // "Note List Panel": the saved melodies and their load buttons
    GameObject* selectGame = nullptr;   // "Select Game Mode"
    GameObject* listControl = nullptr;  // "List Control Panel": saving into a slot
    GameObject* getGold = nullptr;
    GameObject* getDia = nullptr;
    GameObject* warning = nullptr;
    std::array<GameObject*, 3> loadButtons{};
    ui::Button* keepInSlot = nullptr;  // opens "List Control Panel"
    ui::Image* songbookPage = nullptr;
};
Panels buildPanels(Scene& scene, const Controllers& c);

// The first-visit tutorial: the overlay and its three steps.
struct Tutorial {
    GameObject* main = nullptr;
    std::array<GameObject*, 3> steps{};
};
Tutorial buildTutorial(Scene& scene);

// The share panel (the code and its QR code, saving as MIDI) and the import panel (a code or a MIDI
// file), on `panelsCanvas`, with their two buttons on the note panel.
MelodyShareController& buildSharing(Scene& scene, GameObject& notePanel, GameObject& panelsCanvas,
                                    NotesMenuSpawnControls& composer, GameObject* warningPanel);

// The note row that the composer copies for every note: a number label and seven note toggles.
GameObject& noteRowTemplate(Scene& scene);

}  // namespace tf::melody_menu
