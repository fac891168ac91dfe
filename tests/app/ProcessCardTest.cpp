// Business cards and chat pictures in the built program, under its own X
// server, signed in as alice through kamailio and the test service: bob's
// card announced in a SIP MESSAGE lands decrypted in the card folder and in
// the local card table, and a picture message leaves its picture in the
// chat-image folder.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "foundation/AesHelpers.h"
#include "media/filestore/FileStoreSettings.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/UserDefaults.h"
#include "store/lumMessage.h"
#include "testsupport/Kamailio.h"
#include "testsupport/RawSipPeer.h"
#include "testsupport/TestService.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// Bob's one id throughout: his SIP user, the sender set on messages, and the owner whose id picks
// the key and folder of his stored files.
constexpr const char* kBob = "7881000002";

// A file that is missing or not yet written reads as an empty string instead of failing, so
// callers can poll with it until the expected bytes turn up.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A MESSAGE from bob, through kamailio, to alice.
std::string messageFromBob(const std::string& id, const std::string& domain, uint16_t rawPort, const std::string& body) {
    // The raw peer's own port goes into both Via and Contact, so that replies come back to the
    // socket that sent the request.
    const std::string via = "127.0.0.1:" + std::to_string(rawPort);
    // The id serves as branch, From tag and Call-ID at once, so every message needs a fresh one; a
    // repeated id could pass for a retransmission of the earlier MESSAGE.
    return "MESSAGE sip:7881000001@" + domain + " SIP/2.0\r\nVia: SIP/2.0/UDP " + via + ";rport;branch=z9hG4bK-" + id +
           "\r\nMax-Forwards: 70\r\nFrom: <sip:" + kBob + "@" + domain + ">;tag=" + id + "\r\nTo: <sip:7881000001@" +
           domain + ">\r\nCall-ID: " + id + "@bob\r\nCSeq: 1 MESSAGE\r\nContact: <sip:" + kBob + "@" + via +
           ">\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Kamailio, the organisation's service with alice, alice's HOME pointed at
// it, and a raw SIP peer that speaks as bob.
struct CardWorld {
    // Kamailio has to run first, because the organisation's registrar is built from it. It is also
    // the only step that returns false, which is why the test prints kamailio's error.
    bool start() {
        if (!kamailio.start()) return false;
        organisation = std::make_unique<testsupport::OrganisationService>(
            service, std::vector<testsupport::OrganisationUser>{{"alice", "alice-pw", "7881000001"}},
            testsupport::OrganisationRegistrar::of(kamailio));
        plat::Value settings = organisation->settings();
        settings["control.port"] = 0;
        home.setting(plat::writeJson(settings));
        // The file store's key rules, as the program has them.
        lumoro::filestore::registerFileStoreDefaults();
        return true;
    }

    // Bob's file in the file store, sealed under his id as his upload leaves it.
    void storeBobsFile(const std::string& name, const std::string& plain, int category = 0) {
        // The key depends on the file name as well as on bob's id, so each file has its own. This
        // needs start() to have run: it registers the key rules and creates the organisation used
        // below.
        const std::string key = lumoro::qorbUtils::fileKey(name, kBob);
        auto sealed = lumoro::encryptedDataUsingAESKey1(lumoro::ByteBuffer(plain.begin(), plain.end()),
                                                        lumoro::ByteBuffer(key.begin(), key.end()));
        ASSERT_TRUE(sealed);
        // Category 0 lets the file name choose bucket and folder; any other value chooses them by
        // type, as the avatar does with 2.
        const std::string bucket =
            category ? lumoro::qorbUtils::getFileBucketByType(category) : lumoro::qorbUtils::getFileBucket(name);
        const std::string folder = category ? lumoro::qorbUtils::getFolderStringByType(kBob, category)
                                            : lumoro::qorbUtils::getFolderString(kBob, name);
        // An empty folder gives "/bucket/name" rather than a path with a doubled slash; otherwise
        // it is "/bucket/folder/name".
        organisation->storeFile("/" + bucket + "/" + (folder.empty() ? name : folder + "/" + name),
                                std::string(sealed->begin(), sealed->end()));
    }
    std::string sql(const std::string& statement) const { return storeQuery(home, statement); }
    fs::path appFolder() const { return home.dir / ".local/share/Lumoro Phone"; }
    // The message is taken by value, so setting the sender leaves the caller's object alone.
    bool send(const std::string& id, lumoro::lumMessage message) {
        message.mFromUserId = kBob;
        const std::optional<std::string> body = message.encodeToString();
        if (!body || !raw.sendTo(kamailio.udpPort(), messageFromBob(id, kamailio.domain(), raw.port(), *body)))
            return false;
        // Provisional 1xx replies are passed over while waiting up to 10 seconds for a final one.
        // Only 200 counts as success: a 202 or a 404 gives false.
        const std::string taken = raw.waitFor([](const std::string& m) { return testsupport::sipStatus(m) >= 200; }, 10);
        return testsupport::sipStatus(taken) == 200;
    }

    // Members are destroyed in reverse order, so the organisation goes before the service and the
    // kamailio it was built on.
    testsupport::Kamailio kamailio;
    testsupport::TestService service{testsupport::TestService::Scheme::Https};
    std::unique_ptr<testsupport::OrganisationService> organisation;
    testsupport::RawSipPeer raw;
    Home home;
};

}  // namespace

