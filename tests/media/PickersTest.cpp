// The web image search against the loopback test service, the picker's
// window sizes and its web-mode result, and the shared-media grid's cells.

#include <gtest/gtest.h>

#include "AlertRecorder.h"
#include "ViewerFixture.h"
#include "media/browse/MediaCollectionItem.h"
#include "media/images/MediaImageView.h"
#include "account/registration/PictureCamera.h"
#include "foundation/FileUtilsHost.h"
#include "foundation/LocalizedStringTable.h"
#include "media/pickers/OVImagePicker.h"
#include "platform/core/MainQueue.h"
#include "testsupport/TestEnvironment.h"
#include "media/pickers/OVImagesSearchController.h"
#include "testsupport/TestService.h"

namespace viewertest {
namespace {

// Checks the pickers from request to result: what the web search sends and keeps, which picture
// the image picker hands back, and how grid cells size and open their photos. The search tests
// script replies on a local service, set a text and wait on answered(), which also counts refused
// and failed searches. The picker is one shared instance and the camera, alert host and cell
// opener are global hooks, so each test puts back what it changed.
plat::Value resultsReply(int count, int withoutThumbnail) {
    plat::Value results = plat::Value::array();
    for (int i = 0; i < count; ++i) {
        plat::Value result{{"ID", "id" + std::to_string(i)}, {"Title", "t"}, {"MediaUrl", "https://img/" + std::to_string(i)},
                           {"Width", 640},        {"Height", 480},    {"FileSize", 1234}};
        // The first withoutThumbnail results lack the field, so resultsReply(50, 3) gives 47
        // usable ones, starting with number 3.
        if (i >= withoutThumbnail)
            result["Thumbnail"] = {{"MediaUrl", "https://thumb/" + std::to_string(i)}, {"Width", 64}, {"Height", 48},
                                   {"FileSize", 99}};
        results.push_back(result);
    }
    return {{"d", {{"results", results}}}};
}

class WebSearchTest : public ::testing::Test {
protected:
    std::shared_ptr<OVImagesSearchController> makeSearch(std::optional<std::string> key = "key") {
        OVImagesSearchController::Settings settings;
        settings.address = [this] { return service.url("/api"); };
        // The key is captured by value because the controller calls this after makeSearch has
        // returned.
        settings.key = [key] { return key; };
        auto search = OVViewController::make<OVImagesSearchController>(plat::Rect{0, 0, 500, 400}, settings);
        search->view();
        return search;
    }
    testsupport::TestService service;
};

TEST_F(WebSearchTest, ATextSendsOneQuotedEncodedQueryWithTheKeyAsBothCredentials) {
    service.reply("GET", "/api/Bing/Search/v1/Image", testsupport::Reply::json(resultsReply(50, 3)));
    auto search = makeSearch();
    search->setSearchText("o'brien");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return search->answered() == 1; }));
    const auto requests = service.requestsTo("GET", "/api/Bing/Search/v1/Image");
    ASSERT_EQ(requests.size(), 1u);
    // %27 is a single quote. The text is wrapped in quotes and its own quote is doubled, so
    // o'brien travels as 'o''brien'.
    EXPECT_EQ(requests[0].rawQuery, "Query=%27o%27%27brien%27&$skip=0&$top=50&$format=json");
    // Basic authentication joins user name and password with a colon; here the key takes both
    // places.
    EXPECT_EQ(requests[0].header("Authorization"), "Basic " + OVImagesSearchController::stringByEncodingInBase64("key:key"));
    EXPECT_EQ(search->items().size(), 47u) << "results without \"Thumbnail\" are left out";
    EXPECT_EQ(search->items()[0].thumbUrl, "https://thumb/3");
    EXPECT_EQ(search->items()[0].size.width, 640);
    EXPECT_EQ(search->items()[0].fileSize, 1234u);
}

TEST_F(WebSearchTest, TheReplyCompletedLastWins) {
    testsupport::ReplyGate slow;
    service.handle("GET", "/api/Bing/Search/v1/Image", [&](const testsupport::RecordedRequest& request) {
        // The closing %27 is part of the match, so "ab" is found but "abc" is not.
        const bool second = request.rawQuery.find("%27ab%27") != std::string::npos;
        testsupport::Reply reply = testsupport::Reply::json(resultsReply(second ? 2 : 5, 0));
        // Only the reply for "ab" is held back, until slow.open() is called.
        if (second) reply.gate = slow.gate();
        return reply;
    });
    auto search = makeSearch();
    search->setSearchText("a");
    search->setSearchText("ab");
    search->setSearchText("abc");
    // These two answers are for "a" and "abc", with 5 results each; the third is still held at the
    // gate.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return search->answered() == 2; }));
    EXPECT_EQ(search->items().size(), 5u);
    slow.open();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return search->answered() == 3; }));
    EXPECT_EQ(search->items().size(), 2u) << "the second search answered last";
}

