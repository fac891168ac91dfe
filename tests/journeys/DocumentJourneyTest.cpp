// A document between two signed-in clients: alice picks a PDF of about a
// megabyte with the composer's attach button; the service takes the
// document message and bob's client, signed in on a screen of its own,
// saves the document in his documents folder. His conversation shows it
// with its size, and its Open link shows it in the program's own viewer,
// which opens the same bytes alice sent.

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "ErrorButton.h"
#include "JourneyFixture.h"
#include "LinkLines.h"
#include "PushedFiles.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// A one-page PDF ("Walk plan" on a blue band) carrying `padding` random
// bytes in a stream of its own, with a correct cross-reference table.
std::string pdfOfAbout(size_t padding) {
    std::mt19937 random(93);
    std::string noise(padding, '\0');
    for (char& byte : noise) byte = char(random() & 0xff);
    const std::string page = "0 0 1 rg 50 600 500 120 re f BT /F1 48 Tf 80 640 Td (Walk plan) Tj ET";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
        "<< /Length " + std::to_string(page.size()) + " >>\nstream\n" + page + "\nendstream",
        "<< /Length " + std::to_string(noise.size()) + " >>\nstream\n" + noise + "\nendstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

std::string focusedWindowName(const testsupport::Xvfb& screen) {
    std::string out = testsupport::runCommand(screen.env() + "xdotool getwindowfocus getwindowname 2>/dev/null").output;
    return out.substr(0, out.find('\n'));
}

TEST_F(JourneyTest, APdfAliceSendsIsSavedInBobsDocumentsFolderAndOpensWithTheSameBytes) {
    testsupport::ChatService& chat = org.chat();
    const auto aliceHome = homeFor();
    const fs::path pdf = aliceHome->dir / "walk-plan.pdf";
    std::ofstream(pdf, std::ios::binary) << pdfOfAbout(1000000);
    const std::string sent = sha256Of(pdf);

    UserScreen bobScreen;
    ASSERT_TRUE(bobScreen.start()) << bobScreen.error();
    const auto bobHome = homeFor();
    AppRun bob(LUMORO_APP_PATH, {}, *bobHome, bobScreen.display());
    ASSERT_NO_FATAL_FAILURE(signInOn(bobScreen, bob, kBob));

    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
    ASSERT_NO_FATAL_FAILURE(signIn(alice, kAlice));
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, alice, window));

    ASSERT_NO_FATAL_FAILURE(attachThroughTheChooser(alice, window, pdf));

    // The service takes the message: alice stores it as sent, bob saves the document.
    ASSERT_TRUE(bob.waitForLog("is saved as ", 60)) << alice.log() << bob.log();
    EXPECT_EQ(alice.log().find("the service did not take the document message"), std::string::npos) << alice.log();
    EXPECT_TRUE(waitFor([&] {
        return storeQuery(*aliceHome, "select count(*) from MessagesTab where Message_Type = 3 and Partner_Contact = '" +
                                          kBob.phone + "'") == "1";
    }, 20)) << storeQuery(*aliceHome, "select ID, Message_Type, Partner_Contact from MessagesTab");
    const fs::path saved = bobHome->dir / "Downloads" / "walk-plan.pdf";
    ASSERT_TRUE(fs::exists(saved)) << bob.log();
    EXPECT_EQ(sha256Of(saved), sent);
    EXPECT_TRUE(waitFor([&] {
        return storeQuery(*bobHome, "select count(*) from MessagesTab where Message_Type = 3 and Partner_Contact = '" +
                                        kAlice.phone + "'") == "1";
    }, 20)) << storeQuery(*bobHome, "select ID, Message_Type, Partner_Contact from MessagesTab");
    shoot("journey-document-alice.png");

    // Bob opens alice's conversation from his list; its document row has its
    // name and size, and the Open link shows the document in the viewer.
    auto onBob = [&](const std::string& arguments) { testsupport::runCommand(bobScreen.env() + "xdotool " + arguments); };
    std::optional<std::array<int, 4>> bobWindow;
    ASSERT_TRUE(waitFor([&] {
        return (bobWindow = mainWindowOn(bobScreen)).has_value();
    }, 15));
    ASSERT_TRUE(openConversationOn(bobScreen, bob, *bobWindow, kAlice.phone)) << bob.log();
    const fs::path shot = screenshotFolder() / "journey-document-bob.png";
    LinkLine links, previous;
    ASSERT_TRUE(waitFor([&] {
        if (!bobScreen.screenshot(shot)) return false;
        const auto screen = ScreenPixels::load(shot.string());
        if (!screen) return false;
        previous = links;
        links = lowestLinkLine(*screen, *bobWindow);
        return links.firstGroupRight > links.left && links.y == previous.y && links.left == previous.left;
    }, 30)) << bob.log();
    // The row's name and size texts come from the message: the name and the size in millions of bytes.
    EXPECT_EQ(storedTextsWith(*bobHome, kAlice.phone),
              std::vector<std::string>{"E-FILE-SIZE:1.00M E-FILE-PATH:walk-plan.pdf"});
    ASSERT_TRUE(waitFor([&] {
        onBob("mousemove " + std::to_string((links.left + links.firstGroupRight) / 2) + " " + std::to_string(links.y) +
              " click 1");
        return bob.waitForLog("the media viewer opens ", 3);
    }, 20)) << bob.log();
    std::smatch shown;
    const std::string log = bob.log();
    ASSERT_TRUE(std::regex_search(log, shown, std::regex("the media viewer opens ([^\n]+)"))) << log;
    EXPECT_EQ(fs::path(shown[1].str()), saved);
    EXPECT_EQ(sha256Of(shown[1].str()), sent);
    ASSERT_TRUE(waitFor([&] { return focusedWindowName(bobScreen) == "Preview"; }, 20)) << bob.log();
    ASSERT_TRUE(bobScreen.screenshot(screenshotFolder() / "journey-document-viewer.png"));

    // The keyboard comes back to alice's main window with a click into the composer.
    ASSERT_TRUE(waitFor([&] {
        clickAt(window[0] + window[2] * 65 / 100, window[1] + window[3] - 29);
        return waitForKeyboardFocus(2);
    }, 20));
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
    EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
}

