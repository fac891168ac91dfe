#pragma once
// The shell's directory on the card helper: the directory user of a number,
// and forgetting the signed-in user's record and the company directory at
// logout.

#include "app/neighbours/ShellDirectory.h"
#include "bizcard/businessCardUtils.h"

namespace lumoro {

class BizcardShellDirectory : public ShellDirectory {
public:
    explicit BizcardShellDirectory(businessCardUtils& cards) : cards_(cards) {}
    std::shared_ptr<const DirectoryUserRecord> getUserInfo(const std::string& idOrExtension) override {
        return cards_.getUserInfo(idOrExtension);
    }
    void clearSignedInUser() override { cards_.setMLumoroUserInfo(nullptr); }
    void clearCompanyDirectory() override { cards_.clear(); }

private:
    businessCardUtils& cards_;
};

}  // namespace lumoro
