/*
 * Keeps the player's imported MIDI songs in two places that must agree: a file copy in the songs
 * folder and numbered entries in the preference store. Of the three import steps, planImport reads
 * the store, prepareImport works from that plan alone, and keepImport writes the entries that turn
 * the copy into a song. Playback goes from entry to MySong to file bytes to rendered clip. Since
 * tidyMySongs deletes copies that no entry names, the order in which entries and files change
 * matters.
 */
#include "songmenu/my_songs.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

#include "content/tables.h"
#include "midi/midi_file.h"
#include "midi/song_title.h"
#include "midi/text_clean.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/store/atomic_file.h"
#include "platform/store/prefs.h"
#include "progress/keys.h"
#include "soundgen/midi_song.h"
#include "soundgen/wav_file.h"

namespace tf::songmenu {
namespace {

constexpr const char* kCount = "ozelSarkiSayisi";
std::string fileKey(int k) { return "ozelSarkiDosya" + std::to_string(k); }
std::string titleKey(int k) { return "ozelSarkiAd" + std::to_string(k); }
std::string speedKey(int k) { return "ozelSarkiHiz" + std::to_string(k); }

std::optional<MySong> read(const Prefs& prefs, int k) {
    MySong s;
    s.number = k;
    s.song = builtInSongCount() + k;
    s.file = prefs.getString(fileKey(k));
    // A name with a folder in it was not written by the game: never let it point outside.
    if (s.file.empty() || s.file.find('/') != std::string::npos || s.file.find('\\') != std::string::npos ||
        s.file[0] == '.')
        return std::nullopt;
    s.title = prefs.getString(titleKey(k));
    if (s.title.empty()) s.title = "My song";
    s.rpm = tileSpeedForTempo(midi::kDefaultBpm);
    const int hundredths = prefs.getInt(speedKey(k));
    // A missing or zero speed keeps the default tempo's speed. Others are held to the built-in
    // songs' range: tempo 0 gives its slow end, 1e9 its fast end.
    if (hundredths > 0)
        s.rpm = std::clamp(float(hundredths) / 100.f, tileSpeedForTempo(0), tileSpeedForTempo(1e9));
    return s;
}

// A file that cannot be read is logged and comes back as an empty string, which the callers turn
// into nullptr.
std::string bytesOf(const MySong& song) {
    try {
        return midi::readFileBounded(mySongsFolder() / song.file);
    } catch (const midi::MidiError& e) {
        Log::error("my song " + song.file + ": " + e.what());
        return {};
    }
}

// The copy appears under its name only once complete.
void copyIn(const std::filesystem::path& dest, const std::string& bytes) {
    if (const std::string problem = writeFileAtomically(dest, bytes); !problem.empty())
        throw std::runtime_error("the data folder is full or cannot be written (" + problem + ")");
}

}  // namespace

std::filesystem::path mySongsFolder() { return paths::dataDir() / "my-songs"; }
int builtInSongCount() { return int(content::songs().size()); }
// With 10 built-in songs, slots 0 to 9 are songs, 10 the spare and 11 to 21 the music buttons, so
// number 0 gets 10 + 11 + 1 + 0 = 22.
int unlockSlotOf(int number) {
    const int m = builtInSongCount();
    return m + (m + 1) + 1 + number;  // after "med" + (M + B) with B = M + 1
}

std::vector<MySong> mySongs(const Prefs& prefs) {
    std::vector<MySong> out;
    // The count includes removed numbers, which read() skips; the clamp bounds the loop if the
    // stored value is damaged.
    const int count = std::clamp(prefs.getInt(kCount), 0, 100000);
    for (int k = 0; k < count; ++k)
        if (auto s = read(prefs, k)) out.push_back(*s);
    return out;
}

std::optional<MySong> mySongAt(const Prefs& prefs, int songIndex) {
    const int k = songIndex - builtInSongCount();
    if (k < 0 || k >= prefs.getInt(kCount)) return std::nullopt;
    return read(prefs, k);
}

float tileSpeedForTempo(double bpm) {
    float lo = 4.4f, hi = 8.f;
    if (!content::songs().empty()) {
        lo = hi = content::songs().front().rpm;
        for (const auto& s : content::songs()) {
            lo = std::min(lo, s.rpm);
            hi = std::max(hi, s.rpm);
        }
    }
    // 60 beats a minute falls like the slowest song, 180 like the fastest; a tenth at a time.
    const double t = std::clamp((bpm - 60.0) / 120.0, 0.0, 1.0);
    // With the fallback range 4.4 to 8, 120 beats give t = 0.5 and a speed of 6.2. The outer clamp
    // is needed because rounding can step past an end: 4.44 would become 4.4.
    return std::clamp(float(std::round((lo + t * (hi - lo)) * 10) / 10), lo, hi);
}

// Once the store holds a count, this must not run between prepareImport and keepImport: the
// finished copy has no entry yet and would be deleted.
int tidyMySongs(const Prefs& prefs) {
    const auto folder = mySongsFolder();
    int removed = removeStaleTemporaries(folder);
    if (!prefs.persistent() || !prefs.hasKey(kCount)) return removed;
    std::set<std::string> named;
    for (const MySong& s : mySongs(prefs)) named.insert(s.file);
    std::error_code ec;
    // A folder that cannot be opened, such as one not yet made, sets ec and the body never runs;
    // an error while stepping ends the loop too.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (named.contains(name) || isTemporaryName(name)) continue;  // a live import's copy
        std::error_code gone;
        // The name only: a link goes, never what it points to; a folder was not made by an import.
        if (it->symlink_status(gone).type() == std::filesystem::file_type::directory) continue;
        if (std::filesystem::remove(it->path(), gone)) {
            Log::info("removed " + name + " from the songs folder: no song of the player's names it");
            ++removed;
        }
    }
    return removed;
}

