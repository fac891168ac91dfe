/*
 * Runs a panel with a meeting key field and three buttons that create, join, and start or stop a
 * meeting over the REST service. An action reads the key from the field, sends a request and
 * finishes in the reply's callback. The stored defaults carry the state between actions: a
 * successful start writes a flag and the key, join is refused while the flag stands, and a stop or
 * a status of "not running" removes it. The status refresh also decides whether the third button
 * starts or stops. Control actions hold the panel weakly, pending replies mostly strongly.
 */
#include "conference/meeting/MeetingKeyView.h"

#include "../records/ConferenceJson.h"
#include "conference/ConferenceContext.h"
#include "conference/meeting/MeetingDefaults.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {
namespace {

namespace keys = meeting_defaults;
using conference_json::optionalTextOf;
using conference_json::statusOk;
using conference_json::textOf;

const plat::Color kFocusOutline = plat::Color::rgb255(29, 128, 204);
const plat::Color kOutline = plat::Color::rgb255(222, 222, 222);

std::string text(const char* key) { return LocalizedStringTable::lookup(key); }

// The context is asked on each use, so services installed later take effect with the next call.
plat::UserDefaults& defaults() { return *ConferenceContext::current().defaults; }
lumRestfulAPI& meetingApi() { return *ConferenceContext::current().api; }

// The "results" member when it is of the wanted kind, else null.
const plat::Value* results(const plat::Value& reply, bool wantList) {
    if (!reply.is_object() || !reply.contains("results")) return nullptr;
    // The returned pointer reaches into reply and must not outlive it.
    const plat::Value& found = reply.at("results");
    return (wantList ? found.is_array() : found.is_object()) ? &found : nullptr;
}

}  // namespace

MeetingKeyView::MeetingKeyView(plat::Rect frame, ConferenceLinks links) : OVView(frame), links_(std::move(links)) {}

std::shared_ptr<MeetingKeyView> MeetingKeyView::self() {
    return std::static_pointer_cast<MeetingKeyView>(shared_from_this());
}

void MeetingKeyView::initialize() {
    const double width = frame().size.width;
    setBackgroundColor(plat::Color::white(1));

    meetingKeyField_ = OVBlueInputTextField::make(plat::Rect(24, 55, width - 48, kFieldHeight));
    meetingKeyField_->setPlaceholderTitle(text("Meeting"));
    meetingKeyField_->setPlaceholderFont(plat::Font::named("HelveticaNeue", 13));
    meetingKeyField_->setFont(plat::Font::named("HelveticaNeue", 13));
    // The key saved by an earlier create, join or start fills the field; with none stored, the
    // placeholder stays visible.
    std::string stored = defaults().string(keys::kMeetingKey);
    if (!stored.empty()) meetingKeyField_->setStringValue(stored);
    meetingKeyField_->setTextInsetX(7);
    meetingKeyField_->setPlaceholderTextColor(plat::Color::rgb255(200, 200, 200));
    meetingKeyField_->setDrawsFocusRing(false);
    meetingKeyField_->setBordered(false);
    meetingKeyField_->setBezeled(false);
    meetingKeyField_->setOutlineColors(kFocusOutline, kOutline);
    // The panel holds the field, so a strong reference in the field's action would keep both alive
    // for good.
    std::weak_ptr<MeetingKeyView> weakSelf = self();
    meetingKeyField_->setAction([weakSelf] {
        if (auto view = weakSelf.lock()) view->actionJoinMeetingKey();
    });
    addSubview(meetingKeyField_);

    // Each button takes a third of the width: a panel 360 wide puts them at 0, 120 and 240.
    createButton_ = makeButton(0, "Create Meeting", &MeetingKeyView::actionCreateMeetingKey);
    joinButton_ = makeButton(width / 3, "Join Meeting", &MeetingKeyView::actionJoinMeetingKey);
    startMeetingKeyButton_ = makeButton(2 * width / 3, "Start Meeting", &MeetingKeyView::actionStartMeetingKey);

    // Comes last because the reply compares the listed keys with the field's text and may change
    // the start button, so both have to be in place.
    getMeetingStatus();
}