TEST_F(WebSearchTest, WithoutAKeyNothingIsSentAndBadRepliesKeepTheGrid) {
    auto keyless = makeSearch(std::nullopt);
    keyless->setSearchText("cats");
    // A search without a key counts as answered straight away, which is why nothing is pumped
    // here.
    EXPECT_EQ(keyless->answered(), 1);
    EXPECT_EQ(service.requestCount(), 0u);

    auto search = makeSearch();
    service.reply("GET", "/api/Bing/Search/v1/Image", testsupport::Reply::json(resultsReply(10000, 0)));
    search->setSearchText("many");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return search->answered() == 1; }));
    // The reply offers 10000 results. The test fixes only the bounds, more than none and at most
    // 1000, and uses the actual number as the baseline for the bad replies.
    const size_t kept = search->items().size();
    EXPECT_GT(kept, 0u);
    EXPECT_LE(kept, 1000u);
    // Each entry fails at another stage: text that does not parse, an object of the wrong type,
    // list elements of the wrong type, an error status and a connection closed without a reply.
    const testsupport::Reply bad[] = {
        testsupport::Reply::text("not json"), testsupport::Reply::json({{"d", "no results"}}),
        testsupport::Reply::json({{"d", {{"results", {1, "x", {{"Thumbnail", 3}}}}}}}),
        testsupport::Reply::json({{"error", "down"}}, 500), testsupport::Reply::closedConnection()};
    int answered = 1;
    for (const auto& reply : bad) {
        service.reply("GET", "/api/Bing/Search/v1/Image", reply);
        // The text is the same every time and must still start a new search, or answered() would
        // not move on.
        search->setSearchText("again");
        ASSERT_TRUE(testsupport::pumpUntil([&] { return search->answered() == answered + 1; }));
        ++answered;
        EXPECT_EQ(search->items().size(), kept);
    }
}

TEST(PickerTest, TheWebEntrySizesThePicker600By500AndDoneHandsBackTheMarker) {
    auto& picker = OVImagePicker::sharedInstance();
    // Type 1 makes the picker open on the web entry; the last line sets it back for later users of
    // the shared instance.
    picker.setType(1);
    int code = -1;
    plat::ImagePtr picture;
    picker.beginPictureTakerSheetForWindow(nullptr, [&](int c, plat::ImagePtr p) {
        code = c;
        picture = p;
    });
    ASSERT_TRUE(picker.isOpen());
    EXPECT_EQ(picker.sources().size(), 4u);
    EXPECT_EQ(picker.lastSelection(), size_t(OVImagePicker::kWebSearchTag));
    EXPECT_EQ(picker.window()->contentRect().size.width, 600);
    EXPECT_EQ(picker.window()->contentRect().size.height, 500);
    // If this second call took effect, Done would run its handler and code would be 99 instead of
    // 1.
    picker.beginPictureTakerSheetForWindow(nullptr, [&](int, plat::ImagePtr) { code = 99; });  // open: nothing
    picker.tableViewSelectionDidChange(0);
    EXPECT_EQ(picker.window()->contentRect().size.width, 325);
    EXPECT_EQ(picker.window()->contentRect().size.height, 271);
    // The marker comes back even though row 0 was selected last.
    picker.doneButton();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(OVImagePicker::isWebImageMarker(picture));
    EXPECT_EQ(picture->size().width, 2000);
    EXPECT_FALSE(picker.isOpen());
    picker.setType(0);
}

// A camera that can be unplugged, or give no picture while plugged in.
struct UnpluggableCamera : lumoro::PictureCamera {
    bool plugged = true;
    bool givesPicture = true;
    bool available() const override { return plugged; }
    // Returns false without calling taken when unplugged. Otherwise it returns true first and
    // delivers through the main queue, with a null picture for a failed still. The flag is read at
    // the time of the call, so changing it later does not affect a picture already under way.
    bool take(Taken taken) override {
        if (!plugged) return false;
        const bool gives = givesPicture;
        plat::dispatchMain([taken, gives] {
            taken(gives ? plat::Image::filled({640, 360}, plat::Color::rgb255(32, 64, 192)) : nullptr);
        });
        return true;
    }
};

