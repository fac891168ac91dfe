/*
 * Answers the HTTP requests of an organisation's clients from a fixed list of users and the
 * records kept beside it. The constructor builds the records, links the chat service to the users'
 * tokens and the SIP relay, and last installs answer as the handler of the test service. answer
 * then tries one group of paths after another: those that need no signed-in user first, then the
 * token lookup, then those that work for the user found. A helper returning nullopt means the path
 * is not its own, so the order of the calls decides who answers. Requests share the file store and
 * the agents' statuses, each under its own mutex.
 */
#include "testsupport/OrganisationService.h"

#include "Base64Text.h"
#include "testsupport/ChatService.h"
#include "testsupport/Kamailio.h"
#include "OrganisationConferences.h"
#include "OrganisationMeetings.h"
#include "OrganisationSipRelay.h"
#include "OrganisationCallCenter.h"
#include "OrganisationMonitoring.h"
#include "OrganisationProfiles.h"
#include "OrganisationProbes.h"
#include "OrganisationUserRecords.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <set>


namespace testsupport {

// Copies only the port, the realm and the password; the host, the transport and the further
// proxies keep the defaults of OrganisationRegistrar.
OrganisationRegistrar OrganisationRegistrar::of(const Kamailio& kamailio) {
    OrganisationRegistrar registrar;
    registrar.port = kamailio.udpPort();
    registrar.realm = kamailio.domain();
    registrar.password = kamailio.password();
    return registrar;
}

namespace {

// Searching backwards from position 0 can match only at the start, so the rest of a long text is
// not scanned.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

plat::Value ok(plat::Value response) { return {{"response", std::move(response)}}; }

// The first path segments that answerFileStore takes for itself; a path with another first segment
// goes on to the later steps of answer.
const std::set<std::string> kFileStoreBuckets = {"msgimage", "msgvoice", "msgfile", "mobrik", "qrcode",
                                                 "template", "avatar", "group"};

}  // namespace

// The mutex guards the files, the flag and the counter together. The condition variable waits on
// that same mutex, so a release cannot slip in between a download's check of the flag and its
// sleep.
struct OrganisationService::StoredFiles {
    mutable std::mutex mutex;
    // Keyed by the whole request path with its leading slash and bucket, such as "/avatar/a.png",
    // after answer has reduced double slashes. A test that stores or reads a file directly must
    // use the same form.
    std::map<std::string, std::string> files;
    // Downloads held back (holdDownloads) and how many wait now.
    bool holding = false;
    size_t held = 0;
    mutable std::condition_variable released;
};

namespace {

}  // namespace

// The call centre's records are made from the member users_, because the parameter has been moved
// from by then. The handler for requests is installed last, since answer reads nearly all the
// members set up here.
OrganisationService::OrganisationService(TestService& service, std::vector<OrganisationUser> users,
                                         OrganisationRegistrar registrar)
    : service_(service),
      users_(std::move(users)),
      registrar_(std::move(registrar)),
      chat_(std::make_unique<ChatService>()),
      messaging_(chat_.get()),
      fileStorePassword_(randomPassword()),
      files_(std::make_unique<StoredFiles>()),
      records_(makeUserRecords()),
      meetings_(makeMeetings()),
      conferences_(makeConferences()),
      relay_(makeSipRelay()),
      callCenter_(makeCallCenterRecords(users_)),
      profiles_(makeProfiles()),
      monitoring_(makeMonitoringRecords()),
      probes_(makeProbes()) {
    relayBySip(*chat_);
    // Read on the chat service's thread: the users do not change after construction.
    chat_->setTokenCheck([this](const std::string& phone, const std::string& token) {
        // The first user with this phone decides; an unknown phone is refused whatever its token.
        for (const auto& user : users_)
            if (user.phone == phone) return token == tokenOf(user);
        return false;
    });
    chat_->setTokenOwner([this](const std::string& token) { return phoneOfToken(token); });
    service_.handleOthers([this](const RecordedRequest& request) { return answer(request); });
}

// Puts another chat service in place of the built-in one for messages, open sockets and groups,
// and announces its address to clients through uim_. It is kept by address and not owned:
// stopRelaying still calls it from the destructor, so it has to outlive this object.
void OrganisationService::setInstantMessagingService(ChatService& chat) {
    chat.setTokenOwner([this](const std::string& token) { return phoneOfToken(token); });
    relayBySip(chat);
    uim_ = chat.hostAndPort();
    messaging_ = &chat;
}

// Compares whole tokens and gives an empty string when no user has this one.
std::string OrganisationService::phoneOfToken(const std::string& token) const {
    for (const auto& user : users_)
        if (token == tokenOf(user)) return user.phone;
    return {};
}

// Downloads are let go first, so that threads waiting in the file store can finish. Then the
// relays, which hold a pointer to this object, are taken off the chat services before the members
// go.
OrganisationService::~OrganisationService() {
    releaseDownloads();
    stopRelaying();
}

std::string OrganisationService::randomPassword() {
    static constexpr char kLetters[] = "abcdefghijkmnpqrstuvwxyz23456789";
    std::random_device device;
    // The bounds are inclusive. The array has 32 characters and a closing zero, so sizeof is 33
    // and the last index drawn is 31; subtracting only 1 could put the zero into the password.
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string password;
    for (int i = 0; i < 10; ++i) password += kLetters[pick(device)];
    return password;
}

// The roots given here must fit the paths that answer compares, such as "/api/" and
// "/v1.4/quibcc/". The account is the same pair that answerFileStore expects in its Basic header.
plat::Value OrganisationService::settings() const {
    return {{"service.dataCenterRoot", service_.url("/api/")},
            {"service.statusServiceRoot", service_.url("/v1.4/quibcc/")},
            {"service.pbxWebRoot", service_.url("/pbx/")},
            {"service.caFile", service_.caFile().string()},
            {"service.accountUser", fileStoreUser_},
            {"service.accountPassword", fileStorePassword_}};
}

// Returns a copy made under the lock, so an upload that replaces the file later does not touch
// what the caller holds.
std::optional<std::string> OrganisationService::storedFile(const std::string& path) const {
    std::lock_guard lock(files_->mutex);
    auto found = files_->files.find(path);
    if (found == files_->files.end()) return std::nullopt;
    return found->second;
}

// Writes straight into the store, replacing what the path had; neither the credentials nor
// uploadsRefused_ play a part here.
void OrganisationService::storeFile(const std::string& path, std::string content) {
    std::lock_guard lock(files_->mutex);
    files_->files[path] = std::move(content);
}

void OrganisationService::holdDownloads() {
    std::lock_guard lock(files_->mutex);
    files_->holding = true;
}

size_t OrganisationService::heldDownloads() const {
    std::lock_guard lock(files_->mutex);
    return files_->held;
}

// The flag changes under the mutex, and the waiters are woken after it is free, so they need not
// block on it again at once.
void OrganisationService::releaseDownloads() {
    {
        std::lock_guard lock(files_->mutex);
        files_->holding = false;
    }
    files_->released.notify_all();
}

// With no hold set the predicate is true at once and nothing blocks. Otherwise the wait gives up
// the mutex, so files can be stored and heldDownloads read meanwhile. After 120 seconds the
// download goes on even if nobody released it, which keeps a forgotten hold from blocking the
// thread for good.
void OrganisationService::waitWhileDownloadsAreHeld() const {
    constexpr auto kLongestHold = std::chrono::seconds(120);
    std::unique_lock lock(files_->mutex);
    ++files_->held;
    files_->released.wait_for(lock, kLongestHold, [this] { return !files_->holding; });
    --files_->held;
}

// Gives nullopt for a path outside the buckets or a method other than GET and POST, so that answer
// can try its next step. From there on each outcome is a reply: 401 for the credentials, 507 for
// refused uploads, 400 for a missing part, 404 for an unknown file.
std::optional<Reply> OrganisationService::answerFileStore(const std::string& path, const RecordedRequest& request) const {
    // The search starts at 1 to skip the leading slash: in "/avatar/a.png" it finds position 7,
    // and the 6 characters from 1 on are "avatar".
    size_t slash = path.find('/', 1);
    if (slash == std::string::npos || !kFileStoreBuckets.count(path.substr(1, slash - 1))) return std::nullopt;
    if (request.method != "POST" && request.method != "GET") return std::nullopt;
    const std::string expected = "Basic " + base64Encoded(fileStoreUser_ + ":" + fileStorePassword_);
    // A missing header compares unequal to the expected text, so it gets the same 401 as a wrong
    // password.
    if (request.header("Authorization") != expected)
        return Reply::json({{"errcode", 2}, {"detail", {{"message", "unauthorized"}}}}, 401);
    if (request.method == "POST") {
        if (uploadsRefused_) return Reply::json({{"errcode", 5}, {"detail", {{"message", "the store is full"}}}}, 507);
        auto part = request.files.find("myfile");
        if (part == request.files.end())
            return Reply::json({{"errcode", 3}, {"detail", {{"message", "no file part myfile"}}}}, 400);
        std::lock_guard lock(files_->mutex);
        // A part too large to keep is taken, but there is nothing to give back.
        if (part->second.contentKept()) files_->files[path] = part->second.content;
        else files_->files.erase(path);
        return Reply::json({{"errcode", 0}});
    }
    // The wait comes before the lookup, so a file stored or replaced during the hold is the one
    // served. It also has to give up the mutex before storedFile takes it, because a std::mutex
    // cannot be locked twice by one thread.
    waitWhileDownloadsAreHeld();
    std::optional<std::string> stored = storedFile(path);
    if (!stored) return Reply::json({{"errcode", 4}, {"detail", {{"message", "no such file"}}}}, 404);
    return Reply::text(std::move(*stored), "application/octet-stream");
}

// Tokens are derived from the phone and not stored, so signing in changes no state and gives a
// user the same token each time.
std::string OrganisationService::tokenOf(const OrganisationUser& user) const { return "token-of-" + user.phone; }

// Looks for the token inside the header's value, so a scheme word such as "Bearer" before it does
// not matter. Without the header nobody is signed in.
std::optional<OrganisationUser> OrganisationService::userOfToken(const RecordedRequest& request) const {
    const auto authorization = request.header("Authorization");
    if (!authorization) return std::nullopt;
    for (const auto& user : users_)
        if (authorization->find(tokenOf(user)) != std::string::npos) return user;
    return std::nullopt;
}

// A directory set by the test takes precedence over one built from the users; either way
// withProfiles has the last word on the result.
plat::Value OrganisationService::companyDirectory() const {
    if (directory_) return withProfiles(*directory_);
    plat::Value users = plat::Value::array();
    for (size_t i = 0; i < users_.size(); ++i) {
        const auto& user = users_[i];
        plat::Value phone{{"phoneLabel", "lumorophone"}, {"phoneNumber", user.phone}};
        // Ids count from 1 in the order of users_, while userid carries the phone, which is what
        // the phone statuses are looked up by.
        users.push_back({{"id", int(i + 1)},
                         {"userid", user.phone},
                         {"firstname", user.name},
                         {"lastname", ""},
                         {"displayname", ""},
                         {"contactinfo", {{"Phone", plat::Value::array({phone})}, {"Email", plat::Value::array()}}}});
    }
    return withProfiles({{"response", {{"organization", {{"name", "Loopback"}}}, {"users", users}}}});
}

plat::Value OrganisationService::callQueueProjects() const {
    // Queues set by the test replace the two built-in ones entirely; they are not merged.
    if (callQueues_) return *callQueues_;
    plat::Value front{{"queue_id", "11"}, {"queue_name", "Front desk"}, {"status", "Available"}, {"force_acfp", "0"}};
    plat::Value returns{{"queue_id", "12"}, {"queue_name", "Returns"}, {"status", "Logged Out"}, {"force_acfp", "0"}};
    return plat::Value::array({{{"project_name", "Support"}, {"call_queue", plat::Value::array({front, returns})}}});
}

// Every directory user's devices: the mobile client online while the user
// is signed in (the asking user, and whoever holds a push socket open),
// desk phones offline.
plat::Value OrganisationService::organisationPhoneStatus(const OrganisationUser& asking) const {
    plat::Value endpoints = plat::Value::array();
    const plat::Value directory = companyDirectory();
    // The defaults make a directory without "response" or "users" give an empty list of endpoints.
    const plat::Value users = directory.value("response", plat::Value::object()).value("users", plat::Value::array());
    int row = 0;
    for (const plat::Value& entry : users) {
        if (!entry.is_object() || !entry.value("userid", plat::Value()).is_string()) continue;
        const std::string id = entry.at("userid").get<std::string>();
        // The row number rises only for entries that are kept: with a usable entry, one without a
        // textual userid and another usable one, the ids are 1 and 2.
        endpoints.push_back({{"id", ++row},
                             {"lumoro_id", id},
                             {"mobile1_status", id == asking.phone || messaging_->openSockets(id) > 0 ? "online" : "offline"},
                             {"hardphone1_status", "offline"}});
    }
    return {{"response", {{"status", "ok"}, {"endpoints", endpoints}}}};
}

// The status service keeps each agent's availability: a post sets it by its
// value ("1", "2", "3"), a read answers it ("Available" until set).
std::string OrganisationService::agentStatus(const OrganisationUser& user, const RecordedRequest& request) const {
    static const std::map<std::string, std::string> kNames = {
        {"1", "Available"}, {"2", "On Break"}, {"3", "Logged Out"}};
    std::lock_guard lock(statusMutex_);
    // The first request of an agent adds "Available" to the map, even when it only reads, so
    // keptAgentStatuses lists this agent from then on. The reference points into the map and is
    // used only while the lock is held.
    std::string& status = agentStatuses_.try_emplace(user.phone, "Available").first->second;
    if (request.method == "POST") {
        // An unknown or missing value leaves the status alone: after a post of "2" gives "On
        // Break", a post of "9" still answers "On Break".
        const auto named = kNames.find(request.field("status").value_or(""));
        if (named != kNames.end()) status = named->second;
    }
    return status;
}

// Unlike agentStatus, this adds no entry for an agent who has not asked yet; it only reports the
// default.
std::string OrganisationService::agentStatusOf(const std::string& phone) const {
    std::lock_guard lock(statusMutex_);
    const auto found = agentStatuses_.find(phone);
    return found == agentStatuses_.end() ? "Available" : found->second;
}

// Gives an object from phone to status, the form that keepAgentStatuses reads back.
plat::Value OrganisationService::keptAgentStatuses() const {
    std::lock_guard lock(statusMutex_);
    plat::Value kept = plat::Value::object();
    for (const auto& [phone, status] : agentStatuses_) kept[phone] = status;
    return kept;
}

// Merges into what is there: agents not named in the object keep their status, and values other
// than the three known names are passed over. As a value must equal one of those names, taking it
// as a string cannot fail.
void OrganisationService::keepAgentStatuses(const plat::Value& kept) {
    if (!kept.is_object()) return;
    std::lock_guard lock(statusMutex_);
    for (const auto& [phone, status] : kept.items())
        if (status == "Available" || status == "On Break" || status == "Logged Out")
            agentStatuses_[phone] = status.get<std::string>();
}

// A group post: the body's token must be the sender's; the message reaches
// the group's other members through the instant-messaging service.
Reply OrganisationService::conferenceMessage(const OrganisationUser& sender, const RecordedRequest& request) const {
    // The Authorization header has already named the sender; the form's token must match as well,
    // and a missing field counts as a mismatch.
    if (request.field("token") != tokenOf(sender) || tokenRefused(sender.phone))
        return Reply::json({{"status", "error"}, {"message", "invalid token"}}, 401);
    const std::string group = request.field("group_uuid").value_or("");
    // The field arrives as Base64 and is decoded here, since the chat service is handed the
    // message itself.
    const std::string wire = base64Decoded(request.field("message").value_or(""));
    // A file message to one user is posted with that user's id as its group.
    const bool toUser = std::any_of(users_.begin(), users_.end(), [&](const auto& user) { return user.phone == group; });
    if (!toUser && !messaging_->knowsGroup(group))
        return Reply::json({{"status", "error"}, {"message", "No group has this id"}});
    // An addressee who is a user goes before a group of the same id, as toUser was settled first.
    // False from either call becomes an error reply.
    if (!(toUser ? messaging_->postToUser(sender.phone, group, wire) : messaging_->postToGroup(sender.phone, group, wire)))
        return Reply::json({{"status", "error"}, {"message", "The message is not an instant message"}});
    return Reply::json({{"status", "ok"}, {"response", {{"status", "ok"}}}});
}

// The steps run from top to bottom and the first reply wins, so a new path must stand before any
// broader prefix that would also match it.
Reply OrganisationService::answer(const RecordedRequest& request) const {
    // Roots ending in "/" joined to paths starting with one give "//".
    std::string path = request.path;
    // Takes out one slash at a time and searches again, so longer runs shrink too: "/api///x"
    // becomes "/api//x" and then "/api/x".
    for (size_t at; (at = path.find("//")) != std::string::npos;) path.erase(at, 1);
    // Probes come before everything else and so can answer in place of any path below.
    if (auto probed = answerProbed(path, request)) return *probed;
    if (path == "/api/RetreiveUserDomainInfo/") {
        plat::Value domain{{"name", "loopback"},
                           {"restapi", service_.url("/restapi/")},
                           {"php_restapi", service_.url("/php/")},
                           {"new_php_restapi", service_.url("/new/")},
                           {"web", service_.url("/web/")},
                           {"download", service_.url("/%@/%@")},
                           {"uim", uim_.empty() ? chat_->hostAndPort() : uim_}};
        return Reply::json(ok({{"status", "ok"}, {"domains", plat::Value::array({domain})}}));
    }
    if (path == "/restapi/oauth/token/pbx/") {
        const auto name = request.field("username");
        const auto password = request.field("password");
        for (const auto& user : users_) {
            // The user may sign in with the name or the phone. If either field is missing no user
            // matches and the loop ends in the 401.
            if (name && password && (*name == user.name || *name == user.phone) && *password == user.password)
                return Reply::json({{"access_token", tokenOf(user)},
                                    {"refresh_token", "refresh-of-" + user.phone},
                                    {"token_type", "Bearer"},
                                    {"expires_in", 3600}});
        }
        return Reply::json({{"errcode", 1}, {"errmsg", "invalid_grant"}}, 401);
    }
    // The file store has its own Basic credentials, so it must come before the token lookup, which
    // would find no user in its requests.
    if (auto stored = answerFileStore(path, request)) return *stored;
    if (auto conference = answerConferences(path, request)) return *conference;
    if (auto document = personalDocument(path, request)) return *document;
    const auto user = userOfToken(request);
    // Gets the optional user as it is, because this step precedes the check for a signed-in user.
    // Below that check user is known to be set and may be dereferenced.
    if (auto meetings = answerMeetings(path, request, user)) return *meetings;
    if (!user) return unsignedIn();
    if (path == "/restapi/provisioning/pbx/") {
        // The registrar's own proxy stands first and the further ones follow in their given order.
        // Ports are sent as text. The SIP password is the registrar's single one, shared by all
        // users, while the phone serves as the authentication id.
        plat::Value proxies = plat::Value::array({{{"host", registrar_.host}, {"transport", registrar_.transport},
                                                   {"port", std::to_string(registrar_.port)}}});
        for (const auto& more : registrar_.alsoOffered)
            proxies.push_back({{"host", more.host}, {"transport", more.transport}, {"port", std::to_string(more.port)}});
        return Reply::json({{"phone", user->phone},
                            {"username", user->name},
                            {"sip_passwd", registrar_.password},
                            {"sip_realm", registrar_.realm},
                            {"sip_authid", user->phone},
                            {"sip_proxies", proxies}});
    }
    if (auto profile = answerProfiles(path, request, *user)) return *profile;
    if (startsWith(path, "/php/CompanyDirectoryByLumoroId/")) return Reply::json(companyDirectory());
    if (startsWith(path, "/php/GetOrgPhoneStatusByLumoroId/")) return Reply::json(organisationPhoneStatus(*user));
    if (startsWith(path, "/php/GetMobileCodec/"))
        return Reply::json(ok({{"status", "ok"},
                               {"codecs", plat::Value::array({{{"name", "PCMU"}, {"priority", "1"}},
                                                              {{"name", "opus"}, {"priority", "2"}}})}}));
    if (auto records = answerUserRecords(path, request, *user)) return *records;
    // Must precede the general answer for the same path. Without the test for an empty
    // refusedKey_, a request with an empty meeting_key would be refused although no key was set.
    if (path == "/new/rest/app/token/meeting/getJoinMeetingInfo" && !refusedKey_.empty() &&
        request.field("meeting_key") == refusedKey_)
        return Reply::json({{"status", "error"}, {"message", "No meeting has this key"}});
    if (path == "/new/rest/app/token/meeting/getJoinMeetingInfo")
        return Reply::json({{"status", "ok"},
                            {"results", {{"join_host", "7000"}, {"origin_host", "7000"}, {"resolution", resolution_}}}});
    if (path == "/new/rest/app/token/meeting/updateJoinMeetingInfo") return Reply::json({{"status", "ok"}});
    if (path == "/v1.4/quibcc/") return Reply::json({{"status", agentStatus(*user, request)}});
    if (auto callCenter = answerCallCenter(path, request, *user)) return *callCenter;
    if (auto monitoring = answerMonitoring(path, request, *user)) return *monitoring;
    if (auto cards = answerCards(path, request, *user)) return *cards;
    if (path == "/restapi/messaging/" && request.method == "GET")
        return Reply::json({{"messages", messaging_->takeOfflineMessages(user->phone)}});
    if (path == "/php/ConferenceMessage" && request.method == "POST") return conferenceMessage(*user, request);
    // Paths under these prefixes that no step above has taken get an empty success, where other
    // unknown paths get the 404.
    if (startsWith(path, "/lumoroapi/") || startsWith(path, "/messaging"))
        return Reply::json({{"status", "ok"}, {"results", plat::Value::array()}});
    return Reply::json({{"error", "not found"}}, 404);
}

}  // namespace testsupport
