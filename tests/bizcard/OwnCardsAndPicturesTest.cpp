// The own card on the card service (saving it, checking that the service
// knows it), the repair of cards whose pictures are missing, the Documents
// folder's files, pictures of people, cards and banners, and the helper's
// operations that do nothing.

#include <gtest/gtest.h>

#include "BizcardFixture.h"
#include "bizcard/BizcardRecordImages.h"
#include "foundation/images/BundleImage.h"
#include "foundation/images/ImageUtils.h"
#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"
#include "platform/ui/Image.h"
#include "service/PropertyList.h"

namespace bizcardtest {
namespace {

using lumoro::businessCardUtils;

// Encodes a one-coloured 6 by 6 picture as JPEG bytes. Tests recognise the decoded picture by its
// 6 by 6 size, because JPEG is lossy and its colours need not come back exactly.
std::string jpeg(plat::Color colour = plat::Color::rgb255(200, 40, 40)) {
    return *lumoro::compressImage(*plat::Image::filled({6, 6}, colour), 0.9f);
}

constexpr const char* kOwner = "7881000002";

// A record in memory only: a test that needs the card's files must write them or put them into the
// file store itself. The card file and the picture carry the version 3 in their names, while the
// head picture has a name without one.
lumoro::lumBizcardRecord ownCard() {
    lumoro::lumBizcardRecord card;
    card.uuid = "ab12";
    card.lumUserId = kOwner;
    card.firstname = "Ann";
    card.bizcardFile = "bizcard_ab12_3.json";
    card.image = "bizcard_ab12_3.jpg";
    card.headImage = "ann_head.jpg";
    return card;
}

fs::path documents(const std::string& name) { return plat::folders::documents() / name; }

}  // namespace

TEST_F(BizcardTest, SavingTheOwnCardPostsItsFileAndLogsTheOutcome) {
    writeFile(documents("bizcard_ab12_3.json"), R"({"bizcard":{"uuid":"ab12","displayname":"Ann"}})");
    // The answers are used up in order, so the first save succeeds and the second is turned down.
    // The test waits for the first outcome in the log before it saves again, which keeps each
    // answer with its own call.
    service.replySequence("POST", "/lumoroapi/savebizcard2",
                          {testsupport::Reply::json({{"status", "ok"}}),
                           testsupport::Reply::json({{"status", "failed"}, {"response", "quota"}})});
    plat::log::Capture log;
    cards->saveBizcardToCloudDB("bizcard_ab12_3.json");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.contains("Save bizcard bizcard_ab12_3.json successful"); }));
    auto sent = service.waitForRequest("POST", "/lumoroapi/savebizcard2");
    ASSERT_TRUE(sent);
    // Finding a key of the card file in the body shows that the content of the file was posted and
    // not merely its name.
    EXPECT_NE(sent->body.find("displayname"), std::string::npos) << sent->body;
    cards->saveBizcardToCloudDB("bizcard_ab12_3.json");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.contains("Save bizcard bizcard_ab12_3.json error. Response: \"quota\""); }));

    // A card file that is no JSON is not sent; the file stays as it was.
    writeFile(documents("bizcard_bad_1.json"), "not { json");
    // The two saves above would otherwise still be listed, and the check below for no POST at all
    // would fail.
    service.clearRequests();
    cards->saveBizcardToCloudDB("bizcard_bad_1.json");
    // The same capture still holds the earlier failure, but that line reads "Save bizcard
    // bizcard_ab12_3.json error". The file name between the words keeps it from matching this
    // text, so only the new failure ends the wait.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.contains("Save bizcard error"); }));
    EXPECT_TRUE(log.contains("cannot be read as JSON"));
    EXPECT_TRUE(service.requestsTo("POST", "/lumoroapi/savebizcard2").empty());
    EXPECT_EQ(readFile(documents("bizcard_bad_1.json")), "not { json");
}

