#pragma once
// The command line of `tilefall`.
#include <cstdint>
#include <optional>
#include <string>

namespace tf::app {

struct Options {
    bool headless = false;
    bool autoplay = false;
    double seconds = 30;
    std::uint32_t seed = 1;
    std::string screenshot;
    std::optional<int> scene;  // open this build index directly
    float accuracy = 0.95f;    // share of tiles the autoplay bot touches
    bool render = true;        // headless: build a draw list every frame
    bool mixAudio = true;
    int audioBufferFrames = 256;
    std::string dataDir, cacheDir;
    std::string backend;  // URL of the game-backend service; "" for the in-process one
    std::string bench;  // name of a benchmark to run
    bool renderAssets = false;
    bool help = false;
};

// Parses argv; on a bad argument returns nullopt and says why in `error`.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const char* usage();

}  // namespace tf::app
