// Received messages when the store cannot take them: a lock held by another
// connection is waited for; a refused write (full, read-only, locked) keeps
// the message in memory and in the journal beside the store, the user is told
// once, and every kept message is stored once, in order, when the store takes
// writes again, also after a restart in between.

#include <gtest/gtest.h>

#include <atomic>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <thread>

#include "StoreFixture.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "store/PushChannelLink.h"
#include "store/StoreNotices.h"

namespace storetest {
namespace {

using lumoro::StoreNotice;

// The notices the store posts from now on (those held from before are dropped).
struct NoticeRecorder {
    NoticeRecorder() {
        lumoro::StoreNotices::shared().setListener([this](const StoreNotice& notice) {
            std::lock_guard guard(mutex);
            notices.push_back(notice);
        });
        std::lock_guard guard(mutex);
        notices.clear();
    }
    ~NoticeRecorder() { lumoro::StoreNotices::shared().setListener(nullptr); }
    size_t count(StoreNotice::Kind kind) {
        std::lock_guard guard(mutex);
        return static_cast<size_t>(
            std::count_if(notices.begin(), notices.end(), [&](const StoreNotice& n) { return n.kind == kind; }));
    }
    std::string lastText() {
        std::lock_guard guard(mutex);
        return notices.empty() ? std::string() : notices.back().text;
    }
    std::mutex mutex;
    std::vector<StoreNotice> notices;
};

// What the store asks of the push channel.
struct ChannelRecorder : lumoro::PushChannelLink {
    void open(const std::string&, int32_t) override { calls.push_back("open"); }
    void close() override { calls.push_back("close"); }
    void closeForNow() override { calls.push_back("close for now"); }
    void closeThen(std::function<void()> closed) override {
        calls.push_back("close then");
        whenClosed.push_back(std::move(closed));
    }
    std::vector<std::string> calls;
    std::vector<std::function<void()>> whenClosed;  // a sign-out's close on its way until called
};

struct FixedRoots : lumoro::ServiceRootsLink {
    std::string instantMessagingHost() const override { return "127.0.0.1:1"; }
    std::string accessToken() const override { return "token"; }
};
// While it lives, no file of this process can be written past its start, as
// on a disk with no room left (writes fail with EFBIG; SIGXFSZ is ignored).
class NoFileGrows {
public:
    NoFileGrows() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none{0, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoFileGrows() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

// While it lives, this thread is refused files its modes do not allow, also
// when it runs as root (which otherwise writes a read-only file all the same).
class FileModesHold {
public:
    FileModesHold() {
        capget();
        saved_ = data_[0].effective;
        data_[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        capset();
    }
    ~FileModesHold() {
        data_[0].effective = saved_;
        capset();
    }

private:
    void capget() { ::syscall(SYS_capget, &header_, data_); }
    void capset() { ::syscall(SYS_capset, &header_, data_); }
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data_[2]{};
    uint32_t saved_ = 0;
};

std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class ReceivedMessageKeepingTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        store->setUserid(1);
        store->setMCallId("1001");
    }
    static lumoro::lumoroMessage text(int n) {
        lumoro::lumMessage words = lumoro::lumMessage::initTextMessageWithContent("text " + std::to_string(n));
        plat::Value body = plat::readJson(words.encodeToString().value()).value();
        body["message"]["local_msg_id"] = "kept-" + std::to_string(n);
        lumoro::lumoroMessage message;
        message.remoteContact = "sip:2002@example.org";
        message.localContact = "sip:1001@example.org";
        message.messageBody = plat::writeJson(body);
        return message;
    }
    // The stored texts' numbers, in row order.
    std::vector<int> storedTexts(int32_t account = 1) {
        std::vector<int> numbers;
        store->connection().query(
            "SELECT json_extract(Message_Content, '$.message.local_msg_id') FROM MessagesTab WHERE UserId = ? "
            "ORDER BY ID", {int64_t{account}},
            [&](const lumoro::SqlRow& row) {
                const std::string id = row.text(0);
                numbers.push_back(std::stoi(id.substr(id.find('-') + 1)));
                return true;
            });
        return numbers;
    }
    static std::vector<int> upTo(int count) {
        std::vector<int> numbers;
        for (int n = 0; n < count; ++n) numbers.push_back(n);
        return numbers;
    }
    // The store takes no more pages and its last ones are filled (by another
    // account's rows): every message insert fails as on a full disk.
    void fillTheDisk() {
        const int64_t pages = count("PRAGMA page_count");
        ASSERT_GT(count("PRAGMA max_page_count = " + std::to_string(pages)), 0);
        plat::log::Capture quiet;
        int filled = 0;
        while (filled < 100000 && store->execSql("INSERT INTO MessagesTab (UserId, Message_Content) VALUES (99, ?)",
                                                 {std::string(40, 'x')}))
            ++filled;
        ASSERT_LT(filled, 100000);
    }
    void freeTheDisk() { count("PRAGMA max_page_count = 1073741823"); }
    std::filesystem::path journal() const { return folders.appData() / "received-messages.journal"; }
};

// The main thread waits for another connection's lock briefly, once: the
// messages are kept and the retry timer stores them once it goes, in order,
// the user told nothing of a lock shorter than the busy timeout.
TEST_F(ReceivedMessageKeepingTest, AWriteLockOfAnotherConnectionIsWaitedForOnTheRetryTimerNotTheMainThread) {
    NoticeRecorder notices;
    lumoro::SqlConnection other;
    ASSERT_TRUE(other.open(folders.database()));
    other.setBusyTimeout(0);
    ASSERT_TRUE(other.beginTransaction());
    int calledBack = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < 5; ++n) store->saveReceivedMessage(text(n), [&](int row) { calledBack += row > 0; });
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(2 * lumoro::SqlConnection::kMainThreadBusyMs));
    EXPECT_EQ(store->keptReceivedMessages(), 5u);

