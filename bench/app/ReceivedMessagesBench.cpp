// What received messages cost in resident memory: the application signed in
// from its login window as a user signs in (under an X server of its own,
// keys typed with xdotool; the test organisation, kamailio and a chat
// service on loopback) takes batches of 1,000 messages on its push
// socket; its resident memory after each batch gives the slope in kB per
// 1,000 messages over the later batches. Beside it, in the same run, a bare
// program (bare_message_receiver) takes the same messages over the same kind
// of socket from the same service and keeps nothing. Each batch holds short
// texts, 64 KiB texts, texts of invalid UTF-8 and messages of an unknown type.
//
//   app_received_messages_bench [batches]

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "benchsupport/Report.h"
#include "platform/core/Value.h"
#include "store/lumMessage.h"
#include "testsupport/ChatService.h"
#include "testsupport/Kamailio.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"
#include "testsupport/Xvfb.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kBatch = 1000;
constexpr const char* kAlice = "7881000001";
constexpr const char* kMarker = "7881000999";  // the sender of each batch's last message

double residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr);
    return 0;
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool waitUntil(const std::function<bool()>& condition, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// A frame as the chat service pushes a text from `from` to alice.
std::string frame(const std::string& from, const std::string& words, const std::string& localId,
                  const char* type = nullptr) {
    lumoro::lumMessage text = lumoro::lumMessage::initTextMessageWithContent(words);
    plat::Value value = plat::readJson(text.encodeToString().value()).value();
    value["message"]["fromuserid"] = from;
    value["message"]["touserid"] = kAlice;
    value["message"]["type"] = "friend";
    value["message"]["local_msg_id"] = localId;
    if (type) value["message"]["msg_type"] = type;
    value["im_type"] = 0;
    return plat::writeJson(value);
}

// Batch `number`: 1,000 messages from 50 colleagues, the last from the marker.
std::vector<std::string> batch(int number) {
    std::vector<std::string> frames;
    const std::string large(64 * 1024, 'y');
    for (int i = 0; i < kBatch - 1; ++i) {
        const std::string id = "b" + std::to_string(number) + "-" + std::to_string(i);
        const std::string from = "78810001" + std::to_string(10 + i % 50);
        if (i % 100 == 7)
            frames.push_back(frame(from, large, id));
        else if (i % 40 == 3)
            frames.push_back(frame(from, "bad \xff\xfe\xc3 text " + id, id));
        else if (i % 30 == 5)
            frames.push_back(frame(from, "of no known type " + id, id, "77"));
        else
            frames.push_back(frame(from, "message " + id + " with some words in it, as a colleague writes", id));
    }
    frames.push_back(frame(kMarker, "the end of batch " + std::to_string(number), "end-" + std::to_string(number)));
    return frames;
}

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
    fs::permissions(home / "run", fs::perms::owner_all);
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
    env.push_back("XDG_DATA_HOME=" + (home / ".local/share").string());
    env.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
    env.push_back("XDG_RUNTIME_DIR=" + (home / "run").string());
    env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home / "no-session-bus").string());
    return env;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

void end(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) != SIGTERM)
        std::fprintf(stderr, "process %d ended by signal %d\n", int(pid), WTERMSIG(status));
}