TEST_F(BizcardTest, AnOwnCardTheServiceDoesNotKnowIsSavedThere) {
    writeFile(documents("bizcard_ab12_3.json"), R"({"bizcard":{"uuid":"ab12"}})");
    // The first check hears "ok", which means the card is known, and the second hears "none",
    // which must lead to a save.
    service.replySequence("GET", "/lumoroapi/bizcardexist",
                          {testsupport::Reply::json({{"status", "ok"}}), testsupport::Reply::json({{"status", "none"}})});
    service.reply("POST", "/lumoroapi/savebizcard2", testsupport::Reply::json({{"status", "ok"}}));
    plat::log::Capture log;
    cards->checkMyBizcardIntegraty(ownCard());
    // The answer has to be handled before the absence of a save means anything. Checked straight
    // after the call, the empty list below would prove nothing.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.contains("Check bizcard Ann successful"); }));
    auto asked = service.waitForRequest("GET", "/lumoroapi/bizcardexist");
    ASSERT_TRUE(asked);
    EXPECT_NE(asked->target.find("bizcard_ab12_3.json"), std::string::npos);
    EXPECT_TRUE(service.requestsTo("POST", "/lumoroapi/savebizcard2").empty()) << "a known card is not saved";

    cards->checkMyBizcardIntegraty(ownCard());
    EXPECT_TRUE(service.waitForRequest("POST", "/lumoroapi/savebizcard2")) << "an unknown card is saved";

    lumoro::lumBizcardRecord nameless = ownCard();
    // The text "(null)" counts as no name at all. The refusal is expected in the log as soon as
    // the call returns, so nothing is pumped here.
    nameless.bizcardFile = "(null)";
    cards->checkMyBizcardIntegraty(nameless);
    EXPECT_TRUE(log.contains("the card names no card file"));
}

TEST_F(BizcardTest, MissingCardPicturesAreFetchedIntoTheCardFolder) {
    const std::string picture = jpeg();
    storeInFileStore("bizcard_ab12_3.jpg", picture, kOwner);
    // The thumbnail is a file of its own whose name puts "sm" before the version:
    // bizcard_ab12_3.jpg becomes bizcard_ab12_sm_3.jpg. The record names only the large picture,
    // so the repair has to derive this name.
    storeInFileStore("bizcard_ab12_sm_3.jpg", picture, kOwner);
    writeFile(inKind(businessCardUtils::kCardFiles, "ann_head.jpg"), picture);  // the head picture is there
    plat::log::Capture log;
    cards->checkBizcardForMissingFiles({ownCard()});
    // The gap is found and logged during the call itself; only the fetching goes on afterwards.
    EXPECT_TRUE(log.contains("Missing bizcard file. That is not suppose to happen."));
    // Both files must be there and no transfer may still be running. A late request could
    // otherwise slip past the loop below or be counted in the second half of the test.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return fs::exists(inKind(businessCardUtils::kCardFiles, "bizcard_ab12_3.jpg")) &&
               fs::exists(inKind(businessCardUtils::kCardFiles, "bizcard_ab12_sm_3.jpg")) && http.inFlight() == 0;
    }));
    EXPECT_EQ(readFile(inKind(businessCardUtils::kCardFiles, "bizcard_ab12_3.jpg")), picture);
    for (const auto& request : service.requests())
        EXPECT_EQ(request.path.find("ann_head.jpg"), std::string::npos) << "a picture in place is not fetched";

    // A card with all its pictures in place asks for nothing.
    service.clearRequests();
    cards->checkBizcardForMissingFiles({ownCard()});
    // The result is deliberately not asserted: the wait, at most half a second, gives a fetch that
    // should not have started time to reach the service before the requests are counted.
    testsupport::pumpUntil([&] { return http.inFlight() == 0; }, 0.5);
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(BizcardTest, DocumentsFolderFilesAreRemovedOrBackedUpByBareNameOnly) {
    plat::log::Capture log;
    writeFile(documents("old.txt"), "one");
    cards->moveFileFromDocumentDirectoryToBackup("old.txt");
    EXPECT_EQ(readFile(documents("old.txt.bak")), "one");
    // Writing the file again makes the second move collide with the backup left by the first. The
    // two contents, "one" and "two", tell afterwards which file survived where.
    writeFile(documents("old.txt"), "two");
    cards->moveFileFromDocumentDirectoryToBackup("old.txt");
    EXPECT_TRUE(log.contains("move file error"));
    EXPECT_EQ(readFile(documents("old.txt")), "two") << "an existing backup is not overwritten";
    EXPECT_EQ(readFile(documents("old.txt.bak")), "one");

    cards->removeFileFromDocumentDirectory("old.txt");
    EXPECT_FALSE(fs::exists(documents("old.txt")));
    // The file is gone by now, so the same call takes its other path and only logs. The delete
    // operation below reports a missing file in different words, which is why each has its own
    // expected text.
    cards->removeFileFromDocumentDirectory("old.txt");
    EXPECT_TRUE(log.contains("Can not find file to delete, "));
    cards->deleteFileFromDocumentFolder("old.txt.bak");
    EXPECT_FALSE(fs::exists(documents("old.txt.bak")));
    cards->deleteFileFromDocumentFolder("gone.txt");
    EXPECT_TRUE(log.contains("Unable to move file: "));

    // A witness outside the Documents folder. Each of the three operations is tried with a parent
    // path, a subfolder path and the bare "..", and the witness must come through with its content
    // unchanged.
    writeFile(appFolder() / "precious.txt", "kept");
    for (const char* name : {"../precious.txt", "a/b.txt", ".."}) {
        cards->deleteFileFromDocumentFolder(name);
        cards->removeFileFromDocumentDirectory(name);
        cards->moveFileFromDocumentDirectoryToBackup(name);
    }
    EXPECT_EQ(readFile(appFolder() / "precious.txt"), "kept");
    EXPECT_TRUE(log.contains("names no file of the Documents folder"));
}