    ASSERT_TRUE(other.commit());
    EXPECT_TRUE(testsupport::pumpUntil([&] { return store->keptReceivedMessages() == 0; }, 20));
    EXPECT_EQ(storedTexts(), upTo(5));
    EXPECT_EQ(calledBack, 5);
    EXPECT_EQ(notices.count(StoreNotice::Kind::SavingFails), 0u);
}

TEST_F(ReceivedMessageKeepingTest, ALockHeldPastTheBusyTimeoutIsToldOnceAndNeverWaitedForLongOnTheMainThread) {
    NoticeRecorder notices;
    lumoro::SqlConnection other;
    ASSERT_TRUE(other.open(folders.database()));
    other.setBusyTimeout(0);
    ASSERT_TRUE(other.beginTransaction());
    const auto start = std::chrono::steady_clock::now();
    store->saveReceivedMessage(text(0));
    ASSERT_EQ(store->keptReceivedMessages(), 1u);

    // Told once the lock has lasted the busy timeout, by the retry timer; a
    // message that comes meanwhile is kept behind without a wait of its own.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return notices.count(StoreNotice::Kind::SavingFails) > 0; }, 30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(lumoro::SqlConnection::kBusyTimeoutMs));
    const auto later = std::chrono::steady_clock::now();
    for (int n = 1; n < 6; ++n) store->saveReceivedMessage(text(n));
    EXPECT_LT(std::chrono::steady_clock::now() - later,
              std::chrono::milliseconds(2 * lumoro::SqlConnection::kMainThreadBusyMs));
    EXPECT_EQ(store->keptReceivedMessages(), 6u);

    ASSERT_TRUE(other.commit());
    EXPECT_TRUE(testsupport::pumpUntil([&] { return store->keptReceivedMessages() == 0; }, 20));
    EXPECT_EQ(storedTexts(), upTo(6));
    EXPECT_EQ(notices.count(StoreNotice::Kind::SavingFails), 1u);

    // Off the main thread the whole busy timeout is waited for: a write there
    // outlasts a lock held well past the main thread's bound. The lock's
    // length is what is tested, so it is held for it, counted from the moment
    // the writer is at its write.
    ASSERT_TRUE(other.beginTransaction());
    std::atomic<bool> writing{false};
    std::thread writer([&] {
        writing = true;
        store->saveReceivedMessage(text(6));
    });
    while (!writing) std::this_thread::yield();
    std::this_thread::sleep_until(std::chrono::steady_clock::now() +
                                  std::chrono::milliseconds(5 * lumoro::SqlConnection::kMainThreadBusyMs));
    other.commit();
    writer.join();
    EXPECT_EQ(storedTexts(), upTo(7));
    EXPECT_EQ(store->keptReceivedMessages(), 0u);
}

TEST_F(ReceivedMessageKeepingTest, RefusedMessagesAreKeptAndStoredOnceInOrderWhenTheStoreTakesThemAgain) {
    NoticeRecorder notices;
    fillTheDisk();
    std::vector<int> calledBack;
    for (int n = 0; n < 5; ++n) store->saveReceivedMessage(text(n), [&, n](int row) { if (row > 0) calledBack.push_back(n); });
    EXPECT_TRUE(storedTexts().empty());
    EXPECT_EQ(store->keptReceivedMessages(), 5u);
    EXPECT_TRUE(calledBack.empty());
    EXPECT_EQ(notices.count(StoreNotice::Kind::SavingFails), 1u);
    EXPECT_NE(notices.lastText().find("the disk is full"), std::string::npos) << notices.lastText();
    EXPECT_NE(notices.lastText().find(journal().string()), std::string::npos) << notices.lastText();

    // Still full: a retry stores nothing and tells nothing more.
    testsupport::pumpFor(lumoro::sqlBase::kKeptRetrySeconds + 0.5);
    EXPECT_TRUE(storedTexts().empty());
    EXPECT_EQ(notices.count(StoreNotice::Kind::SavingFails), 1u);

    freeTheDisk();
    // A message that comes now waits behind the kept ones.
    store->saveReceivedMessage(text(5), [&](int row) { if (row > 0) calledBack.push_back(5); });
    EXPECT_EQ(storedTexts(), upTo(6));
    EXPECT_EQ(calledBack, upTo(6));
    EXPECT_EQ(store->keptReceivedMessages(), 0u);
    EXPECT_EQ(notices.count(StoreNotice::Kind::SavingWorksAgain), 1u);
    testsupport::pumpFor(lumoro::sqlBase::kKeptRetrySeconds + 0.5);
    EXPECT_EQ(storedTexts(), upTo(6));
}

TEST_F(ReceivedMessageKeepingTest, TheRetryStoresTheKeptMessagesWithoutAnotherMessage) {
    NoticeRecorder notices;
    // Writes refused as a read-only or damaged file refuses them.
    ASSERT_TRUE(store->execSql("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.MessagesTab "
                               "BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END"));
    for (int n = 0; n < 3; ++n) store->saveReceivedMessage(text(n));
    EXPECT_EQ(store->keptReceivedMessages(), 3u);
    ASSERT_TRUE(store->execSql("DROP TRIGGER temp.refuse"));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return store->keptReceivedMessages() == 0; }, 10));
    EXPECT_EQ(storedTexts(), upTo(3));
    EXPECT_EQ(notices.count(StoreNotice::Kind::SavingFails), 1u);
    EXPECT_EQ(notices.count(StoreNotice::Kind::SavingWorksAgain), 1u);
}

