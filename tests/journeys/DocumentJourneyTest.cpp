// A document between two signed-in clients: alice picks a PDF of about a
// megabyte with the composer's attach button; the service takes the
// document message and bob's client, signed in on a screen of its own,
// saves the document in his documents folder. His conversation shows it
// with its size, and its Open link shows it in the program's own viewer,
// which opens the same bytes alice sent.

#include <fstream>
#include <random>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "ErrorButton.h"
#include "JourneyFixture.h"
#include "LinkLines.h"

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

std::string sha256Of(const fs::path& file) {
    const std::string out = testsupport::runCommand("sha256sum '" + file.string() + "'").output;
    return out.substr(0, out.find(' '));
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

}  // namespace
}  // namespace apptest
