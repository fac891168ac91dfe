#pragma once
// Statements kept prepared between uses, by their SQL text: preparing is
// most of the cost of the short statements the store runs again and again.
// A statement is taken out while it runs (so a nested use of the same text
// prepares one of its own) and put back reset, holding no lock on the file.
// The least recently used go when the cache is full. Used under the
// connection's lock only.

#include <sqlite3.h>

#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace lumoro {

class SqlStatementCache {
public:
    static constexpr size_t kMostKept = 64;

    SqlStatementCache() = default;
    ~SqlStatementCache() { clear(); }
    SqlStatementCache(const SqlStatementCache&) = delete;
    SqlStatementCache& operator=(const SqlStatementCache&) = delete;

    // A kept statement of that text, or nullptr.
    sqlite3_stmt* take(const std::string& sql) {
        auto found = bySql_.find(sql);
        if (found == bySql_.end()) return nullptr;
        sqlite3_stmt* statement = found->second->second;
        kept_.erase(found->second);
        bySql_.erase(found);
        return statement;
    }

    // Keeps the statement for the next use of its text (finalised when one
    // is kept already).
    void give(const std::string& sql, sqlite3_stmt* statement) {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (bySql_.count(sql)) {
            sqlite3_finalize(statement);
            return;
        }
        if (kept_.size() >= kMostKept) {
            sqlite3_finalize(kept_.back().second);
            bySql_.erase(kept_.back().first);
            kept_.pop_back();
        }
        kept_.emplace_front(sql, statement);
        bySql_.emplace(sql, kept_.begin());
    }

    // Finalises every kept statement (before the connection closes).
    void clear() {
        for (auto& [sql, statement] : kept_) sqlite3_finalize(statement);
        kept_.clear();
        bySql_.clear();
    }

private:
    using Kept = std::list<std::pair<std::string, sqlite3_stmt*>>;
    Kept kept_;
    std::unordered_map<std::string, Kept::iterator> bySql_;
};

}  // namespace lumoro
