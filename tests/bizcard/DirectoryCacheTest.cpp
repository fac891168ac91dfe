// The session's company directory through the helper: the reply kept in the
// card folder, look-ups by id and extension, placeholders, the pictures of
// directory paths, and what a failing reply leaves.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "BizcardFixture.h"
#include "platform/ui/Image.h"

namespace bizcardtest {
namespace {

plat::Value user(int id, const plat::Value& userId, const std::string& ext, const std::string& name,
                 const std::string& headImage = "") {
    plat::Value entry{{"id", id}, {"userid", userId}, {"firstname", name}, {"lastname", "L"}};
    if (!ext.empty()) entry["contactinfo"] = {{"Phone", {{{"phoneLabel", "ext"}, {"phoneNumber", ext}}}}};
    if (!headImage.empty()) entry["headimage"] = headImage;
    return entry;
}

std::string pngBytes() {
    auto image = plat::Image::filled({4, 4}, plat::Color{1, 0, 0, 1});
    return image->pngData();
}

}  // namespace

class DirectoryCacheTest : public BizcardTest {
protected:
    void SetUp() override {
        BizcardTest::SetUp();
        reply = {{"response",
                  {{"organization", {{"name", "Loopback"}}},
                   {"users", plat::Value::array({user(1, "1001", "200", "Ann"), user(2, "200", "300", "Bea"),
                                                 user(3, nullptr, "400", "Nul"),
                                                 user(4, "7881000004", "", "Cid", "/images/u/7.png")})}}}};
        organisation.setCompanyDirectory(reply);
    }
    bool load() {
        std::optional<bool> answer;
        cards->getCompanyDirectory([&answer](bool ok) { answer = ok; });
        return testsupport::pumpUntil([&] { return answer.has_value(); }) && *answer;
    }
    size_t directoryRequests() {
        return service.requestsTo("GET", "/php/CompanyDirectoryByLumoroId/1001/0").size();
    }
    plat::Value reply;
};

TEST_F(DirectoryCacheTest, TheReplyIsKeptAndASecondRequestSendsNothing) {
    ASSERT_TRUE(load());
    EXPECT_EQ(plat::readJson(readFile(inKind(1, "company_directory_1001"))), reply);
    ASSERT_TRUE(load());
    EXPECT_EQ(directoryRequests(), 1u);
    ASSERT_TRUE(cards->companyDirectory());
    EXPECT_EQ(cards->companyDirectory()->users->size(), 4u);
}

TEST_F(DirectoryCacheTest, LookupsTakeTheFirstUserByIdOrExtensionElseAPlaceholderOrNothing) {
    ASSERT_TRUE(load());
    EXPECT_EQ(cards->getUserInfo("200")->firstname, "Ann") << "an earlier extension wins over a later id";
    EXPECT_EQ(cards->getUserInfo("1001")->firstname, "Ann");
    EXPECT_EQ(cards->getUserInfo("300")->firstname, "Bea");
    EXPECT_EQ(cards->getUserInfo("400")->firstname, "400") << "a user without an id is never found";
    auto placeholder = cards->getUserInfo("7889999");
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->lumUserId(), "7889999");
    EXPECT_EQ(placeholder->lumorophone, "7889999");
    EXPECT_EQ(placeholder->lastname, "");
    EXPECT_TRUE(cards->getUserInfo("9999")) << "short extensions get a placeholder";
    EXPECT_FALSE(cards->getUserInfo("10012"));
    EXPECT_FALSE(cards->getUserInfo(""));
}

