// The avatar view offscreen: initials on the gradient of the record's id,
// the grey ring of id -1, the notifications icon, a late photo for a record
// that was replaced, and pictures of the size the view is laid out to.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <mutex>
#include <vector>

#include "HeldDownloads.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "foundation/images/NamedImages.h"
#include "media/images/OVAvatarImageView.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Image.h"
#include "schema/Schema.h"
#include "testsupport/TestEnvironment.h"

using lumoro::AvatarRecord;
using lumoro::OVAvatarImageView;

namespace {

// Red, green and blue are compared one by one and alpha is left out, so a check where clear pixels
// matter has to test alpha itself. With a tolerance of 12.0 / 255, a wanted red of 0x54 (84)
// accepts about 72 to 96.
bool near(plat::Color a, plat::Color b, double tolerance = 10.0 / 255) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance && std::abs(a.blue - b.blue) <= tolerance;
}

// Used in failure messages to print a colour as it would be written in code. Components are
// rounded, not cut, so 0.5 becomes 127.5 and prints as 80. Alpha is not shown.
std::string hex(plat::Color c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", int(std::lround(c.red * 255)), int(std::lround(c.green * 255)),
                  int(std::lround(c.blue * 255)));
    return text;
}

// Each call makes a new record, so setting ada() twice passes two different objects with equal
// contents. Tests that need another user change the id, and sometimes the names, on their own
// copy.
std::shared_ptr<AvatarRecord> ada() {
    auto user = std::make_shared<AvatarRecord>();
    user->n_id = 5;
    user->first_name = "ada";
    user->last_name = "lovelace";
    return user;
}

// A small photo of the picture store, kept under `folder` once downloaded.
std::shared_ptr<lumoro::SVPictureLocation> smallPhoto(const std::filesystem::path& folder, int64_t volume,
                                                      int64_t secret) {
    auto location = std::make_shared<lumoro::SVPictureLocation>();
    location->volume_id = volume;
    location->secret = secret;
    location->dc_id = 1;
    // Volume and secret make up the file name, as in "9001_3.jpg". The tests pass different
    // volumes, so their pictures do not share a file name.
    location->path = folder / (std::to_string(volume) + "_" + std::to_string(secret) + ".jpg");
    return location;
}

using HeldQueue = media_test::HeldDownloads;

class AvatarTest : public ::testing::Test {
protected:
    // The call id is fixed for each test, so nothing drawn here depends on someone being signed
    // in.
    void SetUp() override { OVAvatarImageView::setCallIdSource([] { return std::string("1001"); }); }
    void TearDown() override {
        // The id source and the download queue are both shared by the whole process. Without this
        // reset a later test would still use the queue of this one.
        OVAvatarImageView::setCallIdSource(nullptr);
        lumoro::DownloadQueue::setShared(nullptr);
    }
};

}  // namespace

TEST_F(AvatarTest, UserInitialsOnTheGradientOfTheirId) {
    // Index 2 is the gradient whose end colours are checked against the picture further down.
    EXPECT_EQ(OVAvatarImageView::colorIndexForId(5), 2);
    auto view = OVAvatarImageView::standartTableAvatar();
    view->setUser(ada());
    // The text keeps the lower case of the names: initials are taken from them as they are.
    EXPECT_EQ(view->text(), "al");
    // The picture arrives after setUser has returned. Waiting for the size alone is not enough:
    // the shown image must be the very object cached under the current hash, which tells the
    // finished picture from one shown in the meantime.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return view->image() && view->image()->size().width == 50 &&
                                                    view->cacheDictionary()->roundImageFromMemoryByHash(view->currentHash()) == view->image(); }));
    auto picture = view->image();
    picture->writePNG(testsupport::sandboxHome() / "avatar-ada.png");
    // Top and bottom of the circle, clear of the initials.
    plat::Color top = picture->pixelFromTop(25, 1);
    // Column 25 is the middle of the 50 point picture. Rows 1 and 48 lie one row inside the edges,
    // where a circle is still filled in that column.
    plat::Color bottom = picture->pixelFromTop(25, 48);
    EXPECT_TRUE(near(top, plat::Color::rgb255(0x54, 0xCB, 0x68), 12.0 / 255)) << hex(top);
    EXPECT_TRUE(near(bottom, plat::Color::rgb255(0xA0, 0xDE, 0x7E), 12.0 / 255)) << hex(bottom);
    EXPECT_LT(picture->pixelFromTop(0, 0).alpha, 0.1) << "round: the corner is clear";
    // White initials in the middle.
    int white = 0;
    // The box covers 30 by 20 pixels around the centre, and each nearly white pixel adds one. Only
    // a small minimum is asked for, because the exact count depends on how the font is drawn and
    // smoothed.
    for (int x = 10; x < 40; ++x)
        for (int y = 15; y < 35; ++y) white += near(picture->pixelFromTop(x, y), plat::Color::rgb(1, 1, 1), 0.05);
    EXPECT_GT(white, 10);

    // The same user again does not rebuild.
    uint64_t hash = view->currentHash();
    // This is a new object with the same id and names, so an equal hash shows that the key follows
    // the contents of the record and not its address.
    view->setUser(ada());
    EXPECT_EQ(view->currentHash(), hash);
}

