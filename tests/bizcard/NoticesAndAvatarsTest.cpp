// Card-group notices, share records, suggestions and the avatar caches.

#include <gtest/gtest.h>

#include "BizcardFixture.h"
#include "platform/ui/Image.h"

namespace bizcardtest {

// Checks calls that talk to the scripted server or the file store and mostly answer later through
// a callback. A test sets the reply or stores the file first, makes the call, and then pumps until
// the callback or the request has come. Where an answer may be empty, an outer optional or a
// counter keeps "not answered yet" apart from "answered with nothing". The avatar calls have two
// channels: the return value is what the local folder holds now, the callback brings what was
// fetched.
TEST_F(BizcardTest, GroupNoticesCarryTheirActionToTheGroup) {
    cardService.setMActiveNumber("1001");
    service.reply("POST", "/lumoroapi/processgroupmsg", testsupport::Reply::json({{"status", "ok"}}));
    // Pairs each method with the action word it must send, so one loop can call all three through
    // member pointers. The words do not always follow the method name: withdrawing sends "reject".
    const std::pair<void (lumoro::businessCardUtils::*)(const std::string&), const char*> notices[] = {
        {&lumoro::businessCardUtils::notifyGroupInviteAccepted, "accept"},
        {&lumoro::businessCardUtils::notifyGroupWithdraw, "reject"},
        {&lumoro::businessCardUtils::notifyGroupRemove, "removegroup"}};
    size_t sent = 0;
    for (const auto& [notify, action] : notices) {
        ((*cards).*notify)("group-1");
        // All three notices go to the same path, so the wanted count rises with each round to
        // reach this round's request and not an earlier one.
        auto request = service.waitForRequest("POST", "/lumoroapi/processgroupmsg", 10, ++sent);
        ASSERT_TRUE(request) << action;
        EXPECT_EQ(request->field("groupuuid"), "group-1");
        EXPECT_EQ(request->field("fromuserid"), "1001");
        // Two layers are unpacked here: the body field is an encoded message, and that message's
        // content is again JSON text.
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
    // Records are expected only from the first reply. An ok status without a response and a failed
    // status must both still answer, but with nothing.
    const Case cases[] = {{{{"status", "ok"}, {"response", {{"data", {{"records", {1, 2}}}}}}}, true},
                          {{{"status", "ok"}}, false},
                          {{{"status", "failed"}, {"response", "no"}}, false}};
    for (const Case& c : cases) {
        service.reply("GET", "/lumoroapi/getbizcardsharerecords", testsupport::Reply::json(c.reply));
        // The outer optional says whether the callback has run, the inner one whether it brought
        // records. With a single optional, an empty answer would look like no answer and the wait
        // would not end.
        std::optional<std::optional<plat::Value>> got;
        EXPECT_TRUE(cards->getBizcardShareRecords("bizcard_ab12_3.json", [&got](const auto& records) { got = records; }));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return got.has_value(); })) << plat::writeJson(c.reply);
        EXPECT_EQ(got->has_value(), c.records) << plat::writeJson(c.reply);
        if (c.records) EXPECT_EQ(**got, plat::Value::array({1, 2}));
    }
}

TEST_F(BizcardTest, SharedCardsComeFromTheDataOrAsNothing) {
    struct Case {
        plat::Value reply;
        std::optional<plat::Value> data;
    };
    const Case cases[] = {{{{"status", "ok"}, {"response", {{"data", {{"cards", {"a", "b"}}}}}}}, plat::Value{{"cards", {"a", "b"}}}},
                          {{{"status", "ok"}, {"response", plat::Value::object()}}, std::nullopt},
                          {{{"status", "ok"}}, std::nullopt},
                          {{{"status", "failed"}, {"response", "no"}}, std::nullopt}};
    // The number set here has to come back as the userid in each request's query, checked at the
    // end of the loop.
    cardService.setMActiveNumber("1001");
    size_t asked = 0;
    for (const Case& c : cases) {
        service.reply("GET", "/lumoroapi/getsharedcards", testsupport::Reply::json(c.reply));
        int answers = 0;
        std::optional<plat::Value> got;
        EXPECT_TRUE(cards->getBizcardShareRecords([&](const auto& data, const auto& error) {
            ++answers;
            got = data;
            // The error stays unset even for the reply with status "failed", so a caller learns of
            // it only through the missing data.
            EXPECT_FALSE(error);
        }));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return answers > 0; })) << plat::writeJson(c.reply);
        EXPECT_EQ(got, c.data) << plat::writeJson(c.reply);
        auto request = service.waitForRequest("GET", "/lumoroapi/getsharedcards", 5, ++asked);
        ASSERT_TRUE(request);
        bool user = false;
        for (const auto& [key, value] : request->queryPairs()) user = user || (key == "userid" && value == "1001");
        EXPECT_TRUE(user);
    }
}

TEST_F(BizcardTest, ASuggestionSendsNothingAndNeverAnswers) {
    bool answered = false;
    cards->postSuggestion("more colours", [&answered](bool) { answered = true; });
    EXPECT_TRUE(service.requests().empty());
    EXPECT_FALSE(answered);
}

TEST_F(BizcardTest, AvatarsComeFromTheirFolderOrTheFileStore) {
    EXPECT_FALSE(cards->getAvatarsFromFile());
    organisation.storeFile("/avatar/mobrik/avatars.json", R"({"avatars":["a1.jpg"]})");
    std::optional<std::optional<plat::Value>> refreshed;
    // The folder is still empty, so the return value is empty while the callback delivers the
    // stored list.
    EXPECT_FALSE(cards->getAvatarsFromFileAndFromS3([&refreshed](const auto& list) { refreshed = list; }));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return refreshed.has_value(); }));
    EXPECT_EQ(**refreshed, (plat::Value{{"avatars", {"a1.jpg"}}}));
    // This call takes no callback and reads the folder, so finding the list now shows that the
    // refresh also saved it.
    EXPECT_TRUE(cards->getAvatarsFromFile());

    const std::string png = plat::Image::filled({2, 2}, plat::Color{0, 1, 0, 1})->pngData();
    organisation.storeFile("/avatar/mobrik/a1.jpg", png);
    plat::ImagePtr got;
    EXPECT_FALSE(cards->getAvatarImageFromFileOrDownload("a1.jpg", [&got](plat::ImagePtr image) { got = image; }));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return got != nullptr; }));
    // No callback is needed, since the earlier download left the file in the folder and the
    // picture is returned directly.
    EXPECT_TRUE(cards->getAvatarImageFromFileOrDownload("a1.jpg", nullptr)) << "from the folder now";
    EXPECT_FALSE(cards->getAvatarImageFromFileOrDownload("../a1.jpg", nullptr));
}

}  // namespace bizcardtest
