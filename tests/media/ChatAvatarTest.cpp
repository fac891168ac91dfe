// The chat avatar with upload offscreen: its menu by source and state, the
// minimum-size check, the JPEG handed to the photo upload, the overlay of a
// running update (kept across views of the same id), cancelling, and the
// file store's head-image upload at the loopback test service.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "FileStoreFixture.h"
#include "chat/engine/ChatEngine.h"
#include "media/images/ChatAvatarImageView.h"
#include "media/images/OwnPicture.h"
#include "foundation/images/ImageUtils.h"
#include "media/images/FileStoreAvatarUpload.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"

using lumoro::AvatarPhotoUpload;
using lumoro::ChatAvatarImageView;

namespace {

// An upload the test ends by hand.
class HeldUpload : public AvatarPhotoUpload {
public:
    // The tests use 1 for running, 2 for done, 3 for failed and 4 for cancelled.
    int32_t uploadState() const override { return state; }
    // Cancelling only changes the state and does not call finished, so whoever cancels has to
    // clear up without waiting for a callback.
    void cancel() override { state = 4, cancelled = true; }
    int32_t state = 1;
    bool cancelled = false;
    // It takes no argument. A test sets the state first and then calls this, and the view reads
    // the outcome from the state.
    Finished finished;
};

// One entry for each upload asked for, with what the view passed. The upload is shared with the
// view, so a state set here is what the view sees.
struct Started {
    std::string jpeg;
    int32_t sourceType = -1;
    int32_t lockId = 0;
    std::shared_ptr<HeldUpload> upload;
};

class ChatAvatarTest : public ::testing::Test {
protected:
    // The lock dictionary is static and outlives a test. An entry left under an id would make a
    // new view of that id appear busy, so it is emptied before and after.
    void SetUp() override {
        ChatAvatarImageView::lockDictionary().clear();
        // This starter takes the place of the real upload: nothing is sent, and the callback is
        // moved into the held upload for the test to call.
        AvatarPhotoUpload::setStarter([this](const std::string& jpeg, int32_t type, int32_t id,
                                             AvatarPhotoUpload::Finished finished) {
            auto upload = std::make_shared<HeldUpload>();
            upload->finished = std::move(finished);
            started.push_back({jpeg, type, id, upload});
            return upload;
        });
    }
    // The starter holds a pointer to this fixture and must be gone before the fixture is
    // destroyed.
    void TearDown() override {
        AvatarPhotoUpload::setStarter(nullptr);
        ChatAvatarImageView::lockDictionary().clear();
    }

    // The avatar's text picture is drawn on a global queue: a test waits for
    // it, so no drawing outlives the test.
    static void waitForPicture(const std::shared_ptr<ChatAvatarImageView>& view) {
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            return view->cacheDictionary() && view->cacheDictionary()->roundImageFromMemoryByHash(view->currentHash());
        }));
    }
    // The chat id matters beyond the record: it is also the id under which a running update is
    // entered in the lock dictionary.
    static std::shared_ptr<ChatAvatarImageView> groupAvatar(int32_t chatId) {
        auto view = ChatAvatarImageView::standartUserInfoAvatar();
        auto chat = std::make_shared<lumoro::AvatarRecord>();
        chat->n_id = chatId;
        chat->title = "team";
        view->setChat(chat);
        waitForPicture(view);
        return view;
    }
    // The keys keep the order of the menu, so comparing the lists checks the order as well.
    static std::vector<std::string> menuKeys(ChatAvatarImageView& view) {
        std::vector<std::string> keys;
        for (const auto& entry : view.contextMenuEntries()) keys.push_back(entry.key);
        return keys;
    }

    std::vector<Started> started;
};

}  // namespace

