#pragma once
// The loopback test service set up as an organisation's service, with the
// replies a signing-in client needs: the data-centre lookup (one domain whose
// roots all point back at the service), the access token for each user's
// password, SIP provisioning towards a registrar, the user information, the
// codec list, the secondary accounts (kept, see below), the personal
// document store, the status service
// (each agent's availability as last posted, "Available" until then)
// and the meeting join, the organisation's device states (a user's mobile
// online while signed in: the asking user, and whoever holds a push socket
// open; desk phones offline) and the own-profile update (kept, see companyDirectory).
// The offline list ("GET messaging/" of the account root) hands over, once,
// the messages the instant-messaging service kept for the asking user
// ({"messages": [...]}). The group post ("ConferenceMessage" of the PHP
// root, form fields "lumoro_id", "group_uuid", "token", "message" (Base64))
// reaches every other member of a group made at the instant-messaging
// service (or, posted with a user's phone as the group, as a document is,
// that user alone); a token that is not the sender's is answered 401, a group
// it does not know {"status": "error", "message"}.
// Conferences are kept for the run (see conference() below). Anything else
// gets the service's default 404.
// The domain's "download" root is this service as the cloud file store
// ("…/%@/%@": bucket, then object path): a POST with the multipart file
// "myfile" and the file-store account stores the part's bytes under its path
// and answers {"errcode":0}; a GET answers them back, or a 404 with a JSON
// error ("errcode" 4) when nothing is stored there. A part larger than the
// test service keeps (UploadedFile::kKeptBytes) is accepted and recorded by
// its size and digest, and nothing is stored for it.
// Invitations and notices posted to the instant-messaging service reach
// their addressee as a SIP MESSAGE through the registrar (kept for the
// offline list when it is not answered 200).
// The domain's instant-messaging host is an instant-messaging service of its
// own (ChatService): the push channel opens for a user's own token and is
// refused (401) for any other, and the message post is answered as the
// service does.
//
//   testsupport::TestService service(testsupport::TestService::Scheme::Https);
//   testsupport::OrganisationService organisation(service, {{"alice", "pw", "1001"}}, registrar);
//   ... write organisation.settings() into the client's user defaults ...

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "testsupport/TestService.h"

namespace testsupport {
class ChatService;
class Kamailio;
class VideoEnginePeer;
}

namespace testsupport {

// A PBX room as the organisation keeps it: its switches as last set, the
// members it was asked to drop or act on ("<id> <body>", "<id> added"),
// the call-outs it was asked to place ("<number>/to/<dial string>/").
struct ConferenceRoom {
    bool video = false, muted = false, deaf = false, locked = false, ended = false;
    std::vector<std::string> removed, memberActions, calledOut;
};

struct OrganisationUser {
    std::string name;
    std::string password;
    std::string phone;
};

// Where provisioning sends the users' SIP accounts.
struct OrganisationRegistrar {
    std::string host = "127.0.0.1";
    uint16_t port = 5060;
    std::string transport = "UDP";
    std::string realm = "lumoro.test";
    std::string password = "secret";
    // Further proxies the provisioning lists after that one.
    struct Proxy {
        std::string host = "127.0.0.1";
        uint16_t port = 5060;
        std::string transport = "UDP";
    };
    std::vector<Proxy> alsoOffered;

    // The UDP registrar of a running kamailio.
    static OrganisationRegistrar of(const Kamailio& kamailio);
};

class OrganisationService {
public:
    OrganisationService(TestService& service, std::vector<OrganisationUser> users, OrganisationRegistrar registrar);
    ~OrganisationService();
    OrganisationService(const OrganisationService&) = delete;
    OrganisationService& operator=(const OrganisationService&) = delete;

