/*
 * Holds one process-wide string table behind a mutex and looks texts up in it, falling back to the
 * key when there is no table or no entry.
 */
#include "foundation/LocalizedStringTable.h"

#include <mutex>

namespace lumoro {
namespace {
std::mutex gMutex;
std::shared_ptr<const LocalizedStringTable> gTable;
}  // namespace

void LocalizedStringTable::install(std::shared_ptr<const LocalizedStringTable> table) {
    std::lock_guard lock(gMutex);
    gTable = std::move(table);
}

std::shared_ptr<const LocalizedStringTable> LocalizedStringTable::installed() {
    std::lock_guard lock(gMutex);
    return gTable;
}

// The temporary from installed() lasts until the whole expression ends, so the table outlives the
// lookup even if install() replaces it meanwhile.
std::string LocalizedStringTable::lookup(const std::string& key) { return lookup(installed().get(), key); }

std::string LocalizedStringTable::lookup(const LocalizedStringTable* table, const std::string& key) {
    if (!table) return key;
    std::optional<std::string> found = table->text(key);
    return found ? *found : key;
}

}  // namespace lumoro
