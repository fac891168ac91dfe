/*
 * Starts the phone program in a private HOME on a private X server, types alice's credentials into
 * its login window, and reports success once the chat service sees her push socket and the
 * registrar holds a binding for her. The environment is prepared first, because that creates the
 * folders the settings file and log are written to. Control then passes through the log, which
 * tells when the window is up and which control port was taken. The demo variant follows the same
 * path with the organisation's peers in place of its own.
 */
#include "SignedInApplication.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "Organisation.h"
#include "benchsupport/ResidentMemory.h"
#include "platform/core/Value.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestEnvironment.h"

extern char** environ;

namespace benchapp {

namespace fs = std::filesystem;

// Besides building the list, this creates the folders on disk. DISPLAY is dropped without a
// replacement, so a caller that wants a window adds its own. "HOME=" matches that one variable,
// while "XDG_" removes the whole family.
std::vector<std::string> environmentFor(const fs::path& home) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool own = false;
        for (const char* prefix : {"HOME=", "XDG_", "QT_QPA_PLATFORM=", "DISPLAY=", "DBUS_SESSION_BUS_ADDRESS="})
            own = own || entry.rfind(prefix, 0) == 0;
        if (!own) env.push_back(entry);
    }
    fs::create_directories(home / ".config/Lumoro Phone");
    fs::create_directories(home / "run");
    // Owner-only access (0700) is what the XDG specification demands of a runtime directory.
    fs::permissions(home / "run", fs::perms::owner_all);
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
    env.push_back("XDG_DATA_HOME=" + (home / ".local/share").string());
    env.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
    env.push_back("XDG_RUNTIME_DIR=" + (home / "run").string());
    // Nothing here creates this socket, so the program finds no session bus instead of reaching
    // the desktop's.
    env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home / "no-session-bus").string());
    return env;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Duplicating descriptor 1 after it is opened gives both streams one file offset, so errors
    // and output interleave instead of overwriting each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    // There is no PATH search, so the first argument must be a path. The pointer arrays borrow the
    // callers' strings, which outlive this call.
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

void end(pid_t pid) {
    // kill() with 0 or -1 would signal the caller's process group or every process it may signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) != SIGTERM)
        std::fprintf(stderr, "process %d ended by signal %d\n", int(pid), WTERMSIG(status));
}

SignedInApplication::SignedInApplication(fs::path home, testsupport::ChatService& chat)
    : home_(std::move(home)), chat_(chat) {}

SignedInApplication::SignedInApplication(fs::path home, demo::Organisation& organisation)
    : home_(std::move(home)), chat_(organisation.organisation->chat()), demo_(&organisation),
      registrar_(&organisation.kamailio), web_(&organisation.service) {}

// The process is ended in the body, before the members are destroyed, so its X server and peers
// outlast it.
SignedInApplication::~SignedInApplication() { end(pid_); }

fs::path SignedInApplication::store() const { return home_ / ".local/share/Lumoro Phone/lumoro_mac.db"; }

// waitpid answers 0 while the child runs, its pid once when it has exited, and -1 afterwards, so
// false stays false.
bool SignedInApplication::running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

std::optional<plat::Value> SignedInApplication::ownOrganisation() {
    // The comma operator stores the message, then yields the empty result; the other failure
    // returns work alike.
    if (!kamailio_.start()) return error_ = "kamailio: " + kamailio_.error(), std::nullopt;
    organisation_ = std::make_unique<testsupport::OrganisationService>(
        service_, std::vector<testsupport::OrganisationUser>{{"alice", "alice-pw", kAlice}},
        testsupport::OrganisationRegistrar::of(kamailio_));
    organisation_->setInstantMessagingHost(chat_.hostAndPort());
    return organisation_->settings();
}

bool SignedInApplication::start() {
    if (!x_.start()) return error_ = "no X server: " + x_.error(), false;
    std::optional<plat::Value> settings = demo_ ? std::optional<plat::Value>(demo_->settings()) : ownOrganisation();
    if (!settings) return false;
    std::vector<std::string> env = environmentFor(home_);
    env.push_back("DISPLAY=" + x_.display());
    env.push_back("QT_QPA_PLATFORM=xcb");
    (*settings)["control.port"] = 0;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program starts.
    std::ofstream(home_ / ".config/Lumoro Phone/user-defaults.json") << plat::writeJson(*settings);
    const char* other = std::getenv("LUMORO_BENCH_APP");
    pid_ = spawn({other && *other ? other : APP_PATH}, env, home_ / "run.log");
    if (pid_ <= 0) return error_ = "lumoro-phone did not start", false;
    auto typed = [&](const std::string& keys) { testsupport::runCommand(x_.env() + "xdotool " + keys); };
    auto focused = [&] {
        const auto window = testsupport::runCommand(x_.env() + "xdotool getwindowfocus getwindowname 2>/dev/null");
        return window.status == 0 && window.output.rfind("Lumoro Phone", 0) == 0;
    };
    // xdotool's keys go to whichever window has the focus, so a window that is merely shown is not
    // enough.
    if (!testsupport::waitFor([&] { return log().find("login window shown") != std::string::npos; }, 60) ||
        !testsupport::waitFor(focused, 30))
        return error_ = "no login window with the keyboard: " + log(), false;
    const std::string listening = "control interface listening on 127.0.0.1:";
    const std::string text = log();
    if (const size_t at = text.find(listening); at != std::string::npos)
        controlPort_ = std::atoi(text.c_str() + at + listening.size());
    for (const char* keys : {"type --delay 40 'alice'", "key Tab", "type --delay 40 'alice-pw'", "key Return"})
        typed(keys);
    if (!testsupport::waitFor([&] { return chat_.openSockets(kAlice) > 0; }, 60))
        return error_ = "the push socket never opened: " + log(), false;
    if (!testsupport::waitFor([&] { return !registrar_->bindings(kAlice).empty(); }, 60))
        return error_ = "alice never registered: " + log(), false;
    return true;
}

SignedInOnTheDemo::SignedInOnTheDemo()
    : organisation_(std::make_unique<demo::Organisation>(demo::Organisation::Options{
          .passwords = {{"alice", "alice-pw"}}, .firstRun = false, .meetingEngine = {}, .camera = false, .groupsFile = {}})) {}

// The application points into the organisation and writes under the temporary folder, so it goes
// first.
SignedInOnTheDemo::~SignedInOnTheDemo() { app_.reset(); }

bool SignedInOnTheDemo::start() {
    organisation_->start();
    if (!organisation_->hasRegistrar()) return error_ = "no registrar: " + organisation_->kamailio.error(), false;
    app_ = std::make_unique<SignedInApplication>(root_ / "alice", *organisation_);
    if (!app_->start()) return error_ = app_->error(), false;
    if (app_->controlPort() <= 0) return error_ = "no control port: " + app_->log(), false;
    return true;
}

}  // namespace benchapp
