/*
 * Converts float audio to 16-bit samples and back, and packs the samples into a WAV byte string or
 * unpacks them. The encoder writes a fixed 60-byte header and then the samples; the decoder reads
 * the same fields at fixed offsets, so the two must change together. Both run hashBytes over the
 * sample bytes, and decoding yields nothing unless the stored and computed values agree.
 */
#include "soundgen/wav_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/audio/audio_clip.h"

namespace tf::soundgen {
namespace {

constexpr int kChannels = 2;
constexpr int kBits = 16;

void put16(std::string& s, uint16_t v) {
    s.push_back(char(v & 0xff));
    s.push_back(char(v >> 8));
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}
void put64(std::string& s, uint64_t v) {
    for (int i = 0; i < 8; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}
uint32_t get32(std::string_view s, size_t at) {
    uint32_t v = 0;
    // Runs from the highest byte down. The uint8_t cast keeps a char of 0x80 or more from
    // sign-extending into the higher bits.
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}
uint16_t get16(std::string_view s, size_t at) { return uint16_t(uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8)); }
uint64_t get64(std::string_view s, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}

std::string_view pcmBytes(const std::vector<int16_t>& pcm) {
    return {reinterpret_cast<const char*>(pcm.data()), pcm.size() * sizeof(int16_t)};
}

}  // namespace

// Takes whole 8-byte words first, then the leftover bytes singly: 20 bytes make two words and four
// single steps. The length is mixed in last. Changing any step makes the checksums in existing
// files fail.
uint64_t hashBytes(std::string_view bytes, uint64_t seed) {
    constexpr uint64_t kPrime = 0x100000001b3ull;
    uint64_t h = seed;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        h = (h ^ word) * kPrime;
    }
    for (; i < bytes.size(); ++i) h = (h ^ uint8_t(bytes[i])) * kPrime;
    return h ^ bytes.size();
}

std::vector<int16_t> quantize(const std::vector<float>& samples) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return pcm;
}

std::vector<float> dequantize(const std::vector<int16_t>& pcm) {
    std::vector<float> s(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) s[i] = float(pcm[i]) / 32767.0f;
    return s;
}

std::string encodeWav(const std::vector<int16_t>& pcm) {
    static_assert(std::endian::native == std::endian::little, "cache files store samples as in memory");
    uint32_t dataBytes = uint32_t(pcm.size() * 2);
    std::string s;
    s.reserve(60 + dataBytes);
    s += "RIFF";
    // Counts everything after this field: 52 bytes plus the samples, so 400 sample bytes give 452
    // in a 460-byte file.
    put32(s, 4 + (8 + 16) + (8 + 8) + (8 + dataBytes));
    s += "WAVE";
    s += "fmt ";
    put32(s, 16);
    put16(s, 1);  // PCM
    put16(s, kChannels);
    put32(s, kAudioRate);
    put32(s, kAudioRate * kChannels * kBits / 8);
    put16(s, kChannels * kBits / 8);
    put16(s, kBits);
    s += "tfck";
    put32(s, 8);
    put64(s, hashBytes(pcmBytes(pcm)));
    s += "data";
    put32(s, dataBytes);
    s.append(pcmBytes(pcm));
    return s;
}

std::optional<std::vector<int16_t>> decodeWav(std::string_view b) {
    constexpr size_t kHeader = 12 + (8 + 16) + (8 + 8) + 8;
    // The length test must come first, as the fixed-offset reads below do no bounds checks of
    // their own.
    if (b.size() < kHeader || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::nullopt;
    if (get32(b, 4) != b.size() - 8) return std::nullopt;
    if (b.substr(12, 4) != "fmt " || get32(b, 16) != 16 || get16(b, 20) != 1 || get16(b, 22) != kChannels ||
        get32(b, 24) != uint32_t(kAudioRate) || get16(b, 34) != kBits)
        return std::nullopt;
    if (b.substr(36, 4) != "tfck" || get32(b, 40) != 8) return std::nullopt;
    uint64_t checksum = get64(b, 44);
    if (b.substr(52, 4) != "data") return std::nullopt;
    uint32_t dataBytes = get32(b, 56);
    // The samples must fill the rest exactly, in whole stereo frames of 4 bytes.
    if (dataBytes != b.size() - kHeader || dataBytes % 4 != 0) return std::nullopt;
    std::vector<int16_t> pcm(dataBytes / 2);
    std::memcpy(pcm.data(), b.data() + kHeader, dataBytes);
    if (hashBytes(pcmBytes(pcm)) != checksum) return std::nullopt;
    return pcm;
}

}  // namespace tf::soundgen
