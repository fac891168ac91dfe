#pragma once
// What the process tests share: a private HOME with its XDG folders, one run
// of the built program in a process group of its own (its output in a file),
// and the fixture with its own X server, window lookups through xdotool and
// the sign-in as alice.

#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ChatStoreFiles.h"
#include "ScreenPixels.h"
#include "Screenshots.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Value.h"
#include "foundation/DataEncoding.h"
#include "store/SettingsArchiver.h"
#include "store/lumMessage.h"
#include "testsupport/Baresip.h"
#include "testsupport/ChatService.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/FreePorts.h"
#include "testsupport/Kamailio.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"
#include "testsupport/VideoEnginePeer.h"
#include "testsupport/WindowGeometry.h"
#include "testsupport/WindowManager.h"
#include "testsupport/Xvfb.h"

namespace apptest {

namespace fs = std::filesystem;

inline bool hasTool(const std::string& program) { return !testsupport::ChildProcess::find(program).empty(); }

// Two neighbouring TCP ports free on loopback: a demo's control ports
// (alice's and bob's). They are drawn below the kernel's range of ephemeral
// ports: a port the kernel handed out once (bind to 0) it hands to the next
// program that asks, or to an outgoing connection's end, before the demo's
// client listens on it, and the client then shows its taken-port alert over
// the sign-in.
inline int freeControlPortPair() {
    int ephemeralLow = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> ephemeralLow;
    const int low = 10000, high = std::max(low + 2, std::min(ephemeralLow, 65535) - 2);
    static std::mt19937 pick{std::random_device{}()};
    std::uniform_int_distribution<int> within(low, high - 1);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = within(pick);
        if (testsupport::tcpPortFree("127.0.0.1", uint16_t(port)) && testsupport::tcpPortFree("127.0.0.1", uint16_t(port + 1)))
            return port;
    }
    return 0;
}

// A private HOME with its XDG folders, as a fresh account has.
struct Home {
    testsupport::TempDir dir;
    fs::path runtime = dir / "run";
    Home() {
        for (const char* sub : {".config", ".local/share", ".cache"}) fs::create_directories(dir / sub);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
    }
    void setting(const std::string& json) {
        fs::create_directories(dir / ".config/Lumoro Phone");
        std::ofstream(dir / ".config/Lumoro Phone/user-defaults.json") << json;
    }
};

// One run of a program with that HOME and display, in a process group of
// its own that goes with the object (and with the test program, however it
// ends); its output goes to a file.
class AppRun {
public:
    // `extraEnvironment` ("NAME=value") comes last and may replace the entries above (PATH, say).
    AppRun(const std::string& program, std::vector<std::string> args, const Home& home, const std::string& display,
        const std::string& runtime = {}, const std::vector<std::string>& extraEnvironment = {}) {
        testsupport::ProcessSpec spec;
        spec.argv = {program};
        for (auto& arg : args) spec.argv.push_back(std::move(arg));
        spec.environment = {
            "HOME=" + home.dir.path().string(),
            "XDG_CONFIG_HOME=" + (home.dir / ".config").string(),
            "XDG_DATA_HOME=" + (home.dir / ".local/share").string(),
            "XDG_CACHE_HOME=" + (home.dir / ".cache").string(),
            // The test program's own would otherwise be inherited.
            "XDG_DOWNLOAD_DIR=" + (home.dir / "Downloads").string(),
            "XDG_RUNTIME_DIR=" + (runtime.empty() ? home.runtime.string() : runtime),
            "DISPLAY=" + display,
            "QT_QPA_PLATFORM=xcb",
            // No session bus: an address nothing listens on (an empty one
            // would let the bus library start a bus of its own).
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home.dir / "no-session-bus").string(),
            // A demo's clients take free control ports, not 8000 and 8001,
            // which another run may hold (the taken port's alert would stand
            // over the sign-in); a test that needs given ports names them.
            "LUMORO_DEMO_CONTROL_PORT=" + std::to_string(freeControlPortPair()),
        };
        for (const auto& entry : extraEnvironment) spec.environment.push_back(entry);
        spec.logFile = home.dir / ("run-" + std::to_string(++counter_) + ".log");
        if (!process_.start(spec, error_)) ADD_FAILURE() << program << " did not start: " << error_;
    }

    // A run still going at the end is stopped with SIGTERM and must end
    // with 0; one that ended by a signal the test did not send fails the
    // test (a crash at exit shows here).
    ~AppRun() {
        if (process_.running()) {
            stop();
        } else if (const auto code = process_.exitCode(); code && *code < 0 && !killedOnPurpose_ && !reported_) {
            ADD_FAILURE() << "the program ended by a signal\n" << logTail();
        }
    }
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    std::string log() const { return process_.log(); }
    bool waitForLog(const std::string& fragment, double seconds = 20) {
        return process_.waitUntil([&] { return log().find(fragment) != std::string::npos; }, seconds);
    }
    // The exit code once the program has ended by itself (-1 after a
    // signal); nothing when it did not end in time.
    std::optional<int> wait(double seconds = 20) { return process_.waitForExit(seconds); }
    // Sends `signal` and answers the exit code (-1 when the signal ended it).
    // After SIGKILL the test expects the signal; after any other, anything
    // but 0 fails the test.
    std::optional<int> stop(int signal = SIGTERM) {
        const bool wasRunning = process_.running();
        killedOnPurpose_ = killedOnPurpose_ || signal == SIGKILL;
        process_.stop(std::chrono::seconds(20), signal);
        const auto code = process_.exitCode();
        if (wasRunning && signal != SIGKILL && code != 0) {
            reported_ = true;
            ADD_FAILURE() << "the program did not end with 0 after signal " << signal << " (code "
                          << (code ? std::to_string(*code) : "none") << ")\n" << logTail();
        }
        return code;
    }
    // Sends `signal` to the program alone and returns at once.
    void signal(int signal) const { ::kill(process_.pid(), signal); }
    pid_t pid() const { return process_.pid(); }
    // The control interface's port, from the log (0 before it listens).
    int controlPort() const {
        std::smatch m;
        const std::string text = log();
        if (!std::regex_search(text, m, std::regex("control interface listening on 127\\.0\\.0\\.1:(\\d+)"))) return 0;
        return std::stoi(m[1]);
    }

