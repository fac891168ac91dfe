// The GIF cell on a real four-frame GIF (played on a click, paused and
// resumed as the list scrolls, stopped by a second click), the GL frame
// model's advance, cut and damaged GIFs, and the location cell: its web
// map link, and its map loaded from a loopback HTTPS map host, with replies
// that are no picture or too large left unshown.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "chat/ui/messagecells/MessageTableCellGeoView.h"
#include "chat/ui/messagecells/MessageTableCellGifView.h"
#include "chat/ui/messagecells/OVGLGif.h"
#include "chat/ui/messagelist/MessageTableItemGeo.h"
#include "chat/ui/messagelist/MessageTableItemGif.h"
#include "media/images/SVImageView.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AnimatedImage.h"
#include "schema/local/LocalMessages.h"
#include "service/ServiceSettings.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/images/SVModernAnimatedImagePlayer.h"

namespace chatuitest {
namespace {
namespace gifgeotest {

using namespace lumoro;
namespace fs = std::filesystem;
using testsupport::pumpUntil;

// Binary mode keeps each byte as it is on disk, so the cuts made later by byte count are exact. A
// file that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sent by `from` to user 8, with no text. The media and the sender are the only parts a test can
// vary, so two messages made here differ in nothing else.
std::shared_ptr<TL_localMessage> messageWith(std::shared_ptr<SVMessageMedia> media, int32_t from = 7) {
    return TL_localMessage::create(1, from, TL_peerUser::create(8), false, false, 1500000000, "", std::move(media), 0,
                                   0, TL_localMessage::kDelivered);
}

// A texture surface that remembers what it holds and draws.
struct RecordingTextures : GifTextures {
    // Handles start at 1 and rise by one per upload, so the frame with index 3 in a first batch of
    // four gets handle 4.
    uint32_t next = 1;
    std::map<uint32_t, plat::Size> held;
    std::vector<uint32_t> drawn;
    uint32_t upload(const plat::Image& frame) override {
        // The size is filed under the current number before the increment, so the handle returned
        // is the key just written.
        held[next] = {double(frame.pixelWidth()), double(frame.pixelHeight())};
        return next++;
    }
    void drawQuad(uint32_t texture, plat::Point, plat::Size) override { drawn.push_back(texture); }
    // Erasing on removal means that an empty `held` proves each uploaded texture was given back.
    void remove(uint32_t texture) override { held.erase(texture); }
};

// Points the two XDG directories at a temporary one for the length of a test, then builds GIF
// items whose file is copied to the item's own path, or left out. A test makes the file first,
// then the item, then the cell bound to it.
class GifCellTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            // The value is copied to a string before setenv, which may invalidate the pointer
            // getenv returned. A variable that was not set leaves no entry in `old_`.
            if (const char* old = std::getenv(name)) old_[name] = old;
            setenv(name, dir_.path().c_str(), 1);
        }
    }
    void TearDown() override {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            // No entry means the variable was unset before the test. It is unset again and not
            // left as an empty string, which is a different state to a reader of the environment.
            if (old_.count(name)) setenv(name, old_[name].c_str(), 1);
            else unsetenv(name);
        }
    }
    // Four 40 x 30 frames of 0.1 s each: red, lime, blue, yellow.
    fs::path fourFrames() {
        const fs::path gif = dir_.path() / "four.gif";
        // ImageMagick counts `-delay` in hundredths of a second, so 10 is 0.1 s a frame, and
        // `-loop 0` repeats without end. The machine running the tests needs `convert` on its
        // path.
        const std::string command = "convert -delay 10 -size 40x30 xc:red xc:lime xc:blue xc:yellow -loop 0 '" +
                                    gif.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return gif;
    }
    // A GIF message whose file is (or is not) in the cache already.
    std::shared_ptr<MessageTableItemGif> gifItem(const fs::path& file, bool present, int32_t dc = 1,
                                                 const std::string& name = "four.gif") {
        // file_size throws for a missing file, so a failed `convert` ends the test here at the
        // latest.
        const int32_t size = int32_t(fs::file_size(file));
        auto thumb = TL_photoSize::create("s", TL_fileLocation::create(1, 2, 3, 4), 40, 30, 100);
        // The id is raised before use: the first item of a test is document 101, the next 102. Two
        // items over the same file are therefore still different documents.
        auto document = TL_document::create(++id_, 2, 0, 0, name, "image/gif", size, thumb, dc);
        auto item = std::dynamic_pointer_cast<MessageTableItemGif>(
            MessageTableItem::messageItemFromObject(messageWith(TL_messageMediaDocument::create(document))));
        // The cast gives null when the message makes another kind of item. The null is passed on
        // to the caller, so nothing may be read from the item before this check.
        if (item && present && item->path()) {
            fs::create_directories(fs::path(*item->path()).parent_path());
            // copy_file reports an error when the target exists, unless told to overwrite it.
            fs::copy_file(file, *item->path(), fs::copy_options::overwrite_existing);
        }
        return item;
    }
    static std::shared_ptr<MessageTableCellGifView> cellFor(const std::shared_ptr<MessageTableItemGif>& item) {
        auto cell = OVView::make<MessageTableCellGifView>(plat::Rect(0, 0, 500, item->viewSize().height));
        cell->setItem(item);
        return cell;
    }

    testsupport::TempDir dir_;
    std::map<std::string, std::string> old_;
    int64_t id_ = 100;
};

