/*
 * Joins the content table's instruments to the pictures known here by name, and keeps the result
 * as the list the melody scenes share. An instrument without a picture is left out, which is why
 * an entry carries its own table index. Two small helpers turn currencies and names into text.
 */
#include "scenes/shared/melody_parts.h"

#include <cctype>
#include <exception>

#include "platform/core/log.h"
#include "soundgen/content_sounds.h"

namespace tf::melody_scene {

namespace {
struct Picture {
    const char* name;
    int art;
    Color sparks;
};
// The instrument pictures that exist, by instrument name.
const Picture kPictures[] = {
    {"piano", 0, Color::hex(0xBFE9FF)},  {"guitar", 1, Color::hex(0xFFB86B)},
    {"violin", 2, Color::hex(0xFF7A8A)}, {"flute", 3, Color::hex(0x7DF9C6)},
    {"harp", 4, Color::hex(0xFFE08A)},   {"marimba", 5, Color::hex(0xD59CFF)},
};

std::vector<Instrument> build() {
    std::vector<Instrument> out;
    try {
        const auto& table = content::instruments();
        for (int i = 0; i < int(table.size()); ++i) {
            const auto& e = table[std::size_t(i)];
            for (const Picture& p : kPictures)
                if (e.name == p.name)
                    out.push_back({i, p.art, e.name, e.price, e.currency, e.bonus, p.sparks});
        }
    } catch (const std::exception& e) {
        // A table that cannot be read is logged and leaves an empty list, so callers must allow
        // for having no instruments.
        Log::error(std::string("No instruments for the melody maker: ") + e.what());
    }
    return out;
}
}  // namespace

const std::vector<Instrument>& instruments() {
    // Built at the first call and kept; a failed build is not tried again.
    static const std::vector<Instrument> list = build();
    return list;
}

const char* currencyText(content::Currency c) {
    return c == content::Currency::Gold ? "EnYuksekSkor" : "DiaSkor";
}

std::string displayName(const std::string& name) {
    std::string out = name;
    bool start = true;
    // The cast to unsigned char is needed because isalpha() and toupper() are undefined for
    // negative values, which a plain char can hold.
    for (char& ch : out) {
        if (start && std::isalpha(static_cast<unsigned char>(ch)))
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        start = ch == ' ';
    }
    return out;
}

}  // namespace tf::melody_scene
