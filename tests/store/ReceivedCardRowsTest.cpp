/*
 * Hands card JSON files to the store's receiving calls by name and checks the rows, tags, contact
 * items and service reports that follow. A recording card service, given to the store in SetUp,
 * keeps the reports as text for the tests to compare. Plain receipt and replacement come first,
 * then files without a usable card and names with pattern characters or parent paths. The
 * organisation paths come last: they rewrite a stored row or copy fields from an organisation's
 * card.
 */
#include "CardFixture.h"
#include "platform/core/Log.h"
#include "store/CardServiceLink.h"

namespace {

using lumoro::lumBizcardRecord;
namespace kind = lumoro::bizcard_kind;

// Records what the store reports to the card service.
struct RecordingCardService : lumoro::CardServiceLink {
    // The reply callback is dropped here and in the next method, so the store never hears back
    // from the service in these tests.
    void setMyboxDefault(const std::string& uuid, lumoro::ServiceReply) override { defaults.push_back(uuid); }
    void receiveBizcard(const std::string& holder, const std::string& method, const std::string& file,
                        lumoro::ServiceReply) override {
        // Joined into one string so that a single comparison checks holder, method and file, as in
        // "u-100|message|bizcard_c1_1.json".
        received.push_back(holder + "|" + method + "|" + file);
    }
    std::vector<std::string> defaults, received;
};

class ReceivedCardRowsTest : public storetest::CardStoreTest {
protected:
    void SetUp() override {
        CardStoreTest::SetUp();
        store->setCardServiceLink(service);
    }
    std::vector<lumoro::lumBizcardContactInfo> items(int32_t cardId) { return store->getBizcardContactInfoArray(cardId); }