TEST_F(GifCellTest, AFourFrameGifPlaysOnAClickPausesWhileScrollingAndResumesOnThatFrame) {
    auto item = gifItem(fourFrames(), true);
    ASSERT_TRUE(item && item->isset());
    // This keeps the 40 x 30 shape at a width of 250: 30 * 250 / 40 = 187.5, shown as 188.
    EXPECT_EQ(item->blockSize(), plat::Size(250, 188));
    auto cell = cellFor(item);
    EXPECT_EQ(cell->cellState(), MessageTableCellGifView::Present);
    EXPECT_EQ(cell->playButtonImage(), "GIFPlay");
    EXPECT_EQ(cell->imageView()->frame().size, plat::Size(250, 188));
    // Kept as a pointer, so the comparisons below ask whether the very same picture is shown, not
    // one that looks like it.
    const plat::ImagePtr still = cell->imageView()->image();

    cell->playButton()->click();
    ASSERT_TRUE(cell->animatedPlayer());
    EXPECT_TRUE(cell->animatedPlayer()->isPlaying());
    EXPECT_TRUE(cell->playButton()->isHidden());
    ASSERT_TRUE(pumpUntil([&] { return cell->framesShown() >= 3; })) << cell->framesShown();
    EXPECT_NE(cell->imageView()->image(), still);

    // Scrolling: the frame holds.
    cell->pauseAnimation();
    // Both numbers are read after the pause. Read before it, they could miss a frame shown in
    // between.
    const int64_t frame = cell->animatedPlayer()->currentFrame();
    const uint64_t shown = cell->framesShown();
    const plat::ImagePtr held = cell->imageView()->image();
    // 0.4 s is one full round of four 0.1 s frames. A player still running could be back on the
    // same index by then, so the count of frames shown is compared as well.
    testsupport::pumpFor(0.4);
    EXPECT_EQ(cell->framesShown(), shown);
    EXPECT_EQ(cell->animatedPlayer()->currentFrame(), frame);
    EXPECT_EQ(cell->imageView()->image(), held);

    // The end of scrolling goes on from that frame, not from the first.
    cell->resumeAnimation();
    ASSERT_TRUE(pumpUntil([&] { return cell->framesShown() > shown; }));
    // The wait ends as soon as the count has grown, so the player should be one frame further. The
    // modulo covers a pause on the last frame: from 3 the next is 0.
    EXPECT_EQ(cell->animatedPlayer()->currentFrame(), (frame + 1) % 4);

    // A second click stops it: the still picture and the button again.
    cell->playButton()->click();
    EXPECT_EQ(cell->animatedPlayer(), nullptr);
    EXPECT_FALSE(cell->playButton()->isHidden());
    EXPECT_EQ(cell->imageView()->image(), still);
}

TEST_F(GifCellTest, BindingAPlayingCellToAnotherGifStopsTheFirst) {
    const fs::path file = fourFrames();
    auto first = gifItem(file, true);
    // Differs from the first item in three ways: no file is copied to its path, its dc is 0 and
    // its name is another.
    auto second = gifItem(file, false, 0, "elsewhere.gif");
    auto cell = cellFor(first);
    cell->playAnimation();
    ASSERT_TRUE(cell->animatedPlayer());
    cell->setItem(second);
    EXPECT_EQ(cell->animatedPlayer(), nullptr);
    // The play request of the first GIF must not carry over to the second as a wish to open it
    // once downloaded.
    EXPECT_FALSE(cell->needOpenAfterDownload());
    // Absent and not downloadable: the download picture, and a click does nothing.
    EXPECT_EQ(cell->cellState(), MessageTableCellGifView::Absent);
    EXPECT_EQ(cell->playButtonImage(), "Download");
    EXPECT_EQ(cell->playButton()->alphaValue(), 1);
    cell->click();
    EXPECT_EQ(cell->animatedPlayer(), nullptr);
    EXPECT_FALSE(cell->needOpenAfterDownload());
}

