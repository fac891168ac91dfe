// Damaged files and records reaching the viewer: an empty preview or a
// record left out, never a crash.

#include <gtest/gtest.h>

#include "ViewerFixture.h"
#include "media/viewer/OVMediaController.h"
#include "media/viewer/OVPreviewPhotoItem.h"
#include "media/viewer/PreviewFrames.h"
#include "platform/core/Log.h"
#include "platform/ui/PreviewPanel.h"

namespace viewertest {
namespace {

TEST(BadMediaInputTest, DamagedPicturesPdfsAndVideosGiveNoPicture) {
    testsupport::TempDir dir;
    // Entries with zero bytes give their length: built from a plain literal, a string would end at
    // the first zero. "nul.pdf" is five characters and four zeros, nine bytes in all.
    const std::pair<const char*, std::string> files[] = {
        {"empty.png", ""},
        {"noise.png", std::string("\x89PNG\r\n\x1a\n\x01\x02\x03", 11)},
        {"cut.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R"},
        {"nul.pdf", std::string("%PDF-\0\0\0\0", 9)},
        {"noise.mp4", std::string(4096, '\x07')},
        {"header.mp4", std::string("\0\0\0\x18" "ftypmp42", 12)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        writeFile(dir / name, bytes);
        // A new capture for each file ties the message to this file and not to an earlier one.
        plat::log::Capture log;
        EXPECT_FALSE(plat::PreviewPanel::readPicture(dir / name, {400, 300}));
        EXPECT_TRUE(log.contains("preview not readable")) << log.joined();
        // Pictures and PDFs are handed to the video reader too, which must refuse them as it does
        // damaged videos.
        EXPECT_FALSE(PreviewFrames::firstVideoFrame(dir / name));
    }
    EXPECT_FALSE(plat::PreviewPanel::readPicture(dir / "missing.png", {400, 300}));
    // A text file shows as a page of its text; one cut inside a character still does.
    writeFile(dir / "notes.txt", "Notes for the walk\nBring water.\n");
    // The two-byte character starts at offset 65535, so a read of 64 * 1024 bytes ends between its
    // halves.
    writeFile(dir / "cut.txt", std::string(64 * 1024 - 1, 'a') + "\xC3\xA9");
    for (const char* text : {"notes.txt", "cut.txt"}) {
        const auto page = plat::PreviewPanel::readPicture(dir / text, {400, 300});
        ASSERT_TRUE(page) << text;
        EXPECT_EQ(page->pixelWidth(), 400) << text;
    }
    EXPECT_FALSE(PreviewFrames::firstVideoFrame(dir / "missing.mp4"));
}

TEST(BadMediaInputTest, RecordsWithoutMediaAreLeftOutAndDamagedFilesShowEmpty) {
    OVMediaController viewer;
    // The four records lack media in different ways: an empty object, a message with null media,
    // an empty photo, and a message whose media is of the empty kind.
    EXPECT_FALSE(viewer.convert(PreviewObject{}));
    EXPECT_FALSE(viewer.convert(PreviewObject::initWithMsdId(1, messageWith(1, nullptr), 5)));
    EXPECT_FALSE(viewer.convert(PreviewObject::initWithMsdId(1, TL_photoEmpty::create(1), 5)));
    EXPECT_FALSE(viewer.convert(PreviewObject::initWithMsdId(1, messageWith(1, TL_messageMediaEmpty::create()), 5)));

    testsupport::TempDir dir;
    writeFile(dir / "broken.mp4", std::string(512, 'x'));
    writeFile(dir / "broken.png", "not a picture");
    // The video is added first and has index 0, so nextItem moves on to the broken picture at
    // index 1.
    viewer.addVideo(dir / "broken.mp4");
    viewer.addItem(dir / "broken.png");
    viewer.show(nullptr);
    auto& panel = plat::PreviewPanel::sharedPreviewPanel();
    EXPECT_EQ(panel.shows(), plat::PreviewShows::Title) << "the video's title over an empty preview";
    EXPECT_FALSE(viewer.previewItemAt(0).path);
    viewer.nextItem();
    EXPECT_EQ(panel.currentPreviewItemIndex(), 1);
    EXPECT_FALSE(panel.shownPicture());
    // The panel is shared by the process, so it is closed for the tests that follow.
    panel.orderOut();
}

}  // namespace
}  // namespace viewertest