TEST_F(BizcardTest, PropertyListDictionariesAreReadFromTheirKindFolder) {
    const plat::Value domains = {{"web", "https://web.example"}, {"uim", "uim.example"}};
    writeFile(inKind(11, "alice.dc"), *lumoro::detail::writeStringDictionaryPlist(domains));
    EXPECT_EQ(cards->getDictionaryFromFile("alice.dc", 11), std::optional<plat::Value>(domains));
    // This content is a valid dictionary, but in JSON. It shows that the reader takes property
    // lists only and does not fall back to another format. A wrong format, a missing file and a
    // path in the name all give the same empty result.
    writeFile(inKind(11, "broken.dc"), R"({"web": "json, not a property list"})");
    EXPECT_EQ(cards->getDictionaryFromFile("broken.dc", 11), std::nullopt);
    EXPECT_EQ(cards->getDictionaryFromFile("absent.dc", 11), std::nullopt);
    EXPECT_EQ(cards->getDictionaryFromFile("../alice.dc", 11), std::nullopt);
}

TEST_F(BizcardTest, HeadPicturesAndBannersComeFromTheirFoldersOrTheFileStore) {
    // A user without a card: "<id>_head.jpg" of the avatar folder, fetched under the user id.
    const std::string picture = jpeg();
    storeInFileStore("7002_head.jpg", picture, "7002", businessCardUtils::kHeadImageCategory);
    plat::ImagePtr heard;
    // The first call finds no file and returns null at once; the picture arrives later through the
    // callback. The second call below gets it directly, so a caller must be ready for either way.
    EXPECT_EQ(cards->getNSImageOfHeadImageFromUserIdOrDownload("7002", [&](plat::ImagePtr p) { heard = p; }), nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return heard != nullptr; }));
    EXPECT_EQ(heard->size(), (plat::Size{6, 6}));
    EXPECT_NE(cards->getNSImageOfHeadImageFromUserIdOrDownload("7002", nullptr), nullptr) << "now from the folder";

    plat::log::Capture log;
    writeFile(inKind(businessCardUtils::kAvatars, "7003_head.jpg"), "not a jpeg at all");
    // A file that is there but cannot be decoded gives null and a log line. The null callback is
    // accepted here as well as in the call that succeeds.
    EXPECT_EQ(cards->getNSImageOfHeadImageFromUserIdOrDownload("7003", nullptr), nullptr);
    EXPECT_TRUE(log.contains("Image corrupted"));

    EXPECT_EQ(cards->getDefaultBanner(nullptr), nullptr) << "no account yet";
    lumoro::lumUserInfo account;
    // Three stages in a fixed order: no account, an account that names no banner, and one that
    // does. The first check has to run before any account is set in the store.
    store->setMUserInfo(account);
    EXPECT_EQ(cards->getDefaultBanner(nullptr), nullptr) << "an account without a banner";
    account.defaultBanner = "banner_blue.jpg";
    store->setMUserInfo(account);
    writeFile(inKind(businessCardUtils::kTemplates, "banner_blue.jpg"), jpeg(plat::Color::rgb255(0, 0, 200)));
    ASSERT_NE(cards->getDefaultBanner(nullptr), nullptr);
}