// A group conversation of alice's whose group the service does not know
// (bob's text in it pushed to her as the chat service pushes group posts).
std::string pushedGroupText(const std::string& group, const std::string& words, const std::string& localId) {
    plat::Value frame = plat::readJson(pushedText(kBob.phone, group, words, localId)).value();
    frame["message"]["type"] = "group";
    frame["message"]["to_uuid"] = group;
    return plat::writeJson(frame);
}

// Alice's document to bob while the organisation takes her token as a
// wrong one (401): not stored as sent, its row shows the error button, and
// the button's alert says the message was not sent. Then a group the
// service does not know: its conversation is listed under the client's
// own name for an unnamed group.
TEST_F(JourneyTest, ARefusedDocumentShowsTheSendErrorAndAnUnknownGroupTheClientsOwnName) {
    testsupport::ChatService& chat = org.chat();
    const auto aliceHome = homeFor();
    const fs::path pdf = aliceHome->dir / "refused.pdf";
    std::ofstream(pdf, std::ios::binary) << pdfOfAbout(2000);
    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
    ASSERT_NO_FATAL_FAILURE(signIn(alice, kAlice));
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, alice, window));

    org.organisation->refuseTokenOf(kAlice.phone);
    ASSERT_NO_FATAL_FAILURE(attachThroughTheChooser(alice, window, pdf));
    ASSERT_TRUE(alice.waitForLog("the service did not take the document message", 60)) << alice.log();
    EXPECT_EQ(org.service.requestsTo("POST", "/php/ConferenceMessage").size(), 1u);
    EXPECT_EQ(storeQuery(*aliceHome, "select count(*) from MessagesTab where Message_Type = 3"), "0");
    // The row settles with its error button; a click on it brings the send-error alert.
    std::optional<std::pair<int, int>> button, previous;
    ASSERT_TRUE(waitFor([&] {
        previous = button;
        const auto shot = shoot("journey-document-refused.png");
        button = shot ? errorButtonIn(*shot, window) : std::nullopt;
        return button.has_value() && button == previous;
    }, 20)) << "no error button on screen\n" << alice.log();
    ASSERT_TRUE(waitFor([&] {
        clickAt(button->first, button->second);
        return alice.waitForLog("the send-error alert is shown", 4);
    }, 20)) << alice.log();
    std::optional<std::array<int, 4>> alert;
    ASSERT_TRUE(waitFor([&] { return (alert = windowGeometry("^The message was not sent$")).has_value(); }, 20));
    ASSERT_TRUE(shoot("journey-document-refused-alert.png"));
    // "Ignore", the first button of the alert's bottom row, leaves the row as it is.
    clickAt((*alert)[0] + 176, (*alert)[1] + (*alert)[3] - 32);
    ASSERT_TRUE(waitFor([&] { return windowGeometries("^The message was not sent$").empty(); }, 20)) << alice.log();

    const std::string unknownGroup = "0000000000000000000000000000dead";
    ASSERT_TRUE(chat.push(kAlice.phone, pushedGroupText(unknownGroup, "in a group gone", "bob-gone")));
    ASSERT_TRUE(alice.waitForLog("the dialog row of group " + unknownGroup + " is named \"群聊\"", 20)) << alice.log();
    ASSERT_TRUE(openConversation(alice, window, unknownGroup)) << alice.log();
    EXPECT_TRUE(alice.waitForLog("the group's record has no name: the title reads as an unnamed group's", 20)) << alice.log();
    ASSERT_TRUE(shootSettled("journey-unknown-group.png"));
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

