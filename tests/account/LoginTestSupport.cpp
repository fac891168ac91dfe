/*
 * Builds a login test in stages: the constructor wires store, clients and settings to the test
 * service, withKamailio and withTelephony optionally bring in a registrar and the SIP engine,
 * answerEveryStep installs the canned replies, and loginAndWait drives a chain through them. The
 * order matters, because the replies copy the SIP port and realm when they are built. Waiting
 * pumps the main loop, so timers and replies keep running while a condition is polled. A second
 * session runs as a forked child that reports back through its output file and exit status. The
 * registrar and the standard user defaults outlive a single fixture; the store and the service do
 * not.
 */
#include "LoginTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "account/login/LoginSessionIdentity.h"
#include "platform/ui/DesktopNotifications.h"
#include "testsupport/SilentSoundDevices.h"

namespace logintest {

namespace {

// The telephony service's directory: this session's login UUID, no cards.
class SessionDirectory : public lumoro::TelephonyDirectory {
public:
    std::string bizcardUuidForUser(const std::string&) override { return {}; }
    std::optional<std::string> displayNameForNumber(const std::string&) override { return std::nullopt; }
    std::string loginUuid() override { return lumoro::login_session::uuid(); }
};

// Desktop notices are not what these tests look at.
class QuietNotices : public plat::DesktopNotifications {
public:
    void deliver(const plat::DesktopNotice&) override {}
    void setActivationHandler(plat::NoticeActivation) override {}
    bool usesNotificationService() const override { return false; }
};

testsupport::Kamailio* gKamailio = nullptr;
// Tells "not tried yet" from "tried and failed": both leave gKamailio null, and a failed start is
// not repeated for each test.
bool gKamailioTried = false;

}  // namespace

// The folder must exist before start(), whose child opens its output file in it.
SessionProcess::SessionProcess(std::filesystem::path home) : home_(std::move(home)) {
    std::filesystem::create_directories(home_);
}

SessionProcess::~SessionProcess() {
    // pid_ is positive only while a child is unreaped. Without this check kill(-1, ...) would
    // signal every process the user may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

// The child gets exactly this environment and inherits none of the test's own variables, so the
// user's real HOME and XDG folders stay out of its reach.
bool SessionProcess::start(const std::vector<std::string>& arguments) {
    std::vector<std::string> env = {"HOME=" + home_.string(),
                                    "XDG_DATA_HOME=" + (home_ / ".local/share").string(),
                                    "XDG_CONFIG_HOME=" + (home_ / ".config").string(),
                                    "XDG_CACHE_HOME=" + (home_ / ".cache").string(),
                                    "QT_QPA_PLATFORM=offscreen",
                                    "PATH=/usr/bin:/bin"};
    std::vector<std::string> argv = {ACCOUNT_LOGIN_SESSION};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string log = (home_ / "session-output.txt").string();
    pid_ = ::fork();
    if (pid_ == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        // These arrays only borrow the strings' buffers, so argv and env must stay unchanged until
        // execve. Both need the closing null pointer.
        std::vector<char*> args, envp;
        for (auto& a : argv) args.push_back(a.data());
        for (auto& e : env) envp.push_back(e.data());
        args.push_back(nullptr);
        envp.push_back(nullptr);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    // True means only that the fork worked. A program that cannot be executed shows up later as
    // exit status 127.
    return pid_ > 0;
}

bool SessionProcess::waitForExit(double seconds) {
    return uitest::pumpUntil([&] {
        // No child left to wait for: already reaped, or never started, in which case exitStatus()
        // is still -1.
        if (pid_ <= 0) return true;
        int status = 0;
        // WNOHANG returns 0 while the child runs, so the main loop is never blocked and the next
        // poll asks again.
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        // A signal death is mapped as shells do it: SIGKILL (9) gives 137, distinct from a normal
        // small exit code.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // After reaping, the system may reuse the pid, so the destructor must no longer signal it.
        pid_ = -1;
        return true;
    }, seconds);
}

bool SessionProcess::waitForOutput(const std::string& fragment, double seconds) {
    // Reads the whole file again on each poll, so text printed before the call counts too. A child
    // that dies without printing the fragment uses up the full time.
    return uitest::pumpUntil([&] { return output().find(fragment) != std::string::npos; }, seconds);
}

std::string SessionProcess::output() const {
    // A file that does not exist yet reads as an empty string, which lets polling begin right
    // after the fork.
    std::ifstream in(home_ / "session-output.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> filesHolding(const std::filesystem::path& folder, const std::string& secret) {
    std::vector<std::string> holding;
    std::error_code error;
    // The error_code overloads keep a missing folder from throwing; it yields the end iterator and
    // so an empty list.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        if (!it->is_regular_file(error)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        // Reading the file whole means a match cannot be split across two chunks. An empty secret
        // would match every file.
        std::stringstream bytes;
        bytes << in.rdbuf();
        if (bytes.str().find(secret) != std::string::npos) holding.push_back(it->path().string());
    }
    return holding;
}

LoginTest::LoginTest() {
    store = std::make_unique<lumoro::sqlBase>(temp.path(),
                                              lumoro::SecretStore::openFile(temp / "secrets.dat", temp / "secrets.key"));
    defaults = std::make_unique<plat::UserDefaults>(temp / "defaults.json");
    // These settings are process-wide while the service is new for each fixture, so its URLs must
    // be written again every time.
    auto& standard = plat::UserDefaults::standard();
    standard.set(lumoro::settings::kDataCenterRoot, service.url("/dc/"));
    standard.set(lumoro::settings::kServiceAccountUser, "svc-account");
    standard.set(lumoro::settings::kServiceAccountPassword, "Svc-Pa55word");
    standard.set(lumoro::settings::kCaFile, service.caFile().string());
    standard.set(lumoro::settings::kPbxWebRoot, service.url("/pbx/"));
    api.setLocalFolders(&folders);
    // The context borrows raw pointers to fixture members, so nothing may use it after the fixture
    // is gone.
    context.store = store.get();
    context.api = &api;
    context.cards = &cards;
    context.defaults = defaults.get();
    context.folders = &folders;
    // Kept short because the destructor waits this long plus 0.1 s: 0.4 s here, but 5.1 s in a
    // test that raises it to 5.
    context.timings.loginNoticeDelaySeconds = 0.3;
    context.timings.meetingJoinDelaySeconds = 0.2;
}

LoginTest::~LoginTest() {
    // Delayed work (the login notice) and replies on their way run while
    // this test's objects are alive; then the engine stops.
    uitest::pumpFor(context.timings.loginNoticeDelaySeconds + 0.1);
    uitest::pumpUntil([] { return lumoro::HttpClient::shared().inFlight() == 0; }, 5.0);
    if (center) center->tearDownSip();
    uitest::pumpFor(0.05);
}

testsupport::Kamailio* LoginTest::kamailio() {
    if (!gKamailioTried) {
        gKamailioTried = true;
        testsupport::Kamailio::Options options;
        // A static function has no fixture account, so the password comes from a default
        // TestAccount. A test that changes account.sipPassword would no longer match the
        // registrar.
        options.password = TestAccount().sipPassword;
        auto* started = new testsupport::Kamailio(options);
        if (started->start()) gKamailio = started;
        else delete started;
    }
    return gKamailio;
}

void LoginTest::withTelephony() {
    testsupport::useSilentSoundDevices();
    // Shares the store, REST client and defaults with the login chain, so both work on the same
    // data.
    lumoro::TelephonyContext telephony{store.get(), &api, defaults.get(), nullptr};
    lumoro::TelephonyLinks links = lumoro::TelephonyLinks::unlinked();
    links.directory = std::make_shared<SessionDirectory>();
    links.notifications = std::make_shared<QuietNotices>();
    center = lumoro::phoneCallCenter::create(telephony, links);
    lumoro::TelephonyTimings timings;
    timings.teardownWaitSeconds = 1.0;
    center->setTimings(timings);
    // A borrowed pointer; center keeps the ownership and is torn down in the destructor.
    context.telephony = center.get();
}

// The roots must combine to the constants in paths: "/php/" leads to
// "/php/LumoroUserInfo/7881234567/0", while "/new" carries no closing slash and leads to
// "/new/rest/app/...". The uim entry is a bare host and port.
plat::Value LoginTest::domainRecord() const {
    return {{"name", "dc1"},
            {"restapi", service.url("/restapi/")},
            {"php_restapi", service.url("/php/")},
            {"new_php_restapi", service.url("/new")},
            {"web", service.url("/web/")},
            {"uim", service.hostAndPort()},
            {"download", service.url("/files/")}};
}

plat::Value LoginTest::provisioningReply() const {
    // Read at call time: port 9 and "lumoro.test" unless withKamailio has already replaced them.
    const uint16_t port = sipPort;
    const std::string& realm = sipRealm;
    return {{"phone", account.phone},
            {"username", account.userName},
            {"sip_authid", account.phone},
            {"sip_passwd", account.sipPassword},
            {"sip_realm", realm},
            {"sip_proxies", plat::Value::array({{{"host", "127.0.0.1"}, {"transport", "UDP"}, {"port", port}}})}};
}

// The TURN credentials are sent although the servers are switched off, so the password does reach
// the client and a search for leaks has something to find.
plat::Value LoginTest::userObject() const {
    return {{"id", "42"},
            {"userid", account.phone},
            {"firstname", "Alice"},
            {"lastname", "Pbx"},
            {"call_center_auth", "1"},
            {"ring_group_auth", "0"},
            {"permission", "3"},
            {"audio_support_p2p", 1},
            {"org_digitmap", {{"digitmap_1", "9xxx"}}},
            {"stun_server_count", 0},
            {"turn_svrs_enabled", 0},
            {"turn_svrs_username", account.turnUser},
            {"turn_svrs_password", account.turnPassword},
            {"turn_svrs_realm", "turn.test"}};
}

// Call this before answerEveryStep, which freezes the port and realm into the provisioning reply.
// On false both keep their defaults.
bool LoginTest::withKamailio() {
    testsupport::Kamailio* registrar = kamailio();
    if (!registrar) return false;
    sipPort = registrar->udpPort();
    sipRealm = registrar->domain();
    return true;
}

void LoginTest::answerEveryStep() {
    service.reply("POST", paths::kLookup,
                  Reply::json({{"response", {{"status", "ok"}, {"domains", plat::Value::array({domainRecord()})}}}}));
    service.reply("POST", paths::kToken,
                  Reply::json({{"access_token", account.accessToken},
                               {"refresh_token", account.refreshToken},
                               {"token_type", "Bearer"},
                               {"expires_in", 3600}}));
    service.reply("GET", paths::kProvisioning, Reply::json(provisioningReply()));
    // This route and the codec route contain the phone number, so account.phone must be final
    // before this call.
    service.reply("GET", paths::userInfo(account.phone),
                  Reply::json({{"response", {{"status", "ok"}, {"user", userObject()}}}}));
    service.reply("GET", paths::codecs(account.phone),
                  Reply::json({{"response", {{"status", "ok"},
                                             {"codecs", plat::Value::array({{{"codec", "PCMU"}, {"priority", 250}},
                                                                            {{"codec", "OPUS"}, {"priority", 200}}})}}}}));
    service.reply("POST", paths::kSecondary, Reply::json({{"status", "ok"}, {"results", plat::Value::array()}}));
    service.reply("GET", paths::kOffline, Reply::json({{"messages", plat::Value::array()}}));
    service.reply("POST", paths::kMessaging, Reply::json({{"response", {{"status", "ok"}}}}));
    service.reply("GET", paths::kImport, Reply::json({{"status", "ok"}}));
}

std::shared_ptr<lumoro::LoginChain> LoginTest::makeChain(lumoro::LoginChain::Kind kind) {
    return lumoro::LoginChain::make(kind, context, host);
}

void LoginTest::loginAndWait(lumoro::LoginChain& chain, const std::string& identifier, const std::string& password) {
    host->typedName = identifier;
    host->typedPassword = password;
    // Compared with the earlier count, so a second login in one test waits for its own window:
    // with 1 before, it needs 2.
    const int windowsBefore = host->mainWindows;
    chain.fetchDomainAndLogin(identifier, password);
    // Returns at whichever comes first, or silently after 15 s, so callers check the host
    // themselves. Steps after the main window, such as the codec step, may still be pending.
    uitest::pumpUntil([&] { return !chain.isRunning() || host->mainWindows > windowsBefore; }, 15);
}

std::vector<std::string> LoginTest::requestPaths() const {
    std::vector<std::string> list;
    // The method is dropped, so a GET and a POST to one path look the same here.
    for (const auto& request : service.requests()) list.push_back(request.path);
    return list;
}

std::filesystem::path LoginTest::userInfoFile() const {
    // The "app" part must match the root given to the folders member.
    return temp / "app" / "mobrik" / "last_successful_user_info.json";
}

}  // namespace logintest
