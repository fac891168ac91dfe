// The video cell (a present file opens in the viewer, an absent one that
// cannot be downloaded does nothing; the button fades with the states), its
// duration label, the contact cell by the kind of the chat user behind the
// contact, its add button answered by the contacts manager, and the
// secret-chat lock attachments.

#include <gtest/gtest.h>

#include "MediaCellFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "chat/engine/UsersManager.h"
#include "chat/ui/messagecells/EncryptedKeyWindow.h"
#include "chat/ui/messagecells/MediaCellState.h"
#include "chat/ui/messagecells/MessageTableCellContactView.h"
#include "chat/ui/messagecells/MessageTableCellVideoView.h"
#include "chat/ui/messagecells/VideoTimeView.h"
#include "chat/ui/messagelist/MessageTableItemContact.h"
#include "chat/ui/messagelist/MessageTableItemVideo.h"
#include "directory/model/lumDirectoryUser.h"
#include "foundation/images/BundleImage.h"
#include "media/images/OVAvatarImageView.h"
#include "media/images/SVImageView.h"
#include "schema/local/LocalMessages.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/text/OVHyperlinkTextField.h"

namespace chatuitest {
namespace {
namespace videocontacttest {

using namespace lumoro;
namespace fs = std::filesystem;
using testsupport::pumpUntil;

// Each test builds its objects by hand, lets the real code lay them out and compares states,
// frames and images. For video and contacts, media is wrapped in a local message, the item factory
// turns that into a table item, and a cell is made for the item. What the cell shows is steered
// from outside it: a video is present when a file lies at the item's own path, and a contact's
// look follows the user that UsersManager holds under its id. Both therefore have to be in place
// before the cell is made. The lock attachments and the key window need no message and are checked
// as shared objects.
std::shared_ptr<TL_localMessage> messageOf(std::shared_ptr<SVMessageMedia> media) {
    return TL_localMessage::create(1, 7, TL_peerUser::create(8), false, false, 1500000000, "", std::move(media), 0, 0,
                                   TL_localMessage::kDelivered);
}

class VideoAndContactCellsTest : public MediaCellTest {
protected:
    // The item is made first because only it knows the path where its file belongs. The file gets
    // 2048 bytes, the same size the video declares, so length and declaration agree. If the
    // factory gives no video item the result is null, which the caller has to assert on.
    std::shared_ptr<MessageTableItemVideo> videoItem(int64_t id, bool present, int32_t dc) {
        const std::string bytes(2048, 'v');
        auto thumb = TL_photoCachedSize::create("s", TL_fileLocation::create(1, 2, 3, 4), 160, 90, {});
        auto video = TL_video::create(id, 9, 7, 1500000000, "", 12, "mp4", int32_t(bytes.size()), thumb, dc, 640, 360);
        auto item = std::dynamic_pointer_cast<MessageTableItemVideo>(
            MessageTableItem::messageItemFromObject(messageOf(TL_messageMediaVideo::create(video))));
        if (item && present && item->filePath()) {
            // An ofstream creates no folders and would fail silently if the parent were absent.
            fs::create_directories(fs::path(*item->filePath()).parent_path());
            // The temporary stream closes at the end of this statement, so the bytes are in the
            // file before the item is returned.
            std::ofstream(*item->filePath(), std::ios::binary) << bytes;
        }
        return item;
    }
};

TEST_F(VideoAndContactCellsTest, APresentVideoOpensAndAnAbsentOneThatCannotDownloadDoesNothing) {
    auto present = videoItem(41, true, 1);
    auto absent = videoItem(42, false, 0);
    ASSERT_TRUE(present && absent);
    ASSERT_TRUE(present->isset());
    auto presentCell = cellFor<MessageTableCellVideoView>(present);
    auto absentCell = cellFor<MessageTableCellVideoView>(absent);
    EXPECT_EQ(presentCell->cellState(), media_cell::Present);
    EXPECT_EQ(presentCell->playButtonImage(), "VideoPlay");
    EXPECT_EQ(absentCell->cellState(), media_cell::Absent);
    EXPECT_EQ(absentCell->playButtonImage(), "Download");
    EXPECT_EQ(presentCell->imageView()->frame().size, present->blockSize());
    EXPECT_EQ(presentCell->videoTimeView()->frame(), plat::Rect({10, 10}, present->videoTimeSize()));
    // Kept from before the click: comparing with it afterwards shows that the click started no
    // download, whatever the value was.
    const auto downloadBefore = absent->downloadItem();
    absentCell->action();
    // Checked before the present cell is clicked, so the single entry found later can only come
    // from that one.
    EXPECT_TRUE(viewer_->shown.empty());
    EXPECT_EQ(absent->downloadItem(), downloadBefore);
    EXPECT_EQ(absentCell->cellState(), media_cell::Absent);
    presentCell->action();
    // Fatal on a wrong count, since the next line indexes the first entry.
    ASSERT_EQ(viewer_->shown.size(), 1u);
    EXPECT_EQ(viewer_->shown[0], fs::path(*present->filePath()));

    // Sending fades the button out and hides it; the file present again shows it.
    presentCell->setCellState(media_cell::Sending);
    EXPECT_EQ(presentCell->playButton()->alphaValue(), 0);
    // The alpha reads 0 right after the state change, but hiding may come only once the fade ends,
    // so the loop is pumped for it.
    EXPECT_TRUE(pumpUntil([&] { return presentCell->playButton()->isHidden(); }, 15));
    presentCell->setCellState(media_cell::Present);
    EXPECT_FALSE(presentCell->playButton()->isHidden());
    EXPECT_EQ(presentCell->playButton()->alphaValue(), 1);
}

TEST_F(VideoAndContactCellsTest, ContactCellsFollowTheKindOfTheUserBehindTheContact) {
    // The ids 3003 and 3004 are the ones the contacts below carry; id 0 stands for no chat user.
    UsersManager::sharedManager().add({TL_userForeign::create(3003, "Fay", "Far", 55, nullptr, nullptr),
                                       TL_userContact::create(3004, "Cy", "Close", 66, "200", nullptr, nullptr)});
    // Name and surname are the same for each contact, so the cells can differ only through the
    // phone number and the user id.
    auto contactOf = [](const std::string& phone, int32_t user) {
        return std::dynamic_pointer_cast<MessageTableItemContact>(MessageTableItem::messageItemFromObject(
            messageOf(TL_messageMediaContact::create(phone, "Ann", "Lee", user))));
    };
    // Without a chat user: the initials, a grey disabled title, no add button.
    auto nobody = cellFor<MessageTableCellContactView>(contactOf("+4930123", 0));
    EXPECT_EQ(nobody->titleTextButton()->textColor(), plat::Color::rgb255(34, 34, 34));
    EXPECT_FALSE(nobody->addButton()->superview());
    // A contact: blue, clickable, no add button.
    auto known = cellFor<MessageTableCellContactView>(contactOf("+4930124", 3004));
    EXPECT_EQ(known->titleTextButton()->textColor(), plat::Color::rgb255(29, 128, 204));
    // Either form counts as no button: one never put into the cell, or one that is in it but
    // hidden.
    EXPECT_TRUE(!known->addButton()->superview() || known->addButton()->isHidden());
    // A foreign user: the add button 20 points after the number, at height 4 of the content.
    auto foreignItem = contactOf("+4930125", 3003);
    auto foreign = cellFor<MessageTableCellContactView>(foreignItem);
    ASSERT_TRUE(foreign->addButton()->superview());
    EXPECT_FALSE(foreign->addButton()->isHidden());
    const plat::Rect number = foreign->phoneNumberTextView()->frame();
    // The avatar's top edge serves as the top of the content, from which the button's 4 points are
    // measured.
    const plat::Rect avatar = foreign->contactImageView()->frame();
    EXPECT_EQ(foreign->addButton()->frame().minX(), number.maxX() + 20);
    EXPECT_EQ(foreign->addButton()->frame().minY(), avatar.minY() + 4);
    // A later item with a longer number leaves the button where it was.
    const plat::Point placed = foreign->addButton()->frame().origin;
    foreign->setItem(contactOf("+49301250000000000000", 3003));
    EXPECT_EQ(foreign->addButton()->frame().origin, placed);
    // The manager answers no: the button is ready again, still shown.
    foreign->setItem(foreignItem);
    foreign->addContact();
    // Has to be read before the loop is pumped, because the answer clears it again.
    EXPECT_TRUE(foreign->isAdding());
    EXPECT_TRUE(pumpUntil([&] { return !foreign->isAdding(); }, 15));
    EXPECT_FALSE(foreign->addButton()->isHidden());
}

TEST_F(VideoAndContactCellsTest, LockAttachmentsAreMadeOnceAndSevenPointsWiderThanTheirPictures) {
    // Holds the accessor function rather than its result, so the loop can call it twice and
    // compare what comes back.
    struct Case {
        plat::TextAttachmentPtr (*lock)();
        const char* image;
    } cases[] = {{encryptedIconAttachment, "secret"},
                 {encryptedIconAttachmentBlack, "secretBlack"},
                 {encryptedIconSelectedAttachment, "secretHiglighted"}};
    for (const Case& c : cases) {
        const auto first = c.lock();
        ASSERT_TRUE(first && first->image()) << c.image;
        // Compares pointers: the second call has to return the very same attachment, not an equal
        // one.
        EXPECT_EQ(c.lock(), first) << c.image;
        const auto picture = imageNamed(c.image);
        ASSERT_TRUE(picture) << c.image;
        // The extra width is on the image itself: a picture 10 points wide would give an
        // attachment image of 17, with the height unchanged.
        EXPECT_EQ(first->image()->size().width, picture->size().width + 7) << c.image;
        EXPECT_EQ(first->image()->size().height, picture->size().height) << c.image;
    }
}

TEST_F(VideoAndContactCellsTest, TheKeyWindowIsOneWithItsPictureAsFarFromTheLeftAsFromTheBottom) {
    EncryptedKeyWindow& window = EncryptedKeyWindow::sharedManager();
    EXPECT_EQ(&EncryptedKeyWindow::sharedManager(), &window);
    EXPECT_EQ(window.imageView()->frame(), plat::Rect(33, 33, 264, 264));
    // The text starts 40 points right of the picture, 33 + 264 + 40 = 337, and shares its vertical
    // position and height.
    EXPECT_EQ(window.textField()->frame(), plat::Rect(337, 33, 300, 264));
    EXPECT_EQ(window.textField()->hardYOffset(), 25);
}

}  // namespace videocontacttest
}  // namespace
}  // namespace chatuitest
