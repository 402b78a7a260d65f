/*
 * Writes each log line, under one process-wide lock, first to every living Capture and then to
 * stderr if its level reaches the print level. A Capture puts itself on the shared list when built
 * and takes itself off when destroyed, so it holds just the lines written in between.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tf {
namespace {
LogLevel printLevel = LogLevel::Notice;
// Any thread may log: the window's, the one building the first scene, the audio device's opener.
std::mutex& logLock() {
    static std::mutex m;
    return m;
}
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
        case LogLevel::Notice:
            return "notice";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}
}  // namespace

void Log::write(LogLevel level, std::string_view text) {
    std::lock_guard lock(logLock());
    for (Capture* c : captures()) c->lines_.push_back({level, std::string(text)});
    // Levels rank by their order in the enum: at Notice, Info is held back and Error is printed.
    if (level >= printLevel)
        std::fprintf(stderr, "[%s] %.*s\n", levelName(level), int(text.size()), text.data());
}

void Log::setPrintLevel(LogLevel level) { printLevel = level; }

void Log::setPrintLevelFromEnvironment() {
    const char* asked = std::getenv("TILEFALL_LOG");
    if (!asked) return;
    // Names must match exactly; an unknown one, or "Debug" with a capital, leaves the level as it
    // was.
    for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Notice, LogLevel::Error})
        if (std::string_view(asked) == levelName(level)) printLevel = level;
}

Log::Capture::Capture() {
    std::lock_guard lock(logLock());
    captures().push_back(this);
}
Log::Capture::~Capture() {
    std::lock_guard lock(logLock());
    std::erase(captures(), this);
}

int Log::Capture::count(LogLevel level, std::string_view containing) const {
    int n = 0;
    // An empty search text is found in every line, so the default counts by level alone.
    for (const Line& l : lines_)
        if (l.level == level && l.text.find(containing) != std::string::npos) ++n;
    return n;
}

}  // namespace tf