TEST_F(AvatarTest, InitialsOfPartialNames) {
    // The three records cover no name at all, a last name alone, and both names.
    AvatarRecord none, last, both;
    last.last_name = "byron";
    both.first_name = "Émile";
    both.last_name = "zola";
    // With no name to take a letter from, a fixed "A" is given, so the result is not empty.
    EXPECT_EQ(OVAvatarImageView::userInitials(none), "A");
    EXPECT_EQ(OVAvatarImageView::userInitials(last), "b");
    // In UTF-8 the first letter here takes two bytes. Taking initials by byte would leave half a
    // character in front of the "z".
    EXPECT_EQ(OVAvatarImageView::userInitials(both), "Éz");
}

TEST_F(AvatarTest, IdMinusOneIsAGreyRingWithGreyText) {
    auto view = OVAvatarImageView::standartTableAvatar();
    auto nobody = std::make_shared<AvatarRecord>();
    nobody->n_id = -1;
    nobody->first_name = "x";
    // An index of -1 stands for "no gradient", so it must not be used to look up a colour pair.
    EXPECT_EQ(OVAvatarImageView::colorIndexForId(-1), -1);
    // The drawing method is called directly here and returns its picture, so this test needs no
    // waiting and no cache.
    auto picture = view->generateTextAvatar(-1, "X", OVAvatarImageView::User);
    picture->writePNG(testsupport::sandboxHome() / "avatar-minus-one.png");
    bool ring = false;
    // The search runs along the left edge at mid height and stops at the first hit. Edge pixels
    // are blended with the clear surroundings, which is why the colour may be off by 40 steps and
    // an alpha above 0.3 is enough.
    for (int x = 0; x < 3 && !ring; ++x) ring = near(picture->pixelFromTop(x, 25), plat::Color::rgb255(0xDE, 0xDE, 0xDE), 40.0 / 255) && picture->pixelFromTop(x, 25).alpha > 0.3;
    EXPECT_TRUE(ring) << hex(picture->pixelFromTop(0, 25)) << " " << hex(picture->pixelFromTop(1, 25));
    int grey = 0;
    for (int x = 10; x < 40; ++x)
        for (int y = 10; y < 40; ++y) {
            // The alpha limit drops clear and half covered pixels. A tolerance of 6 around 0xC8
            // (200) accepts about 194 to 206, so the ring's 0xDE (222) cannot be counted as text.
            plat::Color c = picture->pixelFromTop(x, y);
            grey += c.alpha > 0.9 && near(c, plat::Color::rgb255(0xC8, 0xC8, 0xC8), 6.0 / 255);
        }
    EXPECT_GT(grey, 5);
    EXPECT_LT(picture->pixelFromTop(25, 3).alpha, 0.1) << "no gradient inside the ring";
}

TEST_F(AvatarTest, NotificationsUserShowsTheIconOnlyAtFiftyPoints) {
    auto notifications = std::make_shared<AvatarRecord>();
    notifications->n_id = OVAvatarImageView::kNotificationsUserId;
    notifications->first_name = "Sorvanta";
    auto row = OVAvatarImageView::standartTableAvatar();
    row->setUser(notifications);
    // Nothing is pumped between setUser and this check: the icon must be in place when setUser
    // returns.
    EXPECT_EQ(row->image(), lumoro::image_SorvantaNotifications());
    auto message = OVAvatarImageView::standartMessageTableAvatar();
    message->setUser(notifications);
    // The smaller view treats the same record as an ordinary user with a first name only, which
    // gives one initial.
    EXPECT_EQ(message->text(), "S");
    // Width 36 alone does not settle it. The image must also differ from what the cache holds
    // under -1 turned into uint64_t, which is the largest key. If nothing is held there, the
    // comparison is with null and passes.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return message->image() && message->image()->size().width == 36 &&
                                                    message->image() != message->cacheDictionary()->roundImageFromMemoryByHash(static_cast<uint64_t>(-1)); }));
    EXPECT_NE(message->image(), lumoro::image_SorvantaNotifications());
}

