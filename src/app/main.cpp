// tilefall: the game. By default a window; --headless for demos, tests and benchmarks.
#include <cstdio>

#include "app/app_icon_files.h"
#include "app/options.h"
#include "app/replay_run.h"
#include "app/run.h"
#include "platform/core/log.h"

// Turns the command line into a single run and returns its exit code. Help, version and icons are
// answered before prepare() sets up folders and scenes. A bad argument gives 2, and an exception
// from any later run is logged and gives 1.
int main(int argc, char** argv) {
    tf::Log::setPrintLevelFromEnvironment();
    std::string error;
    auto options = tf::app::parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "tilefall: %s\n%s", error.c_str(), tf::app::usage());
        return 2;
    }
    if (options->help) {
        std::fputs(tf::app::usage(), stdout);
        return 0;
    }
    if (options->version) {
        std::fputs(tf::app::versionLine(), stdout);
        return 0;
    }
    if (!options->writeIcons.empty()) return tf::app::writeAppIcons(options->writeIcons) ? 0 : 1;
    try {
        // Must come first: it applies --data-dir and --cache-dir, which the runs below read.
        tf::app::prepare(*options);
        if (tf::app::isMyMusicCommand(*options)) return tf::app::runMyMusicCommand(*options);
        // Ahead of the headless test because runReplay() looks at --headless itself.
        if (!options->replayFile.empty()) return tf::app::runReplay(*options);
        if (!options->bench.empty()) return tf::app::runBenchmark(*options);
        if (options->headless || options->autoplay || options->renderAssets || !options->inputFile.empty())
            return tf::app::runHeadless(*options);
        return tf::app::runWindow(*options);
    } catch (const std::exception& e) {
        tf::Log::error(std::string("tilefall stopped: ") + e.what());
        return 1;
    }
}
