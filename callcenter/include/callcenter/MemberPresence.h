#pragma once
// Who holds the presence of the members a window shows: one hold per
// account however often the window's table reloads, given up together when
// the window disappears, so other windows keep the accounts they show.

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace lumoro {

class PresenceHold;

class MemberPresence {
public:
    virtual ~MemberPresence() = default;
    virtual void holdPresenceOf(const std::string& accountId) = 0;
};

class MemberPresenceHolds : public MemberPresence {
public:
    using HoldPresence = std::function<std::shared_ptr<PresenceHold>(const std::string& accountId)>;
    explicit MemberPresenceHolds(HoldPresence hold) : hold_(std::move(hold)) {}

    // An empty id, an account already held or no holder: nothing.
    void holdPresenceOf(const std::string& accountId) override;
    // Only these holds: the accounts another window shows stay held there.
    void releaseAll() { holds_.clear(); }
    size_t size() const { return holds_.size(); }

private:
    HoldPresence hold_;
    std::map<std::string, std::shared_ptr<PresenceHold>> holds_;
};

}  // namespace lumoro
