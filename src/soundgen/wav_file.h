#pragma once
// The cache's file format: a standard 16-bit PCM stereo WAV at kAudioRate, with one extra chunk
// ("tfck") holding a checksum of the samples so that a damaged file is noticed, not played.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tf::soundgen {

std::vector<int16_t> quantize(const std::vector<float>& samples);
std::vector<float> dequantize(const std::vector<int16_t>& pcm);

std::string encodeWav(const std::vector<int16_t>& pcm);
// Nothing when the bytes are not a complete, intact file in exactly this format.
std::optional<std::vector<int16_t>> decodeWav(std::string_view bytes);

// 64-bit FNV-1a, eight bytes per step for speed.
uint64_t hashBytes(std::string_view bytes, uint64_t seed = 0xcbf29ce484222325ull);

}  // namespace tf::soundgen