// Least-squares slope of `kilobytes` over batches, from the third on (the
// first two fill what any run fills once: pools, caches up to their bounds).
double slopePerBatch(const std::vector<double>& kilobytes) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 2; i < kilobytes.size(); ++i) {
        n += 1, sx += double(i), sy += kilobytes[i], sxx += double(i) * double(i), sxy += double(i) * kilobytes[i];
    }
    return n < 2 ? 0 : (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// The application's resident memory after each batch; empty when it did not
// sign in or lost a batch (then `why` says so).
std::vector<double> applicationFigures(const fs::path& home, testsupport::ChatService& chat, int batches,
                                       std::string& why) {
    testsupport::Xvfb x;
    if (!x.start()) {
        why = "no X server: " + x.error();
        return {};
    }
    testsupport::Kamailio kamailio;
    if (!kamailio.start()) {
        why = "kamailio: " + kamailio.error();
        return {};
    }
    testsupport::TestService service(testsupport::TestService::Scheme::Https);
    testsupport::OrganisationService organisation(service, {{"alice", "alice-pw", kAlice}},
                                                  testsupport::OrganisationRegistrar::of(kamailio));
    organisation.setInstantMessagingHost(chat.hostAndPort());
    std::vector<std::string> env = environmentFor(home);
    env.push_back("DISPLAY=" + x.display());
    env.push_back("QT_QPA_PLATFORM=xcb");
    plat::Value settings = organisation.settings();
    settings["control.port"] = 0;
    std::ofstream(home / ".config/Lumoro Phone/user-defaults.json") << plat::writeJson(settings);
    const fs::path log = home / "run.log";
    const pid_t pid = spawn({APP_PATH}, env, log);
    if (pid <= 0) {
        why = "lumoro-phone did not start";
        return {};
    }
    std::vector<double> figures;
    const fs::path store = home / ".local/share/Lumoro Phone/lumoro_mac.db";
    auto markers = [&] {
        const auto out = testsupport::runCommand("sqlite3 '" + store.string() +
                                                 "' \"select count(*) from MessagesTab where '" + kMarker +
                                                 "' in (Local_UUID, Remote_UUID, Partner_Contact)\" 2>/dev/null");
        return std::atoi(out.output.c_str());
    };
    auto typed = [&](const std::string& keys) { testsupport::runCommand(x.env() + "xdotool " + keys); };
    auto focused = [&] {
        const auto window = testsupport::runCommand(x.env() + "xdotool getwindowfocus getwindowname 2>/dev/null");
        return window.status == 0 && window.output.rfind("Lumoro Phone", 0) == 0;
    };
    if (!waitUntil([&] { return fileText(log).find("login window shown") != std::string::npos; }, 60) ||
        !waitUntil(focused, 30)) {
        why = "no login window with the keyboard: " + fileText(log);
    } else {
        for (const char* keys : {"type --delay 40 'alice'", "key Tab", "type --delay 40 'alice-pw'", "key Return"})
            typed(keys);
        if (!waitUntil([&] { return chat.openSockets(kAlice) > 0; }, 60)) {
            why = "the push socket never opened: " + fileText(log);
        } else {
            std::this_thread::sleep_for(std::chrono::seconds(2));  // the sign-in's own work settles
            figures.push_back(residentKilobytes(pid));
            for (int b = 0; b < batches && why.empty(); ++b) {
                for (const auto& f : batch(b)) chat.push(kAlice, f);
                if (!waitUntil([&] { return markers() == b + 1; }, 120))
                    why = "batch " + std::to_string(b) + " did not reach the store";
                figures.push_back(residentKilobytes(pid));
                std::fprintf(stderr, "application: batch %d, %.0f kB\n", b, figures.back());
            }
        }
    }
    end(pid);
    if (!why.empty()) figures.clear();
    return figures;
}

// The bare receiver's resident memory after each batch.
std::vector<double> bareFigures(const fs::path& folder, testsupport::ChatService& chat, int batches,
                                std::string& why) {
    fs::create_directories(folder);
    const fs::path log = folder / "bare.log";
    const std::string phone = "7881000888";
    const pid_t pid = spawn({BARE_RECEIVER_PATH, chat.socketUrl(phone, "bare"), chat.caFile().string()},
                            environmentFor(folder / "home"), log);
    std::vector<double> figures;
    if (pid <= 0 || !waitUntil([&] { return chat.openSockets(phone) > 0; }, 30)) {
        why = "the bare receiver did not connect: " + fileText(log);
    } else {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        figures.push_back(residentKilobytes(pid));
        for (int b = 0; b < batches && why.empty(); ++b) {
            for (const auto& f : batch(b)) chat.push(phone, f);
            const std::string last = "received " + std::to_string((b + 1) * kBatch) + "\n";
            if (!waitUntil([&] { return fileText(log).find(last) != std::string::npos; }, 120))
                why = "the bare receiver lost batch " + std::to_string(b);
            figures.push_back(residentKilobytes(pid));
            std::fprintf(stderr, "bare receiver: batch %d, %.0f kB\n", b, figures.back());
        }
    }
    end(pid);
    if (!why.empty()) figures.clear();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const int batches = argc > 1 ? std::max(4, std::atoi(argv[1])) : 8;
    char pattern[] = "/tmp/lumoro-received-bench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    testsupport::ChatService chat;
    std::string why;
    const std::vector<double> bare = bareFigures(root / "bare", chat, batches, why);
    const std::vector<double> ours = why.empty() ? applicationFigures(root / "app", chat, batches, why) : std::vector<double>{};
    fs::remove_all(root);
    if (!why.empty()) {
        std::fprintf(stderr, "app_received_messages_bench: %s\n", why.c_str());
        return 1;
    }
    for (size_t i = 0; i < ours.size(); ++i)
        std::printf("after %zu batches: application %.0f kB, bare receiver %.0f kB\n", i, ours[i], bare[i]);
    // A slope below 100 kB per 1,000 messages is what the allocator's and the
    // kernel's granularity leave even for a program that keeps nothing.
    const double oursSlope = slopePerBatch(ours), bareSlope = slopePerBatch(bare);
    benchsupport::report({"app.received_messages_rss_slope", oursSlope, "kB/1000 messages", std::max(bareSlope, 100.0),
                          "the bare receiver on the same socket (at least 100)", benchsupport::ratioAtMost(2)});
    benchsupport::report({"app.received_messages_rss_growth", ours.back() - ours.front(), "kB", bare.back() - bare.front(),
                          "the bare receiver's over the same batches", {}});
    return 0;
}