TEST_F(ReceivedMessageKeepingTest, KeptMessagesOutliveARestartAndAreStoredOnceTheAccountSignsIn) {
    fillTheDisk();
    for (int n = 0; n < 5; ++n) store->saveReceivedMessage(text(n));
    ASSERT_EQ(store->keptReceivedMessages(), 5u);
    store.reset();

    NoticeRecorder notices;
    store = openStore();
    EXPECT_EQ(store->keptReceivedMessages(), 5u);
    EXPECT_TRUE(storedTexts().empty());
    // Not before the account they came for is signed in.
    testsupport::pumpFor(0.2);
    EXPECT_TRUE(storedTexts().empty());
    store->setUserid(1);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return store->keptReceivedMessages() == 0; }, 10));
    EXPECT_EQ(storedTexts(), upTo(5));
    EXPECT_EQ(count("SELECT COUNT(DISTINCT UserId) FROM MessagesTab WHERE UserId = 1"), 1);
    EXPECT_EQ(notices.count(StoreNotice::Kind::SavingWorksAgain), 1u);

    // Emptied: a third start finds nothing to write again.
    store.reset();
    store = openStore();
    EXPECT_EQ(store->keptReceivedMessages(), 0u);
}

TEST_F(ReceivedMessageKeepingTest, AJournalRecordCutOrDamagedEndsTheListWithoutHarm) {
    fillTheDisk();
    for (int n = 0; n < 3; ++n) store->saveReceivedMessage(text(n));
    store.reset();
    // A torn last record: its bytes cut short.
    const auto size = std::filesystem::file_size(journal());
    std::string bytes(size, '\0');
    {
        std::ifstream in(journal(), std::ios::binary);
        in.read(bytes.data(), static_cast<std::streamsize>(size));
    }
    const size_t end = bytes.find_last_not_of('\0');
    bytes[end] = static_cast<char>(bytes[end] ^ 0x55);
    {
        std::ofstream out(journal(), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    store = openStore();
    store->setUserid(1);
    EXPECT_EQ(store->keptReceivedMessages(), 2u);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return store->keptReceivedMessages() == 0; }, 10));
    EXPECT_EQ(storedTexts(), upTo(2));
}

// Texts that come while a sign-out's close is on its way are the signed-out
// account's, also when the store refuses them: journaled for it, and stored
// for it once it signs in again, never under no account.
TEST_F(ReceivedMessageKeepingTest, TextsComingWhileTheSignOutClosesAreKeptForTheSignedOutAccount) {
    auto channel = std::make_shared<ChannelRecorder>();
    store->setPushChannelLinks(channel, std::make_shared<FixedRoots>());
    fillTheDisk();
    store->endSession();
    for (int n = 0; n < 3; ++n) store->saveReceivedMessage(text(n));
    ASSERT_EQ(channel->whenClosed.size(), 1u);
    channel->whenClosed[0]();
    EXPECT_EQ(store->userid(), 0);
    EXPECT_EQ(store->keptReceivedMessages(), 3u);
    freeTheDisk();
    testsupport::pumpFor(lumoro::sqlBase::kKeptRetrySeconds + 0.5);
    store.reset();
    store = openStore();
    store->setUserid(1);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return store->keptReceivedMessages() == 0; }, 10));
    EXPECT_EQ(storedTexts(), upTo(3));
    EXPECT_EQ(count("SELECT COUNT(*) FROM MessagesTab WHERE UserId = 0"), 0);
}

