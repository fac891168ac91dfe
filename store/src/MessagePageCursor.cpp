#include "store/MessagePageCursor.h"

namespace lumoro {
namespace {

// A guard against unbounded growth when a caller walks an enormous
// conversation; past it the deepest pages fall back to counting.
constexpr size_t kMaxRememberedPages = 100000;

}  // namespace

std::optional<MessagePageCursor::Key> MessagePageCursor::startOf(const Scope& scope, int32_t batch) const {
    if (batch <= 0 || !(scope == scope_)) return std::nullopt;
    auto found = pageEnds_.find(batch - 1);
    if (found == pageEnds_.end()) return std::nullopt;
    return found->second;
}

void MessagePageCursor::remember(const Scope& scope, int32_t batch, const std::optional<Key>& lastRow) {
    if (!(scope == scope_)) {
        pageEnds_.clear();
        scope_ = scope;
    }
    if (!lastRow) {
        pageEnds_.erase(batch);
        return;
    }
    if (pageEnds_.size() >= kMaxRememberedPages && !pageEnds_.count(batch)) return;
    pageEnds_[batch] = *lastRow;
}

}  // namespace lumoro