TEST_F(DirectoryCacheTest, AFailingReplyKeepsTheHeldDirectoryAndItsFile) {
    ASSERT_TRUE(load());
    const std::string kept = readFile(inKind(1, "company_directory_1001"));
    for (const plat::Value& failing :
         {plat::Value{{"status", "failed"}, {"response", {{"status", "failed"}}}},
          plat::Value{{"response", {{"status", "error"}, {"users", plat::Value::array()}}}},
          plat::Value{{"nothing", 1}}}) {
        organisation.setCompanyDirectory(failing);
        std::optional<bool> answer;
        const size_t before = directoryRequests();
        cards->refreshCompanyDirectory([&answer](bool ok) { answer = ok; });
        ASSERT_TRUE(testsupport::pumpUntil(
            [&] { return directoryRequests() == before + 1 && api.pendingCallbackCount() == 0; }));
        EXPECT_FALSE(answer) << plat::writeJson(failing);
        EXPECT_EQ(cards->getUserInfo("1001")->firstname, "Ann") << plat::writeJson(failing);
        EXPECT_EQ(readFile(inKind(1, "company_directory_1001")), kept);
    }
}

TEST_F(DirectoryCacheTest, TheKeptReplyServesUntilTheServiceAnswers) {
    writeFile(inKind(1, "company_directory_1001"), plat::writeJson(reply));
    service.reply("GET", "/php/CompanyDirectoryByLumoroId/1001/0", testsupport::Reply::closedConnection());
    cards->getCompanyDirectory(nullptr);
    EXPECT_EQ(cards->getUserInfo("300")->firstname, "Bea") << "at once, from the kept reply";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return directoryRequests() == 1 && api.pendingCallbackCount() == 0; }));
    EXPECT_EQ(cards->getUserInfo("300")->firstname, "Bea") << "a failed request keeps it";
}

TEST_F(DirectoryCacheTest, ClearingForgetsTheDirectoryAndTheSignedInUser) {
    ASSERT_TRUE(load());
    cards->setMLumoroUserInfo(cards->getUserInfo("1001"));
    cards->clear();
    EXPECT_FALSE(cards->companyDirectory());
    EXPECT_FALSE(cards->mLumoroUserInfo());
    EXPECT_FALSE(cards->getUserInfo("1001") && cards->getUserInfo("1001")->firstname == "Ann");
}

TEST_F(DirectoryCacheTest, ReadersOnOtherThreadsKeepTheSnapshotTheyTook) {
    ASSERT_TRUE(load());
    std::atomic<bool> stop{false};
    std::atomic<int> found{0}, asked{0};
    std::thread reader([&] {
        while (!stop) {
            found += cards->getUserInfo("200") ? 1 : 0;
            ++asked;
        }
    });
    // Replaced again and again while the reader asks; every answer is a user.
    for (int i = 0; i < 50 || asked < 1000; ++i)
        cards->setCompanyDirectory(lumoro::lumCompanyDirectory::decodeCompanyDirectoryFromDictionary(reply));
    stop = true;
    reader.join();
    EXPECT_EQ(found.load(), asked.load());
}

TEST_F(DirectoryCacheTest, APictureIsFetchedOnceAndOnlyWhenItIsOne) {
    const std::string png = pngBytes();
    service.reply("GET", "/web/images/u/7.png", testsupport::Reply::text(png, "image/png"));
    service.reply("GET", "/web/images/u/404.png", testsupport::Reply::text("<html>gone</html>", "text/html", 404));
    service.reply("GET", "/web/images/u/junk.png", testsupport::Reply::text("not a picture", "image/png"));

    int answered = 0;
    plat::ImagePtr got;
    EXPECT_FALSE(cards->getDirectoryImageFromFileOrDownload("/images/u/7.png", [&](plat::ImagePtr image) {
        ++answered;
        got = image;
    }));
    EXPECT_FALSE(cards->getDirectoryImageFromFileOrDownload("/images/u/7.png", [&](plat::ImagePtr) { ++answered; }));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return answered == 2; }));
    EXPECT_TRUE(got);
    const fs::path cached = inKind(1, lumoro::lumRestfulAPI::stringMD5("/images/u/7.png") + ".png");
    EXPECT_EQ(readFile(cached), png);
    EXPECT_TRUE(cards->getDirectoryImageFromFileOrDownload("/images/u/7.png", nullptr)) << "from the cache now";
    EXPECT_EQ(service.requestsTo("GET", "/web/images/u/7.png").size(), 1u);

    for (const char* bad : {"/images/u/404.png", "/images/u/junk.png"}) {
        bool done = false;
        plat::ImagePtr none = std::make_shared<plat::Image>(plat::Size{1, 1});
        cards->getDirectoryImageFromFileOrDownload(bad, [&](plat::ImagePtr image) {
            done = true;
            none = image;
        });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return done; })) << bad;
        EXPECT_FALSE(none) << bad;
        EXPECT_FALSE(fs::exists(cards->directoryPictureFile(bad))) << bad;
    }
}

}  // namespace bizcardtest