// Red text of a document cell whose download failed, on that screen's shot.
int failedTextPixels(const ScreenPixels& screen, const std::array<int, 4>& window) {
    int count = 0;
    for (int y = window[1] + 100; y < std::min(screen.height(), window[1] + window[3] - 60); ++y)
        for (int x = window[0] + 300; x < window[0] + window[2] - 10; ++x) {
            const plat::Color c = screen.at(x, y);
            if (c.red * 255 > 170 && c.green * 255 < 80 && c.blue * 255 < 90) ++count;
        }
    return count;
}

// Documents past the 16 MB of a service reply, as bob sends them to alice,
// who chose 50 MB as her automatic downloads' limit: a 20 MB one arrives by
// itself, whole; a 60 MB one waits in its cell until alice clicks its
// "Download", then arrives whole; one the file store does not give says so
// in its cell, and its "Download" tries again.
TEST_F(JourneyTest, DocumentsPastSixteenMegabytesArriveWholeByThemselvesOrWhenDownloadIsClicked) {
    const auto aliceHome = homeFor(), bobHome = homeFor();
    const fs::path twenty = bobHome->dir / "route-20.pdf", sixty = bobHome->dir / "maps-60.pdf";
    std::ofstream(twenty, std::ios::binary) << pdfOfAbout(20000000);
    std::ofstream(sixty, std::ios::binary) << pdfOfAbout(60000000);
    const fs::path received = aliceHome->dir / "Downloads";

    // Alice chooses the 50 MB limit here first; then she runs on a screen of her own.
    {
        AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
        ASSERT_NO_FATAL_FAILURE(signIn(alice, kAlice));
        ASSERT_NO_FATAL_FAILURE(chooseDownloadLimitInSettings(alice, *aliceHome, 1, 52428800));
        shoot("journey-large-documents-limit.png");
        EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
    }
    UserScreen aliceScreen;
    ASSERT_TRUE(aliceScreen.start()) << aliceScreen.error();
    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, aliceScreen.display());
    ASSERT_TRUE(alice.waitForLog("getOfflineMessage successful", 60)) << alice.log();
    AppRun bob(LUMORO_APP_PATH, {}, *bobHome, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(bob, kBob, window));
    ASSERT_TRUE(openFromContactsOn(x, bob, window, kAlice.phone)) << bob.log();

    ASSERT_NO_FATAL_FAILURE(attachThroughTheChooser(bob, window, twenty));
    ASSERT_TRUE(alice.waitForLog("is saved as " + (received / twenty.filename()).string(), 120))
        << bob.log() << alice.log();
    EXPECT_EQ(sha256Of(received / twenty.filename()), sha256Of(twenty));

    const std::string waits = "waits for the user's Download";
    ASSERT_NO_FATAL_FAILURE(attachThroughTheChooser(bob, window, sixty));
    ASSERT_TRUE(alice.waitForLog(waits, 120)) << bob.log() << alice.log();
    EXPECT_FALSE(fs::exists(received / sixty.filename()));

    // Her cell of it offers "Download" (the lowest link, a single one); a click fetches it.
    const auto aliceWindow = mainWindowOn(aliceScreen);
    ASSERT_TRUE(aliceWindow);
    ASSERT_TRUE(openConversationOn(aliceScreen, alice, *aliceWindow, kBob.phone)) << alice.log();
    auto lowestLink = [&](const std::string& shotName) {
        const fs::path shot = screenshotFolder() / shotName;
        LinkLine line, previous;
        waitFor([&] {
            if (!aliceScreen.screenshot(shot)) return false;
            const auto pixels = ScreenPixels::load(shot);
            if (!pixels) return false;
            previous = line;
            line = lowestLinkLine(*pixels, *aliceWindow);
            return line.left > 0 && line.y == previous.y && line.left == previous.left;
        }, 30);
        return line;
    };
    auto clickDownload = [&](const LinkLine& line) {
        const size_t clicked = testsupport::occurrences(alice.log(), "the document cell's Download is clicked");
        return waitFor([&] {
            testsupport::runCommand(aliceScreen.env() + "xdotool mousemove " + std::to_string((line.left + line.right) / 2) +
                                    " " + std::to_string(line.y) + " click 1");
            return waitFor([&] {
                return testsupport::occurrences(alice.log(), "the document cell's Download is clicked") > clicked;
            }, 3);
        }, 20);
    };
    LinkLine download = lowestLink("journey-large-documents-waiting.png");
    ASSERT_GT(download.left, 0) << alice.log();
    EXPECT_FALSE(opensAndShowsInFolder(download)) << "the waiting document offers Open";
    ASSERT_TRUE(clickDownload(download)) << alice.log();
    ASSERT_TRUE(alice.waitForLog("is saved as " + (received / sixty.filename()).string(), 120)) << alice.log();
    EXPECT_EQ(sha256Of(received / sixty.filename()), sha256Of(sixty));
    EXPECT_TRUE(opensAndShowsInFolder(lowestLink("journey-large-documents-arrived.png"))) << alice.log();

    // One the file store does not give: its cell says so in red, and "Download" tries again.
    const std::string remote = "file_gone.pdf", document = pdfOfAbout(3000);
    testsupport::ChatService& chat = org.chat();
    ASSERT_TRUE(chat.push(kAlice.phone, pushedFromBob(fileMessage(3, "E-FILE-SIZE:3.33KB E-FILE-PATH:gone.pdf", remote),
                                                      "bob-gone", 1900000000000)));
    ASSERT_TRUE(alice.waitForLog("the document cell tells its download failed", 60)) << alice.log();
    const fs::path failedShot = screenshotFolder() / "journey-large-documents-failed.png";
    EXPECT_TRUE(waitFor([&] {
        if (!aliceScreen.screenshot(failedShot)) return false;
        const auto pixels = ScreenPixels::load(failedShot);
        return pixels && failedTextPixels(*pixels, *aliceWindow) > 40;
    }, 20)) << "the failed download is not told in its cell";
    // With no notification service the program's own window tells it too; its OK takes it away.
    const auto noticeShown = [&] { return !shownWindowIds(aliceScreen, "--name '^Document not saved$'").empty(); };
    ASSERT_TRUE(waitFor(noticeShown, 20)) << alice.log();
    EXPECT_TRUE(waitFor([&] {
        if (const auto ids = shownWindowIds(aliceScreen, "--name '^Document not saved$'"); !ids.empty()) {
            aliceScreen.wm.activate(ids.front());
            testsupport::runCommand(aliceScreen.env() + "xdotool windowfocus --sync " + ids.front() + " key Return");
        }
        return waitFor([&] { return !noticeShown(); }, 2);
    }, 20)) << alice.log();
    ASSERT_TRUE(storeSealedDocument(*org.organisation, remote, kBob.phone, document));
    ASSERT_TRUE(clickDownload(lowestLink("journey-large-documents-failed-link.png"))) << alice.log();
    ASSERT_TRUE(alice.waitForLog("is saved as " + (received / "gone.pdf").string(), 60)) << alice.log();
    EXPECT_EQ(testsupport::readFile(received / "gone.pdf"), document);

    EXPECT_EQ(quitWithCtrlQ(bob), 0) << bob.log();
    EXPECT_EQ(alice.stop(SIGTERM), 0) << alice.log();
}

