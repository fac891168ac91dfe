// Card-group notices, a card's share records and the avatar caches.

#include <gtest/gtest.h>

#include "BizcardFixture.h"
#include "platform/ui/Image.h"

namespace bizcardtest {

TEST_F(BizcardTest, GroupNoticesCarryTheirActionToTheGroup) {
    cardService.setMActiveNumber("1001");
    service.reply("POST", "/lumoroapi/processgroupmsg", testsupport::Reply::json({{"status", "ok"}}));
    const std::pair<void (lumoro::businessCardUtils::*)(const std::string&), const char*> notices[] = {
        {&lumoro::businessCardUtils::notifyGroupInviteAccepted, "accept"},
        {&lumoro::businessCardUtils::notifyGroupWithdraw, "reject"},
        {&lumoro::businessCardUtils::notifyGroupRemove, "removegroup"}};
    size_t sent = 0;
    for (const auto& [notify, action] : notices) {
        ((*cards).*notify)("group-1");
        auto request = service.waitForRequest("POST", "/lumoroapi/processgroupmsg", 10, ++sent);
        ASSERT_TRUE(request) << action;
        EXPECT_EQ(request->field("groupuuid"), "group-1");
        EXPECT_EQ(request->field("fromuserid"), "1001");
        lumoro::lumMessage notice = lumoro::lumMessage::initWithContentString(request->field("body").value_or(""));
        EXPECT_EQ(notice.mType, 14) << action;
        const plat::Value content = plat::readJson(notice.mContent.value_or("")).value_or(plat::Value());
        EXPECT_EQ(content.value("action", ""), action);
        EXPECT_EQ(content.value("groupuuid", ""), "group-1");
    }
}

TEST_F(BizcardTest, ShareRecordsComeFromTheDataOrNotAtAll) {
    struct Case {
        plat::Value reply;
        bool records;
    };
    const Case cases[] = {{{{"status", "ok"}, {"response", {{"data", {{"records", {1, 2}}}}}}}, true},
                          {{{"status", "ok"}}, false},
                          {{{"status", "failed"}, {"response", "no"}}, false}};
    for (const Case& c : cases) {
        service.reply("GET", "/lumoroapi/getbizcardsharerecords", testsupport::Reply::json(c.reply));
        std::optional<std::optional<plat::Value>> got;
        EXPECT_TRUE(cards->getBizcardShareRecords("bizcard_ab12_3.json", [&got](const auto& records) { got = records; }));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return got.has_value(); })) << plat::writeJson(c.reply);
        EXPECT_EQ(got->has_value(), c.records) << plat::writeJson(c.reply);
        if (c.records) EXPECT_EQ(**got, plat::Value::array({1, 2}));
    }
}

TEST_F(BizcardTest, AvatarsComeFromTheirFolderOrTheFileStore) {
    EXPECT_FALSE(cards->getAvatarsFromFile());
    organisation.storeFile("/avatar/mobrik/avatars.json", R"({"avatars":["a1.jpg"]})");
    std::optional<std::optional<plat::Value>> refreshed;
    EXPECT_FALSE(cards->getAvatarsFromFileAndFromS3([&refreshed](const auto& list) { refreshed = list; }));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return refreshed.has_value(); }));
    EXPECT_EQ(**refreshed, (plat::Value{{"avatars", {"a1.jpg"}}}));
    EXPECT_TRUE(cards->getAvatarsFromFile());

    const std::string png = plat::Image::filled({2, 2}, plat::Color{0, 1, 0, 1})->pngData();
    organisation.storeFile("/avatar/mobrik/a1.jpg", png);
    plat::ImagePtr got;
    EXPECT_FALSE(cards->getAvatarImageFromFileOrDownload("a1.jpg", [&got](plat::ImagePtr image) { got = image; }));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return got != nullptr; }));
    EXPECT_TRUE(cards->getAvatarImageFromFileOrDownload("a1.jpg", nullptr)) << "from the folder now";
    EXPECT_FALSE(cards->getAvatarImageFromFileOrDownload("../a1.jpg", nullptr));
}

}  // namespace bizcardtest