    // The user-defaults values that point a client at this service.
    plat::Value settings() const;
    // The access token the service hands the user.
    std::string tokenOf(const OrganisationUser& user) const;
    const std::vector<OrganisationUser>& users() const { return users_; }
    // The data-centre lookup's "uim" (the instant-messaging host of the push
    // sockets and posts): a chat service's "127.0.0.1:<port>"; empty, the
    // default, names this service.
    void setInstantMessagingHost(std::string hostAndPort) { uim_ = std::move(hostAndPort); }
    // That chat service as the messaging host, also for the offline list,
    // the group posts and presence; its requests need a token handed out here.
    void setInstantMessagingService(ChatService& chat);
    // Where provisioning sends the users' SIP accounts (realm, address, port, password).
    const OrganisationRegistrar& registrar() const { return registrar_; }
    // The instant-messaging service of the domain (push channel and message post).
    ChatService& chat() { return *chat_; }
    // The meeting-join reply's "resolution".
    void setMeetingResolution(std::string resolution) { resolution_ = std::move(resolution); }
    // A meeting key the join refuses ("status" "error" with a message).
    void refuseMeetingKey(std::string key) { refusedKey_ = std::move(key); }

    // Meeting keys ("meeting/..." of the account root): one per account,
    // made by "createMeetingKey" (a second is refused with code "2"), listed
    // by "getMeetingKeys", changed and deleted; only the owner starts and
    // stops its meeting, whose room is a number of its own from "7101" on.
    // "getMeetingStatus" answers "meeting_status" "1" while it runs;
    // "getJoinMeetingInfo" answers the room as "join_host" and "origin_host"
    // with the start's resolution while it runs, code "2" otherwise; the
    // join report keeps who joined. A key this service did not make keeps
    // the fixed join reply above (room "7000"). The guest's
    // "getTemporaryUser" (with the service account) answers one of the
    // guest accounts, in turn, for a running meeting's key; code "512" for
    // no key, "2" for a key that runs no meeting.
    struct MeetingBridge {
        std::filesystem::path engineProgram;  // the conference engine peer; empty: no engine
        std::string colour;                   // its camera's solid colour ("0xRRGGBB"), else the test pattern
        bool callsOwner = false;              // the room calls the owner in as the meeting starts
    };
    // While a meeting runs, an engine process registered as its room at the
    // registrar answers every call into the meeting while the others stay;
    // with `callsOwner` it first calls the owner with the meeting key as the
    // conference number, which the owner's client answers by itself.
    void bridgeMeetings(MeetingBridge bridge);
    // A key this service did not make is refused by the join as well (code
    // "2", "No meeting has this key"), not given the fixed room "7000".
    void refuseUnknownMeetingKeys();
    // The users (by phone) handed out as guests' temporary accounts.
    void setGuestAccounts(std::vector<std::string> phones);
    struct MeetingState {
        std::string room;
        bool running = false;
        bool bridged = false;
        std::vector<std::string> joined;
    };
    // A meeting key of that user's, as "createMeetingKey" makes it, or the
    // given one; a user keeps one key, which is answered when there is one.
    std::string addMeetingKey(const std::string& ownerPhone, const std::string& desc, const std::string& key = {});
    std::vector<std::string> meetingKeysOf(const std::string& phone) const;
    std::optional<MeetingState> meeting(const std::string& key) const;
    // The engine answering a running meeting's room; none without one.
    VideoEnginePeer* meetingEngine(const std::string& key) const;

    // The company directory reply ("CompanyDirectoryByLumoroId"): by default
    // every user, "id" its place from 1, "userid" and "lumorophone" its
    // phone, "firstname" its name; a reply set here replaces it. What a user
    // posted about themself ("UpdateUserInfoBySelf": "firstname",
    // "lastname", "mobile", "email", "acfp_phone", "acfp_flag", all required,
    // else code "512"; another account's "lumoro_id" code "508") replaces
    // those fields of their entry, and of their user information
    // ("LumoroUserInfo"), from then on.
    // A field over 128 bytes, or an e-mail without "@", is refused whole
    // (code "3"). The e-mail and mobile phone posted also go into "contactinfo" ("Email":
    // [{"emailLabel", "emailAddress"}], "Phone" entry labelled "mobile").
    plat::Value companyDirectory() const;
    // What the users posted about themselves, by phone, to be kept across
    // runs (the demo's folder), and given back to a new service.
    plat::Value keptProfiles() const;
    void keepProfiles(const plat::Value& kept);
    void setCompanyDirectory(plat::Value reply) { directory_ = std::move(reply); }

