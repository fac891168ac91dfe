/*
 * Shows the key of a secret chat as a picture, with a text that names the other user. loadView
 * builds the navigation bar, picture and text field; showForChat fills them for a chat and can be
 * called again for another. The picture is drawn from a SHA-1 digest of the key, and
 * explanationFor writes the text, with the names in a heavier font and the site address as a link.
 * A click on that link passes from the field through KeyLinkDelegate to textFieldHandleURLClick.
 */
#include "chat/ui/conversation/EncryptedKeyViewController.h"

#include "chat/engine/Crypto.h"
#include "chat/engine/EncryptedChatExtensions.h"
#include "chat/engine/EncryptedParams.h"
#include "foundation/FileUtils.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/ImageUtils.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "schema/Schema.h"
#include "uikit/controls/OVButton.h"
#include "uikit/screens/OVBackButton.h"
#include "uikit/text/OVHyperlinkTextField.h"

namespace lumoro {

namespace {

constexpr double kContainerWidth = 300, kContainerHeight = 464, kContainerTop = 32;

// Hands the field's link clicks to the screen, without keeping it alive.
class KeyLinkDelegate : public OVHyperlinkTextFieldDelegate {
public:
    explicit KeyLinkDelegate(std::weak_ptr<EncryptedKeyViewController> screen) : screen_(std::move(screen)) {}
    void handleURLClick(OVHyperlinkTextField&, const std::string& url) override {
        if (auto screen = screen_.lock()) screen->textFieldHandleURLClick(url);
    }

private:
    std::weak_ptr<EncryptedKeyViewController> screen_;
};

// Text ranges are counted in UTF-16 units, while std::string offsets are bytes: "é" is two bytes
// but one unit, and an emoji outside the basic plane is four bytes but two units.
int64_t utf16Units(const std::string& text) { return int64_t(plat::utf8::utf16Length(text)); }

}  // namespace

EncryptedKeyViewController::EncryptedKeyViewController(plat::Rect frame, EncryptedKeyLinks links)
    : OVViewController(frame), links_(std::move(links)) {}

void EncryptedKeyViewController::loadView() {
    OVViewController::loadView();
    auto back = OVView::make<OVBackButton>(plat::Rect{}, LocalizedStringTable::lookup("Profile.Back"));
    back->sizeToFit();
    auto left = OVView::make(back->bounds());
    left->addSubview(back);
    setLeftNavigationBarView(left);

    auto title = std::make_shared<OVButton>(plat::Rect{0, 0, 400, 200});
    title->setText(LocalizedStringTable::lookup("EncryptionKey.EncryptionKey"));
    title->setTextFont(plat::Font::named("HelveticaNeue", 14));
    title->setAcceptCursor(false);
    std::weak_ptr<EncryptedKeyViewController> weak =
        std::static_pointer_cast<EncryptedKeyViewController>(shared_from_this());
    // The title acts as a second way back. It holds the screen weakly, because the screen in turn
    // holds the title.
    title->setTarget(busToken_, [weak] {
        if (auto self = weak.lock()) self->navigationGoBack();
    });
    setCenterNavigationBarView(title);

    auto screen = view();
    screen->setIsFlipped(true);
    const double width = screen->bounds().width();
    // Rounding keeps the container on a whole point: a width of 501 gives 100.5, which becomes
    // 101. The flexible side margins set below keep it centred when the width changes.
    container_ = OVView::make(plat::Rect{std::round((width - kContainerWidth) / 2), kContainerTop, kContainerWidth,
                                         kContainerHeight});
    container_->setAutoresizingMask(plat::Autoresizing::MinXMargin | plat::Autoresizing::MaxXMargin);
    imageView_ = std::make_shared<plat::ImageView>(
        plat::Rect{(kContainerWidth - kPictureSide) / 2, kContainerHeight - kPictureSide, kPictureSide, kPictureSide});
    container_->addSubview(imageView_);

    textField_ = std::make_shared<OVHyperlinkTextField>(
        plat::Rect{0, kContainerHeight - kPictureSide - 291, kContainerWidth, kContainerHeight - kPictureSide});
    textField_->setAlignment(plat::TextAlignment::Center);
    textField_->setFont(plat::Font::named("HelveticaNeue", 14));
    textField_->setEditable(false);
    textField_->setSelectable(false);
    textField_->setBordered(false);
    textField_->setHardYOffset(25);
    textField_->setUrlDelegate(std::make_shared<KeyLinkDelegate>(weak));
    container_->addSubview(textField_);
    screen->addSubview(container_);
}

void EncryptedKeyViewController::showForChat(const std::shared_ptr<SVEncryptedChat>& chat) {
    // Loads the view if needed, since the picture and text field are made in loadView.
    view();
    if (!chat) {
        imageView_->setImage(nullptr);
        textField_->setStringValue(std::string());
        return;
    }
    const auto params = EncryptedParams::findAndCreate(chat->n_id);
    // Before the key is agreed there is nothing to draw, and the branch below also removes the
    // picture of a chat shown earlier.
    if (params && params->state() == EncryptedParams::kEstablished) {
        const Bytes key = params->encrypt_key();
        const Bytes digest = Crypto::sha1(ByteView(key.data(), key.size()));
        // Building the string from a range keeps zero bytes in the digest, where a C string would
        // end at the first one.
        imageView_->setImage(SVIdenticonImage(std::string(digest.begin(), digest.end()), {kPictureSide, kPictureSide}));
    } else {
        imageView_->setImage(nullptr);
        LUM_LOG_INFO("secret chat %d has no agreed key: no key picture", chat->n_id);
    }
    const auto peer = peerUser(*chat);
    // With no known peer the name is empty, and the placeholders simply vanish from the text.
    textField_->setAttributedStringValue(explanationFor(peer ? peer->first_name : std::string()));
}

plat::AttributedString EncryptedKeyViewController::explanationFor(const std::string& firstName) const {
    const plat::Font plain = plat::Font::named("HelveticaNeue", 14);
    const plat::Font medium = plat::Font::named("HelveticaNeue-Medium", 14);
    const std::string layout = LocalizedStringTable::lookup("EncryptionKey.Description");
    plat::TextStyle style;
    style.font = plain;
    style.alignment = int(plat::TextAlignment::Center);
    // Each placeholder becomes the name; the ranges where it went get the medium font.
    std::string text;
    std::vector<plat::TextRange> names;
    for (size_t at = 0; at < layout.size();) {
        // npos is the largest size_t, so min picks the nearer placeholder and gives npos when
        // neither is left. With "Hi %1$@!" and "Ann", the match at 3 records the range 3, 3;
        // reading resumes at 7 and the result is "Hi Ann!".
        const size_t next = std::min(layout.find("%1$@", at), layout.find("%2$@", at));
        if (next == std::string::npos) {
            text += layout.substr(at);
            break;
        }
        text += layout.substr(at, next - at);
        // Recorded before the name is appended, while the length of text is still the position
        // where the name starts.
        names.push_back({utf16Units(text), utf16Units(firstName)});
        text += firstName;
        // Both placeholders are four bytes long.
        at = next + 4;
    }
    plat::AttributedString explanation(text, style);
    for (const auto& range : names) explanation.setFont(medium, range);
    // Looked up in the finished text, after the names have shifted it. An empty address has to be
    // ruled out because find would match it at 0. The first occurrence becomes the link.
    if (const size_t site = text.find(links_.siteAddress); !links_.siteAddress.empty() && site != std::string::npos) {
        const plat::TextRange range{utf16Units(text.substr(0, site)), utf16Units(links_.siteAddress)};
        explanation.setForegroundColor(plat::Color::rgb255(29, 128, 204), range);
        explanation.setLink(links_.siteAddress, range);
    }
    return explanation;
}

void EncryptedKeyViewController::navigationGoBack() {
    if (links_.goBack) links_.goBack();
    else LUM_LOG_INFO("the key screen has no pane to go back in");
}

void EncryptedKeyViewController::textFieldHandleURLClick(const std::string& link) {
    // A handler given in links_ takes the click; open_link serves when there is none.
    if (links_.openLink) links_.openLink(link);
    else open_link(link);
}

}  // namespace lumoro
