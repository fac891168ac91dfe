// The organisation's meeting keys: one per account, made by "createMeetingKey",
// listed, described again and deleted; its owner starts and stops the
// meeting, whose room is a number of its own ("7101", "7102", ...). While a
// meeting runs, a conference engine process registered as that number at
// the organisation's registrar is its room: it answers every joiner while
// the others stay, so a joined meeting shows the engine's picture; a guest asking for a
// temporary account with a running meeting's key gets one of the guest
// accounts. Every reply has the fields and error shapes the client reads:
// "status" "ok" or "error" with a "code" and a "message".

#include <map>
#include <mutex>
#include <random>
#include <set>

#include "Base64Text.h"
#include "OrganisationMeetings.h"
#include "testsupport/VideoEnginePeer.h"

namespace testsupport {

namespace {

// What follows this prefix is taken whole as the operation's name:
// "/new/rest/app/token/meeting/startMeeting" asks for "startMeeting".
constexpr const char* kMeetingRoot = "/new/rest/app/token/meeting/";
constexpr const char* kTemporaryUser = "/pbx/rest/app/basic/user/getTemporaryUser";
// How long a bridged engine may take to register, and how many joins it answers.
constexpr double kEngineReadySeconds = 20;
constexpr int kEngineCalls = 20;

// The usual success shape, with code "1" and the payload under "results"; operations with nothing
// to tell pass an empty object.
Reply meetingReply(plat::Value results, const std::string& message = "ok") {
    return Reply::json({{"status", "ok"}, {"code", "1"}, {"message", message}, {"results", std::move(results)}});
}

Reply meetingRefusal(const std::string& code, const std::string& message) {
    return Reply::json({{"status", "error"}, {"code", code}, {"message", message}});
}

// Gives nine digits, an "8" and eight random ones, as in "840271936". Whether the key is already
// taken is not looked at here; add() draws again until it gets a free one.
std::string newKey() {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 9);
    std::string key = "8";
    for (int i = 0; i < 8; ++i) key += char('0' + digit(device));
    return key;
}

}  // namespace

// Call with the mutex held. A `made` that is free is used as it is; an empty or taken one is
// replaced by a random key, so callers must go on with the returned key and not the one they
// passed.
std::string OrganisationService::Meetings::add(const std::string& owner, const std::string& desc,
                                              const std::string& priority, std::string made) {
    while (made.empty() || byKey.count(made)) made = newKey();
    // The lookup inserts a fresh entry, neither running nor holding an engine.
    Meeting& created = byKey[made];
    created.owner = owner;
    created.desc = desc;
    created.priority = priority;
    // The counter only rises here, so deleting a key does not free its room number: after "7101"
    // is deleted the next key still gets "7102".
    created.number = std::to_string(nextRoom++);
    return made;
}

// Call with the mutex held. The pointer leads into the map: adding other keys leaves it valid,
// erasing this one does not. An absent key and an unknown one both give null.
OrganisationService::Meetings::Meeting* OrganisationService::Meetings::find(const std::optional<std::string>& key) {
    if (!key) return nullptr;
    auto found = byKey.find(*key);
    return found == byKey.end() ? nullptr : &found->second;
}

// The engine that answers the meeting's number; false when it did not register.
bool OrganisationService::Meetings::startEngine(const std::string& key, Meeting& meeting,
                                                const OrganisationRegistrar& registrar) const {
    // Without an engine program the meeting still starts, only with no engine behind its number;
    // meeting() then reports it as running without one.
    if (bridge.engineProgram.empty()) return true;
    // For host "localhost" and port 5060 this is "sip:localhost:5060;transport=udp". The proxy
    // argument adds ";lr", which in SIP marks a loose router.
    const std::string uri = "sip:" + registrar.host + ":" + std::to_string(registrar.port) + ";transport=udp";
    auto engine = std::make_unique<VideoEnginePeer>(bridge.engineProgram);
    std::vector<std::string> arguments{"sip", "--user", meeting.number, "--password", registrar.password,
                                       "--domain", registrar.realm, "--registrar", uri, "--proxy", uri + ";lr",
                                       "--seconds", "3600", "--calls", std::to_string(kEngineCalls),
                                       "--room"};
    if (!bridge.colour.empty()) arguments.insert(arguments.end(), {"--colour", bridge.colour});
    if (bridge.callsOwner) arguments.insert(arguments.end(), {"--host", meeting.owner, "--key", key});
    // The engine stays a local until it has printed READY, so a failed start destroys it and
    // leaves the meeting without one. The caller holds the mutex during this wait, so other
    // meeting requests wait too.
    if (!engine->start(arguments) || !engine->waitForOutput("READY", kEngineReadySeconds)) return false;
    meeting.engine = std::move(engine);
    return true;
}

