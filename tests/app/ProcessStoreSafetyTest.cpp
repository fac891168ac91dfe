// The message store under pressure in the running program, on the demo's
// organisation: a write lock another process holds is waited for, texts that
// come while the disk is full are kept and stored once it has room (also
// across a restart), a second copy on the same data folder hands over or is
// refused in a window, and a damaged store or a foreign write-ahead log is
// set aside unchanged with the user told where it is kept.

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "ProcessFixture.h"
#include "platform/core/Log.h"
#include "SipMessageRequests.h"
#include "WindowPing.h"
#include "store/SecretStore.h"
#include "store/SqlConnection.h"
#include "store/sqlBase.h"
#include "testsupport/Kamailio.h"
#include "testsupport/RawSipPeer.h"
#include "testsupport/TcpRelay.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

constexpr const char* kAlice = "7881000001";
constexpr const char* kBob = "7881000002";

// A text from bob as his softphone sends it by SIP MESSAGE.
std::string sipText(const std::string& words, const std::string& localId) {
    const plat::Value message = {{"msg_type", 0},       {"msg_content", words}, {"fromuserid", kBob},
                                 {"touserid", kAlice},  {"local_msg_id", localId}};
    return plat::writeJson(plat::Value{{"message", message}});
}

// The sender's ids of the stored messages whose id begins with `prefix`, in row order.
std::vector<std::string> storedIds(const Home& home, const std::string& prefix) {
    const std::string rows = storeQuery(
        home, "SELECT json_extract(Message_Content, '$.message.local_msg_id') FROM MessagesTab WHERE "
              "json_extract(Message_Content, '$.message.local_msg_id') LIKE '" + prefix + "%' ORDER BY ID");
    std::vector<std::string> ids;
    std::istringstream lines(rows);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) ids.push_back(line);
    return ids;
}

// The words of bob's conversation as stored, in the given order, each with
// its state ("words state").
std::vector<std::string> conversationWords(const Home& home, const std::string& order) {
    const std::string rows = storeQuery(home, "SELECT Message_State, Message_Content FROM MessagesTab WHERE "
                                              "Remote_UUID = '" + std::string(kBob) + "' ORDER BY " + order);
    std::vector<std::string> words;
    std::istringstream lines(rows);
    for (std::string line; std::getline(lines, line);) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        const auto message = lumoro::lumMessage::initWithContentString(line.substr(space + 1));
        words.push_back(message.mContent.value_or("?") + " " + line.substr(0, space));
    }
    return words;
}

std::vector<std::string> numbered(const std::string& prefix, int count) {
    std::vector<std::string> ids;
    for (int n = 0; n < count; ++n) ids.push_back(prefix + std::to_string(n));
    return ids;
}

std::vector<std::string> onlyThoseOf(const std::vector<std::string>& ids, const std::string& prefix) {
    std::vector<std::string> kept;
    for (const auto& id : ids)
        if (id.rfind(prefix, 0) == 0) kept.push_back(id);
    return kept;
}

// The same ids, whatever their order.
std::vector<std::string> sorted(std::vector<std::string> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> setAsideIn(const fs::path& folder, const std::string& name) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(name, 0) == 0) found.push_back(entry.path());
    return found;
}

// A store made the way the program makes it, with `count` texts from bob.
void makeStoreWithTexts(const fs::path& dataFolder, int count, const std::string& prefix,
                        std::unique_ptr<lumoro::sqlBase>* keepOpen = nullptr) {
    auto store = std::make_unique<lumoro::sqlBase>(
        dataFolder, lumoro::SecretStore::openFile(dataFolder / "test-secrets.dat", dataFolder / "test-secrets.key"));
    store->setUserid(1);
    for (int n = 0; n < count; ++n) {
        lumoro::lumoroMessage message;
        message.remoteContact = std::string("sip:") + kBob + "@demo";
        message.localContact = std::string("sip:") + kAlice + "@demo";
        message.messageBody = sipText(prefix + std::to_string(n) + std::string(200, '.'), prefix + std::to_string(n));
        store->saveReceivedMessage(message);
    }
    if (keepOpen) *keepOpen = std::move(store);
}

// A store whose disk is full when `count` texts come: they are in the
// journal beside it, for the account of row 1 (alice's, once she signs in).
void makeJournalOfTexts(const fs::path& dataFolder, int count, const std::string& prefix) {
    std::unique_ptr<lumoro::sqlBase> store;
    makeStoreWithTexts(dataFolder, 0, prefix, &store);
    lumoro::SqlConnection& rows = store->connection();
    rows.queryInteger("PRAGMA max_page_count = " + std::to_string(rows.queryInteger("PRAGMA page_count")));
    plat::log::Capture quiet;
    for (int filled = 0; filled < 100000 && rows.execSql("INSERT INTO MessagesTab (UserId) VALUES (99)"); ++filled) {
    }
    for (int n = 0; n < count; ++n) {
        lumoro::lumoroMessage message;
        message.remoteContact = std::string("sip:") + kBob + "@demo";
        message.localContact = std::string("sip:") + kAlice + "@demo";
        message.messageBody = sipText("kept " + std::to_string(n), prefix + std::to_string(n));
        store->saveReceivedMessage(message);
    }
}

// How long the program's main thread takes at the most to answer a window
// ping (as the benchmarks time it), pinged every 50 ms from a thread of its
// own until stopped (a pace, so the pings do not load the program); a ping
// not answered within 2 s counts 2 s.
class SlowestPing {
public:
    SlowestPing(const std::string& display, uint32_t window) : ping_(display, window) {}
    ~SlowestPing() { stop(); }
    bool connected() const { return ping_.connected(); }
    void start() {
        thread_ = std::thread([this] {
            while (!stopped_) {
                const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
                const double ms = ping_.ping(2.0).value_or(2000);
                slowestMs_.store(std::max(slowestMs_.load(), ms));
                ++pings_;
                std::this_thread::sleep_until(next);
            }
        });
    }
    double stop() {
        stopped_ = true;
        if (thread_.joinable()) thread_.join();
        return slowestMs_.load();
    }
    int pings() const { return pings_.load(); }

private:
    benchapp::WindowPing ping_;
    std::thread thread_;
    std::atomic<bool> stopped_{false};
    std::atomic<double> slowestMs_{0};
    std::atomic<int> pings_{0};
};

// The most this process has held resident (VmHWM), in kilobytes.
double peakKilobytesOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr);
    return 0;
}

// The journal beside the store replaced by one of at least `bytes` of
// waiting texts "<prefix><n>" from `first` on, each record made after the
// journal's first one (as the program wrote it) in the journal's layout:
// a 24-byte header with the generation at 16, then per record its length,
// the CRC-32 of the generation and the payload, a state byte (0: waiting)
// and the payload. Answers the number of the last text written.
int writeLargeJournal(const fs::path& journal, int64_t bytes, const std::string& prefix, int first) {
    const std::string file = bytesOf(journal);
    const auto u32 = [](const std::string& at, size_t offset) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= uint32_t(uint8_t(at[offset + i])) << (8 * i);
        return value;
    };
    const std::string header = file.substr(0, 24);
    const std::string model = file.substr(24 + 9, u32(file, 24));
    const std::string modelId = prefix + "0";
    EXPECT_NE(model.find(modelId), std::string::npos) << model;
    std::ofstream out(journal, std::ios::binary | std::ios::trunc);
    out << header;
    int64_t written = static_cast<int64_t>(header.size());
    int n = first;
    const std::string padding(1300, '.');
    for (; written < bytes; ++n) {
        std::string payload = model;
        const std::string id = prefix + std::to_string(n);
        for (size_t at; (at = payload.find(modelId + "\\\"")) != std::string::npos;)
            payload.replace(at, modelId.size(), id);
        payload.replace(payload.find("kept 0"), 6, "kept " + std::to_string(n) + padding);
        uLong crc = ::crc32(0L, reinterpret_cast<const Bytef*>(header.data() + 16), 8);
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uInt>(payload.size()));
        char head[9] = {};
        for (int i = 0; i < 4; ++i) {
            head[i] = char(payload.size() >> (8 * i));
            head[4 + i] = char(crc >> (8 * i));
        }
        out.write(head, sizeof head);
        out << payload;
        written += static_cast<int64_t>(sizeof head + payload.size());
    }
    return n - 1;
}

