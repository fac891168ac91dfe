// The viewer's shared preview window on an X server of its own: a PNG, a
// PDF's first page and a video's first frame show; a click in the preview
// area pages once, one in its top band does not, a double click pages twice;
// Copy leaves the file's URL on the clipboard for other programs (xclip);
// Save to Downloads writes the bare name and never replaces a file.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ViewerFixture.h"
#include "platform/ui/Image.h"
#include "testsupport/FfmpegProcess.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/LineProcess.h"
#include "testsupport/Xvfb.h"

namespace viewertest {
namespace {

using testsupport::runCommand;

bool onPath(const std::string& tool) { return runCommand("command -v " + tool + " >/dev/null 2>&1").status == 0; }

std::string onePagePdf() {
    const std::string stream = "BT /F1 24 Tf 72 700 Td (First page) Tj ET";
    return "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
           "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
           "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
           "/Resources << /Font << /F1 5 0 R >> >> >> endobj\n"
           "4 0 obj << /Length " + std::to_string(stream.size()) + " >> stream\n" + stream + "\nendstream endobj\n"
           "5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
}

class PreviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::Xvfb::available() || !onPath("xdotool") || !onPath("xclip") ||
            !testsupport::FfmpegProcess::available())
            GTEST_SKIP() << "Xvfb, xdotool, xclip or ffmpeg is not installed";
        ASSERT_TRUE(x.start()) << x.error();
        ASSERT_TRUE(plat::Image::filled({400, 300}, plat::Color::rgb255(0, 0, 255))->writePNG(files / "blue.png"));
        writeFile(files / "doc.pdf", onePagePdf());
        testsupport::FfmpegProcess ffmpeg;
        ASSERT_TRUE(ffmpeg.start({"-f", "lavfi", "-i", "color=c=red:s=320x240:d=1", "-c:v", "mpeg4", "-pix_fmt",
                                  "yuv420p", (files / "red.mp4").string()}))
            << ffmpeg.error();
        ASSERT_TRUE(ffmpeg.waitForExit(30)) << ffmpeg.output();
        ASSERT_TRUE(probe.start(LUMORO_PREVIEW_PROBE,
                                {(files / "blue.png").string(), (files / "doc.pdf").string(), (files / "red.mp4").string()},
                                x.qtEnvironment({"XDG_DOWNLOAD_DIR=" + downloads.path().string()})))
            << probe.error();
        // A fresh HOME: the first start builds its font cache, which can take a while.
        const std::string ready = waitFor("READY", 60);
        std::string said;
        for (const auto& line : probe.lines()) said += line + "\n";
        ASSERT_FALSE(ready.empty()) << "the window did not show:\n" << said << probe.log();
        std::sscanf(ready.c_str(), "READY %d %d %d %d", &left, &top, &width, &height);
    }
    // The next line from `from` on that starts with `prefix`.
    std::string waitFor(const std::string& prefix, double seconds = 15) {
        const std::string line =
            probe.waitForLine([&](const std::string& l) { return l.rfind(prefix, 0) == 0; }, seconds, seen);
        if (!line.empty()) seen = indexOf(line) + 1;
        return line;
    }
    size_t indexOf(const std::string& line) const {
        const auto lines = probe.lines();
        for (size_t i = seen; i < lines.size(); ++i)
            if (lines[i] == line) return i;
        return lines.size();
    }
    // A point of the preview area, from its centre; `fromTop` puts it that far below the area's top.
    void click(int fromTop = -1, const std::string& how = "click 1") {
        const int px = left + width / 2;
        const int py = fromTop < 0 ? top + (height - 44) / 2 : top + fromTop;
        runCommand(x.env() + "xdotool mousemove " + std::to_string(px) + " " + std::to_string(py) + " " + how);
    }
    plat::Color centre(const std::string& shot) {
        const std::filesystem::path folder = std::filesystem::path(LUMORO_BINARY_DIR) / "tests/media/screens";
        std::filesystem::create_directories(folder);
        const std::string file = (folder / shot).string();
        if (!x.screenshot(file)) return {};
        auto image = plat::Image::fromFile(file);
        if (!image) return {};
        return image->pixelFromTop(left + width / 2, top + (height - 44) / 2);
    }
    // The centre once a screenshot shows what `shown` expects: the probe names a
    // page before the X server has its frame, which a loaded machine shows late.
    plat::Color centreOnce(const std::string& shot, const std::function<bool(const plat::Color&)>& shown) {
        plat::Color colour;
        testsupport::waitFor([&] { return shown(colour = centre(shot)); }, 15);
        return colour;
    }

    testsupport::Xvfb x;
    testsupport::TempDir files;
    testsupport::TempDir downloads;
    testsupport::LineProcess probe;
    size_t seen = 0;
    int left = 0, top = 0, width = 0, height = 0;
};

TEST_F(PreviewWindowTest, PicturesPdfPagesAndVideoFramesShowAndClicksPageOnce) {
    ASSERT_EQ(waitFor("SHOWING 0 picture"), "SHOWING 0 picture 400x300");
    plat::Color blue = centreOnce("preview-png.png", [](const plat::Color& c) { return c.blue > 0.9; });
    EXPECT_GT(blue.blue, 0.9);
    EXPECT_LT(blue.red, 0.1);

    click();
    ASSERT_FALSE(waitFor("SHOWING 1 picture").empty()) << "a click in the area pages";
    plat::Color page = centreOnce("preview-pdf.png", [](const plat::Color& c) { return c.red + c.green + c.blue > 2.7; });
    EXPECT_GT(page.red + page.green + page.blue, 2.7) << "the PDF's first page is white";

    click(10);  // the top band: no paging
    click();
    const std::string third = waitFor("SHOWING");
    EXPECT_EQ(third.rfind("SHOWING 2 picture", 0), 0u) << third;
    plat::Color red = centreOnce("preview-video.png", [](const plat::Color& c) { return c.red > 0.8; });
    EXPECT_GT(red.red, 0.8);
    EXPECT_LT(red.green, 0.2);

    click(-1, "click --repeat 2 --delay 60 1");
    EXPECT_EQ(waitFor("SHOWING").rfind("SHOWING 0", 0), 0u);
    EXPECT_EQ(waitFor("SHOWING").rfind("SHOWING 1", 0), 0u) << "each click of a double click pages";
}

TEST_F(PreviewWindowTest, CopyLeavesTheFileUrlOnTheClipboardAndSavingNeverReplaces) {
    ASSERT_FALSE(waitFor("SHOWING 0").empty());
    click();
    ASSERT_FALSE(waitFor("SHOWING 1").empty());
    runCommand(x.env() + "xdotool key ctrl+c");
    const std::string url = "file://" + (files / "doc.pdf").string();
    std::string pasted;
    EXPECT_TRUE(testsupport::waitFor([&] {
        pasted = runCommand(x.env() + "xclip -o -selection clipboard -t text/uri-list 2>/dev/null").output;
        return pasted.find(url) != std::string::npos;
    }, 15)) << pasted;

    probe.send("downloads");
    EXPECT_EQ(waitFor("SAVED"), "SAVED " + (downloads / "doc.pdf").string());
    EXPECT_EQ(readBytes(downloads / "doc.pdf"), onePagePdf());
    writeFile(downloads / "doc.pdf", "mine");
    probe.send("downloads");
    EXPECT_EQ(waitFor("NOT SAVED"), "NOT SAVED");
    EXPECT_EQ(readBytes(downloads / "doc.pdf"), "mine");
}

}  // namespace
}  // namespace viewertest
