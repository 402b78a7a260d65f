#pragma once
// A prepared SQLite statement, reset and bound in one call, read by column; a failure is the store
// not answering (StorageUnavailable). Used by one thread at a time.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

#include "storage.h"

namespace tf::server {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
            throw StorageUnavailable(std::string("sqlite prepare: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Resets and binds in one go, so no call can see the bindings of the previous one.
    template <typename... Args>
    Statement& bind(const Args&... args) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        int i = 1;
        (bindOne(i++, args), ...);
        return *this;
    }
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        std::string why = sqlite3_errmsg(db_);
        sqlite3_reset(stmt_);
        throw StorageUnavailable("sqlite: " + why);
    }
    void run() {
        while (step()) {
        }
        sqlite3_reset(stmt_);
    }
    std::int64_t integer(int col) { return sqlite3_column_int64(stmt_, col); }
    bool isNull(int col) { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::string text(int col) {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }
    std::optional<std::string> optionalText(int col) {
        if (isNull(col)) return std::nullopt;
        return text(col);
    }
    int changes() { return sqlite3_changes(db_); }

private:
    void bindOne(int i, const std::string& s) {
        sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    void bindOne(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    void bindOne(int i, int v) { sqlite3_bind_int64(stmt_, i, v); }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace tf::server
