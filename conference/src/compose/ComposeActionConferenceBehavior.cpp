#include "conference/compose/ComposeActionConferenceBehavior.h"

#include <cinttypes>

#include "../records/ConferenceJson.h"
#include "conference/compose/ComposeConferenceCreateViewController.h"
#include "conference/compose/ComposeCounterTitle.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/SecureRandom.h"
#include "foundation/StringUtils.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "schema/local/TL_conversation.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {
namespace {

constexpr int32_t kConferenceDialog = 2;

}  // namespace

ComposeActionConferenceBehavior::ComposeActionConferenceBehavior(ComposeAction& action, ConferenceLinks links)
    : ComposeActionBehavior(action), links_(std::move(links)) {}

bool ComposeActionConferenceBehavior::pickerShows() const {
    return !std::dynamic_pointer_cast<ComposeConferenceCreateViewController>(action().currentViewController());
}

std::string ComposeActionConferenceBehavior::doneTitle() const {
    return LocalizedStringTable::lookup(pickerShows() ? "Compose.Next" : "Compose.Create");
}

plat::AttributedString ComposeActionConferenceBehavior::centerTitle() const {
    return composeCounterTitle("Compose.ConferenceTitle", pickerShows(), action().result().multiObjects.size(), limit());
}

void ComposeActionConferenceBehavior::composeDidDone() {
    if (pickerShows()) {
        if (links_.shell) links_.shell->showComposeCreateConference(action().shared_from_this());
        else logUnsetLink("ConferenceLinks.shell", "the conference creation screen");
        return;
    }
    if (auto delegate = this->delegate()) delegate->behaviorDidStartRequest();
    createConference();
}

void ComposeActionConferenceBehavior::endRequest() const {
    if (auto delegate = this->delegate()) delegate->behaviorDidEndRequest();
}

void ComposeActionConferenceBehavior::createConference() {
    const ComposeResult& result = action().result();
    lumConference::MemberList members;
    for (const auto& item : result.multiObjects)
        if (item && item->lumUser()) members.push_back(lumConferenceMember::initWithDirectoryUser(*item->lumUser()));
    conference_ = lumConference::init();
    conference_->confName = result.singleObject;
    conference_->updateSelectedMembers(members);

    uint64_t generation = ++generation_;
    // The action owns this behaviour; holding it keeps both alive until the reply.
    auto keep = action().shared_from_this();
    ConferenceContext::current().api->reservePCNConference(
        result.isVideoConf, [this, keep, generation](const plat::Value& reply, const std::optional<RestError>& error) {
            if (generation != generation_) return;
            if (error) {
                LUM_LOG_ERROR("reserveConference error, %s", error->message.c_str());
                endRequest();
                return;
            }
            if (!reply.is_object()) {
                LUM_LOG_ERROR("reserveConference gave no reply object");
                endRequest();
                return;
            }
            plat::dispatchMain([this, keep, generation, reply] {
                if (generation == generation_) reservationArrived(reply);
            });
        });
}

void ComposeActionConferenceBehavior::reservationArrived(const plat::Value& reply) {
    using conference_json::optionalTextOf;
    const plat::Value* room = reply.contains("conference") ? &reply.at("conference") : nullptr;
    std::optional<std::string> roomName = room ? optionalTextOf(*room, "name") : std::nullopt;
    if (!room || !room->is_object() || !roomName || roomName->empty()) {
        // Without a room the conference could never be dialled: save nothing.
        LUM_LOG_ERROR("reserveConference reply holds no conference room; nothing is saved");
        if (links_.shell)
            links_.shell->alert(LocalizedStringTable::lookup("Compose.ConferenceTitle"),
                                LocalizedStringTable::lookup("Conference.NoRoom"));
        endRequest();
        return;
    }
    lumConference& c = *conference_;
    c.conf_id = static_cast<int32_t>(secureRandomBelow(kConferenceIdRange));
    c.lumUserID = ConferenceContext::current().store->mCallId();
    c.dialInNumber = optionalTextOf(*room, "dialin_number");
    c.hostAccess = optionalTextOf(*room, "host_access");
    c.guestAccess = optionalTextOf(*room, "guest_access");
    c.serverConfName = roomName;
    if (!c.confName || c.confName->empty()) c.confName = std::string(kDefaultName);
    c.password = randStringWithLength(kPasswordLength);
    c.confType = std::string("ad hoc");
    c.recurring = 0;
    c.recurringType = std::string();
    c.recurringDate = std::string();
    c.isOwner = 1;
    c.isNew = true;
    c.hasVideo = action().result().isVideoConf;
    uint64_t generation = generation_;
    auto keep = action().shared_from_this();
    c.save([this, keep, generation](bool success) {
        if (generation == generation_) saved(success);
    });
}

void ComposeActionConferenceBehavior::saved(bool success) {
    endRequest();
    if (!success) return;
    uint64_t generation = generation_;
    auto keep = action().shared_from_this();
    plat::dispatchMain([this, keep, generation] {
        if (generation == generation_) openConversation();
    });
}

void ComposeActionConferenceBehavior::openConversation() {
    sqlBase& store = *ConferenceContext::current().store;
    store.saveConferenceInfo(conference_->toRow());
    // The stored row's creation time (now) dates the conversation; the record made here has none.
    for (const ConferenceRow& row : store.getConferenceInfos().value_or(std::vector<ConferenceRow>{}))
        if (row.groupUuid == conference_->groupUuid) conference_->createTime = row.createTime;
    auto dialog = std::make_shared<TL_conversation>();
    dialog->wType = kConferenceDialog;
    dialog->conference = conference_;
    dialog->setLast_message_date(conference_->createTime);
    dialog->content = LocalizedStringTable::lookup("[Conference]");
    if (links_.shell) {
        links_.shell->showMessagesFromDialog(dialog, this);
        LUM_LOG_INFO("conference %s created and opened", conference_->groupUuid.value_or("").c_str());
    } else {
        logUnsetLink("ConferenceLinks.shell", "the new conference's conversation");
    }
    Notification::performData(DIALOG_TO_TOP, std::make_shared<UserInfo>(UserInfo{{"dialog", dialog}}));
}

}  // namespace lumoro
