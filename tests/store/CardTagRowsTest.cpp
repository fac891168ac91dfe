#include "CardFixture.h"

namespace {

class CardTagRowsTest : public storetest::CardStoreTest {};

TEST_F(CardTagRowsTest, FavouritesAndTagsBelongToTheAccount) {
    EXPECT_GT(store->insertBizcardTagTab(5, "favorite"), 0);
    store->insertBizcardTagTab(5, "new");
    store->insertBizcardTagTab(5, "new");
    store->insertBizcardTagTab(5, "work");
    EXPECT_TRUE(store->isFavorite(5));
    EXPECT_EQ(store->deleteBizcardTag(5, "new"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BizCardTagTab WHERE Bizcard_ID = 5"), 2);

    store->setUserid(accountId + 1);
    EXPECT_FALSE(store->isFavorite(5));
    EXPECT_TRUE(store->removeFavorite(5));  // nothing to remove is still success
    store->setUserid(accountId);
    EXPECT_TRUE(store->removeFavorite(5));
    EXPECT_FALSE(store->isFavorite(5));
    EXPECT_GT(store->setFavorite(5), 0);
    EXPECT_EQ(store->setFavorite(5), 0);
}

TEST_F(CardTagRowsTest, FollowDeleteWithoutTypeRemovesEveryType) {
    store->insertBizcardSocialFollowTab("card-1", "u1", std::nullopt, "Ann", "linkedin", "a", "https://l/a");
    store->insertBizcardSocialFollowTab("card-1", "u1", std::nullopt, "Ann", "facebook", "a", "https://f/a");
    EXPECT_EQ(store->deleteSocialFollow("card-1", "linkedin"), 1);
    EXPECT_FALSE(store->isFollowed("card-1", "linkedin"));
    EXPECT_TRUE(store->isFollowed("card-1", "facebook"));
    store->insertBizcardSocialFollowTab("card-1", "u1", std::nullopt, "Ann", "linkedin", "a", "https://l/a");
    EXPECT_EQ(store->deleteSocialFollow("card-1", std::string()), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BizCardSocialFollowTab"), 0);
}

TEST_F(CardTagRowsTest, ShareAndReceiveRecordsCarryTheirTime) {
    lumoro::sqlBase::ReceiveRecord receive;
    receive.bizcardFile = "bizcard_c1_1.json";
    receive.latitude = 52.5f;
    ASSERT_GT(store->insertBizCardReceiveRecordTab(receive), 0);
    EXPECT_EQ(count("SELECT Receive_Date = Last_Update_Date AND Receive_Date > 0 FROM BizCardReceiveRecordTab"), 1);
    lumoro::sqlBase::ShareRecord share;
    share.bizcardId = 3;
    ASSERT_GT(store->insertBizCardShareRecordTab(share), 0);
    EXPECT_GT(count("SELECT Share_Date FROM BizCardShareRecordTab"), 0);
}

TEST_F(CardTagRowsTest, DeletedCardLeavesTagListButNotTheTagRows) {
    lumoro::lumBizcardRecord card;
    card.bizcardFile = "bizcard_z_1.json";
    int32_t id = store->saveMyBizcard(card);
    store->insertBizcardTagTab(id, "new");
    EXPECT_EQ(store->getBizcardsByTag("new").size(), 1u);
    EXPECT_EQ(store->deleteSingleBizcard(id), 1);
    EXPECT_TRUE(store->getBizcardsByTag("new").empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM BizCardTagTab"), 1);
}

}  // namespace