private:
    std::string logTail() const {
        const std::string text = log();
        return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
    }

    static inline int counter_ = 0;
    testsupport::ChildProcess process_;
    std::string error_;
    bool killedOnPurpose_ = false;
    bool reported_ = false;
};

// The run's store file, and one value (or row of values, space-separated)
// read from it with sqlite3.
inline fs::path storeFile(const Home& home) { return home.dir / ".local/share/Lumoro Phone/lumoro_mac.db"; }
inline std::string storeQuery(const Home& home, const std::string& sql) {
    std::string text =
        testsupport::runCommand("sqlite3 -separator ' ' '" + storeFile(home).string() + "' \"" + sql + "\"").output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The composer bar's heights, as the program tells each change of it.
inline std::vector<int> composerHeights(const std::string& log) {
    static const std::regex line("the composer bar is now ([0-9]+) high");
    std::vector<int> heights;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        heights.push_back(std::stoi((*it)[1].str()));
    return heights;
}

// A text from `from` to `to` as the chat service pushes it ("friend", with
// its own local id; a create time of 0 keeps the message's own).
inline std::string pushedText(const std::string& from, const std::string& to, const std::string& words,
                              const std::string& localId, int64_t createTime = 0) {
    lumoro::lumMessage text = lumoro::lumMessage::initTextMessageWithContent(words);
    if (createTime != 0) text.mCreateTime = createTime;
    plat::Value frame = plat::readJson(text.encodeToString().value()).value();
    frame["message"]["fromuserid"] = from;
    frame["message"]["touserid"] = to;
    frame["message"]["type"] = "friend";
    frame["message"]["local_msg_id"] = localId;
    frame["im_type"] = 0;
    return plat::writeJson(frame);
}

// The conversations list's row showing `name`, by the order the list last logged.
inline std::optional<int> loggedRowOf(const std::string& log, const std::string& name) {
    const std::string marker = "dialog list shows ";
    const size_t at = log.rfind(marker);
    if (at == std::string::npos) return std::nullopt;
    const size_t colon = log.find(": ", at), end = log.find('\n', at);
    if (colon == std::string::npos || colon > end) return std::nullopt;
    std::istringstream rows(log.substr(colon + 2, end - colon - 2));
    int index = 0;
    for (std::string row; std::getline(rows, row, ','); ++index) {
        while (!row.empty() && row.front() == ' ') row.erase(row.begin());
        if (row.rfind(name, 0) == 0) return index;
    }
    return std::nullopt;
}

// A point the program logged, from the main window's bottom left.
inline std::optional<std::pair<int, int>> loggedPoint(const std::string& log, const std::string& before) {
    std::smatch found;
    if (!std::regex_search(log, found, std::regex(before + " at ([0-9]+),([0-9]+)"))) return std::nullopt;
    return std::make_pair(std::stoi(found[1].str()), std::stoi(found[2].str()));
}

// The first row of the conversations list, from the main window's top-left corner.
inline constexpr std::pair<int, int> kFirstConversationRow{120, 120};
// The action button at the right end of a conversation's navigation bar,
// from the main window's top right.
inline constexpr std::pair<int, int> kActionButtonFromTopRight{45, 85};
inline constexpr int kConversationRowHeight = 66;
// The tab strip along the left pane's bottom, in points from the main
// window's left and bottom edges: four cells of the 278-point strip.
inline constexpr int kTabStripFromBottom = 29;
inline constexpr int kCallsTabX = 174;    // the third cell
inline constexpr int kAccountTabX = 243;  // the last
// From the main window's top left: the left column's compose button, the
// compose menu's "New Conference", the picker's first check button and the
// bar's Done button (from the window's right edge).
inline constexpr int kComposeMenuButtonX = 250, kComposeMenuButtonY = 86;
// The first title of the menu bar (the application's menu), from the
// window's top left; its last entry is Quit, the one above Log Out.
inline constexpr int kApplicationMenuX = 25;
inline constexpr int kApplicationMenuY = 10;
inline constexpr int kNewConferenceItemX = 250, kNewConferenceItemY = 175 - 36;
inline constexpr int kPickerFirstCheckX = 280 + 120, kPickerFirstCheckY = 110 + 50 + 25, kPickerRowSpacing = 50;
inline constexpr int kComposeDoneFromRight = 47, kComposeDoneY = 85;

// The text of a post to the chat service: its "message" is the Base64 of
// the wire message, whose "msg_content" is the Base64 of the text; `to` is
// its "group_uuid".
struct PostedText {
    std::string to, text, wire;
};
inline std::optional<PostedText> postedText(const testsupport::ChatService::Post& post) {
    if (!post.json.is_object() || !post.json.value("message", plat::Value()).is_string()) return std::nullopt;
    const std::string wire =
        lumoro::textFromBase64String(post.json.at("message").get<std::string>()).value_or("");
    const auto message = plat::readJson(wire);
    if (!message || !message->is_object() || !message->value("message", plat::Value()).is_object()) return std::nullopt;
    const plat::Value content = message->at("message").value("msg_content", plat::Value());
    PostedText posted;
    posted.to = post.json.value("group_uuid", plat::Value("")).is_string() ? post.json.value("group_uuid", "") : "";
    posted.wire = wire;
    if (content.is_string()) posted.text = lumoro::textFromBase64String(content.get<std::string>()).value_or("");
    return posted;
}

// The texts posted to `to` so far (other posts, such as the login notice, left out).
inline std::vector<PostedText> postedTextsTo(const testsupport::ChatService& chat, const std::string& to) {
    std::vector<PostedText> texts;
    for (const auto& post : chat.posts())
        if (const auto text = postedText(post); text && text->to == to) texts.push_back(*text);
    return texts;
}

// A user of the company directory's reply, reached at `phone`.
inline plat::Value directoryUser(int id, const std::string& phone, const std::string& first, const std::string& last) {
    plat::Value entry{{"phoneLabel", "lumorophone"}, {"phoneNumber", phone}};
    return {{"id", id}, {"userid", phone}, {"firstname", first}, {"lastname", last},
            {"contactinfo", {{"Phone", plat::Value::array({entry})}}}};
}

// The company directory's reply with alice, bob and carol.
inline plat::Value aliceBobAndCarol() {
    return {{"response",
             {{"users", plat::Value::array({directoryUser(1, "7881000001", "Alice", "Able"),
                                            directoryUser(2, "7881000002", "Bob", "Builder"),
                                            directoryUser(3, "7881000003", "Carol", "Cook")})}}}};
}

// Bob's picture: one colour nothing else on the screen has.
inline constexpr int kPictureRed = 23, kPictureGreen = 171, kPictureBlue = 97;

inline std::string pictureBytes(const fs::path& folder) {
    const fs::path file = folder / "bob-picture.png";
    plat::Image::filled({50, 50}, plat::Color::rgb255(kPictureRed, kPictureGreen, kPictureBlue, 1))->writePNG(file);
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline plat::Value directoryWithPictures() {
    plat::Value bob = directoryUser(2, "7881000002", "Bob", "Builder");
    bob["headimage"] = "pics/bob.png";
    plat::Value carol = directoryUser(3, "7881000003", "Carol", "Cook");
    carol["headimage"] = "pics/carol.png";
    return {{"response",
             {{"users", plat::Value::array({directoryUser(1, "7881000001", "Alice", "Able"), bob, carol})}}}};
}

// The service serves bob's picture at the directory's "pics/bob.png".
inline void serveBobsPicture(testsupport::TestService& service, const Home& home) {
    service.reply("GET", "/web/pics/bob.png", testsupport::Reply::text(pictureBytes(home.dir.path()), "image/png"));
}

// Alice's organisation for a signed-in run: kamailio as its registrar and
// the test service over HTTPS, and on request a chat service of its own as
// the messaging host. A test adds users or a directory to `organisation`
// between `start` and the program's run.
struct AliceOrganisation {
    explicit AliceOrganisation(bool withChatService = false) : AliceOrganisation(withChatService, nullptr) {}
    // Provisioning kamailio's TLS proxy, which shows this certificate, first
    // and its UDP proxy after it.
    AliceOrganisation(bool withChatService, const testsupport::TestCertificate& tlsCertificate)
        : AliceOrganisation(withChatService, &tlsCertificate) {}
    bool start() {
        if (!kamailio.start()) return false;
        auto registrar = testsupport::OrganisationRegistrar::of(kamailio);
        if (offersTls) {
            registrar.transport = "TLS";
            registrar.port = kamailio.tlsPort();
            registrar.alsoOffered = {{"127.0.0.1", kamailio.udpPort(), "UDP"}};
        }
        organisation.emplace(service, users, registrar);
        if (chat) organisation->setInstantMessagingHost(chat->hostAndPort());
        return true;
    }
    // A colleague on baresip, registered through the same kamailio.
    testsupport::Baresip::Options colleague(const std::string& user = "7881000002") const {
        return {.user = user, .registrar = kamailio.registrar("udp"), .domain = kamailio.domain(),
                .password = kamailio.password(), .autoAnswer = false};
    }

    // Alice, and any other users added before `start`.
    std::vector<testsupport::OrganisationUser> users{{"alice", "alice-pw", "7881000001"}};
    testsupport::Kamailio kamailio;
    testsupport::TestService service{testsupport::TestService::Scheme::Https};
    std::optional<testsupport::ChatService> chat;
    std::optional<testsupport::OrganisationService> organisation;

private:
    AliceOrganisation(bool withChatService, const testsupport::TestCertificate* tlsCertificate)
        : kamailio(testsupport::Kamailio::Options{.tlsCertificate = tlsCertificate}), offersTls(tlsCertificate) {
        if (withChatService) chat.emplace();
    }
    bool offersTls = false;
};

inline size_t position(const std::string& text, const std::string& fragment) {
    const size_t at = text.find(fragment);
    return at == std::string::npos ? text.size() : at;
}

// X, Y, width and height from xdotool's `getwindowgeometry --shell` output.
inline std::optional<std::array<int, 4>> geometryOf(const std::string& shellOutput) {
    std::smatch m;
    const std::regex fields("X=(-?\\d+)\\s+Y=(-?\\d+)\\s+WIDTH=(\\d+)\\s+HEIGHT=(\\d+)");
    if (!std::regex_search(shellOutput, m, fields)) return std::nullopt;
    return std::array<int, 4>{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
}

// The ids of the shown windows that an xdotool search names (its words after "search --onlyvisible").
inline std::vector<std::string> shownWindowIds(const testsupport::Xvfb& screen, const std::string& search) {
    return testsupport::windowIdsFound(screen.display(), "--onlyvisible " + search);
}

// The id of a shown window of exactly that size on that screen, of any
// title or class (popovers and the video engine's window have none of the
// main window's); empty when none.
inline std::string shownWindowIdOfSize(const testsupport::Xvfb& screen, int width, int height) {
    for (const std::string& id : shownWindowIds(screen, "--class '.'")) {
        const auto g = testsupport::windowGeometryOf(screen.display(), id);
        if (g && (*g)[2] == width && (*g)[3] == height) return id;
    }
    return {};
}
// Its geometry.
inline std::optional<std::array<int, 4>> shownWindowOfSizeOn(const testsupport::Xvfb& screen, int width, int height) {
    const std::string id = shownWindowIdOfSize(screen, width, height);
    return id.empty() ? std::nullopt : testsupport::windowGeometryOf(screen.display(), id);
}

// The program on a screen of its own, under a window manager as on a user's
// desktop (focus hand-over, stacking, the manager's close); see underWindowManager().
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::Xvfb::available() || !hasTool("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        ASSERT_TRUE(x.start()) << x.error();
        if (!underWindowManager()) return;
        if (!testsupport::WindowManager::available()) GTEST_SKIP() << "openbox, xprop or wmctrl is not installed";
        ASSERT_TRUE(wm.start(x.display(), frames())) << wm.error();
    }
    // The application menu's entry `upPresses` above its end (1: Quit,
    // 2: Log Out), chosen with the keyboard once a click has opened it.
    void chooseFromApplicationMenu(int upPresses) const {
        std::string id;
        const auto window = largestWindow(&id);
        ASSERT_TRUE(window);
        // The call window may lie over the menu bar, and the menu's commands
        // other than Quit wait for the main window to be key.
        raiseWindow(id);
        xdotool("windowfocus --sync " + id);
        const size_t shown = shownWindows();
        ASSERT_TRUE(testsupport::waitFor([&] {
            clickInWindow(*window, kApplicationMenuX, kApplicationMenuY);
            return testsupport::waitFor([&] { return shownWindows() > shown; }, 2);
        }, 15)) << "the application menu never opened";
        for (int i = 0; i < upPresses; ++i) xdotool("key Up");
        xdotool("key Return");
    }

    // Takes away the shown alert of that title as its user does: its window
    // to the front, then Return on its default button. True once it went.
    // The alert must show first: the program logs its cause before the
    // window maps, and an alert not yet mapped counted as gone, which left
    // it up over the next step on a loaded machine.
    bool dismissAlert(const std::string& title) const {
        if (!testsupport::waitFor([&] { return !shownWindowIds(x, "--name '^" + title + "$'").empty(); }, 20)) return false;
        return testsupport::waitFor([&] {
            const auto ids = shownWindowIds(x, "--name '^" + title + "$'");
            if (ids.empty()) return true;
            raiseWindow(ids.front());
            xdotool("windowfocus --sync " + ids.front());
            xdotool("key Return");
            return testsupport::waitFor([&] { return shownWindowIds(x, "--name '^" + title + "$'").empty(); }, 2);
        }, 20);
    }
    // Brings the window to the front: through the manager when there is one
    // (a client raised inside its frame stays where its frame is), else by itself.
    void raiseWindow(const std::string& id) const {
        if (underWindowManager()) wm.activate(id);
        else xdotool("windowraise " + id);
    }
    size_t shownWindows() const {
        return shownWindowIds(x, "--class '.'").size();
    }

    // The login or main window: the largest of the program's (the call
    // window and the prompt are smaller).
    std::optional<std::array<int, 4>> largestWindow(std::string* windowId) const {
        std::optional<std::array<int, 4>> largest;
        testsupport::waitFor([&] {
            for (const std::string& id : shownWindowIds(x, "--name '^Lumoro Phone$'")) {
                const auto g = testsupport::windowGeometryOf(x.display(), id);
                if (!g || (largest && (*g)[2] * (*g)[3] <= (*largest)[2] * (*largest)[3])) continue;
                largest = g;
                *windowId = id;
            }
            return largest.has_value();
        }, 15);
        return largest;
    }

    // The users the compose picker lists: the directory's but the signed-in one.
    virtual int pickerUsers() const { return 2; }
    // A test that needs the bare X server overrides this, saying why.
    virtual bool underWindowManager() const { return true; }
    // The process tests check places to the pixel, so their frames draw
    // nothing; the journeys' frames are drawn, as a user's are.
    virtual testsupport::WindowManager::Frames frames() const { return testsupport::WindowManager::Frames::None; }
    std::string shots() const { return apptest::screenshotFolder().string(); }
    // The geometry of the shown window of that title, as the X server has it.
    // A window that closes between the search and the look-up gives no geometry: search again.
    std::optional<std::array<int, 4>> windowGeometry(const std::string& title = "^Lumoro Phone$") const {
        std::optional<std::array<int, 4>> found;
        testsupport::waitFor([&] {
            const auto ids = shownWindowIds(x, "--name '" + title + "'");
            return !ids.empty() && (found = testsupport::windowGeometryOf(x.display(), ids.front())).has_value();
        }, 15);
        return found;
    }
    // The geometries of every shown window of that title.
    std::vector<std::array<int, 4>> windowGeometries(const std::string& title = "^Lumoro Phone$") const {
        std::vector<std::array<int, 4>> geometries;
        for (const std::string& id : shownWindowIds(x, "--name '" + title + "'"))
            if (const auto g = testsupport::windowGeometryOf(x.display(), id)) geometries.push_back(*g);
        return geometries;
    }
    // A shown window of exactly that size, of any title or class (popovers
    // and the video engine's window have none of the main window's).
    std::optional<std::array<int, 4>> shownWindowOfSize(int width, int height) const {
        return shownWindowOfSizeOn(x, width, height);
    }
    bool showsWindowOfSize(int width, int height = -1) const {
        for (const auto& g : windowGeometries())
            if (g[2] == width && (height < 0 || g[3] == height)) return true;
        return false;
    }
    // Presses a key on the 250 by 150 incoming-call prompt once the prompt
    // holds the keyboard: shown is not yet focused on a loaded machine.
    bool pressOnThePrompt(const std::string& key) const {
        const bool focused = testsupport::waitFor([&] {
            const auto g = testsupport::focusedGeometryOn(x.display());
            return g && (*g)[2] == 250 && (*g)[3] == 150;
        }, 20);
        testsupport::runCommand(x.env() + "xdotool key " + key);
        return focused;
    }
    bool answerThePromptWithReturn() const { return pressOnThePrompt("Return"); }
    // A colleague's video call to alice: a conference engine process of ours (its camera a solid orange,
    // one video line) registered as `user` calls her through kamailio; she answers with video on the
    // prompt (Return) once it shows.
    void colleagueCallsAliceWithVideo(AliceOrganisation& org, AppRun& app, testsupport::VideoEnginePeer& far,
                                      const std::string& user) const {
        const testsupport::Baresip::Options colleague = org.colleague(user);
        ASSERT_TRUE(far.start({"sip", "--user", colleague.user, "--password", colleague.password, "--domain",
                               colleague.domain, "--registrar", colleague.registrar, "--proxy",
                               org.kamailio.proxy("udp"), "--call", "sip:7881000001@" + colleague.domain, "--colour",
                               "0xE08020", "--video-lines", "1", "--seconds", "120"}))
            << far.error();
        ASSERT_TRUE(testsupport::waitFor([&] { return showsWindowOfSize(250, 150); }, 30)) << far.output() << app.log();
        ASSERT_TRUE(answerThePromptWithReturn()) << "the prompt never took the keyboard";
        ASSERT_TRUE(far.waitForOutput("CONFIRMED", 20)) << far.output() << app.log();
    }
    // Points the HOME at the organisation's service, with a free control port.
    // With a list of test cameras ({"name": ..., "pattern": an FFmpeg lavfi source}), when given.
    static void useOrganisation(Home& home, const testsupport::OrganisationService& organisation,
                                const plat::Value& cameras = nullptr) {
        plat::Value settings = organisation.settings();
        settings["control.port"] = 0;
        if (!cameras.is_null()) settings["VideoVirtualCameras"] = cameras;
        home.setting(plat::writeJson(settings));
    }
    // The same, its HTTPS and SIP clients trusting the test service's CA and
    // `sipCaPem` (the CA of the organisation's TLS proxy) through one CA file.
    static void useOrganisationTrusting(Home& home, const testsupport::OrganisationService& organisation,
                                        const testsupport::TestService& service, const std::string& sipCaPem) {
        const fs::path bundle = home.dir / "trusted.pem";
        std::ofstream(bundle) << testsupport::readFile(service.caFile()) << sipCaPem;
        plat::Value settings = organisation.settings();
        settings["control.port"] = 0;
        settings["service.caFile"] = bundle.string();
        home.setting(plat::writeJson(settings));
    }
    // Signs in as alice from the login window of the run, up to the main window.
    void signInAsAlice(AppRun& app) const {
        ASSERT_TRUE(app.waitForLog("login window shown")) << app.log();
        typeSignIn("alice", "alice-pw");
        ASSERT_TRUE(app.waitForLog("main window shown")) << app.log();
    }
    // Signs in as alice through `org`, up to her binding at the registrar
    // and, when the organisation has a chat service, her push channel.
    void signInThrough(const AliceOrganisation& org, AppRun& app) const {
        ASSERT_NO_FATAL_FAILURE(signInAsAlice(app));
        ASSERT_TRUE(testsupport::waitFor([&] { return !org.kamailio.bindings("7881000001").empty(); }, 30))
            << org.kamailio.log() << app.log();
        if (org.chat) {
            ASSERT_TRUE(testsupport::waitFor([&] { return org.chat->openSockets("7881000001") > 0; }, 30)) << app.log();
        }
    }
    // True once the X keyboard focus is in a window of the application: a
    // window takes it a moment after the log says it is shown, and keys typed
    // before then are lost.
    bool waitForKeyboardFocus(double seconds = 15) const {
        return testsupport::waitFor([&] {
            const auto focused = testsupport::runCommand(x.env() + "xdotool getwindowfocus getwindowname 2>/dev/null");
            return focused.status == 0 && focused.output.rfind("Lumoro Phone", 0) == 0;
        }, seconds);
    }
    // Closes an alert by Return once it has the keyboard: its window is
    // titled with its message, and a Return typed before the window manager
    // has given it the focus goes to the window below, leaving the alert over
    // the main window. True once no alert so titled is shown.
    bool closeAlertWithReturn(const std::string& titled, double seconds = 20) const {
        const std::string pattern = "'^" + titled + "$'";
        const auto shown = [&] {
            return !shownWindowIds(x, "--name " + pattern).empty();
        };
        if (!testsupport::waitFor(shown, seconds)) return false;
        std::string focused;
        const bool closed = testsupport::waitFor([&] {
            focused = testsupport::runCommand(x.env() + "xdotool getwindowfocus getwindowname 2>/dev/null").output;
            if (focused == titled + "\n")
                testsupport::runCommand(x.env() + "xdotool key Return");
            return testsupport::waitFor([&] { return !shown(); }, 1);
        }, seconds);
        if (!closed)
            std::fprintf(stderr, "the alert \"%s\" stayed up; the keyboard was with \"%s\"; windows shown:\n%s\n", titled.c_str(),
                         focused.c_str(),
                         testsupport::runCommand("export " + x.env() + "; for id in $(xdotool search --onlyvisible --name . "
                                                 "2>/dev/null); do xdotool getwindowname $id; done").output.c_str());
        return closed;
    }
    void typeSignIn(const std::string& user, const std::string& password) const {
        ASSERT_TRUE(waitForKeyboardFocus()) << "the login window never took the keyboard";
        testsupport::runCommand(x.env() + "xdotool type --delay 40 '" + user + "'");
        testsupport::runCommand(x.env() + "xdotool key Tab");
        testsupport::runCommand(x.env() + "xdotool type --delay 40 '" + password + "'");
        testsupport::runCommand(x.env() + "xdotool key Return");
    }
    // A screenshot of the whole screen, read back; none when it failed.
    std::optional<ScreenPixels> shoot(const std::string& name) {
        const std::string file = shots() + "/" + name;
        if (!x.screenshot(file)) return std::nullopt;
        return ScreenPixels::load(file);
    }
    // The same, once the screen has stopped changing (two shots alike, for
    // at most `seconds`): what was just drawn, with its animations done.
    std::optional<ScreenPixels> shootSettled(const std::string& name, double seconds = 5) {
        const std::string file = shots() + "/" + name;
        std::string previous;
        testsupport::waitFor([&] {
            if (!x.screenshot(file)) return false;
            std::string now = testsupport::readFile(file);
            const bool same = !previous.empty() && now == previous;
            previous = std::move(now);
            return same;
        }, seconds);
        return ScreenPixels::load(file);
    }
    // From the account tab in front (`main`: the main window's geometry), its
    // "Update profile photo" row opens the picture picker, its "Choose File"
    // source the open dialog, where the photo's path is typed; Done hands the
    // picture to the upload: up to its start. `pickerShot` names a shot of
    // the picker when given.
    void pickProfilePhotoFromTheAccountTab(AppRun& app, const std::array<int, 4>& main, const fs::path& photo,
                                           const std::string& pickerShot = {}) {
        // The row is the second of the account list (rows are 42 points apart;
        // "Document", the eighth, is at 585). In the picker, from its top
        // left: the "Choose File" source (the second entry) and the Done
        // button in the bottom right corner.
        constexpr int kPhotoRowY = 585 - 6 * 42;
        constexpr int kChooseFileX = 48, kChooseFileY = 46;
        constexpr int kDoneFromRight = 46, kDoneFromBottom = 22;
        clickAt(main[0] + 120, main[1] + kPhotoRowY);
        // The picker, titled with its web-search entry's name.
        ASSERT_TRUE(testsupport::waitFor([&] { return !windowGeometries("^Web Search$").empty(); }, 20)) << app.log();
        const auto picker = windowGeometries("^Web Search$").front();
        if (!pickerShot.empty()) shoot(pickerShot);
        clickAt(picker[0] + kChooseFileX, picker[1] + kChooseFileY);
        ASSERT_TRUE(app.waitForLog("open panel shown")) << app.log();
        ASSERT_TRUE(testsupport::waitFor([&] { return !windowGeometries("^Open$").empty(); }, 20)) << app.log();
        ASSERT_TRUE(testsupport::waitFor([&] {
            return testsupport::runCommand(x.env() + "xdotool getwindowfocus getwindowname 2>/dev/null").output == "Open\n";
        }, 20)) << "the open dialog never took the keyboard";
        xdotool("type --delay 20 '" + photo.string() + "'");
        xdotool("key Return");
        ASSERT_TRUE(testsupport::waitFor([&] { return windowGeometries("^Open$").empty(); }, 20)) << app.log();
        // The picker holds the file once the taker has read it, which may come after the dialog closed.
        ASSERT_TRUE(app.waitForLog("the picture taker took the chosen picture")) << app.log();
        std::vector<std::array<int, 4>> shown;
        ASSERT_TRUE(testsupport::waitFor([&] { return !(shown = windowGeometries("^Web Search$")).empty(); }, 20))
            << app.log();
        clickAt(shown.front()[0] + shown.front()[2] - kDoneFromRight, shown.front()[1] + shown.front()[3] - kDoneFromBottom);
        ASSERT_TRUE(app.waitForLog("photo update started")) << app.log();
    }
    // Bob writes "hi" first, so alice has his conversation; it is opened
    // from the list. `window`: the main window's geometry.
    void openBobsConversation(testsupport::ChatService& chat, AppRun& app, std::array<int, 4>& window) const {
        ASSERT_TRUE(chat.push("7881000001", pushedText("7881000002", "7881000001", "hi", "bob-hi")));
        const auto geometry = windowGeometry();
        ASSERT_TRUE(geometry);
        window = *geometry;
        const std::string placed = "the conversation screen is in place";
        const size_t placedBefore = testsupport::occurrences(app.log(), placed);
        ASSERT_TRUE(testsupport::waitFor([&] {
            clickAt(window[0] + kFirstConversationRow.first, window[1] + kFirstConversationRow.second);
            return app.waitForLog("conversation with 7881000002 opened from the list", 2);
        }, 30)) << app.log();
        // The screen slides in: clicks and shots wait until it stands still.
        ASSERT_TRUE(testsupport::waitFor([&] { return testsupport::occurrences(app.log(), placed) > placedBefore; }, 20))
            << app.log();
    }
    // Clicks the conversations list's first row until `number`'s conversation
    // opens: the row shows once the conversation's summary is written, which
    // may follow its first stored message by the look-up of the sender's card.
    bool openFirstConversation(AppRun& app, const std::array<int, 4>& window, const std::string& number) const {
        const std::string opened = "conversation with " + number + " opened from the list";
        const size_t before = testsupport::occurrences(app.log(), opened);
        return testsupport::waitFor([&] {
            clickInWindow(window, kFirstConversationRow.first, kFirstConversationRow.second);
            return testsupport::waitFor([&] { return testsupport::occurrences(app.log(), opened) > before; }, 2);
        }, 30);
    }
    // Ctrl+Q, again until the program ends: a key pressed before its window
    // holds the keyboard is lost. Its exit status, none if it never ended.
    std::optional<int> quitWithCtrlQ(AppRun& app, double seconds = 30) const {
        waitForKeyboardFocus(5);  // where the focus is elsewhere, the key goes there as before
        std::optional<int> status;
        testsupport::waitFor([&] {
            xdotool("key ctrl+q");
            return (status = app.wait(3)).has_value();
        }, seconds);
        return status;
    }
    // Signs alice in once and quits, so that her chat store (t70) exists
    // for the test to seed before the program starts again.
    void makeAlicesChatStore(const AliceOrganisation& org, const Home& home, fs::path& t70) const {
        AppRun first(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, first));
        ASSERT_TRUE(first.waitForLog("the account's chat store is open")) << first.log();
        ASSERT_TRUE(testsupport::waitFor([&] { return chatStoreFileUnder(home.dir.path()).has_value(); }, 20));
        ASSERT_EQ(quitWithCtrlQ(first), 0) << first.log();
        t70 = *chatStoreFileUnder(home.dir.path());
    }
    // Once `app` (signed in by its stored account) has loaded the stored
    // users, a second copy hands it a msg link for `number`, which opens
    // that person's conversation.
    void openConversationByMsgLink(AppRun& app, const Home& home, const std::string& number) const {
        ASSERT_TRUE(app.waitForLog("main window shown", 30)) << app.log();
        ASSERT_TRUE(app.waitForLog("stored users", 20)) << app.log();
        AppRun second(LUMORO_APP_PATH, {"sorvanta://msg?to=" + number}, home, x.display());
        EXPECT_EQ(second.wait(), 0) << second.log();
        ASSERT_TRUE(app.waitForLog("method msg", 20)) << app.log();
    }
    // A point the program logged ("<before> at x,y"), counted from the main window's bottom left.
    static std::optional<std::pair<int, int>> loggedPoint(const std::string& log, const std::string& before) {
        std::smatch found;
        if (!std::regex_search(log, found, std::regex(before + " at ([0-9]+),([0-9]+)"))) return std::nullopt;
        return std::make_pair(std::stoi(found[1].str()), std::stoi(found[2].str()));
    }
    // Ctrl+, from the main window opens the settings window: its geometry.
    std::optional<std::array<int, 4>> openPreferences() const {
        // A point of the right pane's empty page, beside the centred settings window.
        constexpr int kRightPaneX = 680, kRightPaneY = 400;
        std::optional<std::array<int, 4>> settings;
        testsupport::waitFor([&] {
            const auto main = windowGeometry();
            if (!main) return false;
            clickAt((*main)[0] + kRightPaneX, (*main)[1] + kRightPaneY);
            xdotool("key ctrl+comma");
            return testsupport::waitFor([&] { return (settings = windowGeometry("^Preferences$")).has_value(); }, 2);
        }, 20);
        return settings;
    }
    // The settings the program keeps in that HOME, as it reads them.
    static lumoro::SettingsArchiver storedSettings(const Home& home, plat::UserDefaults& stored) {
        return lumoro::SettingsArchiver(stored, std::make_shared<lumoro::LaunchAtLogin>(home.dir / "autostart"));
    }
    // The settings window's size-limit radio of automatic downloads: index 0
    // to 3 (10, 50, 100, 1000 MB), clicked until the settings keep its limit.
    void chooseDownloadLimitInSettings(AppRun& app, const Home& home, int index, int32_t bytes) {
        // The first radio and the step to the next, from the settings window's top left.
        constexpr int kFirstLimitX = 45, kLimitStep = 105, kLimitY = 208;
        const auto settings = openPreferences();
        ASSERT_TRUE(settings) << app.log();
        const fs::path defaults = home.dir / ".config/Lumoro Phone/user-defaults.json";
        ASSERT_TRUE(testsupport::waitFor([&] {
            clickAt((*settings)[0] + kFirstLimitX + index * kLimitStep, (*settings)[1] + kLimitY);
            return testsupport::waitFor([&] {
                plat::UserDefaults stored(defaults);
                return storedSettings(home, stored).autoDownloadLimitSize() == bytes;
            }, 2);
        }, 20)) << "the settings never kept the limit\n" << (shoot("settings-download-limit.png"), app.log());
    }
    // Ctrl+, opens the settings window; its documents pop-up's last entry
    // opens the folder chooser, where the folder is typed; true once the
    // settings keep it and the chooser has gone (the settings window stays).
    void chooseDocumentsFolderInSettings(AppRun& app, const Home& home, const fs::path& folder,
                                         const std::string& shot = {}) {
        // The documents folder pop-up, from the settings window's top left.
        constexpr int kDocumentsPopUpX = 340, kDocumentsPopUpY = 527;
        const auto settings = openPreferences();
        ASSERT_TRUE(settings) << app.log();
        const size_t shown = testsupport::occurrences(app.log(), "open panel shown");
        ASSERT_TRUE(testsupport::waitFor([&] {
            clickAt((*settings)[0] + kDocumentsPopUpX, (*settings)[1] + kDocumentsPopUpY);
            xdotool("key Up Return");
            return testsupport::waitFor([&] { return testsupport::occurrences(app.log(), "open panel shown") > shown; }, 3);
        }, 20)) << app.log();
        std::string chooser;
        ASSERT_TRUE(testsupport::waitFor([&] {
            chooser = testsupport::runCommand(x.env() + "xdotool getwindowfocus getwindowname 2>/dev/null").output;
            chooser = chooser.substr(0, chooser.find('\n'));
            return !chooser.empty() && chooser != "Preferences" && chooser.rfind("Lumoro Phone", 0) != 0;
        }, 15)) << "the folder chooser never took the keyboard";
        xdotool("type --delay 20 '" + folder.string() + "'");
        if (!shot.empty()) shoot(shot + "-chooser.png");
        const fs::path defaults = home.dir / ".config/Lumoro Phone/user-defaults.json";
        auto kept = [&] {
            plat::UserDefaults stored(defaults);
            return storedSettings(home, stored).documentsFolder() == folder.string();
        };
        // Return may first take the name field's completion.
        ASSERT_TRUE(testsupport::waitFor([&] {
            xdotool("key Return");
            return testsupport::waitFor(kept, 3);
        }, 20)) << app.log();
        ASSERT_TRUE(testsupport::waitFor([&] { return windowGeometries("^" + chooser + "$").empty(); }, 15));
        if (!shot.empty()) shoot(shot + "-chosen.png");
    }
    // In the open conversation of the main window at `window`: the pointer
    // on the composer's attach button opens its menu, whose first entry
    // ("Local Picture") opens the file chooser; `file` is typed there and
    // Return pressed until the chosen file goes to the conversation. The
    // menu and the chooser are photographed as `shots` + "-menu.png" and
    // "-chooser.png" when named.
    void attachThroughTheChooser(AppRun& app, const std::array<int, 4>& window, const fs::path& file,
                                 const std::string& shots = {}) {
        const std::string chosen = "chosen files go to the conversation";
        const size_t chosenBefore = testsupport::occurrences(app.log(), chosen);
        ASSERT_NO_FATAL_FAILURE(openTheFileChooser(app, window, shots));
        xdotool("type --delay 20 '" + file.string() + "'");
        if (!shots.empty()) shoot(shots + "-chooser.png");
        // Return may first take the name field's completion; a second one opens the file.
        ASSERT_TRUE(testsupport::waitFor([&] {
            xdotool("key Return");
            return testsupport::waitFor([&] { return testsupport::occurrences(app.log(), chosen) > chosenBefore; }, 3);
        }, 20)) << app.log();
    }
    // The first steps of that: the attach menu, its first entry, up to the
    // file chooser ("Open") holding the keyboard.
    void openTheFileChooser(AppRun& app, const std::array<int, 4>& window, const std::string& shots = {}) {
        const size_t chooserShown = testsupport::occurrences(app.log(), "open panel shown");
        const size_t menuShown = testsupport::occurrences(app.log(), "the attach menu is shown");
        ASSERT_TRUE(app.waitForLog("the composer has the keyboard", 20)) << app.log();
        const auto attach = loggedPoint(app.log(), "its attach button is");
        ASSERT_TRUE(attach) << app.log();
        ASSERT_TRUE(testsupport::waitFor([&] {
            const int y = window[1] + window[3] - attach->second;
            xdotool("mousemove " + std::to_string(window[0] + attach->first + 40) + " " + std::to_string(y) +
                    " mousemove " + std::to_string(window[0] + attach->first) + " " + std::to_string(y));
            return testsupport::waitFor([&] {
                return testsupport::occurrences(app.log(), "the attach menu is shown") > menuShown;
            }, 2);
        }, 30)) << app.log();
        const auto item = loggedPoint(app.log(), "its first item is");
        ASSERT_TRUE(item) << app.log();
        if (!shots.empty()) shoot(shots + "-menu.png");
        ASSERT_TRUE(testsupport::waitFor([&] {
            clickAt(window[0] + item->first, window[1] + window[3] - item->second);
            return testsupport::waitFor([&] {
                return testsupport::occurrences(app.log(), "open panel shown") > chooserShown;
            }, 2);
        }, 30)) << app.log();
        ASSERT_TRUE(testsupport::waitFor([&] {
            return testsupport::runCommand(x.env() + "xdotool getwindowfocus getwindowname 2>/dev/null").output == "Open\n";
        }, 15)) << "the file chooser never took the keyboard";
    }
    // Bob's conversation through a msg link, then his page (user 42 in the
    // chat store) with Right Arrow.
    void openBobsPageByMsgLink(AppRun& app, const Home& home) const {
        ASSERT_NO_FATAL_FAILURE(openConversationByMsgLink(app, home, "7881000002"));
        ASSERT_TRUE(waitForKeyboardFocus());
        ASSERT_TRUE(testsupport::waitFor([&] {
            xdotool("key Right");
            return app.waitForLog("the page of user 42 is shown", 2);
        }, 20)) << app.log();
    }
    void xdotool(const std::string& arguments) const { testsupport::runCommand(x.env() + "xdotool " + arguments); }
    void clickAt(int screenX, int screenY) const {
        xdotool("mousemove " + std::to_string(screenX) + " " + std::to_string(screenY) + " click 1");
    }
    // A point of a window, from its top left.
    void clickInWindow(const std::array<int, 4>& window, int left, int top) const {
        clickAt(window[0] + left, window[1] + top);
    }
    // The list column's compose menu (its button at `button`, from the
    // window's top left), photographed as `menuShot` when named, then its
    // item at `item`: true once the program logs `started` (by default, the
    // member picker the item starts is shown).
    bool startComposeFlow(AppRun& app, const std::array<int, 4>& window, std::array<int, 2> button,
                          std::array<int, 2> item, const std::string& menuShot = {},
                          const std::string& started = "the compose picker is shown") {
        // A menu or screen shown earlier in the run does not count: this
        // click's must (the pane shows each of its screens once as it loads).
        const size_t shownBefore = testsupport::occurrences(app.log(), "compose menu shown");
        const size_t startedBefore = testsupport::occurrences(app.log(), started);
        if (!testsupport::waitFor([&] {
                clickInWindow(window, button[0], button[1]);
                return testsupport::waitFor(
                    [&] { return testsupport::occurrences(app.log(), "compose menu shown") > shownBefore; }, 2);
            }, 20))
            return false;
        if (!menuShot.empty() && !shoot(menuShot)) return false;
        clickInWindow(window, item[0], item[1]);
        return testsupport::waitFor([&] { return testsupport::occurrences(app.log(), started) > startedBefore; }, 20);
    }
    // A conference named "Weekly" with the first user the picker lists (bob,
    // with the directory of aliceBobAndCarol), through the compose menu; the
    // picker photographed as `pickerShot` when named. True once it is
    // created and opened.
    bool makeConferenceWithTheFirstListedUser(AppRun& app, const std::array<int, 4>& window,
                                              const std::string& pickerShot = {}) {
        return makeConferenceWithListedUser(app, window, 0, pickerShot);
    }
    // The same with the user of that row of the picker (from 0).
    bool makeConferenceWithListedUser(AppRun& app, const std::array<int, 4>& window, int row,
                                      const std::string& pickerShot = {}) {
        // The right pane showed the picker once as it loaded: this flow's showing must come too,
        // or the clicks land while it slides in.
        const std::string shown = "the compose picker is shown";
        const size_t shownBefore = testsupport::occurrences(app.log(), shown);
        if (!startComposeFlow(app, window, {kComposeMenuButtonX, kComposeMenuButtonY},
                              {kNewConferenceItemX, kNewConferenceItemY}, {},
                              "the compose picker lists " + std::to_string(pickerUsers()) +
                                  " users, up to 199 to check"))
            return false;
        if (!testsupport::waitFor([&] { return testsupport::occurrences(app.log(), shown) > shownBefore; }, 20))
            return false;
        const bool chosen = testsupport::waitFor([&] {
            clickInWindow(window, kPickerFirstCheckX, kPickerFirstCheckY + row * kPickerRowSpacing);
            return app.waitForLog("the compose picker has 1 chosen", 3);
        }, 20);
        if (!pickerShot.empty()) shoot(pickerShot);
        if (!chosen) return false;
        clickInWindow(window, window[2] - kComposeDoneFromRight, kComposeDoneY);
        if (!app.waitForLog("the conference name input has the keyboard", 20)) return false;
        xdotool("type --delay 60 'Weekly'");
        if (!app.waitForLog("conference name typed: 6 characters", 10)) return false;
        clickInWindow(window, window[2] - kComposeDoneFromRight, kComposeDoneY);
        return app.waitForLog("created and opened", 20);
    }
    // The shown windows of the program whose titles the pattern matches, by title. xdotool's own name
    // search misses titles that SDL sets as UTF-8 text, so each window's name is read and matched here.
    struct NamedWindow {
        std::string id;
        std::array<int, 4> geometry;
    };
    std::vector<NamedWindow> windowsNamed(const std::string& pattern) const { return windowsNamedOn(x, pattern); }
    // The same on another screen (a second user's).
    static std::vector<NamedWindow> windowsNamedOn(const testsupport::Xvfb& screen, const std::string& pattern) {
        const std::regex wanted(pattern);
        std::vector<NamedWindow> named;
        for (const std::string& id : shownWindowIds(screen, "--class 'lumoro'")) {
            std::string name = testsupport::runCommand(screen.env() + "xdotool getwindowname " + id + " 2>/dev/null").output;
            while (!name.empty() && name.back() == '\n') name.pop_back();
            if (!std::regex_match(name, wanted)) continue;
            if (const auto g = testsupport::windowGeometryOf(screen.display(), id)) named.push_back({id, *g});
        }
        return named;
    }
    // The first shown window of that title, without waiting for one.
    bool firstShownWindow(const std::string& title, std::optional<std::array<int, 4>>& geometry) const {
        const auto found = windowGeometries(title);
        if (found.empty()) return false;
        geometry = found.front();
        return true;
    }
    // Clicks that point of `window` until a window of that title shows (a
    // click may land before the window takes clicks), within 15 s.
    bool clickUntilWindowShows(const std::array<int, 4>& window, int left, int top, const std::string& title,
                               std::optional<std::array<int, 4>>& geometry) const {
        return testsupport::waitFor([&] {
            clickInWindow(window, left, top);
            return testsupport::waitFor([&] { return firstShownWindow(title, geometry); }, 2);
        }, 15);
    }
    testsupport::Xvfb x;
    testsupport::WindowManager wm;  // after the display, so it goes first
};

}  // namespace apptest