    // The signed-in agent's call queues ("CallQueueList/<phone>/0"): by
    // default one project with two queues, "Front desk" (id 11, Available)
    // and "Returns" (id 12, Logged Out); the project entries set here replace
    // them. A status ("UpdateCallQueueStatus") or transfer-switch
    // ("ChangeQueueAcfpStatus") change of one of the agent's queues is kept
    // for that agent and answered "ok", code "1"; the list shows it from
    // then on. Another account's "lumoro_id" is refused with code "508", an
    // unknown queue or status text with code "3" ("status" "failed", "message").
    plat::Value callQueueProjects() const;
    void setCallQueueProjects(plat::Value projects) { callQueues_ = std::move(projects); }

    // Ring groups: once granted, the user information makes every user an
    // administrator (permission 1) with "ring_group_auth" "1". The list
    // ("RingGroupList/<phone>/0") starts with one group, "Support line" (id
    // 31, number 6001, the first user's phone as its member); creates (a new
    // id from 32 and number from 6002), updates and deletes change it and are
    // answered "ok", code "1"; an unknown group is refused with code "3".
    void grantRingGroups() { ringGroups_ = true; }
    std::vector<plat::Value> ringGroups() const;

    // The auto-call phone books ("GetAutoCallPhonesList/<phone>/0", "datas":
    // entries with "project" {"id", "name", "create_time"} and
    // "customers_list" [{"name", "phone"}]; none until set) and each agent's
    // automatic calling ("processAutoCallStatus": "select" answers
    // "auto_call_status", "close" until "open" or "close" sets it).
    void setAutoCallPhoneBooks(plat::Value datas);

    // The monitoring-box accounts every user may control
    // ("getRemoteControlAccount": "code" "1", "results" {"lumoro_ids"}; none
    // until set) and the restarts sent to them ("remoteControlOmbrix": code
    // "1" for a listed account and "restart_app" or "restart_system", "3"
    // for another type, "4" for an account not listed).
    // The card boxes ("mobrik/mybox/", "mobrik/inbox/", "mobrik/outbox/" of
    // the account root; "status" "ok" with the cards under "response",
    // "data", "items", one card under "item" for "<box>/<uuid>/", an unknown
    // one {"status": "error", "message"}): each user's own card, made from
    // their directory entry (its names as "displayname", its picture as
    // "avatar", "uuid" cardUuidOf(phone)), and every colleague's in their inbox.
    static std::string cardUuidOf(const std::string& phone);

    struct RemoteControlCommand {
        std::string from, account, type;
    };
    void setMonitoringAccounts(std::vector<std::string> accounts);
    std::vector<RemoteControlCommand> remoteControlCommands() const;

    // The availability the status service holds for the user of that phone.
    std::string agentStatusOf(const std::string& phone) const;
    // Every availability set, by phone, to be kept across runs; given back.
    plat::Value keptAgentStatuses() const;
    void keepAgentStatuses(const plat::Value& kept);

    // The user's personal document store ("user/uploadFiles"): the part
    // "file" is kept by the user's phone and its file name and answered
    // "status" "ok"; refused, every upload is answered "status" "error".
    // The document list ("GetAllDocuments/<phone>/92") names them under
    // "userDocuments" as "user/<phone>/<file name>", with their size in
    // kilobytes; the web root answers that path with the file.
    void refusePersonalUploads(bool refuse);
    std::optional<UploadedFile> personalFile(const std::string& phone, const std::string& name) const;

    // The secondary SIP accounts ("user/getUserSecondaryList", add, update,
    // delete), kept per primary account: an entry holds "account_id",
    // "primary_lumoro_id" and the request's fields. An add or update with an
    // empty host or one over 255 characters is refused with a "message".
    std::vector<plat::Value> secondaryAccounts() const;

