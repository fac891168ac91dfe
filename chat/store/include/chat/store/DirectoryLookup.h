#pragma once
// The directory user of a number, as the business-card code knows it. The
// history loader gives it to the items of received service messages.

#include <memory>
#include <string>

#include "store/DirectoryUserRecord.h"

namespace lumoro {

class DirectoryLookup {
public:
    virtual ~DirectoryLookup() = default;
    // Null when the number is nobody known.
    virtual std::shared_ptr<const DirectoryUserRecord> getUserInfo(const std::string& number) = 0;
};

}  // namespace lumoro
