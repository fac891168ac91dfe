// The document and photo cells: where the texts stand beside each size of
// thumbnail, the cell state taken from the item (no open or show-in-folder
// links while a file uploads or is absent), the show-in-folder link asking
// the file manager once on a session bus of its own (dbus-run-session, with
// dbus-monitor recording the call), names that reach out of the "msgfile"
// and "msgimage" folders revealing and handing out nothing, the photo's blur
// while it is sent, and what a photo drag carries.

#include <gtest/gtest.h>

#include "MediaCellFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "chat/ui/messagecells/MediaCellState.h"
#include "chat/ui/messagecells/MessageTableCellDocumentView.h"
#include "chat/ui/messagecells/MessageTableCellPhotoView.h"
#include "chat/ui/messagelist/MessageTableItemDocument.h"
#include "chat/ui/messagelist/MessageTableItemPhoto.h"
#include "chat/ui/messagecells/MessageCellSending.h"
#include "media/images/BluredPhotoImageView.h"
#include "store/DocumentDownloads.h"
#include "testsupport/BundleTexts.h"
#include "platform/ui/DragSource.h"
#include "schema/local/LocalMessages.h"
#include "store/CardFolders.h"
#include "testsupport/SessionBusMonitor.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/text/OVHyperlinkTextField.h"

