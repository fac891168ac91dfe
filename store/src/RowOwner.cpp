/*
 * Holds one store and account pair per thread; each scope saves the pair it replaces and its
 * destructor restores it, so nested scopes must end in reverse order.
 */
#include "RowOwner.h"

namespace lumoro {
namespace {

thread_local const sqlBase* scopedStore = nullptr;
thread_local int32_t scopedAccount = 0;

}  // namespace

RowOwner::RowOwner(const sqlBase& store, int32_t account) : previousStore_(scopedStore), previousAccount_(scopedAccount) {
    scopedStore = &store;
    scopedAccount = account;
}

RowOwner::~RowOwner() {
    scopedStore = previousStore_;
    scopedAccount = previousAccount_;
}

std::optional<int32_t> RowOwner::of(const sqlBase& store) {
    if (scopedStore != &store) return std::nullopt;
    return scopedAccount;
}

}  // namespace lumoro
