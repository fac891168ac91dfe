// The screen's structure: what loadView builds, the navigation-bar states,
// the kit hooks, the table's data source and the bus events.
#include "chat/ui/conversation/MessagesViewController.h"
#include "store/DocumentDownloads.h"

#include <chrono>
#include <typeinfo>

#include "MessagesScreenLink.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/store/HistoryFilter.h"
#include "chat/ui/messagecells/MessageTableCellAudioView.h"
#include "chat/ui/messagecells/MessageTableCellDocumentView.h"
#include "chat/ui/messagecells/MessageTableCellPhotoView.h"
#include "chat/ui/messagecells/MessageTableCellTextView.h"
#include "chat/ui/messagelist/SVMultipleSelectTextView.h"
#include "chat/ui/messagelist/MessageTableItemMedia.h"
#include "chat/ui/messagelist/MessageTableItemText.h"
#include "chat/ui/messagelist/MessageTableItemTyping.h"
#include "conference/detail/ConferenceMainUIViewController.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/FileUtils.h"
#include "foundation/Notification.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Pasteboard.h"
#include "telephony/TelephonyNames.h"
#include "uikit/menus/MenuAdditions.h"
#include "uikit/text/ViewFrameAnimation.h"
#include "foundation/UnsetLinks.h"
#include "media/viewer/OVMediaController.h"