namespace chatuitest {
namespace {
namespace docphototest {

using namespace lumoro;
namespace fs = std::filesystem;
using testsupport::pumpUntil;

// The type picks the kind of item made from the message: the tests pass 3 for a document and 2 for
// a photo, and cast the result to match. The file stays optional, as the record's file name is a
// field apart from the content.
lumMessage serviceMessage(int32_t type, std::string content, std::optional<std::string> file) {
    lumMessage message;
    message.mType = type;
    message.mContent = std::move(content);
    message.mFilename = std::move(file);
    message.mCreateTime = 1500000000000;
    return message;
}

// The name goes into the content and the file into the record's file name, so a test can make the
// two differ, as the download test does with "walk.pdf" and "file_walk.pdf". The cast gives null
// if the factory makes another kind of item.
std::shared_ptr<MessageTableItemDocument> serviceDocument(const std::string& name, std::optional<std::string> file) {
    return std::dynamic_pointer_cast<MessageTableItemDocument>(
        MessageTableItem::messageItemFromObject1(serviceMessage(3, "E-FILE-SIZE:1.20KB E-FILE-PATH:" + name, file)));
}

// The flag chooses between a real 90 by 90 thumbnail and the empty one, which is what makes the
// cell lay out its button at 100 or at 50.
std::shared_ptr<MessageTableItemDocument> schemaDocument(bool withThumb) {
    std::shared_ptr<SVPhotoSize> thumb = withThumb
        ? std::shared_ptr<SVPhotoSize>(TL_photoSize::create("s", TL_fileLocation::create(1, 2, 3, 4), 90, 90, 100))
        : std::shared_ptr<SVPhotoSize>(TL_photoSizeEmpty::create("s"));
    auto document = TL_document::create(11, 2, 0, 0, "plan.pdf", "application/pdf", 1200, thumb, 0);
    auto message = TL_localMessage::create(1, 7, TL_peerUser::create(8), false, false, 1500000000, "",
                                           TL_messageMediaDocument::create(document), 0, 0, TL_localMessage::kDelivered);
    return std::dynamic_pointer_cast<MessageTableItemDocument>(MessageTableItem::messageItemFromObject(message));
}

// The links of an action line, in order.
std::vector<std::string> linksOf(const plat::AttributedString& text) {
    std::vector<std::string> links;
    // Steps run by run: styleAt fills in the range that shares one style, and the walk goes on
    // from its end. A run that does not reach past the current position moves it by one, so the
    // loop always ends. A link spread over two runs would be listed twice.
    for (int64_t at = 0; at < text.length();) {
        plat::TextRange run;
        const plat::TextStyle style = text.styleAt(at, &run);
        if (style.link) links.push_back(*style.link);
        at = run.end() > at ? run.end() : at + 1;
    }
    return links;
}

class DocumentAndPhotoCellsTest : public MediaCellTest {
protected:
    // A file in a card folder (3 "msgimage", 13 "msgfile").
    static fs::path folderFile(int kind, const std::string& name, const std::string& bytes = "data") {
        const fs::path file = card_folders::getFolderPathForFileType(kind) / name;
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so it is closed and its bytes written out by the end of this
        // statement, before a cell looks for the file.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    static fs::path photoFile(const std::string& name) {
        const fs::path file = card_folders::getFolderPathForFileType(3) / name;
        fs::create_directories(file.parent_path());
        // ImageMagick draws a red 300 by 200 picture and paints x 0 to 150 blue, so the left half
        // is blue, the right half red and the edge lies in the middle. The blur and reuse tests
        // pick their sample points by this layout.
        const std::string command = "convert -size 300x200 xc:red -fill blue -draw 'rectangle 0,0 150,200' '" +
                                    file.string() + "'";
        // A helper that returns a value cannot use ASSERT, so a failed command is reported here
        // and the test runs on.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return file;
    }
};

// The texts start 14 to the right of the thumbnail in each case: 100 + 14 = 114, 50 + 14 = 64 and
// 38 + 14 = 52. The name stands 22 below the action line: 53 - 31, 28 - 6 and 22 - 0.
TEST_F(DocumentAndPhotoCellsTest, ThumbnailsOf100_50And38PutTheTextsAt114_64And52) {
    folderFile(13, "notes.txt");
    struct Case {
        std::shared_ptr<MessageTableItemDocument> item;
        double side, textX, actionsY, nameY;
    } cases[] = {{schemaDocument(true), 100, 114, 31, 53},
                 {schemaDocument(false), 50, 64, 6, 28},
                 {serviceDocument("notes.txt", "notes.txt"), 38, 52, 0, 22}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.item);
        auto cell = cellFor<MessageTableCellDocumentView>(c.item);
        // Positions are measured from the button's own origin, so moving the whole group within
        // the cell does not upset the numbers.
        const plat::Rect button = cell->attachButton()->frame();
        EXPECT_EQ(button.size, plat::Size(c.side, c.side)) << c.side;
        EXPECT_EQ(cell->fileNameTextField()->frame().minX() - button.minX(), c.textX) << c.side;
        EXPECT_EQ(cell->fileSizeTextField()->frame().minY() - button.minY(), c.nameY) << c.side;
        EXPECT_EQ(cell->fileNameTextField()->frame().minY() - button.minY(), c.nameY) << c.side;
        EXPECT_EQ(cell->actionsTextField()->frame().minX() - button.minX(), c.textX) << c.side;
        EXPECT_EQ(cell->actionsTextField()->frame().minY() - button.minY(), c.actionsY) << c.side;
        // The size text follows the name directly when there is room.
        EXPECT_EQ(cell->fileSizeTextField()->frame().minX(), cell->fileNameTextField()->frame().maxX() + 1) << c.side;
    }
}

TEST_F(DocumentAndPhotoCellsTest, AFileUploadingOrAbsentOffersNeitherOpenNorShowInFolder) {
    folderFile(13, "here.pdf");
    auto present = serviceDocument("here.pdf", "here.pdf");
    auto absent = serviceDocument("gone.pdf", "gone.pdf");
    // Names the same file as the present item, so only the delivery differs: sending has to win
    // over the file being there.
    auto uploading = serviceDocument("here.pdf", "here.pdf");
    uploading->setDelivery(MessageTableItem::Delivery::Sending);
    struct Case {
        std::shared_ptr<MessageTableItemDocument> item;
        int32_t state;
        std::vector<std::string> links;
    } cases[] = {{present, media_cell::Present, {"show", "finder"}},
                 {absent, media_cell::Absent, {"download"}},
                 {uploading, media_cell::Sending, {}}};
    for (const Case& c : cases) {
        auto cell = cellFor<MessageTableCellDocumentView>(c.item);
        EXPECT_EQ(cell->cellState(), c.state) << c.item->fileName();
        EXPECT_EQ(linksOf(cell->actionsTextField()->attributedStringValue()), c.links) << c.item->fileName();
        // Opening acts only on a file that is there.
        cell->handleURLClick("show");
    }
    // All three cells were asked to show their file, so a single entry proves that the absent and
    // the uploading one ignored the click.
    ASSERT_EQ(viewer_->shown.size(), 1u);
    EXPECT_EQ(viewer_->shown[0].filename(), "here.pdf");
}

// What the cell asks of the list, recorded.
class RecordingSending : public MessageCellSending {
public:
    void resendItem(const MessageTableItemPtr&) override {}
    void deleteMessageOfItem(const MessageTableItemPtr&) override {}
    plat::Window* alertWindow() override { return nullptr; }
    bool inSelectionMode() const override { return false; }
    // Keeps the item pointer itself, so the test can check that the list is handed the cell's own
    // item. The other calls have nothing to do here.
    void downloadDocumentOfItem(const MessageTableItemPtr& item) override { downloads.push_back(item); }
    std::vector<MessageTableItemPtr> downloads;
};

// A received document's own download: on its way the cell says so and
// offers nothing; failed, it says why beside "Download", which asks the
// list to fetch it again.
TEST_F(DocumentAndPhotoCellsTest, AServiceDocumentsDownloadIsToldInItsCellAndAFailedOneOffersDownloadAgain) {
    // The real texts are needed because the test compares the wording of the action line. The
    // table is installed for the whole process, hence the reset at the end.
    LocalizedStringTable::install(std::make_shared<testsupport::BundleTexts>());
    auto& downloads = DocumentDownloads::shared();
    auto item = serviceDocument("walk.pdf", "file_walk.pdf");
    auto sending = std::make_shared<RecordingSending>();
    // The download is tracked under the record's file name, not the name in the content, and is
    // begun before the cell exists so that the cell's first state is already Downloading.
    ASSERT_TRUE(downloads.begin("file_walk.pdf"));
    auto cell = cellFor<MessageTableCellDocumentView>(item);
    cell->setSending(sending);
    EXPECT_EQ(cell->cellState(), media_cell::Downloading);
    EXPECT_EQ(cell->actionsTextField()->attributedStringValue().utf8(), "Downloading...");
    EXPECT_TRUE(linksOf(cell->actionsTextField()->attributedStringValue()).empty());

    downloads.end("file_walk.pdf", std::string("its download failed"));
    // Setting the same item again makes the cell take its state anew. A failure is no state of its
    // own: the cell goes back to Absent and only the text tells of it.
    cell->setItem(item);
    EXPECT_EQ(cell->cellState(), media_cell::Absent);
    const plat::AttributedString told = cell->actionsTextField()->attributedStringValue();
    // rfind with position 0 tests the start of the text only, which leaves room for the "Download"
    // link after it.
    EXPECT_EQ(told.utf8().rfind("Download failed.", 0), 0u) << told.utf8();
    EXPECT_EQ(linksOf(told), std::vector<std::string>{"download"});
    cell->handleURLClick("download");
    ASSERT_EQ(sending->downloads.size(), 1u);
    EXPECT_EQ(sending->downloads[0], item);
    // The attach button's click asks the same.
    cell->attachClicked();
    EXPECT_EQ(sending->downloads.size(), 2u);
    // The download list is shared by the process, so the name is ended once more, this time
    // without a failure text.
    downloads.end("file_walk.pdf", std::nullopt);
    LocalizedStringTable::install(nullptr);
}

TEST_F(DocumentAndPhotoCellsTest, ShowInFolderSendsOneShowItemsWithTheFileUriAndNamesReachingOutRevealNothing) {
    if (!testsupport::SessionBusMonitor::available()) GTEST_SKIP() << "dbus-run-session or dbus-monitor is missing";
    testsupport::SessionBusMonitor bus;
    ASSERT_TRUE(bus.start()) << bus.error();
    // The last argument replaces an address that is already set, so the call goes to the test's
    // own bus and not to the desktop's. It has to come before the first click.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    // The space in the name is there to show up as %20 in the URI.
    const fs::path file = folderFile(13, "report 1.pdf");
    // A peer's name that reaches out of the folder, in the record and in the content.
    folderFile(13, "passwd");
    // A file called "passwd" does lie in the folder, so a cell that cut the name down to its last
    // part would find it and turn Present. Absent shows that the name is refused as a whole.
    auto outside = serviceDocument("../../etc/passwd", "../../etc/passwd");
    auto outsideCell = cellFor<MessageTableCellDocumentView>(outside);
    EXPECT_EQ(outsideCell->cellState(), media_cell::Absent);
    outsideCell->handleURLClick("finder");
    outsideCell->handleURLClick("show");
    outsideCell->attachClicked();

    auto item = serviceDocument("report 1.pdf", "report 1.pdf");
    auto cell = cellFor<MessageTableCellDocumentView>(item);
    ASSERT_EQ(cell->cellState(), media_cell::Present);
    cell->handleURLClick("finder");
    // The call is recorded by another process, so it turns up some time after the click and has to
    // be waited for.
    ASSERT_TRUE(pumpUntil([&] { return !bus.methodCalls("ShowItems").empty(); }, 15)) << bus.error();
    // The call for the good file arrived after the refused ones, and only it.
    const auto calls = bus.methodCalls("ShowItems");
    ASSERT_EQ(calls.size(), 1u);
    const auto strings = testsupport::SessionBusMonitor::strings(calls[0]);
    // ShowItems takes a list of URIs followed by a startup id, so more strings may follow the URI
    // that is checked.
    ASSERT_GE(strings.size(), 1u);
    std::string folder = card_folders::getFolderPathForFileType(13).string();
    // The folder's own path may hold spaces too, and these are escaped here the same way before
    // the comparison.
    for (size_t at = folder.find(' '); at != std::string::npos; at = folder.find(' ', at)) folder.replace(at, 1, "%20");
    EXPECT_EQ(strings[0], "file://" + folder + "/report%201.pdf");
    EXPECT_NE(strings[0].find("/msgfile/"), std::string::npos);
    EXPECT_TRUE(viewer_->shown.empty());
}

TEST_F(DocumentAndPhotoCellsTest, StateFourBlursAPhotoTwoClearsItAndOthersLeaveIt) {
    photoFile("p.png");
    auto photo = std::dynamic_pointer_cast<MessageTableItemPhoto>(
        MessageTableItem::messageItemFromObject1(serviceMessage(2, "", "p.png")));
    ASSERT_TRUE(photo && photo->originImage());
    // Set before the cell is made, so the blur comes from the cell's first look at the item.
    photo->setDelivery(MessageTableItem::Delivery::Sending);
    auto cell = cellFor<MessageTableCellPhotoView>(photo);
    EXPECT_EQ(cell->cellState(), media_cell::Sending);
    EXPECT_TRUE(cell->imageView()->isAlwaysBlur());
    EXPECT_EQ(cell->imageView()->frame().size, photo->blockSize());
    // Blurred, the two halves run into each other in the middle.
    auto middle = [&] {
        // The image is fetched on each call, so the same lambda reads the blurred picture first
        // and the sharp one later. The point lies two pixels left of the middle, just on the blue
        // side: at a width of 300 that is x 148.
        const auto& shown = cell->imageView()->image();
        return shown->pixelAt(shown->pixelWidth() / 2 - 2, shown->pixelHeight() / 2);
    };
    const plat::Color blurred = middle();
    // Red can only reach this point from the other half through the blur, so both colours being
    // there proves it.
    EXPECT_GT(blurred.red, 0.1);
    EXPECT_GT(blurred.blue, 0.1);
    // Sets the state by hand while the item is still sending: Absent neither adds nor removes the
    // blur. updateCellState below then takes the state from the item, which is now sent and has
    // its file.
    cell->setCellState(media_cell::Absent);
    EXPECT_TRUE(cell->imageView()->isAlwaysBlur());
    photo->setDelivery(MessageTableItem::Delivery::Sent);
    cell->updateCellState();
    EXPECT_EQ(cell->cellState(), media_cell::Present);
    EXPECT_FALSE(cell->imageView()->isAlwaysBlur());
    // Sharp, the left half is blue right up to the middle.
    const plat::Color sharp = middle();
    EXPECT_GT(sharp.blue, 0.9);
    EXPECT_LT(sharp.red, 0.1);
}

// One cell shown again for other rows: each photo's own picture at its own
// size, the fallback for a name that reaches out, and nothing without a photo.
TEST_F(DocumentAndPhotoCellsTest, AReusedPhotoCellShowsOnlyItsItemsPicture) {
    photoFile("p.png");
    auto photo = std::dynamic_pointer_cast<MessageTableItemPhoto>(
        MessageTableItem::messageItemFromObject1(serviceMessage(2, "", "p.png")));
    auto outside = std::dynamic_pointer_cast<MessageTableItemPhoto>(
        MessageTableItem::messageItemFromObject1(serviceMessage(2, "", "../msgfile/p.png")));
    ASSERT_TRUE(photo && outside);
    // The two sizes must differ, or the frame checks below would pass even if the cell kept the
    // old frame.
    ASSERT_NE(photo->blockSize(), outside->blockSize());
    auto cell = cellFor<MessageTableCellPhotoView>(photo);
    const auto& view = cell->imageView();
    const auto leftOfMiddle = [&] {
        const auto& shown = view->image();
        // A quarter of the way across is well inside the blue half, away from the edge between the
        // colours.
        return shown->pixelAt(shown->pixelWidth() / 4, shown->pixelHeight() / 2);
    };
    ASSERT_TRUE(view->image());
    EXPECT_GT(leftOfMiddle().blue, 0.9);

    cell->setItem(outside);
    // The item for the refused name still exists and has a size; it is its picture that is
    // replaced by the fallback.
    EXPECT_EQ(view->photo(), MessageTableItemPhoto::fallbackPicture());
    EXPECT_EQ(view->frame().size, outside->blockSize());
    ASSERT_TRUE(view->image());
    EXPECT_LT(leftOfMiddle().blue, 0.9) << "the fallback's grey-blue, not the photo's blue half";

    cell->setItem(photo);
    EXPECT_EQ(view->photo(), photo->originImage());
    EXPECT_EQ(view->frame().size, photo->blockSize());
    // Both the photo and the image drawn from it must go, or a row without an item would still
    // show the last picture.
    cell->setItem(nullptr);
    EXPECT_FALSE(view->photo());
    EXPECT_FALSE(view->image());
}

TEST_F(DocumentAndPhotoCellsTest, APhotoDragOffersItsFileTextTiffAndTheOwnPasteboard) {
    const fs::path file = photoFile("drag.png");
    auto photo = std::dynamic_pointer_cast<MessageTableItemPhoto>(
        MessageTableItem::messageItemFromObject1(serviceMessage(2, "", "drag.png")));
    auto cell = cellFor<MessageTableCellPhotoView>(photo);
    const auto contents = cell->dragContents();
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->pasteboardName, "SVImagePasteType");
    EXPECT_EQ(contents->filenames, std::vector<std::string>{file.string()});
    EXPECT_EQ(contents->text, file.string());
    // The order counts as well as the set, since the vectors are compared element by element.
    EXPECT_EQ(plat::dragFormats(*contents),
              (std::vector<std::string>{"text/uri-list", "text/plain", "image/tiff", "SVImagePasteType"}));
    // The TIFF is a picture another program reads at the photo's size.
    const fs::path tiff = dir_.path() / "drag.tiff";
    // Written to disk so that ImageMagick's identify, which shares no code with the cell, can read
    // the size back.
    std::ofstream(tiff, std::ios::binary) << contents->tiff;
    const auto shown = cell->imageView()->image();
    // The size is in pixels of the image shown, in the same "WxH" form that identify is told to
    // print.
    const std::string expected = std::to_string(shown->pixelWidth()) + "x" + std::to_string(shown->pixelHeight());
    EXPECT_EQ(testsupport::runCommand("identify -format '%wx%h' '" + tiff.string() + "'").output, expected);

    // A name that reaches out of "msgimage" is neither dragged nor opened.
    folderFile(13, "x.png");
    // Seen from "msgimage" this path leads to the file just written, so it is the name that is
    // refused and not a missing file.
    auto outside = std::dynamic_pointer_cast<MessageTableItemPhoto>(
        MessageTableItem::messageItemFromObject1(serviceMessage(2, "", "../msgfile/x.png")));
    auto outsideCell = cellFor<MessageTableCellPhotoView>(outside);
    EXPECT_FALSE(outsideCell->dragContents());
    outsideCell->open();
    cell->open();
    // The refused cell was opened first, so the one entry has to come from the second call.
    ASSERT_EQ(viewer_->shown.size(), 1u);
    EXPECT_EQ(viewer_->shown[0], file);
    EXPECT_EQ(viewer_->items[0], photo) << "the viewer is handed the cell's own item";
}

}  // namespace docphototest
}  // namespace
}  // namespace chatuitest
