#pragma once
// The game's log: debug and information lines for developers, notices for the player (a run with no
// sound device says so once), and errors. Notices and errors go to stderr unless told otherwise
// (TILEFALL_LOG=info or debug prints more); every line goes to any capture that a test installs.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tf {

enum class LogLevel { Debug, Info, Notice, Error };

class Log {
public:
    static void debug(std::string_view text) { write(LogLevel::Debug, text); }
    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void notice(std::string_view text) { write(LogLevel::Notice, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    // Lines below this level are not printed on stderr (they still reach captures).
    static void setPrintLevel(LogLevel level);
    // The level that TILEFALL_LOG names (debug, info, notice or error), if it names one.
    static void setPrintLevelFromEnvironment();

    struct Line {
        LogLevel level;
        std::string text;
    };
    // Collects every line written while it lives; for tests.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        const std::vector<Line>& lines() const { return lines_; }
        int count(LogLevel level, std::string_view containing = {}) const;

    private:
        std::vector<Line> lines_;
        friend class Log;
    };
};

}  // namespace tf