// A small file system mounted on a folder for the test's length.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& at) : at_(at) {
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64m,mode=0700") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Takes all the room left.
    bool fill() {
        struct statvfs room {};
        if (::statvfs(at_.c_str(), &room) != 0) return false;
        std::ofstream filler(at_ / "filler", std::ios::binary);
        const std::string block(1 << 16, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
        return true;
    }
    // Not a block left: the room a last partial block of the filler left is
    // filled too, so that even a small write needs room the disk has not.
    bool fillToTheLastBlock() {
        if (!fill()) return false;
        std::ofstream rest(at_ / "filler-rest", std::ios::binary);
        while (rest.put('x') && rest.flush()) {
        }
        return true;
    }
    void free() {
        fs::remove(at_ / "filler");
        fs::remove(at_ / "filler-rest");
    }

private:
    fs::path at_;
    bool mounted_ = false;
};

// The store's write-ahead log checkpointed and cut to nothing ("0 0 0": not
// busy, every frame copied); a commit after it needs new room on the disk.
bool emptyTheLog(const Home& home) {
    return waitFor([&] { return storeQuery(home, "PRAGMA wal_checkpoint(TRUNCATE)") == "0 0 0"; }, 20);
}

class ProcessStoreSafetyTest : public ProcessTest {
protected:
    // Sends texts by push and by SIP MESSAGE, alternately: "<prefix>push-<n>" and "<prefix>sip-<n>".
    void sendTexts(AliceOrganisation& org, testsupport::RawSipPeer& raw, const std::string& prefix, int each) {
        for (int n = 0; n < each; ++n) {
            const std::string pushId = prefix + "push-" + std::to_string(n), sipId = prefix + "sip-" + std::to_string(n);
            ASSERT_TRUE(org.chat->push(kAlice, pushedText(kBob, kAlice, "pushed " + std::to_string(n), pushId)));
            ASSERT_TRUE(sendSipMessageToAlice(raw, org.kamailio, kBob, sipId, sipText("by SIP " + std::to_string(n), sipId)));
        }
    }
    // The organisation started with its push channel through `relay`, which
    // can hold what the client sends.
    void startWithPushThrough(AliceOrganisation& org, testsupport::TcpRelay& relay) {
        ASSERT_TRUE(org.start()) << org.kamailio.error();
        org.organisation->setInstantMessagingService(*org.chat);
        ASSERT_TRUE(relay.start(org.chat->port()));
        org.organisation->setInstantMessagingHost("127.0.0.1:" + std::to_string(relay.port()));
    }
    std::string noticeShown(const std::string& title) const { return "the store's notice \"" + title + "\" is shown"; }
    // The program told, the log kept aside unchanged, and the notice closed.
    void expectLogMovedAside(AppRun& app, const Home& home, const std::string& foreignLog) {
        ASSERT_TRUE(app.waitForLog(noticeShown("A file beside the message store was set aside"), 30)) << app.log();
        const auto aside = setAsideIn(storeFile(home).parent_path(), "lumoro_mac.db-wal.broken-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(bytesOf(aside[0]) == foreignLog);
        EXPECT_NE(app.log().find("unchanged, as " + aside[0].string()), std::string::npos) << app.log();
        EXPECT_TRUE(closeAlertWithReturn("A file beside the message store was set aside")) << app.log();
    }
};

TEST_F(ProcessStoreSafetyTest, TextsThatComeWhileAnotherProcessHoldsTheStoreLockedAreAllStoredOnceInOrder) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));

    // Another process's write lock (a backup, a database browser) for 3 s.
    lumoro::SqlConnection other;
    ASSERT_TRUE(other.open(storeFile(home)));
    ASSERT_TRUE(other.beginTransaction());
    const auto lockedUntil = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    testsupport::RawSipPeer raw;
    ASSERT_NO_FATAL_FAILURE(sendTexts(org, raw, "lock-", 20));
    std::this_thread::sleep_until(lockedUntil);
    ASSERT_TRUE(other.commit());
    other.close();

    std::vector<std::string> stored;
    EXPECT_TRUE(waitFor([&] { return (stored = storedIds(home, "lock-")).size() >= 40; }, 30)) << stored.size();
    EXPECT_EQ(stored.size(), 40u) << "each stored once";
    EXPECT_EQ(onlyThoseOf(stored, "lock-push-"), numbered("lock-push-", 20));
    EXPECT_EQ(onlyThoseOf(stored, "lock-sip-"), numbered("lock-sip-", 20));
    EXPECT_EQ(app.log().find(noticeShown("Messages cannot be saved")), std::string::npos) << "waited for, not refused";
    EXPECT_EQ(app.stop(), 0);
}

// Alice signs out (through the control interface, as a CRM does) while a
// burst of bob's texts arrives: the texts the service wrote before it read
// the channel's close are stored for her, the rest it keeps, and her next
// sign-in brings those: each text once, in order, in her store. The push
// channel goes through a relay, so that the service reads the close late, as
// a service busy elsewhere does: texts on their way during the sign-out come
// every run, not only when the machine is slow.
TEST_F(ProcessStoreSafetyTest, TextsOnTheirWayWhenAliceSignsOutAreEachStoredOnceInOrderForHer) {
    if (!testsupport::Kamailio::available() || !hasTool("curl")) GTEST_SKIP() << "kamailio or curl is not installed";
    AliceOrganisation org(true);
    testsupport::TcpRelay relay;
    ASSERT_NO_FATAL_FAILURE(startWithPushThrough(org, relay));
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    ASSERT_TRUE(org.chat->waitForSockets(kAlice, 1));
    const std::string control = "http://127.0.0.1:" + std::to_string(app.controlPort());
    const std::string words(4000, 'w');
    int posted = 0;
    const auto post = [&] {
        return org.chat->postToUser(kBob, kAlice, pushedText(kBob, kAlice, words, "out-" + std::to_string(posted++)));
    };
    const auto allStored = [&] { return storedIds(home, "out-").size() >= static_cast<size_t>(posted); };
    while (posted < 100) ASSERT_TRUE(post());
    ASSERT_TRUE(waitFor([&] { return !storedIds(home, "out-").empty(); }, 20)) << app.log();

    relay.holdWhatClientsSend();
    ASSERT_EQ(testsupport::runCommand("curl -s -o /dev/null -w '%{http_code}' '" + control + "/logout?'").output, "200");
    ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "login window shown") >= 2; }, 20)) << app.log();
    // The service has not read the close: what it writes now reaches her
    // while she signs out, well within the close's wait for its answer.
    for (int n = 0; n < 20; ++n) ASSERT_TRUE(post());
    EXPECT_TRUE(waitFor(allStored, 8)) << storedIds(home, "out-").size() << " of " << posted;
    EXPECT_GE(occurrences(app.log(), "a text that came while its account signed out is stored for it"), 1u)
        << app.log();
    relay.carryWhatClientsSend();
    // Posting on while the close is on its way.
    ASSERT_TRUE(waitFor([&] { return post() && org.chat->openSockets(kAlice) == 0; }, 20)) << app.log();
    for (int n = 0; n < 10; ++n) ASSERT_TRUE(post());
    const size_t keptByTheService = org.chat->keptMessages(kAlice);
    ASSERT_EQ(testsupport::runCommand("curl -s -o /dev/null -w '%{http_code}' '" + control +
                                      "/login?userid=alice&password=alice-pw'").output, "200");
    ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "main window shown") >= 2; }, 30)) << app.log();
    if (keptByTheService > 0)
        EXPECT_TRUE(app.waitForLog(std::to_string(keptByTheService) + " offline messages are handed on")) << app.log();
    std::vector<std::string> stored;
    EXPECT_TRUE(waitFor([&] { return (stored = storedIds(home, "out-")).size() >= static_cast<size_t>(posted); }, 30))
        << stored.size() << " stored, " << keptByTheService << " kept by the service, of " << posted;
    EXPECT_EQ(stored, numbered("out-", posted)) << "each once, in order";
    EXPECT_EQ(storeQuery(home, "SELECT COUNT(DISTINCT UserId) FROM MessagesTab WHERE "
                               "json_extract(Message_Content, '$.message.local_msg_id') LIKE 'out-%'"), "1")
        << "all under her account";
    EXPECT_EQ(storeQuery(home, "SELECT COUNT(*) FROM MessagesTab WHERE UserId = 0"), "0");
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