std::shared_ptr<OVButton> MeetingKeyView::makeButton(double x, const std::string& titleKey,
                                                     void (MeetingKeyView::*action)()) {
    const double panelWidth = frame().size.width;
    auto button = OVView::make<OVButton>(plat::Rect(x, 0, panelWidth / 3, kButtonHeight));
    std::weak_ptr<MeetingKeyView> weakSelf = self();
    // The button keeps its target alive; a token stands in so it does not keep the panel.
    button->setTarget(std::make_shared<char>(0), [weakSelf, action] {
        if (auto view = weakSelf.lock()) ((*view).*action)();
    });
    button->setText(text(titleKey.c_str()));
    button->setTextFont(plat::Font::named("HelveticaNeue", 12));
    button->setBackgroundColor(plat::Color::rgb255(253, 253, 253));
    button->setTextOffset(plat::Size{0, 0});
    button->setTextColor(plat::Color::rgb255(29, 128, 204), 0);
    button->setTextColor(plat::Color::rgb255(70, 127, 176), 1);
    button->setTextColor(plat::Color::rgb255(46, 97, 140), 2);
    // The block captures the width by value and so holds no reference to the panel. The line it
    // draws fills the button's last row.
    button->setDrawBlock([panelWidth] {
        if (plat::GraphicsContext* context = plat::GraphicsContext::current())
            context->fillRect(plat::Rect(0, kButtonHeight - 1, panelWidth, 1), plat::Color::rgb255(228, 228, 228));
    });
    addSubview(button);
    button->setNeedsDisplay(true);  // picks the colour of the current state
    return button;
}

// The stored key is left alone, so a panel built later shows it again.
void MeetingKeyView::clear() {
    meetingKeyField_->setOutlineColors(kFocusOutline, kOutline);
    meetingKeyField_->setStringValue(std::string());
}

bool MeetingKeyView::becomeFirstResponder() {
    // Without a window there is nothing to give the focus, and the result is false.
    plat::Window* owner = window();
    return owner && owner->makeFirstResponder(meetingKeyField_.get());
}

void MeetingKeyView::setStartButtonStops(bool stops) {
    startButtonStops_ = stops;
    startMeetingKeyButton_->setText(text(stops ? "Stop Meeting" : "Start Meeting"));
    std::weak_ptr<MeetingKeyView> weakSelf = self();
    // The caption and the action are switched together, so a click does what the button says. The
    // value of stops is fixed in the closure; each status change installs a new one.
    startMeetingKeyButton_->setTarget(std::make_shared<char>(0), [weakSelf, stops] {
        auto view = weakSelf.lock();
        if (!view) return;
        if (stops) view->actionStopMeetingKey();
        else view->actionStartMeetingKey();
    });
    startMeetingKeyButton_->setNeedsDisplay(true);
}

// ---- Status refresh ---------------------------------------------------------