TEST_F(ChatAvatarTest, MenuOffersWhatTheSourceAndStateAllow) {
    // The location only has to be present for the menu to offer removal; no download is needed.
    auto photo = std::make_shared<lumoro::SVPictureLocation>();
    photo->volume_id = 77;
    struct Case {
        const char* name;
        int32_t sourceType;
        bool ownUser;
        bool hasPhoto;
        std::vector<std::string> keys;
    };
    // Removal is listed only with a photo. Whether the user is the own one decides the profile
    // rows, while the group and the list offer the update without it.
    const Case cases[] = {
        {"someone else's profile", ChatAvatarImageView::OwnProfile, false, true, {}},
        {"own profile without photo", ChatAvatarImageView::OwnProfile, true, false, {"Profile.UpdatePhoto"}},
        {"own profile with photo", ChatAvatarImageView::OwnProfile, true, true,
         {"Profile.UpdatePhoto", "Profile.RemovePhoto"}},
        {"group chat", ChatAvatarImageView::GroupChat, false, false, {"Profile.UpdatePhoto"}},
        {"broadcast list with photo", ChatAvatarImageView::BroadcastList, false, true,
         {"Profile.UpdatePhoto", "Profile.RemovePhoto"}},
    };
    for (const Case& c : cases) {
        auto view = ChatAvatarImageView::standartUserInfoAvatar();
        EXPECT_EQ(view->sourceType(), ChatAvatarImageView::GroupChat) << "made as a group chat's";
        view->setSourceType(c.sourceType);
        view->setShowsOwnUser(c.ownUser);
        auto user = std::make_shared<lumoro::AvatarRecord>();
        user->n_id = 31;
        user->first_name = "ada";
        if (c.hasPhoto) user->photo_small = photo;
        view->setUser(user);
        EXPECT_EQ(menuKeys(*view), c.keys) << c.name;
        // The wait is for drawn initials, so it applies only to records without a photo.
        if (!c.hasPhoto) waitForPicture(view);
    }

    auto busy = groupAvatar(12);
    // The held upload stays in state 1 because nothing ends it, so the menu is read in the middle
    // of an update.
    busy->updateChatPhoto(plat::Image::filled({120, 120}, plat::Color::rgb(0, 0, 1)));
    EXPECT_EQ(menuKeys(*busy), std::vector<std::string>{"Profile.CancelPhotoUpload"}) << "during an update";
}

TEST_F(ChatAvatarTest, SmallPicturesAreRefusedAndAHundredPointsGoAsJpeg) {
    auto view = groupAvatar(40);
    plat::log::Capture log;
    struct Case {
        plat::Size size;
        int code;
        bool uploads;
    };
    // Both sides count: 99 is refused as width and as height, while 100 by 100 is just enough. The
    // third row has a good size but code 0, so code 1 and the size are both needed.
    const Case cases[] = {
        {{99, 300}, 1, false}, {{300, 99}, 1, false}, {{100, 100}, 0, false}, {{100, 100}, 1, true},
    };
    for (const Case& c : cases) {
        // The difference is checked for each case, so uploads of earlier rows do not matter.
        const size_t before = started.size();
        view->pictureTakerValidated(c.code, plat::Image::filled(c.size, plat::Color::rgb(1, 0.5, 0)));
        EXPECT_EQ(started.size() - before, c.uploads ? 1u : 0u) << c.size.width << "x" << c.size.height << " code "
                                                                << c.code;
    }
    EXPECT_TRUE(log.contains("photo refused"));
    // An accepted dialog without a picture must start nothing: the count below still stands at the
    // one upload of the last row.
    view->pictureTakerValidated(1, nullptr);
    ASSERT_EQ(started.size(), 1u);
    const std::string& jpeg = started[0].jpeg;
    ASSERT_GE(jpeg.size(), 3u);
    // These two bytes open every JPEG file.
    EXPECT_EQ(jpeg.substr(0, 2), std::string("\xFF\xD8", 2));
    auto decoded = plat::Image::fromData(jpeg);
    ASSERT_TRUE(decoded);
    // The picture is still 100 pixels wide after encoding: it was not scaled.
    EXPECT_EQ(decoded->pixelWidth(), 100);
    EXPECT_EQ(started[0].sourceType, ChatAvatarImageView::GroupChat);
    EXPECT_EQ(started[0].lockId, 40);
}

