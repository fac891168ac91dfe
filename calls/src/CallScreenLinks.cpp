/*
 * Carries the collaborators a call screen works with and gives the directory's two picture lookups
 * their default answers. A link may be null: missing() reports the unset ones by name.
 */
#include "calls/CallScreenLinks.h"

#include "store/sqlBase.h"

namespace lumoro {

CallScreenLinks::CallScreenLinks(std::shared_ptr<CallScreenShell> shell, std::shared_ptr<CallScreenDirectory> directory,
                                 std::shared_ptr<CallWindowOpener> windows,
                                 std::shared_ptr<RemoteControlScreens> remoteControl)
    : shell(std::move(shell)),
      directory(std::move(directory)),
      windows(std::move(windows)),
      remoteControl(std::move(remoteControl)) {}

CallScreenLinks CallScreenLinks::unlinked() { return {nullptr, nullptr, nullptr, nullptr}; }

UnsetLinks CallScreenLinks::missing() const {
    UnsetLinks unset;
    noteUnset(unset, "CallScreenLinks.shell", shell);
    noteUnset(unset, "CallScreenLinks.directory", directory);
    noteUnset(unset, "CallScreenLinks.windows", windows);
    noteUnset(unset, "CallScreenLinks.remoteControl", remoteControl);
    return unset;
}

// The default has no card picture and never runs the callback, so a caller can't wait for it.
plat::ImagePtr CallScreenDirectory::cardHeadImage(const lumBizcardRecord&, std::function<void(plat::ImagePtr)>) {
    return nullptr;
}

plat::ImagePtr CallScreenDirectory::addressBookPicture(const std::string& number) {
    const auto bytes = sqlBase::getImageFromAddressBookByPhoneNumber(number);
    // No picture and a picture of zero bytes are both answered with null, so empty data never
    // reaches the image decoder.
    if (!bytes || bytes->empty()) return nullptr;
    return plat::Image::fromData(std::string(bytes->begin(), bytes->end()));
}

}  // namespace lumoro
