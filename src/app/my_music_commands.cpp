// The player's own music from the command line: import a song, export or share a melody.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/run.h"
#include "content/tables.h"
#include "melody/stored_melodies.h"
#include "midi/melody_code.h"
#include "midi/melody_midi.h"
#include "midi/midi_file.h"
#include "platform/core/paths.h"
#include "platform/store/prefs.h"
#include "songmenu/my_songs.h"

namespace tf::app {

// Runs the melody and song commands against the preference store in the data folder, without an
// engine or a window. This test decides whether runMyMusicCommand() may be called, since that
// function takes for granted that one of the four options is set. Imports write to the store,
// while exports and codes only read a melody from it. Each command prints one line and returns an
// exit code.
bool isMyMusicCommand(const Options& o) {
    return !o.importFile.empty() || o.exportSlot || o.codeSlot || o.importSlot;
}

namespace {

std::string slotName(int slot) {
    return slot == 0 ? "the last melody" : "melody slot " + std::to_string(slot);
}

// A code as the share panel shows it, or a MIDI file whose highest voice becomes the melody, as the
// composer's IMPORT takes them. What names a file is read as one; anything else is a code.
int importMelody(Prefs& store, int slot, const std::string& codeOrFile) {
    // A slash or a MIDI extension is enough, even if nothing exists there: a mistyped "tune.mid"
    // is tried as a file and not as a code.
    const std::filesystem::path file = codeOrFile;
    const bool isFile = std::filesystem::exists(file) || codeOrFile.find('/') != std::string::npos ||
                        file.extension() == ".mid" || file.extension() == ".MID" ||
                        file.extension() == ".midi";
    std::vector<int> melody;
    try {
        melody = isFile ? midi::melodyFromMidi(midi::readMidi(midi::readFileBounded(file)))
                        : midi::melodyFromCode(codeOrFile);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "tilefall: cannot import %s: %s\n",
                     isFile ? file.filename().c_str() : "the code", e.what());
        return 1;
    }
    // Reached only once the whole melody is decoded, so a failed import leaves the slot as it was.
    melody_store::write(store, slot, melody);
    std::printf("imported a melody of %zu notes into %s\n", melody.size(), slotName(slot).c_str());
    return 0;
}

}  // namespace

int runMyMusicCommand(const Options& o) {
    auto store = Prefs::open(paths::dataDir() / "prefs.sqlite");
    // An import into a store that does not persist would be lost on exit, so the command stops
    // here.
    if (!store->persistent()) {
        std::fprintf(stderr, "tilefall: the preference store cannot be opened: %s\n",
                     store->problem().c_str());
        return 1;
    }
    if (!o.importFile.empty()) {
        try {
            const auto song = songmenu::importSong(*store, o.importFile);
            std::printf("imported \"%s\" as song %d (tile speed %.1f)%s\n", song.title.c_str(), song.song,
                        double(song.rpm), song.importNote.empty() ? "" : ("; " + song.importNote).c_str());
            return 0;
        } catch (const songmenu::ImportError& e) {
            std::fprintf(stderr, "tilefall: cannot import %s\n", e.what());
            return 1;
        }
    }
    if (o.importSlot) return importMelody(*store, *o.importSlot, o.importMelody);
    // With both imports handled above, one of these two slots is set, which makes the second
    // dereference valid.
    const int slot = o.exportSlot ? *o.exportSlot : *o.codeSlot;
    const auto melody = melody_store::read(*store, slot);
    const std::string which = slotName(slot);
    if (melody.empty()) {
        std::fprintf(stderr, "tilefall: %s is empty\n", which.c_str());
        return 1;
    }
    try {
        if (o.codeSlot) {
            std::printf("%s\n", midi::melodyCode(melody).c_str());
            return 0;
        }
        const auto& instruments = content::instruments();
        // The parser does not know the instrument table, so the range is checked here, before
        // indexing. With 4 instruments, 4 is refused and the message says 0 to 3.
        if (o.instrument < 0 || o.instrument >= int(instruments.size())) {
            std::fprintf(stderr, "tilefall: --instrument takes 0 to %d\n", int(instruments.size()) - 1);
            return 2;
        }
        midi::saveMelodyMidi(o.exportFile, melody, instruments[std::size_t(o.instrument)].program);
        std::printf("wrote %s (%zu notes) to %s\n", which.c_str(), melody.size(), o.exportFile.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tilefall: %s: %s\n", which.c_str(), e.what());
        return 1;
    }
}

}  // namespace tf::app
