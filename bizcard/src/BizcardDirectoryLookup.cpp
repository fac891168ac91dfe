#include "bizcard/BizcardDirectoryLookup.h"

#include "bizcard/businessCardUtils.h"

namespace lumoro {

std::shared_ptr<const DirectoryUserRecord> BizcardDirectoryLookup::getUserInfo(const std::string& number) {
    return cards_.getUserInfo(number);
}

}  // namespace lumoro
