#include "conference/detail/ConferenceMainUIViewController.h"

#include <algorithm>

#include "../records/ConferenceJson.h"
#include "../screens/ConferenceScreenSupport.h"
#include "conference/ConferenceContext.h"
#include "conference/detail/ConferenceParticipantRowView.h"
#include "conference/video/VideoConferenceViewController.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "schema/local/TL_conversation.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"
#include "uikit/controls/OVButton.h"
#include "uikit/screens/OVBackButton.h"
#include "uikit/screens/OVModalWindow.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {
namespace {

using namespace conference_screens;

constexpr double kBarHeight = 30;

lumConferencePtr conferenceOf(const NotificationEvent& event) {
    if (!event.userInfo) return nullptr;
    if (auto* conference = event.userInfo->get<lumConferencePtr>("conference")) return *conference;
    return nullptr;
}

}  // namespace

ConferenceMainUIViewController::ConferenceMainUIViewController(plat::Rect frame, ConferenceLinks links)
    : OVViewController(frame), links_(std::move(links)) {}

ConferenceMainUIViewController::~ConferenceMainUIViewController() {
    Notification::removeObserver(observerToken_.get());
    if (tableView_) tableView_->setDelegate(nullptr);
}

std::shared_ptr<ConferenceMainUIViewController> ConferenceMainUIViewController::self() {
    return std::static_pointer_cast<ConferenceMainUIViewController>(shared_from_this());
}

std::string ConferenceMainUIViewController::ownerId() const {
    return ConferenceContext::current().store->mCallId().value_or("");
}

void ConferenceMainUIViewController::loadView() {
    OVViewController::loadView();
    const std::shared_ptr<OVView>& root = view();
    root->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    plat::Rect bounds = root->bounds();

    tableView_ = OVTableView::make(bounds);
    tableView_->setDelegate(this);
    auto container = tableView_->containerView();
    container->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    root->addSubview(container);
    headerItem_ = std::make_shared<ConferenceHeaderItem>();
    bottomItem_ = std::make_shared<ConferenceBottomItem>();

    auto back = OVView::make<OVBackButton>(plat::Rect(0, 0, 80, kBarHeight),
                                           LocalizedStringTable::lookup("Conversation.Back"));
    auto left = OVView::make(plat::Rect({0, 0}, back->frame().size));
    left->addSubview(back);
    setLeftNavigationBarView(left);
    std::weak_ptr<ConferenceMainUIViewController> weak = self();
    auto center = OVView::make<OVButton>(plat::Rect(0, 0, 400, 200));
    center->setTarget(nullptr, [weak] {
        if (auto screen = weak.lock()) screen->navigationGoBack();
    });
    center->setAcceptCursor(false);
    setCenterNavigationBarView(center);

    headerView_ = OVView::make<ConferenceMainUIHeaderView>(
        plat::Rect(0, 0, bounds.size.width, ConferenceMainUIHeaderView::kHeight));

    Notification::addObserver(observerToken_, CONFERENCE_STATUS, [weak](const NotificationEvent& event) {
        if (auto screen = weak.lock()) screen->confStatusNotification(conferenceOf(event));
    });
    Notification::addObserver(observerToken_, CONFERENCE_DELETE, [weak](const NotificationEvent& event) {
        if (auto screen = weak.lock()) screen->confDeleteNotification(conferenceOf(event));
    });
}

void ConferenceMainUIViewController::viewDidAppear(bool animated) {
    OVViewController::viewDidAppear(animated);
    if (!headerView_) return;
    if (plat::Window* window = view()->window()) window->makeFirstResponder(headerView_->nameTextField().get());
}

void ConferenceMainUIViewController::navigationGoBack() {
    if (links_.shell) links_.shell->navigationGoBack();
    else logUnsetLink("ConferenceLinks.shell", "going back");
}

void ConferenceMainUIViewController::save() { type = 0; }

std::shared_ptr<VideoConferenceViewController> ConferenceMainUIViewController::videoConference() const {
    if (!videoWindow_ || videoWindow_->isDismissed()) return nullptr;
    return std::dynamic_pointer_cast<VideoConferenceViewController>(videoWindow_->screen());
}

bool ConferenceMainUIViewController::sameConference(const lumConferencePtr& conference) const {
    return conference && conference_ && conference->conf_id == conference_->conf_id;
}

void ConferenceMainUIViewController::confStatusNotification(const lumConferencePtr& conference) {
    if (sameConference(conference)) reloadParticipants();
}

void ConferenceMainUIViewController::confDeleteNotification(const lumConferencePtr& conference) {
    if (sameConference(conference)) deleteConference();
}

// ---- Showing a conversation's conference ------------------------------------------------

