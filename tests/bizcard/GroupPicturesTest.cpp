// A group's composed picture: the members' URLs, their pictures fetched
// from the download root and laid out in the group-icon tiles, the result
// cached under the MD5 of the group UUID and answered on the main thread.

#include <gtest/gtest.h>

#include <cmath>

#include "BizcardFixture.h"
#include "foundation/images/GroupIcon.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Image.h"

namespace bizcardtest {
namespace {

// Sets up a directory of four users and a scripted picture server, asks for group pictures and
// reads single pixels back to see which member landed in which tile. Every served picture has one
// plain colour, so a colour names its source: red and blue for members' own pictures, green for
// the default one, grey for bare background. The composed() helper covers the path with nothing
// cached, where the call returns nothing and the callback answers later. Fetches are judged by
// counting requests in the server's log.
plat::Value member(int id, const std::string& userId, const std::string& headImage) {
    plat::Value entry{{"id", id}, {"userid", userId}, {"firstname", "M" + std::to_string(id)}, {"lastname", "L"}};
    if (!headImage.empty()) entry["headimage"] = headImage;
    return entry;
}

// A uniform picture keeps its colour however it is scaled or cropped into a tile, so its size does
// not matter to the checks.
std::string pngOf(plat::Color color) { return plat::Image::filled({8, 8}, color)->pngData(); }

// Samples the middle of the tile, away from the edges where scaling may blend in neighbouring
// colours.
plat::Color tileCentre(const plat::Image& picture, const plat::Rect& tile) {
    return picture.pixelAt(static_cast<int>(tile.origin.x + tile.size.width / 2),
                           static_cast<int>(tile.origin.y + tile.size.height / 2));
}

// A tolerance of 0.02 is about five steps of a 0 to 255 channel, enough for rounding but far too
// little to confuse the test colours. Alpha is not compared.
bool near(plat::Color a, plat::Color b) {
    return std::abs(a.red - b.red) < 0.02 && std::abs(a.green - b.green) < 0.02 && std::abs(a.blue - b.blue) < 0.02;
}

}  // namespace

class GroupPicturesTest : public BizcardTest {
protected:
    void SetUp() override {
        BizcardTest::SetUp();
        // The four users cover the four outcomes: two with pictures of their own, one without any,
        // and one whose URL answers 404.
        plat::Value users = plat::Value::array();
        users.push_back(member(1, "7881000001", "/images/u/red.png"));
        users.push_back(member(2, "7881000002", "/images/u/blue.png"));
        users.push_back(member(3, "7881000003", ""));
        users.push_back(member(4, "7881000004", "/images/u/gone.png"));
        cards->setCompanyDirectory(
            lumoro::lumCompanyDirectory::decodeCompanyDirectoryFromDictionary({{"response", {{"users", users}}}}));
        service.reply("GET", "/web/images/u/red.png", testsupport::Reply::text(pngOf(red), "image/png"));
        service.reply("GET", "/web/images/u/blue.png", testsupport::Reply::text(pngOf(blue), "image/png"));
        service.reply("GET", "/web/images/uploads/picture_default.jpg",
                      testsupport::Reply::text(pngOf(green), "image/jpeg"));
        service.reply("GET", "/web/images/u/gone.png", testsupport::Reply::text("<html>gone</html>", "text/html", 404));
    }

    // Asks for the group's picture and waits for its answer.
    plat::ImagePtr composed(const std::string& group, const std::vector<std::string>& members) {
        bool answered = false;
        bool onMain = false;
        plat::ImagePtr picture;
        // Needs a group with no readable cached picture, because a cached one would come back as
        // the return value and fail this check.
        EXPECT_FALSE(cards->getGroupUIImageWithUuid(group, members, [&](plat::ImagePtr image) {
            answered = true;
            // The thread can only be observed inside the callback, so it is noted here and checked
            // after the wait.
            onMain = plat::isMainThread();
            picture = image;
        })) << "nothing is cached yet";
        EXPECT_TRUE(testsupport::pumpUntil([&] { return answered; }));
        EXPECT_TRUE(onMain);
        return picture;
    }