// make_unique needs the complete type, which OrganisationMeetings.h defines.
std::unique_ptr<OrganisationService::Meetings> OrganisationService::makeMeetings() {
    return std::make_unique<Meetings>();
}

// startEngine() reads the bridge at each start, so a change reaches meetings started afterwards,
// while running ones keep the engine they have.
void OrganisationService::bridgeMeetings(MeetingBridge bridge) {
    std::lock_guard lock(meetings_->mutex);
    meetings_->bridge = std::move(bridge);
}

// From then on the two join operations refuse an unknown key with code "2" like the other
// operations, instead of giving no answer here.
void OrganisationService::refuseUnknownMeetingKeys() {
    std::lock_guard lock(meetings_->mutex);
    meetings_->refuseUnknownKeys = true;
}

// The turn counter is not set back; temporaryUser() takes it modulo the list's size, so it also
// fits a shorter list.
void OrganisationService::setGuestAccounts(std::vector<std::string> phones) {
    std::lock_guard lock(meetings_->mutex);
    meetings_->guests = std::move(phones);
}

// Keeps the rule of one key per account: an owner who has one gets that key back, and `desc` and
// `key` are then ignored.
std::string OrganisationService::addMeetingKey(const std::string& ownerPhone, const std::string& desc,
                                               const std::string& key) {
    std::lock_guard lock(meetings_->mutex);
    for (const auto& [held, entry] : meetings_->byKey)
        if (entry.owner == ownerPhone) return held;
    return meetings_->add(ownerPhone, desc, "5", key);
}

std::vector<std::string> OrganisationService::meetingKeysOf(const std::string& phone) const {
    std::lock_guard lock(meetings_->mutex);
    std::vector<std::string> keys;
    for (const auto& [key, meeting] : meetings_->byKey)
        if (meeting.owner == phone) keys.push_back(key);
    return keys;
}

// Returns a copy taken under the lock, with the joined accounts in sorted order; it does not
// follow later joins or a stop.
std::optional<OrganisationService::MeetingState> OrganisationService::meeting(const std::string& key) const {
    std::lock_guard lock(meetings_->mutex);
    const Meetings::Meeting* found = meetings_->find(key);
    if (!found) return std::nullopt;
    return MeetingState{found->number, found->running, found->engine != nullptr,
                        std::vector<std::string>(found->joined.begin(), found->joined.end())};
}

// The meeting keeps ownership. Stopping it destroys the engine, so the pointer must not be used
// after that. Null means an unknown key or a meeting without an engine.
VideoEnginePeer* OrganisationService::meetingEngine(const std::string& key) const {
    std::lock_guard lock(meetings_->mutex);
    const Meetings::Meeting* found = meetings_->find(key);
    return found ? found->engine.get() : nullptr;
}

