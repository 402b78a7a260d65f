#pragma once
// Settings of the SQLite library for the whole process, made once before its first connection
// opens (SQLite takes them only before it starts).
#include <sqlite3.h>

#include <mutex>

namespace tf::server {

inline void configureSqliteLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Memory statistics put one process-wide mutex around every allocation SQLite makes, so
        // readers on different connections queue there; nothing here reads them. A library that
        // another part of the process started already keeps its own setting.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
}

}  // namespace tf::server
