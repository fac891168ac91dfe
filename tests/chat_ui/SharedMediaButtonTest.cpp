// The shared-media row and the media filters: the count a conversation's
// row shows (the viewer's items for a secret chat, the chat store's photos
// otherwise, read and unlocked at once), received photos adding to a kept
// count, counts forgotten at logout; a filter chosen twice reloading once
// and the filtered title in blue with the arrow.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "ConversationFixture.h"
#include "chat/engine/PreviewObject.h"
#include "chat/store/HistoryFilters.h"
#include "chat/ui/conversation/HeaderMediaIcon.h"
#include "chat/ui/conversation/OVSharedMediaButton.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "media/viewer/OVMediaController.h"
#include "platform/ui/Image.h"
#include "platform/ui/Menu.h"
#include "uikit/menus/MenuAdditions.h"
#include "uikit/text/OVTextField.h"

namespace chatuitest {
namespace {

// Binds shared-media rows to conversations and reads back their count, lock, text and layout.
// Counts are kept per peer in static storage that outlives a single button, so a second button
// bound to the same peer shows what the first one left, and a logout event empties it. A secret
// chat gets its count during the binding call, while a one-to-one chat stays locked until the
// store's answer arrives through the main loop, so those tests pump before they go on. The last
// test leaves the row and works the screen's filter menu and title instead.
constexpr int32_t kSecretPeer = 91, kPhotoPeer = 92;

class SharedMediaButtonTest : public ConversationTest {
protected:
    void SetUp() override {
        // The base runs first because the store it sets up is handed to the button class on the
        // next line.
        ConversationTest::SetUp();
        OVSharedMediaButton::setStore(store.get());
        // Kept counts are static, so one left by an earlier test under the same peer id would be
        // shown here in place of a fresh one.
        Notification::performObject(LOGOUT_EVENT);
        button = OVSharedMediaButton::buttonWithText("Shared Media", [this] { ++taps; });
        button->setFrame({0, 0, 400, 42});
    }
    void TearDown() override {
        // The button class holds the pointer statically, so it is cleared before the base fixture
        // is torn down.
        OVSharedMediaButton::setStore(nullptr);
        // The controller is shared by the whole process; pictures left in it would add to the next
        // secret chat's count.
        OVMediaController::controller().removeAllObjects();
        Notification::performObject(LOGOUT_EVENT);
        ConversationTest::TearDown();
    }
    static std::shared_ptr<TL_conversation> dialogOf(std::shared_ptr<SVPeer> peer) {
        return TL_conversation::create(std::move(peer), 0, 0, chatstoretest::kNow, nullptr, 0, 0, chatstoretest::kNow);
    }
    std::string shownText() const { return button->field()->stringValue(); }
    // Posts the event a new message with this media would cause. The kept count has changed by the
    // time the call returns, so callers check it without pumping.
    static void receive(int32_t peerId, std::shared_ptr<SVMessageMedia> media) {
        auto message = chatstoretest::textMessage(500, chatstoretest::kNow, TL_peerUser::create(peerId));
        message->media = std::move(media);
        auto info = std::make_shared<UserInfo>();
        info->set(KEY_PREVIEW_OBJECT, PreviewObject::initWithMsdId(500, message, peerId));
        Notification::performData(MEDIA_RECEIVE, info);
    }

