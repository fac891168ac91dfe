#pragma once
// What the session keeps of a company-directory user, and what the
// conference members read of one: the directory code owns the record, the
// session and the members only hold it. The getters beyond the account id
// answer empty until a directory record fills them.

#include <optional>
#include <string>

namespace lumoro {

class DirectoryUserRecord {
public:
    virtual ~DirectoryUserRecord() = default;
    virtual std::string lumUserId() const = 0;
    // First and last name separated by a blank; when the display name is set
    // and not empty, a blank and the display name in parentheses follow.
    virtual std::string getName() const { return {}; }
    // The head image's file name.
    virtual std::optional<std::string> headimage() const { return std::nullopt; }
    // The in-house number, else the phone, else the mobile, else the
    // extension: the first that is present.
    virtual std::optional<std::string> getPhone() const { return std::nullopt; }
    virtual std::optional<std::string> email() const { return std::nullopt; }
};

}  // namespace lumoro
