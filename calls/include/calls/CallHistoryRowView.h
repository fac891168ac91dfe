#pragma once
// One row of the call-history list: the party on top, the call's text
// ("[VoIP Call]" or "[Missed VoIP Call]") below it and the call's date on the
// right; the row item names the stored history row by its id.

#include <memory>
#include <string>

#include "calls/CallHistoryItem.h"
#include "uikit/lists/OVRowItem.h"
#include "platform/ui/View.h"
#include "uikit/lists/OVRowView.h"

namespace lumoro {

class OVTextField;

class CallHistoryRowItem : public OVRowItem {
public:
    explicit CallHistoryRowItem(CallHistoryItem item) : item_(std::move(item)) {}
    uint64_t hash() override;
    const CallHistoryItem& item() const { return item_; }
    // The hash of a call's row, or of a conversation moved in (an item without a stored row).
    static uint64_t hashOf(const CallHistoryItem& item);
    static bool isConversationRow(const CallHistoryItem& item);

private:
    CallHistoryItem item_;
};

class CallHistoryRowView : public OVRowView {
public:
    static constexpr const char* kIdentifier = "dialogItem";
    static constexpr double kHeight = 66;

    using OVRowView::OVRowView;
    void initialize() override;
    void setItem(const OVRowItemPtr& item, bool selected) override;
    // Shows the item's texts and picture again (a picture that landed late).
    void redrawRow() override;

    // The date as the row shows it: the time for a call of today, else the day.
    static std::string dateText(int64_t seconds, int64_t now);

    const std::shared_ptr<OVTextField>& party() const { return party_; }
    const std::shared_ptr<OVTextField>& content() const { return content_; }
    const std::shared_ptr<OVTextField>& date() const { return date_; }
    const std::shared_ptr<plat::ImageView>& picture() const { return picture_; }

private:
    void showItem();

    std::shared_ptr<OVTextField> party_, content_, date_;
    std::shared_ptr<plat::ImageView> picture_;
};

// The party's text of a row: the directory user's name, else the stored name or number.
std::string callHistoryPartyText(const CallHistoryItem& item);

}  // namespace lumoro
