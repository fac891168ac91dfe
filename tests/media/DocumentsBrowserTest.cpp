// The documents browser against the loopback test service: the rows of the
// document list, their icons and sizes, and a chosen row downloaded into the
// Downloads folder and handed to the file opener.

#include <gtest/gtest.h>

#include "ViewerFixture.h"
#include "media/browse/documentController.h"
#include "service/ServiceSettings.h"
#include "service/lumRestfulAPI.h"
#include "testsupport/TestService.h"

namespace viewertest {
namespace {

// Makes one entry of the service's list; the date is fixed because these tests look only at names
// and sizes. The size counts kilobytes and is a double, so fractions such as 1023.5 can be sent as
// well.
plat::Value document(const std::string& name, double size) {
    return {{"filename", name}, {"update_time", "2016-03-01"}, {"filesize", size}};
}

class DocumentsBrowserTest : public ::testing::Test {
protected:
    // Both roots must point at the loopback service before a browser is opened, as the list is
    // asked for below the first and the files are fetched below the second.
    DocumentsBrowserTest() {
        api.setMWebRoot(service.url("/php/"));
        api.setMDownloadUrlRoot(service.url("/web/"));
    }
    // Returns a browser that has already had its answer, so listReply() must come first. A refused
    // list counts as an answer too. The wait is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    std::shared_ptr<documentController> openBrowser() {
        documentController::Links links;
        links.api = &api;
        // The same id stands in the path that listReply() answers; another value here would ask
        // for a list nobody has prepared.
        links.callId = [] { return std::optional<std::string>("1001"); };
        links.downloads = [this] { return downloads.path(); };
        // Stands in for the file opener: it keeps the path and reports success, so `opened` shows
        // both how often and with what path a file was handed over.
        links.open = [this](const std::string& path) {
            opened.push_back(path);
            return true;
        };
        auto browser = OVViewController::make<documentController>(plat::Rect{0, 0, 600, 400}, links);
        // The view is asked for only for its effect; the reply awaited next follows from it.
        browser->view();
        EXPECT_TRUE(testsupport::pumpUntil([&] { return browser->replyCount() > 0; }));
        return browser;
    }
    // Sets the answer for the list request. A further call replaces it, which lets one test show
    // several lists, each to a new browser.
    void listReply(plat::Value documents, const std::string& status = "ok") {
        service.reply("GET", "/php/GetAllDocuments/1001/92",
                      testsupport::Reply::json({{"response", {{"status", status}, {"documents", documents}}}}));
    }