    // Members are initialised before SetUp runs, so it can use these colours although they are
    // declared below it.
    const plat::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, green{0, 1, 0, 1};
    const plat::Color grey = plat::Color::white(0.5);
};

TEST_F(GroupPicturesTest, TheFirstNineMembersGiveTheirPictureOrTheDefaultOne) {
    const std::string root = service.url("/web");
    std::vector<std::string> twelve = {"7881000001", "7881000003", "nobody-known", "7881000002"};
    while (twelve.size() < 12) twelve.push_back("7881000001");
    const std::vector<std::string> urls = cards->groupPictureURLs(twelve);
    // Twelve members give nine URLs. This is an ASSERT because the lines below index into the
    // result.
    ASSERT_EQ(urls.size(), 9u);
    EXPECT_EQ(urls[0], root + "/images/u/red.png");
    EXPECT_EQ(urls[1], root + "/images/uploads/picture_default.jpg") << "no head picture";
    EXPECT_EQ(urls[2], root + "/images/uploads/picture_default.jpg") << "not in the directory";
    EXPECT_EQ(urls[3], root + "/images/u/blue.png");
}

TEST_F(GroupPicturesTest, MemberPicturesAreComposedIntoTheirTilesAndCached) {
    // Entry i of tiles is the colour expected for entry i of members, so both lists must have the
    // same order and length.
    struct Case {
        std::vector<std::string> members;
        std::vector<plat::Color> tiles;
    };
    const Case cases[] = {
        {{"7881000001", "7881000002"}, {red, blue}},
        {{"7881000002", "7881000003", "7881000001"}, {blue, green, red}},
        // A picture the root refuses leaves its tile on the background.
        {{"7881000004", "7881000001", "7881000002", "7881000003", "7881000001"}, {grey, red, blue, green, red}},
    };
    int group = 0;
    for (const Case& c : cases) {
        // A fresh UUID per case keeps one case from being answered out of another's cache.
        const std::string uuid = "group-" + std::to_string(++group);
        plat::ImagePtr picture = composed(uuid, c.members);
        ASSERT_TRUE(picture) << uuid;
        EXPECT_EQ(picture->pixelWidth(), 100) << uuid;
        // The rectangles come from the program's own layout function, so this checks which member
        // goes into which tile, not the layout's geometry.
        const std::vector<plat::Rect> tiles = lumoro::eachRectInGroupWithCount2(int64_t(c.members.size()));
        for (size_t i = 0; i < c.tiles.size(); ++i)
            EXPECT_TRUE(near(tileCentre(*picture, tiles[i]), c.tiles[i])) << uuid << " tile " << i;
        EXPECT_TRUE(near(picture->pixelAt(1, 1), grey)) << uuid << ": the background";

        const fs::path cached = cards->groupPictureFile(uuid);
        EXPECT_EQ(cached, inKind(1, lumoro::lumRestfulAPI::stringMD5(uuid) + ".jpg"));
        ASSERT_TRUE(fs::exists(cached)) << uuid;
        // The log keeps growing over the cases, so the count is taken just before the second ask
        // and must be the same after it.
        const size_t asked = service.requestsTo("GET", "/web/images/u/red.png").size();
        plat::ImagePtr again = cards->getGroupUIImageWithUuid(uuid, c.members, [](plat::ImagePtr) {
            ADD_FAILURE() << "a cached picture answers at once";
        });
        ASSERT_TRUE(again) << uuid;
        EXPECT_TRUE(near(tileCentre(*again, tiles[0]), c.tiles[0])) << uuid;
        EXPECT_EQ(service.requestsTo("GET", "/web/images/u/red.png").size(), asked) << uuid << ": nothing fetched";
    }
}

TEST_F(GroupPicturesTest, TwoAsksWhileComposingShareOneFetchAndFewerThanTwoMembersGiveNone) {
    int answered = 0;
    std::vector<plat::ImagePtr> pictures;
    // Both asks are made before the main queue is pumped, so the second arrives while the first is
    // still unanswered. Each callback must still be called.
    for (int i = 0; i < 2; ++i)
        cards->getGroupUIImageWithUuid("group-twice", {"7881000001", "7881000002"}, [&](plat::ImagePtr image) {
            ++answered;
            pictures.push_back(image);
        });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return answered == 2; }));
    EXPECT_TRUE(pictures[0] && pictures[1]);
    EXPECT_EQ(service.requestsTo("GET", "/web/images/u/red.png").size(), 1u);

    // With no member or one, the callback still comes, since composed() waits for it, but it
    // carries no picture and leaves no file behind.
    for (const std::vector<std::string>& few : {std::vector<std::string>{}, std::vector<std::string>{"7881000001"}}) {
        const std::string uuid = "group-of-" + std::to_string(few.size());
        EXPECT_FALSE(composed(uuid, few)) << uuid;
        EXPECT_FALSE(fs::exists(cards->groupPictureFile(uuid))) << uuid;
    }
}

TEST_F(GroupPicturesTest, ACachedFileThatIsNoPictureIsComposedAgain) {
    // The file exists but cannot be decoded. That has to count as not cached, which composed()
    // checks through the empty return value; afterwards the same path must hold a readable
    // picture.
    writeFile(cards->groupPictureFile("group-damaged"), "not a picture");
    plat::ImagePtr picture = composed("group-damaged", {"7881000001", "7881000002"});
    ASSERT_TRUE(picture);
    EXPECT_TRUE(plat::Image::fromFile(cards->groupPictureFile("group-damaged")));
}

}  // namespace bizcardtest