// Another account signing in while alice's close is still held: every text
// the service writes to her old socket is stored in her rows, in order, none
// in carol's, and nothing of hers is shown to carol; carol's own socket and
// texts do not wait for that close.
TEST_F(ProcessStoreSafetyTest, TextsOnTheirWayWhenAliceSignsOutAreStoredForHerWhenCarolSignsInMeanwhile) {
    if (!testsupport::Kamailio::available() || !hasTool("curl")) GTEST_SKIP() << "kamailio or curl is not installed";
    constexpr const char* kCarol = "7881000003";
    AliceOrganisation org(true);
    org.users.push_back({"carol", "carol-pw", kCarol});
    testsupport::TcpRelay relay;
    ASSERT_NO_FATAL_FAILURE(startWithPushThrough(org, relay));
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    const std::string control = "http://127.0.0.1:" + std::to_string(app.controlPort());
    const std::string words(4000, 'w');
    int posted = 0;
    const auto post = [&] {
        return org.chat->postToUser(kBob, kAlice, pushedText(kBob, kAlice, words, "out-" + std::to_string(posted++)));
    };
    while (posted < 100) ASSERT_TRUE(post());
    ASSERT_TRUE(waitFor([&] { return !storedIds(home, "out-").empty(); }, 20)) << app.log();
    const std::string alice = storeQuery(home, "SELECT UserId FROM MessagesTab ORDER BY ID LIMIT 1");

    relay.holdWhatClientsSend();
    ASSERT_EQ(testsupport::runCommand("curl -s -o /dev/null -w '%{http_code}' '" + control + "/logout?'").output, "200");
    ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "login window shown") >= 2; }, 20)) << app.log();
    ASSERT_EQ(testsupport::runCommand("curl -s -o /dev/null -w '%{http_code}' '" + control +
                                      "/login?userid=carol&password=carol-pw'").output, "200");
    ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "main window shown") >= 2; }, 30)) << app.log();
    ASSERT_TRUE(waitFor([&] { return org.chat->openSockets(kCarol) > 0; }, 30)) << app.log();
    ASSERT_GT(org.chat->openSockets(kAlice), 0u) << "alice's close is still held";
    // The service has not read alice's close: these go out on her old socket.
    for (int n = 0; n < 20; ++n) ASSERT_TRUE(post());
    for (int n = 0; n < 5; ++n)
        ASSERT_TRUE(org.chat->postToUser(kBob, kCarol, pushedText(kBob, kCarol, "for carol", "carol-" + std::to_string(n))));
    EXPECT_TRUE(waitFor([&] { return storedIds(home, "carol-").size() >= 5; }, 20)) << app.log();
    EXPECT_EQ(storedIds(home, "carol-"), numbered("carol-", 5));
    EXPECT_TRUE(waitFor([&] { return storedIds(home, "out-").size() >= static_cast<size_t>(posted); }, 20))
        << storedIds(home, "out-").size() << " of " << posted;
    EXPECT_GE(occurrences(app.log(), "a text that came while its account signed out is stored for it"), 1u) << app.log();
    relay.carryWhatClientsSend();
    ASSERT_TRUE(waitFor([&] { return post() && org.chat->openSockets(kAlice) == 0; }, 20)) << app.log();

    const std::vector<std::string> stored = storedIds(home, "out-");
    EXPECT_EQ(stored.size() + org.chat->keptMessages(kAlice), static_cast<size_t>(posted)) << "each in one place";
    EXPECT_EQ(stored, numbered("out-", static_cast<int>(stored.size()))) << "each once, in order";
    EXPECT_EQ(storeQuery(home, "SELECT COUNT(*) FROM MessagesTab WHERE UserId != " + alice +
                               " AND json_extract(Message_Content, '$.message.local_msg_id') LIKE 'out-%'"), "0")
        << "all in her rows";
    const std::string carol = storeQuery(home, "SELECT DISTINCT UserId FROM MessagesTab WHERE "
                                               "json_extract(Message_Content, '$.message.local_msg_id') LIKE 'carol-%'");
    EXPECT_NE(carol, alice);
    EXPECT_EQ(storeQuery(home, "SELECT COUNT(*) FROM MessageSummaryTab WHERE UserId = " + carol +
                               " AND Message_Content LIKE '%out-%'"), "0")
        << "carol's conversations show none of them";
    EXPECT_EQ(storeQuery(home, "SELECT COUNT(*) FROM MessagesTab WHERE UserId = 0"), "0");
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

// Held past the busy timeout, the lock is waited for on the retry timer, not
// on the main thread: the window answers throughout, also while the notice is
// up and the settings window opens (it writes the store), and the texts that
// came before and after the notice are stored once, in order, once it goes
// (the notice still up). A second, short lock is waited for the same way.
TEST_F(ProcessStoreSafetyTest, ALockHeldLongNeverHoldsTheMainThreadAndEveryTextIsStoredOnceInOrderAfterIt) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    SlowestPing pings(x.display(), benchapp::WindowPing::windowNamed(x.env(), "^Lumoro Phone$"));
    ASSERT_TRUE(pings.connected());
    pings.start();

    lumoro::SqlConnection other;
    ASSERT_TRUE(other.open(storeFile(home)));
    ASSERT_TRUE(other.beginTransaction());
    testsupport::RawSipPeer raw;
    ASSERT_NO_FATAL_FAILURE(sendTexts(org, raw, "long-before-", 20));
    EXPECT_TRUE(openPreferences()) << app.log();
    ASSERT_TRUE(app.waitForLog(noticeShown("Messages cannot be saved"), 30)) << app.log();
    ASSERT_NO_FATAL_FAILURE(sendTexts(org, raw, "long-after-", 20));
    // Two more refused tries of the retry timer before the lock goes.
    const size_t refused = occurrences(app.log(), "database is locked");
    EXPECT_TRUE(waitFor([&] { return occurrences(app.log(), "database is locked") >= refused + 2; }, 30)) << app.log();
    ASSERT_TRUE(other.commit());
    other.close();

    std::vector<std::string> stored;
    EXPECT_TRUE(waitFor([&] { return (stored = storedIds(home, "long-")).size() >= 80; }, 30)) << stored.size();

    // Taken again, shorter than the busy timeout: waited for on the retry
    // timer as well, and told nothing more.
    ASSERT_TRUE(other.open(storeFile(home)));
    ASSERT_TRUE(other.beginTransaction());
    const size_t refusedBefore = occurrences(app.log(), "database is locked");
    ASSERT_NO_FATAL_FAILURE(sendTexts(org, raw, "again-", 5));
    EXPECT_TRUE(waitFor([&] { return occurrences(app.log(), "database is locked") > refusedBefore; }, 30));
    ASSERT_TRUE(other.commit());
    other.close();
    EXPECT_TRUE(waitFor([&] { return storedIds(home, "again-").size() >= 10; }, 30)) << app.log();
    const double slowestMs = pings.stop();
    EXPECT_EQ(storedIds(home, "again-").size(), 10u);
    EXPECT_EQ(occurrences(app.log(), noticeShown("Messages cannot be saved")), 1u) << app.log();
    EXPECT_EQ(stored.size(), 80u) << "each stored once";
    for (const std::string kind : {"push-", "sip-"}) {
        std::vector<std::string> inOrder = numbered("long-before-" + kind, 20);
        for (const auto& id : numbered("long-after-" + kind, 20)) inOrder.push_back(id);
        std::vector<std::string> storedOfKind;
        for (const auto& id : stored)
            if (id.find(kind) != std::string::npos) storedOfKind.push_back(id);
        EXPECT_EQ(storedOfKind, inOrder) << kind;
    }
    EXPECT_LT(slowestMs, 500.0) << "the main thread did not answer a window ping at once, of " << pings.pings();
    EXPECT_EQ(app.stop(), 0);
}

