#include "calls/CallHistoryRowView.h"

#include <ctime>

#include "CallScreenSupport.h"
#include "conference/lumConference.h"
#include "uikit/images/OVImageUtils.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

namespace {

constexpr double kTextLeft = 66;
constexpr double kDateWidth = 70;
constexpr double kPictureLeft = 8, kPictureSize = 50;

}  // namespace

uint64_t CallHistoryRowItem::hash() { return hashOf(item_); }

uint64_t CallHistoryRowItem::hashOf(const CallHistoryItem& item) {
    // Row ids start at 1; 0 would make the kit ask again on every call.
    if (!isConversationRow(item)) return static_cast<uint64_t>(item.record.ID) + 1;
    // A conversation moved in: its conference's id (or the record itself), kept apart from the row ids.
    const lumConference* conference = item.conversation->conference.get();
    const std::string key = conference && conference->groupUuid ? "conference:" + *conference->groupUuid
                                                               : "dialog:" + std::to_string(reinterpret_cast<uintptr_t>(item.conversation.get()));
    return std::hash<std::string>{}(key) | (uint64_t(1) << 63);
}

bool CallHistoryRowItem::isConversationRow(const CallHistoryItem& item) {
    return item.record.ID <= 0 && item.conversation;
}

std::string callHistoryPartyText(const CallHistoryItem& item) {
    if (CallHistoryRowItem::isConversationRow(item)) {
        const lumConference* conference = item.conversation->conference.get();
        return conference ? conference->confName.value_or("") : std::string();
    }
    return item.lumUser ? item.lumUser->name : item.getRecordName();
}

void CallHistoryRowView::initialize() {
    OVRowView::initialize();
    const double width = frame().size.width;
    party_ = callscreen::label();
    party_->setFrame({kTextLeft, 36, width - kTextLeft - kDateWidth - 8, 18});
    party_->setAutoresizingMask(plat::Autoresizing::WidthSizable);
    content_ = callscreen::label();
    content_->setFrame({kTextLeft, 12, width - kTextLeft - 8, 18});
    content_->setTextColor(plat::Color::rgb255(150, 150, 150));
    content_->setAutoresizingMask(plat::Autoresizing::WidthSizable);
    date_ = callscreen::label();
    date_->setFrame({width - kDateWidth - 8, 36, kDateWidth, 18});
    date_->setAlignment(plat::TextAlignment::Right);
    date_->setTextColor(plat::Color::rgb255(150, 150, 150));
    date_->setAutoresizingMask(plat::Autoresizing::MinXMargin);
    for (const auto& label : {party_, content_, date_}) addSubview(label);
    picture_ = std::make_shared<plat::ImageView>(plat::Rect(kPictureLeft, 8, kPictureSize, kPictureSize));
    addSubview(picture_);
}

void CallHistoryRowView::setItem(const OVRowItemPtr& item, bool selected) {
    OVRowView::setItem(item, selected);
    showItem();
}

void CallHistoryRowView::redrawRow() {
    OVRowView::redrawRow();
    showItem();
}

void CallHistoryRowView::showItem() {
    auto row = std::dynamic_pointer_cast<CallHistoryRowItem>(rowItem());
    if (!row) return;
    const CallHistoryItem& call = row->item();
    party_->setStringValue(callHistoryPartyText(call));
    const plat::ImagePtr picture = call.shownPicture();
    picture_->setImage(picture ? OVImageUtils::roundedImageNew(picture, picture->size()) : callscreen::image("Contact_Icon1"));
    content_->setStringValue(call.conversation ? call.conversation->content : std::string());
    date_->setStringValue(dateText(call.record.createTime, static_cast<int64_t>(std::time(nullptr))));
}

std::string CallHistoryRowView::dateText(int64_t seconds, int64_t now) {
    const std::time_t when = static_cast<std::time_t>(seconds);
    const std::time_t today = static_cast<std::time_t>(now);
    std::tm callDay{}, thisDay{};
    localtime_r(&when, &callDay);
    localtime_r(&today, &thisDay);
    const bool sameDay = callDay.tm_year == thisDay.tm_year && callDay.tm_yday == thisDay.tm_yday;
    char text[32] = {};
    std::strftime(text, sizeof text, sameDay ? "%H:%M" : "%d.%m.%y", &callDay);
    return text;
}

}  // namespace lumoro
