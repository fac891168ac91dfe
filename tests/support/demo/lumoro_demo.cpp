// Try the client without an organisation's service: starts the loopback test
// service as an organisation (six colleagues with pictures, their group,
// queue, ring group, auto-call phone book and monitoring boxes, see
// DemoOrganisation.h), kamailio as their registrar and an ONVIF camera with
// a live RTSP picture, gives the application a HOME of its own whose
// settings point at them, prints the users and what a second softphone
// needs to register as another one, runs the application and stops every
// server when it exits.
// The HOMEs (alice's, and bob's for a second client) and the users'
// passwords are kept under the user's data folder ("lumoro-demo"), so the
// history of one run is there in the next; each client's output goes to its
// log file there, and only its warnings and errors to the terminal.
//
//   lumoro_demo <path of lumoro-phone> [--fresh] [--second] [--probe=<operation>/<shape>] [arguments for it...]
//     --fresh   starts from empty HOMEs and new passwords
//     --second  starts bob's client beside alice's
//     --probe   the service answers that operation in that wrong shape
//               ("directory/not-json"; see OrganisationService::ReplyProbe)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../src/Base64Text.h"
#include "DemoOrganisation.h"
#include "Organisation.h"
#include "testsupport/Kamailio.h"
#include "testsupport/OnvifCamera.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/RtspSource.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

namespace fs = std::filesystem;

namespace {

// The control interfaces' ports: alice's the one a CRM expects (or
// LUMORO_DEMO_CONTROL_PORT, which tests set to a free one), bob's the next.
int alicesControlPort() {
    const char* given = std::getenv("LUMORO_DEMO_CONTROL_PORT");
    const int port = given ? std::atoi(given) : 0;
    return port > 0 && port < 65535 ? port : 8000;
}
int bobsControlPort() { return alicesControlPort() + 1; }

std::vector<pid_t> gClients;

void forwardToClients(int signal) {
    for (pid_t client : gClients)
        if (client > 0) ::kill(client, signal);
}

struct DemoOptions {
    bool fresh = false;
    bool second = false;
    std::optional<testsupport::OrganisationService::ReplyProbe> probe;
    std::string unknownProbe;
    std::vector<std::string> command;  // the application and its own arguments
};

DemoOptions demoOptions(int argc, char** argv) {
    DemoOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i > 1 && arg == "--fresh") options.fresh = true;
        else if (i > 1 && arg == "--second") options.second = true;
        else if (i > 1 && arg.rfind("--probe=", 0) == 0) {
            options.probe = testsupport::OrganisationService::ReplyProbe::parse(arg.substr(8));
            if (!options.probe) options.unknownProbe = arg.substr(8);
        }
        else options.command.push_back(arg);
    }
    return options;
}

// Under the user's own data folder: read before the servers' sandbox replaces HOME.
fs::path demoFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return fs::path(data) / "lumoro-demo";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : ".") / ".local/share/lumoro-demo";
}

// The users' passwords, made once and kept in the folder; `made` tells
// whether any was made in this run (a first run).
std::map<std::string, std::string> demoPasswords(const fs::path& folder, bool& made) {
    const fs::path file = folder / "users.json";
    std::map<std::string, std::string> passwords;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    if (const auto kept = plat::readJson(text.str()); kept && kept->is_object())
        for (const auto& [name, value] : kept->items())
            if (value.is_string()) passwords[name] = value.get<std::string>();
    made = false;
    for (const demo::Colleague& colleague : demo::kColleagues)
        if (passwords[colleague.name].empty()) {
            passwords[colleague.name] = testsupport::OrganisationService::randomPassword();
            made = true;
        }
    if (made) {
        plat::Value written = plat::Value::object();
        for (const auto& [name, password] : passwords) written[name] = password;
        std::ofstream(file) << plat::writeJson(written, 2);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    }
    return passwords;
}

fs::path userDefaultsFile(const fs::path& home) { return home / ".config/Lumoro Phone/user-defaults.json"; }