TEST_F(ChatAvatarTest, RunningUpdateShowsTheOverlayReturnsInANewViewAndEndsWithItsUpload) {
    auto view = groupAvatar(51);
    EXPECT_TRUE(view->progressContainer()->isHidden());
    const plat::ImagePtr green = plat::Image::filled({200, 200}, plat::Color::rgb(0, 1, 0));
    view->updateChatPhoto(green);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_FALSE(view->progressContainer()->isHidden());
    // The layer holds its end value at once, and the fade runs beside it as an animation. That is
    // why both can be checked without waiting.
    EXPECT_DOUBLE_EQ(view->progressContainer()->layer()->opacity(), ChatAvatarImageView::kOverlayOpacity);
    EXPECT_TRUE(view->progressContainer()->layer()->animationForKey("opacity")) << "faded in";
    // The running update is entered under the chat id. Another view of the same chat can find it
    // there.
    EXPECT_EQ(ChatAvatarImageView::lockDictionary().count(51), 1u);

    // A header rebuilt during the update shows it again at once, without the fade.
    auto rebuilt = groupAvatar(51);
    rebuilt->rebuild();
    // Both views hold the same item, not two copies, so there is still just one upload behind
    // them.
    EXPECT_EQ(rebuilt->updaterItem(), view->updaterItem());
    EXPECT_FALSE(rebuilt->progressContainer()->isHidden());
    EXPECT_FALSE(rebuilt->progressContainer()->layer()->animationForKey("opacity"));
    // A chat with another id is the counterpart: its rebuild must not pick up the update of 51.
    auto other = groupAvatar(52);
    other->rebuild();
    EXPECT_TRUE(other->progressContainer()->isHidden());
    EXPECT_FALSE(other->updaterItem());

    // The upload done: the new picture replaces the spinner.
    started[0].upload->state = 2;
    started[0].upload->finished();
    EXPECT_FLOAT_EQ(view->progress()->currentProgress(), 90);
    // The item and the lock entry go at once, while the overlay stays until its fade ends. A new
    // update is therefore possible during the fade.
    EXPECT_FALSE(view->updaterItem());
    EXPECT_EQ(ChatAvatarImageView::lockDictionary().count(51), 0u);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return view->progressContainer()->isHidden(); }))
        << "hidden when the fade ends";
    ASSERT_TRUE(view->image());
    // The 200 by 200 picture is brought to the size of the view before it is shown.
    EXPECT_EQ(view->image()->size(), view->bounds().size);

    // A failed one: the avatar keeps its picture, an alert says so, the overlay goes.
    plat::log::Capture log;
    // The picture of the first upload is kept to show that the failed second one leaves the very
    // same object in place.
    const plat::ImagePtr shown = view->image();
    view->updateChatPhoto(plat::Image::filled({200, 200}, plat::Color::rgb(1, 0, 0)));
    ASSERT_EQ(started.size(), 2u);
    started[1].upload->state = 3;
    started[1].upload->finished();
    EXPECT_EQ(view->image(), shown);
    EXPECT_FALSE(view->updaterItem());
    EXPECT_TRUE(log.contains("photo update failed")) << "and the alert is asked for";

    // Both uploads have ended by now. Cancelling from the second view must still leave it without
    // an item.
    rebuilt->cancelUploading();
    EXPECT_FALSE(rebuilt->updaterItem());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return view->progressContainer()->isHidden(); }));
    // A turning ring keeps itself until its turn ends: the test ends after.
    for (const auto& turning : {view, rebuilt})
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !turning->progress()->isAnimating(); }));
}

// The owner's picture of the record stays over the initials the view draws
// again, until another record is shown.
TEST_F(ChatAvatarTest, AnOwnPictureStaysOverTheDrawnInitialsUntilTheRecordChanges) {
    auto view = groupAvatar(71);
    const plat::ImagePtr initials = view->image();
    ASSERT_TRUE(initials);
    const plat::ImagePtr own = plat::Image::filled(view->bounds().size, plat::Color::rgb(0.2, 0.4, 0.6));
    view->setOwnPicture(own);
    EXPECT_EQ(view->image(), own);
    // Naming the base class calls its rebuild directly, past any override, so it is the drawing of
    // the initials that is put to the test.
    view->OVAvatarImageView::rebuild(false);
    EXPECT_EQ(view->image(), own) << "the initials drawn again do not replace it";
    // The record renamed (the event bus's name change): the same record, the picture stays.
    auto renamed = std::make_shared<lumoro::AvatarRecord>();
    renamed->n_id = 71;
    renamed->title = "renamed team";
    // The change is handed over directly, without a post on the event bus. The id is still 71, and
    // the id decides whether the own picture stays.
    view->recordChanged(lumoro::OVAvatarImageView::Chat, renamed, "renamed team");
    EXPECT_EQ(view->image(), own) << "a new name of the same record keeps it";
    auto chat = std::make_shared<lumoro::AvatarRecord>();
    chat->n_id = 72;
    chat->title = "other";
    view->setChat(chat);
    // The wait comes before the comparison, so the image compared is the new chat's finished one.
    waitForPicture(view);
    EXPECT_NE(view->image(), own);
    EXPECT_FALSE(view->ownPicture());
}