namespace lumoro {

namespace {
constexpr uint64_t kCommandKeyMask = 0x100000;
constexpr uint16_t kKeyCodeS = 1;
constexpr double kBarHeight = 40;
constexpr double kBannerHeight = 20;
}  // namespace

// Builds no views and registers nothing. The link, the observers and the conference screen need
// shared_from_this(), which throws while no shared_ptr owns the object yet, so that work waits for
// loadView.
MessagesViewController::MessagesViewController(plat::Rect frame, ConversationLinks links)
    : OVViewController(frame), links_(std::move(links)) {}

// subscribe registers with two separate notification centres, so both removals are needed. The
// history controller is still here when drop() has not run; it is dropped with false, whereas
// drop() passes true.
MessagesViewController::~MessagesViewController() {
    Notification::removeObserver(this);
    NotificationCenter::defaultCenter().removeObserver(this);
    if (historyController_) historyController_->drop(false);
}

// The order of the steps matters. link_ has to exist before historyLinks copies it for the history
// controller, and the table before bottomViewChangeSize lays out its scroll view. The subviews are
// stacked in the order they are added.
void MessagesViewController::loadView() {
    using namespace plat::Autoresizing;
    OVViewController::loadView();
    const auto& base = view();
    locked_ = false;
    link_ = std::make_shared<MessagesScreenLink>(
        std::static_pointer_cast<MessagesViewController>(shared_from_this()));
    subscribe();
    base->setAutoresizesSubviews(true);
    base->setAutoresizingMask(WidthSizable | HeightSizable);
    messages_.clear();
    selectedMessages_.clear();
    buildNavigationViews();

    const plat::Rect b = base->bounds();
    table_ = MessagesTableView::make(b);
    table_->setDataSource(this);
    table_->setViewController(this);
    table_->setAutoresizesSubviews(true);
    auto scroll = table_->scrollView();
    scroll->setAutoresizingMask(WidthSizable | HeightSizable);
    scroll->setWantsLayer(true);
    base->addSubview(scroll);
    containerWidth_ = int32_t(table_->containerSize().width);

    // One typing view serves the whole screen: viewForRow hands out this same view for the typing
    // item instead of asking the table for a reusable cell.
    typingView_ = OVView::make<MessageTypingView>(b);

    bottomView_ = OVView::make<MessagesBottomView>(plat::Rect{{0, 0}, {b.width(), 60}});
    bottomView_->setAutoresizesSubviews(true);
    bottomView_->setAutoresizingMask(WidthSizable);
    bottomView_->setSendCallback([this] { sendMessage(); });
    bottomView_->setTypingCallback([this] { sendTyping(); });
    bottomView_->setAttachCallback([this] { showAttachPanel(); });
    bottomView_->setPasteCallback([this] { return pasteIntoComposer(); });
    // A quote of the list's selection goes into the composer.
    std::weak_ptr<MessagesBottomView> composer = bottomView_;
    // The target is set on the class, not on one view, so it may be called after this screen is
    // gone. The weak pointer turns such a late quote into a no-op.
    SVMultipleSelectTextView::setQuoteTarget([composer](const std::string& quote) {
        if (auto bar = composer.lock()) bar->setInputMessageString(quote, true);
    });
    bottomView_->setDeleteCallback([this] { deleteSelectedMessages(); });
    bottomView_->setForwardCallback([this] { forwardSelected(); });
    bottomView_->setImageCallback([this](const std::optional<std::string>& path, const std::optional<std::string>& data) {
        sendImage(path, data);
    });
    // The composer's shrinking may end after the screen is gone: it is not reached then.
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    bottomView_->setHeightCallback([weak](int32_t height, bool animated) {
        if (auto self = weak.lock()) self->bottomViewChangeSize(height, animated);
    });
    // The first layout of the list. On a first load the search bar and the jump button do not
    // exist yet, which is why bottomViewChangeSize tests both pointers before using them.
    bottomViewChangeSize(int32_t(MessagesBottomView::kHeight), false);
    base->addSubview(bottomView_);

    base->addSubview(noMessagesView());
    showNoMessages(false);

    jumpToBottomButton_ = OVView::make<OVBottomScrollView>(plat::Rect{{0, 0}, {OVBottomScrollView::kSize, OVBottomScrollView::kSize}});
    jumpToBottomButton_->setAutoresizingMask(MinXMargin);
    jumpToBottomButton_->setHidden(true);
    jumpToBottomButton_->setCallback([this] { jumpToLastMessages(); });
    base->addSubview(jumpToBottomButton_);

    const unsigned barMask = MinXMargin | WidthSizable | MaxXMargin | MinYMargin;
    buildTopBars(barMask);
    searchMessagesView_ = OVView::make<SearchMessagesView>(plat::Rect{{0, b.height()}, {b.width(), kBarHeight}});
    searchMessagesView_->setAutoresizingMask(barMask);
    base->addSubview(searchMessagesView_);

    historyController_ = ChatHistoryController::create1(nullptr, nullptr, historyLinks());
    searchMessagesView_->setHidden(true);

    confViewController_ = OVViewController::make<ConferenceMainUIViewController>(b, links_.conference);
    confViewController_->setMMessageViewController(std::static_pointer_cast<MessagesViewController>(shared_from_this()));
    // Added after the list, the composer and the bars, so the conference screen covers them until
    // updateViewElements removes it in message mode.
    base->addSubview(confViewController_->view());
    (void)kBannerHeight;
}

// Makes the navigation buttons once and wraps them in bars; setState later picks among these. The
// button texts are set before barFor runs at the end, because barFor measures the button to size
// the bar.
void MessagesViewController::buildNavigationViews() {
    normalNavigationLeftView_ =
        OVTextButton::standartMessageNavigationButtonWithTitle(LocalizedStringTable::lookup("Profile.SwitchToMessageMode"));
    normalNavigationLeftView_->setDisableColor(plat::Color::rgb255(160, 160, 160));
    normalNavigationLeftView_->setTapBlock([this] { switchConferenceMessageMode(); });

    filtredNavigationCenterView_ = OVTextButton::standartUserProfileNavigationButtonWithTitle(
        LocalizedStringTable::lookup("Shared Media"));
    filtredNavigationCenterView_->setFont(plat::Font::named("HelveticaNeue", 14));
    filtredNavigationCenterView_->setAlignment(plat::TextAlignment::Center);
    filtredNavigationCenterView_->setTextColor(plat::Color::rgb255(29, 128, 204));
    filtredNavigationCenterView_->setTapBlock([this] {
        filterPopup_ = filterMenu();
        popUpForView(*filterPopup_, *filtredNavigationCenterView_, true);
    });

    // The name says left, but this Cancel button ends up in filtredRightBar_, which setState shows
    // on the right. Tapping it brings back the plain filter, and setIgnoredCount appends a count
    // to its text.
    filtredNavigationLeftView_ =
        OVTextButton::standartMessageNavigationButtonWithTitle(LocalizedStringTable::lookup("Profile.Cancel"));
    filtredNavigationLeftView_->setTapBlock([this] { setHistoryFilter(HistoryFilter::filterClass(), false); });

    titleView_ = OVView::make<MessageTableNavigationTitleView>(plat::Rect{});
    titleView_->setGroupInfoLookup(links_.groupInfo);
    normalNavigationCenterTitleView_ = titleView_;
    setCenterNavigationBarView(normalNavigationCenterTitleView_);
    normalNavigationRightView_ = OVView::make<OVView>(plat::Rect{{0, 0}, {30, 30}});
    buildActionButton();

    selectedNagivationLeftView_ =
        OVTextButton::standartMessageNavigationButtonWithTitle(LocalizedStringTable::lookup("Profile.Done"));
    selectedNagivationLeftView_->setTapBlock([this] { unSelectAll(); });

    normalLeftBar_ = barFor(normalNavigationLeftView_);
    filtredCenterBar_ = barFor(filtredNavigationCenterView_);
    filtredRightBar_ = barFor(filtredNavigationLeftView_);
    selectedLeftBar_ = barFor(selectedNagivationLeftView_);
}

// sizeToFit comes first because the bar copies the button's size at that moment and does not
// follow later changes. setState and setIgnoredCount therefore set the bar's size themselves after
// changing a title.
std::shared_ptr<OVView> MessagesViewController::barFor(const std::shared_ptr<OVTextButton>& button) {
    button->sizeToFit();
    auto bar = OVView::make<OVView>(plat::Rect{{0, 0}, button->frame().size});
    button->setFrameOrigin({0, 0});
    bar->addSubview(button);
    return bar;
}

// Needs a shared_ptr to own the screen already. Message status and document downloads come through
// NotificationCenter, the rest through Notification, and the destructor unregisters from both.
void MessagesViewController::subscribe() {
    auto self = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    Notification::addObserver(self, &MessagesViewController::messageReadNotification, MESSAGE_READ_EVENT);
    Notification::addObserver(self, &MessagesViewController::changeDialogSelectionNotification, "ChangeDialogSelection");
    Notification::addObserver(self, &MessagesViewController::updateChat, CHAT_UPDATE_TYPE);
    for (const char* name : {COMPANY_DIRECTORY_CHANGED, OWN_PICTURE_CHANGED})
        Notification::addObserver(self, &MessagesViewController::authorsChanged, name);
    Notification::addObserver(self, &MessagesViewController::ownNameChanged, USER_UPDATE_NAME);
    NotificationCenter::defaultCenter().addObserver(self, &MessagesViewController::messageStatusNotification,
                                                    ONMESSAGESTATUS);
    NotificationCenter::defaultCenter().addObserver(self, &MessagesViewController::documentDownloadChanged,
                                                    kDocumentDownloadChanged);
}

HistoryLinks MessagesViewController::historyLinks() {
    HistoryLinks links;
    links.screen = link_;
    links.directory = links_.directory;
    links.senders = links_.senders;
    links.storage = links_.chatStorage;
    // A message of the open conversation sent: the sent sound, when sound effects are on.
    links.playSentMessage = [] { playSentMessage(true); };
    return links;
}

// Lays out the list above the composer. Here y grows upwards, so the bar's height is the list's
// lower edge: in a view 700 high with a 60 high bar and no search bar, the list starts at y 60 and
// is 640 high. noMessagesView gets the same rectangle.
void MessagesViewController::bottomViewChangeSize(int32_t height, bool animated) {
    if (height == lastBottomOffsetY_) return;
    lastBottomOffsetY_ = height;
    LUM_LOG_INFO("the composer bar is now %d high", height);
    const plat::Rect b = view()->bounds();
    const bool searching = searchMessagesView_ && !searchMessagesView_->isHidden();
    // A shown search bar takes its height off as well. The clamp gives 0 when the view is shorter
    // than the bars, where the subtraction would go negative.
    const double listHeight = std::max(0.0, b.height() - height - (searching ? SearchMessagesView::kHeight : 0));
    const plat::Rect above{{0, double(height)}, {table_->scrollView()->frame().width(), listHeight}};
    if (animated) {
        // Inside the input's shrinking group: the sizes follow with its timing.
        for (plat::View* moved : {static_cast<plat::View*>(table_->scrollView().get()), static_cast<plat::View*>(noMessagesView().get())}) {
            moved->setFrameOrigin(above.origin);
            ViewFrameAnimation::setFrameSize(*moved, above.size);
        }
    } else {
        table_->scrollView()->setFrame(above);
        noMessagesView()->setFrame(above);
    }
    if (jumpToBottomButton_) jumpToBottomButtonDisplay();
}

// Built on first use, so showNoMessages, updateLoading and bottomViewChangeSize need no fixed
// order among themselves. The 60 left free at the bottom is a starting value; bottomViewChangeSize
// replaces the frame when the bar's height changes.
std::shared_ptr<NoMessagesView> MessagesViewController::noMessagesView() {
    if (!noMessagesView_) {
        const plat::Rect b = view()->bounds();
        noMessagesView_ = OVView::make<NoMessagesView>(plat::Rect{{0, 60}, {b.width(), b.height() - 60}});
        noMessagesView_->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    }
    return noMessagesView_;
}

void MessagesViewController::showNoMessages(bool show) {
    noMessagesView()->setHidden(!show);
    if (auto scroll = scrollView()) scroll->setHidden(show);
}

void MessagesViewController::updateLoading() {
    noMessagesView()->setLoading(historyController_ && historyController_->isProccessing());
}

// ---- States ----

void MessagesViewController::setState(int32_t requested, bool animated) {
    // state_ keeps what was asked for, not what is shown. With a media filter on, a request for
    // kStateNormal stores kStateNormal while the filtered bars appear, so code that tests state_
    // must not read it as the visible set of bars.
    state_ = requested;
    int32_t shown = requested == kStateNormal || requested == kStateFiltered ? requested : kStateSelection;
    auto filter = historyController_ ? historyController_->filter() : nullptr;
    // Filter classes are compared by address: a filter is plain when its kind is the very object
    // HistoryFilter::filterClass() returns. No controller or no filter counts as plain too.
    const bool plainFilter = !filter || &filter->kind() == &HistoryFilter::filterClass();
    if (shown == kStateNormal && !plainFilter) shown = kStateFiltered;

    std::shared_ptr<OVView> left, center, right;
    switch (shown) {
    case kStateNormal:
        left = normalLeftBar_;
        center = normalNavigationCenterTitleView_;
        right = normalNavigationRightView_;
        bottomView_->setState(0, animated);
        break;
    case kStateSelection:
        left = selectedLeftBar_;
        center = normalNavigationCenterTitleView_;
        right = normalNavigationRightView_;
        bottomView_->setState(1, animated);
        break;
    default:
        left = normalLeftBar_;
        // The title changes with the filter, so the button is measured again and its bar follows.
        // A filter without a title key keeps the previous title.
        if (filter && filter->kind().titleKey()) {
            filtredNavigationCenterView_->setAttributedStringValue(
                stringForSharedMedia(LocalizedStringTable::lookup(filter->kind().titleKey())));
            filtredNavigationCenterView_->sizeToFit();
            filtredCenterBar_->setFrameSize(filtredNavigationCenterView_->frame().size);
        }
        center = filtredCenterBar_;
        right = filtredRightBar_;
        break;
    }
    // Bars that are already in place are left alone. The left one is swapped just for
    // conversations with wType 2, so in others the selection state does not put the Done button
    // there.
    if (rightNavigationBarView() != right) setRightNavigationBarView(right, true);
    if (leftNavigationBarView() != left && dialog_ && dialog_->wType == 2) setLeftNavigationBarView(left, true);
    if (centerNavigationBarView() != center) setCenterNavigationBarView(center);
}

void MessagesViewController::setCellsEditButtonShow(bool show, bool animated) {
    setState(show ? kStateSelection : kStateNormal, animated);
    // setState has already stored the new state at this point, so cells made later get the right
    // edit mode from viewForRow. Rows for which cellForRow finds no message cell are skipped.
    for (size_t row = 0; row < messages_.size(); ++row) {
        auto* cell = dynamic_cast<MessageTableCellContainerView*>(cellForRow(row));
        if (cell && cell->canEdit()) cell->setEditable(show, true);
    }
}

// ---- Kit hooks ----

void MessagesViewController::viewWillAppear(bool animated) {
    OVViewController::viewWillAppear(animated);
    // This screen observes the same event, but its own handler ignores a dialog that is not null,
    // so the post does not reset dialog_ here.
    if (dialog_) {
        auto info = std::make_shared<UserInfo>();
        info->set(KEY_DIALOG, dialog_);
        info->set("sender", std::static_pointer_cast<MessagesViewController>(shared_from_this()));
        Notification::performData("ChangeDialogSelection", info);
    }
    if (auto scroll = scrollView()) scroll->setIsHideVerticalScroller(false);
}

void MessagesViewController::viewDidAppear(bool animated) {
    OVViewController::viewDidAppear(animated);
    // Once here the screen has stopped sliding: clicks land where its views are.
    LUM_LOG_INFO("the conversation screen is in place");
    becomeFirstResponder();
    // The media viewer's window serves this conversation's media from now on.
    OVMediaController::setCurrentController(&OVMediaController::controller());
    tryRead();
    takeVoiceMessages();
    takeFiles();
}

void MessagesViewController::viewWillDisappear(bool animated) {
    OVViewController::viewWillDisappear(animated);
    if (auto scroll = scrollView()) scroll->setIsHideVerticalScroller(true);
}

bool MessagesViewController::becomeFirstResponder() {
    if (bottomView_) bottomView_->becomeFirstResponder();
    return true;
}

// Going back takes two steps while messages are selected: the first call ends the selection, the
// next one leaves the screen.
void MessagesViewController::backOrClose() {
    if (state_ == kStateSelection) {
        unSelectAll();
        return;
    }
    if (links_.goBack) links_.goBack();
    else logUnsetLink("ConversationLinks.goBack", "going back");
}

void MessagesViewController::keyDown(const plat::Event& e) {
    if ((e.modifierFlags & kCommandKeyMask) && e.keyCode == kKeyCodeS) plat::Pasteboard::general().clearContents();
}

// The input text is saved first, while dialog_ still names its conversation. The message lists are
// emptied before reloadData, so the table is rebuilt from nothing. The history controller is gone
// afterwards, which is why other methods test it for null.
void MessagesViewController::drop() {
    saveInputText();
    // Nothing searched in this account's conversation is left for the next one.
    if (searchMessagesView_) {
        hideSearchBox(false);
        searchMessagesView_->searchField()->setStringValue("");
    }
    dialog_.reset();
    HistoryFilter::filterClass().drop();
    if (historyController_) historyController_->drop(true);
    historyController_.reset();
    messages_.clear();
    selectedMessages_.clear();
    if (table_) {
        table_->deselectAll();
        table_->reloadData();
    }
}

// ---- Table ----

double MessagesViewController::heightOfRow(plat::TableView&, size_t row) {
    return row < messages_.size() ? messages_[row]->viewSize().height : 0;
}

// Cells are reused by identifier, so a recycled cell may still carry the state of its former
// message. Item, edit mode, actions and search mark are therefore set on recycled cells as well as
// on new ones.
plat::ViewPtr MessagesViewController::viewForRow(plat::TableView& table, size_t row) {
    if (row >= messages_.size()) return nullptr;
    const auto& item = messages_[row];
    if (std::dynamic_pointer_cast<MessageTableItemTyping>(item)) return typingView_;
    const std::string identifier = item->identifier();
    if (identifier.empty()) return nullptr;
    auto cell = std::dynamic_pointer_cast<MessageTableCellContainerView>(table.makeViewWithIdentifier(identifier));
    if (!cell) {
        // An identifier other than text, audio and photo falls to the document cell, so a new kind
        // of item needs its own branch here to get a different cell.
        if (identifier == "text") cell = OVView::make<MessageTableCellTextView>(view()->bounds());
        else if (identifier == "audio") cell = OVView::make<MessageTableCellAudioView>(view()->bounds());
        else if (identifier == "photo") cell = OVView::make<MessageTableCellPhotoView>(view()->bounds());
        else cell = OVView::make<MessageTableCellDocumentView>(view()->bounds());
        cell->setIdentifier(identifier);
    }
    const auto started = std::chrono::steady_clock::now();
    cell->setItem(item);
    cell->setEditable(state_ == kStateSelection, false);
    prepareCellActions(*cell, item);
    // An expired searchHighlighted_ locks to null, which cannot equal the item, so the cell counts
    // as unmarked. The next line calls the cell just when its mark has to change.
    const bool marked = item == searchHighlighted_.lock();
    if (cell->isSearchSelected() != marked) marked ? cell->searchSelection() : cell->stopSearchSelection();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (seconds > kSlowCellSeconds)
        LUM_LOG_INFO("%s [Line %d] cell #%s, %f", __func__, __LINE__, typeid(*cell).name(), seconds);
    return cell;
}

plat::View* MessagesViewController::cellForRow(size_t row) const { return table_ ? table_->viewAtRow(row) : nullptr; }

// Compares by object identity, not by message id. An item that is not in the list gives
// size_t(-1), which callers must test before using the result as a row.
size_t MessagesViewController::indexOfObject(const MessageTableItem* item) const {
    for (size_t i = 0; i < messages_.size(); ++i)
        if (messages_[i].get() == item) return i;
    return size_t(-1);
}

// ---- Events ----

void MessagesViewController::changeDialogSelectionNotification(const NotificationEvent& event) {
    if (!event.userInfo) return;
    const std::any* dialog = event.userInfo->raw(KEY_DIALOG);
    // The null marker is an entry holding nothing (or a null dialog).
    if (!dialog) return;
    // The pointer form of any_cast gives null on an empty or differently typed entry instead of
    // throwing. A missing key or a real dialog changes nothing here; just the null marker clears
    // dialog_.
    const auto* held = std::any_cast<std::shared_ptr<TL_conversation>>(dialog);
    if (!dialog->has_value() || (held && !*held)) dialog_.reset();
}

void MessagesViewController::updateChat(const NotificationEvent& event) {
    if (!dialog_ || !event.userInfo) return;
    const auto* chat = event.userInfo->get<std::shared_ptr<SVChat>>(KEY_CHAT);
    if (!chat || !*chat) return;
    if (type(*dialog_) == dialog_type::kChat && dialog_->peer->chat_id == (*chat)->n_id) bottomView_->setStateBottom(0);
}

void MessagesViewController::switchConferenceMessageMode() {
    isMessageMode_ = !isMessageMode_;
    updateViewElements();
}

// Brings the button and the conference view in line with isMessageMode_. The button names the mode
// a click leads to, not the current one.
void MessagesViewController::updateViewElements() {
    if (isMessageMode_) {
        normalNavigationLeftView_->setStringValue(LocalizedStringTable::lookup("Profile.SwitchToConfMainUI"));
        if (confViewController_) confViewController_->view()->removeFromSuperview();
    } else {
        normalNavigationLeftView_->setStringValue(LocalizedStringTable::lookup("Profile.SwitchToMessageMode"));
        if (confViewController_) view()->addSubview(confViewController_->view());
    }
}

// Replaces the conference screen but does not attach the new view; updateViewElements adds it when
// the screen is not in message mode. The old view is removed first, or it would stay among the
// subviews after its controller is released.
void MessagesViewController::createNewConfViewController() {
    if (confViewController_) {
        confViewController_->view()->removeFromSuperview();
        confViewController_.reset();
    }
    confViewController_ = OVViewController::make<ConferenceMainUIViewController>(view()->bounds(), links_.conference);
    confViewController_->setMMessageViewController(std::static_pointer_cast<MessagesViewController>(shared_from_this()));
}

}  // namespace lumoro
