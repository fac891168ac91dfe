// Prints, beside the bare Qt window measured in the same run (offscreen,
// medians of several launches, from just before the process is started until
// its first-frame line arrives):
//   - start to the login window's first frame with an empty HOME (the store
//     and its tables are created) and with a warm HOME (they exist), beside
//     the bare window drawing one line of text (the fonts' set-up, which
//     any window with text pays; watched beside the empty bare window);
//   - resident memory at the idle login window, one second after its first
//     frame, against the bare window's;
//   - start to exit of `lumoro-phone --version`: what loading the program and
//     its libraries costs before main() runs, the floor under the first two;
//   - resident memory at the idle main window, signed in through the control
//     interface's /login against the test organisation and kamailio on
//     loopback, one second after the main window was shown;
//   - watched only: the bare window's first frame and memory at rest while
//     it carries (LD_PRELOAD) every library our program loads, none of our
//     code run: the libraries' own share of the figures above; and its first
//     frame when that frame draws one line of text (--text): Qt's font
//     set-up, which the empty window never pays and any window with text does;
//     and the warm start beside the bare window doing both (carrying the
//     libraries and drawing the line): what our own code adds.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "benchsupport/Report.h"
#include "platform/core/Value.h"
#include "testsupport/FreePorts.h"
#include "testsupport/Kamailio.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/RawHttpConnection.h"
#include "testsupport/TestService.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Resident memory of a process in MB.
double residentMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

struct Launch {
    double firstFrameMs = -1;
    double residentMb = 0;
};

// Starts `argv` with `env`, waits for its "first-frame" line, optionally
// reads its memory after a rest, then ends it.
Launch launch(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool measureMemory) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    Launch result;
    if (rc != 0) {
        close(fds[0]);
        return result;
    }
    std::string seen;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
        seen.append(buffer, size_t(n));
        const size_t at = seen.find("first-frame");
        if (at != std::string::npos && seen.find('\n', at) != std::string::npos) {
            result.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
    }
    if (measureMemory) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        result.residentMb = residentMegabytes(pid);
    }
    kill(pid, SIGTERM);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return result;
}

