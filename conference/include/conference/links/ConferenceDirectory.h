#pragma once
// What the conference screens need of the company directory: the directory
// user of a member id (by user id or extension) and that user's picture.
// The directory code implements it; tests use one over a fixed table.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/Image.h"

namespace lumoro {

struct ConferenceDirectoryUser {
    int64_t ID = 0;  // the directory's own id; 0 for a user the directory does not hold
    std::string lumUserId;
    std::string firstName;
    std::string lastName;
    std::string displayName;
    std::string phone;

    // First and last name, then the display name in parentheses when there is one.
    std::string getName() const;
};

class ConferenceDirectory {
public:
    virtual ~ConferenceDirectory() = default;
    // The user whose user id or extension is `id`; none when the directory has none.
    virtual std::optional<ConferenceDirectoryUser> userWithId(const std::string& id) = 0;
    // The user's picture, or null when it has none; the completion may run on any thread.
    virtual void headImage(const ConferenceDirectoryUser& user, std::function<void(plat::ImagePtr)> completion) = 0;
};

// A member id's directory user: the directory's, else, for a service id
// ("788", "799") or an extension of at most four characters, a user made
// of the id alone (id as user id, first name and phone); else none.
std::optional<ConferenceDirectoryUser> conferenceUserInfo(ConferenceDirectory* directory, const std::string& id);

}  // namespace lumoro