    // Members are destroyed in reverse order, so the service declared first outlives the client
    // that talks to it.
    testsupport::TestService service;
    lumRestfulAPI api;
    testsupport::TempDir downloads;
    std::vector<std::string> opened;
};

TEST_F(DocumentsBrowserTest, RowsListOrganisationThenUserThenGroupDocuments) {
    // The first name carries folders and the second is in capitals, while the sizes 1024 and
    // 1023.5 lie on both sides of the step from KB to M.
    listReply({{"orgDocuments", plat::Value::array({document("reports/2016/plan.pdf", 1024)})},
               {"userDocuments", plat::Value::array({document("PLAN.PDF", 1023.5)})},
               {"groupsDocuments",
                plat::Value::array({{{"name", "a"}, {"documents", plat::Value::array({document("g1.docx", 1)})}},
                                    {{"name", "b"}, {"documents", plat::Value::array({document("g2.txt", 2)})}}})}});
    auto browser = openBrowser();
    const auto& rows = browser->documentArray();
    // An ASSERT, since the rows are indexed below and a shorter list would be read past its end.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].mFileName, "plan.pdf");
    EXPECT_EQ(rows[0].mType, "Org document");
    EXPECT_EQ(rows[0].mFileIcon, "icon_file_type_pdf");
    // 1024 kilobytes are divided by 1024 and shown as 1.00 with the larger unit; 1023.5 stays just
    // below the step and keeps KB.
    EXPECT_EQ(rows[0].sizeText(), "1.00M");
    // The link keeps the whole listed path, although the shown name is only its last part.
    EXPECT_EQ(rows[0].mWebLinkUrl, service.url("/web/reports/2016/plan.pdf"));
    EXPECT_EQ(rows[1].mType, "User document");
    EXPECT_EQ(rows[1].mFileIcon, "icon_file_type_other") << "endings compare with case";
    EXPECT_EQ(rows[1].sizeText(), "1023.50KB");
    EXPECT_EQ(rows[2].mType, "Group document");
    // Groups are flattened in the order they were sent: the row of group "b" follows that of "a",
    // and neither group name appears as the type.
    EXPECT_EQ(rows[3].mType, "Group document");
    EXPECT_EQ(rows[3].mFileName, "g2.txt");
    EXPECT_EQ(browser->tableView()->numberOfRows(), 4u);
    EXPECT_TRUE(browser->emptyImageView()->isHidden()) << "a list with rows shows no empty picture";
    EXPECT_TRUE(service.waitForRequest("GET", "/php/GetAllDocuments/1001/92"));
}

// An empty list (or one without any of the arrays) shows its white ground
// with the "no results" picture in the middle; a reply that is not "ok", or
// none, leaves the picture out, as nothing was listed.
TEST_F(DocumentsBrowserTest, AnEmptyListShowsTheNoResultsPictureOnItsWhiteGround) {
    struct Case {
        const char* name;
        plat::Value documents;
        std::string status;
        // Whether the picture should be visible, the opposite of isHidden().
        bool picture;
    };
    const Case cases[] = {
        {"three empty arrays", {{"orgDocuments", plat::Value::array()}, {"userDocuments", plat::Value::array()},
                                {"groupsDocuments", plat::Value::array()}}, "ok", true},
        {"no arrays", plat::Value::object(), "ok", true},
        {"refused", plat::Value::object(), "error", false},
    };
    for (const Case& c : cases) {
        listReply(c.documents, c.status);
        auto browser = openBrowser();
        EXPECT_EQ(browser->tableView()->numberOfRows(), 0u) << c.name;
        EXPECT_EQ(browser->view()->backgroundColor(), std::optional(plat::Color::white(1))) << c.name;
        EXPECT_EQ(browser->emptyImageView()->isHidden(), !c.picture) << c.name;
        // The picture is set even where it stays hidden, so the refused case must pass this check
        // too.
        ASSERT_TRUE(browser->emptyImageView()->image()) << c.name;
        // The browser is opened in a 600 by 400 frame, which puts the middle at 300, 200.
        EXPECT_EQ(browser->emptyImageView()->frame().midX(), 300) << c.name;
        EXPECT_EQ(browser->emptyImageView()->frame().midY(), 200) << c.name;
    }
}

TEST_F(DocumentsBrowserTest, IconsFollowTheNameEnding) {
    // Long and short forms share an icon, as "doc" and "docx" do. The last two are the edge cases:
    // an ending in capitals is not recognised, and a name that is just "pdf" has no ending at all.
    const std::pair<const char*, const char*> cases[] = {
        {"a.txt", "icon_file_type_txt"},   {"a.doc", "icon_file_type_doc"},  {"a.docx", "icon_file_type_doc"},
        {"a.pdf", "icon_file_type_pdf"},   {"a.pptx", "icon_file_type_ppt"}, {"a.xlsx", "icon_file_type_xls"},
        {"a.jpeg", "icon_file_type_image"}, {"a.mp3", "icon_file_type_voice"}, {"a.mp4", "icon_file_type_video"},
        {"a.zip", "icon_file_type_zip"},   {"a.JPG", "icon_file_type_other"}, {"pdf", "icon_file_type_other"},
    };
    for (const auto& [name, icon] : cases) EXPECT_EQ(documentController::getFileIcon(name), icon) << name;
}

TEST_F(DocumentsBrowserTest, AChosenRowIsDownloadedUnderItsBareNameAndOpened) {
    listReply({{"orgDocuments", plat::Value::array({document("reports/2016/plan.pdf", 1)})}});
    // The file is served at the web root followed by the path from the list, folders included.
    service.reply("GET", "/web/reports/2016/plan.pdf", testsupport::Reply::text("%PDF-1.4 plan", "application/pdf"));
    auto browser = openBrowser();
    ASSERT_EQ(browser->documentArray().size(), 1u);
    browser->tableView()->selectRow(0);
    // The opener is called only after the download has ended, so this one wait covers both steps.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return opened.size() == 1; }));
    // The folders "reports/2016" are dropped: the file lies directly in the Downloads folder.
    EXPECT_EQ(opened[0], (downloads / "plan.pdf").string());
    EXPECT_EQ(readBytes(downloads / "plan.pdf"), "%PDF-1.4 plan");
    // The same row again downloads again, to the same place.
    browser->tableView()->selectRow(0);
    // Waiting for a second entry proves that the choice led to another opening and not just to the
    // first one being seen again.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened[1], opened[0]);
}

TEST_F(DocumentsBrowserTest, BadRepliesAndNamesLeaveTheTableAndTheFolderAlone) {
    // Each array is wrong in its own way: text in place of a list, a number among documents, a
    // group that is text, and a group whose documents are an object. The three names end in "..",
    // in ".." written with percent signs, and in a name with a zero byte, whose length is passed
    // because a C string would stop there.
    listReply({{"orgDocuments", "not a list"},
               {"userDocuments", plat::Value::array({42, document("a/..", 1), document("x/%2e%2e", 1),
                                                     document(std::string("n\0ul.pdf", 7), 1)})},
               {"groupsDocuments", plat::Value::array({"no group", {{"documents", {{"k", 1}}}}})}});
    service.reply("GET", "/web/missing.pdf", testsupport::Reply::json({{"error", "gone"}}, 404));
    auto browser = openBrowser();
    const auto& rows = browser->documentArray();
    // The three oddly named documents do become rows; their names are refused only when a download
    // is tried.
    ASSERT_EQ(rows.size(), 3u) << "a number is no document";
    for (size_t row = 0; row < rows.size(); ++row) {
        // The outer optional tells whether the completion ran, the inner one whether it brought a
        // path. With a single optional, a failure could not be told from no answer yet.
        std::optional<std::optional<fs::path>> result;
        browser->openDocument(row, [&](std::optional<fs::path> path) { result = path; });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return result.has_value(); }));
        EXPECT_FALSE(*result) << rows[row].mWebLinkUrl;
    }
    // Checked after all three attempts, so an entry left by any of them would show.
    EXPECT_TRUE(fs::is_empty(downloads.path()));
    EXPECT_TRUE(opened.empty());

    // A failed download leaves an existing file of that name as it was.
    writeFile(downloads / "missing.pdf", "kept");
    listReply({{"orgDocuments", plat::Value::array({document("missing.pdf", 1)})}});
    auto second = openBrowser();
    std::optional<std::optional<fs::path>> result;
    second->openDocument(0, [&](std::optional<fs::path> path) { result = path; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(readBytes(downloads / "missing.pdf"), "kept");
    // Exactly one entry means that the failed download left no partial file beside the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(downloads.path()), fs::directory_iterator()), 1);

    // A reply that is not "ok" keeps the rows shown.
    listReply(plat::Value::object(), "error");
    // This browser is new and had no rows before, so after a refused list it must still have none.
    auto third = openBrowser();
    EXPECT_TRUE(third->documentArray().empty());
}

}  // namespace
}  // namespace viewertest