TEST_F(ProcessTest, BobsCardAndPictureLandDecryptedAndTheCardIsStored) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    CardWorld world;
    ASSERT_TRUE(world.start()) << world.kamailio.error();
    auto& kamailio = world.kamailio;
    auto& home = world.home;
    auto sql = [&world](const std::string& statement) { return world.sql(statement); };
    // The file names in this JSON must match those stored below and those the message carries. The
    // thumbnail's name, bizcard_bob1_sm_1.jpg, is in neither the JSON nor the message.
    const std::string cardFile = plat::writeJson(plat::Value{
        {"bizcard",
         {{"uuid", "bob1"},
          {"userid", kBob},
          {"cardtype", "personal"},
          {"version", 1},
          {"displayname", "Bob Builder"},
          {"firstname", "Bob"},
          {"lastname", "Builder"},
          {"bizcardfile", "bizcard_bob1_1.json"},
          {"image", "bizcard_bob1_1.jpg"},
          {"avatar", "bizcard_bob1_avatar.jpg"},
          {"contactinfo", {{"Phone", {{{"phoneNumber", kBob}, {"phoneLabel", "work"}}}}}}}}});
    // The texts differ so that a file saved under another's name is noticed. The space after \xD8
    // matters: a hex escape takes every hex digit that follows, so "\xD8bob" would swallow the b.
    const std::string picture = "\xFF\xD8 bob's card \xFF\xD9", thumbnail = "\xFF\xD8 small \xFF\xD9",
                      head = "\xFF\xD8 bob \xFF\xD9", chatPicture = "\xFF\xD8 a chat picture \xFF\xD9";
    ASSERT_NO_FATAL_FAILURE(world.storeBobsFile("bizcard_bob1_1.json", cardFile));
    ASSERT_NO_FATAL_FAILURE(world.storeBobsFile("bizcard_bob1_1.jpg", picture));
    ASSERT_NO_FATAL_FAILURE(world.storeBobsFile("bizcard_bob1_sm_1.jpg", thumbnail));
    ASSERT_NO_FATAL_FAILURE(world.storeBobsFile("bizcard_bob1_avatar.jpg", head, 2));
    const std::string imageName = "imagemsg_0b5c2d7e-1f2a-4b3c-9d8e-7f6a5b4c3d2e.jpg";
    ASSERT_NO_FATAL_FAILURE(world.storeBobsFile(imageName, chatPicture));

    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInAsAlice(app));
    // Alice's binding must exist before bob sends, or kamailio has no contact to pass the MESSAGE
    // to.
    ASSERT_TRUE(waitFor([&] { return kamailio.bindings("7881000001").size() == 1; }, 30)) << kamailio.log();

    lumoro::lumMessage card;
    card.mType = 9;
    card.mContent = kBob;
    card.mFilename = "bizcard_bob1_1.json";
    card.mImage = "bizcard_bob1_1.jpg";
    card.mHeadImage = "bizcard_bob1_avatar.jpg";
    ASSERT_TRUE(world.send("bobcard", card)) << app.log();

    const fs::path cards = world.appFolder() / "mobrik";
    ASSERT_TRUE(waitFor([&] { return sql("SELECT COUNT(*) FROM BizCardTab WHERE Type = 1") == "1"; }, 30))
        << app.log();
    // "Bob Builder" stands only in the stored JSON, not in the message, so this name shows that
    // the card file was fetched and decrypted.
    EXPECT_EQ(sql("SELECT Display_Name FROM BizCardTab WHERE Type = 1"), "Bob Builder");
    // The row and the pictures may arrive at different times, so each picture gets its own wait.
    ASSERT_TRUE(waitFor([&] { return readBytes(cards / "bizcard_bob1_avatar.jpg") == head; }, 20)) << app.log();
    // Both sides are parsed before comparing, so spacing and key order in the saved file do not
    // matter.
    EXPECT_EQ(plat::readJson(readBytes(cards / "bizcard_bob1_1.json")), plat::readJson(cardFile));
    EXPECT_TRUE(waitFor([&] { return readBytes(cards / "bizcard_bob1_1.jpg") == picture; }, 20));
    EXPECT_TRUE(waitFor([&] { return readBytes(cards / "bizcard_bob1_sm_1.jpg") == thumbnail; }, 20));

    lumoro::lumMessage image = lumoro::lumMessage::initImageMessageWithContent(imageName, "photo");
    ASSERT_TRUE(world.send("bobimage", image)) << app.log();
    const fs::path kept = world.appFolder() / "msgimage" / imageName;
    // The existence check comes first because file_size throws on a missing path. The size awaited
    // is that of the plain picture, 20 bytes here.
    ASSERT_TRUE(waitFor([&] { return fs::exists(kept) && fs::file_size(kept) == chatPicture.size(); }, 30))
        << app.log();
    const fs::path expected = home.dir / "expected.jpg";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // cmp reads them.
    std::ofstream(expected, std::ios::binary) << chatPicture;
    // cmp prints nothing for equal files, so the output is exactly "same"; a difference puts cmp's
    // own message there instead. The quotes are needed for the space in the "Lumoro Phone" folder.
    EXPECT_EQ(testsupport::runCommand("cmp '" + expected.string() + "' '" + kept.string() + "' && echo same").output,
              "same\n");
    EXPECT_EQ(app.stop(), 0) << app.log();
}

}  // namespace apptest