// The size a document's message gives it: kilobytes with their fraction.
std::string sizeTextOf(const fs::path& file) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2fKB", double(fs::file_size(file)) / 1e3);
    return text;
}

// F5 as its users walk it: alice and bob each choose a documents folder in
// the settings window, then send each other a PDF and a text file.
class DocumentsBothWaysTest : public JourneyTest {
protected:
    // The folder chosen in the settings window, which the window manager then closes.
    void chooseDocumentsFolder(AppRun& app, const Home& home, const fs::path& folder) {
        ASSERT_NO_FATAL_FAILURE(chooseDocumentsFolderInSettings(app, home, folder, "journey-f5-" + folder.filename().string()));
        // Closed by the window manager, as from its title bar.
        const auto ids = shownWindowIds(x, "--name '^Preferences$'");
        ASSERT_FALSE(ids.empty());
        ASSERT_TRUE(wm.close(ids.front()));
        ASSERT_TRUE(waitFor([&] { return windowGeometries("^Preferences$").empty(); }, 15)) << "the settings window stays";
    }

    // The document rows' link lines that offer "Open" and "Show in folder",
    // once there are `count` of them and the list stands still (the lowest first).
    std::vector<LinkLine> openableRows(testsupport::Xvfb& screen, const std::array<int, 4>& window, size_t count,
                                       const std::string& shotName) {
        const fs::path shot = screenshotFolder() / shotName;
        std::vector<LinkLine> lines, previous;
        auto same = [](const std::vector<LinkLine>& a, const std::vector<LinkLine>& b) {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i].y != b[i].y || a[i].left != b[i].left) return false;
            return true;
        };
        waitFor([&] {
            if (!screen.screenshot(shot)) return false;
            const auto pixels = ScreenPixels::load(shot);
            if (!pixels) return false;
            previous = lines;
            // The authors' blue names above the rows are no links of theirs.
            lines.clear();
            for (const LinkLine& line : linkLines(*pixels, window))
                if (opensAndShowsInFolder(line)) lines.push_back(line);
            return lines.size() == count && same(lines, previous);
        }, 30);
        return lines;
    }

    // A click on the line's "Open": the file the viewer opens, once its
    // "Preview" window is shown (its geometry in `preview`).
    fs::path openFrom(testsupport::Xvfb& screen, AppRun& app, const LinkLine& line, std::array<int, 4>& preview) {
        const std::string opens = "the media viewer opens ";
        const size_t before = testsupport::occurrences(app.log(), opens);
        const bool opened = waitFor([&] {
            testsupport::runCommand(screen.env() + "xdotool mousemove " + std::to_string((line.left + line.firstGroupRight) / 2) +
                                    " " + std::to_string(line.y) + " click 1");
            return waitFor([&] { return testsupport::occurrences(app.log(), opens) > before; }, 3);
        }, 20);
        if (!opened) return {};
        const std::string log = app.log();
        const size_t at = log.rfind(opens) + opens.size();
        const fs::path file = log.substr(at, log.find('\n', at) - at);
        waitFor([&] {
            const auto ids = shownWindowIds(screen, "--name '^Preview$'");
            const auto geometry = ids.empty() ? std::nullopt : testsupport::windowGeometryOf(screen.display(), ids.front());
            if (geometry) preview = *geometry;
            return geometry.has_value() && focusedWindowName(screen) == "Preview";
        }, 20);
        return file;
    }

    // The preview shows a white page with a text on it.
    bool showsAPageOfText(testsupport::Xvfb& screen, const std::array<int, 4>& preview, const std::string& shotName) {
        const fs::path shot = screenshotFolder() / shotName;
        return waitFor([&] {
            if (!screen.screenshot(shot)) return false;
            const auto pixels = ScreenPixels::load(shot);
            if (!pixels) return false;
            for (const ScreenRect& page : pixels->boxesOf(255, 255, 255, 200, 100))
                if (page.x >= preview[0] && page.y >= preview[1] && page.x + page.width <= preview[0] + preview[2] &&
                    pixels->inkPixels(page) > 300)
                    return true;
            return false;
        }, 20);
    }

    // Escape closes the preview.
    bool closePreview(testsupport::Xvfb& screen) {
        return waitFor([&] {
            if (shownWindowIds(screen, "--name '^Preview$'").empty()) return true;
            testsupport::runCommand(screen.env() + "xdotool key Escape");
            return waitFor([&] { return shownWindowIds(screen, "--name '^Preview$'").empty(); }, 2);
        }, 20);
    }

    // Opens the file on the line and checks it is `expected`, and for a text that it reads.
    void opensReadable(testsupport::Xvfb& screen, AppRun& app, const LinkLine& line, const fs::path& expected,
                       const std::string& shotName) {
        std::array<int, 4> preview{};
        EXPECT_EQ(openFrom(screen, app, line, preview), expected) << app.log();
        if (expected.extension() == ".txt")
            EXPECT_TRUE(showsAPageOfText(screen, preview, shotName)) << "the text is not shown\n" << app.log();
        else
            EXPECT_TRUE(screen.screenshot(screenshotFolder() / shotName));
        EXPECT_TRUE(closePreview(screen)) << app.log();
    }
};