ImportPlan planImport(Prefs& prefs, const std::filesystem::path& file) {
    tidyMySongs(prefs);
    // The chart step starts empty; a caller that wants one sets it before prepareImport, which
    // skips an empty one.
    return ImportPlan{file, mySongs(prefs), {}};
}

// The cheap checks come before the slow render, and the copy is made last, so a file refused
// earlier leaves nothing in the folder.
PreparedSong prepareImport(const ImportPlan& plan, const ImportWatch& watch) {
    const std::string name = plan.file.filename().string();
    auto refuse = [&](const std::string& problem) { return ImportError(name + ": " + problem); };
    // The shares of the work: reading and checking is quick beside the render.
    constexpr double kRead = 0.05, kChart = 0.1, kRender = 0.97;
    auto at = [&](double progress) {
        if (watch && !watch(progress)) throw ImportStopped();
    };
    at(0);
    std::string bytes;
    midi::MidiSummary summary;
    try {
        bytes = midi::readFileBounded(plan.file);
        summary = midi::readMidi(bytes);
    } catch (const midi::MidiError& e) {
        throw refuse(e.what());
    }
    at(kRead);
    if (int(plan.present.size()) >= kMaxMySongs)
        throw refuse("you already have " + std::to_string(kMaxMySongs) +
                     " songs of your own; remove one first");
    char hex[17];
    // The stored name comes from the content: 16 hex digits and ".mid". The same bytes under
    // another file name therefore give the same name and are caught as a duplicate below.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(soundgen::hashBytes(bytes)));
    const std::string stored = std::string(hex) + ".mid";
    for (const auto& s : plan.present)
        if (s.file == stored) throw refuse("it is already among your songs, as \"" + s.title + "\"");

    MySong song;
    song.file = stored;
    song.title = midi::songTitle(summary, plan.file.stem().string());
    song.rpm = tileSpeedForTempo(summary.firstBpm);
    if (summary.cut) {
        char note[96];
        // The length is rounded up: a file of 754 seconds is said to last 13 minutes.
        std::snprintf(note, sizeof note, "it lasts %.0f minutes, so only its first %.0f minutes play",
                      std::ceil(summary.fileSeconds / 60), midi::kMaxSeconds / 60);
        song.importNote = note;
    }
    if (plan.chart) {
        try {
            plan.chart(bytes);
        } catch (const std::exception& e) {
            throw refuse(e.what());
        }
    }
    at(kChart);
    // At least one second, so that the division in the progress callback never has a zero divisor.
    const double seconds = std::max(1.0, soundgen::renderedSeconds(summary.lengthSeconds));
    try {
        // Rendered only to prove that it can be; the clip is not used here. Progress is scaled
        // into the render's share: half done reports 0.1 + 0.87 * 0.5 = 0.535.
        soundgen::renderMidiSong(bytes, song.title, [&](double done) {
            return !watch || watch(kChart + (kRender - kChart) * std::min(1.0, done / seconds));
        });
    } catch (const soundgen::RenderStopped&) {
        throw ImportStopped();
    } catch (const std::exception& e) {
        throw refuse(e.what());
    }
    at(kRender);

    const auto dest = mySongsFolder() / stored;
    try {
        copyIn(dest, bytes);
    } catch (const std::exception& e) {
        throw refuse(e.what());
    }
    // The last chance to cancel. It does not go through at(), which would throw before the copy
    // now in place is removed.
    if (watch && !watch(1)) {
        std::error_code ec;
        std::filesystem::remove(dest, ec);
        throw ImportStopped();
    }
    return PreparedSong{name, song, dest};
}

