#pragma once
// A shared contact: its display name, the formatted number with its size,
// the chat user behind it or, without one, the initials for the avatar: the
// first character (code point) of each non-empty name.

#include <memory>
#include <optional>
#include <string>

#include "chat/ui/messagelist/MessageTableItem.h"

namespace lumoro {

class MessageTableItemContact : public MessageTableItem {
public:
    void initWithObject(const std::shared_ptr<TL_localMessage>& message) override;
    static std::string initials(const std::string& firstName, const std::string& lastName);

    int32_t userId() const { return userId_; }
    const std::string& firstName() const { return firstName_; }
    const std::string& lastName() const { return lastName_; }
    const std::shared_ptr<SVUser>& contactUser() const { return contactUser_; }
    const std::optional<std::string>& contactText() const { return contactText_; }
    std::string contactName() const { return contactName_.value_or(""); }
    const plat::AttributedString& contactNumber() const { return contactNumber_; }
    const std::string& contactNumberString() const { return contactNumberString_; }
    plat::Size contactNumberSize() const { return contactNumberSize_; }

private:
    int32_t userId_ = 0;
    std::string firstName_;
    std::string lastName_;
    std::shared_ptr<SVUser> contactUser_;
    std::optional<std::string> contactText_;
    std::optional<std::string> contactName_;
    plat::AttributedString contactNumber_;
    std::string contactNumberString_;
    plat::Size contactNumberSize_;
};

}  // namespace lumoro
