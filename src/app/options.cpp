#include "app/options.h"

#include <cstdlib>
#include <string_view>

namespace tf::app {

const char* usage() {
    return "usage: tilefall [options]\n"
           "  (no options)          open the game window\n"
           "  --headless            run without a window, at a fixed 60 fps clock\n"
           "  --autoplay            a bot plays the song game through the pointer path\n"
           "  --accuracy A          share of tiles the bot touches, 0 to 1 (default 0.95)\n"
           "  --seconds N           simulated seconds to run headless (default 30)\n"
           "  --seed S              random seed (default 1)\n"
           "  --screenshot FILE     write a PNG of the last frame\n"
           "  --scene N             open scene N directly (0 main menu ... 5 song game)\n"
           "  --no-render           headless: skip drawing (benchmarks)\n"
           "  --no-audio            headless: skip audio mixing\n"
           "  --audio-buffer N      audio device buffer in frames (default 256)\n"
           "  --data-dir DIR        where the preference store lives (default XDG data home)\n"
           "  --cache-dir DIR       where rendered sounds are cached (default XDG cache home)\n"
           "  --backend URL         the leaderboard service, http:// or https:// (default: in-process,\n"
           "                        offline; or the URL in $TILEFALL_BACKEND)\n"
           "  --render-assets       render every sound into the cache and exit\n"
           "  --bench NAME          run a benchmark: fps, cpu, latency, store, melody-fps, melody-latency, melody-soak\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        auto number = [&](const char* what, double& out) {
            const char* v = value(what);
            if (!v) return false;
            char* end = nullptr;
            out = std::strtod(v, &end);
            if (end == v || *end) {
                error = std::string(a) + ": not a number: " + v;
                return false;
            }
            return true;
        };
        double n = 0;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--no-render")
            o.render = false;
        else if (a == "--no-audio")
            o.mixAudio = false;
        else if (a == "--render-assets")
            o.renderAssets = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--seconds") {
            if (!number("a number of seconds", n)) return std::nullopt;
            o.seconds = n;
        } else if (a == "--seed") {
            if (!number("a seed", n)) return std::nullopt;
            o.seed = std::uint32_t(n);
        } else if (a == "--accuracy") {
            if (!number("a share from 0 to 1", n)) return std::nullopt;
            o.accuracy = float(n);
        } else if (a == "--scene") {
            if (!number("a build index", n)) return std::nullopt;
            if (n < 0 || n > 5) {
                error = "--scene takes 0 to 5";
                return std::nullopt;
            }
            o.scene = int(n);
        } else if (a == "--audio-buffer") {
            if (!number("a number of frames", n)) return std::nullopt;
            o.audioBufferFrames = int(n);
        } else if (a == "--screenshot") {
            const char* v = value("a file name");
            if (!v) return std::nullopt;
            o.screenshot = v;
        } else if (a == "--data-dir") {
            const char* v = value("a folder");
            if (!v) return std::nullopt;
            o.dataDir = v;
        } else if (a == "--cache-dir") {
            const char* v = value("a folder");
            if (!v) return std::nullopt;
            o.cacheDir = v;
        } else if (a == "--backend") {
            const char* v = value("a URL");
            if (!v) return std::nullopt;
            const std::string_view url = v;
            if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
                error = "--backend takes an http:// or https:// URL";
                return std::nullopt;
            }
            o.backend = v;
        } else if (a == "--bench") {
            const char* v = value("a benchmark name");
            if (!v) return std::nullopt;
            o.bench = v;
        } else {
            error = "unknown option " + std::string(a);
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace tf::app