namespace bizcardtest {

// A picture whose fetch failed is not fetched again this session, and a
// path that is not plain (a ".." step, a query, a scheme) is never fetched.
TEST_F(DirectoryCacheTest, AFailedPictureIsAskedOnceAndOddPathsNever) {
    service.reply("GET", "/web/images/u/404.png", testsupport::Reply::text("<html>gone</html>", "text/html", 404));
    int answered = 0;
    for (int i = 0; i < 3; ++i) {
        cards->getDirectoryImageFromFileOrDownload("/images/u/404.png", [&](plat::ImagePtr image) {
            EXPECT_FALSE(image);
            ++answered;
        });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return answered == i + 1; })) << i;
    }
    EXPECT_EQ(service.requestsTo("GET", "/web/images/u/404.png").size(), 1u);

    const size_t before = service.requestCount();
    for (const char* odd : {"/images/../secret.png", "../u/7.png", "/images/u/7.png?x=1", "/images/u/7.png#x",
                            "https://elsewhere/7.png", "/images/u/\n7.png", ".."}) {
        bool done = false;
        cards->getDirectoryImageFromFileOrDownload(odd, [&](plat::ImagePtr image) {
            EXPECT_FALSE(image) << odd;
            done = true;
        });
        EXPECT_TRUE(done) << odd;
    }
    testsupport::pumpFor(0.2);
    EXPECT_EQ(service.requestCount(), before);
}

}  // namespace bizcardtest

namespace bizcardtest {

// A picture already in the folder is decoded once and kept: each answer has
// pixels of its own, and a file written again (a newer picture) is read again.
TEST_F(DirectoryCacheTest, AKeptPictureIsAnsweredWithPixelsOfItsOwnAndANewerFileIsReadAgain) {
    const std::string path = "/images/u/9.png";
    const fs::path file = cards->directoryPictureFile(path);
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(plat::Image::filled({8, 8}, plat::Color::rgb255(200, 0, 0))->writePNG(file));

    const plat::ImagePtr first = cards->getDirectoryImageFromFileOrDownload(path, nullptr);
    const plat::ImagePtr second = cards->getDirectoryImageFromFileOrDownload(path, nullptr);
    ASSERT_TRUE(first && second);
    first->fill(plat::Color::rgb255(0, 0, 0));
    EXPECT_EQ(second->pixelAt(4, 4), plat::Color::rgb255(200, 0, 0)) << "a change to one answer reaches no other";
    EXPECT_EQ(cards->getDirectoryImageFromFileOrDownload(path, nullptr)->pixelAt(4, 4), plat::Color::rgb255(200, 0, 0));

    ASSERT_TRUE(plat::Image::filled({12, 12}, plat::Color::rgb255(0, 0, 200))->writePNG(file));
    const plat::ImagePtr newer = cards->getDirectoryImageFromFileOrDownload(path, nullptr);
    ASSERT_TRUE(newer);
    EXPECT_EQ(newer->pixelWidth(), 12);
    EXPECT_EQ(newer->pixelAt(4, 4), plat::Color::rgb255(0, 0, 200));

    fs::remove(file);
    service.reply("GET", "/web/images/u/9.png", testsupport::Reply::text("<html>gone</html>", "text/html", 404));
    EXPECT_FALSE(cards->getDirectoryImageFromFileOrDownload(path, nullptr)) << "gone from the folder, not from memory";
}

}  // namespace bizcardtest
