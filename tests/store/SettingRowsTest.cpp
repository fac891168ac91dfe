// Named settings of the current account and their cache.

#include "StoreFixture.h"

namespace storetest {
namespace {

constexpr const char* kResolution = "Video Resolution";

TEST_F(StoreTest, ANewSettingIsInsertedOnceAndReadAtOnce) {
    store->setUserid(1);
    EXPECT_FALSE(store->getSetting(kResolution));
    EXPECT_TRUE(store->saveSetting(kResolution, "VGA(640x480)"));
    EXPECT_EQ(store->getSetting(kResolution), "VGA(640x480)");
    EXPECT_TRUE(store->saveSetting(kResolution, "VGA(640x480)"));  // same value: nothing written
    EXPECT_TRUE(store->saveSetting(kResolution, "WXGA(1280x720)"));
    // Three saves leave one row: the first inserts it, the second changes nothing and the third
    // updates it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SettingTab"), 1);
    EXPECT_EQ(rawText("SELECT Setting_Value FROM SettingTab WHERE UserId = 1"), "WXGA(1280x720)");
}

TEST_F(StoreTest, AnAccountSwitchInOneProcessKeepsSettingsApart) {
    store->setUserid(1);
    ASSERT_TRUE(store->saveSetting(kResolution, "VGA(640x480)"));

    store->setUserid(2);
    // The value just saved for account 1 must not be answered for account 2 from the cache.
    EXPECT_FALSE(store->getSetting(kResolution));
    EXPECT_TRUE(store->saveSetting(kResolution, "WUGA(1920x1080)"));
    // Raw SQL goes past the cache, so these two checks show what each account really has on disk.
    EXPECT_EQ(rawText("SELECT Setting_Value FROM SettingTab WHERE UserId = 2"), "WUGA(1920x1080)");
    EXPECT_EQ(rawText("SELECT Setting_Value FROM SettingTab WHERE UserId = 1"), "VGA(640x480)");

    store->setUserid(1);
    EXPECT_EQ(store->getSetting(kResolution), "VGA(640x480)");
}

TEST_F(StoreTest, ASettingWhoseRowVanishedIsStoredAgain) {
    store->setUserid(1);
    ASSERT_TRUE(store->saveSetting(kResolution, "VGA(640x480)"));
    // Deletes the row behind the cache's back. An UPDATE that matches no row still succeeds in
    // SQLite, so saving has to notice the missing row and insert it anew.
    ASSERT_TRUE(store->execSql("DELETE FROM SettingTab"));

    EXPECT_TRUE(store->saveSetting(kResolution, "QVGA(320x240)"));
    EXPECT_EQ(rawText("SELECT Setting_Value FROM SettingTab WHERE UserId = 1"), "QVGA(320x240)");
}

}  // namespace
}  // namespace storetest
