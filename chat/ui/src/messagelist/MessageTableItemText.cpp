#include "chat/ui/messagelist/MessageTableItemText.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "chat/engine/ChatInAppLinks.h"
#include "chat/engine/MessagesUtils.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/StringUtils.h"
#include "foundation/images/AttributedText.h"
#include "platform/core/Log.h"
#include "platform/ui/TextLayout.h"
#include "schema/local/LocalMessages.h"
#include "uikit/text/TextSearch.h"

namespace lumoro {

MessageTableItemText::MessageTableItemText(const std::string& text) {
    setText(text);
    buildName({}, 0);
    makeSizeByWidth(kProvisionalWidth);
}

plat::Font MessageTableItemText::textFont() { return plat::Font::named("HelveticaNeue", 13); }

void MessageTableItemText::initWithObject(const std::shared_ptr<TL_localMessage>& message) {
    MessageTableItem::initWithObject(message);
    setText(message ? message->message : std::string());
    buildName(user() ? fullName(user()) : std::string(), message ? message->from_id : 0);
    if (isForwadedMessage()) buildForwardHeader();
    makeSizeByWidth(kProvisionalWidth);
}

void MessageTableItemText::initWithObject1(const lumMessage& message) {
    MessageTableItem::initWithObject1(message);
    if (!message.mContent) LUM_LOG_INFO("%s [Line %d] string is nil", __func__, __LINE__);
    setText(message.mContent.value_or(""));
    // The directory user is attached after construction: the name reads "User.Deleted".
    buildName({}, 0);
    makeSizeByWidth(kProvisionalWidth);
}

void MessageTableItemText::setText(const std::string& raw) {
    text_ = trim(raw);
    shown_.clear();
    if (text_.size() > kLongestShownText) {
        size_t cut = kLongestShownText;
        while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
        shown_ = text_.substr(0, cut) + "\u2026";
        LUM_LOG_INFO("a text of %zu bytes shows its first %zu", text_.size(), cut);
    }
    plat::TextStyle style;
    style.font = textFont();
    style.foregroundColor = plat::Color::rgb255(6, 6, 6);
    textAttributed_ = plat::AttributedString(shownText(), style);
    detectAndAddLinks(textAttributed_);
    asciiText_ = isAsciiText(textAttributed_.text());
}

void MessageTableItemText::buildName(const std::string& name, int32_t userId) {
    plat::TextStyle style;
    style.font = plat::Font::named("HelveticaNeue-Medium", 11);
    style.foregroundColor = MessagesUtils::colorForUserId(userId);
    style.link = ChatInAppLinks::userProfile(user() ? user()->n_id : 0);
    name_ = plat::AttributedString(name.empty() ? LocalizedStringTable::lookup("User.Deleted") : name, style);
}

void MessageTableItemText::buildForwardHeader() {
    const auto& message = localMessage();
    if (!message) return;
    plat::TextStyle plain;
    plain.font = plat::Font::named("Helvetica", 11.5);
    plain.foregroundColor = plat::Color::rgb255(109, 162, 203);
    forward_ = plat::AttributedString(std::string("Message.ForwardedFrom"), plain);
    if (auto sender = UsersManager::sharedManager().find(message->fwd_from_id)) {
        plat::TextStyle name;
        name.font = plat::Font::named("Helvetica-Bold", 11.5);
        name.foregroundColor = plat::Color::rgb255(87, 164, 225);
        name.link = ChatInAppLinks::userProfile(sender->n_id);
        forward_.append(plat::AttributedString(fullName(sender), name));
    }
    const std::time_t when = message->fwd_date;
    std::tm local{};
    localtime_r(&when, &local);
    char time[16];
    std::strftime(time, sizeof time, "%H:%M", &local);
    forward_.append(plat::AttributedString(", " + std::string(time), plain));
}

bool MessageTableItemText::makeSizeByWidth(int32_t width) {
    MessageTableItem::makeSizeByWidth(width);
    double textWidth = std::trunc(double(width) - (10 + dateSize().width));
    if (isForwadedMessage()) textWidth -= 50;
    textWidth = std::max(textWidth, 1.0);
    const plat::TextLayout layout(textAttributed_, {textWidth, kUnboundedTextHeight});
    setBlockSize({textWidth, std::floor(layout.usedSize().height)});
    return true;
}

}  // namespace lumoro
