#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "foundation/ContactUser.h"
#include "foundation/JsonExtensions.h"
#include "foundation/OldKeys.h"
#include "foundation/Tools.h"

using namespace lumoro;

TEST(Tools, PhoneNumberChecks) {
    struct Case {
        std::string number;
        int countryType;
        bool available;
    };
    const Case cases[] = {
        {"13812345678", 1, true},  {"14712345678", 1, true},  {"15012345678", 1, true},
        {"17012345678", 1, true},  {"17612345678", 1, true},  {"18912345678", 1, true},
        {"15412345678", 0, true},  {"14012345678", 0, true},  {"17112345678", 0, true},
        {"19012345678", 0, false}, {"16012345678", 0, false}, {"1381234567a", 0, false},
        {"0123456789", 2, true},   {"9999999999", 2, true},   {"012345678", 0, false},
        {"012345678901", 0, false}, {"", 0, false},           {"+13812345678", 0, false},
        {"+123456789", 0, false},  {"01234a6789", 0, false},  {"1381234567\n", 0, false},
        // Non-ASCII digits (Arabic-Indic) are not decimal digits here.
        {"138\u0661\u0662345678", 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tools::getPhoneNumberCountryType(c.number), c.countryType) << c.number;
        EXPECT_EQ(Tools::checkPhoneNumberAvailabe(c.number), c.available) << c.number;
    }
}

namespace {
struct StoredSettings : SettingReader {
    std::map<std::string, std::string> values;
    std::optional<std::string> getSetting(const std::string& name) const override {
        auto found = values.find(name);
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
};
}  // namespace

TEST(Tools, VoIPIsOffOnlyForExactlyNO) {
    StoredSettings settings;
    EXPECT_TRUE(Tools::getVoIPEnabled(settings));
    for (const auto& [stored, enabled] : std::map<std::string, bool>{
             {"NO", false}, {"no", true}, {"YES", true}, {"", true}, {"NO ", true}}) {
        settings.values["voip_enabled"] = stored;
        EXPECT_EQ(Tools::getVoIPEnabled(settings), enabled) << stored;
    }
}

TEST(JsonExtensions, ParsingTable) {
    struct Case {
        std::optional<std::string> text;
        std::optional<plat::Value> expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"{\"a\":", std::nullopt},
        {"{'a': 1}", std::nullopt},
        {"not json", std::nullopt},
        {"{\"a\": 1, \"b\": [true, null]}", plat::Value{{"a", 1}, {"b", {true, nullptr}}}},
        {"[1, \"two\"]", plat::Value::array({1, "two"})},
        {"{\"text\": \"caf\\u00e9 \xe2\x82\xac\"}", plat::Value{{"text", "caf\xc3\xa9 \xe2\x82\xac"}}},
    };
    for (const auto& c : cases) {
        auto parsed = dictionaryWithJsonString(c.text ? std::optional<std::string_view>(*c.text) : std::nullopt);
        EXPECT_EQ(parsed, c.expected) << c.text.value_or("(absent)");
    }
    // The containers it returns can be changed.
    auto parsed = dictionaryWithJsonString("{\"list\": [1]}");
    ASSERT_TRUE(parsed);
    (*parsed)["list"].push_back(2);
    (*parsed)["added"] = "yes";
    EXPECT_EQ((*parsed)["list"].size(), 2u);
}

TEST(JsonExtensions, DeeplyNestedInputIsRefusedWithoutACrash) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(dictionaryWithJsonString(deep).has_value());
    EXPECT_TRUE(dictionaryWithJsonString(std::string(200, '[') + std::string(200, ']')).has_value());
    EXPECT_FALSE(dictionaryWithJsonString(std::string(100000, '[')).has_value());
}

TEST(JsonExtensions, WritingIsPrettyAndReadsBack) {
    const plat::Value dictionary{{"name", "Ann"}, {"ids", {1, 2}}, {"nested", {{"ok", true}}}};
    const std::string text = jsonString(dictionary);
    EXPECT_NE(text.find('\n'), std::string::npos);
    EXPECT_NE(text.find("  \"name\""), std::string::npos);
    EXPECT_EQ(dictionaryWithJsonString(text), dictionary);
    // A text that is not UTF-8 is written, not thrown on.
    const std::string written = jsonString(plat::Value{{"bad", std::string("\xff\xfe")}});
    EXPECT_NE(written.find("bad"), std::string::npos);
}

TEST(OldKeys, KeySetAndDictionaryOfNulls) {
    const std::vector<std::string> keys = {"a", "b", "c"};
    EXPECT_EQ(sharedKeySetForKeysNew(keys), keys);
    const plat::Value made = dictionaryWithSharedKeySetNew(keys);
    ASSERT_TRUE(made.is_object());
    EXPECT_EQ(made.size(), 3u);
    for (const auto& key : keys) EXPECT_TRUE(made.at(key).is_null()) << key;
    const plat::Value empty = dictionaryWithSharedKeySetNew({});
    EXPECT_TRUE(empty.is_object());
    EXPECT_TRUE(empty.empty());
}

namespace {
struct CachedUser {
    int32_t id;
};
struct ContactStub : ContactRecord {
    int32_t id;
    explicit ContactStub(int32_t value) : id(value) {}
    int32_t user_id() const override { return id; }
};
struct UserCacheStub : UserCacheAccess<CachedUser> {
    plat::DispatchQueuePtr queue = plat::DispatchQueue::serial("GlobalQueue");
    mutable bool ranOnStage = false;
    plat::DispatchQueuePtr stageQueue() const override { return queue; }
    std::shared_ptr<CachedUser> findUser(int32_t userId) const override {
        ranOnStage = queue->isCurrent();
        if (userId != 42) return nullptr;
        return std::make_shared<CachedUser>(CachedUser{42});
    }
};
}  // namespace

TEST(ContactUser, LooksTheUserUpOnTheStageQueue) {
    UserCacheStub cache;
    auto user = userOfContact(ContactStub(42), cache);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id, 42);
    EXPECT_TRUE(cache.ranOnStage);
    EXPECT_EQ(userOfContact(ContactStub(7), cache), nullptr);
    // From the stage queue itself the lookup runs inline instead of waiting.
    std::shared_ptr<CachedUser> fromStage;
    cache.queue->sync([&] { fromStage = userOfContact(ContactStub(42), cache); });
    EXPECT_TRUE(fromStage);
}