    // Conferences. The web record ("Conference/" creates it by the body's
    // group_uuid, with a "conf_id" of its own when the body's is 0; a create
    // for a group it holds answers "ok" and changes nothing, as a member's
    // save of an invitation does) is answered {"status": "ok"} at the top
    // level; "UpdateConference/", "AddConferenceMembers/" (Base64 JSON
    // {"members": [...]}, each added or replacing the one of the same
    // "lumoro_id") and "DeleteConferenceMember/" (the host access code as the
    // password) inside "response"; "DeleteConference/" only for the owner
    // with the conference's password. "GET Conference/<group>/0" and
    // "ConferenceByConfId/<id>/0" answer {"status": "ok", "conference": the
    // record with "members", each with an "id" of its own}; a chat group of
    // the instant-messaging service answers as a conference by its name
    // ({"conf_name", "group_uuid", "password"}). Refusals are {"status":
    // "error", "message"} (also inside "response" where the reply is read
    // there). The record as the service holds it, with its members:
    std::optional<plat::Value> conference(const std::string& groupUuid) const;
    // Holds a conference as if its owner had made it (the record's keys, and
    // "members"); a "conf_id" of 0 or none gets one of the service's.
    void addConference(const plat::Value& conference);
    // The PBX: "GET conference/" reserves the user's room "room-<phone>" on
    // the dial-in number 4000 (host access 1111, guest access 2222); the
    // room's switches, member actions, end and call-outs ("makecall/") are
    // answered {"status": "ok"} and kept; a room nobody reserved gets an error.
    std::optional<ConferenceRoom> conferenceRoom(const std::string& name) const;

    static std::string randomPassword();

    // The probe mode: the reply to one operation goes out in a wrong shape
    // (OrganisationProbes.cpp names the operations: "domain", "token",
    // "provisioning", "user-info", "directory", "offline-messages",
    // "queues", "meeting-keys", "conference": the record read by group);
    // none, the default, answers as usual.
    enum class ReplyShape { WrongTypes, MissingField, ArrayForObject, NotJson, Oversized };
    struct ReplyProbe {
        std::string operation;
        ReplyShape shape = ReplyShape::NotJson;
        // From "<operation>/<shape>" ("directory/not-json"; the shapes
        // "wrong-types", "missing-field", "array-for-object", "not-json",
        // "oversized");
        // nothing for a name it does not know.
        static std::optional<ReplyProbe> parse(const std::string& text);
        std::string text() const;
    };
    static std::vector<std::string> probedOperations();
    void probeReplies(std::optional<ReplyProbe> probe);
    // From then on the user's token is taken as a wrong one where a post's
    // body carries it (the group post "ConferenceMessage"): answered 401.
    void refuseTokenOf(const std::string& phone);