TEST_F(ReceivedMessageKeepingTest, MessagesNeitherStoredNorJournaledStopTheIntakeUntilTheStoreTakesThemAgain) {
    store->setUserid(1);
    auto channel = std::make_shared<ChannelRecorder>();
    store->setPushChannelLinks(channel, std::make_shared<FixedRoots>());
    auto observer = std::make_shared<int>(0);
    int takenAgain = 0;
    lumoro::Notification::addObserver(observer, lumoro::RECEIVED_MESSAGES_TAKEN,
                                      [&](const lumoro::NotificationEvent&) { ++takenAgain; });
    NoticeRecorder notices;
    EXPECT_TRUE(store->takesReceivedMessages());

    // The store is full, and the journal cannot take a record either.
    fillTheDisk();
    std::optional<NoFileGrows> full;
    full.emplace();
    for (int n = 0; n < 3; ++n) store->saveReceivedMessage(text(n));
    EXPECT_FALSE(store->takesReceivedMessages());
    EXPECT_EQ(channel->calls, std::vector<std::string>{"close for now"});
    EXPECT_EQ(notices.count(StoreNotice::Kind::SavingFails), 1u);
    EXPECT_EQ(notices.count(StoreNotice::Kind::ReceivingStops), 1u);
    for (const StoreNotice& notice : notices.notices)
        EXPECT_EQ(notice.text.find("They are kept in"), std::string::npos) << "not journaled: " << notice.text;
    // A quit now would lose them: it is told so.
    EXPECT_EQ(store->keepReceivedBeforeQuit(), 3u);

    full.reset();
    freeTheDisk();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return store->takesReceivedMessages(); }, 10));
    EXPECT_EQ(storedTexts(), upTo(3));
    EXPECT_EQ(store->keepReceivedBeforeQuit(), 0u);
    ASSERT_FALSE(channel->calls.empty());
    EXPECT_EQ(channel->calls.back(), "open");
    EXPECT_EQ(takenAgain, 1);
    lumoro::Notification::removeObserver(observer);
}

TEST_F(ReceivedMessageKeepingTest, AStoreThatCannotBeWrittenAtStartIsToldAndTakesTheKeptMessagesOnceItCan) {
    store.reset();
    std::filesystem::permissions(folders.database(), std::filesystem::perms::owner_read);
    NoticeRecorder notices;
    {
        FileModesHold held;
        store = openStore();
        EXPECT_EQ(notices.count(StoreNotice::Kind::StoreReadOnly), 1u);
        EXPECT_NE(notices.lastText().find("cannot be written"), std::string::npos) << notices.lastText();
        store->setUserid(1);
        for (int n = 0; n < 3; ++n) store->saveReceivedMessage(text(n));
        EXPECT_EQ(store->keptReceivedMessages(), 3u);
        EXPECT_EQ(store->writeKeptMessages(), 0u) << "still read-only";
    }
    std::filesystem::permissions(folders.database(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return store->keptReceivedMessages() == 0; }, 40));
    EXPECT_EQ(storedTexts(), upTo(3));
    store->saveReceivedMessage(text(3));
    EXPECT_EQ(storedTexts(), upTo(4)) << "stored at once from now on";
}

TEST_F(ReceivedMessageKeepingTest, ALongJournalIsReadAFewAtATimeAndAMessageThatComesMeanwhileWaitsBehindIt) {
    const int many = static_cast<int>(lumoro::sqlBase::kJournalRecordsPerTurn) * 2 + 10;
    fillTheDisk();
    {
        plat::log::Capture quiet;
        for (int n = 0; n < many; ++n) store->saveReceivedMessage(text(n));
    }
    store.reset();
    store = openStore();
    store->setUserid(1);
    EXPECT_EQ(store->keptReceivedMessages(), static_cast<size_t>(many));
    store->saveReceivedMessage(text(many));
    EXPECT_TRUE(storedTexts().empty()) << "nothing is written before the journal is read whole";
    EXPECT_TRUE(testsupport::pumpUntil([&] { return store->keptReceivedMessages() == 0; }, 60));
    EXPECT_EQ(storedTexts(), upTo(many + 1));
}

// What the journal file may be found as at a start, and what comes of it.
struct JournalCase {
    const char* name;
    void (*spoil)(const std::filesystem::path& journal, const std::filesystem::path& elsewhere);
    std::vector<int> stored;       // the texts that reach the store
    const char* told;              // words of the notice the user is given, or none
    bool openedWithFileModesHeld;  // the start cannot override the journal's mode
};