// F5: a PDF and a .txt both ways between alice and bob, each saved in the
// receiver's chosen documents folder with the bytes sent, opened readable
// (the text on screen), their sizes in the message, and "Open" again after
// the conversation is reopened and after the clients start again.
TEST_F(DocumentsBothWaysTest, F5DocumentsBothWaysLandInTheChosenFoldersOpenReadableAndStayOpenAcrossRestarts) {
    testsupport::ChatService& chat = org.chat();
    const auto aliceHome = homeFor(), bobHome = homeFor();
    const fs::path aliceFolder = aliceHome->dir / "Alice papers", bobFolder = bobHome->dir / "Bob papers";
    fs::create_directories(aliceFolder);
    fs::create_directories(bobFolder);
    const fs::path alicePdf = aliceHome->dir / "walk-plan.pdf", aliceText = aliceHome->dir / "walk-notes.txt";
    const fs::path bobPdf = bobHome->dir / "route-map.pdf", bobText = bobHome->dir / "kit.txt";
    std::ofstream(alicePdf, std::ios::binary) << pdfOfAbout(20000);
    std::ofstream(bobPdf, std::ios::binary) << pdfOfAbout(30000);
    {
        std::string notes;
        while (notes.size() < 594) notes += "Meet at the old gate at nine; the walk takes the river path.\n";
        notes.resize(593);
        std::ofstream(aliceText) << notes << '\n';
    }
    std::ofstream(bobText) << "Bring water, a hat and the blue map.\n";
    auto texts = [](const std::vector<fs::path>& files) {
        std::vector<std::string> made;
        for (const fs::path& file : files)
            made.push_back("E-FILE-SIZE:" + sizeTextOf(file) + " E-FILE-PATH:" + file.filename().string());
        return made;
    };

    // Bob signs in here first and chooses his folder; then alice.
    {
        AppRun bob(LUMORO_APP_PATH, {}, *bobHome, x.display());
        ASSERT_NO_FATAL_FAILURE(signIn(bob, kBob));
        ASSERT_NO_FATAL_FAILURE(chooseDocumentsFolder(bob, *bobHome, bobFolder));
        EXPECT_EQ(quitWithCtrlQ(bob), 0) << bob.log();
    }
    UserScreen other;
    ASSERT_TRUE(other.start()) << other.error();
    auto alice = std::make_unique<AppRun>(LUMORO_APP_PATH, std::vector<std::string>{}, *aliceHome, x.display());
    ASSERT_NO_FATAL_FAILURE(signIn(*alice, kAlice));
    ASSERT_NO_FATAL_FAILURE(chooseDocumentsFolder(*alice, *aliceHome, aliceFolder));
    auto bob = std::make_unique<AppRun>(LUMORO_APP_PATH, std::vector<std::string>{}, *bobHome, other.display());
    ASSERT_TRUE(bob->waitForLog("getOfflineMessage successful", 60)) << bob->log();

    // Alice sends hers from bob's conversation; each lands in bob's folder whole.
    auto sendAndLand = [&](AppRun& sender, const std::array<int, 4>& window, AppRun& receiver, const fs::path& folder,
                           const std::vector<fs::path>& files) {
        for (const fs::path& file : files) {
            ASSERT_NO_FATAL_FAILURE(attachThroughTheChooser(sender, window, file));
            ASSERT_TRUE(receiver.waitForLog("is saved as " + (folder / file.filename()).string(), 60))
                << sender.log() << receiver.log();
            EXPECT_EQ(sha256Of(folder / file.filename()), sha256Of(file)) << file;
        }
    };
    // Each with the stored account: bob on this screen, alice on the other.
    auto startBobHereAndAliceThere = [&] {
        bob = std::make_unique<AppRun>(LUMORO_APP_PATH, std::vector<std::string>{}, *bobHome, x.display());
        alice = std::make_unique<AppRun>(LUMORO_APP_PATH, std::vector<std::string>{}, *aliceHome, other.display());
        ASSERT_TRUE(bob->waitForLog("getOfflineMessage successful", 60)) << bob->log();
        ASSERT_TRUE(alice->waitForLog("getOfflineMessage successful", 60)) << alice->log();
    };
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, *alice, window));
    ASSERT_NO_FATAL_FAILURE(sendAndLand(*alice, window, *bob, bobFolder, {alicePdf, aliceText}));
    EXPECT_TRUE(waitFor([&] { return storedTextsWith(*bobHome, kAlice.phone) == texts({alicePdf, aliceText}); }, 20))
        << storeQuery(*bobHome, "select ID, Message_Type, Message_Content from MessagesTab");
    EXPECT_TRUE(waitFor([&] {
        return storeQuery(*aliceHome, "select count(*) from MessagesTab where Message_Type = 3") == "2";
    }, 20)) << alice->log();

    // Bob opens alice's conversation: both rows offer Open; the text reads.
    auto bobWindow = mainWindowOn(other);
    ASSERT_TRUE(bobWindow);
    ASSERT_TRUE(openConversationOn(other, *bob, *bobWindow, kAlice.phone)) << bob->log();
    auto rows = openableRows(other, *bobWindow, 2, "journey-f5-bob.png");
    ASSERT_EQ(rows.size(), 2u) << bob->log();
    ASSERT_NO_FATAL_FAILURE(opensReadable(other, *bob, rows[0], bobFolder / "walk-notes.txt", "journey-f5-bob-text.png"));
    ASSERT_NO_FATAL_FAILURE(opensReadable(other, *bob, rows[1], bobFolder / "walk-plan.pdf", "journey-f5-bob-pdf.png"));

    // Both start again, on each other's screens; bob's two still open, and he sends his.
    EXPECT_EQ(quitWithCtrlQ(*alice), 0) << alice->log();
    EXPECT_EQ(bob->stop(SIGTERM), 0) << bob->log();
    ASSERT_NO_FATAL_FAILURE(startBobHereAndAliceThere());
    const auto bobsOwn = windowGeometry();
    ASSERT_TRUE(bobsOwn);
    ASSERT_TRUE(openConversation(*bob, *bobsOwn, kAlice.phone)) << bob->log();
    rows = openableRows(x, *bobsOwn, 2, "journey-f5-bob-again.png");
    ASSERT_EQ(rows.size(), 2u) << "alice's documents at bob after a restart\n" << bob->log();
    ASSERT_NO_FATAL_FAILURE(opensReadable(x, *bob, rows[1], bobFolder / "walk-plan.pdf", "journey-f5-bob-pdf-again.png"));
    ASSERT_NO_FATAL_FAILURE(sendAndLand(*bob, *bobsOwn, *alice, aliceFolder, {bobPdf, bobText}));
    EXPECT_TRUE(waitFor([&] {
        return storedTextsWith(*aliceHome, kBob.phone) ==
               std::vector<std::string>{"hi", texts({alicePdf})[0], texts({aliceText})[0], texts({bobPdf})[0],
                                        texts({bobText})[0]};
    }, 20)) << storeQuery(*aliceHome, "select ID, Message_Type, Message_Content from MessagesTab");

    // Alice has four openable rows (her two sent ones among them); bob's text reads.
    auto aliceWindow = mainWindowOn(other);
    ASSERT_TRUE(aliceWindow);
    ASSERT_TRUE(openConversationOn(other, *alice, *aliceWindow, kBob.phone)) << alice->log();
    rows = openableRows(other, *aliceWindow, 4, "journey-f5-alice.png");
    ASSERT_EQ(rows.size(), 4u) << alice->log();
    ASSERT_NO_FATAL_FAILURE(opensReadable(other, *alice, rows[0], aliceFolder / "kit.txt", "journey-f5-alice-text.png"));
    // The conversation reopened: the same four.
    ASSERT_TRUE(openConversationOn(other, *alice, *aliceWindow, demo::kWalkGroupId)) << alice->log();
    ASSERT_TRUE(openConversationOn(other, *alice, *aliceWindow, kBob.phone)) << alice->log();
    EXPECT_EQ(openableRows(other, *aliceWindow, 4, "journey-f5-alice-reopened.png").size(), 4u) << alice->log();

    // Both once more: every row on both sides still offers Open.
    EXPECT_EQ(quitWithCtrlQ(*bob), 0) << bob->log();
    EXPECT_EQ(alice->stop(SIGTERM), 0) << alice->log();
    ASSERT_NO_FATAL_FAILURE(startBobHereAndAliceThere());
    ASSERT_TRUE(openConversation(*bob, *bobsOwn, kAlice.phone)) << bob->log();
    EXPECT_EQ(openableRows(x, *bobsOwn, 4, "journey-f5-bob-last.png").size(), 4u) << bob->log();
    aliceWindow = mainWindowOn(other);
    ASSERT_TRUE(aliceWindow);
    ASSERT_TRUE(openConversationOn(other, *alice, *aliceWindow, kBob.phone)) << alice->log();
    rows = openableRows(other, *aliceWindow, 4, "journey-f5-alice-last.png");
    ASSERT_EQ(rows.size(), 4u) << alice->log();
    // Her own text, sent before two restarts, opens from where she sent it.
    ASSERT_NO_FATAL_FAILURE(opensReadable(other, *alice, rows[2], aliceText, "journey-f5-alice-own-text.png"));
    EXPECT_EQ(quitWithCtrlQ(*bob), 0) << bob->log();
    EXPECT_EQ(alice->stop(SIGTERM), 0) << alice->log();
}

}  // namespace
}  // namespace apptest
