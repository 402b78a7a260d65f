/*
 * Chains the rules version, the scene and the content files into one 64-bit hash, each step
 * starting from the result of the one before, so the order of the steps counts as much as the
 * bytes.
 */
#include "replay/content_identity.h"

#include <fstream>
#include <sstream>
#include <string>

#include "content/tables.h"

namespace tf::replay {

namespace {

// FNV-1a, 64 bits: an identity, not a secret (the verifier plays its own content, never the file's).
std::uint64_t mix(std::uint64_t h, std::string_view bytes) {
    // Unsigned, so a byte above 127 is not sign-extended into the upper bits where char is signed.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::uint64_t mixFile(std::uint64_t h, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Only the file's name goes in, not its directory, so copies of the game installed in
    // different places agree.
    h = mix(h, file.filename().string());
    return mix(h, bytes.str());
}

}  // namespace

std::optional<std::uint64_t> contentIdentity(int scene, int song) {
    if (scene != 5 && scene != 3) return std::nullopt;
    // Scene 3 has no song file, so its song number is neither checked nor hashed.
    if (scene == 5 && (song < 0 || song >= int(content::songs().size()))) return std::nullopt;
    std::uint64_t h = mix(0xcbf29ce484222325ull, "tilefall rules " + std::to_string(kRulesVersion) +
                                                     " scene " + std::to_string(scene) + "\n");
    const auto dir = content::dir();
    // Adding, dropping or reordering a table here changes the identity, and replays recorded
    // before no longer match.
    for (const char* table :
         {"songs.tsv", "hitsounds.tsv", "instruments.tsv", "music_buttons.tsv", "note_rates.tsv"})
        h = mixFile(h, dir / table);
    if (scene == 5) h = mixFile(h, content::songs()[std::size_t(song)].file);
    return h;
}

}  // namespace tf::replay