class JournalFileTest : public ReceivedMessageKeepingTest, public ::testing::WithParamInterface<JournalCase> {};

TEST_P(JournalFileTest, IsReadWithoutFollowingALinkOrLosingTheRecordsPastDamage) {
    const JournalCase& spoiled = GetParam();
    fillTheDisk();
    for (int n = 0; n < 3; ++n) store->saveReceivedMessage(text(n));
    ASSERT_EQ(store->keptReceivedMessages(), 3u);
    store.reset();
    const std::filesystem::path elsewhere = temp.path() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    spoiled.spoil(journal(), elsewhere);
    const std::string elsewhereBefore = fileBytes(elsewhere / "journal");

    NoticeRecorder notices;
    {
        std::optional<FileModesHold> held;
        if (spoiled.openedWithFileModesHeld) held.emplace();
        store = openStore();
    }
    store->setUserid(1);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return store->keptReceivedMessages() == 0; }, 10));
    EXPECT_EQ(storedTexts(), spoiled.stored);
    if (*spoiled.told) {
        ASSERT_EQ(notices.count(StoreNotice::Kind::StoreSetAside), 1u);
        const auto told = std::find_if(notices.notices.begin(), notices.notices.end(), [](const StoreNotice& notice) {
            return notice.kind == StoreNotice::Kind::StoreSetAside;
        });
        EXPECT_NE(told->text.find(spoiled.told), std::string::npos) << told->text;
    } else {
        EXPECT_EQ(notices.count(StoreNotice::Kind::StoreSetAside), 0u);
    }

    // Whatever was found, the journal is a file of its own again and takes
    // what the store refuses; nothing reaches a file elsewhere.
    fillTheDisk();
    store->saveReceivedMessage(text(7));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(journal())));
    EXPECT_EQ(fileBytes(elsewhere / "journal"), elsewhereBefore);
    store.reset();
    store = openStore();
    EXPECT_EQ(store->keptReceivedMessages(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JournalFileTest,
    ::testing::Values(
        JournalCase{"LinkAtItsName",
                    [](const std::filesystem::path& journal, const std::filesystem::path& elsewhere) {
                        std::filesystem::rename(journal, elsewhere / "journal");
                        std::filesystem::create_symlink(elsewhere / "journal", journal);
                    },
                    {}, "It was not followed", false},
        JournalCase{"PipeAtItsName",
                    [](const std::filesystem::path& journal, const std::filesystem::path&) {
                        std::filesystem::remove(journal);
                        ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
                    },
                    {}, "It was not followed", false},
        JournalCase{"DamagedRecordInTheMiddle",
                    [](const std::filesystem::path& journal, const std::filesystem::path&) {
                        std::string bytes = fileBytes(journal);
                        const size_t at = bytes.find("kept-1");
                        ASSERT_NE(at, std::string::npos);
                        bytes[at] = 'K';
                        writeBytes(journal, bytes);
                    },
                    {0, 2}, ".damaged-", false},
        JournalCase{"DamagedLastRecord",
                    [](const std::filesystem::path& journal, const std::filesystem::path&) {
                        std::string bytes = fileBytes(journal);
                        bytes[bytes.find("kept-2")] = 'K';
                        writeBytes(journal, bytes);
                    },
                    {0, 1}, ".damaged-", false},
        JournalCase{"NotWritable",
                    [](const std::filesystem::path& journal, const std::filesystem::path&) {
                        std::filesystem::permissions(journal, std::filesystem::perms::owner_read);
                    },
                    {0, 1, 2}, "", true}),
    [](const ::testing::TestParamInfo<JournalCase>& info) { return std::string(info.param.name); });

TEST_F(ReceivedMessageKeepingTest, ALongJournalIsWrittenAFewAtATimeBetweenOtherWork) {
    const int many = static_cast<int>(lumoro::sqlBase::kKeptWrittenPerTurn) * 2 + 50;
    fillTheDisk();
    for (int n = 0; n < many; ++n) store->saveReceivedMessage(text(n));
    store.reset();
    store = openStore();
    store->setUserid(1);
    EXPECT_EQ(store->writeKeptMessages(), lumoro::sqlBase::kKeptWrittenPerTurn);
    EXPECT_EQ(storedTexts().size(), lumoro::sqlBase::kKeptWrittenPerTurn);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return store->keptReceivedMessages() == 0; }, 20));
    EXPECT_EQ(storedTexts(), upTo(many));
}