void MeetingKeyView::getMeetingStatus() {
    // The strong reference keeps the panel alive until the callback is released, so a reply can
    // still use the field and the button after the panel has been closed. The other requests that
    // capture self() rely on the same.
    auto view = self();
    meetingApi().getMeetingKeysWithCallback([view](const plat::Value& reply, const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_ERROR("getMeetingKeys error, %s", error->message.c_str());
            return;
        }
        if (!statusOk(reply)) {
            LUM_LOG_INFO("the meeting keys reply is not ok (code \"%s\"): the panel stays as it is", textOf(reply, "code").c_str());
            return;
        }
        const plat::Value* keysList = results(reply, true);
        if (!keysList) {
            LUM_LOG_WARN("the meeting keys reply holds no list of keys: the panel stays as it is");
            return;
        }
        // The field and the defaults are read when the list arrives, not when it was requested, so
        // a key typed in between is the one compared.
        const std::string fieldKey = view->meetingKeyField_->stringValue();
        const bool started = defaults().string(keys::kStartMeetingKey) == "1";
        const std::string startedKey = defaults().string(keys::kMeetingKeyNumber);
        // With "11" in the field and "22" started, a list of 11, 22 and 33 asks about 11 for the
        // button and about 22 for the stored flag, and passes over 33. A field key that is not in
        // the list leaves the button as it is.
        for (const plat::Value& entry : *keysList) {
            std::optional<std::string> key = optionalTextOf(entry, "meeting_key");
            if (!key) {
                LUM_LOG_WARN("a meeting keys entry without its key is left out");
                continue;
            }
            if (*key == fieldKey) view->askStatus(*key, true);
            // The meeting the user started is checked too, whatever the field holds.
            else if (started && *key == startedKey) view->askStatus(*key, false);
        }
    });
}

void MeetingKeyView::askStatus(const std::string& key, bool forField) {
    auto view = self();
    // Only a status asked while the start was already known may end it: one
    // sent before a start took effect would say "not running" for a meeting
    // that runs.
    const bool startedAtSend =
        defaults().string(keys::kStartMeetingKey) == "1" && defaults().string(keys::kMeetingKeyNumber) == key;
    meetingApi().getMeetingStatus(key, [view, key, forField, startedAtSend](const plat::Value& reply,
                                                                     const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_ERROR("getMeetingStatus error, %s", error->message.c_str());
            return;
        }
        // Any value other than "1" counts as not running.
        bool running = textOf(reply, "meeting_status") == "1";
        if (forField) view->setStartButtonStops(running);
        // The meeting this user started ended elsewhere (or with a crash): forget it.
        if (!running && startedAtSend && defaults().string(keys::kStartMeetingKey) == "1" &&
            defaults().string(keys::kMeetingKeyNumber) == key) {
            // The flag and the key are checked a second time because a stop, or a start of another
            // meeting, may have come while the reply was under way. In that case the flag no
            // longer speaks for this key and is left alone.
            LUM_LOG_INFO("the started meeting %s no longer runs; Join is allowed again", key.c_str());
            // Removing the flag is what lets actionJoinMeetingKey through again. The stored key
            // number may stay, since the checks in this panel use it together with the flag.
            defaults().remove(keys::kStartMeetingKey);
            defaults().synchronize();
        }
    });
}

// ---- Create -------------------------------------------------------------------

void MeetingKeyView::actionCreateMeetingKey() {
    auto view = self();
    meetingApi().createMeetingKey(meetingKeyField_->stringValue(), "5",
                           [view](const plat::Value& reply, const std::optional<RestError>& error) {
                               if (error) {
                                   LUM_LOG_ERROR("createMeetingKey error, %s", error->message.c_str());
                                   return;
                               }
                               if (statusOk(reply)) {
                                   const plat::Value* created = results(reply, false);
                                   std::string key = created ? textOf(*created, "meeting_key") : std::string();
                                   view->alertMsgWithTitle(text("meeting"), "meeting key:" + key);
                                   view->meetingKeyField_->setStringValue(key);
                                   defaults().set(keys::kMeetingKey, key);
                                   return;
                               }
                               // Code "2" leads to a second request for the account's existing
                               // keys, which showKeyListing then presents. Other refusals show the
                               // server's message.
                               if (textOf(reply, "code") == "2") {
                                   meetingApi().getMeetingKeysWithCallback(
                                       [view](const plat::Value& listing, const std::optional<RestError>& listError) {
                                           if (listError) {
                                               LUM_LOG_ERROR("getMeetingKeys error, %s", listError->message.c_str());
                                               return;
                                           }
                                           view->showKeyListing(listing);
                                       });
                                   return;
                               }
                               view->alertMsgWithTitle(text("meeting"), textOf(reply, "message"));
                           });
}

