// Session values, the logout and the push channel after login.

#include <atomic>
#include <mutex>
#include <thread>

#include "StoreFixture.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/UserDefaults.h"

namespace storetest {
namespace {

// A directory user with a fixed id, so the store holds a non-null record that endSession() has to
// let go of.
struct NamedDirectoryUser : lumoro::DirectoryUserRecord {
    std::string lumUserId() const override { return "u1"; }
};

// Each value in the first half is set to something other than what the second half expects, so a
// value that endSession() leaves alone shows up as a failure. A value checked below without being
// set above would prove nothing.
TEST_F(StoreTest, EndingTheSessionClearsWhatTheNextAccountMustNotInherit) {
    store->setUserId(4);
    store->setMCallId(std::string("1001"));
    store->setMUserInfo(lumoro::lumUserInfo{});
    store->setMIsLogin(true);
    store->setMDirectoryUser(std::make_shared<NamedDirectoryUser>());
    store->setMMobileCodecArray({{"opus", 1}});
    store->setIsHaveCallCenter(true);
    store->setIsRingGroup(true);
    store->setPermissionType(5);
    store->setAudio_support_p2p(1);
    store->setIs_support_p2p(1);
    store->setOrg_digitmapDict({{"digitmap_0", "9xxx"}});
    store->setDigitmapNum(3);
    store->setSecondAccountArray(plat::Value::array({{{"sip_phone", "2002"}}}));
    store->setIsVideoCalling(true);
    store->setIsTemporaryLogin(true);
    store->setWindowSize({640, 480});

    store->endSession();

    EXPECT_FALSE(store->getCallId());
    EXPECT_FALSE(store->mUserInfo());
    EXPECT_FALSE(store->mIsLogin());
    EXPECT_EQ(store->userid(), 0);
    EXPECT_FALSE(store->mDirectoryUser());
    EXPECT_TRUE(store->mMobileCodecArray().empty());
    EXPECT_FALSE(store->IsHaveCallCenter());
    EXPECT_FALSE(store->IsRingGroup());
    EXPECT_EQ(store->permissionType(), 0);
    EXPECT_EQ(store->audio_support_p2p(), 0);
    EXPECT_EQ(store->is_support_p2p(), 0);
    // A cleared dictionary has to be null, which is not the same as an object with no entries.
    EXPECT_TRUE(store->org_digitmapDict().is_null());
    EXPECT_EQ(store->digitmapNum(), 0);
    EXPECT_TRUE(store->secondAccountArray().is_null());
    EXPECT_FALSE(store->IsVideoCalling());
    EXPECT_FALSE(store->IsTemporaryLogin());
    EXPECT_EQ(store->windowSize().width, 640);  // the call window's size is no account's
}

// Four threads race to make the first call. All are joined before the slots are compared, and one
// address in every slot means a single instance was made.
TEST(SharedStore, IsMadeOnceAndStartsSignedIn) {
    std::atomic<lumoro::sqlBase*> seen[4] = {};
    std::vector<std::thread> threads;
    // The reference captured here names the array element, not the loop variable, so it stays good
    // after the iteration that started the thread.
    for (auto& slot : seen) threads.emplace_back([&slot] { slot = &lumoro::sqlBase::shareMyDdataBase(); });
    for (auto& thread : threads) thread.join();
    for (auto& slot : seen) EXPECT_EQ(slot.load(), &lumoro::sqlBase::shareMyDdataBase());
    EXPECT_TRUE(lumoro::sqlBase::shareMyDdataBase().mIsLogin());
    EXPECT_EQ(lumoro::sqlBase::shareMyDdataBase().databasePath().filename(), "lumoro_mac.db");
    EXPECT_EQ(lumoro::sqlBase::shareMyDdataBase().databasePath().parent_path().filename(), "Lumoro Phone");
}

// A serial queue reads, a plain thread writes and the main thread inserts, all through one store.
// Each side counts its successes, and the counts must be exactly 200, so a single refused or lost
// call fails the test.
TEST_F(StoreTest, TheConnectionIsSafeFromThreeThreadsAtOnce) {
    lumoro::lumUserInfo info;
    info.userName = "alice";
    // info.ID is used right after the save, so the test depends on saveUserInfo() writing the
    // row's id back into info.
    ASSERT_GT(store->saveUserInfo(info), 0);
    store->setUserId(info.ID);
    constexpr int kRounds = 200;

    auto stage = plat::DispatchQueue::serial("GlobalQueue");
    std::atomic<int> stageReads{0};
    std::atomic<bool> stageDone{false};
    stage->async([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (store->getUserInfo(info.ID)) ++stageReads;
        }
        // Set after the last read, so stageReads is final once the main thread sees the flag.
        stageDone = true;
    });
    std::atomic<int> workerWrites{0};
    std::thread worker([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (store->saveLastCallNumber(std::to_string(i))) ++workerWrites;
        }
    });
    int mainInserts = 0;
    for (int i = 0; i < kRounds; ++i) {
        if (store->insertUserInfoParamTab("t", "n" + std::to_string(i), "v") > 0) ++mainInserts;
    }
    worker.join();
    // The queue offers no join here, so its end is awaited through the flag. The counters must not
    // be compared before both the thread and the queue have finished.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return stageDone.load(); }, 30));