TEST_F(AvatarTest, LateDownloadForAReplacedRecordFillsTheCachesOnly) {
    auto queue = std::make_shared<HeldQueue>();
    // The held queue has to be in place before setUser, which asks the shared queue for the photo.
    // The download then stays open until the test finishes it.
    lumoro::DownloadQueue::setShared(queue);
    testsupport::TempDir cache;
    const auto location = smallPhoto(cache.path(), 9001, 3);
    auto withPhoto = ada();
    withPhoto->n_id = 6;
    withPhoto->photo_small = location;

    auto view = OVAvatarImageView::standartNewConversationTableAvatar();
    view->setUser(withPhoto);
    // The download is queued while setUser runs, so held[0] is the first user's photo for the rest
    // of the test.
    ASSERT_EQ(queue->held.size(), 1u);
    auto other = ada();
    other->n_id = 8;
    other->first_name = "grace";
    other->last_name = "hopper";
    view->setUser(other);
    // This is the key of the second user's initials. It is compared again at the end to show that
    // the late photo did not change it.
    const uint64_t shownKey = view->currentHash();
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return view->cacheDictionary()->roundImageFromMemoryByHash(shownKey) == view->image() && view->image();
    }));
    // The object itself is kept, since the later check compares pointers and not pixels.
    auto initials = view->image();

    auto photo = plat::Image::filled({60, 60}, plat::Color::rgb255(10, 20, 200));
    queue->held[0]->finish(photo->pngData());
    const uint64_t photoKey = location->hashCacheKey();
    // Both caches are waited for before the view is checked. Without that, the check on the shown
    // image would pass simply because the photo had not arrived yet.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return OVAvatarImageView::photosSmallCache().roundImageFromMemoryByHash(photoKey) != nullptr; }));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return view->cacheDictionary()->roundImageFromMemoryByHash(photoKey) != nullptr; }));
    EXPECT_EQ(view->image(), initials) << "the late photo is not shown";
    EXPECT_EQ(view->currentHash(), shownKey);
}

TEST_F(AvatarTest, PhotoThatIsNoPictureFallsBackToInitials) {
    auto queue = std::make_shared<HeldQueue>();
    lumoro::DownloadQueue::setShared(queue);
    testsupport::TempDir cache;
    const auto location = smallPhoto(cache.path(), 9002, 4);
    auto user = ada();
    user->n_id = 11;
    user->photo_small = location;
    auto view = OVAvatarImageView::standartTableAvatar();
    view->setUser(user);
    ASSERT_EQ(queue->held.size(), 1u);
    // The download itself succeeds with bytes that are no picture, so the fallback has to come
    // from the failed decoding and not from a download error.
    queue->held[0]->finish(std::string("<html>not a picture</html>"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return view->text() == "al" && !view->fileLocation(); }));
    // The initials are drawn on a global queue: the test ends once they are
    // shown, not while that drawing may still run as the process exits.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return view->image() && view->cacheDictionary()->roundImageFromMemoryByHash(view->currentHash()) == view->image();
    }));
}

namespace {

// std::any gives its content back only as the exact type that was put in. Callers therefore first
// store the record in a shared_ptr of the base type, SVUser or SVChat; a pointer to the TL_ type
// would not be found under the base type.
void post(const char* name, const char* key, std::any record) {
    lumoro::Notification::performData(name, std::make_shared<lumoro::UserInfo>(lumoro::UserInfo{{key, std::move(record)}}));
}

}  // namespace

TEST_F(AvatarTest, EventBusChangesOfTheShownRecordRebuildIt) {
    auto queue = std::make_shared<HeldQueue>();
    lumoro::DownloadQueue::setShared(queue);
    auto view = OVAvatarImageView::standartTableAvatar();
    view->setUser(ada());
    ASSERT_EQ(view->text(), "al");
    // Each text picture is drawn on a global queue: the test waits for it.
    auto drawn = [](const std::shared_ptr<OVAvatarImageView>& v) {
        return testsupport::pumpUntil([&] { return v->cacheDictionary()->roundImageFromMemoryByHash(v->currentHash()) != nullptr; });
    };
    ASSERT_TRUE(drawn(view));

    // Another user's photo changes nothing here.
    auto photo = lumoro::TL_userProfilePhoto::create(1, lumoro::TL_fileLocation::create(1, 9101, 1, 5),
                                                     lumoro::TL_fileLocation::create(1, 9102, 1, 5));
    std::shared_ptr<lumoro::SVUser> other = lumoro::TL_userContact::create(6, "grace", "hopper", 0, "", photo, nullptr);
    // This event carries the same photo for user 6. Nothing is checked straight away; the count of
    // held downloads after the next event covers both.
    post(lumoro::USER_UPDATE_PHOTO, lumoro::KEY_USER, other);
    // The same user with a new photo: its download starts.
    std::shared_ptr<lumoro::SVUser> same = lumoro::TL_userContact::create(5, "ada", "lovelace", 0, "", photo, nullptr);
    post(lumoro::USER_UPDATE_PHOTO, lumoro::KEY_USER, same);
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        // The list is read under the queue's mutex while the test polls it.
        std::lock_guard lock(queue->mutex);
        return !queue->held.empty();
    }));
    EXPECT_EQ(queue->held.size(), 1u) << "only the shown user's";
    ASSERT_TRUE(view->fileLocation());
    EXPECT_EQ(view->fileLocation()->volume_id, 9101);

    // A chat's new title reaches a chat view of that id only.
    auto team = std::make_shared<AvatarRecord>();
    team->n_id = 70;
    // Only a title is set, so the chat's text is its first letter, "t", and becomes "b" once the
    // title is "builders".
    team->title = "team";
    auto chatView = OVAvatarImageView::standartTableAvatar();
    chatView->setChat(team);
    ASSERT_EQ(chatView->text(), "t");
    ASSERT_TRUE(drawn(chatView));
    std::shared_ptr<lumoro::SVChat> renamed = lumoro::TL_chat::create(70, "builders", nullptr, 2, 0, false, 1);
    post(lumoro::CHAT_UPDATE_TITLE, lumoro::KEY_CHAT, renamed);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return chatView->text() == "b"; }));
    ASSERT_TRUE(drawn(chatView));
    EXPECT_EQ(view->fileLocation()->volume_id, 9101) << "the user view is left alone";
}

