#pragma once
// What the shell needs of the business-card utilities: the directory user of
// a number, and forgetting the signed-in user's record and the cached company
// directory at logout. Every operation is called on the main thread.

#include <memory>
#include <string>

#include "store/DirectoryUserRecord.h"

namespace lumoro {

class ShellDirectory {
public:
    virtual ~ShellDirectory() = default;
    // The user of the cached company directory with that service user id or
    // extension, a made-up record for service ids and short extensions, or none.
    virtual std::shared_ptr<const DirectoryUserRecord> getUserInfo(const std::string& idOrExtension) = 0;
    virtual void clearSignedInUser() = 0;
    virtual void clearCompanyDirectory() = 0;
};

}  // namespace lumoro