    std::shared_ptr<OVSharedMediaButton> button;
    int taps = 0;
};

TEST_F(SharedMediaButtonTest, ASecretChatCountsTheViewersItemsOrShowsNone) {
    button->setConversation(dialogOf(TL_peerSecret::create(kSecretPeer)));
    EXPECT_FALSE(button->locked());
    EXPECT_EQ(shownText(), LocalizedStringTable::lookup("SharedMedia.None"));
    // Drops any count the first binding kept for this peer, so the second row has to count the
    // pictures anew.
    Notification::performObject(LOGOUT_EVENT);
    const auto picture = home.path() / "viewer.png";
    ASSERT_TRUE(plat::Image::filled({4, 4}, plat::Color::rgb255(200, 0, 0))->writePNG(picture));
    OVMediaController::controller().addItem(picture);
    OVMediaController::controller().addItem(picture);
    // The same path was added twice, and the expected number is read from the controller, so the
    // test does not depend on how duplicates are treated.
    const size_t held = OVMediaController::controller().items().size();
    ASSERT_GT(held, 0u);
    auto again = OVSharedMediaButton::buttonWithText("Shared Media", nullptr);
    again->setConversation(dialogOf(TL_peerSecret::create(kSecretPeer)));
    EXPECT_EQ(again->count(), int32_t(held));
}

TEST_F(SharedMediaButtonTest, AKeptCountGrowsByReceivedPhotosOnly) {
    button->setConversation(dialogOf(TL_peerUser::create(kPhotoPeer)));
    // The store's answer has to be in before the count is set by hand, or it could land later and
    // replace the 3.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !button->locked(); }, 15)) << "the count is read and the row unlocks";
    button->setCount(3);
    receive(kPhotoPeer, chatstoretest::photoMedia());
    auto next = OVSharedMediaButton::buttonWithText("Shared Media", nullptr);
    next->setConversation(dialogOf(TL_peerUser::create(kPhotoPeer)));
    // Read straight after binding, with no pumping: 3 was kept, one photo came in, so the new
    // button shows 4.
    EXPECT_EQ(next->count(), 4);
    // Neither of these two events may move the count: a document is not a photo, and the photo
    // after it belongs to peer 93.
    receive(kPhotoPeer, TL_messageMediaDocument::create(TL_document::create(1, 2, 0, 0, "a.pdf", "application/pdf", 10, TL_photoSizeEmpty::create("s"), 1)));
    receive(kPhotoPeer + 1, chatstoretest::photoMedia());
    next->setConversation(dialogOf(TL_peerUser::create(kPhotoPeer)));
    EXPECT_EQ(next->count(), 4);
    EXPECT_EQ(OVSharedMediaButton::cachedCount(kPhotoPeer + 1), -1) << "no count kept, none made";
    // Logout: the next account starts without counts.
    Notification::performObject(LOGOUT_EVENT);
    EXPECT_EQ(OVSharedMediaButton::cachedCount(kPhotoPeer), -1);
}

TEST_F(SharedMediaButtonTest, AOneToOneRowReadsTheStoresPhotosUnlocksAndTakesClicks) {
    MessageList stored;
    // Three photos dated 9, 8 and 7 before kNow, for peer 97, an id the other tests here do not
    // use, so no kept count can stand in for the read.
    for (int32_t id = 1; id <= 3; ++id) {
        auto message = chatstoretest::textMessage(id, chatstoretest::kNow - 10 + id, TL_peerUser::create(kPhotoPeer + 5));
        message->media = chatstoretest::photoMedia();
        store->insertMedia(message);
    }
    auto document = chatstoretest::textMessage(4, chatstoretest::kNow, TL_peerUser::create(kPhotoPeer + 5));
    document->media = TL_messageMediaDocument::create(TL_document::create(1, 2, 0, 0, "a.pdf", "application/pdf", 10, TL_photoSizeEmpty::create("s"), 1));
    // The document is a fourth media message for the same peer; a read that took every kind would
    // give 4 instead of 3.
    store->insertMedia(document);
    // Lets the queued inserts finish, so that the row's read finds all the messages.
    waitForQueue();
    button->setConversation(dialogOf(TL_peerUser::create(kPhotoPeer + 5)));
    // The main loop has not turned since the binding, so the answer cannot have been delivered
    // yet.
    EXPECT_TRUE(button->locked());
    button->performClick();
    EXPECT_EQ(taps, 0) << "clicks wait for the count";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !button->locked(); }, 15));
    EXPECT_EQ(button->count(), 3);
    // The click made under the lock was dropped, not saved up: this one brings taps to 1, not 2.
    button->performClick();
    EXPECT_EQ(taps, 1);
}

TEST_F(SharedMediaButtonTest, ACountOfTwelveShowsTheNumberWithTheArrowTenPointsRight) {
    // A secret chat is used because it starts no store read that could overwrite the 12.
    button->setConversation(dialogOf(TL_peerSecret::create(kSecretPeer)));
    button->setCount(12);
    EXPECT_EQ(shownText(), "12");
    const double fieldWidth = button->field()->frame().width();
    // The arrow's place follows from the number's width: a field 14 wide puts the arrow at x = 24,
    // and an arrow 8 wide makes the container 32.
    EXPECT_EQ(button->imageView()->frame().origin, (plat::Point{fieldWidth + 10, 3}));
    EXPECT_EQ(button->container()->frame().width(), 10 + fieldWidth + button->imageView()->frame().width());
    EXPECT_EQ(button->rightContainer()->frame().origin.y, 12);
    // The origin is rounded to a whole point, so the right edge can miss 400 by up to half a
    // point: a container 32.4 wide starts at round(367.6) = 368 and ends at 400.4.
    EXPECT_EQ(button->rightContainer()->frame().maxX(), std::round(400 - button->container()->frame().width()) +
                                                            button->container()->frame().width());
}

