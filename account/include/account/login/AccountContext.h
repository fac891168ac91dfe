#pragma once
// Everything the login chains and re-provisioning act on. The shared context
// holds the process's store, REST clients, telephony service, user defaults
// and local folders; tests and tools fill one with their own. Nothing here
// is owned: each object must outlive the chains that use it.

#include <memory>

namespace plat {
class UserDefaults;
}

namespace lumoro {

class sqlBase;
class lumRestfulAPI;
class bizcardRestfullAPI;
class phoneCallCenter;
class LocalFolderSet;
class AccountLinks;

// Waits of the chains; tests shorten them.
struct AccountTimings {
    // From the codec reply to the login notice.
    double loginNoticeDelaySeconds = 5.0;
    // From the guest's temporary account to the meeting request.
    double meetingJoinDelaySeconds = 2.0;
};

// The application always gives every object but the timings, so they are
// the constructor's; unlinked() is a context with none (tests fill their own).
struct AccountContext {
    AccountContext(sqlBase* store, lumRestfulAPI* api, bizcardRestfullAPI* cards, phoneCallCenter* telephony,
                   plat::UserDefaults* defaults, const LocalFolderSet* folders, std::shared_ptr<AccountLinks> links);
    static AccountContext unlinked();

    sqlBase* store = nullptr;
    lumRestfulAPI* api = nullptr;
    bizcardRestfullAPI* cards = nullptr;
    phoneCallCenter* telephony = nullptr;
    plat::UserDefaults* defaults = nullptr;
    const LocalFolderSet* folders = nullptr;  // kind 1: the stored user information
    std::shared_ptr<AccountLinks> links;      // unset: the plain defaults
    AccountTimings timings;

    // The process's context on the shared instances (made on first use, on
    // the main thread). It also hands the standard local folders to the
    // shared REST client.
    static AccountContext& shared();

    AccountLinks& accountLinks() const;
};

}  // namespace lumoro