// The account tab's resolution row (the third; rows are 42 points apart,
// the call-queue row, the fifth, at 459) and its menu of 202 by 170: the
// options' rows (36 points high) from the menu's top left.
constexpr int kResolutionRowX = 120, kResolutionRowY = 459 - 2 * 42;
constexpr int kResolutionMenuWidth = 202, kResolutionMenuHeight = 170;
constexpr int kMenuRowX = 100, kFirstMenuRowY = 38, kMenuRowHeight = 36;

// Alice signed in, on the account tab, changes the video resolution (a
// setting of the store) while another program holds the store locked.
class ProcessStoreLockedSettingTest : public ProcessStoreSafetyTest {
protected:
    void SetUp() override {
        ProcessStoreSafetyTest::SetUp();
        if (IsSkipped()) return;
        if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
        ASSERT_TRUE(org.start()) << org.kamailio.error();
        useOrganisation(home, *org.organisation);
        app = std::make_unique<AppRun>(LUMORO_APP_PATH, std::vector<std::string>{}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, *app));
        main = windowGeometry();
        ASSERT_TRUE(main);
        clickInWindow(*main, kAccountTabX, (*main)[3] - kTabStripFromBottom);
        ASSERT_TRUE(app->waitForLog("account settings shown")) << app->log();
    }
    // Opens the resolution menu and clicks the option of that index.
    void choose(int option, const std::string& shot) {
        std::optional<std::array<int, 4>> menu;
        ASSERT_TRUE(waitFor([&] {
            clickInWindow(*main, kResolutionRowX, kResolutionRowY);
            return waitFor([&] { return (menu = shownWindowOfSize(kResolutionMenuWidth, kResolutionMenuHeight)).has_value(); }, 2);
        }, 20)) << (shoot("no-" + shot), app->log());
        shoot(shot);
        clickAt((*menu)[0] + kMenuRowX, (*menu)[1] + kFirstMenuRowY + option * kMenuRowHeight);
        // The click closes the menu and makes the choice in one turn.
        ASSERT_TRUE(waitFor([&] { return !shownWindowOfSize(kResolutionMenuWidth, kResolutionMenuHeight); }, 10))
            << app->log();
    }
    std::string storedResolution() const {
        return storeQuery(home, "SELECT Setting_Value FROM SettingTab WHERE Setting_Name = 'Video Resolution'");
    }
    AliceOrganisation org;
    Home home;
    std::unique_ptr<AppRun> app;
    std::optional<std::array<int, 4>> main;
    lumoro::SqlConnection other;
};

// Locked for 2 s, shorter than the busy timeout: the setting is kept, not
// lost, and in the store once the lock goes, the last of two changes
// meanwhile winning; the user is told nothing.
TEST_F(ProcessStoreLockedSettingTest, AResolutionChosenTwiceDuringAShortLockIsStoredAfterIt) {
    ASSERT_TRUE(other.open(storeFile(home)));
    ASSERT_TRUE(other.beginTransaction());
    const auto lockedAt = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(choose(2, "process-resolution-menu-locked.png"));  // WXGA(1280x720)
    // Opened again meanwhile, the menu ticks the kept choice.
    ASSERT_NO_FATAL_FAILURE(choose(3, "process-resolution-menu-kept.png"));  // WUGA(1920x1080)
    EXPECT_EQ(storedResolution(), "");
    // The other program's lock lasts 2 s whatever the clicks took (its length is what is tested).
    std::this_thread::sleep_until(lockedAt + std::chrono::seconds(2));
    ASSERT_TRUE(other.commit());
    other.close();

    EXPECT_TRUE(waitFor([&] { return storedResolution() == "WUGA(1920x1080)"; }, 20)) << app->log();
    EXPECT_EQ(app->log().find(noticeShown("Messages cannot be saved")), std::string::npos) << app->log();
    EXPECT_EQ(quitWithCtrlQ(*app), 0) << app->log();
}

// Locked past the busy timeout: the user is told once, as for texts (the
// notice holds the main window's clicks until it is answered); the choice
// kept before it and one made after it, the lock still held, are stored
// once the lock goes, the last winning.
TEST_F(ProcessStoreLockedSettingTest, AResolutionChosenDuringALongLockIsToldAsTextsAreAndStoredAfterIt) {
    ASSERT_TRUE(other.open(storeFile(home)));
    ASSERT_TRUE(other.beginTransaction());
    ASSERT_NO_FATAL_FAILURE(choose(2, "process-resolution-menu-long-lock.png"));  // WXGA(1280x720)
    ASSERT_TRUE(app->waitForLog(noticeShown("Messages cannot be saved"), 30)) << app->log();
    shoot("process-resolution-long-lock-notice.png");
    xdotool("key Return");
    ASSERT_NO_FATAL_FAILURE(choose(3, "process-resolution-menu-after-notice.png"));  // WUGA(1920x1080)
    EXPECT_EQ(storedResolution(), "");
    ASSERT_TRUE(other.commit());
    other.close();

    EXPECT_TRUE(waitFor([&] { return storedResolution() == "WUGA(1920x1080)"; }, 20)) << app->log();
    EXPECT_TRUE(app->waitForLog(noticeShown("Messages are saved again"), 20)) << app->log();
    EXPECT_EQ(occurrences(app->log(), noticeShown("Messages cannot be saved")), 1u) << app->log();
    EXPECT_EQ(quitWithCtrlQ(*app), 0) << app->log();
}

TEST_F(ProcessStoreSafetyTest, TextsThatComeWhileTheDiskIsFullAreStoredOnceThereIsRoomAlsoAfterARestart) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    SmallDisk disk(home.dir / ".local/share");
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
    useOrganisation(home, *org.organisation);
    testsupport::RawSipPeer raw;
    std::string firstRunLog;
    {
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
        // The log emptied, so the next commit needs room the disk no longer has.
        ASSERT_TRUE(emptyTheLog(home));
        ASSERT_TRUE(disk.fill());
        ASSERT_NO_FATAL_FAILURE(sendTexts(org, raw, "full-", 3));
        ASSERT_TRUE(app.waitForLog(noticeShown("Messages cannot be saved"), 30)) << app.log();
        shoot("process-store-cannot-save.png");
        EXPECT_TRUE(closeAlertWithReturn("Messages cannot be saved")) << app.log();
        EXPECT_TRUE(storedIds(home, "full-").empty());

        disk.free();
        ASSERT_TRUE(app.waitForLog(noticeShown("Messages are saved again"), 30)) << app.log();
        EXPECT_TRUE(closeAlertWithReturn("Messages are saved again")) << app.log();
        const auto stored = storedIds(home, "full-");
        EXPECT_EQ(stored.size(), 6u);
        // Each text once, each road's in the order sent.
        EXPECT_EQ(onlyThoseOf(stored, "full-push-"), numbered("full-push-", 3)) << app.log();
        EXPECT_EQ(onlyThoseOf(stored, "full-sip-"), numbered("full-sip-", 3)) << app.log();

        // Full again, and the program ends before there is room.
        ASSERT_TRUE(emptyTheLog(home));
        ASSERT_TRUE(disk.fill());
        ASSERT_NO_FATAL_FAILURE(sendTexts(org, raw, "restart-", 3));
        ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), noticeShown("Messages cannot be saved")) == 2; }, 30))
            << app.log();
        EXPECT_TRUE(closeAlertWithReturn("Messages cannot be saved")) << app.log();
        EXPECT_EQ(app.stop(), 0);
        firstRunLog = app.log();
    }
    EXPECT_TRUE(storedIds(home, "restart-").empty());
    disk.free();
    AppRun again(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, again));
    std::vector<std::string> stored;
    EXPECT_TRUE(waitFor([&] { return (stored = storedIds(home, "restart-")).size() >= 6; }, 30)) << again.log();
    EXPECT_EQ(stored.size(), 6u);
    EXPECT_EQ(sorted(onlyThoseOf(stored, "restart-push-")), numbered("restart-push-", 3)) << firstRunLog << again.log();
    EXPECT_EQ(sorted(onlyThoseOf(stored, "restart-sip-")), numbered("restart-sip-", 3)) << firstRunLog << again.log();
    EXPECT_EQ(storedIds(home, "full-").size(), 6u) << "the first ones not again";
    EXPECT_TRUE(again.waitForLog(noticeShown("Messages are saved again"), 30)) << again.log();
    shoot("process-store-saved-again-after-restart.png");
    EXPECT_TRUE(closeAlertWithReturn("Messages are saved again")) << again.log();
    EXPECT_EQ(again.stop(), 0);
}