    EXPECT_EQ(stageReads, kRounds);
    EXPECT_EQ(workerWrites, kRounds);
    EXPECT_EQ(mainInserts, kRounds);
    // Counting distinct ids shows that each insert got a row of its own, even with the other two
    // threads using the connection.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT ID) FROM UserInfoParamTab"), kRounds);
}

// Keeps the addresses it is asked to open instead of connecting. The list is locked because open()
// may run on another thread than the checks; the close counter is atomic and needs no lock.
class RecordingChannel : public lumoro::PushChannelLink {
public:
    void open(const std::string& url, int32_t) override {
        std::lock_guard guard(mutex);
        opened.push_back(url);
    }
    void close() override { ++closes; }
    // Returns a copy made under the lock, so a caller can look through it while open() adds more.
    std::vector<std::string> urls() {
        std::lock_guard guard(mutex);
        return opened;
    }
    std::mutex mutex;
    std::vector<std::string> opened;
    std::atomic<int> closes{0};
};

// A source of the host that a test can change while the store is waiting for it. The host starts
// empty, which stands for not known yet. The token holds a slash and a plus so that missing
// escaping would show in the address.
class SettableRoots : public lumoro::ServiceRootsLink {
public:
    std::string instantMessagingHost() const override {
        std::lock_guard guard(mutex);
        return host;
    }
    std::string accessToken() const override { return "tok/en+1"; }
    void setHost(std::string value) {
        std::lock_guard guard(mutex);
        host = std::move(value);
    }
    // Mutable because the const getter has to lock it.
    mutable std::mutex mutex;
    std::string host;
};

class PushChannelTest : public StoreTest {
protected:
    void SetUp() override {
        // The base fixture comes first, since the lines below already use the store.
        StoreTest::SetUp();
        lumoro::lumUserInfo info;
        // The plus and the space are there to be escaped when the number becomes part of the
        // address.
        info.phoneNumber = "+1 001";
        info.userLoginTime = 10;
        ASSERT_GT(store->saveUserInfo(info), 0);
        store->setPushChannelLinks(channel, roots);
    }
    std::shared_ptr<RecordingChannel> channel = std::make_shared<RecordingChannel>();
    std::shared_ptr<SettableRoots> roots = std::make_shared<SettableRoots>();
};

TEST_F(PushChannelTest, OpensAtOnceWhenTheHostIsKnown) {
    roots->setHost("im.example.test");
    store->registerWebsocket();
    // Registering closes the channel once before opening it, even though nothing was open yet.
    EXPECT_EQ(channel->closes, 1);
    // Number and token are both percent-encoded: "+1 001" becomes %2B1%20001 and "tok/en+1"
    // becomes tok%2Fen%2B1.
    EXPECT_EQ(channel->urls(),
              std::vector<std::string>{"wss://im.example.test/lumoro/uc/im/sub/%2B1%20001?token=tok%2Fen%2B1"});
    store->closeWebsocket();
    EXPECT_EQ(channel->closes, 2);
}

TEST_F(PushChannelTest, WaitsForTheHostAndFallsBackToTheDefault) {
    store->registerWebsocket();
    EXPECT_TRUE(channel->urls().empty());
    // Lets the store find no host for a while, so that the late host is picked up by the
    // registration already under way and not by a new call.
    testsupport::pumpFor(1.0);
    roots->setHost("late.example.test");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !channel->urls().empty(); }, 5));
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(channel->urls().front().rfind("wss://late.example.test/", 0), 0u);

    // With the host empty again and never filled in, the second registration has to end up with
    // the host stored in the user defaults.
    roots->setHost("");
    plat::UserDefaults::standard().set(lumoro::sqlBase::kDefaultImHostKey, "fallback.example.test");
    store->registerWebsocket();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return channel->urls().size() == 2; }, 5));
    EXPECT_EQ(channel->urls().back().rfind("wss://fallback.example.test/lumoro/uc/im/sub/", 0), 0u);
    // The standard defaults are shared by the whole process, so a key left behind would reach
    // other tests.
    plat::UserDefaults::standard().remove(lumoro::sqlBase::kDefaultImHostKey);
}

}  // namespace
}  // namespace storetest