    // The store gets this same object in SetUp. GoogleTest builds a new fixture for each test, so
    // both lists start empty.
    std::shared_ptr<RecordingCardService> service = std::make_shared<RecordingCardService>();
};

TEST_F(ReceivedCardRowsTest, ReceivedCardIsStoredTaggedNewAndReported) {
    writeCardFile("bizcard_c1_1.json", cardJson("c1", 1));
    EXPECT_EQ(store->saveReceiveBizcard("bizcard_c1_1.json"), 1);

    auto cards = store->getOtherBizcards();
    ASSERT_EQ(cards.size(), 1u);
    const lumBizcardRecord& card = cards[0];
    EXPECT_EQ(card.type, kind::kReceived);
    EXPECT_EQ(card.orgUUID, "");
    EXPECT_EQ(card.abrecrodId, 0);
    EXPECT_EQ(card.updateTime, 1700000000);
    EXPECT_EQ(card.templateFile, "classic");
    EXPECT_EQ(card.qrcodeImage, "");
    EXPECT_EQ(card.lumUserId, "u-100");
    EXPECT_EQ(store->getBizcardsByTag("new").size(), 1u);
    EXPECT_EQ(service->received, std::vector<std::string>{"u-100|message|bizcard_c1_1.json"});
}

TEST_F(ReceivedCardRowsTest, NewerVersionReplacesRowAndContactItems) {
    writeCardFile("bizcard_c1_1.json", cardJson("c1", 1));
    ASSERT_EQ(store->saveReceiveBizcard("bizcard_c1_1.json"), 1);
    int32_t firstId = store->getOtherBizcards().at(0).ID;
    // The item hangs on the row id, so it shows whether the old row's contact items go when
    // version 2 replaces that row.
    store->insertBizcardContactInfoTab(firstId, 0, "work", "+1 555 0100");

    writeCardFile("bizcard_c1_2.json", cardJson("c1", 2));
    ASSERT_EQ(store->saveReceiveBizcard("bizcard_c1_2.json"), 1);

    auto cards = store->getOtherBizcards();
    ASSERT_EQ(cards.size(), 1u);
    // A larger id means that a new row was inserted; the organisation path further down keeps the
    // old id instead.
    EXPECT_GT(cards[0].ID, firstId);
    EXPECT_EQ(cards[0].versionid, 2);
    EXPECT_TRUE(items(firstId).empty());
    // The new row is tagged in its turn, and the replaced row leaves no second entry under the
    // tag.
    EXPECT_EQ(store->getBizcardsByTag("new").size(), 1u);
    EXPECT_EQ(service->received.size(), 1u);  // only a card new to the user is reported
}

TEST_F(ReceivedCardRowsTest, FileWithoutCardStoresNothing) {
    // Three ways to have no card: JSON under another key, text that does not parse, and a file
    // that is never written. Each must give 0 and the same log line.
    writeRaw("bizcard_bad_1.json", R"({"card": {"uuid": "x"}})");
    writeRaw("bizcard_broken_1.json", "{not json");
    for (const char* name : {"bizcard_bad_1.json", "bizcard_broken_1.json", "bizcard_missing_1.json"}) {
        // A new capture for each name, so a line logged for one file cannot satisfy the check for
        // the next.
        plat::log::Capture capture;
        EXPECT_EQ(store->saveReceiveBizcard(name), 0) << name;
        EXPECT_TRUE(capture.contains("Error!!!!!!! Bizcard json file is invalid. Maybe file corrupted.")) << name;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM BizCardTab"), 0);
    EXPECT_TRUE(service->received.empty());
}

TEST_F(ReceivedCardRowsTest, Utf16CardFileIsRead) {
    std::string text = plat::writeJson(plat::Value{{"bizcard", cardJson("c16", 1)}});
    // FF FE is the byte order mark of little-endian UTF-16. The loop then writes each byte
    // followed by a zero byte, which is correct UTF-16 only while the card text is plain ASCII.
    std::string utf16 = "\xFF\xFE";
    for (char c : text) utf16 += c, utf16 += '\0';
    writeRaw("bizcard_c16_1.json", utf16);
    EXPECT_EQ(store->saveReceiveBizcard("bizcard_c16_1.json"), 1);
    EXPECT_EQ(cardRows(kind::kReceived), 1);
}

TEST_F(ReceivedCardRowsTest, PatternCharactersInCardFileMatchNoOtherCard) {
    for (const char* uuid : {"a1", "b2", "c3"}) {
        std::string file = std::string("bizcard_") + uuid + "_1.json";
        writeCardFile(file, cardJson(uuid, 1));
        ASSERT_EQ(store->saveReceiveBizcard(file), 1);
    }
    plat::Value crafted = cardJson("x", 1);
    // The card is stored under the name given inside its JSON, not the name on disk. Read as an
    // SQL LIKE pattern, "%_1.json" would also match bizcard_a1_1.json and its two neighbours, so a
    // delete by pattern would take 4 rows instead of 1.
    crafted["bizcardfile"] = "%_1.json";
    writeCardFile("crafted.json", crafted);
    EXPECT_EQ(store->saveReceiveBizcard("crafted.json"), 1);
    EXPECT_EQ(cardRows(kind::kReceived), 4);
    EXPECT_EQ(store->deleteOlderCard("%_1.json", std::nullopt, kind::kReceived), 1);  // only the crafted one
    EXPECT_EQ(cardRows(kind::kReceived), 3);
    EXPECT_EQ(store->getBizcardRecordByFilename("b%_9.json"), std::nullopt);
}

TEST_F(ReceivedCardRowsTest, NamesCannotLeaveTheCardFolder) {
    std::filesystem::path outside = store->cardFolder().parent_path() / "bizcard_out_1.json";
    // The file holds a complete card, so only its name can be the reason for the refusal. The
    // temporary stream closes at the end of the statement, which puts the text on disk before the
    // store looks.
    std::ofstream(outside) << plat::writeJson(plat::Value{{"bizcard", cardJson("out", 1)}});
    EXPECT_EQ(store->saveReceiveBizcard("../bizcard_out_1.json"), 0);
    EXPECT_EQ(store->saveReceiveOrgBizcard("../bizcard_out_1.json", kind::kOthersOrganisation), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BizCardTab"), 0);
}

TEST_F(ReceivedCardRowsTest, OrganisationPathRefusesFileWithoutCard) {
    // This parses as JSON, so both organisation calls must check for the card itself and not just
    // for a successful parse.
    writeRaw("bizcard_org_1.json", R"({"other": 1})");
    plat::log::Capture capture;
    EXPECT_EQ(store->saveReceiveOrgBizcard("bizcard_org_1.json", kind::kOthersOrganisation), 0);
    EXPECT_EQ(store->saveOrgMemberBizcard("bizcard_org_1.json", kind::kOrganisationMember, "org-1", true), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BizCardTab"), 0);
}

TEST_F(ReceivedCardRowsTest, OrganisationCardRewritesStoredRowInPlace) {
    writeCardFile("bizcard_c1_1.json", cardJson("c1", 1));
    ASSERT_EQ(store->saveReceiveBizcard("bizcard_c1_1.json"), 1);
    int32_t storedId = store->getOtherBizcards().at(0).ID;
    store->insertBizcardContactInfoTab(storedId, 0, "work", "+1 555 0100");

    writeCardFile("bizcard_c1_4.json", cardJson("c1", 4));
    EXPECT_EQ(store->saveReceiveOrgBizcard("bizcard_c1_4.json", kind::kMyOrganisation), 1);
    // Looking the card up by its old id proves that the row was rewritten; a replacement would
    // have left nothing under that id.
    auto card = store->getBizcardRecordById(storedId);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->type, kind::kOthersOrganisation);  // a requested 2 is stored as 3
    // The file carries version 4 and the rewritten row holds 5, one more. The plain path stores
    // the version unchanged: 2 stays 2.
    EXPECT_EQ(card->versionid, 5);
    EXPECT_TRUE(items(storedId).empty());
    EXPECT_EQ(store->getOthersOrgBizcard().size(), 1u);
}

TEST_F(ReceivedCardRowsTest, MemberCardTakesOrganisationFieldsAndAcceptKeepsRow) {
    lumBizcardRecord organisation = lumBizcardRecord::initWithBizcardJsonDictionary(cardJson("org", 1));
    organisation.orgUUID = "org-1";
    organisation.company = "Org Inc";
    organisation.type = kind::kMyOrganisation;
    // The organisation's card must be stored before the member's file is received, because the
    // member row takes its company from it.
    ASSERT_GT(store->saveMyOrgBizcard(organisation), 0);

    writeCardFile("bizcard_m1_1.json", cardJson("m1", 1, "u-200"));
    EXPECT_EQ(store->saveReceiveJoinOrgBizcard("bizcard_m1_1.json", kind::kJoinInvitation, "org-1"), 1);
    auto invites = store->getOrgInviteBizcard();
    ASSERT_EQ(invites.size(), 1u);
    EXPECT_EQ(invites[0].orgUUID, "org-1");
    EXPECT_EQ(invites[0].company, "Org Inc");

    // An older member version in the same organisation goes; one elsewhere stays.
    lumBizcardRecord older = invites[0];
    // A copy of the invitation, turned into a member row whose file name bears version 0 where the
    // invitation's bears 1.
    older.type = kind::kOrganisationMember;
    older.bizcardFile = "bizcard_m1_0.json";
    int32_t olderId = store->saveMyOrgBizcard(older);
    // Only the organisation is changed between the two saves, so it alone decides which of these
    // rows survives the acceptance.
    older.orgUUID = "org-2";
    int32_t otherOrgId = store->saveMyOrgBizcard(older);

    EXPECT_EQ(store->acceptOrgMembership(invites[0]), 1);
    // Acceptance changes the type on the invitation's own row, so the invitation's id still finds
    // it and the invitation list becomes empty.
    auto accepted = store->getBizcardRecordById(invites[0].ID);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->type, kind::kOrganisationMember);
    EXPECT_FALSE(store->getBizcardRecordById(olderId));
    EXPECT_TRUE(store->getBizcardRecordById(otherOrgId));
    EXPECT_TRUE(store->getOrgInviteBizcard().empty());
}

TEST_F(ReceivedCardRowsTest, MemberCardWithoutOrganisationCardHasNoOrganisation) {
    writeCardFile("bizcard_m2_1.json", cardJson("m2", 1));
    EXPECT_EQ(store->saveOrgMemberBizcard("bizcard_m2_1.json", kind::kOrganisationMember, "org-9", true), 1);
    // No card of org-9 is stored, so there is nothing to copy. The save still succeeds, but even
    // the requested org-9 is left out of the row.
    EXPECT_EQ(rawText("SELECT Org_UUID FROM BizCardTab"), "(null)");
    EXPECT_EQ(rawText("SELECT Company FROM BizCardTab"), "(null)");
}

}  // namespace