// Alice's organisation with its chat service, and her home whose data folder
// is a small disk (unmounted before the home goes); skipped where kamailio is
// missing or no disk can be mounted.
class ProcessStoreOnASmallDiskTest : public ProcessStoreSafetyTest {
protected:
    void SetUp() override {
        ProcessStoreSafetyTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
        ASSERT_TRUE(org.start()) << org.kamailio.error();
        disk = std::make_unique<SmallDisk>(home.dir / ".local/share");
        if (!disk->mounted()) GTEST_SKIP() << "no small file system can be mounted here";
        useOrganisation(home, *org.organisation);
    }
    void TearDown() override {
        disk.reset();
        ProcessStoreSafetyTest::TearDown();
    }
    AliceOrganisation org{true};
    Home home;
    std::unique_ptr<SmallDisk> disk;
};

// A burst pushed while the disk is full: the first notice opens and returns
// at once, so every text behind it is taken in and journaled while it is up
// (a kill then loses none), and room coming back is noticed without anyone
// touching the notice.
TEST_F(ProcessStoreOnASmallDiskTest, ABurstPushedWhileTheDiskIsFullIsKeptWhileTheNoticeIsUp) {
    constexpr int kBurst = 300;
    const auto pushBurst = [&](const std::string& prefix) {
        for (int n = 0; n < kBurst; ++n)
            ASSERT_TRUE(org.chat->push(kAlice, pushedText(kBob, kAlice, prefix + std::to_string(n), prefix + std::to_string(n))));
    };
    const std::string allWaiting = std::to_string(kBurst) + " received messages wait for the store";
    {
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
        ASSERT_TRUE(emptyTheLog(home));
        ASSERT_TRUE(disk->fill());
        ASSERT_NO_FATAL_FAILURE(pushBurst("kill-"));
        ASSERT_TRUE(app.waitForLog(noticeShown("Messages cannot be saved"), 30)) << app.log();
        EXPECT_TRUE(app.waitForLog(allWaiting, 60)) << occurrences(app.log(), "receive msg time");
        shoot("process-store-burst-kept-behind-the-notice.png");
        app.stop(SIGKILL);
    }
    disk->free();
    {
        AppRun again(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, again));
        std::vector<std::string> stored;
        EXPECT_TRUE(waitFor([&] { return (stored = storedIds(home, "kill-")).size() >= kBurst; }, 60)) << stored.size();
        EXPECT_EQ(stored, numbered("kill-", kBurst)) << "each once, in order";
        EXPECT_TRUE(closeAlertWithReturn("Messages are saved again")) << again.log();

        // Full again; this time the notice stays up and room comes back.
        ASSERT_TRUE(emptyTheLog(home));
        ASSERT_TRUE(disk->fill());
        ASSERT_NO_FATAL_FAILURE(pushBurst("room-"));
        ASSERT_TRUE(waitFor([&] { return occurrences(again.log(), noticeShown("Messages cannot be saved")) == 1; }, 30))
            << again.log();
        EXPECT_TRUE(again.waitForLog(allWaiting, 60)) << occurrences(again.log(), "receive msg time");
        disk->free();
        EXPECT_TRUE(waitFor([&] { return (stored = storedIds(home, "room-")).size() >= kBurst; }, 5)) << stored.size();
        EXPECT_EQ(stored, numbered("room-", kBurst)) << "each once, in order";
        EXPECT_FALSE(testsupport::runCommand(x.env() + "xdotool search --onlyvisible --name '^Messages cannot be saved$'")
                         .output.empty())
            << "stored with the notice still up, untouched";
        EXPECT_EQ(again.stop(), 0);
    }
    EXPECT_EQ(storedIds(home, "kill-").size(), static_cast<size_t>(kBurst)) << "the first burst not again";
}

// More than the journal holds, on a full disk: once neither the store nor
// the journal takes more, SIP texts are answered 503 (the sender keeps them)
// and the push channel closes (the service keeps the rest for the offline
// list); a quit then loses nothing, and a start with room stores everything
// once, the pushed texts in order.
TEST_F(ProcessStoreOnASmallDiskTest, BeyondWhatTheJournalHoldsTextsAreRefusedToTheirSendersAndNothingIsLost) {
    // The chat service keeps for the offline list what it cannot push.
    org.organisation->setInstantMessagingService(*org.chat);
    constexpr int kPushed = 1500, kSip = 50;
    const std::string words(1500, 'w');
    testsupport::RawSipPeer raw;
    // The SIP texts' final answers, by number.
    std::vector<int> sipAnswers;
    const auto sendSip = [&](int n) {
        const std::string id = "sip-" + std::to_string(n);
        ASSERT_TRUE(raw.sendTo(org.kamailio.udpPort(), sipMessageToAlice(org.kamailio, raw, kBob, id, sipText(words, id))));
        const std::string answer = raw.waitFor([&](const std::string& m) {
            return testsupport::sipStatus(m) >= 200 && m.find(id + "@raw") != std::string::npos;
        }, 10);
        sipAnswers.push_back(testsupport::sipStatus(answer));
        if (sipAnswers.back() == 503) EXPECT_EQ(testsupport::sipHeader(answer, "Retry-After"), "30") << answer;
    };
    const std::string refusing = "received messages are refused until the store or its journal takes writes again";
    {
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
        ASSERT_TRUE(emptyTheLog(home));
        ASSERT_TRUE(disk->fill());
        int sip = 0;
        for (int n = 0; n < kPushed; ++n) {
            const std::string id = "push-" + std::to_string(n);
            ASSERT_TRUE(org.chat->postToUser(kBob, kAlice, pushedText(kBob, kAlice, words, id)));
            if (n % 30 == 29 && sip < kSip) ASSERT_NO_FATAL_FAILURE(sendSip(sip++));
            if (app.log().find(refusing) != std::string::npos) continue;
            // One at a time while the channel is open: taken in or refused before the next.
            const std::string waiting = std::to_string(n + 1 + std::count(sipAnswers.begin(), sipAnswers.end(), 200)) +
                                        " received messages wait for the store";
            ASSERT_TRUE(waitFor([&] {
                return app.log().find(waiting) != std::string::npos || app.log().find(refusing) != std::string::npos;
            }, 20)) << n << "\n" << app.log();
            if (app.log().find(refusing) != std::string::npos)
                ASSERT_TRUE(waitFor([&] { return org.chat->openSockets(kAlice) == 0; }, 20)) << "the channel closes";
        }
        while (sip < kSip) ASSERT_NO_FATAL_FAILURE(sendSip(sip++));
        ASSERT_NE(app.log().find(refusing), std::string::npos) << "more than the journal holds";
        EXPECT_TRUE(app.waitForLog(noticeShown("Messages cannot be received"), 30)) << app.log();
        EXPECT_GT(org.chat->keptMessages(kAlice), 0u) << "the service keeps what it could not push";
        // The registrar passes a 503 on as 500 (a proxy does not forward 503 upstream).
        EXPECT_GT(std::count_if(sipAnswers.begin(), sipAnswers.end(), [](int answer) { return answer >= 500; }), 0);
        for (int answer : sipAnswers) EXPECT_TRUE(answer == 200 || (answer >= 500 && answer < 600)) << answer;
        EXPECT_TRUE(closeAlertWithReturn("Messages cannot be received")) << app.log();
        EXPECT_TRUE(closeAlertWithReturn("Messages cannot be saved")) << app.log();
        EXPECT_EQ(quitWithCtrlQ(app), 0) << "nothing held in memory only: no question at the quit\n" << app.log();
    }
    disk->free();
    const size_t keptByTheService = org.chat->keptMessages(kAlice);
    AppRun again(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, again));
    EXPECT_TRUE(again.waitForLog(std::to_string(keptByTheService) + " offline messages are handed on")) << again.log();
    // The sender sends again what was refused.
    for (int n = 0; n < kSip; ++n) {
        if (sipAnswers[static_cast<size_t>(n)] == 200) continue;
        const std::string id = "sip-" + std::to_string(n);
        EXPECT_TRUE(sendSipMessageToAlice(raw, org.kamailio, kBob, "again-" + id, sipText(words, id))) << id;
    }
    // The texts sent again were answered 200, so they are kept; those that came
    // while the earlier ones were still being written are stored after them.
    std::vector<std::string> pushed, storedSip;
    EXPECT_TRUE(waitFor([&] {
        pushed = storedIds(home, "push-");
        storedSip = storedIds(home, "sip-");
        return pushed.size() >= kPushed && storedSip.size() >= static_cast<size_t>(kSip);
    }, 120)) << pushed.size() << " pushed and " << storedSip.size() << " SIP texts stored";
    EXPECT_EQ(pushed, numbered("push-", kPushed)) << "each once, in order";
    storedSip = sorted(storedSip);
    const std::vector<std::string> sentSip = sorted(numbered("sip-", kSip));
    std::vector<std::string> missing, extra;
    std::set_difference(sentSip.begin(), sentSip.end(), storedSip.begin(), storedSip.end(), std::back_inserter(missing));
    std::set_difference(storedSip.begin(), storedSip.end(), sentSip.begin(), sentSip.end(), std::back_inserter(extra));
    std::string answers;
    for (int answer : sipAnswers) answers += std::to_string(answer) + " ";
    EXPECT_EQ(storedSip, sentSip) << "each once; missing: " << ::testing::PrintToString(missing)
                                  << ", stored again: " << ::testing::PrintToString(extra) << ", first answers: " << answers;
    EXPECT_EQ(again.stop(), 0);
}

