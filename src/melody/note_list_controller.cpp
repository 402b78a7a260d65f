#include "melody/note_list_controller.h"

#include <cstdint>
#include <functional>
#include <vector>

#include "melody/notes_menu_spawn_controls.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "progress/keys.h"
#include "progress/sound_manager.h"
#include "progress/warning_panel_controller.h"

namespace tf {

namespace {
constexpr int kNoLastRecordWarning = 5;

bool isSlot(int n) { return n >= 1 && n <= 3; }

using NoteKey = std::function<std::string(int)>;

void storeMelody(const std::vector<std::int32_t>& melody, const NoteKey& noteKey,
                 const std::string& countKey) {
    // Notes first and the count last, in one transaction, so a count never names notes that
    // were not written.
    Prefs& store = prefs();
    auto save = store.batch();
    for (std::size_t i = 0; i < melody.size(); ++i) store.setInt(noteKey(int(i)), melody[i]);
    store.setInt(countKey, int(melody.size()));
}

struct LoadedMelody {
    std::vector<std::int32_t> notes;
    bool damagedCount = false;
};

// Reads `count` notes. A melody is written by hand, one tap per note, so no real one comes near
// kMostNotesRead notes, and reading that many keys still takes a few milliseconds; a count
// outside 0..kMostNotesRead was damaged or edited. Then the notes that are really there are
// loaded: consecutive entries from the first, up to kMostNotesRead, instead of looping two
// billion times or filling memory with rests.
LoadedMelody loadMelody(int count, const NoteKey& noteKey, const std::string& countKey) {
    LoadedMelody out;
    Prefs& store = prefs();
    if (count >= 0 && count <= NoteListController::kMostNotesRead) {
        out.notes.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) out.notes.push_back(store.getInt(noteKey(i)));
        return out;
    }
    out.damagedCount = true;
    for (int i = 0; i < NoteListController::kMostNotesRead && store.hasKey(noteKey(i)); ++i)
        out.notes.push_back(store.getInt(noteKey(i)));
    Log::error("Saved melody \"" + countKey + "\" claims " + std::to_string(count) + " notes; loaded the " +
               std::to_string(out.notes.size()) + " that are stored");
    return out;
}

void show(GameObject* o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

void NoteListController::remap(const CloneMap& m) {
    for (GameObject** p :
         {&selectGamePanel, &listPanel, &loadButton1, &loadButton2, &loadButton3, &warningPanel})
        m(*p);
}

void NoteListController::musicListControl(int listSayi) {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    if (isSlot(listSayi))
        storeMelody(
            NotesMenuSpawnControls::createUserNota,
            [listSayi](int i) { return keys::listemizNote(listSayi, i); }, keys::listemizCountOf(listSayi));
    show(listPanel, false);
}

void NoteListController::musicListAra(int listSayi) {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    auto& melody = NotesMenuSpawnControls::createUserNota;
    melody.clear();
    if (isSlot(listSayi)) {
        const std::string countKey = keys::listemizCountOf(listSayi);
        melody = loadMelody(
                     prefs().getInt(countKey), [listSayi](int i) { return keys::listemizNote(listSayi, i); },
                     countKey)
                     .notes;
    }
    listGO();
}

void NoteListController::setListControlSon() {
    storeMelody(NotesMenuSpawnControls::createUserNota, keys::sonKayit, keys::listemizCount);
}

void NoteListController::getListeControlSon() {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    const int c = prefs().getInt(keys::listemizCount);
    auto& melody = NotesMenuSpawnControls::createUserNota;
    melody.clear();
    const LoadedMelody loaded = loadMelody(c, keys::sonKayit, keys::listemizCount);
    melody = loaded.notes;
    // A damaged count says nothing about whether a record exists; what could be read does.
    const bool haveRecord = loaded.damagedCount ? !melody.empty() : c != 0;
    if (haveRecord) {
        listGO();
        return;
    }
    WarningPanelController::warningId = kNoLastRecordWarning;
    show(warningPanel, true);
}

void NoteListController::butonListClic() {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    getListeControlSon();
}

void NoteListController::listeButonActiveControl(std::string listemiz) {
    const bool stored = prefs().getInt(listemiz) != 0;
    if (listemiz == keys::listemizCountOf(1))
        show(loadButton1, stored);
    else if (listemiz == keys::listemizCountOf(2))
        show(loadButton2, stored);
    else if (listemiz == keys::listemizCountOf(3))
        show(loadButton3, stored);
}

void NoteListController::awakwControl() {
    for (int slot = 1; slot <= 3; ++slot) listeButonActiveControl(keys::listemizCountOf(slot));
}

void NoteListController::listGO() { show(selectGamePanel, true); }

}  // namespace tf
