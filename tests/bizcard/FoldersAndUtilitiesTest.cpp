// The numbered local folders, the helper's files, message texts, names and
// the small utilities.

#include <gtest/gtest.h>

#include <set>

#include "BizcardFixture.h"

namespace bizcardtest {

using lumoro::businessCardUtils;

// Checks the folders behind the numbered file kinds, the helpers that write and delete files in
// them, and the static text utilities. The fixture tests call the shared cards object on a real
// temporary directory and then look at the disk to see what was made, changed or left alone. A
// kind number given to cards and to inKind stands for the same folder, so what one writes the
// other can check. The BizcardUtilitiesTest cases need no fixture and compare returned values
// directly.
TEST_F(BizcardTest, TheTwelveFoldersAreMadeAndTheDownloadsFolderIsNot) {
    const std::set<std::string> expected = {"mobrik", "msgvoice", "msgimage", "qrcode", "template", "avatar",
                                            "group", "linkedin", "facebook", "voicemail", "domaincontroller", "msgfile"};
    std::set<std::string> made;
    for (const auto& entry : fs::directory_iterator(appFolder()))
        if (entry.is_directory()) made.insert(entry.path().filename().string());
    EXPECT_EQ(made, expected);
    EXPECT_EQ(cards->getFolderPathForFileType(12), temp.path() / "Downloads" / "downloads");
    EXPECT_FALSE(fs::exists(temp.path() / "Downloads" / "downloads"));
    EXPECT_EQ(cards->getFolderPathForFileType(13), appFolder() / "msgfile");
    for (int kind : {0, 14, -1}) EXPECT_TRUE(cards->getFolderPathForFileType(kind).empty()) << kind;
}

TEST_F(BizcardTest, JsonFilesAreWrittenCompactAndOnlyAsBareNames) {
    EXPECT_TRUE(cards->writeDictionaryAsJsonToFile({{"a", 1}}, "x.json", 6));
    // The comparison is byte for byte, so a space after the colon or a trailing newline would
    // already fail it.
    EXPECT_EQ(readFile(inKind(6, "x.json")), R"({"a":1})");
    EXPECT_EQ(cards->readDictionaryFromJsonFile("x.json", 6), (plat::Value{{"a", 1}}));
    // The reader takes a top-level array as well as an object, despite its name.
    writeFile(inKind(6, "list.json"), "[1,2]");
    EXPECT_EQ(cards->readDictionaryFromJsonFile("list.json", 6), plat::Value::array({1, 2}));
    writeFile(inKind(6, "bad.json"), "{not json");
    // A damaged file and a missing one both give an empty result, so callers cannot tell the two
    // apart by it.
    EXPECT_FALSE(cards->readDictionaryFromJsonFile("bad.json", 6));
    EXPECT_FALSE(cards->readDictionaryFromJsonFile("missing.json", 6));
    // One bad name for each way out of the bare-name rule: a step up, a subfolder, the parent
    // itself, no name, and a control character.
    for (const char* bad : {"../x.json", "a/b.json", "..", "", "line\nfeed.json"})
        EXPECT_FALSE(cards->writeDictionaryAsJsonToFile({{"a", 1}}, bad, 6)) << bad;
    // The valid x.json lies inside the kind folder; one found here would mean that "../x.json" had
    // been followed.
    EXPECT_FALSE(fs::exists(appFolder() / "x.json"));
    // The name is good this time, but kind 14 has no folder, and that alone makes the write fail.
    EXPECT_FALSE(cards->writeDictionaryAsJsonToFile({{"a", 1}}, "x.json", 14));
}

TEST_F(BizcardTest, DeletingAMessagesFileTouchesOnlyItsKindFolder) {
    writeFile(inKind(3, "imagemsg_1.jpg"), "x");
    writeFile(temp.path() / "Documents" / "Bob", "keep");
    lumoro::lumMessage image = lumoro::lumMessage::initImageMessageWithContent("imagemsg_1.jpg", "Bob");
    // The helper gets the encoded message text, not a path: it must take both the file name and
    // the kind folder from the message, folder 3 for this image and 13 for the file message below.
    cards->deleteMessageFileIfExist(image.encodeToString().value());
    EXPECT_FALSE(fs::exists(inKind(3, "imagemsg_1.jpg")));
    writeFile(inKind(13, "report.pdf"), "x");
    cards->deleteMessageFileIfExist(*businessCardUtils::generateFileMessage("report.pdf", "pdf"));
    EXPECT_FALSE(fs::exists(inKind(13, "report.pdf")));
    cards->deleteMessageFileIfExist(*businessCardUtils::generateFileMessage("../../Documents/Bob", "x"));
    // Taken literally, ".." would point at the parent of the kind folder. The last check, with an
    // empty name, looks at the folder itself, which has to outlive the call.
    cards->deleteMessageFileIfExist(*businessCardUtils::generateFileMessage("..", "x"));
    EXPECT_TRUE(fs::exists(temp.path() / "Documents" / "Bob"));
    EXPECT_TRUE(fs::exists(inKind(13, "")));
}

TEST(BizcardUtilitiesTest, PhoneNumbersNamesAndEmails) {
    // These four results fit dropping all leading zeros and ones and then putting +1 in front:
    // 0012 leaves 2 and gives +12, 20 loses nothing and gives +120, and 1111 leaves nothing, so
    // only +1 remains.
    EXPECT_EQ(businessCardUtils::formatPhoneNumber("0012"), "+12");
    EXPECT_EQ(businessCardUtils::formatPhoneNumber("20"), "+120");
    EXPECT_EQ(businessCardUtils::formatPhoneNumber(""), "+1");
    EXPECT_EQ(businessCardUtils::formatPhoneNumber("1111"), "+1");
    // Unset and empty parts are both skipped together with their space, so no double or leading
    // space appears.
    EXPECT_EQ(businessCardUtils::formatNameString("A", std::nullopt, "B"), "A B");
    EXPECT_EQ(businessCardUtils::formatNameString("A", "", "B"), "A B");
    EXPECT_EQ(businessCardUtils::formatNameString("", std::nullopt, "B"), "B");
    EXPECT_EQ(businessCardUtils::formatNameString(std::nullopt, "M", std::nullopt), "M");
    // These two non-ASCII parts come back with the last part first and no space between them,
    // unlike "A B" above.
    EXPECT_EQ(businessCardUtils::formatNameString("\xE6\x98\x8E", std::nullopt, "\xE7\x8E\x8B"), "\xE7\x8E\x8B\xE6\x98\x8E");
    EXPECT_TRUE(businessCardUtils::NSStringIsValidEmail("ann.bee@mail.example.com"));
    // In turn: no dot after the at sign, an ending of one letter, an ending of six letters, and a
    // space in the local part.
    for (const char* bad : {"ann@example", "ann@example.c", "ann@example.comcom", "ann bee@example.com"})
        EXPECT_FALSE(businessCardUtils::NSStringIsValidEmail(bad)) << bad;
}

TEST(BizcardUtilitiesTest, IdsRandomTextsAndTheJpegTest) {
    const std::string a = businessCardUtils::generateBizcardUUID(), b = businessCardUtils::generateBizcardUUID();
    EXPECT_NE(a, b);
    // 44 is the 8 characters of "bizcard_" plus the 36 of a UUID in text form.
    EXPECT_EQ(a.size(), 44u);
    // With position 0, rfind can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(a.rfind("bizcard_", 0), 0u);
    EXPECT_EQ(a.find_first_of("ABCDEF"), std::string::npos);
    EXPECT_EQ(businessCardUtils::getUUID().size(), 36u);
    EXPECT_EQ(businessCardUtils::genRandStringLength(0), "");
    const std::string random = businessCardUtils::genRandStringLength(62);
    EXPECT_EQ(random.size(), 62u);
    EXPECT_EQ(random.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
              std::string::npos);
    EXPECT_FALSE(businessCardUtils::dataIsValidJPEG(""));
    EXPECT_FALSE(businessCardUtils::dataIsValidJPEG("\xFF"));
    // A start marker alone is not enough, nor is an end marker alone on the next line. The
    // shortest accepted data is the two markers together, four bytes.
    EXPECT_FALSE(businessCardUtils::dataIsValidJPEG("\xFF\xD8"));
    EXPECT_FALSE(businessCardUtils::dataIsValidJPEG("ab\xFF\xD9"));
    EXPECT_TRUE(businessCardUtils::dataIsValidJPEG("\xFF\xD8\xFF\xD9"));
    EXPECT_EQ(businessCardUtils::getBadgeString(2), "mobrik_badge");
    EXPECT_FALSE(businessCardUtils::getBadgeString(0));
    EXPECT_FALSE(businessCardUtils::getBadgeString(5));
}

TEST(BizcardUtilitiesTest, VersionedAndThumbnailNames) {
    // Pairs of a name and its successor. Version 3 becomes 4, while version 0, a last part that is
    // not a number and a name without an extension come back unchanged. In the last pair only the
    // final extension is kept: a_2.tar.gz turns into a_3.gz.
    const std::pair<const char*, const char*> next[] = {
        {"bizcard_ab12_3.json", "bizcard_ab12_4.json"}, {"bizcard_ab12_0.json", "bizcard_ab12_0.json"},
        {"bizcard_ab12.json", "bizcard_ab12.json"},     {"bizcard_ab12_3", "bizcard_ab12_3"},
        {"ab12.json", "ab12.json"},                     {"a_2.tar.gz", "a_3.gz"}};
    for (const auto& [name, expected] : next) EXPECT_EQ(businessCardUtils::generateNextVersionFilename(name), expected);
    // The underscore before the version stays in this result but is dropped from the UUID on the
    // next line.
    EXPECT_EQ(businessCardUtils::getFilenamePartWithoutVersion("bizcard_ab12_3.json"), "bizcard_ab12_");
    EXPECT_EQ(businessCardUtils::getBizcardUUIDFromImageFilename("bizcard_ab12_3.jpg"), "bizcard_ab12");
    EXPECT_EQ(businessCardUtils::getBizcardUUIDFromImageFilename("ab12.jpg"), "");
    // The "_sm" goes in front of the last underscore: a_b_c splits into a_b and _c and gives
    // a_b_sm_c. Without an underscore the name stays as it is.
    EXPECT_EQ(businessCardUtils::getBizcardThumbnailFilename("a_b_c.jpg"), "a_b_sm_c.jpg");
    EXPECT_EQ(businessCardUtils::getBizcardThumbnailFilename("bizcard_X_3.jpg"), "bizcard_X_sm_3.jpg");
    EXPECT_EQ(businessCardUtils::getBizcardThumbnailFilename("plain.jpg"), "plain.jpg");
    EXPECT_EQ(businessCardUtils::contentTypeForUpload("x.json.jpg"), "text/json");
    EXPECT_EQ(businessCardUtils::contentTypeForUpload("x.pdf"), "file/file");
}

TEST(BizcardUtilitiesTest, MessageTextsAreRecognisedOnlyNearTheirStart) {
    // Three characters before the opening brace are still accepted, four are not. The marker is
    // matched as literal text, so the space after the colon two lines down also defeats it.
    EXPECT_TRUE(businessCardUtils::parseStringAsBizcardMessage(R"(   {"bizcard":{"filename":"a"}})"));
    EXPECT_FALSE(businessCardUtils::parseStringAsBizcardMessage(R"(    {"bizcard":{"filename":"a"}})"));
    EXPECT_FALSE(businessCardUtils::parseStringAsBizcardMessage(R"({"bizcard": {"filename":"a"}})"));
    // The start matches here but the JSON breaks off, so a matching start alone does not make a
    // message.
    EXPECT_FALSE(businessCardUtils::parseStringAsBizcardMessage(R"({"bizcard":{"filename":)"));
    EXPECT_TRUE(businessCardUtils::parseStringAsFileMessage(*businessCardUtils::generateFileMessage("a.pdf", "pdf")));
    lumoro::lumBizcardRecord card;
    card.bizcardFile = "bizcard_a_1.json";
    card.image = "bizcard_a_1.jpg";
    card.headImage = "h.jpg";
    auto text = businessCardUtils::generateMessageString(card, "share", std::nullopt);
    ASSERT_TRUE(text);
    EXPECT_EQ((*plat::readJson(*text))["bizcard"].size(), 4u);
}

TEST_F(BizcardTest, ASavedCardFileHoldsTheCardAndItsAnonymousFormNoPhonesOrMails) {
    lumoro::lumBizcardRecord card;
    card.uuid = "ab12";
    card.lumUserId = "7881000002";
    card.cardType = "personal";
    card.bizcardFile = "bizcard_ab12_3.json";
    card.contactInfo = {{"Phone", {{{"phoneNumber", "1"}}}}, {"Email", {{{"emailAddress", "a@b.cd"}}}},
                        {"Uri", {{{"uriAddress", "u"}}}}};
    EXPECT_EQ(cards->saveBizcardToFile(card, true), "bizcard_ab12_3.json");
    const plat::Value saved = *plat::readJson(readFile(inKind(1, "bizcard_ab12_3.json")));
    EXPECT_FALSE(saved["bizcard"]["contactinfo"].contains("Phone"));
    EXPECT_FALSE(saved["bizcard"]["contactinfo"].contains("Email"));
    EXPECT_TRUE(saved["bizcard"]["contactinfo"].contains("Uri"));
    // Saving the same object with false brings Phone back, so the anonymous save must leave the
    // card itself unstripped. It also shows that a second save replaces the file of that name.
    cards->saveBizcardToFile(card, false);
    EXPECT_TRUE((*plat::readJson(readFile(inKind(1, "bizcard_ab12_3.json"))))["bizcard"]["contactinfo"].contains("Phone"));
    card.bizcardFile = "../escape.json";
    cards->saveBizcardToFile(card, false);
    EXPECT_FALSE(fs::exists(appFolder() / "escape.json"));
}

}  // namespace bizcardtest