// A journal that cannot take a record on a full disk (its reserved room
// taken from it from outside): the first refused text is held in memory only
// and receiving stops at once; a quit asks first, and room coming back
// stores it, opens the channel again and brings what the service kept
// meanwhile, in order.
TEST_F(ProcessStoreOnASmallDiskTest, ATextHeldInMemoryOnlyIsToldAtTheQuitAndStoredWithWhatTheServiceKept) {
    org.organisation->setInstantMessagingService(*org.chat);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    ASSERT_TRUE(org.chat->waitForSockets(kAlice, 1));
    ASSERT_TRUE(emptyTheLog(home));
    // The journal keeps its 24-byte header only, and the disk then has no
    // block for a record that reaches past the header's block.
    fs::resize_file(storeFile(home).parent_path() / "received-messages.journal", 24);
    ASSERT_TRUE(disk->fillToTheLastBlock());
    ASSERT_TRUE(org.chat->push(kAlice, pushedText(kBob, kAlice, "held 0 " + std::string(6000, 'h'), "held-0")));
    ASSERT_TRUE(app.waitForLog("received messages are refused until the store or its journal takes writes again", 30))
        << app.log();
    ASSERT_TRUE(waitFor([&] { return org.chat->openSockets(kAlice) == 0; }, 20)) << "the channel closes";
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(org.chat->postToUser(kBob, kAlice, pushedText(kBob, kAlice, "held", "held-" + std::to_string(n))));
    EXPECT_EQ(org.chat->keptMessages(kAlice), 3u);
    EXPECT_NE(app.log().find("They are held in memory until the store takes them again"), std::string::npos)
        << "not said to be journaled";
    EXPECT_TRUE(closeAlertWithReturn("Messages cannot be received")) << app.log();
    EXPECT_TRUE(closeAlertWithReturn("Messages cannot be saved")) << app.log();

    xdotool("key ctrl+q");
    ASSERT_TRUE(app.waitForLog("the quit waits: received messages would be lost", 20)) << app.log();
    shoot("process-store-quit-would-lose-messages.png");
    EXPECT_TRUE(closeAlertWithReturn("Received messages would be lost")) << "\"Don't Quit\" is the default";
    EXPECT_FALSE(app.wait(0).has_value()) << "still running";

    disk->free();
    std::vector<std::string> stored;
    EXPECT_TRUE(waitFor([&] { return (stored = storedIds(home, "held-")).size() >= 4; }, 30)) << app.log();
    EXPECT_EQ(stored, numbered("held-", 4)) << "each once, in order";
    EXPECT_EQ(org.chat->openSockets(kAlice), 1u) << "the channel open again";
    EXPECT_TRUE(closeAlertWithReturn("Messages are saved again")) << app.log();
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

// Bob writes, and alice reads his conversation and answers him, while the
// disk is full: her answers reach him and are kept with their times and
// states, the read is kept (once) after the texts it covers, and a start with
// room stores each once, in its place, with bob's texts still read.
TEST_F(ProcessStoreOnASmallDiskTest, OwnTextsAndAReadWhileTheDiskIsFullAreStoredInTheirPlaceAfterARestart) {
    const auto pushFromBob = [&](const std::string& words) {
        ASSERT_TRUE(org.chat->push(kAlice, pushedText(kBob, kAlice, words, words)));
    };
    const auto postsToBob = [&] { return postedTextsTo(*org.chat, kBob).size(); };
    const std::string unread = "SELECT Has_Read FROM MessageSummaryTab WHERE Remote_UUID = '" + std::string(kBob) + "'";
    std::string firstRunLog;
    {
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
        ASSERT_NO_FATAL_FAILURE(pushFromBob("unread-0"));
        ASSERT_NO_FATAL_FAILURE(pushFromBob("unread-1"));
        ASSERT_TRUE(waitFor([&] { return storeQuery(home, unread) == "2"; }, 30)) << app.log();
        ASSERT_TRUE(emptyTheLog(home));
        ASSERT_TRUE(disk->fill());
        ASSERT_NO_FATAL_FAILURE(pushFromBob("kept-0"));
        ASSERT_TRUE(app.waitForLog("1 received messages wait for the store", 20)) << app.log();
        ASSERT_TRUE(app.waitForLog(noticeShown("Messages cannot be saved"), 30)) << app.log();
        EXPECT_TRUE(closeAlertWithReturn("Messages cannot be saved")) << app.log();

        const auto window = windowGeometry();
        ASSERT_TRUE(window);
        ASSERT_TRUE(openFirstConversation(app, *window, kBob)) << app.log();
        ASSERT_TRUE(app.waitForLog("a conversation's read mark is kept in the journal", 20)) << app.log();
        ASSERT_TRUE(app.waitForLog("the composer has the keyboard", 20)) << app.log();
        xdotool("type --delay 30 'answer-0'");
        xdotool("key Return");
        ASSERT_TRUE(waitFor([&] { return postsToBob() == 1; }, 20)) << app.log();
        xdotool("type --delay 30 'answer-1'");
        xdotool("key Return");
        ASSERT_TRUE(waitFor([&] { return postsToBob() == 2; }, 20)) << app.log();
        // The service's answers reach the kept texts.
        ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "a sent text is kept in the journal") == 2; }, 20))
            << app.log();
        ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "is now in state 2") == 2; }, 20)) << app.log();
        shoot("process-store-own-texts-while-full.png");
        EXPECT_EQ(conversationWords(home, "ID"), (std::vector<std::string>{"unread-0 3", "unread-1 3"}))
            << "nothing more stored while the disk is full";
        EXPECT_EQ(quitWithCtrlQ(app), 0) << "all kept in the journal: no question at the quit\n" << app.log();
        firstRunLog = app.log();
    }
    disk->free();
    AppRun again(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, again));
    const std::vector<std::string> inPlace{"unread-0 3", "unread-1 3", "kept-0 3", "answer-0 2", "answer-1 2"};
    std::vector<std::string> stored;
    EXPECT_TRUE(waitFor([&] { return (stored = conversationWords(home, "ID")).size() >= inPlace.size(); }, 30))
        << again.log();
    EXPECT_EQ(stored, inPlace) << "each once, in the order written, delivered\n" << firstRunLog << again.log();
    EXPECT_EQ(conversationWords(home, "Create_Time, ID"), inPlace) << "each at the time it was sent or received";
    EXPECT_EQ(storeQuery(home, unread), "0") << "read while the disk was full, bob's texts stay read\n" << firstRunLog;
    EXPECT_EQ(occurrences(firstRunLog, "a conversation's read mark is kept"), 1)
        << "the same read is not kept again and again";
    EXPECT_EQ(postsToBob(), 2u) << "delivered ones are not sent again";
    EXPECT_TRUE(closeAlertWithReturn("Messages are saved again")) << again.log();
    EXPECT_EQ(again.stop(), 0);
}

