/*
 * Turns a slot number into store keys and copies a melody through them, one key per note plus a
 * count that decides how many are read.
 */
#include "melody/stored_melodies.h"

#include <algorithm>

#include "melody/note_list_controller.h"
#include "platform/store/prefs.h"
#include "progress/keys.h"

namespace tf::melody_store {
namespace {
std::string countKey(int slot) { return slot == 0 ? keys::listemizCount : keys::listemizCountOf(slot); }
std::string noteKey(int slot, int i) { return slot == 0 ? keys::sonKayit(i) : keys::listemizNote(slot, i); }
}  // namespace

std::vector<int> read(const Prefs& prefs, int slot) {
    std::vector<int> out;
    if (slot < 0 || slot > 3) return out;
    // A damaged count is bounded here: -4 reads nothing, 50000 reads 10000 entries.
    const int count = std::clamp(prefs.getInt(countKey(slot)), 0, NoteListController::kMostNotesRead);
    for (int i = 0; i < count; ++i) out.push_back(prefs.getInt(noteKey(slot, i)));
    return out;
}

void write(Prefs& prefs, int slot, const std::vector<int>& melody) {
    if (slot < 0 || slot > 3) return;
    auto batch = prefs.batch();
    for (std::size_t i = 0; i < melody.size(); ++i) prefs.setInt(noteKey(slot, int(i)), melody[i]);
    // Saving 3 notes over 5 leaves the last two keys stored; this count keeps read from reaching
    // them.
    prefs.setInt(countKey(slot), int(melody.size()));
}

}  // namespace tf::melody_store
