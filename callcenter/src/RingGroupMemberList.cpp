/*
 * Holds ring group members either as finished entries or as raw values that become members when
 * first asked for. The flag complete_ tells which: while it is false, at() makes members from
 * values_ and caches them in made_; once it is true, entries_ answers.
 */
#include "callcenter/RingGroupMemberList.h"

#include "callcenter/RingGroupMembers.h"

namespace lumoro {

void RingGroupMemberList::setValues(std::vector<std::string> values) {
    values_ = std::move(values);
    made_.clear();
    entries_.clear();
    complete_ = values_.empty();
}

void RingGroupMemberList::setEntries(std::vector<RingGroupMember> entries) {
    values_.clear();
    made_.clear();
    entries_ = std::move(entries);
    complete_ = true;
}

const RingGroupMember& RingGroupMemberList::at(size_t index) const {
    // The index isn't checked here, so callers must keep it within the list.
    if (complete_) return entries_[index];
    auto found = made_.find(index);
    if (found == made_.end()) found = made_.emplace(index, callcenter::memberOfValue(values_[index], context_)).first;
    return found->second;
}

const std::vector<RingGroupMember>& RingGroupMemberList::all() const {
    if (complete_) return entries_;
    entries_.reserve(values_.size());
    for (size_t index = 0; index < values_.size(); ++index) entries_.push_back(at(index));
    // Set only after the loop: at() must still take the values_ path while entries_ is being
    // filled.
    complete_ = true;
    return entries_;
}

}  // namespace lumoro