TEST(PickerTest, TheCameraEntryShowsWhileThereIsACameraAndAFailedStillKeepsThePicture) {
    auto& picker = OVImagePicker::sharedInstance();
    picker.setType(0);
    auto ignore = [](int, plat::ImagePtr) {};
    picker.beginPictureTakerSheetForWindow(nullptr, ignore);
    EXPECT_EQ(picker.sources().size(), 4u) << "no camera, no camera entry";
    picker.close();

    auto camera = std::make_shared<UnpluggableCamera>();
    auto host = std::make_shared<foundationtest::AlertRecorder>();
    lumoro::PictureCamera::install(camera);
    lumoro::FileUtilsHost::install(host);
    int code = -1;
    plat::ImagePtr picture;
    // Opened again after the camera is installed, so that the list of sources is built with five
    // rows instead of four.
    picker.beginPictureTakerSheetForWindow(nullptr, [&](int c, plat::ImagePtr p) {
        code = c;
        picture = p;
    });
    ASSERT_EQ(picker.sources().size(), 5u);
    EXPECT_EQ(picker.sources()[OVImagePicker::kCameraRow], lumoro::LocalizedStringTable::lookup("Picture.Camera"));
    picker.tableViewSelectionDidChange(OVImagePicker::kCameraRow);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return picker.outputImage() != nullptr; }, 5));
    // Kept so that the pointer comparison at the end can show the very same picture survived both
    // failures.
    const plat::ImagePtr taken = picker.outputImage();

    // A camera that gives no still, then one unplugged while the picker shows:
    // each is told, and the picture taken before stays.
    camera->givesPicture = false;
    picker.tableViewSelectionDidChange(OVImagePicker::kCameraRow);
    // A failed still is reported through the main queue, so the alert needs pumping; the camera is
    // still present and its row stays.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return host->titles().size() == 1; }, 5));
    EXPECT_EQ(picker.sources().size(), 5u);
    camera->plugged = false;
    picker.tableViewSelectionDidChange(OVImagePicker::kCameraRow);
    // No pumping: with the camera unplugged the picker has to report it within the selection call.
    ASSERT_EQ(host->titles().size(), 2u);
    EXPECT_EQ(host->titles().back(), lumoro::LocalizedStringTable::lookup("Picture.NoCamera"));
    EXPECT_EQ(picker.sources().size(), 4u) << "the entry goes with the camera";
    picker.doneButton();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(picture, taken);
    EXPECT_EQ(picture->size(), (plat::Size{640, 360}));

    // Removes both global hooks, or a later test would find a camera and this recorder still in
    // place.
    lumoro::PictureCamera::install(nullptr);
    lumoro::FileUtilsHost::install(nullptr);
}

TEST(SharedMediaGridTest, CellsFitSixtyPointsAndPhotosWithoutSizesGetNone) {
    auto item = MediaCollectionItem::initWithPreviewObject(photoRecord(1));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->size().width, 60);
    EXPECT_EQ(item->size().height, 45);
    auto wide = PreviewObject::initWithMsdId(
        2, messageWith(2, TL_messageMediaPhoto::create(photoOf(2, 3, 1280, 720))), 5);
    // 1280 by 720 scaled to a width of 60 gives 60 * 720 / 1280 = 33.75, rounded to 34.
    EXPECT_EQ(MediaCollectionItem::initWithPreviewObject(wide)->size().height, 34);
    // The photo's list of sizes is empty, so there is nothing to compute a cell from and no item
    // is made.
    EXPECT_FALSE(MediaCollectionItem::initWithPreviewObject(PreviewObject::initWithMsdId(
        3, messageWith(3, TL_messageMediaPhoto::create(TL_photo::create(3, 1, 5, 0, "", TL_geoPointEmpty::create(), {}))),
        5)));
    EXPECT_FALSE(MediaCollectionItem::initWithPreviewObject(PreviewObject{}));
    EXPECT_FALSE(item->image()) << "neither inline nor cached: an empty cell, nothing downloaded";

    int opened = 0;
    MediaCollectionItemView::setOpener([&](const PreviewObject& object) {
        ++opened;
        EXPECT_EQ(object.msgId, 1);
        EXPECT_TRUE(object.reservedObject);
    });
    plat::Window window(plat::Rect{0, 0, 200, 200});
    // The cell covers x from 10 to 70 and y from 10 to 55, so a release at 150, 150 misses it and
    // one at 30, 30 hits it.
    auto cell = std::make_shared<MediaCollectionItemView>(plat::Rect{10, 10, 60, 45});
    window.contentView()->addSubview(cell);
    cell->setItem(item);
    // The cell's picture is drawn as an aspect fill.
    EXPECT_TRUE(std::dynamic_pointer_cast<MediaImageView>(cell->imageView()));
    plat::Event release;
    release.type = plat::EventType::LeftMouseUp;
    release.locationInWindow = {150, 150};
    cell->mouseUp(release);
    EXPECT_EQ(opened, 0) << "released outside the cell";
    release.locationInWindow = {30, 30};
    cell->mouseUp(release);
    EXPECT_EQ(opened, 1);
    // The opener holds a reference to the local counter, so it must be cleared before the test
    // returns.
    MediaCollectionItemView::setOpener(nullptr);
}

}  // namespace
}  // namespace viewertest