TEST_F(GifCellTest, DownloadingFadesTheButtonOutAndHidesIt) {
    auto item = gifItem(fourFrames(), true);
    auto cell = cellFor(item);
    cell->setCellState(MessageTableCellGifView::Downloading);
    // The alpha reads 0 at once, while hiding comes only after the event loop has run, hence the
    // wait on the next line.
    EXPECT_EQ(cell->playButton()->alphaValue(), 0);
    ASSERT_TRUE(pumpUntil([&] { return cell->playButton()->isHidden(); }));
    cell->setCellState(MessageTableCellGifView::Present);
    // Going back to Present has to undo both effects. A button shown again at alpha 0 would still
    // be invisible.
    EXPECT_FALSE(cell->playButton()->isHidden());
    EXPECT_EQ(cell->playButton()->alphaValue(), 1);
}

TEST_F(GifCellTest, CutAndDamagedGifsShowNoFramesAndKeepTheThumbnail) {
    const std::string whole = readFile(fourFrames());
    struct Case {
        const char* name;
        std::string bytes;
    };
    // 13 bytes are the GIF signature and version (6) plus the logical screen descriptor (7), so
    // the first case stops before any colour table or image data. The third has the length of the
    // whole file, so its size gives nothing away.
    for (const Case& c : {Case{"header only", whole.substr(0, 13)}, Case{"cut in half", whole.substr(0, whole.size() / 2)},
                          Case{"not a gif", std::string(whole.size(), 'x')}}) {
        const fs::path file = dir_.path() / "bad.gif";
        // The unnamed stream is destroyed at the end of this statement, which writes out and
        // closes the file before gifItem measures and copies it. Truncating keeps the bytes of a
        // longer earlier case out.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        auto item = gifItem(file, true);
        ASSERT_TRUE(item) << c.name;
        auto cell = cellFor(item);
        const plat::ImagePtr still = cell->imageView()->image();
        cell->click();
        testsupport::pumpFor(0.3);
        // The frames that decode may show; a broken one ends the animation quietly.
        EXPECT_TRUE(cell->playButton()->isHidden()) << c.name;
        // The button is hidden even if no frame decoded, so the cell still counts as playing. This
        // second click must therefore stop it and not start it once more.
        cell->click();
        EXPECT_EQ(cell->imageView()->image(), still) << c.name;
        EXPECT_FALSE(cell->playButton()->isHidden()) << c.name;
        fs::remove(*item->path());
    }
}

TEST(OVGLGifTest, AnimateOfTenOverQuarterSecondFramesPassesThreeAndStopsOnTheFourth) {
    auto textures = std::make_shared<RecordingTextures>();
    std::vector<plat::ImagePtr> frames;
    // The red part rises 0, 40, 80, 120, which makes four distinct pictures.
    for (int i = 0; i < 4; ++i) frames.push_back(plat::Image::filled({48, 32}, plat::Color::rgb255(40 * i, 0, 0)));
    auto gif = OVGLGif::initWithFrames(frames, {0.25f, 0.25f, 0.25f, 0.25f}, textures);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->numFrames(), 4);
    EXPECT_EQ(gif->size(), plat::Size(48, 32));
    EXPECT_EQ(textures->held.size(), 4u);
    gif->animate(10);
    // Three frames of 0.25 s use up 0.75 s of the 10. The step then ends on index 3 and does not
    // go round again with what is left.
    EXPECT_EQ(gif->currentFrame(), 3);
    EXPECT_FLOAT_EQ(gif->timeDuration(), 0.25f);
    gif->drawAt({5, 5});
    ASSERT_EQ(textures->drawn.size(), 1u);
    // The fourth upload got handle 4, so this shows that the current frame was drawn and not the
    // first.
    EXPECT_EQ(textures->drawn.back(), 4u);
    // Past the last frame it begins again with the first.
    gif->animate(0.5f);
    EXPECT_EQ(gif->currentFrame(), 0);
    // The textures outlive the model through their own shared pointer, so what it gave back can
    // still be counted afterwards.
    gif.reset();
    EXPECT_TRUE(textures->held.empty());
}