TEST_F(ProcessStoreSafetyTest, ASecondCopyOnTheSameDataFolderHandsOverOrIsRefusedWhateverItsRuntimeFolder) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun first(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, first));
    const fs::path otherRuntime = home.dir / "run-other";
    fs::create_directories(otherRuntime);
    fs::permissions(otherRuntime, fs::perms::owner_all);

    // Another login's runtime folder: the running copy is reached through
    // the note in the data folder's lock, and takes over.
    {
        AppRun second(LUMORO_APP_PATH, {}, home, x.display(), otherRuntime.string());
        EXPECT_EQ(second.wait(30), 0) << second.log();
        EXPECT_NE(second.log().find("handed over to the running Lumoro Phone of this data folder"), std::string::npos)
            << second.log();
    }
    // The running copy cannot be reached: the new one says why and ends.
    fs::remove(home.runtime / "lumoro-phone.socket");
    {
        AppRun third(LUMORO_APP_PATH, {}, home, x.display(), otherRuntime.string());
        ASSERT_TRUE(third.waitForLog("the already-running alert is shown", 30)) << third.log();
        shoot("process-second-copy-refused.png");
        // Its only window, of a process started in the background while the
        // user worked in the first copy: the window manager may leave the
        // keyboard where it was, so it is clicked to the front first.
        EXPECT_TRUE(dismissAlert("Lumoro Phone is already running")) << third.log();
        EXPECT_EQ(third.wait(20), 1) << third.log();
        EXPECT_EQ(third.log().find("local store ready"), std::string::npos) << "it never opened the store";
    }
    // Whatever becomes of the lock's file, the folder stays held: deleted,
    // or a link to a planted note (never read through), a copy is refused,
    // and its window ends at a SIGTERM.
    const fs::path lockFile = home.dir / ".local/share/Lumoro Phone/lumoro-phone.lock";
    const fs::path planted = home.dir / "planted-note";
    std::ofstream(planted) << "pid 424242\nsocket " << (home.dir / "planted.socket").string() << "\n";
    const std::vector<std::pair<const char*, std::function<void()>>> spoilings = {
        {"deleted", [&] { fs::remove(lockFile); }},
        {"a link", [&] { fs::create_symlink(planted, lockFile); }},
    };
    for (const auto& [what, spoil] : spoilings) {
        SCOPED_TRACE(what);
        spoil();
        AppRun refused(LUMORO_APP_PATH, {}, home, x.display(), otherRuntime.string());
        ASSERT_TRUE(refused.waitForLog("the already-running alert is shown", 30)) << refused.log();
        EXPECT_EQ(refused.log().find("424242"), std::string::npos) << refused.log();
        refused.signal(SIGTERM);
        EXPECT_EQ(refused.wait(20), 1) << refused.log();
        EXPECT_EQ(refused.log().find("local store ready"), std::string::npos) << "it never opened the store";
    }
    EXPECT_EQ(org.kamailio.bindings(kAlice).size(), 1u);

    testsupport::RawSipPeer raw;
    for (int n = 0; n < 300; ++n) {
        const std::string id = "two-" + std::to_string(n);
        ASSERT_TRUE(sendSipMessageToAlice(raw, org.kamailio, kBob, id, sipText("text " + std::to_string(n), id))) << n;
    }
    std::vector<std::string> stored;
    EXPECT_TRUE(waitFor([&] { return (stored = storedIds(home, "two-")).size() >= 300; }, 60)) << stored.size();
    EXPECT_EQ(stored.size(), 300u);
    std::vector<std::string> sorted = stored;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "each stored once";
    EXPECT_EQ(first.stop(), 0);
}