// The own photo uploaded from one own avatar (the account tab's) is shown by
// the others of the own record, also one made later (her page opened after);
// a failed upload changes none of them, and no avatar of another user.
TEST_F(ChatAvatarTest, AnOwnPhotoUploadedReachesEveryOwnAvatarAndAFailedOneNone) {
    // An uploaded own photo is looked up by this call id, as the OwnPicture checks below do.
    lumoro::ChatEngine::setCallIdSource([] { return std::string("7881000042"); });
    // Own avatars share record id 42, and the other user has 43. Each view is rebuilt once its
    // initials are drawn, so an own photo has to win over initials that are already there.
    auto ownAvatar = [this](bool own) {
        auto view = ChatAvatarImageView::standartUserInfoAvatar();
        view->setSourceType(ChatAvatarImageView::OwnProfile);
        view->setShowsOwnUser(own);
        auto user = std::make_shared<lumoro::AvatarRecord>();
        user->n_id = own ? 42 : 43;
        user->first_name = own ? "Alice" : "Bob";
        view->setUser(user);
        waitForPicture(view);
        view->rebuild();
        return view;
    };
    // The middle of the picture is filled whatever the shape of its edge. A view without an image
    // gives a default colour instead of following a null pointer.
    const auto centre = [](const std::shared_ptr<ChatAvatarImageView>& view) {
        const plat::ImagePtr& image = view->image();
        return image ? image->pixelAt(image->pixelWidth() / 2, image->pixelHeight() / 2) : plat::Color{};
    };
    // The first view does the uploading, the second belongs to the same user and must follow, and
    // the third must stay as it is.
    auto account = ownAvatar(true), page = ownAvatar(true), colleague = ownAvatar(false);
    const plat::ImagePtr initials = page->image(), colleagues = colleague->image();

    // The failing upload comes first, while no own picture is stored yet, so the null check after
    // it shows that the failure stored nothing.
    account->updateChatPhoto(plat::Image::filled({200, 200}, plat::Color::rgb(1, 0, 0)));
    ASSERT_EQ(started.size(), 1u);
    started[0].upload->state = 3;
    started[0].upload->finished();
    EXPECT_FALSE(lumoro::OwnPicture::of("7881000042"));
    EXPECT_EQ(page->image(), initials) << "a refused photo shows nowhere";

    account->updateChatPhoto(plat::Image::filled({200, 200}, plat::Color::rgb(0, 1, 0)));
    ASSERT_EQ(started.size(), 2u);
    started[1].upload->state = 2;
    started[1].upload->finished();
    ASSERT_TRUE(lumoro::OwnPicture::of("7881000042"));
    // Nothing is pumped between the end of the upload and this check, so the other view has to be
    // updated within the callback.
    EXPECT_GT(centre(page).green, 0.9) << "the own page shows the photo at once";
    EXPECT_LT(centre(page).red, 0.1);
    EXPECT_EQ(colleague->image(), colleagues);
    EXPECT_GT(centre(ownAvatar(true)).green, 0.9) << "an own avatar made after the upload shows it too";
    // A second photo replaces the first everywhere.
    account->updateChatPhoto(plat::Image::filled({200, 200}, plat::Color::rgb(0, 0, 1)));
    ASSERT_EQ(started.size(), 3u);
    started[2].upload->state = 2;
    started[2].upload->finished();
    EXPECT_GT(centre(page).blue, 0.9);
    EXPECT_LT(centre(page).green, 0.1);
    for (const auto& view : {account, page, colleague})
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !view->progress()->isAnimating(); }));
    // The id source is shared by the process and would otherwise stay set for later tests.
    lumoro::ChatEngine::setCallIdSource(nullptr);
}

TEST_F(ChatAvatarTest, RemovingThePhotoStartsNoUpload) {
    auto view = groupAvatar(60);
    // A null picture means removal. It must neither reach the starter nor bring up the overlay.
    view->updateChatPhoto(nullptr);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(view->progressContainer()->isHidden());
}

// The client and the loopback service come from the fixture. The real upload runs against them in
// place of the held one.
class HeadImageUploadTest : public media_test::FileStoreFixture {};

TEST_F(HeadImageUploadTest, OwnPhotoIsStoredPlainAsTheCardHeadImage) {
    AvatarPhotoUpload::setStarter(lumoro::FileStoreAvatarUpload::starterFor(client));
    const std::string jpeg = *lumoro::compressImage(*plat::Image::filled({100, 100}, plat::Color::rgb(1, 0, 0)), 0.7f);
    bool finished = false;
    // The upload is returned in the running state, and its end comes only while the main queue is
    // pumped.
    auto upload = AvatarPhotoUpload::start(jpeg, ChatAvatarImageView::OwnProfile, 1001, [&] { finished = true; });
    EXPECT_EQ(upload->uploadState(), 1);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return finished; }));
    // This suite does not share the other fixture's TearDown, so the starter is taken out here,
    // before the client it was made for goes away.
    AvatarPhotoUpload::setStarter(nullptr);
    EXPECT_EQ(upload->uploadState(), 2);
    // The cast holds because the starter set above is the one that made this upload.
    const std::string name = std::static_pointer_cast<lumoro::FileStoreAvatarUpload>(upload)->remoteName();
    // The whole name has to match: 32 lower case hex digits between the fixed parts, with a
    // literal dot before "jpg".
    EXPECT_TRUE(std::regex_match(name, std::regex("bizcard_[0-9a-f]{32}_head\\.jpg"))) << name;
    // The path contains the generated name, so one request there shows that the photo was sent
    // once and under that name.
    auto posts = service.requestsTo("POST", "/mobrik/" + name);
    ASSERT_EQ(posts.size(), 1u);
    const auto& part = posts[0].files.at("myfile");
    EXPECT_EQ(part.filename, name);
    EXPECT_EQ(part.contentType, "image/jpeg");
    EXPECT_EQ(part.content, jpeg) << "head images are stored as they are";
}