TEST(OVGLGifTest, ZeroDurationsNeitherStallNorSpin) {
    auto textures = std::make_shared<RecordingTextures>();
    std::vector<plat::ImagePtr> frames(3, plat::Image::filled({8, 8}, plat::Color::rgb255(1, 2, 3)));
    auto still = OVGLGif::initWithFrames(frames, {0, 0, 0}, textures);
    ASSERT_TRUE(still);
    // With every duration zero, a call moves exactly one frame whatever the time passed: 0 to 1,
    // 2, round to 0, then 1.
    for (int expected : {1, 2, 0, 1}) {
        still->animate(10);
        EXPECT_EQ(still->currentFrame(), expected);
    }
    // A zero frame among others is passed at once; a huge step ends in one pass.
    auto mixed = OVGLGif::initWithFrames(frames, {0.25f, 0, 0.25f}, textures);
    mixed->animate(3);
    // The 0.25 s of frame 0 pass, frame 1 takes no time, and the step ends on the last frame,
    // index 2.
    EXPECT_EQ(mixed->currentFrame(), 2);
    // One round lasts 0.5 s, so walking through 1e9 s would take two billion rounds. Only the
    // range of the index is checked, as the test does not depend on which frame it is.
    mixed->animate(1e9f);
    EXPECT_GE(mixed->currentFrame(), 0);
    EXPECT_LT(mixed->currentFrame(), 3);
    // Nothing to draw or advance for no frames, or frames the durations do not match.
    EXPECT_EQ(OVGLGif::initWithFrames({}, {}, textures), nullptr);
    EXPECT_EQ(OVGLGif::initWithFrames(frames, {0.1f}, textures), nullptr);
    EXPECT_EQ(OVGLGif::initWithImage(plat::AnimatedImage::fromData("GIF89a cut"), textures), nullptr);
    EXPECT_EQ(OVGLGif::initWithImage(nullptr, textures), nullptr);
}

// ---- Location cell ----

class GeoCellTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings::registerServiceDefaults();
        auto& defaults = plat::UserDefaults::standard();
        // Read before the next line overwrites it, so that TearDown can put it back.
        oldCa_ = defaults.string(settings::kCaFile);
        // The loopback server's own CA file, so that HTTPS requests to it can be verified.
        defaults.set(settings::kCaFile, service_.caFile().string());
        defaults.set(MessageTableItemGeo::kMapHostKey, service_.hostAndPort());
        defaults.set(MessageTableCellGeoView::kWebMapHostKey, "web.maps.example");
        MessageTableCellGeoView::setLinkOpener([this](const std::string& link) { opened_.push_back(link); });
    }
    void TearDown() override {
        // The opener set in SetUp is static and holds `this`. It has to go before the fixture
        // does.
        MessageTableCellGeoView::setLinkOpener(nullptr);
        auto& defaults = plat::UserDefaults::standard();
        defaults.set(settings::kCaFile, oldCa_);
        defaults.set(MessageTableItemGeo::kMapHostKey, MessageTableItemGeo::kDefaultMapHost);
        defaults.set(MessageTableCellGeoView::kWebMapHostKey, MessageTableCellGeoView::kDefaultWebMapHost);
    }
    static std::shared_ptr<MessageTableItemGeo> geoItem(double lat, double lon, int32_t from = 7) {
        // TL_geoPoint takes the longitude first, while this helper takes the latitude first.
        // Swapping them back would still compile and would show another place.
        return std::dynamic_pointer_cast<MessageTableItemGeo>(MessageTableItem::messageItemFromObject(
            messageWith(TL_messageMediaGeo::create(TL_geoPoint::create(lon, lat)), from)));
    }
    static std::string png(int w, int h) { return plat::Image::filled({double(w), double(h)}, plat::Color::rgb255(0, 90, 200))->pngData(); }

    testsupport::TestService service_{testsupport::TestService::Scheme::Https};
    std::string oldCa_;
    std::vector<std::string> opened_;
};