namespace {

// Lets every picture queued so far be drawn and handed back: the global
// queue runs dry, then a marker posted after its answers comes round.
void settleDrawing() {
    plat::DispatchQueue::drainGlobal();
    bool marker = false;
    plat::dispatchMain([&marker] { marker = true; });
    // A failed ASSERT leaves only this helper. The caller wraps the call in
    // ASSERT_NO_FATAL_FAILURE so that its own test stops as well.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return marker; }));
}

}  // namespace

TEST_F(AvatarTest, APictureIsDrawnAtTheSizeTheViewIsLaidOutTo) {
    struct Case {
        const char* layout;
        plat::Size before;                 // when the user is set
        std::vector<plat::Size> whileDrawn;  // right after, while the picture is drawn
        std::vector<plat::Size> later;       // once all drawing has settled
        plat::Size final;
    };
    // In the third row the user is set at 36 points and the view grows to 48 before the picture is
    // back. The result must be 48 by 48, so a picture begun at the old size may not be the last
    // one shown.
    const Case cases[] = {
        {"no size, laid out later", {0, 0}, {}, {{36, 36}}, {36, 36}},
        {"no size, laid out while drawn", {0, 0}, {{40, 40}}, {}, {40, 40}},
        {"grown while drawn", {36, 36}, {{48, 48}}, {}, {48, 48}},
        {"no size while drawn, laid out later", {36, 36}, {{0, 0}}, {{44, 44}}, {44, 44}},
    };
    // Both counters are raised before use: the first case gets id 41 and the initial L, the fourth
    // id 44 and O.
    int32_t id = 40;
    char initial = 'K';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        auto view = OVAvatarImageView::standartMessageTableAvatar();
        // The frame is set before the user, because the size at the moment of setUser is what the
        // case varies.
        view->setFrame({0, 0, c.before.width, c.before.height});
        auto user = std::make_shared<AvatarRecord>();
        user->n_id = ++id;
        user->first_name = std::string(1, ++initial);  // a key of its own in the shared cache
        user->last_name = "q";
        view->setUser(user);
        // The main queue is not pumped between setUser and these changes, so no answer handed back
        // through it can come in between.
        for (plat::Size size : c.whileDrawn) view->setFrameSize(size);
        ASSERT_NO_FATAL_FAILURE(settleDrawing());
        const uint64_t key = view->currentHash();
        // Having nothing cached is allowed here, as for a view that has no size yet. Only an entry
        // without area would be wrong, since it would later be found under this key and shown.
        if (auto cached = view->cacheDictionary()->roundImageFromMemoryByHash(key))
            EXPECT_GT(cached->size().width * cached->size().height, 0) << "no empty picture is cached";
        for (plat::Size size : c.later) view->setFrameSize(size);

        // The key was read before the later sizes were set. The redrawn picture must therefore
        // replace the old entry under the same key: the key does not depend on the size.
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            auto shown = view->image();
            return shown && shown->size() == c.final && view->cacheDictionary()->roundImageFromMemoryByHash(key) == shown;
        })) << "shown " << (view->image() ? view->image()->size().width : -1);
        auto picture = view->image();
        // The id still belongs to this case, so the expected colour follows the same choice of
        // gradient the view makes.
        const plat::Color top = OVAvatarImageView::gradientTop(OVAvatarImageView::colorIndexForId(id));
        const plat::Color atTop = picture->pixelFromTop(static_cast<int>(c.final.width / 2), 1);
        EXPECT_TRUE(near(atTop, top, 14.0 / 255)) << hex(atTop) << " for " << hex(top);
    }
}