// The user's own writes the store refuses are kept in the same queue: a sent
// text with its time and its latest state, a conversation read after the
// received texts it covers; in the session once there is room, or after a
// restart.
class OwnWriteKeepingTest : public ReceivedMessageKeepingTest {
protected:
    static lumoro::lumoroMessage fromBob(int n) {
        lumoro::lumoroMessage message = text(n);
        plat::Value body = plat::readJson(*message.messageBody).value();
        body["message"]["from_uuid"] = "2002";
        body["message"]["to_uuid"] = "1001";
        message.messageBody = plat::writeJson(body);
        return message;
    }
    int32_t send(int n) {
        lumoro::lumMessage words = lumoro::lumMessage::initTextMessageWithContent("answer " + std::to_string(n));
        plat::Value body = plat::readJson(words.encodeToString().value()).value();
        body["message"]["local_msg_id"] = "own-" + std::to_string(n);
        return store->saveSendMessage("2002", "1001", "2002", "2002", "1001", plat::writeJson(body), std::nullopt, 0);
    }
    // "kept-<n>" and "own-<n>" of the stored rows, in the conversation's order.
    std::vector<std::string> conversation() {
        std::vector<std::string> ids;
        store->connection().query(
            "SELECT json_extract(Message_Content, '$.message.local_msg_id') FROM MessagesTab WHERE UserId = 1 "
            "AND Local_UUID = '1001' AND Remote_UUID = '2002' ORDER BY Create_Time, ID",
            {}, [&](const lumoro::SqlRow& row) {
                ids.push_back(row.text(0));
                return true;
            });
        return ids;
    }
    int64_t ownState(int n) {
        return count("SELECT Message_State FROM MessagesTab WHERE json_extract(Message_Content, "
                     "'$.message.local_msg_id') = 'own-" + std::to_string(n) + "'");
    }
    int64_t unread() {
        return count("SELECT Has_Read FROM MessageSummaryTab WHERE UserId = 1 AND Local_UUID = '1001' AND "
                     "Remote_UUID = '2002'");
    }
    // Writes of the `event` ("INSERT ON main.MessagesTab") refused as a full
    // disk refuses them, on this connection only, until `allow`.
    void refuse(const std::string& name, const std::string& event) {
        ASSERT_TRUE(store->execSql("CREATE TEMP TRIGGER " + name + " BEFORE " + event +
                                   " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    }
    void allow(const std::string& name) { ASSERT_TRUE(store->execSql("DROP TRIGGER temp." + name)); }
    // New rows and the summary's read count refused.
    void refuseWrites() {
        refuse("refuseRows", "INSERT ON main.MessagesTab");
        refuse("refuseReads", "UPDATE OF Has_Read ON main.MessageSummaryTab");
    }
    void takeWrites() {
        allow("refuseRows");
        allow("refuseReads");
    }
    // Bob's two texts, read, alice's answer and bob's third, on a full disk.
    int32_t talkWhileFull() {
        // The conversation's summary exists before the disk fills.
        EXPECT_GT(store->saveReceivedMessage(fromBob(100)), 0);
        refuseWrites();
        store->saveReceivedMessage(fromBob(0));
        store->saveReceivedMessage(fromBob(1));
        EXPECT_FALSE(store->resetSummaryHasRead("1001", "2002"));
        const int32_t ticket = send(0);
        EXPECT_LT(ticket, 0) << "kept, not stored";
        EXPECT_TRUE(store->updateSendMessageState(ticket, 2));
        store->saveReceivedMessage(fromBob(2));
        EXPECT_EQ(store->keptReceivedMessages(), 5u);
        return ticket;
    }
    const std::vector<std::string> inOrder{"kept-100", "kept-0", "kept-1", "own-0", "kept-2"};
    // Takes the notices, which would otherwise wait for a later test's listener.
    NoticeRecorder notices;
};

TEST_F(OwnWriteKeepingTest, KeptInTheSessionAndStoredOnceThereIsRoom) {
    const int32_t ticket = talkWhileFull();
    EXPECT_TRUE(store->updateSendMessageStatus(ticket, 1, "200", "2002", "OK"));
    // One more answer, deleted while kept: never stored.
    EXPECT_TRUE(store->deleteEntireMessage(send(9)));
    takeWrites();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return store->keptReceivedMessages() == 0; }, 10));
    EXPECT_EQ(conversation(), inOrder);
    EXPECT_EQ(ownState(0), 2);
    EXPECT_EQ(unread(), 1) << "the texts read while kept stay read";
    // The ticket names the row once written.
    EXPECT_TRUE(store->updateSendMessageState(ticket, 4));
    EXPECT_EQ(ownState(0), 4);
    EXPECT_GT(send(1), 0) << "stored at once again";
}

TEST_F(OwnWriteKeepingTest, KeptAcrossARestartAndStoredOnceWithTheirStates) {
    talkWhileFull();
    store.reset();
    store = openStore();
    store->setUserid(1);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return store->keptReceivedMessages() == 0; }, 10));
    EXPECT_EQ(conversation(), inOrder);
    EXPECT_EQ(ownState(0), 2);
    EXPECT_EQ(unread(), 1) << "the texts read while kept stay read";
    store.reset();
    store = openStore();
    EXPECT_EQ(store->keptReceivedMessages(), 0u) << "nothing written twice";
}


