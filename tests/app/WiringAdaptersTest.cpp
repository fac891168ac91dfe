// The named adapters main's wiring hands the subsystems: the group look-up's
// reply, the call center's directory users and transfer phone, the card
// helper borrowed by the store, the sign-in's steps, the other sessions'
// ender and the work begun after the first frame.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "account/login/AccountContext.h"
#include "app/AfterFirstFrame.h"
#include "app/Borrowed.h"
#include "app/CallCenterDirectoryLinks.h"
#include "app/OtherSessionsEnder.h"
#include "app/RestGroupInfo.h"
#include "app/SignInSteps.h"
#include "directory/model/lumCompanyDirectory.h"
#include "directory/model/lumDirectoryUser.h"
#include "platform/core/MainQueue.h"
#include "testsupport/TestEnvironment.h"

namespace {

using lumoro::RestError;
using lumoro::RestGroupInfo;

// A reply counts as ok only when no error came with it and it is an object. The record is
// unwrapped one level when "response" holds an object, and otherwise the whole reply is the
// record: {"response": "none"} comes back as it is, still ok.
TEST(RestGroupInfoTest, TheRecordIsTheReplyOrWhatItWrapsUnderResponse) {
    const plat::Value group = {{"group_uuid", "g-1"}, {"name", "Sales"}};
    struct Case {
        const char* what;
        plat::Value answer;
        bool failed;
        bool ok;
        plat::Value record;
    };
    // The two failed rows show that an error clears ok but leaves the record filled and unwrapped,
    // so a caller has to look at ok before it uses the group.
    const Case cases[] = {
        {"the record itself", group, false, true, group},
        {"the record under response", {{"response", group}, {"status", "ok"}}, false, true, group},
        {"response that is no object", {{"response", "none"}}, false, true, {{"response", "none"}}},
        {"a failed request", group, true, false, group},
        {"a failed request with a wrapped record", {{"response", group}}, true, false, group},
        {"a reply that is no object", plat::Value::array({1, 2}), false, false, plat::Value::array({1, 2})},
        {"no reply", plat::Value(), false, false, plat::Value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<RestError> error;
        // Only the presence of an error matters here: a default-built RestError already makes the
        // request a failed one.
        if (c.failed) error = RestError{};
        const RestGroupInfo::Record read = RestGroupInfo::read(c.answer, error);
        EXPECT_EQ(read.ok, c.ok);
        EXPECT_EQ(read.group, c.record);
    }
}

// A null pointer is a normal input to both look-ups and gives an empty answer, since the card
// helper may hold nothing yet.
TEST(CallCenterDirectoryLinksTest, DirectoryUsersAndTransferPhoneOfWhatTheCardHelperHolds) {
    EXPECT_TRUE(lumoro::CallCenterDirectoryLinks::usersOf(nullptr).empty());
    auto directory = std::make_shared<lumoro::lumCompanyDirectory>();
    EXPECT_TRUE(lumoro::CallCenterDirectoryLinks::usersOf(directory).empty()) << "a directory without its users";
    auto first = std::make_shared<lumoro::lumDirectoryUser>();
    auto second = std::make_shared<lumoro::lumDirectoryUser>();
    directory->users = lumoro::lumCompanyDirectory::Users{first, second};
    // Shared pointers compare by address, so this checks that the very same user objects come
    // back, in the directory's order.
    EXPECT_EQ(lumoro::CallCenterDirectoryLinks::usersOf(directory),
              (std::vector<std::shared_ptr<lumoro::lumDirectoryUser>>{first, second}));

    EXPECT_EQ(lumoro::CallCenterDirectoryLinks::transferPhoneOf(nullptr), "");
    auto own = std::make_shared<lumoro::lumDirectoryUser>();
    // A user without a phone and no user at all both give an empty string, so the caller can't
    // tell the two apart from the answer.
    EXPECT_EQ(lumoro::CallCenterDirectoryLinks::transferPhoneOf(own), "") << "no acfp_phone";
    own->acfp_phone = "8001";
    EXPECT_EQ(lumoro::CallCenterDirectoryLinks::transferPhoneOf(own), "8001");
}

struct Interface {
    virtual ~Interface() = default;
    virtual int value() const = 0;
};
struct Helper : Interface {
    int value() const override { return 7; }
};

// The shared pointers made by borrowed count their holders but don't own the object. If the last
// holder deleted it, the unique_ptr would delete it a second time at the end of the test.
TEST(BorrowedTest, NoHolderDeletesTheBorrowedObject) {
    auto owned = std::make_unique<Helper>();
    std::weak_ptr<Interface> watched;
    {
        std::shared_ptr<Interface> first = lumoro::borrowed<Interface>(*owned);
        std::shared_ptr<Interface> second = first;
        watched = first;
        EXPECT_EQ(first.get(), owned.get());
        EXPECT_EQ(second->value(), 7);
        EXPECT_FALSE(watched.expired()) << "a holder's weak pointer reaches it while it is held";
    }
    // The weak pointer follows the holders and not the object: it expires with the last shared
    // pointer although the helper lives on. Code that keeps only a weak pointer therefore needs
    // some holder to stay alive.
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(owned->value(), 7) << "still there once every holder is gone";
}

// The steps are set here in nearly the reverse of the order they run in, so a list that just
// replayed the calls to set would fail.
TEST(SignInStepsTest, StepsRunInTheirFixedOrderWhateverOrderTheyWereSetIn) {
    using Step = lumoro::SignInSteps::Step;
    lumoro::SignInSteps steps;
    std::vector<std::string> ran;
    steps.set(Step::ReportLinks, [&] { ran.push_back("census"); });
    steps.set(Step::FetchCompanyDirectory, [&] { ran.push_back("directory"); });
    steps.set(Step::OpenChatStore, [&] { ran.push_back("chat store"); });
    steps.set(Step::ShowMainWindow, [&] { ran.push_back("main window"); });
    // The runner looks the steps up when it is called and doesn't copy them when it is taken,
    // which is why the video window step set afterwards still runs.
    const auto runner = steps.runner();
    // Set after the runner was taken: still run.
    steps.set(Step::PrepareVideoWindow, [&] { ran.push_back("video window"); });
    runner();
    EXPECT_EQ(ran, (std::vector<std::string>{"chat store", "main window", "video window", "directory", "census"}));
    ran.clear();
    // Setting a step again swaps its work but keeps its place: the new main window still comes
    // second, and the old one doesn't run.
    steps.set(Step::ShowMainWindow, [&] { ran.push_back("another main window"); });
    steps.run();
    EXPECT_EQ(ran, (std::vector<std::string>{"chat store", "another main window", "video window", "directory",
                                             "census"}))
        << "a step set again replaces the first";
}

// An unlinked context offers nothing to send through, and the ender reports that with false.
TEST(OtherSessionsEnderTest, NothingIsSentWithoutAStoreOrATelephonyService) {
    lumoro::AccountContext context = lumoro::AccountContext::unlinked();
    EXPECT_FALSE(lumoro::endOtherSessions(context));
}

TEST(AfterFirstFrameTest, WorkWaitsForTheBeginAndRunsOnTheMainQueueAfterTheLibrariesOpened) {
    // The flags are atomic because the opener sets them on another thread while this one reads
    // them. The list of names needs no lock, as the added work runs on the main queue that
    // pumpUntil drains.
    std::atomic<bool> opened{false};
    std::atomic<bool> openedOffMain{false};
    lumoro::AfterFirstFrame after([&] {
        // Stored before opened, so whoever sees opened as true also sees the final answer about
        // the thread.
        openedOffMain = !plat::isMainThread();
        opened = true;
    });
    std::vector<std::string> ran;
    bool openedFirst = false;
    after.add([&] {
        openedFirst = opened.load();
        ran.push_back("first");
    });
    after.add([&] { ran.push_back("second"); });
    EXPECT_TRUE(ran.empty()) << "nothing runs before the first frame";
    after.begin();
    // A second begin must not run the work again. A repeat would leave extra entries in the list
    // and fail the comparison at the end.
    after.begin();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return ran.size() == 2; }));
    EXPECT_TRUE(openedFirst);
    EXPECT_TRUE(openedOffMain) << "the libraries open on a thread of their own";
    // Work added after the begin needs no further begin, but it still arrives through the main
    // queue, hence the pumping before the check.
    after.add([&] { ran.push_back("late"); });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "late"}));
}

}  // namespace