// The application's user defaults kept in the HOME; an empty object for none.
plat::Value userDefaults(const fs::path& home) {
    std::ifstream in(userDefaultsFile(home));
    std::stringstream text;
    text << in.rdbuf();
    plat::Value read = plat::readJson(text.str()).value_or(plat::Value::object());
    return read.is_object() ? read : plat::Value::object();
}

// The HOME's XDG folders, and its settings pointed at this run's servers
// (the other settings the application keeps there stay).
void prepareHome(const fs::path& home, const plat::Value& settings) {
    for (const char* sub : {".config/Lumoro Phone", ".local/share", ".cache", ".run", "Documents", "Downloads"})
        fs::create_directories(home / sub);
    fs::permissions(home / ".run", fs::perms::owner_all);
    plat::Value merged = userDefaults(home);
    for (const auto& [key, value] : settings.items()) merged[key] = value;
    std::ofstream(userDefaultsFile(home)) << plat::writeJson(merged, 2);
}

// The X screen's size in points, from xdpyinfo; none without it.
std::optional<std::pair<int, int>> screenSize() {
    const testsupport::CommandResult shown = testsupport::runCommand("xdpyinfo 2>/dev/null | grep -m1 dimensions:");
    int width = 0, height = 0;
    if (std::sscanf(shown.output.c_str(), " dimensions: %dx%d", &width, &height) != 2 || width <= 0) return std::nullopt;
    return std::make_pair(width, height);
}

// With two clients, each HOME that keeps no main-window frame gets one:
// alice's left of the screen's middle, bob's right of it, so the second
// client's windows do not open over the first's (the application centres
// a main window it has no frame for). A frame the user moved to stays.
void placeMainWindow(const fs::path& home, bool leftHalf) {
    static constexpr int kWidth = 735, kHeight = 600;  // the main window's first size
    const auto screen = screenSize();
    if (!screen) return;
    plat::Value defaults = userDefaults(home);
    if (defaults.contains("window_saver_MainWindow")) return;
    const int x = leftHalf ? std::max(0, screen->first / 2 - kWidth) : std::min(screen->first - kWidth, screen->first / 2);
    const int y = std::max(0, (screen->second - kHeight) / 2);  // from the bottom
    const plat::Value frame{{"size", {kWidth, kHeight}}, {"origin", {std::max(0, x), y}}, {"name", "MainWindow"}};
    defaults["window_saver_MainWindow"] = testsupport::base64Encoded(plat::writeJson(frame));
    std::ofstream(userDefaultsFile(home)) << plat::writeJson(defaults, 2);
}

// This process's environment with HOME and the XDG folders in `home`; made
// before the fork, so the child only executes.
std::vector<std::string> environmentWithHome(const fs::path& home) {
    const std::map<std::string, fs::path> replaced = {{"HOME", home},
                                                      {"XDG_DATA_HOME", home / ".local/share"},
                                                      {"XDG_CACHE_HOME", home / ".cache"},
                                                      {"XDG_CONFIG_HOME", home / ".config"},
                                                      {"XDG_RUNTIME_DIR", home / ".run"},
                                                      // Received documents stay in the kept HOME, not in
                                                      // the servers' sandbox, which goes at the end.
                                                      {"XDG_DOCUMENTS_DIR", home / "Documents"},
                                                      {"XDG_DOWNLOAD_DIR", home / "Downloads"}};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!replaced.count(text.substr(0, text.find('=')))) environment.push_back(text);
    }
    for (const auto& [name, path] : replaced) environment.push_back(name + "=" + path.string());
    return environment;
}

// Once, when a client's first login window shows: how long after this
// program started, and after scripts/run started when it says when
// (LUMORO_RUN_STARTED, seconds since 1970), so a first run's build shows.
const std::chrono::steady_clock::time_point& demoStarted() {
    static const auto started = std::chrono::steady_clock::now();
    return started;
}

