// The media viewer and the picture viewer over the shared preview window
// (offscreen): lists per conversation from the chat store, show:, paging,
// MEDIA_RECEIVE, Copy, Save to Downloads and the pictures of users and chats.

#include <gtest/gtest.h>

#include "ViewerFixture.h"
#include "foundation/Notification.h"
#include "media/browse/OVCollectionPageController.h"
#include "media/viewer/OVMediaController.h"
#include "media/viewer/OVMediaUserPictureController.h"
#include "media/viewer/OVPreviewChatPicture.h"
#include "media/viewer/OVPreviewPhotoItem.h"
#include "platform/core/StandardFolders.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Workspace.h"
#include "testsupport/TestEnvironment.h"

namespace viewertest {
namespace {

// A viewer that counts the items new to its list.
class CountingViewer : public OVMediaController {
public:
    // Records the item instead of passing it to the base class, which lets a test tell an
    // insertion from a replacement.
    void saveItem(const OVPreviewItemPtr& item) override { saved.push_back(item); }
    std::vector<OVPreviewItemPtr> saved;
};

std::shared_ptr<TL_conversation> conversationWith(int32_t user) {
    auto dialog = std::make_shared<TL_conversation>();
    dialog->peer = TL_peerUser::create(user);
    return dialog;
}

class MediaViewerTest : public ::testing::Test {
protected:
    // The store is handed over as a raw pointer that the fixture keeps owning, so TearDown takes
    // it back before the store member is destroyed.
    void SetUp() override { OVMediaController::setStore(store.store.get()); }
    void TearDown() override {
        // The panel is shared by the whole process; hiding it keeps one test's window from showing
        // in the next.
        plat::PreviewPanel::sharedPreviewPanel().orderOut();
        OVMediaController::setStore(nullptr);
    }
    // Stores photo messages 1..n of the user's conversation (message ids are
    // unique across conversations: the user's number comes first).
    void storePhotos(int32_t user, int n) {
        // For user 5 and n = 4 the message ids are 501 to 504, and the photo of message 501 gets
        // the id 501 * 10 + 5 = 5015.
        for (int32_t id = user * 100 + 1; id <= user * 100 + n; ++id) {
            auto message = TL_localMessage::create(id, user, TL_peerUser::create(user), false, false, 1700000000, "",
                                                   TL_messageMediaPhoto::create(photoOf(id * 10 + user, id)), id, id, 2);
            store.store->insertMedia(message);
        }
    }
    // Waits for the store's answer, so the list is filled when this returns. The first prepare of
    // a conversation may answer later, hence the pumping.
    void prepare(OVMediaController& viewer, const std::shared_ptr<TL_conversation>& dialog) {
        bool done = false;
        viewer.prepare(dialog, [&] { done = true; });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    }
    plat::PreviewPanel& panel() { return plat::PreviewPanel::sharedPreviewPanel(); }