TEST_F(OwnWriteKeepingTest, AGroupTextAndAGroupReadAreKeptAndStoredInTheirTurn) {
    const auto groupText = [](const std::string& words) {
        return plat::writeJson(plat::Value{{"message", {{"msg_type", 0}, {"togroupuuid", "grp-1234567890ab"},
                                                        {"fromuserid", "1001"}, {"msg_content", words}}}});
    };
    ASSERT_GT(store->insertConfMessafeSummaryTab(std::nullopt, "grp-1234567890ab", 3), 0);
    refuse("refuseGroupRows", "INSERT ON main.GroupMessageTab");
    refuse("refuseGroupReads", "UPDATE OF Has_Read ON main.ConfMessageSummaryTab");
    EXPECT_FALSE(store->resetConfMessageSummaryHasRead(std::nullopt, "grp-1234567890ab"));
    EXPECT_FALSE(store->resetConfMessageSummaryHasRead(std::nullopt, "grp-1234567890ab"));
    EXPECT_LT(store->saveSendGroupMessage(groupText("first")), 0);
    EXPECT_LT(store->saveSendGroupMessage(groupText("second")), 0);
    EXPECT_EQ(store->keptReceivedMessages(), 3u) << "the same read once";
    allow("refuseGroupRows");
    allow("refuseGroupReads");
    EXPECT_TRUE(testsupport::pumpUntil([&] { return store->keptReceivedMessages() == 0; }, 10));
    EXPECT_EQ(count("SELECT COUNT(*) FROM GroupMessageTab WHERE UserId = 1 AND Message_State = 2"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GroupMessageTab WHERE json_extract(Message_Content, "
                    "'$.message.msg_content') = 'first' AND ID < (SELECT ID FROM GroupMessageTab WHERE "
                    "json_extract(Message_Content, '$.message.msg_content') = 'second')"), 1)
        << "in the order sent";
    EXPECT_EQ(store->getConfSummery(std::nullopt, "grp-1234567890ab"), 0);
}

// Texts of a signed-out account (its closing push socket's) while another is
// signed in: each is stored under its own account with its conversation's
// summary, none under the signed-in one; refused by a lock, they are kept for
// their account and stored behind those, in order, while the signed-in
// account's own texts are stored as usual.
TEST_F(ReceivedMessageKeepingTest, TextsOfASignedOutAccountAreStoredForItWhileAnotherIsSignedInAlsoAfterARefusal) {
    store->endSession();
    store->setUserid(2);
    store->saveReceivedMessageFor(1, text(0));
    EXPECT_EQ(storedTexts(1), std::vector<int>{0});
    EXPECT_EQ(count("SELECT COUNT(*) FROM MessageSummaryTab WHERE UserId = 1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MessageSummaryTab WHERE UserId = 2"), 0);
    EXPECT_EQ(store->getSummaryMessages().value_or(std::vector<lumoro::lumMessageRecord>{}).size(), 0u)
        << "the signed-in account's list shows none of them";

    lumoro::SqlConnection other;
    ASSERT_TRUE(other.open(folders.database()));
    other.setBusyTimeout(0);
    ASSERT_TRUE(other.beginTransaction());
    store->saveReceivedMessageFor(1, text(1));
    store->saveReceivedMessageFor(1, text(2));
    store->saveReceivedMessage(text(3));
    EXPECT_EQ(store->keptReceivedMessages(), 3u);
    ASSERT_TRUE(other.commit());
    EXPECT_TRUE(testsupport::pumpUntil([&] { return store->keptReceivedMessages() == 2; }, 20));
    EXPECT_EQ(storedTexts(2), std::vector<int>{3});
    store->saveReceivedMessageFor(1, text(4));
    EXPECT_EQ(store->keptReceivedMessages(), 0u);
    EXPECT_EQ(storedTexts(1), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(storedTexts(2), std::vector<int>{3});
    EXPECT_EQ(store->userid(), 2);
}

// The user's own local data a lock refused: a setting changed and the
// record of a call that ended meanwhile. Nothing on the service brings these
// back, so they are kept like the texts and written once the lock goes.
class LocalWriteKeepingTest : public ReceivedMessageKeepingTest {
protected:
    void SetUp() override {
        ReceivedMessageKeepingTest::SetUp();
        ASSERT_TRUE(store->saveSetting(kResolution, "VGA(640x480)"));
        ASSERT_TRUE(other.open(folders.database()));
        other.setBusyTimeout(0);
    }
    // Another program's write lock, while the user changes two settings (one
    // twice) and a call is recorded, answered and ends; answers the call's id.
    int32_t workWhileLocked() {
        EXPECT_TRUE(other.beginTransaction());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(store->saveSetting(kResolution, "WXGA(1280x720)"));
        EXPECT_TRUE(store->saveSetting(kResolution, "WUGA(1920x1080)"));
        EXPECT_TRUE(store->saveSetting("Ring Tone", "bell"));
        const int32_t call = store->saveHistory(1, "2002", 1000, 0, "1001", "Bob", "", "");
        EXPECT_LT(call, 0) << "kept, not stored";
        EXPECT_TRUE(store->updatehistoryCallType(call, 0));
        EXPECT_TRUE(store->updateHistoryEndTime(call, 1060));
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  std::chrono::milliseconds(2 * lumoro::SqlConnection::kMainThreadBusyMs));
        EXPECT_EQ(store->getSetting(kResolution), "WUGA(1920x1080)") << "read at once";
        return call;
    }
    // What the file holds, read through a second connection.
    std::string storedSetting(const std::string& name) {
        std::string value = "<none>";
        other.query("SELECT Setting_Value FROM SettingTab WHERE UserId = 1 AND Setting_Name = ?", {name},
                    [&](const lumoro::SqlRow& row) {
                        value = row.text(0);
                        return true;
                    });
        return value;
    }
    // "<type> <start>-<end> <contact>" of each call record, in row order.
    std::vector<std::string> storedCalls() {
        std::vector<std::string> calls;
        other.query("SELECT History_Type, Start_Time, End_Time, Partner_Contact FROM HistoryTab WHERE UserId = 1 "
                    "ORDER BY ID",
                    {}, [&](const lumoro::SqlRow& row) {
                        calls.push_back(std::to_string(row.integer(0)) + " " + std::to_string(row.integer(1)) + "-" +
                                        std::to_string(row.integer(2)) + " " + row.text(3));
                        return true;
                    });
        return calls;
    }
    static constexpr const char* kResolution = "Video Resolution";
    lumoro::SqlConnection other;
    NoticeRecorder notices;
};

TEST_F(LocalWriteKeepingTest, ASettingAndACallRecordALockRefusedAreWrittenInOrderOnceItGoes) {
    const int32_t call = workWhileLocked();
    // The other program holds its lock a while (its length is what is tested).
    testsupport::pumpFor(1.0);
    EXPECT_EQ(storedSetting(kResolution), "VGA(640x480)");
    auto observer = std::make_shared<int>(0);
    int listsRead = 0;
    lumoro::Notification::addObserver(observer, lumoro::WHATSUP_UPDATE,
                                      [&](const lumoro::NotificationEvent&) { ++listsRead; });
    ASSERT_TRUE(other.commit());
    // Changed again as the lock goes: after the kept values, not before them.
    EXPECT_TRUE(store->saveSetting(kResolution, "QVGA(320x240)"));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return store->keptReceivedMessages() == 0; }, 20));
    EXPECT_EQ(storedSetting(kResolution), "QVGA(320x240)");
    EXPECT_EQ(storedSetting("Ring Tone"), "bell");
    EXPECT_EQ(storedCalls(), std::vector<std::string>{"0 1000-1060 2002"});
    EXPECT_TRUE(testsupport::pumpUntil([&] { return listsRead > 0; }, 5)) << "the call lists read the record";
    lumoro::Notification::removeObserver(observer.get());
    EXPECT_EQ(notices.count(StoreNotice::Kind::SavingFails), 0u) << "a lock shorter than the busy timeout is told nothing";

    // The ticket names the row once written; a new call is stored at once again.
    EXPECT_TRUE(store->updateHistoryEndTime(call, 1070));
    EXPECT_GT(store->saveHistory(2, "2003", 2000, 0, "1001", "Carol", "", ""), 0);
    EXPECT_EQ(storedCalls(), (std::vector<std::string>{"0 1000-1070 2002", "2 2000-0 2003"}));
}

TEST_F(LocalWriteKeepingTest, ALockHeldPastTheQuitLeavesThemInTheJournalForTheNextStart) {
    workWhileLocked();
    EXPECT_EQ(store->keepReceivedBeforeQuit(), 0u) << "journaled, none held in memory only";
    store.reset();
    ASSERT_TRUE(other.commit());

    store = openStore();
    store->setUserid(1);
    EXPECT_EQ(store->getSetting(kResolution), "WUGA(1920x1080)") << "read before it is written";
    EXPECT_TRUE(testsupport::pumpUntil([&] { return store->keptReceivedMessages() == 0; }, 20));
    EXPECT_EQ(storedSetting(kResolution), "WUGA(1920x1080)");
    EXPECT_EQ(storedSetting("Ring Tone"), "bell");
    EXPECT_EQ(storedCalls(), std::vector<std::string>{"0 1000-1060 2002"});

    store.reset();
    store = openStore();
    EXPECT_EQ(store->keptReceivedMessages(), 0u) << "nothing written twice";
    EXPECT_EQ(storedCalls().size(), 1u);
}

}  // namespace
}  // namespace storetest