void MeetingKeyView::showKeyListing(const plat::Value& reply) {
    if (!statusOk(reply)) {
        alertMsgWithTitle(text("meeting"), textOf(reply, "message"));
        return;
    }
    std::string joined;
    // A reply without a list leaves joined empty and ends in the warning below, with the field and
    // the stored key unchanged.
    if (const plat::Value* keysList = results(reply, true)) {
        for (const plat::Value& entry : *keysList) {
            std::optional<std::string> key = optionalTextOf(entry, "meeting_key");
            if (!key) continue;
            // The comma goes in before each key but the first: "11" and "22" give "11,22", and a
            // single key stands alone.
            if (!joined.empty()) joined += ",";
            joined += *key;
        }
    }
    if (joined.empty()) {
        // The account has no keys after all: nothing to show, the field stays.
        LUM_LOG_WARN("createMeetingKey: the account lists no meeting keys");
        return;
    }
    alertMsgWithTitle(text("meeting"), "meeting key:" + joined);
    meetingKeyField_->setStringValue(joined);
    defaults().set(keys::kMeetingKey, joined);
}

// ---- Join ---------------------------------------------------------------------

void MeetingKeyView::actionJoinMeetingKey() {
    // The flag stands for a meeting started from here. Return in the key field takes this path
    // too, as the field shares its action with the Join button.
    if (defaults().string(keys::kStartMeetingKey) == "1") {
        alertMsgWithTitle(text("meeting"), "会议已开启");
        return;
    }
    auto view = self();
    meetingApi().getJoinMeetingInfo(meetingKeyField_->stringValue(),
                             [view](const plat::Value& reply, const std::optional<RestError>& error) {
                                 if (error) {
                                     LUM_LOG_ERROR("getJoinMeetingInfo error, %s", error->message.c_str());
                                     return;
                                 }
                                 // A failed request is only logged, while a refusal by the server
                                 // is shown to the user with its message.
                                 if (!statusOk(reply)) {
                                     view->alertMsgWithTitle(text("meeting"), textOf(reply, "message"));
                                     return;
                                 }
                                 view->joinInfoArrived(reply);
                             });
}

// Carries out the join once the server has named a host: it reports the join, places the call,
// opens the call window and then stores the keys and hosts. A missing host stops it before any of
// these steps.
void MeetingKeyView::joinInfoArrived(const plat::Value& reply) {
    const plat::Value* info = results(reply, false);
    std::string joinHost = info ? textOf(*info, "join_host") : std::string();
    if (joinHost.empty()) {
        // Nowhere to call: an empty number would only fail at the proxy.
        LUM_LOG_ERROR("getJoinMeetingInfo gave no join host; nothing is called");
        alertMsgWithTitle(text("meeting"), text("Meeting.NoJoinHost"));
        return;
    }
    // info cannot be null here, because a null one leaves joinHost empty and has returned above.
    std::string originHost = textOf(*info, "origin_host");
    meeting_defaults::CaptureSize size = meeting_defaults::captureSizeForResolution(optionalTextOf(*info, "resolution"));
    // Read once, so that the report, the call, the window and the defaults all carry the same key
    // even if the field changes meanwhile.
    const std::string key = meetingKeyField_->stringValue();

    // The join does not wait for this report: its answer is only logged, and a failure does not
    // hold up the call. The callback captures nothing and so does not keep the panel alive.
    meetingApi().updateJoinMeetingInfo(key, "join", ConferenceContext::current().store->mCallId().value_or(""),
                                [](const plat::Value& answer, const std::optional<RestError>& error) {
                                    if (error) LUM_LOG_ERROR("updateJoinMeetingInfo error, %s", error->message.c_str());
                                    else LUM_LOG_INFO("updateJoinMeetingInfo: %s", plat::writeJson(answer).c_str());
                                });

    // Stays -1 when no telephony is linked, and the window request below then carries that value.
    int32_t callId = -1;
    if (links_.telephony) {
        // The capture size is handed over before the call is placed, so the call begins with it; a
        // resolution of "720p" gives 1280 by 720.
        links_.telephony->videoSetSettings(size.width, size.height, 0, 0);
        callId = links_.telephony->call(joinHost, true, false, false, key);
    } else {
        logUnsetLink("ConferenceLinks.telephony", "joining the meeting");
    }

    MeetingCallWindowRequest request;
    request.mCallPhone = joinHost;
    request.mCallid = callId;
    request.mMeetingHostID = joinHost;
    request.mMeetingKey = key;
    // A missing link is logged and the rest goes on, so the notification is sent and the defaults
    // are stored without a window as well.
    if (links_.callScreens) links_.callScreens->openCallWindow(request);
    else logUnsetLink("ConferenceLinks.callScreens", "the call window of the meeting");
    Notification::performData(WHATSUP_UPDATE);

    // The first value fills the field of the next panel; the second is the one the status checks
    // compare. The start flag is not set here, so joining a meeting does not by itself block a
    // later join.
    defaults().set(keys::kMeetingKey, key);
    defaults().set(keys::kMeetingKeyNumber, key);
    defaults().set(keys::kOriginHost, originHost);
    defaults().set(keys::kJoinHost, joinHost);
    defaults().synchronize();
}

