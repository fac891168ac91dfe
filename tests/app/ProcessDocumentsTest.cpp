// The documents browser in the built program, under its own X server, signed
// in as alice through kamailio and the test service: the account tab's
// "Document" row opens the browser on the service's document list, and a
// click on a row downloads the document into alice's Downloads folder and
// hands it to the desktop's file opener (a stand-in xdg-open on the PATH that
// records what it was given). With no documents the browser shows its empty
// list, white with the "no results" picture, where a blank grey window showed.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "ScreenPixels.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// Where the controls are, in points from the main window's top left (the
// tab strip along the left pane's bottom) and from the account screen's list.
constexpr int kDocumentRowY = 585;  // the "Document" row, the eighth of the list

std::string documentBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A one-page PDF with a line of text.
std::string onePagePdf() {
    const std::string stream = "BT /F1 24 Tf 72 700 Td (Plan for 2016) Tj ET";
    return "%PDF-1.4\n"
           "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
           "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
           "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
           "/Resources << /Font << /F1 5 0 R >> >> >> endobj\n"
           "4 0 obj << /Length " + std::to_string(stream.size()) + " >> stream\n" + stream + "\nendstream endobj\n"
           "5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\n"
           "trailer << /Root 1 0 R >>\n%%EOF\n";
}

// A stand-in for the desktop's opener: appends its argument to `record`.
fs::path standInOpener(const fs::path& folder, const fs::path& record) {
    fs::create_directories(folder);
    const fs::path script = folder / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

// The service's document list for alice: the organisation's documents given, none of her own or her groups'.
void replyDocuments(testsupport::TestService& service, plat::Value organisationDocuments) {
    service.reply("GET", "/php/GetAllDocuments/7881000001/92",
                  testsupport::Reply::json({{"response",
                                             {{"status", "ok"},
                                              {"documents",
                                               {{"orgDocuments", std::move(organisationDocuments)},
                                                {"userDocuments", plat::Value::array()},
                                                {"groupsDocuments", plat::Value::array()}}}}}}));
}

}  // namespace

// The account tab's "Document" row, clicked: the browser's window once it has the list.
class ProcessDocumentsTest : public ProcessTest {
protected:
    std::optional<std::array<int, 4>> openBrowser(AppRun& app, testsupport::TestService& service) {
        const auto main = windowGeometry();
        if (!main) return std::nullopt;
        clickAt((*main)[0] + kAccountTabX, (*main)[1] + (*main)[3] - kTabStripFromBottom);
        EXPECT_TRUE(app.waitForLog("account settings shown")) << app.log();
        shoot("process-documents-account-tab.png");
        clickAt((*main)[0] + 120, (*main)[1] + kDocumentRowY);
        EXPECT_TRUE(app.waitForLog("documentButton")) << app.log();
        EXPECT_TRUE(service.waitForRequest("GET", "/php/GetAllDocuments/7881000001/92", 20)) << app.log();
        // The browser's window, titled with the localised "Document".
        if (!waitFor([&] { return !windowGeometries("^Documents$").empty(); }, 20)) return std::nullopt;
        EXPECT_TRUE(app.waitForLog("result = ")) << app.log();
        return windowGeometries("^Documents$").front();
    }
};

TEST_F(ProcessDocumentsTest, DocumentRowOpensTheBrowserAndARowDownloadsAndOpensTheDocument) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    const std::string pdf = onePagePdf();
    replyDocuments(org.service, plat::Value::array({{{"filename", "reports/2016/plan.pdf"},
                                                     {"update_time", "2016-03-01 09:30"},
                                                     {"filesize", 1024}}}));
    org.service.reply("GET", "/web/reports/2016/plan.pdf", testsupport::Reply::text(pdf, "application/pdf"));
    const fs::path opened = home.dir / "opened.txt";
    standInOpener(home.dir / "bin", opened);
    const char* path = std::getenv("PATH");
    AppRun app(LUMORO_APP_PATH, {}, home, x.display(), {},
               {"PATH=" + (home.dir / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"),
                // $HOME/Downloads, not the test program's own.
                "XDG_DOWNLOAD_DIR=" + (home.dir / "Downloads").string()});
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    const auto shown = openBrowser(app, org.service);
    ASSERT_TRUE(shown) << app.log();
    const auto browser = *shown;
    const auto listed = shoot("process-documents-browser.png");
    ASSERT_TRUE(listed);

    clickAt(browser[0] + 150, browser[1] + 30);
    const fs::path downloaded = home.dir / "Downloads" / "plan.pdf";
    ASSERT_TRUE(waitFor([&] { return fs::exists(downloaded) && documentBytes(downloaded) == pdf; }, 20)) << app.log();
    const fs::path served = home.dir / "served.pdf";
    std::ofstream(served, std::ios::binary) << pdf;
    EXPECT_EQ(testsupport::runCommand("cmp '" + served.string() + "' '" + downloaded.string() + "'").status, 0);
    ASSERT_TRUE(waitFor([&] { return documentBytes(opened) == downloaded.string() + "\n"; }, 20))
        << documentBytes(opened) << app.log();
    app.stop();
}

TEST_F(ProcessDocumentsTest, TheDocumentsBrowserOfAnEmptyListShowsTheNoResultsPictureOnWhite) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    replyDocuments(org.service, plat::Value::array());
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    const auto opened = openBrowser(app, org.service);
    ASSERT_TRUE(opened) << app.log();
    const auto browser = *opened;
    ASSERT_TRUE(app.waitForLog("the documents list is empty")) << app.log();
    // The whole window, settled: white, with the "no results" picture in its middle and nothing else.
    const auto shot = shootSettled("process-documents-browser-empty.png");
    ASSERT_TRUE(shot);
    const ScreenRect inside{browser[0] + 2, browser[1] + 2, browser[2] - 4, browser[3] - 4};
    const plat::Color ground = shot->groundOf(inside);
    EXPECT_EQ(ground, plat::Color::white(1)) << ground.red * 255 << "," << ground.green * 255 << "," << ground.blue * 255;
    const ColourArea marked = areaOf(*shot, {inside.x, inside.y, inside.width, inside.height},
                                     [](double r, double g, double b) { return std::min({r, g, b}) < 200; });
    EXPECT_GT(marked.count, 1000) << "no picture";
    EXPECT_NEAR(marked.minX + marked.width() / 2.0, browser[0] + browser[2] / 2.0, 3);
    EXPECT_NEAR(marked.minY + marked.height() / 2.0, browser[1] + browser[3] / 2.0, 3);
    EXPECT_LT(marked.width(), 120) << "something besides the picture is drawn";
    EXPECT_EQ(app.stop(), 0) << app.log();
}

}  // namespace apptest
