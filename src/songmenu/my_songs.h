#pragma once
// The player's own songs: MIDI files imported into the song game. Each gets the next song index
// after the built-in songs and keeps it; its file is copied into the data folder, its entries sit
// in the preference store beside the built-in families:
//
//   "ozelSarkiSayisi"        int     how many imports were ever made (the next import's number k)
//   "ozelSarkiDosya" + k     string  file name in <data dir>/my-songs; "" once removed
//   "ozelSarkiAd" + k        string  title
//   "ozelSarkiHiz" + k       int     tile speed in hundredths of a world unit per second
//   "med" + (M + B + 1 + k)  string  its unlock entry, "Acik": the entries after the music
//                                    buttons' (M songs, B music buttons), so no built-in slot moves
//
// Song k plays as song index M + k.
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace tf {
class Prefs;
}

namespace tf::songmenu {

inline constexpr int kMaxMySongs = 50;

struct MySong {
    int number = 0;  // k
    int song = 0;    // song index, M + k
    std::string file;
    std::string title;
    float rpm = 0;
    // Said once when the song is imported, after its title: what of the file was left out.
    std::string importNote;
};

// "<file name>: <problem>", for the player.
struct ImportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::filesystem::path mySongsFolder();
int builtInSongCount();
int unlockSlotOf(int number);

// The songs not removed, in import order.
std::vector<MySong> mySongs(const Prefs& prefs);
std::optional<MySong> mySongAt(const Prefs& prefs, int songIndex);

// Tile speed for a tempo: slow songs fall like the slowest built-in song, fast ones like the fastest.
float tileSpeedForTempo(double bpm);

// An import in three steps, so that the slow middle one can run away from the window: the store
// is read before it and written after it, by the thread that owns the store.
struct ImportPlan {
    std::filesystem::path file;
    std::vector<MySong> present;  // the songs already kept
    // Makes the file's chart for SONG mode, which lives above this room; throws to refuse the file.
    std::function<void(const std::string& bytes)> chart;
};
struct PreparedSong {
    std::string fileName;        // the player's file's, for what is said about it
    MySong song;                 // its number and song index are given when it is kept
    std::filesystem::path copy;  // the file's copy in the songs folder, not yet named by the store
};
// Hears how far the middle step is (0 to 1); answering false stops it with ImportStopped.
using ImportWatch = std::function<bool(double progress)>;
struct ImportStopped : std::runtime_error {
    ImportStopped() : std::runtime_error("the import was cancelled") {}
};

// Reads the store: tidies the songs folder and notes the songs kept. Touches no file of `file`.
ImportPlan planImport(Prefs& prefs, const std::filesystem::path& file);
// Checks, charts, renders (so a file FluidSynth cannot play is refused too) and copies the file
// into the data folder; touches no store, so it may run on any thread. Throws ImportError or
// ImportStopped, and then leaves no copy.
PreparedSong prepareImport(const ImportPlan& plan, const ImportWatch& watch = {});
// Writes the store entries in one batch. Throws ImportError, and then removes the copy.
MySong keepImport(Prefs& prefs, const PreparedSong& prepared);
// Removes the copy of an import that will not be kept.
void discardImport(const PreparedSong& prepared);

// The three steps on the calling thread. Throws ImportError; then nothing is left in the store or
// the folder.
MySong importSong(Prefs& prefs, const std::filesystem::path& file);

// Removes what a killed import left in the songs folder: temporary copies of a process no longer
// running, and files that no song names (the copy was in place, the store entries were not yet).
// A store that never kept an import keeps every file: they may be all that is left of a lost
// store's songs. Answers how many files went.
int tidyMySongs(const Prefs& prefs);

// Clears its entries and deletes its copy. Its number is not given out again.
void removeMySong(Prefs& prefs, int number);

ClipPtr mySongClip(const MySong& song);
ClipPtr mySongPreview(const MySong& song);

}  // namespace tf::songmenu
