#pragma once
// The right-pane screen of a secret chat's key picture: the identicon of
// the SHA-1 of the agreed key, 200 x 200, over an explanation that names
// the peer twice in the medium font and links the web-site address. A chat
// whose key is not agreed yet shows no picture: an empty key would draw
// the same picture for every such chat. Made once by the right pane and
// refilled by every `showForChat`. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/AttributedString.h"
#include "uikit/screens/OVViewController.h"

namespace plat {
class ImageView;
}

namespace lumoro {

class OVHyperlinkTextField;
class SVEncryptedChat;

struct EncryptedKeyLinks {
    // The right pane going back (none: logged).
    std::function<void()> goBack;
    // A clicked link (none: the system's opener).
    std::function<void(const std::string& link)> openLink;
    // The address the explanation links where it names it.
    std::string siteAddress = "lumoro.com";
};

class EncryptedKeyViewController : public OVViewController {
public:
    static constexpr double kPictureSide = 200;

    explicit EncryptedKeyViewController(plat::Rect frame = {}, EncryptedKeyLinks links = {});
    void loadView() override;
    void showForChat(const std::shared_ptr<SVEncryptedChat>& chat);
    void navigationGoBack();
    void textFieldHandleURLClick(const std::string& link);

    // The explanation for that first name, with its fonts and link.
    plat::AttributedString explanationFor(const std::string& firstName) const;

    const std::shared_ptr<plat::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<OVHyperlinkTextField>& textField() const { return textField_; }
    const std::shared_ptr<OVView>& container() const { return container_; }

private:
    EncryptedKeyLinks links_;
    std::shared_ptr<plat::ImageView> imageView_;
    std::shared_ptr<OVHyperlinkTextField> textField_;
    std::shared_ptr<OVView> container_;
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
};

}  // namespace lumoro
