// A picture from the composer's attach button in the running program:
// alice, signed in through kamailio and the test service, opens bob's
// conversation, clicks the attach button, types photo.jpg's path into the
// file chooser and presses Return. The picture is kept in her picture
// folder, uploaded encrypted as /msgimage/<owner folder>/imagemsg_<uuid>.jpg
// (openssl decrypts it to the kept copy), and the chat service then gets the
// picture message naming it.

#include <string>

#include <regex>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "foundation/DataEncoding.h"
#include "media/filestore/qorbUtils.h"
#include "store/lumMessage.h"

namespace apptest {
namespace {

using testsupport::waitFor;

constexpr const char* kFileStoreInitVector = "77656d62726f74757671686567707978";

std::string firstLine(const std::string& command) {
    std::string out = testsupport::runCommand(command).output;
    return out.substr(0, out.find('\n'));
}

TEST_F(ProcessTest, APictureChosenThroughTheAttachButtonIsUploadedEncryptedAndThenSentToBob) {
    if (!testsupport::Kamailio::available() || !hasTool("openssl") || !hasTool("convert") || !hasTool("identify"))
        GTEST_SKIP() << "kamailio, openssl or ImageMagick is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::TestService& service = org.service;
    testsupport::ChatService& chat = *org.chat;
    Home home;
    const fs::path photo = home.dir / "photo.jpg";
    ASSERT_EQ(testsupport::runCommand("convert -size 1200x900 gradient:orange-navy '" + photo.string() + "'").status, 0);
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));

    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, app, window));

    // The pointer on the attach button opens the attach menu; its first
    // entry ("Local Picture") opens the file chooser.
    ASSERT_TRUE(app.waitForLog("the composer has the keyboard", 20)) << app.log();
    const auto attach = loggedPoint(app.log(), "its attach button is");
    ASSERT_TRUE(attach) << app.log();
    ASSERT_TRUE(waitFor([&] {
        const int y = window[1] + window[3] - attach->second;
        xdotool("mousemove " + std::to_string(window[0] + attach->first + 40) + " " + std::to_string(y) + " mousemove " +
                std::to_string(window[0] + attach->first) + " " + std::to_string(y));
        return app.waitForLog("the attach menu is shown", 2);
    }, 30)) << app.log();
    const auto item = loggedPoint(app.log(), "its first item is");
    ASSERT_TRUE(item) << app.log();
    shoot("process-attach-menu.png");
    ASSERT_TRUE(waitFor([&] {
        clickAt(window[0] + item->first, window[1] + window[3] - item->second);
        return app.waitForLog("open panel shown", 2);
    }, 30)) << app.log();
    ASSERT_TRUE(waitFor([&] {
        return firstLine(x.env() + "xdotool getwindowfocus getwindowname 2>/dev/null") == "Open";
    }, 15)) << "the file chooser never took the keyboard";
    xdotool("type --delay 20 '" + photo.string() + "'");
    shoot("process-attach-chooser.png");
    // Return may first take the name field's completion; a second one opens the file.
    ASSERT_TRUE(waitFor([&] {
        xdotool("key Return");
        return app.waitForLog("chosen files go to the conversation", 3);
    }, 20)) << app.log();

    const std::string folder = firstLine("printf %s vorlam7881000001kestun | md5sum | cut -d' ' -f1");
    const std::string prefix = "/msgimage/" + folder + "/imagemsg_";
    std::optional<testsupport::RecordedRequest> upload;
    ASSERT_TRUE(waitFor([&] {
        for (const auto& request : service.requests())
            if (request.method == "POST" && request.path.rfind(prefix, 0) == 0) upload = request;
        return upload.has_value();
    }, 20)) << app.log();
    const std::string name = upload->path.substr(upload->path.rfind('/') + 1);
    EXPECT_EQ(name.size(), std::string("imagemsg_").size() + 36 + 4) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".jpg");

    // The service lists a request as it arrives and stores its file as it answers.
    std::optional<std::string> stored;
    ASSERT_TRUE(waitFor([&] { return (stored = org.organisation->storedFile(upload->path)).has_value(); }, 15));
    const fs::path sealed = home.dir / "sealed.bin";
    std::ofstream(sealed, std::ios::binary) << *stored;
    const fs::path opened = home.dir / "opened.jpg";
    const std::string key = lumoro::qorbUtils::fileKey(name, "7881000001");
    ASSERT_EQ(testsupport::runCommand("openssl enc -d -aes-128-cbc -K " +
                                      lumoro::hexadecimalString(lumoro::ByteBuffer(key.begin(), key.end())) + " -iv " + kFileStoreInitVector +
                                      " -in '" + sealed.string() + "' -out '" + opened.string() + "'")
                  .status,
              0);
    const fs::path kept = home.dir / ".local/share/Lumoro Phone/msgimage" / name;
    ASSERT_TRUE(fs::exists(kept)) << kept;
    EXPECT_EQ(testsupport::runCommand("cmp '" + opened.string() + "' '" + kept.string() + "'").status, 0);
    // The kept copy is the photo fitted into 800 x 800.
    EXPECT_EQ(firstLine("identify -format '%m %wx%h' '" + kept.string() + "'"), "JPEG 800x600");

    // Then the chat service has the picture message naming the file, for bob.
    std::optional<lumoro::lumMessage> sent;
    std::string to;
    ASSERT_TRUE(waitFor([&] {
        for (const auto& post : chat.posts())
            if (auto posted = postedText(post))
                if (auto message = lumoro::lumMessage::parseMessage(posted->wire); message && message->mType == 2) {
                    sent = message;
                    to = posted->to;
                }
        return sent.has_value();
    }, 20)) << app.log();
    EXPECT_EQ(sent->mFilename.value_or(""), name);
    EXPECT_EQ(to, "7881000002");
    shoot("process-attach-sent.png");
    // The keyboard comes back to the main window with a click into the composer.
    ASSERT_TRUE(waitFor([&] {
        clickAt(window[0] + window[2] * 65 / 100, window[1] + window[3] - 29);
        return waitForKeyboardFocus(2);
    }, 20));
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