void ConferenceMainUIViewController::setDialog(const std::shared_ptr<TL_conversation>& dialog) {
    view();
    dialog_ = dialog;
    lumConferencePtr conference = dialog ? dialog->conference : nullptr;
    if (conference && conference->lumUserID && *conference->lumUserID == ownerId()) mIsHost = true;
    tableView_->removeAllItems(true);
    if (auto scroll = tableView_->scrollView()) scroll->scrollToPoint({0, 0}, false);
    headerView_->setController(self());
    headerView_->confButtonsView()->setDelegate(self());
    if (conference && conference->confType && !conference->confType->empty()) {
        startConference(conference);
        doConfStartOrStop();
    } else {
        reloadParticipants();
    }
    type = 0;
}

void ConferenceMainUIViewController::reloadParticipants() {
    if (!progressView()) showModalProgress();
    if (links_.shell && links_.shell->leftPanePopoverShown()) {
        std::weak_ptr<ConferenceMainUIViewController> weak = self();
        links_.delays().after(kPopoverRetrySeconds, [weak] {
            auto screen = weak.lock();
            if (screen && screen->headerView_ && screen->headerView_->frame().size.height != 0)
                screen->reloadParticipants();
        });
        return;
    }
    if (notNeedToUpdate) {
        notNeedToUpdate = false;
        hideModalProgress();
        if (tableView_->count() >= 2) tableView_->itemAtPosition(1)->redrawRow();
        return;
    }
    lumConferencePtr conference = dialog_ ? dialog_->conference : nullptr;
    if (!conference) {
        hideModalProgress();
        return;
    }
    const std::string own = ownerId();
    const std::string owner = conference->lumUserID.value_or("");
    std::weak_ptr<ConferenceMainUIViewController> weak = self();
    ConferenceContext::restApi().webGetConferenceInfo(
        conference->groupUuid.value_or(""), conference->password.value_or(""), owner,
        [weak, own, owner](const plat::Value& reply, const std::optional<RestError>& error) {
            auto screen = weak.lock();
            if (!screen) return;
            if (error) {
                LUM_LOG_ERROR("Call webGetConferenceInfo error, %s ", error->message.c_str());
                screen->hideModalProgress();
                return;
            }
            if (!conference_json::statusOk(reply)) {
                LUM_LOG_ERROR("Call webGetConferenceInfo server error, %s ",
                              conference_json::replyMessage(reply).c_str());
                screen->hideModalProgress();
                return;
            }
            const plat::Value* found = reply.contains("conference") ? &reply.at("conference") : nullptr;
            if (found && found->is_object() && conference_json::integerOf(*found, "conf_id") != 0) {
                // The service leaves the owner out of its object: the record takes the one asked about.
                screen->conference_ = lumConference::decodeConfAndMembersFromDictionary(*found);
                screen->conference_->lumUserID = owner;
                screen->conference_->isNew = false;  // it came from the service: saving updates it
                if (auto host = screen->host_.lock()) host->setMConference(screen->conference_);
            } else {
                LUM_LOG_WARN("the conference reply holds no conference with an id; the shown one stays");
            }
            screen->rebuildList();
            screen->headerView_->reload();
            screen->hideModalProgress();
            screen->mIsHost = screen->conference_ && screen->conference_->lumUserID.value_or("") == own;
        });
}

void ConferenceMainUIViewController::startConference(const lumConferencePtr& conference) {
    view();
    const std::string own = ownerId();
    conference_ = conference;
    if (auto host = host_.lock()) host->setMConference(conference_);
    rebuildList();
    headerView_->reload();
    hideModalProgress();
    mIsHost = conference_ && conference_->lumUserID.value_or("") == own;
}

void ConferenceMainUIViewController::rebuildList() {
    std::vector<std::shared_ptr<ConferenceParticipantItem>> items;
    if (conference_ && conference_->getConfMembers()) {
        for (const auto& member : *conference_->getConfMembers()) {
            auto item = std::make_shared<ConferenceParticipantItem>(*member, links_.directory.get());
            item->setViewController(self());
            items.push_back(std::move(item));
        }
    }
    const std::string owner = conference_ ? conference_->lumUserID.value_or("") : std::string();
    auto isOwner = [&owner](const ConferenceParticipantItem& item) {
        return !owner.empty() && item.user() && item.user()->lumUserId == owner;
    };
    std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
        if (isOwner(*a)) return !isOwner(*b);
        if (isOwner(*b)) return false;
        const int64_t aId = a->user() ? a->user()->ID : 0;
        const int64_t bId = b->user() ? b->user()->ID : 0;
        return aId > bId;
    });
    const auto known = std::count_if(items.begin(), items.end(), [](const auto& item) {
        return item->user() && item->user()->ID != 0;
    });
    LUM_LOG_INFO("the conference lists %zu participants, %zu from the directory", items.size(),
                 static_cast<size_t>(known));
    tableView_->removeAllItems(false);
    tableView_->addItem(headerItem_, false);
    tableView_->insert(std::vector<OVRowItemPtr>(items.begin(), items.end()), 1, false);
    tableView_->addItem(bottomItem_, false);
    tableView_->reloadData();
}

// ---- List answers ---------------------------------------------------------------------------

