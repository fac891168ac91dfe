#pragma once
// What the REST client needs of the cloud file-store client: taking the root
// URL that the chosen domain record names for uploads, downloads and deletions.

#include <string>

namespace lumoro {

class FileStoreRoot {
public:
    virtual ~FileStoreRoot() = default;
    virtual void setMUrlRoot(const std::string& root) = 0;
};

}  // namespace lumoro