    PrivateStore store;
};

TEST_F(MediaViewerTest, ShowReplacesAnEqualItemInPlaceAndPutsANewOneFirst) {
    storePhotos(5, 4);
    CountingViewer viewer;
    prepare(viewer, conversationWith(5));
    ASSERT_EQ(viewer.count(), 4u);
    EXPECT_EQ(viewer.items()[0]->previewObject().msgId, 504) << "newest first";

    // The list runs 504, 503, 502, 501, so message 502 sits at index 2. This is a new object for
    // the same message.
    auto equalToThird = OVPreviewPhotoItem::initWithItem(photoRecord(502));
    viewer.show(equalToThird);
    EXPECT_EQ(viewer.currentItemPosition(), 2);
    // Compares pointers: the list now holds the object passed to show, not the one loaded from the
    // store.
    EXPECT_EQ(viewer.items()[2], equalToThird);
    EXPECT_EQ(viewer.count(), 4u);
    EXPECT_TRUE(viewer.saved.empty());
    EXPECT_TRUE(viewer.isOpened());
    EXPECT_EQ(panel().currentPreviewItemIndex(), 2);

    // Message 40 is not in the list. It goes to the front even though its id is lower than all the
    // others.
    auto fresh = OVPreviewPhotoItem::initWithItem(photoRecord(40));
    viewer.show(fresh);
    EXPECT_EQ(viewer.currentItemPosition(), 0);
    EXPECT_EQ(viewer.items()[0], fresh);
    ASSERT_EQ(viewer.saved.size(), 1u);
    EXPECT_EQ(viewer.saved[0], fresh);
    EXPECT_EQ(panel().currentPreviewItemIndex(), 0);

    // A second prepare of the same conversation answers at once from the kept list.
    bool again = false;
    viewer.prepare(conversationWith(5), [&] { again = true; });
    EXPECT_TRUE(again);
    // Four stored photos plus the one just shown: a reload from the store would have lost the
    // fifth, which was never stored.
    EXPECT_EQ(viewer.count(), 5u);

    // A conversation without a peer (the service's) gets a new empty list at
    // once; the kept list of the other stays.
    bool peerless = false;
    viewer.prepare(std::make_shared<TL_conversation>(), [&] { peerless = true; });
    EXPECT_TRUE(peerless);
    EXPECT_EQ(viewer.count(), 0u);
    EXPECT_EQ(viewer.media(5)->size(), 5u);
}

TEST_F(MediaViewerTest, NextWrapsToTheFirstAndPreviousToTheLast) {
    storePhotos(6, 3);
    OVMediaController viewer;
    prepare(viewer, conversationWith(6));
    // With no item given, the viewer opens on the list that prepare filled.
    viewer.show(nullptr);
    ASSERT_TRUE(viewer.isOpened());
    // Index 2 is the last of three, so the steps below go 2 to 0, back to 2, then to 1.
    panel().setCurrentPreviewItemIndex(2);
    viewer.nextItem();
    EXPECT_EQ(panel().currentPreviewItemIndex(), 0);
    viewer.prevItem();
    EXPECT_EQ(panel().currentPreviewItemIndex(), 2);
    viewer.prevItem();
    EXPECT_EQ(panel().currentPreviewItemIndex(), 1);

    viewer.reloadData(40);
    EXPECT_EQ(panel().currentPreviewItemIndex(), 2) << "beyond the list: the last";
    auto menu = viewer.contextMenu();
    EXPECT_EQ(menu->itemAtIndex(0)->hasAction(), true);
    viewer.removeAllObjects();
    viewer.show(nullptr);
    EXPECT_FALSE(viewer.isOpened()) << "an empty list hides the window";
}

// Deleting moves to the next item first; that item stays on show (and
// current) once the deleted one has left the list.
TEST_F(MediaViewerTest, DeletingAnItemKeepsTheNextOneOnShow) {
    storePhotos(8, 3);
    OVMediaController viewer;
    prepare(viewer, conversationWith(8));
    viewer.show(nullptr);
    ASSERT_TRUE(viewer.isOpened());
    // Copies of the shared pointers, taken before deleting because the indexes shift as the list
    // shrinks.
    const auto first = viewer.items()[0], second = viewer.items()[1], last = viewer.items()[2];
    viewer.deleteItem(first);
    ASSERT_EQ(viewer.count(), 2u);
    EXPECT_EQ(viewer.currentItem(), second);
    // The list is now second, last, so index 1 puts the last item on show before it is deleted.
    panel().setCurrentPreviewItemIndex(1);
    viewer.deleteItem(last);  // the next of the last is the first again
    EXPECT_EQ(viewer.currentItem(), second);
    viewer.deleteItem(second);
    EXPECT_FALSE(viewer.isOpened()) << "deleting the only item closes the viewer";
}

TEST_F(MediaViewerTest, MediaArrivingKeepsTheItemOnShowAndFillsOtherListsOnce) {
    storePhotos(7, 3);
    OVMediaController viewer;
    prepare(viewer, conversationWith(7));
    viewer.show(nullptr);
    // Starts from the middle, so that an insertion in front has to move the index for the same
    // item to stay on show.
    panel().setCurrentPreviewItemIndex(1);
    const OVPreviewItemPtr onShow = viewer.currentItem();

    // Posts the notification the way a received message does. The checks follow without pumping,
    // so the viewer must have handled it by the time this returns.
    auto arrive = [](const PreviewObject& object) {
        Notification::performData(MEDIA_RECEIVE, std::make_shared<UserInfo>(UserInfo{{KEY_PREVIEW_OBJECT, object}}));
    };
    // Message 9 of conversation 7 is new beside 701 to 703. It enters ahead of the item on show,
    // whose index goes from 1 to 2.
    arrive(photoRecord(9, 7));
    EXPECT_EQ(viewer.count(), 4u);
    EXPECT_EQ(panel().currentPreviewItemIndex(), 2);
    EXPECT_EQ(viewer.currentItem(), onShow);
    arrive(photoRecord(9, 7));
    EXPECT_EQ(viewer.count(), 4u) << "an equal item is not added twice";

    // Conversation 8 was never prepared, yet its list takes the item once, while the list on show
    // keeps its four.
    arrive(photoRecord(3, 8));
    arrive(photoRecord(3, 8));
    EXPECT_EQ(viewer.count(), 4u);
    EXPECT_EQ(viewer.media(8)->size(), 1u);
    EXPECT_EQ(viewer.currentItem(), onShow);
}

TEST_F(MediaViewerTest, AnAnswerFillsOnlyTheConversationItWasAskedFor) {
    storePhotos(11, 2);
    storePhotos(12, 3);
    OVMediaController viewer;
    int answered = 0;
    // The second request is made before the first has been waited for, so an answer filed under
    // the current conversation would put 11's photos into 12's list. The different sizes, 2 and 3,
    // would reveal it.
    viewer.prepare(conversationWith(11), [&] { ++answered; });
    viewer.prepare(conversationWith(12), [&] { ++answered; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return answered == 2; }));
    EXPECT_EQ(viewer.media(11)->size(), 2u);
    EXPECT_EQ(viewer.media(12)->size(), 3u);
    EXPECT_TRUE(viewer.initialized(11));
    EXPECT_TRUE(viewer.initialized(12));
}

TEST_F(MediaViewerTest, CopyPutsTheFileOnThePasteboardAndSaveToDownloadsNeverReplaces) {
    const fs::path images = card_folders::getFolderPathForFileType(3);
    // The content is plain text, not a real picture, so the later comparison shows that the bytes
    // are copied as they are.
    writeFile(images / "shot.tiff", "tiff bytes");
    lumMessage message;
    message.mFilename = "shot.tiff";
    PreviewObject object = PreviewObject::initWithMessage(message);
    object.msgId = 77;
    OVMediaController viewer;
    viewer.show(OVPreviewPhotoItem::initWithItem(object));
    ASSERT_TRUE(viewer.canCopyCurrentItem());
    viewer.copy();
    EXPECT_EQ(plat::Pasteboard::general().filePaths(), std::vector<std::string>{(images / "shot.tiff").string()});

    // The saved copy is named "shot.jpg" although the source is "shot.tiff"; only the name
    // changes.
    const fs::path saved = plat::folders::downloads() / "shot.jpg";
    // Clears a copy left by an earlier run, which would make the first save refuse. Removing a
    // file that is not there is no error.
    fs::remove(saved);
    ASSERT_EQ(viewer.performSaveToDownloads(), saved);
    EXPECT_EQ(readBytes(saved), "tiff bytes");
    // Different bytes under the same name, so an overwrite would be noticed by the last check.
    writeFile(saved, "the user's own");
    EXPECT_FALSE(viewer.performSaveToDownloads());
    EXPECT_EQ(readBytes(saved), "the user's own") << "an existing file is never replaced";
}

TEST_F(MediaViewerTest, ShowInFolderOpensTheItemsFolderWhenNoFileManagerCanBeAsked) {
    const fs::path images = card_folders::getFolderPathForFileType(3);
    writeFile(images / "shown.png", "png bytes");
    lumMessage message;
    message.mFilename = "shown.png";
    std::vector<std::string> opened;
    // The opener writes to a local vector by reference, so it is reset as soon as the call under
    // test is over, ahead of the ASSERT that could leave the test early.
    plat::workspace::setFileOpener([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The value is copied because the pointer from getenv may not stay valid once the environment
    // changes. Afterwards bus only tells whether there was a value to restore.
    const std::string kept = bus ? bus : "";
    // Without a session bus address no file manager can be asked over D-Bus, which leads to the
    // fallback of opening the folder itself.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    OVMediaController viewer;
    EXPECT_FALSE(viewer.showInFinder()) << "nothing on show";
    viewer.show(OVPreviewPhotoItem::initWithItem(PreviewObject::initWithMessage(message)));
    EXPECT_TRUE(viewer.showInFinder());
    plat::workspace::setFileOpener(nullptr);
    if (bus) setenv("DBUS_SESSION_BUS_ADDRESS", kept.c_str(), 1);
    ASSERT_EQ(opened.size(), 1u);
    // The opener gets the parent folder, not the file. Both sides are made absolute and normalised
    // so that a relative images folder still compares equal.
    EXPECT_EQ(fs::path(opened[0]), fs::absolute(images / "shown.png").lexically_normal().parent_path());
}

TEST_F(MediaViewerTest, ThePictureViewerReadsAUsersPicturesAndCallsBack) {
    store.store->insertUserProfilePhoto(21, photoOf(2101, 1));
    store.store->insertUserProfilePhoto(21, photoOf(2102, 2));
    // The controller is one shared instance, so its lists outlive this test.
    auto& pictures = OVMediaUserPictureController::controller();
    bool done = false;
    pictures.prepare(std::make_shared<const PreviewUser>(PreviewUser{21, "head_21.jpg"}), [&] { done = true; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    ASSERT_EQ(pictures.count(), 2u);
    EXPECT_TRUE(pictures.initialized(21));
    EXPECT_EQ(pictures.items()[0]->kind(), OVPreviewItem::Kind::UserPicture);
    // No pumping here: the callback has to run inside prepare itself.
    bool again = false;
    pictures.prepare(std::make_shared<const PreviewUser>(PreviewUser{21, "head_21.jpg"}), [&] { again = true; });
    EXPECT_TRUE(again) << "a loaded list answers at once";
}

TEST_F(MediaViewerTest, ThePictureViewerListsChatsShownLatestFirst) {
    auto queue = std::make_shared<CountingQueue>();
    DownloadQueue::setShared(queue);
    auto& pictures = OVMediaUserPictureController::controller();
    bool done = false;
    pictures.prepare(nullptr, [&] { done = true; });
    EXPECT_TRUE(done) << "no user: the list of id 0 at once";
    // The list of id 0 belongs to the shared controller and may hold items from before, so it is
    // emptied to make the counts below exact.
    pictures.removeAllObjects();
    auto chatA = OVPreviewChatPicture::initWithItem(PreviewObject::initWithMsdId(0, photoOf(3101, 1), 31));
    auto chatB = OVPreviewChatPicture::initWithItem(PreviewObject::initWithMsdId(0, photoOf(3201, 1), 32));
    pictures.show(chatA);
    pictures.show(chatB);
    ASSERT_EQ(pictures.count(), 2u);
    EXPECT_EQ(pictures.items()[0], chatB);
    EXPECT_EQ(pictures.items()[1], chatA);
    // Chat B, shown last, is at index 0, so the next item is chat A at index 1.
    pictures.nextItem();
    EXPECT_EQ(pictures.currentItem(), chatA);
    // A new object for chat A's same picture, which must match the one in the list instead of
    // adding a third entry.
    pictures.show(OVPreviewChatPicture::initWithItem(PreviewObject::initWithMsdId(0, photoOf(3101, 1), 31)));
    EXPECT_EQ(pictures.count(), 2u) << "shown again: replaced in place";
    // No Forward or Delete; the copy entry ends the menu, disabled for a chat picture.
    auto menu = pictures.contextMenu();
    auto last = menu->itemAtIndex(menu->itemCount() - 1);
    EXPECT_FALSE(last->isEnabled());
    EXPECT_EQ(last->keyEquivalent(), "c");
    DownloadQueue::setShared(nullptr);
}

TEST_F(MediaViewerTest, TheSharedMediaPageShowsTheConversationsPhotos) {
    storePhotos(15, 3);
    auto page = OVViewController::make<OVCollectionPageController>(plat::Rect{0, 0, 400, 300});
    page->setConversation(conversationWith(15));
    // fills() counts finished fills, so waiting for 1 and then 2 ties each check to its own
    // conversation.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return page->fills() == 1; }));
    EXPECT_EQ(page->mediaCollection()->arrayController().count(), 3u);
    // Nothing was stored for user 16, so an empty answer must also count as a fill and clear the
    // three photos.
    page->setConversation(conversationWith(16));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return page->fills() == 2; }));
    EXPECT_EQ(page->mediaCollection()->arrayController().count(), 0u) << "another conversation replaces the grid's content";
}

}  // namespace
}  // namespace viewertest
