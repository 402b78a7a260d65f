/*
 * Hands each log line to the live captures and then, if its level is high enough, to stderr. A
 * capture registers itself for exactly its own lifetime.
 */
#include "platform/log.h"

#include <cstdio>

namespace tf {
namespace {
LogLevel printLevel = LogLevel::Info;
// Built on first use, so it is ready even for a capture made during static initialisation.
std::vector<Log::Capture*>& captures() {
    static std::vector<Log::Capture*> list;
    return list;
}
const char* levelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}
}  // namespace

void Log::write(LogLevel level, std::string_view text) {
    // Captures take lines of every level; the print level limits stderr alone.
    for (Capture* c : captures()) c->lines_.push_back({level, std::string(text)});
    if (level >= printLevel)
        std::fprintf(stderr, "[%s] %.*s\n", levelName(level), int(text.size()), text.data());
}

void Log::setPrintLevel(LogLevel level) { printLevel = level; }

Log::Capture::Capture() { captures().push_back(this); }
Log::Capture::~Capture() { std::erase(captures(), this); }

// An empty `containing` matches every line of the level.
int Log::Capture::count(LogLevel level, std::string_view containing) const {
    int n = 0;
    for (const Line& l : lines_)
        if (l.level == level && l.text.find(containing) != std::string::npos) ++n;
    return n;
}

}  // namespace tf
