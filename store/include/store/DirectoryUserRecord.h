#pragma once
// What the session keeps of the signed-in user's company-directory record:
// the directory code owns the record, the session only holds it.

#include <string>

namespace lumoro {

class DirectoryUserRecord {
public:
    virtual ~DirectoryUserRecord() = default;
    virtual std::string lumUserId() const = 0;
};

}  // namespace lumoro
