#pragma once
// The shell's directory on the session's directory holder: the directory
// user of a number, and forgetting the company directory at logout.

#include "app/neighbours/ShellDirectory.h"
#include "directory/model/DirectoryHolder.h"
#include "directory/model/lumDirectoryUser.h"

namespace lumoro {

class HolderShellDirectory : public ShellDirectory {
public:
    explicit HolderShellDirectory(DirectoryHolder& holder) : holder_(holder) {}
    std::shared_ptr<const DirectoryUserRecord> getUserInfo(const std::string& idOrExtension) override {
        return holder_.getUserInfo(idOrExtension);
    }
    void clearSignedInUser() override {}
    void clearCompanyDirectory() override { holder_.clear(); }

private:
    DirectoryHolder& holder_;
};

}  // namespace lumoro