TEST_F(GeoCellTest, FrontDeskAtTheGateLinksItsNameAndPlace) {
    // The link's own spaces are written as plus signs, while a space inside the name becomes %20.
    // Coordinates carry six decimals.
    EXPECT_EQ(MessageTableCellGeoView::webMapLink("Front Desk", 52.520008, 13.404954),
              "https://web.maps.example/maps?q=Location+(Front%20Desk)+@52.520008,13.404954");
    // Names cannot end or split the query value.
    EXPECT_EQ(MessageTableCellGeoView::urlEncoded("A&B+C=D?#/"), "A%26B%2BC%3DD%3F%23%2F");
    // The two UTF-8 bytes of the e with diaeresis are escaped one by one, as C3 and AB. Brackets
    // are escaped too, so those of a name cannot be taken for the ones the link puts around it.
    EXPECT_EQ(MessageTableCellGeoView::urlEncoded("Zoë (1)"), "Zo%C3%AB%20%281%29");
    // A sender the cache does not hold: empty brackets; and a negative latitude keeps its sign.
    service_.reply("GET", "/maps/api/staticmap", testsupport::Reply::text(png(250, 130), "image/png"));
    auto cell = OVView::make<MessageTableCellGeoView>(plat::Rect(0, 0, 500, 150));
    // -33.86882 has five decimals and is padded to -33.868820 in the link.
    cell->setItem(geoItem(-33.86882, 151.209296, 424242));
    cell->pinButton()->click();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_.back(), "https://web.maps.example/maps?q=Location+()+@-33.868820,151.209296");
    // A press on the map opens it too.
    plat::Event press;
    press.type = plat::EventType::LeftMouseDown;
    press.locationInWindow = {79 + 20, 6 + 20};
    cell->mouseDown(press);
    EXPECT_EQ(opened_.size(), 2u);
}

TEST_F(GeoCellTest, AtScaleTwoTheMapHostIsAskedFor500x260AndThePictureShows) {
    service_.reply("GET", "/maps/api/staticmap", testsupport::Reply::text(png(500, 260), "image/png"));
    auto item = geoItem(52.520008, 13.404954);
    ASSERT_TRUE(item);
    // The offscreen screen has one pixel a point.
    EXPECT_NE(item->geoUrl().find("size=250x130"), std::string::npos) << item->geoUrl();
    // Replaces the address before the cell is bound, because binding is what sends the request. At
    // scale 2 the 250 x 130 map is asked for as 500 x 260 pixels.
    item->setGeoUrl(MessageTableItemGeo::mapUrl(52.520008, 13.404954, 2));
    auto cell = OVView::make<MessageTableCellGeoView>(plat::Rect(0, 0, 500, 150));
    cell->setItem(item);
    auto request = service_.waitForRequest("GET", "/maps/api/staticmap");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->rawQuery, "center=52.520008,13.404954&zoom=15&size=500x260&sensor=true");
    // The request reaching the server does not mean the answer is shown, so the cell needs a wait
    // of its own.
    ASSERT_TRUE(pumpUntil([&] { return cell->mapsShown() == 1; }));
    ASSERT_TRUE(cell->geoImageView()->image());
    // The view keeps its size in points; the doubled picture only adds pixels.
    EXPECT_EQ(cell->geoImageView()->frame().size, plat::Size(250, 130));
}

TEST_F(GeoCellTest, RepliesThatAreNoPictureOrTooLargeKeepThePreviousMap) {
    auto cell = OVView::make<MessageTableCellGeoView>(plat::Rect(0, 0, 500, 150));
    service_.reply("GET", "/maps/api/staticmap", testsupport::Reply::text(png(250, 130), "image/png"));
    cell->setItem(geoItem(1, 2));
    ASSERT_TRUE(pumpUntil([&] { return cell->mapsShown() == 1; }));
    const plat::ImagePtr first = cell->geoImageView()->image();
    struct Case {
        const char* name;
        testsupport::Reply reply;
    };
    std::string big = png(250, 130);
    // A valid PNG padded with zeros to one byte over the limit. Data after the end of a PNG does
    // not stop it from decoding, so only its size can rule it out.
    big.resize(MessageTableCellGeoView::kLargestMap + 1, '\0');
    for (const Case& c : {Case{"html", testsupport::Reply::text("<html>quota</html>", "text/html")},
                          Case{"over 2 MB", testsupport::Reply::text(big, "image/png")},
                          Case{"server error", testsupport::Reply::text("", "image/png", 500)}}) {
        // The server's list keeps growing over the cases, so the count is taken before binding and
        // the wait is for one more.
        const size_t asked = service_.requests().size();
        service_.reply("GET", "/maps/api/staticmap", c.reply);
        // Each case uses the same place, and a new request is expected every time: a refused reply
        // must not be kept as that place's map.
        cell->setItem(geoItem(3, 4));
        ASSERT_TRUE(pumpUntil([&] { return service_.requests().size() > asked; })) << c.name;
        // A refused reply gives no signal to wait for. The pause gives one that was wrongly
        // accepted time to show.
        testsupport::pumpFor(0.3);
        EXPECT_EQ(cell->mapsShown(), 1u) << c.name;
        EXPECT_EQ(cell->geoImageView()->image(), first) << c.name;
    }
}

}  // namespace gifgeotest
}  // namespace
}  // namespace chatuitest
