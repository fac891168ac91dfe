/*
 * Fills an empty conversation with either a centred grey text or a spinner. initialize must run
 * first, since it creates the label and the spinner that setConversation and setLoading use
 * without a check. setConversation picks the text, the introduction for a secret chat and a short
 * line otherwise, and place then fits and centres it, while setLoading swaps the text for the
 * spinner. The conversation is kept so that setHidden can choose the text again.
 */
#include "chat/ui/messagelist/NoMessagesView.h"

#include <algorithm>
#include <cmath>

#include "chat/engine/DialogExtensions.h"
#include "chat/engine/EncryptedChatExtensions.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
#include "uikit/images/ImageAdditions.h"
#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {

namespace {

const plat::Color& greyText() {
    static const plat::Color grey = plat::Color::rgb255(155, 155, 155);
    return grey;
}

// The lock bullet of the introduction, one attachment for every bullet.
plat::TextAttachmentPtr secretImage() {
    // Built on the first call and shared from then on; a null picture skips the inset.
    static const plat::TextAttachmentPtr bullet = [] {
        plat::ImagePtr lock = imageNamed("secretGray");
        if (lock) lock = imageWithInsets(*lock, plat::EdgeInsets{0, 0, 0, 4});
        return OVMutableAttributedString::textAttachmentByImage(lock);
    }();
    return bullet;
}

plat::TextStyle introductionStyle(plat::TextAlignment alignment) {
    plat::TextStyle style;
    style.font = plat::Font::named("HelveticaNeue", 13);
    style.foregroundColor = greyText();
    style.alignment = int(alignment);
    return style;
}

}  // namespace

void NoMessagesView::initialize() {
    using namespace plat::Autoresizing;
    setBackgroundColor(plat::Color::rgb255(255, 255, 255));
    setAutoresizesSubviews(true);
    setAutoresizingMask(WidthSizable | HeightSizable);
    const plat::Rect b = bounds();
    // This first frame is provisional: place, called at the end, fits the label to its text and
    // centres it anew.
    label_ = std::make_shared<plat::TextField>(
        plat::Rect{{0, double(std::round(float(b.height() / 2 - 12.5)))}, {b.width(), 25}});
    label_->setEditable(false);
    label_->setSelectable(false);
    label_->setBordered(false);
    label_->setDrawsBackground(false);
    label_->setAlignment(plat::TextAlignment::Center);
    label_->setFont(plat::Font::named("HelveticaNeue", 14));
    label_->setTextColor(greyText());
    label_->setAutoresizingMask(MinXMargin | MaxXMargin | MinYMargin | MaxYMargin);
    addSubview(label_);
    progress_ = std::make_shared<plat::Spinner>(
        plat::Rect{{std::round(b.width() / 2 - 12.5), std::round(b.height() / 2 - 12.5)}, {25, 25}});
    progress_->setHidden(true);
    addSubview(progress_);
    // Until a conversation is given the field shows the introduction.
    secret_ = buildSecretString();
    label_->setAttributedStringValue(secret_);
    place();
}

plat::AttributedString NoMessagesView::buildSecretString() const {
    std::string name;
    if (conversation_)
        if (auto chat = encryptedChat(*conversation_))
            if (auto peer = peerUser(*chat)) name = peer->first_name;
    // The first line's template carries no name in this system: an empty line.
    plat::AttributedString text("", introductionStyle(plat::TextAlignment::Center));
    (void)name;
    text.append(plat::AttributedString(LocalizedStringTable::lookup("Secret.join.secret_chats"),
                                       introductionStyle(plat::TextAlignment::Center)));
    plat::AttributedString list;
    const plat::TextStyle listStyle = introductionStyle(plat::TextAlignment::Left);
    for (const char* key : {"Secret.join.desc1", "Secret.join.desc2", "Secret.join.desc3", "Secret.join.desc4"}) {
        // The attachment goes on a copy of the style that covers just the one placeholder
        // character; the words after it use listStyle, so no lock is tied to them.
        plat::TextStyle bullet = listStyle;
        bullet.attachment = secretImage();
        list.appendText(std::u16string(1, plat::AttributedString::kAttachmentCharacter), bullet);
        list.append(plat::AttributedString(LocalizedStringTable::lookup(key), listStyle));
    }
    text.append(list);
    return text;
}

void NoMessagesView::setConversation(std::shared_ptr<TL_conversation> conversation) {
    conversation_ = std::move(conversation);
    // A null conversation takes the plain line too, so setConversation(nullptr) replaces the
    // introduction shown since initialize.
    if (conversation_ && type(*conversation_) == dialog_type::kSecret) {
        secret_ = buildSecretString();
        label_->setAttributedStringValue(secret_);
    } else {
        label_->setStringValue(LocalizedStringTable::lookup("Conversation.NoMessages"));
    }
    // The texts can differ in height, so the label is fitted again after the change.
    place();
}

void NoMessagesView::setLoading(bool loading) {
    // Kept for text(), which answers with an empty string while the spinner stands in for the
    // label.
    loading_ = loading;
    progress_->setHidden(!loading);
    label_->setHidden(loading);
    if (loading) progress_->startAnimation();
    else progress_->stopAnimation();
}

void NoMessagesView::setHidden(bool hidden) {
    // The argument is a copy of the pointer, so moving it back into conversation_ loses nothing.
    // The text is chosen anew on showing and hiding alike, by the conversation's type at that
    // moment.
    if (conversation_) setConversation(conversation_);
    OVView::setHidden(hidden);
}

std::string NoMessagesView::text() const { return loading_ ? std::string() : label_->stringValue(); }

void NoMessagesView::setFrame(const plat::Rect& frame) {
    OVView::setFrame(frame);
    place();
}

// The field fitted to its text, 230 wide, centred on whole points.
void NoMessagesView::place() {
    // setFrame can come before initialize, when there is no label to place yet.
    if (!label_) return;
    label_->sizeToFit();
    // Of the fitted size only the height is kept. In bounds of 500 by 300, a text 40 high lands at
    // x (500 - 230) / 2 = 135 and y 130, and the spinner at 237.5 and 137.5, rounded to 238 and
    // 138.
    const double height = label_->frame().height();
    const plat::Rect b = bounds();
    label_->setFrame({{std::round((b.width() - kTextWidth) / 2), std::round((b.height() - height) / 2)}, {kTextWidth, height}});
    if (progress_) progress_->setFrameOrigin({std::round(b.width() / 2 - 12.5), std::round(b.height() / 2 - 12.5)});
}

}  // namespace lumoro