// ---- Start and stop -------------------------------------------------------------

void MeetingKeyView::actionStartMeetingKey() {
    startMeetingKey(meetingKeyField_->stringValue());
    // Sent without waiting for the start's reply, so its answer may describe the time before the
    // start. The startedAtSend test in askStatus keeps such an answer from removing a flag written
    // in the meantime.
    getMeetingStatus();
}

void MeetingKeyView::actionStopMeetingKey() {
    stopMeetingKey(meetingKeyField_->stringValue());
    getMeetingStatus();
}

void MeetingKeyView::startMeetingKey(const std::string& key) {
    // The stored setting is turned into the service's name for it, and a missing or unknown
    // setting starts the meeting in VGA.
    std::string resolution = meeting_defaults::startResolutionForSetting(
        ConferenceContext::current().store->getSetting(meeting_defaults::kVideoResolutionSetting));
    auto view = self();
    meetingApi().startMeeting(key, resolution, [view, key](const plat::Value& reply, const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_ERROR("startMeeting error, %s", error->message.c_str());
            return;
        }
        // The server's message is shown for a success and a refusal alike; only a success goes on
        // to change the defaults.
        view->alertMsgWithTitle(text("meeting"), textOf(reply, "message"));
        if (!statusOk(reply)) return;
        // Uses the key that was sent, not the field's present text, which may have changed since.
        // The key number and the flag are written together because askStatus needs both to
        // recognise the started meeting.
        defaults().set(keys::kMeetingKey, key);
        defaults().set(keys::kMeetingKeyNumber, key);
        defaults().set(keys::kStartMeetingKey, "1");
        defaults().synchronize();
    });
}

void MeetingKeyView::stopMeetingKey(const std::string& key) {
    auto view = self();
    meetingApi().stopMeeting(key, [view](const plat::Value& reply, const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_ERROR("stopMeeting error, %s", error->message.c_str());
            return;
        }
        view->alertMsgWithTitle(text("meeting"), textOf(reply, "message"));
        // A refused stop keeps the flag, so Join stays blocked while the meeting may still be
        // running.
        if (!statusOk(reply)) return;
        defaults().remove(keys::kStartMeetingKey);
        defaults().synchronize();
    });
}

void MeetingKeyView::alertMsgWithTitle(const std::string& title, const std::string& content) {
    // Without a linked shell the message still reaches the user through the general conference
    // alert.
    if (links_.shell) links_.shell->alert(title, content);
    else conferenceAlert(title, content);
}

}  // namespace lumoro
