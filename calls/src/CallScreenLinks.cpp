#include "calls/CallScreenLinks.h"

#include "store/sqlBase.h"

namespace lumoro {

UnsetLinks CallScreenLinks::missing() const {
    UnsetLinks unset;
    noteUnset(unset, "CallScreenLinks.shell", shell);
    noteUnset(unset, "CallScreenLinks.directory", directory);
    noteUnset(unset, "CallScreenLinks.windows", windows);
    noteUnset(unset, "CallScreenLinks.remoteControl", remoteControl);
    return unset;
}

plat::ImagePtr CallScreenDirectory::cardHeadImage(const lumBizcardRecord&, std::function<void(plat::ImagePtr)>) {
    return nullptr;
}

plat::ImagePtr CallScreenDirectory::addressBookPicture(const std::string& number) {
    const auto bytes = sqlBase::getImageFromAddressBookByPhoneNumber(number);
    if (!bytes || bytes->empty()) return nullptr;
    return plat::Image::fromData(std::string(bytes->begin(), bytes->end()));
}

}  // namespace lumoro