void reportLoginWindow(const std::string& name) {
    static std::atomic<bool> reported{false};
    if (reported.exchange(true)) return;
    const double demo = std::chrono::duration<double>(std::chrono::steady_clock::now() - demoStarted()).count();
    std::printf("%s: the login window is up %.1f s after the demo started", name.c_str(), demo);
    if (const char* run = std::getenv("LUMORO_RUN_STARTED"); run && *run) {
        const double since = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        std::printf(", %.1f s after scripts/run started", since - std::atof(run));
    }
    std::printf("\n");
    std::fflush(stdout);
}

// A warning or error line of the application's log ("<date> <time> <level> ...").
bool isWarning(const std::string& line) {
    std::istringstream words(line);
    std::string date, time, level;
    words >> date >> time >> level;
    return level == "warning" || level == "error" || level == "critical";
}

// One client: its output goes to `logFile` by a reader thread; warnings and
// errors also to the terminal's stderr, marked with the client's name.
struct Client {
    pid_t pid = -1;
    std::thread reader;
};

// With two clients, each one's first login window (which the application
// centres) is moved to its own half of the screen, as a user would drag it,
// so bob's does not open over alice's: alice's left, bob's right.
void moveLoginWindow(pid_t client, bool leftHalf) {
    static constexpr int kWidth = 430, kHeight = 320, kGap = 10;  // the login window's size
    const auto screen = screenSize();
    if (!screen) return;
    const int x = leftHalf ? std::max(0, screen->first / 2 - kWidth - kGap) : screen->first / 2 + kGap;
    const int y = std::max(0, (screen->second - kHeight) / 2);
    // Only a window of the login window's size: one that signed in at once keeps its main window's frame.
    testsupport::runCommand("for id in $(timeout 10 xdotool search --all --sync --onlyvisible --pid " + std::to_string(client) +
                            " --name '^Lumoro Phone$' 2>/dev/null); do xdotool getwindowgeometry $id 2>/dev/null | grep -q '" +
                            std::to_string(kWidth) + "x" + std::to_string(kHeight) + "' && xdotool windowmove $id " +
                            std::to_string(x) + " " + std::to_string(y) + "; done >/dev/null 2>&1");
}

void start(Client& client, const std::vector<std::string>& command, const fs::path& home, const fs::path& logFile,
           const std::string& name, std::function<void(pid_t)> firstLoginWindow = {}) {
    int pipe[2];
    if (::pipe(pipe) != 0) return;
    std::vector<char*> argv;
    for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::vector<std::string> environment = environmentWithHome(home);
    std::vector<char*> envp;
    for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    client.pid = ::fork();
    if (client.pid == 0) {
        const int terminal = ::dup(STDERR_FILENO);
        ::dup2(pipe[1], STDOUT_FILENO);
        ::dup2(pipe[1], STDERR_FILENO);
        ::close(pipe[0]);
        ::close(pipe[1]);
        ::execve(argv[0], argv.data(), envp.data());
        static constexpr char kFailed[] = "lumoro_demo: the application could not be started\n";
        [[maybe_unused]] const ssize_t written = ::write(terminal, kFailed, sizeof kFailed - 1);
        ::_exit(127);
    }
    ::close(pipe[1]);
    gClients.push_back(client.pid);
    client.reader = std::thread([fd = pipe[0], logFile, name, pid = client.pid, firstLoginWindow] {
        bool moved = false;
        std::ofstream log(logFile, std::ios::app);
        std::string pending;
        char chunk[4096];
        for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) != 0;) {
            if (got < 0) {
                if (errno == EINTR) continue;
                break;
            }
            pending.append(chunk, size_t(got));
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                const std::string line = pending.substr(0, end);
                log << line << '\n';
                if (line.find("login window shown") != std::string::npos) {
                    reportLoginWindow(name);
                    if (firstLoginWindow && !moved) firstLoginWindow(pid);
                    moved = true;
                }
                if (isWarning(line)) std::fprintf(stderr, "%s: %s\n", name.c_str(), line.c_str());
                // Where a CRM reaches this client, once it listens.
                if (const size_t at = line.find("control interface listening on "); at != std::string::npos) {
                    std::printf("%s's control interface: http://%s/\n", name.c_str(),
                                line.substr(at + std::strlen("control interface listening on ")).c_str());
                    std::fflush(stdout);
                }
            }
            log.flush();
        }
        log << pending;
        ::close(fd);
    });
}

