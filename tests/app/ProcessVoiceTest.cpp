// Voice messages in the running program: alice, signed in through kamailio
// and the test service, holds the composer's record button in bob's
// conversation while her microphone (a tone file named in the settings)
// plays; the recording is uploaded, encrypted, to the file store as
// /msgvoice/<owner folder>/voicemsg_<uuid>.m4a holding 48 kHz mono WAV, and
// the chat service then receives the voice message naming it. A press too
// short to be a message sends nothing.

#include <chrono>
#include <cstdlib>
#include <cmath>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "foundation/AesHelpers.h"
#include "foundation/DataEncoding.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/Value.h"
#include "store/lumMessage.h"
#include "testsupport/ChatService.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TestService.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The record button's centre from the main window's bottom-right corner.
constexpr std::pair<int, int> kRecordButtonFromCorner{38, 28};

std::string trimmedOutput(const std::string& command) {
    std::string out = testsupport::runCommand(command).output;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// The voice message of a post to the chat service: its file name and type.
struct PostedVoice {
    std::string fileName;
    int type = -1;
    std::string to;
};
std::optional<PostedVoice> postedVoice(const testsupport::ChatService::Post& post) {
    if (!post.json.is_object() || !post.json.value("message", plat::Value()).is_string()) return std::nullopt;
    const std::string wire = lumoro::textFromBase64String(post.json.at("message").get<std::string>()).value_or("");
    const auto message = plat::readJson(wire);
    if (!message || !message->is_object() || !message->value("message", plat::Value()).is_object()) return std::nullopt;
    const plat::Value& body = message->at("message");
    PostedVoice voice;
    if (body.value("file_name", plat::Value()).is_string()) voice.fileName = body.at("file_name").get<std::string>();
    // The kind travels as a decimal text ("1"), or as a number.
    const plat::Value type = body.value("msg_type", plat::Value());
    if (type.is_number_integer()) voice.type = type.get<int>();
    else if (type.is_string() && !type.get<std::string>().empty()) voice.type = std::atoi(type.get<std::string>().c_str());
    voice.to = post.json.value("group_uuid", plat::Value("")).is_string() ? post.json.value("group_uuid", "") : "";
    return voice;
}

TEST_F(ProcessTest, HoldingTheRecordButtonSendsAVoiceMessageThroughTheFileStore) {
    if (!testsupport::Kamailio::available() || !hasTool("sox") || !hasTool("soxi"))
        GTEST_SKIP() << "kamailio or sox is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::TestService& service = org.service;
    testsupport::ChatService& chat = *org.chat;
    testsupport::OrganisationService& organisation = *org.organisation;
    Home home;
    const fs::path tone = home.dir / "microphone.wav";
    ASSERT_EQ(testsupport::runCommand("sox -n -r 48000 -c 1 -b 16 '" + tone.string() + "' synth 5 sine 440 vol 0.5")
                  .status,
              0);
    plat::Value settings = organisation.settings();
    settings["control.port"] = 0;
    settings["voice.captureFile"] = tone.string();
    home.setting(plat::writeJson(settings));
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));

    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, app, window));

    const int buttonX = window[0] + window[2] - kRecordButtonFromCorner.first;
    const int buttonY = window[1] + window[3] - kRecordButtonFromCorner.second;
    shoot("process-voice-composer.png");
    const std::string folder = trimmedOutput("printf %s vorlam7881000001kestun | md5sum | cut -d' ' -f1");
    const std::string prefix = "/msgvoice/" + folder + "/voicemsg_";
    auto voiceUploads = [&] {
        std::vector<testsupport::RecordedRequest> found;
        for (const auto& request : service.requests())
            if (request.method == "POST" && request.path.rfind(prefix, 0) == 0) found.push_back(request);
        return found;
    };

    // Held for a second and a half: xdotool's own pause is the length of the press.
    xdotool("mousemove " + std::to_string(buttonX) + " " + std::to_string(buttonY) +
            " mousedown 1 sleep 1.5 mouseup 1");
    ASSERT_TRUE(app.waitForLog("voice recording started from the composer", 10)) << app.log();
    ASSERT_TRUE(app.waitForLog("audio stop. Need send YES", 20)) << app.log();
    ASSERT_TRUE(waitFor([&] { return voiceUploads().size() == 1; }, 20)) << app.log();
    const std::string path = voiceUploads().front().path;
    const std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(name.size(), std::string("voicemsg_").size() + 36 + 4) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".m4a");

    // The stored bytes are the recording, encrypted under the file's key. The
    // service lists a request as it arrives and stores its file as it answers.
    std::optional<std::string> stored;
    ASSERT_TRUE(waitFor([&] { return (stored = organisation.storedFile(path)).has_value(); }, 15)) << path;
    const std::string key = lumoro::qorbUtils::fileKey(name, "7881000001");
    const auto plain = lumoro::decryptedDataUsingAESKey1(lumoro::ByteBuffer(stored->begin(), stored->end()),
                                                        lumoro::ByteBuffer(key.begin(), key.end()));
    ASSERT_TRUE(plain);
    const fs::path received = home.dir / "received.wav";
    std::ofstream(received, std::ios::binary).write(reinterpret_cast<const char*>(plain->data()), long(plain->size()));
    EXPECT_EQ(trimmedOutput("soxi -t '" + received.string() + "'"), "wav");
    EXPECT_EQ(trimmedOutput("soxi -r '" + received.string() + "'"), "48000");
    EXPECT_EQ(trimmedOutput("soxi -c '" + received.string() + "'"), "1");
    const double seconds = std::stod(trimmedOutput("soxi -D '" + received.string() + "'"));
    EXPECT_GT(seconds, 1.2);
    EXPECT_LT(seconds, 2.2);

    // Then the chat service has the voice message naming the file.
    auto voicePosts = [&] {
        std::vector<PostedVoice> found;
        for (const auto& post : chat.posts())
            if (auto voice = postedVoice(post); voice && voice->type == 1) found.push_back(*voice);
        return found;
    };
    ASSERT_TRUE(waitFor([&] { return voicePosts().size() == 1; }, 20)) << app.log();
    EXPECT_EQ(voicePosts().front().fileName, name);
    EXPECT_EQ(voicePosts().front().to, "7881000002");
    shoot("process-voice-sent.png");

    // A press of 0.3 s records too little: nothing is uploaded or posted.
    xdotool("mousemove " + std::to_string(buttonX) + " " + std::to_string(buttonY) +
            " mousedown 1 sleep 0.3 mouseup 1");
    ASSERT_TRUE(app.waitForLog("audio stop. Need send NO", 20)) << app.log();
    // The hand-over would come through the main queue: a key handled after it shows it had its turn.
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
    EXPECT_EQ(voiceUploads().size(), 1u);
    EXPECT_EQ(voicePosts().size(), 1u);
}

}  // namespace
}  // namespace apptest
