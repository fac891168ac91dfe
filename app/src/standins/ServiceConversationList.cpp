/*
 * Lists the stored conversations as rows it draws itself, and hands a clicked one to the `open_`
 * callback. reload rebuilds rows_ from the store's message summaries, once at initialize and again
 * on each of three notifications. A click is turned into a row index, and that row into a
 * conversation with a directory user attached. Drawing and clicking both count rows from the top
 * at kRowHeight each, so the two must change together.
 */
#include "app/standins/ServiceConversationList.h"

#include "app/neighbours/ShellDirectory.h"
#include "chat/ui/conversation/ConversationUser.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"

namespace lumoro {

namespace {
// The directory user of a number nobody knows: the number itself.
class NumberUser : public DirectoryUserRecord {
public:
    explicit NumberUser(std::string number) : number_(std::move(number)) {}
    std::string lumUserId() const override { return number_; }
    std::string getName() const override { return number_; }
    std::optional<std::string> getPhone() const override { return number_; }

private:
    std::string number_;
};

std::string lastText(const std::string& content) {
    auto message = lumMessage::parseMessage(content);
    if (!message) return {};
    // Type 0 shows its text, other types their file name. Content that cannot be parsed gives an
    // empty line, but the row still appears.
    return message->mType == 0 ? message->mContent.value_or("") : message->mFilename.value_or("");
}
}  // namespace

ServiceConversationList::ServiceConversationList(plat::Rect frame, sqlBase* store, ShellDirectory* directory, Open open)
    : OVView(frame), store_(store), directory_(directory), open_(std::move(open)) {}

// Must run after a shared_ptr owns the list: weak_from_this has nothing to give inside the
// constructor.
void ServiceConversationList::initialize() {
    setIsFlipped(true);
    setBackgroundColor(plat::Color::rgb255(255, 255, 255));
    // The observers hold the list weakly, so registering them doesn't keep it alive, and a
    // notification after its end does nothing.
    std::weak_ptr<View> weak = weak_from_this();
    auto refresh = [weak](const NotificationEvent&) {
        if (auto self = std::static_pointer_cast<ServiceConversationList>(weak.lock())) self->reload();
    };
    for (const char* name : {MESSAGE_RECEIVE_EVENT, "ONUNREADCHANGED", "WHATSUP_UPDATE"})
        Notification::addObserver(std::static_pointer_cast<const void>(observerToken_), name, refresh);
    reload();
}

// Without a store of its own, the list reads the shared database.
sqlBase& ServiceConversationList::store() const { return store_ ? *store_ : sqlBase::shareMyDdataBase(); }

void ServiceConversationList::reload() {
    rows_.clear();
    for (const auto& summary : store().getSummaryMessages().value_or(std::vector<lumMessageRecord>{})) {
        Row row;
        row.localUuid = summary.localUuid;
        row.remoteUuid = summary.remoteUuid;
        // The row always takes the best text it has: with no contact and no remote name, a
        // remoteUuid of "u1" becomes both the number and the name.
        row.number = summary.contact.empty() ? summary.remoteUuid : summary.contact;
        row.name = summary.remoteName.empty() ? row.number : summary.remoteName;
        row.text = lastText(summary.content);
        row.unread = summary.hasRead;
        rows_.push_back(std::move(row));
    }
    setNeedsDisplay(true);
}

// Never returns null: a number the directory doesn't know, or a list without a directory, gets a
// user made from the number itself.
std::shared_ptr<const DirectoryUserRecord> ServiceConversationList::userOf(const std::string& number) const {
    if (directory_)
        if (auto known = directory_->getUserInfo(number)) return known;
    return std::make_shared<NumberUser>(number);
}

std::shared_ptr<TL_conversation> ServiceConversationList::conversationAt(size_t index) const {
    // Clicks below the last row arrive here as an index past the end, and openRow takes the null
    // as "nothing to open".
    if (index >= rows_.size()) return nullptr;
    const Row& row = rows_[index];
    auto conversation = TL_conversation::create(TL_peerUser::create(0), 0, row.unread, 0, nullptr, 0, 0, 0);
    conversation->wType = 1;
    conversation->mLocalUUID = row.localUuid;
    conversation->mRemoteUUID = row.remoteUuid;
    attachLumUser(conversation, userOf(row.number));
    return conversation;
}

void ServiceConversationList::openRow(size_t row) {
    auto conversation = conversationAt(row);
    if (!conversation || !open_) return;
    LUM_LOG_INFO("conversation with %s opened from the list", rows_[row].number.c_str());
    open_(conversation);
}

void ServiceConversationList::mouseDown(const plat::Event& e) {
    const plat::Point at = convertPointFromWindow(e.locationInWindow);
    // A negative value must not reach the cast to size_t, which is undefined for it.
    if (at.y < 0) return;
    // The view is flipped, so y grows downwards from the first row: a click at 2.5 row heights
    // gives index 2.
    openRow(size_t(at.y / kRowHeight));
}

void ServiceConversationList::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    const double width = bounds().width();
    for (size_t i = 0; i < rows_.size(); ++i) {
        // The name takes 8 to 24 and the text 27 to 43 below the row's top; the separator fills
        // the row's last unit.
        const double top = double(i) * kRowHeight;
        plat::TextAttributes name;
        name.font = plat::Font::named("HelveticaNeue", 13);
        context->drawText(rows_[i].name, {{12, top + 8}, {width - 24, 16}}, name);
        plat::TextAttributes text;
        text.font = plat::Font::named("HelveticaNeue", 12);
        text.color = plat::Color::rgb255(130, 130, 130);
        context->drawText(rows_[i].text, {{12, top + 27}, {width - 24, 16}}, text);
        context->fillRect({{0, top + kRowHeight - 1}, {width, 1}}, plat::Color::rgb255(235, 235, 235));
    }
}

}  // namespace lumoro
