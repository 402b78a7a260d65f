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
    std::string inputFile;      // --input: timed events for a headless run
    std::string replayFile;     // --replay: a recorded run, played again
    std::optional<int> scene;   // open this build index directly
    float accuracy = 0.95f;     // share of tiles the autoplay bot touches
    bool autoplayKeys = false;  // --autoplay-input keys: the bot plays with the column keys
    bool render = true;         // headless: build a draw list every frame
    bool mixAudio = true;
    int audioBufferFrames = 256;
    std::string dataDir, cacheDir;
    std::string backend;    // URL of the game-backend service; "" for the in-process one
    std::string bench;      // name of a benchmark to run
    std::string benchFile;  // --bench import FILE: the MIDI file it imports
    int runs = 5;           // benchmarks made of fresh processes or rounds: how many
    bool renderAssets = false;
    bool help = false;
    bool version = false;
    std::string writeIcons;            // --write-icons DIR: the desktop icons, then exit
    bool stopAfterFirstFrame = false;  // the window: quit once the first frame is shown (start-up timing)
    double quitAfterSeconds = 0;       // the window: close it after this long (the quit benchmark)
    std::optional<int> song;           // --song: the song --autoplay plays
    std::string mode;                  // --mode song|classic: the way to play, kept as the menu keeps it
    std::string importFile;            // --import: a MIDI file to add as a song
    std::optional<int> exportSlot;     // --export-melody SLOT FILE
    std::string exportFile;
    std::optional<int> codeSlot;    // --melody-code SLOT
    std::optional<int> importSlot;  // --import-melody SLOT CODE|FILE.mid
    std::string importMelody;
    int instrument = 0;             // --instrument: whose program an exported melody uses
    int width = 540, height = 960;  // --size WxH: the headless screen in pixels
};

// Parses argv; on a bad argument returns nullopt and says why in `error`.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const char* usage();
// "tilefall VERSION", the version the build was configured with.
const char* versionLine();

}  // namespace tf::app