TEST_F(ProcessStoreSafetyTest, ADamagedStoreIsSetAsideUnchangedAndTheUserToldWhereItIsKept) {
    Home home;
    const fs::path data = home.dir / ".local/share";
    makeStoreWithTexts(data, 60, "old-");
    home.setting(R"({"control.port": 0})");  // no other run's port, no alert of a taken one
    const int page = std::atoi(
        testsupport::runCommand("sqlite3 '" + storeFile(home).string() +
                                "' \"SELECT pageno FROM dbstat WHERE name = 'MessagesTab' AND pagetype = 'leaf' LIMIT 1\"")
            .output.c_str());
    ASSERT_GT(page, 1);
    std::string damaged = bytesOf(storeFile(home));
    damaged.replace(static_cast<size_t>(page - 1) * 4096, 4096, std::string(4096, '\0'));
    std::ofstream(storeFile(home), std::ios::binary | std::ios::trunc) << damaged;

    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_TRUE(app.waitForLog(noticeShown("The message store was damaged"), 30)) << app.log();
    const auto aside = setAsideIn(storeFile(home).parent_path(), "lumoro_mac.db.broken-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(bytesOf(aside[0]) == damaged) << "the kept file is unchanged";
    EXPECT_NE(app.log().find("It is kept, unchanged, as " + aside[0].string()), std::string::npos) << app.log();
    shoot("process-store-damaged.png");
    EXPECT_TRUE(closeAlertWithReturn("The message store was damaged")) << app.log();
    EXPECT_TRUE(app.waitForLog("login window shown", 30)) << app.log();
    EXPECT_EQ(storeQuery(home, "PRAGMA quick_check"), "ok");
    EXPECT_EQ(app.stop(), 0);
    EXPECT_TRUE(bytesOf(aside[0]) == damaged);
}

TEST_F(ProcessStoreSafetyTest, AWriteAheadLogOfAnotherStoreIsMovedAsideAndTheHistoryKept) {
    Home home;
    const fs::path data = home.dir / ".local/share";
    makeStoreWithTexts(data, 40, "own-");
    home.setting(R"({"control.port": 0})");  // no other run's port, no alert of a taken one
    testsupport::TempDir elsewhere;
    std::unique_ptr<lumoro::sqlBase> other;
    makeStoreWithTexts(elsewhere.path(), 5, "foreign-", &other);
    const std::string foreignLog = bytesOf(other->databasePath().string() + "-wal");
    ASSERT_FALSE(foreignLog.empty());
    std::ofstream(storeFile(home).string() + "-wal", std::ios::binary) << foreignLog;

    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(expectLogMovedAside(app, home, foreignLog));
    EXPECT_TRUE(app.waitForLog("login window shown", 30)) << app.log();
    EXPECT_EQ(storedIds(home, "own-").size(), 40u);
    EXPECT_TRUE(storedIds(home, "foreign-").empty());
    EXPECT_EQ(app.stop(), 0);
    EXPECT_EQ(storedIds(home, "own-").size(), 40u);
}

// A log of another HOME's store that changed message pages only (so no
// first page names its store), found beside this store after a clean quit:
// never replayed, the rows as they were.
TEST_F(ProcessStoreSafetyTest, ALogFoundAfterACleanQuitIsMovedAsideAlsoWithoutAFirstPageAndTheRowsKept) {
    Home home;
    const fs::path data = home.dir / ".local/share";
    makeStoreWithTexts(data, 40, "own-");
    home.setting(R"({"control.port": 0})");  // no other run's port, no alert of a taken one
    {
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_TRUE(app.waitForLog("login window shown", 30)) << app.log();
        EXPECT_EQ(app.stop(), 0);
    }
    EXPECT_FALSE(fs::exists(storeFile(home).string() + "-wal"));
    const std::string rows = "SELECT ID, Has_Read, Message_Content FROM MessagesTab ORDER BY ID";
    const std::string rowsBefore = storeQuery(home, rows);
    ASSERT_NE(rowsBefore.find("own-39"), std::string::npos);

    testsupport::TempDir elsewhere;
    std::unique_ptr<lumoro::sqlBase> other;
    makeStoreWithTexts(elsewhere.path(), 40, "foreign-", &other);
    other->connection().queryInteger("PRAGMA wal_checkpoint(TRUNCATE)");
    ASSERT_TRUE(other->execSql("UPDATE MessagesTab SET Has_Read = 7"));
    const std::string foreignLog = bytesOf(other->databasePath().string() + "-wal");
    ASSERT_FALSE(foreignLog.empty());
    for (size_t at = 32; at + 24 <= foreignLog.size(); at += 24 + 4096)
        ASSERT_NE(foreignLog.substr(at, 4), std::string("\0\0\0\1", 4)) << "a first page in the log";
    std::ofstream(storeFile(home).string() + "-wal", std::ios::binary) << foreignLog;

    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(expectLogMovedAside(app, home, foreignLog));
    EXPECT_TRUE(app.waitForLog("login window shown", 30)) << app.log();
    EXPECT_TRUE(storeQuery(home, rows) == rowsBefore) << "the rows as they were";
    EXPECT_EQ(app.stop(), 0);
    EXPECT_TRUE(storeQuery(home, rows) == rowsBefore);
}

// The journal of texts the full disk refused, as the next start may find it:
// a link planted at its name is not followed (the file it points to stays as
// it is, nothing from it is stored); a damaged record in the middle leaves the
// records after it to be stored. The user is told in the window either way.
TEST_F(ProcessStoreSafetyTest, TheJournalFoundAtStartIsReadWithoutFollowingALinkOrStoppingAtDamage) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    struct JournalCase {
        const char* name;
        std::function<void(const fs::path& journal, const fs::path& elsewhere)> spoil;
        const char* notice;
        std::vector<std::string> stored;
    };
    const std::vector<JournalCase> cases = {
        {"a link at its name",
         [](const fs::path& journal, const fs::path& elsewhere) {
             fs::rename(journal, elsewhere);
             fs::create_symlink(elsewhere, journal);
         },
         "The message journal was replaced by something else", {}},
        {"a damaged record in the middle",
         [](const fs::path& journal, const fs::path&) {
             std::string bytes = bytesOf(journal);
             bytes[bytes.find("journal-1")] = 'J';
             std::ofstream(journal, std::ios::binary | std::ios::trunc) << bytes;
         },
         "A damaged part of the message journal is set aside", {"journal-0", "journal-2"}},
    };
    for (const JournalCase& spoiled : cases) {
        SCOPED_TRACE(spoiled.name);
        AliceOrganisation org(true);
        ASSERT_TRUE(org.start()) << org.kamailio.error();
        Home home;
        useOrganisation(home, *org.organisation);
        makeJournalOfTexts(home.dir / ".local/share", 3, "journal-");
        const fs::path journal = storeFile(home).parent_path() / "received-messages.journal";
        const fs::path elsewhere = home.dir / "elsewhere.journal";
        spoiled.spoil(journal, elsewhere);
        const std::string elsewhereBefore = fs::exists(elsewhere) ? bytesOf(elsewhere) : std::string();

        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_TRUE(app.waitForLog(noticeShown(spoiled.notice), 30)) << app.log();
        shoot(std::string("process-journal-") + (spoiled.stored.empty() ? "link" : "damaged") + ".png");
        EXPECT_TRUE(closeAlertWithReturn(spoiled.notice)) << app.log();
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
        // A text sent now comes after whatever the journal held.
        testsupport::RawSipPeer raw;
        ASSERT_TRUE(sendSipMessageToAlice(raw, org.kamailio, kBob, "after-0", sipText("after", "after-0")));
        std::vector<std::string> stored = spoiled.stored;
        stored.push_back("after-0");
        std::vector<std::string> found;
        EXPECT_TRUE(waitFor([&] { return (found = storedIds(home, "")).size() >= stored.size(); }, 30)) << app.log();
        EXPECT_EQ(found, stored);
        if (!spoiled.stored.empty()) {
            EXPECT_TRUE(app.waitForLog(noticeShown("Messages are saved again"), 30)) << app.log();
            EXPECT_TRUE(closeAlertWithReturn("Messages are saved again")) << app.log();
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(journal)));
        EXPECT_TRUE(bytesOf(elsewhere) == elsewhereBefore) << "nothing written through the link";
        EXPECT_EQ(app.stop(), 0);
    }
}

// A journal of 200 MB of waiting texts (a long full disk's) found at start:
// checked without holding the login window, read and written in steps, within 100 MB above the program's idle memory
// signed in; a SIGTERM while it is read and a Ctrl+Q while it is written end
// the program within a second; the next start stores the rest, each once, in order.
TEST_F(ProcessStoreSafetyTest, AJournalOf200MegabytesIsKeptInStepsAndAQuitMeanwhileIsHonouredAtOnce) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    // The journal, the store it fills and their write-ahead log take about
    // 550 MB; the tests running beside this one need room too.
    constexpr std::uintmax_t kRoomNeeded = std::uintmax_t{2} << 30;
    if (const auto room = fs::space(testsupport::sandboxHome()).available; room < kRoomNeeded)
        GTEST_SKIP() << "the disk of " << testsupport::sandboxHome() << " has " << (room >> 20)
                     << " MB free, fewer than the 2 GB this test needs beside the others";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    makeJournalOfTexts(home.dir / ".local/share", 1, "big-");
    const fs::path journal = storeFile(home).parent_path() / "received-messages.journal";
    const std::string firstJournal = bytesOf(journal);
    double idleKb = 0;
    {
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
        ASSERT_TRUE(waitFor([&] { return storedIds(home, "big-").size() == 1; }, 30)) << app.log();
        idleKb = peakKilobytesOf(app.pid());
        EXPECT_EQ(quitWithCtrlQ(app), 0);
    }
    std::ofstream(journal, std::ios::binary | std::ios::trunc) << firstJournal;
    const int last = writeLargeJournal(journal, int64_t{200} << 20, "big-", 1);
    // The store is counted once a second: a reader scanning the large table
    // without a pause between scans would keep the program's write-ahead log
    // from ever starting over, and it would grow by gigabytes.
    const auto countStored = [&] {
        return std::atoi(storeQuery(home, "SELECT count(*) FROM MessagesTab WHERE Message_Content LIKE '%big-%'").c_str());
    };
    const auto countReaches = [&](const std::function<bool(int)>& enough, double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (enough(countStored())) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    };
    const auto quitsWithin = [&](AppRun& app, const std::function<void()>& quit) {
        const auto asked = std::chrono::steady_clock::now();
        quit();
        const auto status = app.wait(20);
        EXPECT_EQ(status, std::optional<int>(0)) << app.log();
        return std::chrono::steady_clock::now() - asked;
    };
    {
        SCOPED_TRACE("a SIGTERM while the journal is read");
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_TRUE(app.waitForLog("received messages wait in the journal for the store", 30)) << app.log();
        ASSERT_TRUE(app.waitForLog("login window shown", 30)) << app.log();
        EXPECT_LT(app.log().find("login window shown"), app.log().find("received messages wait in the journal"))
            << "the journal's check held the login window";
        EXPECT_LT(quitsWithin(app, [&] { app.signal(SIGTERM); }), std::chrono::seconds(1));
    }
    {
        SCOPED_TRACE("a Ctrl+Q while the journal is written");
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
        ASSERT_TRUE(countReaches([](int count) { return count > 1; }, 60)) << app.log();
        EXPECT_LT(peakKilobytesOf(app.pid()) - idleKb, 100.0 * 1024) << "above the idle program's " << idleKb << " kB";
        ASSERT_TRUE(waitForKeyboardFocus());
        EXPECT_LT(quitsWithin(app, [&] { xdotool("key ctrl+q"); }), std::chrono::seconds(1));
        EXPECT_LT(countStored(), last + 1) << "the journal outlasted the run";
    }
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    EXPECT_TRUE(countReaches([&](int count) { return count >= last + 1; }, 120)) << countStored() << " of " << last + 1;
    EXPECT_EQ(storedIds(home, "big-"), numbered("big-", last + 1)) << "each once, in order";
    EXPECT_EQ(quitWithCtrlQ(app), 0);
}

}  // namespace
}  // namespace apptest
