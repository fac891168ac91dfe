#pragma once
// What a notification carries.
//
// Payload type: a notification's object and every user-info entry are
// `std::any`. That one type carries both kinds of payload the application
// posts: plain values (a `plat::Value` dictionary, array, text or number) and
// arbitrary objects, which posters wrap in a `std::shared_ptr<T>` so that every
// observer sees the same instance (a call record, a conversation, a user).
// Observers read entries back with `get<T>(key)`, which answers nullptr when
// the entry is absent or of another type.
//
// The user info itself is shared, not copied: posting hands the very
// `UserInfo` the poster built to every observer, so a handler that changes
// it changes the poster's dictionary.

#include <any>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/Value.h"

namespace lumoro {

class UserInfo {
public:
    UserInfo() = default;
    UserInfo(std::initializer_list<std::pair<const std::string, std::any>> entries) : entries_(entries) {}

    // A user info whose entries are the members of a dictionary value, each
    // kept as a plat::Value. A value that is not an object gives an empty one.
    static std::shared_ptr<UserInfo> fromValue(const plat::Value& dictionary);

    void set(const std::string& key, std::any value) { entries_[key] = std::move(value); }
    void erase(const std::string& key) { entries_.erase(key); }
    bool has(const std::string& key) const { return entries_.count(key) != 0; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // The entry as a T, or nullptr when it is absent or holds another type.
    template <class T>
    T* get(const std::string& key) {
        auto found = entries_.find(key);
        return found == entries_.end() ? nullptr : std::any_cast<T>(&found->second);
    }
    template <class T>
    const T* get(const std::string& key) const {
        auto found = entries_.find(key);
        return found == entries_.end() ? nullptr : std::any_cast<T>(&found->second);
    }
    const std::any* raw(const std::string& key) const {
        auto found = entries_.find(key);
        return found == entries_.end() ? nullptr : &found->second;
    }

    const std::map<std::string, std::any>& entries() const { return entries_; }

private:
    std::map<std::string, std::any> entries_;
};

using UserInfoPtr = std::shared_ptr<UserInfo>;

struct NotificationEvent {
    std::string name;
    std::any object;        // empty when the poster gave none
    UserInfoPtr userInfo;   // nullptr when the poster gave none
};

}  // namespace lumoro