TEST_F(SharedMediaButtonTest, PhotosChosenTwiceReloadOnceAndTheTitleIsBlueWithTheArrow) {
    screen->setCurrentConversation(dialogOf(TL_peerUser::create(42)));
    settle();
    auto menu = screen->filterMenu();
    // Runs the first menu item's action as a choice from the menu would; the kind check below
    // confirms that it is the photo filter.
    blockActionWrapper(*menu->items().at(0), {});
    settle();
    const auto first = screen->historyController()->filter();
    // Filter kinds are told apart by the address of their class object, hence the two ampersands.
    ASSERT_EQ(&first->kind(), &PhotoHistoryFilter::filterClass());
    EXPECT_EQ(screen->state(), MessagesViewController::kStateFiltered);
    blockActionWrapper(*menu->items().at(0), {});
    settle();
    // Compares identity, not kind: a second photo filter would have the same kind but be another
    // object, and the history would have been loaded again.
    EXPECT_EQ(screen->historyController()->filter(), first) << "the same filter is not made again";

    // On screen: the centre of the bar is the photo filter's name in blue,
    // followed by the arrow.
    ASSERT_EQ(screen->centerNavigationBarView().get(), screen->filtredNavigationCenterView()->superview());
    const auto& titleButton = *screen->filtredNavigationCenterView();
    const std::string photos = LocalizedStringTable::lookup("Conversation.Filter.Photos");
    EXPECT_EQ(titleButton.attributedStringValue().text(),
              MessagesViewController::stringForSharedMedia(photos).text());
    const auto arrowImage = headerMediaIcon()->image();
    ASSERT_TRUE(arrowImage);
    // Measured in the style the title really uses, so the width matches the drawn name.
    const double nameWidth = plat::AttributedString(photos, titleButton.attributedStringValue().styleAt(0)).size().width;
    EXPECT_GE(titleButton.frame().width(), nameWidth + arrowImage->size().width) << "the title has no room for the arrow";
    const auto shot = screen->filtredNavigationCenterView()->snapshot();
    ASSERT_TRUE(shot);
    // The arrow's ground, beside its glyph, 4 points into the picture.
    const plat::Color arrowFill =
        arrowImage->pixelAt(int(arrowImage->scale() * (5 + 4)), arrowImage->pixelHeight() / 2);
    // Channels run from 0 to 1 and are compared on a 255 scale: red 40 still matches 29, red 41
    // does not. The alpha limit leaves out faint pixels at glyph edges.
    auto near = [](const plat::Color& a, const plat::Color& b) {
        return std::abs(a.red - b.red) * 255 < 12 && std::abs(a.green - b.green) * 255 < 12 &&
               std::abs(a.blue - b.blue) * 255 < 12 && a.alpha > 0.9;
    };
    int bluePixels = 0, arrowPixels = 0;
    // Snapshot coordinates are pixels, so points are multiplied by the scale: a name 50 points
    // wide at scale 2 ends at pixel 104, including 2 points of slack.
    const int nameEnd = int(shot->scale() * (nameWidth + 2));
    for (int y = 0; y < shot->pixelHeight(); ++y)
        for (int x = 0; x < shot->pixelWidth(); ++x) {
            const plat::Color c = shot->pixelAt(x, y);
            // Each colour counts on its own side of nameEnd, so pixels of the name cannot pass for
            // the arrow or the other way round.
            if (x < nameEnd && near(c, plat::Color::rgb255(29, 128, 204))) ++bluePixels;
            if (x >= nameEnd && near(c, arrowFill)) ++arrowPixels;
        }
    EXPECT_GT(bluePixels, 10) << "the name is not drawn in (29, 128, 204)";
    // At least a quarter of the picture without its room on either side.
    const double arrowArea = (arrowImage->size().width - 9) * arrowImage->size().height;
    // The area is in square points, so the scale enters twice: a 24 by 20 image gives 15 * 20 =
    // 300, and at scale 2 the limit is 4 * 300 / 4 = 300 pixels.
    EXPECT_GT(arrowPixels, int(shot->scale() * shot->scale() * arrowArea / 4)) << "no arrow after the name";

    // From here the title string is checked by itself, with another filter's name, so nothing
    // depends on the screen.
    const std::string audio = LocalizedStringTable::lookup("Conversation.Filter.Audio");
    const auto title = MessagesViewController::stringForSharedMedia(audio);
    EXPECT_EQ(title.utf8().substr(0, audio.size()), audio);
    const auto text = title.styleAt(0);
    EXPECT_EQ(text.foregroundColor, plat::Color::rgb255(29, 128, 204));
    EXPECT_EQ(text.font->name(), "HelveticaNeue");
    EXPECT_EQ(text.alignment, int(plat::TextAlignment::Center));
    // The arrow is an attachment that takes up the last character of the string, so its style sits
    // at length - 1.
    const auto arrow = title.styleAt(title.length() - 1);
    ASSERT_TRUE(arrow.attachment);
    EXPECT_TRUE(arrow.attachment->image());
    EXPECT_EQ(arrow.alignment, int(plat::TextAlignment::Center));
}

}  // namespace
}  // namespace chatuitest