std::optional<Reply> OrganisationService::answerMeetings(const std::string& path, const RecordedRequest& request,
                                                         const std::optional<OrganisationUser>& user) const {
    // Comes first for two reasons: a guest has no signed-in user yet, so the next check would turn
    // the request away, and temporaryUser() locks the same mutex itself, which must not be held
    // already.
    if (path == kTemporaryUser) return temporaryUser(request);
    if (path.rfind(kMeetingRoot, 0) != 0 || !user) return std::nullopt;
    const std::string operation = path.substr(std::string(kMeetingRoot).size());
    const std::optional<std::string> key = request.field("meeting_key");
    // Held until the reply is made, so `meeting` cannot be erased or changed by another request
    // while it is used below.
    std::lock_guard lock(meetings_->mutex);
    Meetings::Meeting* meeting = meetings_->find(key);
    // Creating and listing are handled before the check for a known key, because neither needs the
    // request to name one.
    if (operation == "createMeetingKey") {
        for (const auto& [held, entry] : meetings_->byKey)
            if (entry.owner == user->phone) return meetingRefusal("2", "The account already has a meeting key");
        const std::string made =
            meetings_->add(user->phone, request.field("desc").value_or(""), request.field("priority").value_or(""));
        return meetingReply({{"meeting_key", made}}, "The meeting key is made");
    }
    // An account without a key gets an empty array, not a refusal.
    if (operation == "getMeetingKeys") {
        plat::Value keys = plat::Value::array();
        for (const auto& [held, entry] : meetings_->byKey)
            if (entry.owner == user->phone)
                keys.push_back({{"meeting_key", held}, {"desc", entry.desc}, {"priority", entry.priority}});
        return meetingReply(keys);
    }
    // The join information and report of a key this service never made keep the service's open room.
    if (!meeting) {
        if (!meetings_->refuseUnknownKeys && (operation == "getJoinMeetingInfo" || operation == "updateJoinMeetingInfo"))
            return std::nullopt;
        return meetingRefusal("2", "No meeting has this key");
    }
    // Changing, deleting, starting and stopping are for the owner; the status and the two join
    // operations are open to any signed-in user who has the key.
    const bool owns = meeting->owner == user->phone;
    // "meeting_status" stands beside "status" and not under "results", so meetingReply() does not
    // fit.
    if (operation == "getMeetingStatus")
        return Reply::json({{"status", "ok"}, {"code", "1"}, {"meeting_status", meeting->running ? "1" : "0"}});
    if (operation == "updateMeetingKey" || operation == "deleteMeetingKey" || operation == "startMeeting" ||
        operation == "stopMeeting") {
        if (!owns) return meetingRefusal("3", "The meeting key is another account's");
    }
    if (operation == "updateMeetingKey") {
        // A field left out of the request keeps its present value.
        meeting->desc = request.field("desc").value_or(meeting->desc);
        meeting->priority = request.field("priority").value_or(meeting->priority);
        return meetingReply(plat::Value::object(), "The meeting key is changed");
    }
    if (operation == "deleteMeetingKey") {
        if (meeting->running) return meetingRefusal("509", "The meeting is running");
        // `meeting` dangles from here on. `*key` is there, since find() gives a meeting only for a
        // key that was sent.
        meetings_->byKey.erase(*key);
        return meetingReply(plat::Value::object(), "The meeting key is deleted");
    }
    if (operation == "startMeeting") {
        if (meeting->running) return meetingRefusal("509", "The meeting has already started");
        // The room opens before `running` is set, so after a failure the meeting still counts as
        // stopped and can be started again.
        if (!meetings_->startEngine(*key, *meeting, registrar_)) return meetingRefusal("3", "The meeting room did not open");
        meeting->running = true;
        meeting->resolution = request.field("resolution").value_or("VGA");
        return meetingReply(plat::Value::object(), "The meeting has started");
    }
    if (operation == "stopMeeting") {
        if (!meeting->running) return meetingRefusal("2", "The meeting is not running");
        meeting->running = false;
        // The next start of the same key begins with nobody joined.
        meeting->joined.clear();
        meeting->engine.reset();  // ends its calls
        return meetingReply(plat::Value::object(), "The meeting has stopped");
    }
    if (operation == "getJoinMeetingInfo") {
        if (!meeting->running) return meetingRefusal("2", "The meeting has not started");
        // Both hosts are the room's number, so the first key made leads its joiners to "7101".
        return meetingReply({{"join_host", meeting->number}, {"origin_host", meeting->number}, {"resolution", meeting->resolution}});
    }
    if (operation == "updateJoinMeetingInfo") {
        // The request may name the account that joins; otherwise it is the signed-in one. `joined`
        // is a set, so joining twice counts once, and leaving without having joined changes
        // nothing.
        const std::string who = request.field("lumoro_id").value_or(user->phone);
        const std::string operate = request.field("operate").value_or("");
        if (operate == "join") meeting->joined.insert(who);
        else if (operate == "leave") meeting->joined.erase(who);
        else return meetingRefusal("4", "operate is join or leave");
        return meetingReply(plat::Value::object());
    }
    return std::nullopt;
}

// Asked before any sign-in, with the service account: a guest account for a running meeting's key.
Reply OrganisationService::temporaryUser(const RecordedRequest& request) const {
    // The header must equal this text exactly. A mismatch is answered before the key is looked at,
    // with status 401 and "errcode"/"errmsg" in place of the meeting refusals' fields.
    const std::string expected = "Basic " + base64Encoded(fileStoreUser_ + ":" + fileStorePassword_);
    if (request.header("Authorization") != expected) return Reply::json({{"errcode", 2}, {"errmsg", "not signed in"}}, 401);
    const std::string key = request.field("meeting_key").value_or("");
    if (key.empty()) return meetingRefusal("512", "meeting_key is needed");
    std::lock_guard lock(meetings_->mutex);
    Meetings::Meeting* meeting = meetings_->find(key);
    if (!meeting || !meeting->running) return meetingRefusal("2", "No meeting is available with this key");
    if (meetings_->guests.empty()) return meetingRefusal("3", "The organisation has no guest accounts");
    // Hands out the guests in turn: with two of them the indexes run 0, 1, 0, 1. The check for an
    // empty list above keeps the modulo from dividing by zero.
    const std::string phone = meetings_->guests[meetings_->nextGuest++ % meetings_->guests.size()];
    for (const auto& guest : users_)
        if (guest.phone == phone) return meetingReply({{"lumoro_id", guest.phone}, {"password", guest.password}});
    return meetingRefusal("3", "The guest account is not one of the organisation's users");
}

}  // namespace testsupport