void discardImport(const PreparedSong& prepared) {
    std::error_code ec;
    if (!prepared.copy.empty()) std::filesystem::remove(prepared.copy, ec);
}

MySong keepImport(Prefs& prefs, const PreparedSong& prepared) {
    MySong song = prepared.song;
    // The count of imports ever made is the next number, so none is reused: after 0, 1 and 2,
    // removing 1 still makes the next one 3.
    song.number = std::max(0, prefs.getInt(kCount));
    song.song = builtInSongCount() + song.number;
    try {
        auto batch = prefs.batch();
        prefs.setString(fileKey(song.number), song.file);
        prefs.setString(titleKey(song.number), song.title);
        // Stored in hundredths, 6.2 as 620; rounding keeps a float just under 620 from being cut
        // to 619.
        prefs.setInt(speedKey(song.number), int(std::lround(song.rpm * 100)));
        prefs.setString(keys::med(unlockSlotOf(song.number)), keys::Acik);
        prefs.setInt(kCount, song.number + 1);
    } catch (const std::exception& e) {
        discardImport(prepared);
        throw ImportError(prepared.fileName + ": it cannot be kept: " + e.what());
    }
    // A first import killed before its entries were kept left a copy no song names; from now on
    // the store has kept one, so such a copy is known for what it is.
    tidyMySongs(prefs);
    Log::info("imported " + prepared.fileName + " as song " + std::to_string(song.song) + " \"" + song.title +
              "\"" + (song.importNote.empty() ? "" : "; " + song.importNote));
    return song;
}

MySong importSong(Prefs& prefs, const std::filesystem::path& file) {
    // No chart and no watch are given, so this path makes no chart and cannot be cancelled.
    return keepImport(prefs, prepareImport(planImport(prefs, file)));
}

void removeMySong(Prefs& prefs, int number) {
    const auto song = read(prefs, number);
    // An unknown or already removed number ends here, so removing twice does no harm.
    if (!song) return;
    {
        auto batch = prefs.batch();
        // The empty file name is what marks the number as removed; the count stays as it is.
        prefs.setString(fileKey(number), "");
        prefs.setString(titleKey(number), "");
        prefs.setString(keys::med(unlockSlotOf(number)), keys::Kapali);
    }
    std::error_code ec;
    // Deleted after the entries are cleared: if this fails, a later tidyMySongs finds a file no
    // song names, whereas the other order could leave a song without its file.
    std::filesystem::remove(mySongsFolder() / song->file, ec);
}

ClipPtr mySongClip(const MySong& song) {
    const std::string bytes = bytesOf(song);
    if (bytes.empty()) return nullptr;
    try {
        midi::readMidi(bytes);  // the copy may have been changed since the import
        return soundgen::renderMidiSong(bytes, song.title);
    } catch (const std::exception& e) {
        Log::error("my song " + song.file + ": " + e.what());
        return nullptr;
    }
}

ClipPtr mySongPreview(const MySong& song) {
    const std::string bytes = bytesOf(song);
    if (bytes.empty()) return nullptr;
    try {
        midi::readMidi(bytes);
        return soundgen::midiSongPreview(bytes, song.title);
    } catch (const std::exception& e) {
        Log::error("my song " + song.file + ": " + e.what());
        return nullptr;
    }
}

}  // namespace tf::songmenu
