// Values that look like SQL are stored as text by every writer.

#include "StoreFixture.h"

namespace storetest {
namespace {

// Sends one text through the store's writers for users, SIP details, parameters, settings and
// third-party passwords, then expects it back unchanged. The text closes a quoted value and its
// bracket, adds a statement that drops HistoryTab and comments out the rest, so a writer that
// pasted it into its SQL would fail or lose the table. Users, SIP details and settings are saved
// twice to take the update path as well as the insert.
const std::string kHostile = "x'); DROP TABLE HistoryTab;--";

TEST_F(StoreTest, SqlLookingTextRoundTripsThroughEveryWriter) {
    lumoro::lumUserInfo info;
    info.userName = kHostile;
    info.email = kHostile;
    info.phoneNumber = kHostile;
    info.userPassword = kHostile;
    info.tWeiboID = kHostile;
    ASSERT_GT(store->saveUserInfo(info), 0);
    store->setUserId(info.ID);
    // firstname is first set here, so finding it later shows that the update wrote it and not the
    // insert.
    info.firstname = kHostile;
    store->saveUserInfo(info);  // the update path
    ASSERT_TRUE(store->saveLastCallNumber(kHostile));

    plat::Value reply = {{"sip_passwd", kHostile},
                         {"phone", kHostile},
                         {"sip_realm", kHostile},
                         {"sip_authid", kHostile},
                         {"sip_proxies", {{{"host", kHostile}, {"transport", kHostile}, {"port", kHostile}}}}};
    ASSERT_GT(store->saveSipInfoFromDictionary(reply, kHostile), 0);
    ASSERT_GT(store->saveSipInfoFromDictionary(reply, kHostile), 0);  // the update path
    ASSERT_GT(store->insertUserInfoParamTab(kHostile, kHostile, kHostile), 0);
    ASSERT_TRUE(store->saveSetting(kHostile, kHostile));
    // The added 2 tells the updated value from the inserted one when the setting is read back.
    ASSERT_TRUE(store->saveSetting(kHostile, kHostile + "2"));  // the update path
    store->saveThirdPartyPassword(kHostile, kHostile, kHostile);

    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'HistoryTab'"), 1);

    auto user = store->getUserInfoByName(kHostile);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->email, kHostile);
    EXPECT_EQ(user->phoneNumber, kHostile);
    EXPECT_EQ(user->firstname, kHostile);
    EXPECT_EQ(user->tWeiboID, kHostile);
    EXPECT_EQ(user->userPassword, kHostile);
    EXPECT_EQ(store->getLastCallNumber(), kHostile);
    EXPECT_EQ(store->getUserInfoByPhone(kHostile)->ID, info.ID);

    auto sip = store->getSipInfo();
    ASSERT_TRUE(sip);
    EXPECT_EQ(sip->sipRealm, kHostile);
    EXPECT_EQ(sip->sipProxiesPort1, kHostile);
    EXPECT_EQ(sip->sipPassword, kHostile);
    EXPECT_EQ(sip->name, kHostile);

    auto params = store->searchUserInfoParamTab(
        lumoro::SqlQuery{"SELECT * FROM UserInfoParamTab WHERE Param_Name = ?", {kHostile}});
    ASSERT_EQ(params->size(), 1u);
    EXPECT_EQ((*params)[0].paramValue, kHostile);

    EXPECT_EQ(store->getSetting(kHostile), kHostile + "2");
    // This reads the column itself, so text altered on writing and turned back on reading would
    // show up here.
    EXPECT_EQ(rawText("SELECT Setting_Name FROM SettingTab"), kHostile);
    EXPECT_EQ(store->getThirdPartyPassword(kHostile, kHostile), kHostile);
}

}  // namespace
}  // namespace storetest