TEST_F(BizcardTest, ACardsPicturesAndTheOperationsThatDoNothing) {
    const lumoro::lumBizcardRecord card = ownCard();
    writeFile(inKind(businessCardUtils::kCardFiles, "ann_head.jpg"), jpeg());
    const plat::ImagePtr head = lumoro::cardimages::getHeadImage(card, *cards);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->size(), (plat::Size{6, 6}));
    lumoro::lumBizcardRecord faceless = card;
    faceless.headImage.reset();
    const plat::ImagePtr contacts = lumoro::imageNamed("TabIconContacts");
    ASSERT_NE(contacts, nullptr);
    // Recognises the placeholder by its size alone, which works because the head picture written
    // above is 6 by 6 and the icon is expected to differ from it.
    auto isContacts = [&](const plat::ImagePtr& image) { return image && image->size() == contacts->size(); };
    EXPECT_TRUE(isContacts(lumoro::cardimages::getHeadImage(faceless, *cards)));
    // The two functions answer the other way round. Without a head picture name, getHeadImage
    // gives the placeholder and this one gives null; with a name, this one gives the placeholder
    // even though ann_head.jpg lies in the card folder.
    EXPECT_EQ(lumoro::cardimages::getHeadImageOrDownload(faceless), nullptr);
    EXPECT_TRUE(isContacts(lumoro::cardimages::getHeadImageOrDownload(card)));
    EXPECT_EQ(lumoro::cardimages::getImage(card), nullptr);
    // Compares only whether both sides are null, so the check holds whether or not the resource
    // can be loaded.
    EXPECT_EQ(lumoro::cardimages::getImageOrDownload(card) == nullptr, lumoro::imageNamed("home_no_bizcard") == nullptr);
    EXPECT_FALSE(lumoro::cardimages::isFavorite(card) || lumoro::cardimages::isMyDefaultCard(card) ||
                 lumoro::cardimages::isMyOwnCard(card));
    plat::log::Capture log;
    card.logContent();
    EXPECT_TRUE(log.contains("firstname=Ann"));
    EXPECT_TRUE(log.contains("bizcardFile=bizcard_ab12_3.json"));

    // These operations give fixed answers whatever they are handed: true for the notification,
    // false for the membership, and true for the revocation even with a null argument.
    EXPECT_TRUE(cards->sendBizcardNotificationMessage(lumoro::lumMessage{}, card));
    EXPECT_FALSE(cards->sendOrgMembershipAcceptMessage(plat::Value()));
    EXPECT_TRUE(cards->revokeUpdate(nullptr));
    cards->pinToLocation();
    EXPECT_FALSE(plat::UserDefaults::standard().has("latitude")) << "pinning stores nothing";
    EXPECT_EQ(cards->getPinLocationInfo(), std::nullopt);
    EXPECT_EQ(cards->downloadAndSaveQrcode("q.jpg", "k", nullptr), nullptr);
    // The longitude comes first in setLocation: 8.5 must end up in mLongtitude and 47.4 in
    // mLatitude. Swapped arguments would compile without complaint, since both are floats.
    lumoro::UserLocation where;
    where.setLocation(8.5f, 47.4f);
    EXPECT_FLOAT_EQ(where.mLongtitude, 8.5f);
    EXPECT_FLOAT_EQ(where.mLatitude, 47.4f);
    // Counts over the whole test, so it also shows that the picture functions with "OrDownload" in
    // their names asked the service for nothing.
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(BizcardTest, AUrlWithBlanksIsEscapedBeforeItIsFetched) {
    // The reply is registered under the path with its plain blank, and the request is looked up
    // that way too. Only the raw target, checked at the end, still shows the escaped form.
    service.reply("GET", "/legacy/a b.txt", testsupport::Reply::text("fetched"));
    // The outer optional tells whether the callback has run, the inner one carries the error.
    // Success is therefore a filled outer value with an empty inner one, which a single optional
    // could not tell from "not yet called".
    std::optional<std::optional<std::string>> outcome;
    const fs::path target = temp.path() / "a b.txt";
    cards->downloadFile(target, service.url("/legacy/a b.txt"), [&](const std::optional<std::string>& error) { outcome = error; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, std::nullopt);
    EXPECT_EQ(readFile(target), "fetched");
    auto asked = service.waitForRequest("GET", "/legacy/a b.txt");
    ASSERT_TRUE(asked);
    EXPECT_NE(asked->target.find("a%20b.txt"), std::string::npos);
}

}  // namespace bizcardtest
