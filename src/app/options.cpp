/*
 * Turns argv into an Options value in one pass from left to right, starting from the defaults in
 * the struct. Small lambdas fetch and check the values, and the first bad argument ends the parse
 * with a message in `error`. Nothing is opened or applied here: paths, names and indexes are only
 * stored, and the code that runs later checks what needs the store or the content tables. Which
 * option wins when several are given is decided by main(), not here.
 */
#include "app/options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

// The build gives the version of its project() line; a bare compile of this file still builds.
#ifndef TILEFALL_VERSION
#define TILEFALL_VERSION "unknown"
#endif

namespace tf::app {

// The newline is part of the text because main() prints it as it is; the replay recorder takes it
// off before using the line as a build name.
const char* versionLine() { return "tilefall " TILEFALL_VERSION "\n"; }

// The defaults and limits in this text are typed by hand. A change to an initial value in Options
// or to a range in parseOptions() has to be repeated here.
const char* usage() {
    return "tilefall " TILEFALL_VERSION
           "\n"
           "usage: tilefall [options]\n"
           "  (no options)          open the game window\n"
           "  --headless            run without a window, at a fixed 60 fps clock\n"
           "  --autoplay            a bot plays the song game through the pointer path\n"
           "  --accuracy A          share of tiles the bot touches, 0 to 1 (default 0.95)\n"
           "  --autoplay-input pointer|keys   the bot touches tiles with pointers (default) or with\n"
           "                        the column keys\n"
           "  --seconds N           simulated seconds to run headless, up to 1000000 (default 30)\n"
           "  --seed S              random seed (default 1)\n"
           "  --screenshot FILE     write a PNG of the last frame\n"
           "  --input FILE          headless: feed timed key, pointer, wheel, focus and window events,\n"
           "                        one a line (\"0.50 key down D\"; see docs/input_scripts.md)\n"
           "  --replay FILE         play a recorded run again: in the window, or with --headless print\n"
           "                        the summary line it ended with (runs are kept in the data folder,\n"
           "                        replays/)\n"
           "  --scene N             open scene N directly (0 main menu ... 5 song game)\n"
           "  --size WxH            headless: the screen in pixels (default 540x960)\n"
           "  --no-render           headless: skip drawing (benchmarks)\n"
           "  --no-audio            headless: skip audio mixing\n"
           "  --audio-buffer N      audio device buffer in frames, 16 to 8192 (default 256)\n"
           "  --data-dir DIR        where the preference store lives (default XDG data home)\n"
           "  --cache-dir DIR       where rendered sounds are cached (default XDG cache home)\n"
           "  --backend URL         the leaderboard service, http:// or https:// (default: in-process,\n"
           "                        offline; or the URL in $TILEFALL_BACKEND)\n"
           "  --render-assets       render every sound into the cache and exit\n"
           "  --song N              the song --autoplay plays (built-in songs first, then your own)\n"
           "  --mode song|classic   SONG mode (the tiles are the song's tune) or CLASSIC; kept for next "
           "time\n"
           "  --import FILE.mid     add a MIDI file to the song game as a song of your own\n"
           "  --export-melody SLOT FILE.mid   write saved melody SLOT (1-3, 0 the last one) as MIDI\n"
           "  --melody-code SLOT    print the share code of saved melody SLOT\n"
           "  --import-melody SLOT CODE|FILE.mid   put a melody code or a MIDI file's melody into SLOT\n"
           "  --instrument N        the instrument an exported melody plays on (default 0)\n"
           "  --bench NAME          run a benchmark: fps, cpu, latency, device-latency, window, scenes, "
           "quit,\n"
           "                        startup, store, melody-fps, melody-latency, melody-soak, chart, "
           "chart-sync;\n"
           "                        and startup-game, startup-floor: one start of the game, or of an empty\n"
           "                        window with the audio device, as startup times them\n"
           "  --bench import FILE   drop the MIDI file FILE on the song menu and time its import and the\n"
           "                        menu's worst frame meanwhile (in a window if there is a display)\n"
           "  --runs N              benchmarks: fresh processes or rounds to take (default 5)\n"
           "  --write-icons DIR     write the desktop icons as DIR/hicolor/NxN/apps/tilefall.png\n"
           "  --version             print the version and exit\n"
           "  --help                print this help and exit\n"
           "Content is read from ../share/tilefall/content beside the binary (content/ in a build\n"
           "tree), or from $TILEFALL_CONTENT_DIR.\n";
}

// Options match by their exact spelling, so "--seed=3" is unknown while "--seed 3" works. When an
// option is repeated the last one wins, because each simply overwrites its field. An error
// anywhere beats --help, since main() looks at the options only after the whole line has parsed.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Moves the loop's own index, so the value is not read again as an option. Whatever
        // follows is taken, even if it starts with dashes: "--input --headless" names a file
        // called "--headless". The returned pointer is into argv, so it stays valid after the loop
        // moves on.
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
            // The first test catches text with no number at all, the second anything left after
            // one: "30x" stops at the x and is refused.
            if (end == v || *end) {
                error = std::string(a) + ": not a number: " + v;
                return false;
            }
            return true;
        };
        // A number within [lo, hi]; NaN is outside every range.
        auto within = [&](double v, double lo, double hi, const char* range) {
            if (lo <= v && v <= hi) return true;
            // By now argv[i] is the value and no longer the option, so within() has to be called
            // after number() has fetched it. The option's name is still in `a`.
            error = std::string(a) + " takes " + range + ", not " + argv[i];
            return false;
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
        else if (a == "--autoplay-input") {
            const char* v = value("pointer or keys");
            if (!v) return std::nullopt;
            const std::string_view how = v;
            if (how != "pointer" && how != "keys") {
                error = "--autoplay-input takes pointer or keys";
                return std::nullopt;
            }
            // The check above leaves two words, so this also lets a later "pointer" undo an
            // earlier "keys".
            o.autoplayKeys = how == "keys";
        } else if (a == "--version")
            o.version = true;
        else if (a == "--write-icons") {
            const char* v = value("a folder");
            if (!v) return std::nullopt;
            o.writeIcons = v;
        } else if (a == "--seconds") {
            // The range check includes its lower end, so a zero is passed to it as -1 to be
            // refused. A value of 0.5 gets through and makes a headless run of 30 frames.
            if (!number("a number of seconds", n)) return std::nullopt;
            // A run of no frames is a mistyped number; a million seconds (11 days) stands for "until killed".
            if (!within(n == 0 ? -1 : n, 0, 1e6, "more than 0 and at most 1000000 seconds"))
                return std::nullopt;
            o.seconds = n;
        } else if (a == "--seed") {
            if (!number("a seed", n)) return std::nullopt;
            o.seed = std::uint32_t(n);
        } else if (a == "--accuracy") {
            if (!number("a share from 0 to 1", n)) return std::nullopt;
            if (!within(n, 0, 1, "a share from 0 to 1")) return std::nullopt;
            o.accuracy = float(n);
        } else if (a == "--mode") {
            const char* v = value("song or classic");
            if (!v) return std::nullopt;
            if (std::string(v) != "song" && std::string(v) != "classic") {
                error = std::string("--mode takes song or classic: ") + v;
                return std::nullopt;
            }
            // Kept as text here; the window and headless runs parse it into a play mode and store
            // that choice in the preferences.
            o.mode = v;
        } else if (a == "--scene") {
            if (!number("a build index", n)) return std::nullopt;
            if (n < 0 || n > 5) {
                error = "--scene takes 0 to 5";
                return std::nullopt;
            }
            // Left unset, the choice falls to the run: the main menu, or the song game for a
            // headless run with --autoplay.
            o.scene = int(n);
        } else if (a == "--runs") {
            if (!number("a count", n)) return std::nullopt;
            if (n < 1 || n > 1000) {
                error = "--runs takes 1 to 1000";
                return std::nullopt;
            }
            o.runs = int(n);
        } else if (a == "--audio-buffer") {
            if (!number("a number of frames", n)) return std::nullopt;
            // What SDL's drivers take; a device asked for more or less would quietly get another size.
            if (!within(n, 16, 8192, "16 to 8192 frames")) return std::nullopt;
            // Converting to int and back changes a number with a fraction: 256.5 becomes 256 and
            // is refused. The range check has to come first, because it keeps NaN and values too
            // big for an int away from the conversion.
            if (n != double(int(n))) {
                error = std::string(a) + " takes a whole number of frames, not " + argv[i];
                return std::nullopt;
            }
            o.audioBufferFrames = int(n);
        } else if (a == "--size") {
            const char* v = value("a size, WxH");
            if (!v) return std::nullopt;
            int w = 0, h = 0;
            char x = 0, extra = 0;
            // Exactly three conversions must succeed. "540x960" gives three, "540x" gives two, and
            // "540x960px" gives four because the last %c picks up the trailing p.
            if (std::sscanf(v, "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 16 ||
                h < 16 || w > 8192 || h > 8192) {
                error = std::string("--size takes WxH, 16 to 8192 pixels each: ") + v;
                return std::nullopt;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--screenshot") {
            const char* v = value("a file name");
            if (!v) return std::nullopt;
            o.screenshot = v;
        } else if (a == "--input") {
            const char* v = value("a file of timed events");
            if (!v) return std::nullopt;
            // Setting this is enough to make main() choose the headless run, even without
            // --headless.
            o.inputFile = v;
        } else if (a == "--replay") {
            const char* v = value("a replay file");
            if (!v) return std::nullopt;
            o.replayFile = v;
        } else if (a == "--data-dir") {
            const char* v = value("a folder");
            if (!v) return std::nullopt;
            // A headless run keeps its store in this folder if one is named; otherwise it plays in
            // a temporary folder that is removed at the end.
            o.dataDir = v;
        } else if (a == "--cache-dir") {
            const char* v = value("a folder");
            if (!v) return std::nullopt;
            o.cacheDir = v;
        } else if (a == "--song") {
            if (!number("a song index", n)) return std::nullopt;
            // No upper limit is set here, because the player's own songs count too and are known
            // only once the store is open. A headless run looks the index up then and exits with 2
            // if there is no such song.
            if (n < 0 || n != double(int(n))) {
                error = "--song takes a song index from 0";
                return std::nullopt;
            }
            o.song = int(n);
        } else if (a == "--import") {
            const char* v = value("a MIDI file");
            if (!v) return std::nullopt;
            o.importFile = v;
        } else if (a == "--export-melody" || a == "--melody-code" || a == "--import-melody") {
            if (!number("a melody slot, 1 to 3 (0: the last melody)", n)) return std::nullopt;
            // Slot 0 is valid and means the last melody, so the fields are optionals: an unset
            // slot can be told from slot 0.
            if (n < 0 || n > 3 || n != double(int(n))) {
                error = std::string(a) + " takes a melody slot, 1 to 3 (0: the last melody)";
                return std::nullopt;
            }
            if (a == "--melody-code") {
                o.codeSlot = int(n);
            } else if (a == "--import-melody") {
                o.importSlot = int(n);
                // A second call takes the argument after the slot: "--import-melody 2 tune.mid"
                // sets the slot to 2 and the melody to "tune.mid". The message names both values,
                // as it appears when only the slot was given.
                const char* v = value("a slot and a melody code or MIDI file");
                if (!v) return std::nullopt;
                o.importMelody = v;
            } else {
                o.exportSlot = int(n);
                const char* v = value("a slot and a file name");
                if (!v) return std::nullopt;
                o.exportFile = v;
            }
        } else if (a == "--instrument") {
            if (!number("an instrument index", n)) return std::nullopt;
            // Checked against the instrument table only when a melody is exported, in
            // runMyMusicCommand().
            o.instrument = int(n);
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
            // Only this benchmark takes a second value. Other names are passed on unchecked, for
            // runBenchmark() to deal with.
            if (o.bench == "import") {
                const char* file = value("a MIDI file (--bench import FILE)");
                if (!file) return std::nullopt;
                o.benchFile = file;
            }
        } else {
            // Bare words end up here too: "tilefall song.mid" reports song.mid as an unknown
            // option.
            error = "unknown option " + std::string(a);
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace tf::app
