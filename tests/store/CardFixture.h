#pragma once
// A store signed in as one account, with helpers that write card files into
// its card folder the way the card utilities leave them after a download.

#include <filesystem>
#include <fstream>
#include <string>

#include "StoreFixture.h"
#include "store/lumBizcardRecord.h"

namespace storetest {

class CardStoreTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        lumoro::lumUserInfo account;
        account.userName = "card-owner";
        accountId = store->insertUserInfoTab(account);
        store->setUserid(accountId);
        std::filesystem::create_directories(store->cardFolder());
    }

    // A card file named `fileName` holding `bizcard` under "bizcard".
    void writeCardFile(const std::string& fileName, const plat::Value& bizcard) {
        writeRaw(fileName, plat::writeJson(plat::Value{{"bizcard", bizcard}}));
    }
    void writeRaw(const std::string& fileName, const std::string& bytes) {
        std::ofstream(store->cardFolder() / fileName, std::ios::binary) << bytes;
    }
    static plat::Value cardJson(const std::string& uuid, int version, const std::string& holder = "u-100") {
        std::string file = "bizcard_" + uuid + "_" + std::to_string(version) + ".json";
        return {{"uuid", uuid},          {"userid", holder},        {"cardtype", "personal"},
                {"company", "Card Co"},  {"updatetime", 1700000000}, {"displayname", "Ann Bee"},
                {"firstname", "Ann"},    {"lastname", "Bee"},       {"templateid", "classic.json"},
                {"bizcardfile", file},   {"version", version},      {"avatar", "head_" + uuid + ".png"}};
    }
    int64_t cardRows(int kind) { return count("SELECT COUNT(*) FROM BizCardTab WHERE Type = ?", {int64_t{kind}}); }

    int32_t accountId = 0;
};

}  // namespace storetest
