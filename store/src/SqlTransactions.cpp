/*
 * Starts and ends transactions and save points by running their SQL text on the connection. Whole
 * transactions go through execSql and answer true or false, while save points go through
 * savePointStep and answer with the error text, or nothing on success.
 */
#include <sqlite3.h>

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"
#include "store/SqlConnection.h"

namespace lumoro {
namespace {

// A save point's name is spliced into the statement, so only plain
// identifiers are taken.
bool isPlainName(const std::string& name) {
    // The unsigned parameter matters, as std::isalnum is undefined for negative characters.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_';
    });
}

}  // namespace

// Claims the write lock at once, so a busy file is met here; the deferred form takes no lock until
// its first read or write.
bool SqlConnection::beginTransaction() { return execSql("BEGIN EXCLUSIVE TRANSACTION"); }
bool SqlConnection::beginDeferredTransaction() { return execSql("BEGIN DEFERRED TRANSACTION"); }
bool SqlConnection::commit() { return execSql("COMMIT TRANSACTION"); }
bool SqlConnection::rollback() { return execSql("ROLLBACK TRANSACTION"); }

bool SqlConnection::inTransaction() const {
    auto guard = lock();
    // SQLite leaves autocommit mode for an outermost save point as well, so that counts as a
    // transaction too.
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

std::optional<std::string> SqlConnection::savePointStep(const char* verb, const std::string& name) {
    if (!isPlainName(name)) return "not a save point name: \"" + name + "\"";
    auto guard = lock();
    if (run(std::string(verb) + " " + name, {})) return std::nullopt;
    std::string error = errorText();
    LUM_LOG_ERROR("DB operation failure! Error message: %s", error.c_str());
    return error;
}

std::optional<std::string> SqlConnection::startSavePoint(const std::string& name) {
    return savePointStep("SAVEPOINT", name);
}
std::optional<std::string> SqlConnection::releaseSavePoint(const std::string& name) {
    return savePointStep("RELEASE SAVEPOINT", name);
}
// Undoes the work since the save point but leaves it open; releaseSavePoint is still needed to end
// it.
std::optional<std::string> SqlConnection::rollbackToSavePoint(const std::string& name) {
    return savePointStep("ROLLBACK TRANSACTION TO SAVEPOINT", name);
}

}  // namespace lumoro
