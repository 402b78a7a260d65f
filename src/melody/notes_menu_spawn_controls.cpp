/*
 * Builds a melody as a list of row objects and turns that list into semitone numbers on saving.
 * AddNote writes a number and a note into one shared template, copies it under the content object
 * and then clears the template; DeleteNote takes the last row away. SaveNote reads the notes back
 * from the rows themselves and leaves the result in a static list, shared by the whole class until
 * the registered reset empties it.
 */
#include "melody/notes_menu_spawn_controls.h"

#include "melody/nota_olusturmali_menu_controller.h"
#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "progress/keys.h"
#include "progress/sound_manager.h"
#include "progress/warning_panel_controller.h"

namespace tf {

namespace {
const bool registered = registerClassWideReset([] { NotesMenuSpawnControls::createUserNota.clear(); });

constexpr int kEmptyMelodyWarning = 6;

void setActive(GameObject* o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

// Numbers start at 1 so that 0 stays free for a rest: SpawnNote plays 2^(v/12), and 0 gives
// exactly 1, the rate it treats as a rest.
std::int32_t NotesMenuSpawnControls::SemitoneNumber(NotaSecim::Nota nota) {
    using Nota = NotaSecim::Nota;
    switch (nota) {
        case Nota::Nil:
            return 0;
        case Nota::Do:
            return 1;
        case Nota::Re:
            return 3;
        case Nota::Mi:
            return 5;
        case Nota::Fa:
            return 6;
        case Nota::Sol:
            return 8;
        case Nota::La:
            return 10;
        case Nota::Si:
            return 12;
    }
    return 0;
}

void NotesMenuSpawnControls::remap(const CloneMap& m) {
    m(_notaOlusumController);
    m(noteScrollbar);
    m(noteScrollView);
    m(warningPanel);
    m(selectGamePanel);
    m(notaTemplate);
    m(noteContent);
    m(backButton);
}

std::vector<GameObject*> NotesMenuSpawnControls::rows() const {
    std::vector<GameObject*> out;
    if (!noteContent) return out;
    for (int i = 0; i < noteContent->childCount(); ++i)
        if (GameObject* row = noteContent->child(i); !row->destroyed()) out.push_back(row);
    return out;
}

void NotesMenuSpawnControls::AddNote(int noteNumber) {
    if (!notaTemplate || !noteContent) return;
    textTimerValue += 1;
    if (notaTemplate->childCount() > 0)
        if (auto* label = notaTemplate->child(0)->get<ui::Text>())
            label->text = std::to_string(textTimerValue) + ".";
    NotaSecim* picker = notaTemplate->get<NotaSecim>();
    // Child 0 is the number label, so the note value doubles as the child index of its toggle.
    if (noteNumber >= 1 && noteNumber <= 7 && noteNumber < notaTemplate->childCount()) {
        if (picker) picker->secilenNota = NotaSecim::Nota(noteNumber);
        if (auto* toggle = notaTemplate->child(noteNumber)->get<ui::Toggle>()) toggle->setIsOn(true);
    }
    gameObject().scene().instantiate(*notaTemplate, noteContent);
    // Must follow the copy, which needs its toggle on; left uncleared, the template could hand the
    // next row two lit notes.
    templateCleaner_.transformStart(*notaTemplate);

    if (noteScrollbar && noteScrollbar->gameObject().activeInHierarchy()) {
        if (auto* rect = noteContent->get<ui::RectTransform>()) rect->pivot = {0, 0};
        // Lay the rows out now, so that scrolling to the bottom reaches the row just added.
        if (auto* layout = noteContent->get<ui::VerticalLayout>()) layout->layout();
        noteScrollbar->setValue(0);
        // The bar only reports a change; when it already sat at the bottom the view is moved here.
        if (noteScrollView) noteScrollView->setVerticalNormalizedPosition(0);
    }
}

void NotesMenuSpawnControls::DeleteNote() {
    SoundManager::PlaySound(Sound::OffClick, 0.25f);
    // Rows already destroyed this frame are left out, so two quick deletes remove two different
    // rows.
    const auto list = rows();
    if (list.empty()) return;
    // Keeps numbering gapless: with rows 1 to 3, a delete gives 2 and the next added row is
    // labelled "3." again.
    textTimerValue -= 1;
    gameObject().scene().destroy(*list.back());
}

void NotesMenuSpawnControls::SaveNote() {
    SoundManager::PlaySound(Sound::startGame, 0.35f);
    Notalar.clear();
    for (GameObject* row : rows())
        if (NotaSecim* picker = row->get<NotaSecim>()) Notalar.push_back(picker->secilenNota);
    // Emptied before the check below, so saving without rows also drops the previous melody.
    createUserNota.clear();
    for (NotaSecim::Nota nota : Notalar) createUserNota.push_back(SemitoneNumber(nota));

    if (createUserNota.empty()) {
        WarningPanelController::warningId = kEmptyMelodyWarning;
        setActive(warningPanel, true);
        return;
    }
    setActive(warningPanel, false);
    if (!prefs().hasKey(keys::T3)) {
        if (NotaOlusturmaliMenuController* menu = _notaOlusumController) {
            setActive(menu->TMain, true);
            setActive(menu->T1, false);
            setActive(menu->T2, false);
            setActive(menu->T3, true);
        }
        // One batch writes all four keys, even without a menu object, so later saves skip this
        // tutorial step.
        auto tutorialDone = prefs().batch();
        for (const char* key : {keys::T1, keys::T2, keys::T3, keys::oyun2menu}) prefs().setInt(key, 1);
    }
    setActive(selectGamePanel, true);
    if (backButton) backButton->setInteractable(false);
}

}  // namespace tf
