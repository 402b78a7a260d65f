#pragma once
// The melody composer: note rows in, the melody list out.
#include <cstdint>
#include <vector>

#include "melody/nota_secim.h"
#include "platform/core/object.h"

namespace tf {

class NotaOlusturmaliMenuController;
namespace ui {
class Button;
class Scrollbar;
class ScrollRect;
}  // namespace ui

class NotesMenuSpawnControls : public ComponentOf<NotesMenuSpawnControls> {
public:
    inline static std::vector<std::int32_t> createUserNota;  // semitone numbers in playing order

    // The semitone number a note is played at: rest 0, Do 1, Re 3, Mi 5, Fa 6, Sol 8, La 10, Si 12.
    static std::int32_t SemitoneNumber(NotaSecim::Nota nota);

    int textTimerValue = 0;  // rows made minus rows deleted: the next row's number
    std::vector<NotaSecim::Nota> Notalar;

    // Set in the scene.
    NotaOlusturmaliMenuController* _notaOlusumController = nullptr;
    ui::Scrollbar* noteScrollbar = nullptr;
    ui::ScrollRect* noteScrollView = nullptr;
    GameObject* warningPanel = nullptr;
    GameObject* selectGamePanel = nullptr;
    GameObject* notaTemplate = nullptr;  // a row kept out of play, copied for every new note
    GameObject* noteContent = nullptr;   // the rows, in melody order
    ui::Button* backButton = nullptr;

    // Bound to the note buttons (1 = Do ... 7 = Si), the delete button and the save button.
    void AddNote(int noteNumber);
    void DeleteNote();
    void SaveNote();

    void remap(const CloneMap& m) override;

private:
    // Rows still in the list; a deleted row stays a child until the end of its frame.
    std::vector<GameObject*> rows() const;
    // Clears the template; it belongs to no row.
    NotaSecim templateCleaner_;
};

}  // namespace tf
