#pragma once
// What the login chains need of subsystems above or beside them that keep
// the signed-in user's records: the company directory and the business-card
// utilities (the directory record of the signed-in user, the host status
// that allows an offline session) and the call screens (the meeting a guest
// joins). Every operation has a plain default and runs on the main thread.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "store/DirectoryUserRecord.h"

namespace lumoro {

class AccountLinks {
public:
    virtual ~AccountLinks() = default;

    // The directory record of a PBX user object (stored or from the service).
    // The default keeps the object and reads its "userid".
    virtual std::shared_ptr<const DirectoryUserRecord> makeDirectoryUser(const plat::Value& user);
    // The business-card utilities' record of the signed-in user (none at logout).
    virtual void setSignedInDirectoryUser(std::shared_ptr<const DirectoryUserRecord> user) {}
    // Loads the company directory, its stored copy first, then the service.
    virtual void loadCompanyDirectory() {}
    // The business-card utilities' host status; an offline session is
    // considered only while it is 0.
    virtual int32_t hostStatus() { return 0; }
    // Opens the call window of a meeting the guest join placed: the host's
    // number, the engine's call id (also -1) and the meeting key.
    virtual void openMeetingCallWindow(const std::string& host, int32_t callId, const std::string& meetingKey);
};

// A directory record made from the PBX user object alone: it carries the
// object and answers its "userid".
class UserObjectDirectoryRecord : public DirectoryUserRecord {
public:
    explicit UserObjectDirectoryRecord(plat::Value user) : user_(std::move(user)) {}
    std::string lumUserId() const override;
    const plat::Value& userObject() const { return user_; }

private:
    plat::Value user_;
};

}  // namespace lumoro