    // The file store's account (user name and password), in settings().
    const std::string& fileStoreUser() const { return fileStoreUser_; }
    const std::string& fileStorePassword() const { return fileStorePassword_; }
    // The bytes stored under "/<bucket>/<object path>", as uploaded.
    std::optional<std::string> storedFile(const std::string& path) const;
    // Puts bytes there, as another client's upload would.
    void storeFile(const std::string& path, std::string content);
    // From now on every upload is refused as a full store refuses it (507,
    // nothing kept).
    void refuseUploads() { uploadsRefused_ = true; }
    // From `holdDownloads` to `releaseDownloads` (or two minutes, or the
    // service's end) a file-store GET waits before it is answered, as a
    // slow transfer does; `heldDownloads` counts those waiting.
    void holdDownloads();
    size_t heldDownloads() const;
    void releaseDownloads();

private:
    std::optional<OrganisationUser> userOfToken(const RecordedRequest& request) const;
    Reply answer(const RecordedRequest& request) const;
    Reply conferenceMessage(const OrganisationUser& sender, const RecordedRequest& request) const;
    std::optional<Reply> answerConferences(const std::string& path, const RecordedRequest& request) const;
    Reply createConference(const OrganisationUser& user, const RecordedRequest& request) const;
    Reply updateConference(const RecordedRequest& request) const;
    Reply deleteConference(const RecordedRequest& request) const;
    Reply addMembers(const RecordedRequest& request) const;
    Reply saveMember(const RecordedRequest& request, bool adding) const;
    Reply deleteMember(const RecordedRequest& request) const;
    Reply readConference(const std::string& operation) const;
    Reply answerRoom(const OrganisationUser& user, const std::string& operation, const RecordedRequest& request) const;
    static Reply unsignedIn();
    void relayBySip(ChatService& chat);
    void stopRelaying();
    bool sendSipMessage(const std::string& from, const std::string& to, const std::string& body) const;
    struct SipRelay;
    static std::unique_ptr<SipRelay> makeSipRelay();
    std::string phoneOfToken(const std::string& token) const;
    plat::Value organisationPhoneStatus(const OrganisationUser& asking) const;
    std::string agentStatus(const OrganisationUser& user, const RecordedRequest& request) const;
    std::optional<Reply> answerFileStore(const std::string& path, const RecordedRequest& request) const;
    void waitWhileDownloadsAreHeld() const;
    Reply documentList(const OrganisationUser& user) const;
    std::optional<Reply> personalDocument(const std::string& path, const RecordedRequest& request) const;
    std::optional<Reply> answerUserRecords(const std::string& path, const RecordedRequest& request,
                                           const OrganisationUser& user) const;
    std::optional<Reply> answerMeetings(const std::string& path, const RecordedRequest& request,
                                        const std::optional<OrganisationUser>& user) const;
    Reply temporaryUser(const RecordedRequest& request) const;
    struct StoredFiles;
    struct UserRecords;
    struct Meetings;
    static std::unique_ptr<UserRecords> makeUserRecords();
    static std::unique_ptr<Meetings> makeMeetings();
    struct Conferences;
    static std::unique_ptr<Conferences> makeConferences();
    std::optional<Reply> answerCallCenter(const std::string& path, const RecordedRequest& request,
                                          const OrganisationUser& user) const;
    std::optional<Reply> answerMonitoring(const std::string& path, const RecordedRequest& request,
                                          const OrganisationUser& user) const;
    std::optional<Reply> answerCards(const std::string& path, const RecordedRequest& request,
                                     const OrganisationUser& user) const;
    static plat::Value cardOf(const plat::Value& entry);
    std::optional<Reply> answerProfiles(const std::string& path, const RecordedRequest& request,
                                        const OrganisationUser& user) const;
    plat::Value queuesOf(const OrganisationUser& user) const;
    bool hasQueue(const OrganisationUser& user, const std::string& queueId) const;
    plat::Value withProfiles(plat::Value directory) const;
    struct CallCenterRecords;
    struct Profiles;
    struct MonitoringRecords;
    static std::unique_ptr<MonitoringRecords> makeMonitoringRecords();
    static std::unique_ptr<CallCenterRecords> makeCallCenterRecords(const std::vector<OrganisationUser>& users);
    static std::unique_ptr<Profiles> makeProfiles();
    std::optional<Reply> answerProbed(const std::string& path, const RecordedRequest& request) const;
    bool tokenRefused(const std::string& phone) const;
    struct Probes;
    static std::unique_ptr<Probes> makeProbes();

    TestService& service_;
    std::vector<OrganisationUser> users_;
    OrganisationRegistrar registrar_;
    std::unique_ptr<ChatService> chat_;
    ChatService* messaging_;
    std::string resolution_ = "VGA";
    std::string uim_;
    std::string refusedKey_;
    std::atomic<bool> uploadsRefused_{false};
    std::string fileStoreUser_ = "filestore";
    std::string fileStorePassword_;
    std::unique_ptr<StoredFiles> files_;
    std::unique_ptr<UserRecords> records_;
    std::unique_ptr<Meetings> meetings_;
    std::unique_ptr<Conferences> conferences_;
    std::unique_ptr<SipRelay> relay_;
    std::unique_ptr<CallCenterRecords> callCenter_;
    std::unique_ptr<Profiles> profiles_;
    std::unique_ptr<MonitoringRecords> monitoring_;
    std::unique_ptr<Probes> probes_;
    std::optional<plat::Value> directory_;
    std::optional<plat::Value> callQueues_;
    bool ringGroups_ = false;
    mutable std::mutex statusMutex_;
    mutable std::map<std::string, std::string> agentStatuses_;
};

}  // namespace testsupport
