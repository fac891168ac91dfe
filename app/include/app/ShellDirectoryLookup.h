#pragma once
// The shell's directory as the history loader asks it: the directory user
// of a number.

#include "app/neighbours/ShellDirectory.h"
#include "chat/store/DirectoryLookup.h"

namespace lumoro {

class ShellDirectoryLookup : public DirectoryLookup {
public:
    explicit ShellDirectoryLookup(ShellDirectory& directory) : directory_(directory) {}
    std::shared_ptr<const DirectoryUserRecord> getUserInfo(const std::string& number) override {
        return directory_.getUserInfo(number);
    }

private:
    ShellDirectory& directory_;
};

}  // namespace lumoro