double ConferenceMainUIViewController::rowHeight(uint64_t, const OVRowItemPtr& item) {
    if (item == headerItem_) return headerView_ ? headerView_->frame().size.height : ConferenceMainUIHeaderView::kHeight;
    if (item == bottomItem_) return kBottomHeight;
    return ConferenceParticipantRowView::kHeight;
}

std::shared_ptr<OVRowView> ConferenceMainUIViewController::viewForRow(uint64_t, const OVRowItemPtr& item) {
    if (item == headerItem_) return headerView_;
    if (item == bottomItem_) return nullptr;
    auto row = tableView_->cacheViewForClass<ConferenceParticipantRowView>(
        ConferenceParticipantRowView::kIdentifier,
        plat::Size{view()->bounds().size.width, ConferenceParticipantRowView::kHeight});
    row->setDirectory(links_.directory);
    row->setStatusFieldMaker(links_.statusFields);
    return row;
}

bool ConferenceMainUIViewController::isSelectable(int64_t, const OVRowItemPtr& item) {
    return item != headerItem_ && item != bottomItem_;
}

// ---- Member actions -------------------------------------------------------------------------

void ConferenceMainUIViewController::switchParticipantByItem(const std::shared_ptr<ConferenceParticipantItem>& item) {
    if (!mIsHost || !item || !conference_) return;
    ConferenceContext::restApi().setVcastConferenceAttendee(conference_->serverConfName.value_or(""), item->memberId(),
                                     [](const plat::Value& reply, const std::optional<RestError>& error) {
                                         LUM_LOG_INFO("%s -- %s", logText(reply).c_str(),
                                                      error ? error->message.c_str() : "(null)");
                                     });
}

void ConferenceMainUIViewController::muteParticipantByItem(const std::shared_ptr<ConferenceParticipantItem>& item) {
    if (!mIsHost || !item || !conference_) return;
    LUM_LOG_INFO("u press mute member button...");
    const size_t position = tableView_->positionOfItem(item.get());
    std::weak_ptr<ConferenceMainUIViewController> weak = self();
    ConferenceContext::restApi().muteUnmuteConferenceAttendee(
        conference_->serverConfName.value_or(""), item->memberId(), item->mIsMuted,
        [weak, item, position](const plat::Value&, const std::optional<RestError>&) {
            item->mIsMuted = !item->mIsMuted;
            auto screen = weak.lock();
            if (!screen || position >= screen->tableView_->count()) return;
            if (screen->tableView_->itemAtPosition(position) == item) screen->tableView_->reloadRows({position});
        });
}

void ConferenceMainUIViewController::kickParticipantByItem(const std::shared_ptr<ConferenceParticipantItem>& item) {
    if (!mIsHost || !item || !conference_ || !links_.shell) return;
    std::weak_ptr<ConferenceMainUIViewController> weak = self();
    links_.shell->confirm(
        LocalizedStringTable::lookup("Conference.Confirm.DeleteMember"),
        LocalizedStringTable::lookup("Conference.Confirm.DeleteMemberDescription"), [weak, item](bool ok) {
            auto screen = weak.lock();
            if (!ok || !screen || !screen->conference_) return;
            const lumConference& conference = *screen->conference_;
            ConferenceContext::restApi().webDeleteConferenceMember(
                conference.groupUuid.value_or(""), conference.hostAccess.value_or(""), item->memberId(),
                [weak, item](const plat::Value& reply, const std::optional<RestError>& error) {
                    LUM_LOG_INFO("delete conf member's web data info...%s,%s", logText(reply).c_str(),
                                 error ? error->message.c_str() : "(null)");
                    auto screen = weak.lock();
                    if (!screen) return;
                    if (!error && conference_json::responseStatusOk(reply) &&
                        screen->tableView_->positionOfItem(item.get()) != OVTableView::kNotFound)
                        screen->tableView_->removeItem(item, true);
                    screen->reloadParticipants();
                });
            ConferenceContext::restApi().deleteConferenceAttendee(
                conference.serverConfName.value_or(""), item->memberId(),
                [weak](const plat::Value& reply, const std::optional<RestError>& error) {
                    LUM_LOG_INFO("delete conf member's from telephony backend...%s,%s", logText(reply).c_str(),
                                 error ? error->message.c_str() : "(null)");
                    if (auto screen = weak.lock()) screen->reloadParticipants();
                });
        });
}

void ConferenceMainUIViewController::inviteParticipantByItem(const std::shared_ptr<ConferenceParticipantItem>& item) {
    if (!mIsHost || !item || !conference_ || !links_.shell) return;
    std::weak_ptr<ConferenceMainUIViewController> weak = self();
    links_.shell->confirm(LocalizedStringTable::lookup("Conference.Confirm.InviteMember"),
                          LocalizedStringTable::lookup("Conference.Confirm.InviteMemberDescription"),
                          [weak, item](bool ok) {
                              auto screen = weak.lock();
                              if (!ok || !screen || !screen->conference_) return;
                              sendToMember(item->memberId(), inviteText(*screen->conference_), kInviteStoredType);
                          });
}

}  // namespace lumoro
