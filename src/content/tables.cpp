/*
 * Turns the three TSV tables of the content folder into vectors of entries. Each loader gives
 * TableReader its column names and then reads the fields by position, so the name list and the
 * f[n] indices must change together. The accessors at the end load on first use into
 * function-local statics and return references to them. A load that throws leaves its static
 * unset, so the next call tries again.
 */
#include "content/tables.h"

#include "content/table_reader.h"
#include "platform/core/paths.h"

namespace tf::content {

std::vector<SongEntry> loadSongs(const std::filesystem::path& contentDir) {
    TableReader t(contentDir, "songs.tsv",
                  {"file", "title", "rpm", "price", "currency", "preview_start", "preview_seconds"});
    auto songs = t.map<SongEntry>([&](int line, const TableReader::Fields& f) {
        SongEntry e;
        e.file = t.file(line, f[0]);
        e.title = t.text(line, f[1], "title");
        e.rpm = t.positive(line, f[2], "rpm", kMaxTileSpeed);
        // The upper bound of 1,000,000,000 stays below the 2,147,483,647 that a 32-bit int can
        // hold.
        e.price = t.integer(line, f[3], "price", 0, 1000000000);
        e.currency = t.currency(line, f[4]);
        e.previewStart = t.positive(line, f[5], "preview_start", kMaxRenderSeconds, true);
        e.previewSeconds = t.positive(line, f[6], "preview_seconds", kMaxRenderSeconds);
        return e;
    });
    t.requireRows("songs");
    return songs;
}

std::vector<HitSoundEntry> loadHitSounds(const std::filesystem::path& contentDir) {
    TableReader t(contentDir, "hitsounds.tsv", {"file", "name"});
    return t.map<HitSoundEntry>([&](int line, const TableReader::Fields& f) {
        return HitSoundEntry{t.file(line, f[0]), t.text(line, f[1], "name")};
    });
}

std::vector<InstrumentEntry> loadInstruments(const std::filesystem::path& contentDir) {
    TableReader t(contentDir, "instruments.tsv",
                  {"name", "program", "key", "seconds", "price", "currency", "bonus", "preview"});
    auto instruments = t.map<InstrumentEntry>([&](int line, const TableReader::Fields& f) {
        InstrumentEntry e;
        e.name = t.text(line, f[0], "name");
        // Program and key are seven-bit MIDI data values, hence 0 to 127.
        e.program = t.integer(line, f[1], "program", 0, 127);
        e.key = t.integer(line, f[2], "key", 0, 127);
        e.seconds = t.positive(line, f[3], "seconds", kMaxToneSeconds);
        e.price = t.integer(line, f[4], "price", 0, 1000000000);
        e.currency = t.currency(line, f[5]);
        e.bonus = t.integer(line, f[6], "bonus", 0, 1000000);
        e.preview = t.file(line, f[7]);
        return e;
    });
    t.requireRows("instruments");
    return instruments;
}

std::filesystem::path dir() { return paths::contentDir(); }

const std::vector<SongEntry>& songs() {
    static const auto s = loadSongs(dir());
    return s;
}

const std::vector<HitSoundEntry>& allHitSounds() {
    static const auto all = loadHitSounds(dir());
    return all;
}

const std::vector<HitSoundEntry>& hitSounds() {
    static const auto choices = [] {
        std::vector<HitSoundEntry> out;
        // rfind from position 0 can match only at the very start, so this is a prefix test:
        // "default-abc" gives 0 and is dropped, "my-default-x" gives npos and is kept.
        for (const auto& e : allHitSounds())
            if (e.name != "miss" && e.name.rfind("default-", 0) != 0) out.push_back(e);
        return out;
    }();
    return choices;
}

const std::vector<InstrumentEntry>& instruments() {
    static const auto s = loadInstruments(dir());
    return s;
}

}  // namespace tf::content
