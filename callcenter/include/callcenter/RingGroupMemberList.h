#pragma once
// The members of a ring group as the detail window shows them: one entry per
// member value, each looked up in the directory only when it is first
// needed (its row shows, or the whole list is asked for), so opening a group
// of many members costs the lookups of the rows in sight. An entry once made
// stays as it is; a new list of values or of entries replaces them all.

#include <map>
#include <string>
#include <vector>

#include "callcenter/CallCenterContext.h"
#include "callcenter/ringGroupModel.h"

namespace lumoro {

class RingGroupMemberList {
public:
    // `context` outlives the list (the window's own).
    explicit RingGroupMemberList(const CallCenterContext& context) : context_(context) {}

    void setValues(std::vector<std::string> values);
    void setEntries(std::vector<RingGroupMember> entries);
    size_t size() const { return complete_ ? entries_.size() : values_.size(); }
    // The entry of the `index`th value (index < size()); the reference holds
    // until the list is set again.
    const RingGroupMember& at(size_t index) const;
    // Every entry, in order (`callcenter::memberOfValue` of each value).
    const std::vector<RingGroupMember>& all() const;

private:
    const CallCenterContext& context_;
    std::vector<std::string> values_;
    // Until every entry is made: the ones made so far, by index.
    mutable std::map<size_t, RingGroupMember> made_;
    mutable std::vector<RingGroupMember> entries_;
    mutable bool complete_ = true;
};

}  // namespace lumoro