// Milliseconds from just before `argv` is started until it has exited.
double runToExit(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    waitpid(pid, nullptr, 0);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The shared libraries the dynamic loader maps for `program` (its whole
// DT_NEEDED closure, as ldd lists it), less the loader itself.
std::vector<std::string> loadedLibraries(const char* program) {
    std::vector<std::string> libraries;
    const std::string command = std::string("LD_TRACE_LOADED_OBJECTS=1 '") + program + "' 2>/dev/null";
    FILE* listing = popen(command.c_str(), "r");
    if (!listing) return libraries;
    char line[1024];
    while (std::fgets(line, sizeof line, listing)) {
        const std::string text = line;
        const size_t arrow = text.find("=> /");
        if (arrow == std::string::npos) continue;
        const std::string path = text.substr(arrow + 3, text.find(" (", arrow) - arrow - 3);
        if (path.find("ld-linux") == std::string::npos) libraries.push_back(path);
    }
    pclose(listing);
    return libraries;
}

// `env` with LD_PRELOAD naming `libraries`: the bare window made to load and
// initialise what our program loads before main(), and nothing of ours.
std::vector<std::string> withPreloaded(std::vector<std::string> env, const std::vector<std::string>& libraries) {
    std::string preload = "LD_PRELOAD=";
    for (const auto& library : libraries) preload += library + ":";
    env.push_back(preload);
    return env;
}

// The environment with HOME and the XDG folders inside `home`.
std::vector<std::string> environmentFor(const fs::path& home) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        for (const char* own : {"HOME=", "XDG_", "QT_QPA_PLATFORM=", "DBUS_SESSION_BUS_ADDRESS="})
            if (entry.rfind(own, 0) == 0) goto skip;
        env.push_back(entry);
    skip:;
    }
    fs::create_directories(home / ".config/Lumoro Phone");
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    // A free control port, so the runs never wait for or disturb port 8000.
    std::ofstream(home / ".config/Lumoro Phone/user-defaults.json") << R"({"control.port": 0})";
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
    env.push_back("XDG_DATA_HOME=" + (home / ".local/share").string());
    env.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
    env.push_back("XDG_RUNTIME_DIR=" + (home / "run").string());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

// The whole of a file, empty when it cannot be read.
std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Polls `file` until it holds `fragment`, for at most `seconds`.
bool waitForText(const fs::path& file, const std::string& fragment, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        if (fileText(file).find(fragment) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Resident memory of the idle main window after a sign-in through the
// control interface (0 when the sign-in did not reach the main window).
double signedInResidentMegabytes(const fs::path& home, std::string& why) {
    testsupport::Kamailio kamailio;
    if (!kamailio.start()) {
        why = "kamailio: " + kamailio.error();
        return 0;
    }
    testsupport::TestService service(testsupport::TestService::Scheme::Https);
    testsupport::OrganisationService organisation(service, {{"alice", "alice-pw", "7881000001"}},
                                                  testsupport::OrganisationRegistrar::of(kamailio));
    std::vector<std::string> env = environmentFor(home);
    const int port = testsupport::freePort();
    plat::Value settings = organisation.settings();
    settings["control.port"] = port;
    std::ofstream(home / ".config/Lumoro Phone/user-defaults.json") << plat::writeJson(settings);

    const fs::path log = home / "run.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args{const_cast<char*>(APP_PATH), nullptr}, envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid;
    const int rc = posix_spawn(&pid, APP_PATH, &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        why = "lumoro-phone did not start";
        return 0;
    }
    double resident = 0;
    if (!waitForText(log, "control interface listening", 60)) {
        why = "no control interface: " + fileText(log);
    } else {
        testsupport::RawHttpConnection control(port);
        control.get("/login?userid=alice&password=alice-pw");
        if (!waitForText(log, "main window shown", 60)) {
            why = "the sign-in did not reach the main window: " + fileText(log);
        } else {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            resident = residentMegabytes(pid);
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return resident;
}

}  // namespace

int main() {
    const int runs = 9;
    char pattern[] = "/tmp/lumoro-app-bench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    const std::vector<std::string> bareEnv = environmentFor(root / "bare");
    const fs::path warm = root / "warm";
    const std::vector<std::string> warmEnv = environmentFor(warm);
    launch({APP_PATH, "--first-frame"}, warmEnv, false);  // makes the warm HOME's store

    const std::vector<std::string> libraries = loadedLibraries(APP_PATH);
    const std::vector<std::string> carryingEnv = withPreloaded(bareEnv, libraries);
    std::vector<double> bare, carrying, withText, carryingWithText, empty, warmed, loading, bareMemory, carryingMemory,
        appMemory;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(launch({BARE_WINDOW_PATH}, bareEnv, false).firstFrameMs);
        withText.push_back(launch({BARE_WINDOW_PATH, "--text"}, bareEnv, false).firstFrameMs);
        carrying.push_back(launch({BARE_WINDOW_PATH}, carryingEnv, false).firstFrameMs);
        carryingWithText.push_back(launch({BARE_WINDOW_PATH, "--text"}, carryingEnv, false).firstFrameMs);
        const fs::path fresh = root / ("empty-" + std::to_string(i));
        empty.push_back(launch({APP_PATH, "--first-frame"}, environmentFor(fresh), false).firstFrameMs);
        fs::remove_all(fresh);
        warmed.push_back(launch({APP_PATH, "--first-frame"}, warmEnv, false).firstFrameMs);
        loading.push_back(runToExit({APP_PATH, "--version"}, warmEnv));
    }
    for (int i = 0; i < 3; ++i) {
        bareMemory.push_back(launch({BARE_WINDOW_PATH, "--hold"}, bareEnv, true).residentMb);
        carryingMemory.push_back(launch({BARE_WINDOW_PATH, "--hold"}, carryingEnv, true).residentMb);
        appMemory.push_back(launch({APP_PATH, "--first-frame"}, warmEnv, true).residentMb);
    }
    std::vector<double> signedInMemory;
    std::string why;
    for (int i = 0; i < 3 && why.empty(); ++i)
        signedInMemory.push_back(signedInResidentMegabytes(root / ("signed-in-" + std::to_string(i)), why));
    if (!why.empty()) std::fprintf(stderr, "signed-in figure: %s\n", why.c_str());
    const double b = median(bare), m = median(bareMemory);
    std::printf("start to first frame, median of %d (offscreen); memory at rest, median of 3\n", runs);
    const char* bareWindow = "a bare Qt window";
    // The login window draws text, and the fonts' set-up alone (fontconfig
    // reading its configuration, about 25M instructions) takes the bare
    // window to about 1.4 times its start: the figures beside the bare window
    // drawing one line of text carry the target, those beside the empty one
    // are watched.
    const double t = median(withText);
    const char* textWindow = "a bare Qt window drawing a line of text";
    benchsupport::report({"app.first_frame_empty_home_beside_a_text_line", median(empty), "ms", t, textWindow,
                          benchsupport::ratioAtMost(1.5)});
    benchsupport::report({"app.first_frame_warm_home_beside_a_text_line", median(warmed), "ms", t, textWindow,
                          benchsupport::ratioAtMost(1.5)});
    benchsupport::report({"app.first_frame_empty_home", median(empty), "ms", b, bareWindow, {}});
    benchsupport::report({"app.first_frame_warm_home", median(warmed), "ms", b, bareWindow, {}});
    benchsupport::report({"app.idle_login_window_rss", median(appMemory), "MB", m, "a bare Qt window at rest",
                          benchsupport::ratioAtMost(2)});
    if (why.empty())
        benchsupport::report({"app.idle_main_window_rss", median(signedInMemory), "MB", m, "a bare Qt window at rest",
                              benchsupport::ratioAtMost(3)});
    // Only watched: the part of the first two that comes before main().
    benchsupport::report({"app.loading_before_main", median(loading), "ms", b, bareWindow, {}});
    // Only watched: the bare window carrying the libraries our program loads
    // (loaded and initialised before its main(), none of our code run), so
    // the libraries' own share of the figures above shows beside ours.
    std::printf("the bare window carrying our program's %zu libraries\n", libraries.size());
    benchsupport::report({"app.bare_window_with_our_libraries_first_frame", median(carrying), "ms", b, bareWindow, {}});
    benchsupport::report({"app.bare_window_with_our_libraries_rss", median(carryingMemory), "MB", m,
                          "a bare Qt window at rest", {}});
    // Only watched: the bare window drawing one line of text in its first
    // frame beside the empty one, Qt's font set-up that the login window's
    // texts need too.
    benchsupport::report({"app.bare_window_with_a_text_line_first_frame", t, "ms", b, bareWindow, {}});
    // Only watched: the warm start beside the bare window carrying our
    // libraries and drawing its line of text, the outside costs above
    // together; the ratio is our own code's share.
    benchsupport::report({"app.first_frame_warm_home_beside_libraries_and_text", median(warmed), "ms",
                          median(carryingWithText), "a bare Qt window carrying our libraries, drawing a line of text",
                          {}});
    fs::remove_all(root);
    return 0;
}
