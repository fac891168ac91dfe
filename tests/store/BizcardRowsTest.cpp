#include "CardFixture.h"

namespace {

using lumoro::lumBizcardRecord;
namespace kind = lumoro::bizcard_kind;

class BizcardRowsTest : public storetest::CardStoreTest {
protected:
    int32_t storeCard(int type, const std::string& uuid = "u") {
        lumBizcardRecord card;
        card.type = type;
        card.uuid = uuid;
        card.bizcardFile = "bizcard_" + uuid + "_1.json";
        return store->saveMyBizcard(card);
    }
};

TEST_F(BizcardRowsTest, TemplateAndQrcodeAreStoredAsEmptyOrWithoutJsonEnding) {
    struct Case {
        std::optional<std::string> templateFile;
        std::string stored;
    };
    for (const Case& c : {Case{std::nullopt, ""}, Case{"classic.json", "classic"}, Case{"a.json.json", "a"}}) {
        lumBizcardRecord card;
        card.templateFile = c.templateFile;
        int32_t id = store->saveMyBizcard(card);
        ASSERT_GT(id, 0);
        EXPECT_EQ(rawText("SELECT Template FROM BizCardTab WHERE ID = ?", {int64_t{id}}), c.stored);
        EXPECT_EQ(rawText("SELECT QRcode_Image FROM BizCardTab WHERE ID = ?", {int64_t{id}}), "");
    }
}

TEST_F(BizcardRowsTest, UpdateRaisesVersionEachTime) {
    lumBizcardRecord card;
    card.versionid = 4;
    card.ID = store->saveMyBizcard(card);
    EXPECT_EQ(store->updateBizcard(card), 1);
    EXPECT_EQ(card.versionid, 5);
    EXPECT_EQ(store->getBizcardRecordById(card.ID)->versionid, 5);
    store->updateBizcard(card);
    EXPECT_EQ(store->getBizcardRecordById(card.ID)->versionid, 6);
}

TEST_F(BizcardRowsTest, MostRecentReceivedCardsHonourTheLimit) {
    std::vector<int32_t> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(storeCard(kind::kReceived, "r" + std::to_string(i)));
    auto three = store->getMostRecentOtherBizcards(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].ID, ids[4]);
    EXPECT_EQ(three[2].ID, ids[2]);
    EXPECT_TRUE(store->getMostRecentOtherBizcards(0).empty());
    EXPECT_EQ(store->getMostRecentOtherBizcards(-1).size(), 5u);
    EXPECT_EQ(store->getOtherBizcardCount(), 5);
}

TEST_F(BizcardRowsTest, PersonalLookupsSeeOnlyPersonalKinds) {
    for (int type : {kind::kMyOrganisation, kind::kOthersOrganisation, kind::kOrganisationMember,
                     kind::kOrganisationInvitation, kind::kJoinInvitation}) {
        int32_t id = storeCard(type, "org-card");
        EXPECT_FALSE(store->getBizcardRecordByUUID("org-card")) << type;
        EXPECT_TRUE(store->getBizcardRecordById(id)) << type;
    }
    storeCard(kind::kMine, "mine-1");
    storeCard(kind::kMine, "mine-2");
    EXPECT_TRUE(store->getBizcardRecordByUUID("mine-1"));
    auto all = store->getMyBizcardAndMyOrgCard();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].type, kind::kMyOrganisation);
}

TEST_F(BizcardRowsTest, PreferredPhoneAndDeletion) {
    int32_t id = storeCard(kind::kMine);
    store->insertBizcardContactInfoTab(id, 0, "work", "100");
    store->insertBizcardContactInfoTab(id, 0, "home", "200");
    EXPECT_EQ(store->saveBizcardPhonePriority(id, "200"), 1);
    EXPECT_EQ(count("SELECT Prioroty FROM BizCardContactInfoTab WHERE Contact_Text = '200'"), 1);
    EXPECT_EQ(store->saveBizcardPhonePriority(id, "999"), 1);
    EXPECT_EQ(count("SELECT SUM(Prioroty) FROM BizCardContactInfoTab"), 0);
    EXPECT_EQ(store->deleteSingleBizcard(id), 1);
    EXPECT_TRUE(store->getBizcardContactInfoArray(id).empty());
    EXPECT_EQ(store->deleteSingleBizcard(12345), 1);
}

TEST_F(BizcardRowsTest, OwnCardFromValuesTakesDictionaryTexts) {
    lumoro::sqlBase::OwnCardValues values;
    values.uuid = "own";
    values.bizcardTemplate = "t.json";
    values.contactInfo = {{"firstname", "Ann"}, {"lastname", "Bee"}, {"title", "CTO"}, {"company", "Dict Co"},
                          {"Phone", {{{"phoneLabel", "work"}, {"phoneNumber", "+1 555"}}}}};
    int32_t id = store->saveMyBizcard(values);
    auto card = store->getBizcardRecordById(id);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->displayName, "Ann Bee");
    EXPECT_EQ(card->jobTitle, "CTO");
    EXPECT_EQ(card->company, "Dict Co");
    EXPECT_EQ(card->templateFile, "t");
    ASSERT_EQ(store->getBizcardContactInfoArray(id).size(), 1u);

    plat::Value changed = {{"firstname", "Cy"}};
    EXPECT_EQ(store->updateMyBizcard(id, std::nullopt, std::nullopt, "bizcard_own_2.json", std::nullopt,
                                     std::nullopt, 2, "personal", changed),
              1);
    card = store->getBizcardRecordById(id);
    EXPECT_EQ(card->displayName, "Cy");
    EXPECT_EQ(card->versionid, 2);
    EXPECT_TRUE(store->getBizcardContactInfoArray(id).empty());
}

}  // namespace