int waitForExit(Client& client) {
    int status = 0;
    while (::waitpid(client.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (client.reader.joinable()) client.reader.join();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Prints each REGISTER the registrar hears (who sent it) while the
// application runs, so a user trying the demo sees the client register.
class RegisterWatch {
public:
    explicit RegisterWatch(testsupport::Kamailio& kamailio) {
        if (!kamailio.running()) return;
        thread_ = std::thread([this, &kamailio] {
            size_t printed = 0;
            while (!stop_) {
                std::istringstream lines(kamailio.log());
                size_t seen = 0;
                for (std::string line; std::getline(lines, line);) {
                    if (line.find("REQ REGISTER") == std::string::npos || ++seen <= printed) continue;
                    const size_t from = line.find("from=");
                    const std::string who = from == std::string::npos ? "" : line.substr(from + 5, line.find(' ', from) - from - 5);
                    std::printf("registrar: REGISTER from %s\n", who.c_str());
                    std::fflush(stdout);
                    printed = seen;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
    }
    ~RegisterWatch() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// What another SIP phone needs to register as either user: the domain, the
// registrar's address, port and transport, and each user's SIP name and
// password (the ones provisioning hands the application).
void printSoftphoneAccounts(const testsupport::OrganisationService& organisation) {
    const testsupport::OrganisationRegistrar& registrar = organisation.registrar();
    std::printf("  a second softphone registers as the user you did not sign in as:\n");
    std::printf("    SIP domain:   %s\n", registrar.realm.c_str());
    std::printf("    registrar:    %s port %u (%s)\n", registrar.host.c_str(), unsigned(registrar.port),
                registrar.transport.c_str());
    for (const auto& user : organisation.users())
        std::printf("    %-13s SIP user %s, SIP password %s\n", (user.name + ":").c_str(), user.phone.c_str(),
                    registrar.password.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    demoStarted();
    const DemoOptions options = demoOptions(argc, argv);
    if (options.command.empty()) {
        std::fprintf(stderr, "usage: %s <lumoro-phone> [--fresh] [--second] [--probe=<operation>/<shape>] [arguments...]\n",
                     argv[0]);
        return 2;
    }
    if (!options.unknownProbe.empty()) {
        std::string operations;
        for (const std::string& name : testsupport::OrganisationService::probedOperations()) operations += " " + name;
        std::fprintf(stderr, "unknown probe %s: operations%s; shapes wrong-types missing-field array-for-object not-json\n",
                     options.unknownProbe.c_str(), operations.c_str());
        return 2;
    }
    const fs::path folder = demoFolder();
    if (options.fresh) fs::remove_all(folder);
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    bool firstRun = false;
    const std::map<std::string, std::string> passwords = demoPasswords(folder, firstRun);

    // The application runs on the real display unless the caller chose otherwise.
    const bool platformChosen = std::getenv("QT_QPA_PLATFORM") != nullptr;
    testsupport::makeSandbox("lumoro-demo");
    if (!platformChosen) ::unsetenv("QT_QPA_PLATFORM");

    std::optional<demo::Organisation> organisationOfTheDemo;
    demo::Organisation& walk = organisationOfTheDemo.emplace(demo::Organisation::Options{.passwords = passwords,
                             .firstRun = firstRun,
#ifdef LUMORO_VIDEOENGINE_PEER
                             .meetingEngine = LUMORO_VIDEOENGINE_PEER,
#endif
                             .camera = true,
                             .pictureInBackground = true,
                             .groupsFile = folder / "groups.json"});
    walk.start();
    if (!walk.hasRegistrar())
        std::fprintf(stderr, "kamailio is not available (%s): signing in works, SIP registration does not\n",
                     walk.kamailio.error().c_str());
    testsupport::Kamailio& kamailio = walk.kamailio;
    testsupport::TestService& service = walk.service;
    testsupport::OrganisationService& organisation = *walk.organisation;
    demo::restoreKept(organisation, folder / "organisation.json");
    organisation.probeReplies(options.probe);
    const std::string& meetingKey = walk.meetingKey;
    const demo::Camera* camera = walk.camera();
    if (!camera || !camera->device) std::fprintf(stderr, "no demo camera: %s\n", walk.cameraError().c_str());
    if (const std::string missing = walk.partiesError(); !missing.empty()) std::fprintf(stderr, "%s\n", missing.c_str());
    const plat::Value settings = walk.settings();
    plat::Value alices = settings;
    alices["control.port"] = alicesControlPort();
    prepareHome(folder / "alice", alices);
    if (options.second) {
        // Each client's control interface has a port of its own: alice's the
        // usual one, bob's the next, so a CRM's "/outbound" meant for alice
        // never reaches bob's client.
        plat::Value bobs = settings;
        bobs["control.port"] = bobsControlPort();
        prepareHome(folder / "bob", bobs);
        placeMainWindow(folder / "alice", true);
        placeMainWindow(folder / "bob", false);
    }

    std::printf("Lumoro Phone demo\n");
    std::printf("  home:      %s (--fresh starts it empty)\n", (folder / "alice").c_str());
    if (options.second) std::printf("  bob's:     %s\n", (folder / "bob").c_str());
    std::printf("  log:       %s\n", (folder / "alice.log").c_str());
    std::printf("  control:   alice's http://127.0.0.1:%d/", alicesControlPort());
    if (options.second) std::printf(", bob's http://127.0.0.1:%d/", bobsControlPort());
    std::printf(" (docs/service.md, \"The control interface for a CRM\")\n");
    std::printf("  service:   %s\n", service.url("/").c_str());
    if (kamailio.running()) std::printf("  kamailio:  pid %d\n", int(kamailio.pid()));
    if (options.probe) std::printf("  probe:     %s answered in a wrong shape\n", options.probe->text().c_str());
    if (camera && camera->device)
        std::printf("  camera:    ONVIF at %s, picture %s\n", camera->device->probeTarget().c_str(),
                    camera->url.c_str());
    std::printf("  sign in as one of:\n");
    for (const auto& user : organisation.users())
        if (user.phone != demo::kGuestPhone)
            std::printf("    user %-6s password %s  (number %s)\n", user.name.c_str(), user.password.c_str(),
                        user.phone.c_str());
    std::printf("  alice's meeting key: %s (Start Meeting in her meeting panel opens it)\n", meetingKey.c_str());
    if (kamailio.running()) printSoftphoneAccounts(organisation);
    std::fflush(stdout);

    ::signal(SIGINT, forwardToClients);
    ::signal(SIGTERM, forwardToClients);
    ::signal(SIGHUP, forwardToClients);  // a closed terminal: the clients quit and the servers stop as usual
    int status = 0;
    {
        RegisterWatch watch(kamailio);
        Client alice, bob;
        std::function<void(pid_t)> toLeft, toRight;
        if (options.second) {
            toLeft = [](pid_t pid) { moveLoginWindow(pid, true); };
            toRight = [](pid_t pid) { moveLoginWindow(pid, false); };
        }
        start(alice, options.command, folder / "alice", folder / "alice.log", "alice", toLeft);
        if (options.second) start(bob, options.command, folder / "bob", folder / "bob.log", "bob", toRight);
        status = waitForExit(alice);
        if (options.second) {
            const int bobStatus = waitForExit(bob);
            if (status == 0) status = bobStatus;
        }
    }

    demo::keep(organisation, folder / "organisation.json");
    organisationOfTheDemo.reset();  // its servers stop before their sandbox goes
    testsupport::removeSandbox();
    std::printf("demo servers stopped; lumoro-phone exited with status %d\n", status);
    return status;
}
