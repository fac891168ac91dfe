// SIP accounts from the provisioning reply.

#include "StoreFixture.h"
#include "platform/core/Log.h"

namespace storetest {
namespace {

// The port is a Value because the cases give it both as a number and as text.
plat::Value proxy(const std::string& host, const std::string& transport, const plat::Value& port) {
    return {{"host", host}, {"transport", transport}, {"port", port}};
}

// A provisioning reply in which only the proxies vary. They are taken by value and moved in, so
// callers can pass a temporary.
plat::Value reply(plat::Value proxies) {
    return {{"sip_passwd", "sip-pw"},
            {"phone", "1001"},
            {"sip_realm", "pbx.example.test"},
            {"sip_authid", "auth1001"},
            {"sip_proxies", std::move(proxies)}};
}

// One list of proxies and what the table should hold afterwards. The name becomes part of the
// test's name, where GoogleTest accepts only letters, digits and underscores.
struct ProxyCase {
    const char* name;
    plat::Value proxies;
    std::vector<std::string> columns;  // Host1, Transport1, Port1, Host2, Transport2, Port2 as stored
};

// WithParamInterface adds the parameter to a fixture that is already a test; TestWithParam would
// bring in a second Test base.
class SipProvisioningTest : public StoreTest, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(SipProvisioningTest, StoresTheFirstTwoProxies) {
    const auto& param = GetParam();
    store->setUserid(7);
    int32_t rowId = store->saveSipInfoFromDictionary(reply(param.proxies), "alice");
    ASSERT_GT(rowId, 0);

    // Same order as ProxyCase::columns, since the loop pairs the two by index. Each case must list
    // exactly six values.
    const char* kColumns[] = {"Sip_Proxies_Host1", "Sip_Proxies_Transport1", "Sip_Proxies_Port1",
                              "Sip_Proxies_Host2", "Sip_Proxies_Transport2", "Sip_Proxies_Port2"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(rawText(std::string("SELECT ") + kColumns[i] + " FROM SipInfoTab WHERE ID = ?", {int64_t{rowId}}),
                  param.columns[i])
            << kColumns[i];
    }
    // The password column stays empty, while getSipInfo() below still returns "sip-pw". The
    // password is kept apart from the table and joined to the record on reading.
    EXPECT_EQ(rawText("SELECT Sip_Password FROM SipInfoTab WHERE ID = ?", {int64_t{rowId}}), "");
    auto info = store->getSipInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->ID, rowId);
    EXPECT_EQ(info->userId, 7);
    EXPECT_EQ(info->sipPassword, "sip-pw");
    EXPECT_EQ(info->sipPhone, "1001");
    EXPECT_EQ(info->sipRealm, "pbx.example.test");
    EXPECT_EQ(info->sipAuthid, "auth1001");
    // On the first save the second argument fills both the name and the user name; a later save
    // treats them differently.
    EXPECT_EQ(info->name, "alice");
    EXPECT_EQ(info->sipUsername, "alice");
}

// With one proxy the second set of columns holds the text "(null)", not an SQL NULL. With three,
// the last is dropped, and the port given as the text "5061" is stored just like a number.
INSTANTIATE_TEST_SUITE_P(
    Proxies, SipProvisioningTest,
    ::testing::Values(
        ProxyCase{"one", plat::Value::array({proxy("p1.example.test", "UDP", 5060)}),
                  {"p1.example.test", "UDP", "5060", "(null)", "(null)", "(null)"}},
        ProxyCase{"three",
                  plat::Value::array({proxy("p1.example.test", "TLS", "5061"), proxy("p2.example.test", "TCP", 5060),
                                      proxy("p3.example.test", "UDP", 5060)}),
                  {"p1.example.test", "TLS", "5061", "p2.example.test", "TCP", "5060"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Provisioning again for the same account must return the first row's id and add no row. The reply
// now has a single proxy, which replaces the first and does not touch the second.
TEST_F(StoreTest, ASecondProvisioningUpdatesTheSameRow) {
    store->setUserid(7);
    int32_t first = store->saveSipInfoFromDictionary(
        reply(plat::Value::array({proxy("p1.example.test", "UDP", 5060), proxy("p2.example.test", "TCP", 5060)})),
        "alice");
    ASSERT_GT(first, 0);

    auto again = reply(plat::Value::array({proxy("p9.example.test", "TLS", 5061)}));
    again["sip_passwd"] = "sip-pw-2";
    EXPECT_EQ(store->saveSipInfoFromDictionary(again, "alice2"), first);

    EXPECT_EQ(store->getSipInfoCount(), 1);
    auto info = store->getSipInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->ID, first);
    EXPECT_EQ(info->name, "alice");          // the name it was created with
    EXPECT_EQ(info->sipUsername, "alice2");  // the new name
    EXPECT_EQ(info->sipProxiessHost1, "p9.example.test");
    EXPECT_EQ(info->sipProxiessHost2, "p2.example.test");  // one proxy leaves the second as it was
    EXPECT_EQ(info->sipPassword, "sip-pw-2");
}

TEST_F(StoreTest, SipRowsBelongToTheCurrentAccount) {
    store->setUserid(7);
    // A reply without any proxy still creates a row.
    ASSERT_GT(store->saveSipInfoFromDictionary(reply(plat::Value::array()), "alice"), 0);
    store->setUserid(8);
    EXPECT_EQ(store->getSipInfoCount(), 0);
    EXPECT_FALSE(store->getSipInfo());
    // A query passed in by the caller is run as it stands, without a filter on the account, so it
    // still finds the row of account 7.
    EXPECT_EQ(store->searchSipInfoTab(lumoro::SqlQuery{"SELECT * FROM SipInfoTab", {}})->size(), 1u);
}

// No account is set here, so the id is not positive and the lookup has to refuse. The capture is
// created first, or the message would be gone before it could be checked.
TEST_F(StoreTest, GetSipInfoBeforeLoginRefuses) {
    plat::log::Capture log;
    EXPECT_FALSE(store->getSipInfo());
    EXPECT_TRUE(log.contains("getSipInfo error: user_id <= 0"));
}

TEST_F(StoreTest, DeletingASipRowRemovesItsPassword) {
    store->setUserid(7);
    int32_t rowId = store->saveSipInfoFromDictionary(reply(plat::Value::array()), "alice");
    EXPECT_TRUE(store->deleteSipInfo(rowId));
    // The password is filed under the row's id as text, outside the table, so deleting the row
    // alone would leave it behind.
    EXPECT_FALSE(store->secrets().find(lumoro::secret_kind::kSipPassword, std::to_string(rowId)));
    EXPECT_EQ(store->getSipInfoCount(), 0);
}

TEST_F(StoreTest, ParametersAreStoredForTheCurrentAccount) {
    store->setUserid(5);
    // The call takes no account; the row gets the one set just before, and the query below finds
    // it under UserId 5.
    int32_t rowId = store->insertUserInfoParamTab("codec", "opus", "1");
    ASSERT_GT(rowId, 0);
    auto params = store->searchUserInfoParamTab(
        lumoro::SqlQuery{"SELECT * FROM UserInfoParamTab WHERE UserId = ?", {int64_t{5}}});
    ASSERT_TRUE(params);
    ASSERT_EQ(params->size(), 1u);
    EXPECT_EQ((*params)[0].ID, rowId);
    EXPECT_EQ((*params)[0].userId, 5);
    EXPECT_EQ((*params)[0].paramType, "codec");
    EXPECT_EQ((*params)[0].paramName, "opus");
    EXPECT_EQ((*params)[0].paramValue, "1");
}

}  // namespace
}  // namespace storetest
