/*
 * Checks how one of the user's own cards becomes the default card, with a real HTTP round trip to
 * a service in the same process. The tests store cards through the fixture's store, then compare
 * three places that hold the choice: the returned card, the UserInfoTab row and the user info in
 * memory. The request leaves on a worker thread and its outcome comes back through the main queue,
 * so a test must pump that queue before it can see the logged result.
 */
#include "CardFixture.h"
#include "platform/core/Log.h"
#include <httplib.h>

#include <thread>

#include "platform/core/MainQueue.h"
#include "store/CardServiceLink.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

namespace {

using lumoro::lumBizcardRecord;

// The card-box request of the card service, sent over real HTTP from a
// worker thread; the reply is handed back on the main queue.
class HttpCardService : public lumoro::CardServiceLink {
public:
    HttpCardService(std::string host, int port) : host_(std::move(host)), port_(port) {}
    ~HttpCardService() override {
        // The workers read host_ and port_ through this, so they are joined before those members
        // go. A std::thread destroyed while still joinable would end the process.
        for (std::thread& worker : workers_) worker.join();
    }
    void setMyboxDefault(const std::string& uuid, lumoro::ServiceReply callback) override {
        // The uuid and callback are captured by value because the caller's references may be gone
        // when the thread runs.
        workers_.emplace_back([this, uuid, callback] {
            httplib::Client client(host_, port_);
            client.set_connection_timeout(2);
            auto result = client.Post("/mobrik/mybox/" + uuid + "/", "action=setdefault",
                                      "application/x-www-form-urlencoded");
            std::optional<std::string> error;
            plat::Value reply;
            if (!result) {
                error = httplib::to_string(result.error());
            } else {
                // A body that is not JSON ends as an empty Value with no error set; only a failed
                // transport fills error.
                reply = plat::readJson(result->body).value_or(plat::Value::value_t::discarded);
                if (reply.is_discarded()) reply = plat::Value();
            }
            // The callback is posted rather than called here, so it never runs on the worker
            // thread.
            plat::dispatchMain([callback, reply, error] { callback(reply, error); });
        });
    }
    void receiveBizcard(const std::string&, const std::string&, const std::string&, lumoro::ServiceReply) override {}

private:
    std::string host_;
    int port_;
    std::vector<std::thread> workers_;
};

class DefaultCardRowsTest : public storetest::CardStoreTest {
protected:
    int32_t storeOwnCard(const std::string& uuid) {
        lumBizcardRecord card = lumBizcardRecord::initWithBizcardJsonDictionary(cardJson(uuid, 1));
        card.type = lumoro::bizcard_kind::kMine;
        return store->saveMyBizcard(card);
    }
    int64_t storedDefault() {
        return count("SELECT Default_Bizcard FROM UserInfoTab WHERE ID = ?", {int64_t{accountId}});
    }
};

TEST_F(DefaultCardRowsTest, OnlyOwnCardBecomesDefaultAndIsReported) {
    testsupport::TestService service;
    service.reply("POST", "/mobrik/mybox/own-1/", testsupport::Reply::json({{"status", "ok"}}));
    store->setCardServiceLink(std::make_shared<HttpCardService>("127.0.0.1", service.port()));
    lumoro::lumUserInfo info;
    info.ID = accountId;
    store->setMUserInfo(info);
    int32_t cardId = storeOwnCard("own-1");

    plat::log::Capture capture;
    // No default has been saved yet, so this call itself picks the only own card, stores its ID
    // and tells the service.
    auto card = store->getMyDefaultBizcard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->ID, cardId);
    EXPECT_EQ(storedDefault(), cardId);
    EXPECT_EQ(store->mUserInfo()->defaultBizcardID, cardId);
    auto request = service.waitForRequest("POST", "/mobrik/mybox/own-1/");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("action"), "setdefault");
    EXPECT_TRUE(testsupport::pumpUntil([&] { return capture.contains("call setMyboxDefault successful"); }, 5));
    EXPECT_EQ(store->getDefaultBizcardID(), cardId);
}

TEST_F(DefaultCardRowsTest, DefaultIsWrittenWhenServiceIsDown) {
    int port = 0;
    {
        testsupport::TestService service;
        port = service.port();
    }  // stopped: nothing listens on that port any more
    store->setCardServiceLink(std::make_shared<HttpCardService>("127.0.0.1", port));
    int32_t cardId = storeOwnCard("own-2");

    plat::log::Capture capture;
    // The save succeeds on the local write alone. The failed request shows up later, as a log
    // line.
    EXPECT_TRUE(store->saveDefaultBizcard(cardId));
    EXPECT_EQ(storedDefault(), cardId);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return capture.contains("call setMyboxDefault error"); }, 15));
}

TEST_F(DefaultCardRowsTest, NoCardOrDanglingDefaultGivesNothing) {
    EXPECT_FALSE(store->getMyDefaultBizcard());
    EXPECT_EQ(storedDefault(), 0);
    storeOwnCard("own-3");
    // 999 is saved although no card has that ID, so the next read meets a default that points
    // nowhere and leaves it as it is.
    ASSERT_TRUE(store->saveDefaultBizcard(999));
    EXPECT_FALSE(store->getMyDefaultBizcard());  // no other card is chosen
    EXPECT_EQ(storedDefault(), 999);
}

TEST_F(DefaultCardRowsTest, HeadImageComesFromTheCardFolder) {
    int32_t cardId = storeOwnCard("own-4");
    store->saveDefaultBizcard(cardId);
    // The file name is built from the card's uuid, here own-4, not from its row ID. The temporary
    // stream closes at the end of the statement, so the bytes are on disk before the read.
    std::ofstream(store->cardFolder() / "head_own-4.png", std::ios::binary) << "PNGDATA";
    auto image = store->getImageFromMyDefaultBusinessCard();
    ASSERT_TRUE(image);
    EXPECT_EQ(std::string(image->begin(), image->end()), "PNGDATA");
}

}  // namespace
