#pragma once
// A card helper of its own over a private data folder, a signed-in local
// store, and the loopback test service as the organisation's REST service
// and cloud file store.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bizcard/businessCardUtils.h"
#include "foundation/AesHelpers.h"
#include "foundation/NotificationCenter.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/UserDefaults.h"
#include "service/HttpClient.h"
#include "service/ServiceSettings.h"
#include "service/bizcardRestfullAPI.h"
#include "service/lumRestfulAPI.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

namespace bizcardtest {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names of the default centre's notifications, in the order they came.
class PostedNames {
public:
    PostedNames() {
        for (const char* name : {lumoro::kOnReceiveBizcard, lumoro::kOnBizcardChanged})
            lumoro::NotificationCenter::defaultCenter().addObserver(
                token_, name, [this](const lumoro::NotificationEvent& event) {
                    names.push_back(event.name + (event.userInfo ? "+info" : ""));
                });
    }
    ~PostedNames() { lumoro::NotificationCenter::defaultCenter().removeObserver(token_.get()); }
    std::vector<std::string> names;

private:
    std::shared_ptr<const void> token_ = std::make_shared<int>(0);
};

class BizcardTest : public ::testing::Test {
protected:
    static constexpr const char* kHolder = "7881000002";

    void SetUp() override {
        const plat::Value settings = organisation.settings();
        for (const auto& [key, value] : settings.items()) plat::UserDefaults::standard().set(key, value);
        // The fallback picture host: nothing listens there.
        plat::UserDefaults::standard().set("bizcard.legacyImageRoot", service.url("/legacy/"));
        plat::UserDefaults::standard().set(lumoro::settings::kCardServiceRoot, service.url("/lumoroapi/"));
        fs::create_directories(appFolder());
        store = std::make_unique<lumoro::sqlBase>(
            temp.path() / "data", lumoro::SecretStore::openFile(temp.path() / "secrets.dat", temp.path() / "key"));
        lumoro::lumUserInfo account;
        account.userName = "alice";
        store->setUserid(store->insertUserInfoTab(account));
        api.setMWebRoot(service.url("/php/"));
        api.setMDownloadUrlRoot(service.url("/web"));
        api.setMToken(organisation.tokenOf(organisation.users().front()));
        api.setMTokenType("Bearer");
        fileStore.setMUrlRoot(service.url("/%@/%@"));
        lumoro::businessCardUtils::Parts parts;
        parts.applicationFolder = appFolder();
        parts.downloadsFolder = temp.path() / "Downloads";
        parts.resourceFolder = temp.path() / "resources";
        parts.fileStore = &fileStore;
        parts.api = &api;
        parts.cards = &cardService;
        parts.store = [this] { return store.get(); };
        parts.http = &http;
        parts.callId = [] { return std::string("1001"); };
        cards = std::make_unique<lumoro::businessCardUtils>(std::move(parts));
        fileStore.setFolderOfKind([this](int kind) { return cards->getFolderPathForFileType(kind); });
        cards->createLocalFileBucket();
    }

    fs::path appFolder() const { return temp.path() / "data" / "Lumoro Phone"; }
    fs::path inKind(int kind, const std::string& name) const { return cards->getFolderPathForFileType(kind) / name; }

    static std::string encrypted(const std::string& plain, const std::string& name, const std::string& owner) {
        std::string key = lumoro::qorbUtils::fileKey(name, owner);
        auto sealed = lumoro::encryptedDataUsingAESKey1(lumoro::ByteBuffer(plain.begin(), plain.end()),
                                                        lumoro::ByteBuffer(key.begin(), key.end()));
        return std::string(sealed->begin(), sealed->end());
    }
    // Puts a file into the file store as its owner's upload would leave it
    // (documents are always sealed).
    void storeInFileStore(const std::string& name, const std::string& plain, const std::string& owner,
                          int category = 0, bool document = false) {
        const std::string bucket =
            category ? lumoro::qorbUtils::getFileBucketByType(category) : lumoro::qorbUtils::getFileBucket(name);
        const std::string folder = category ? lumoro::qorbUtils::getFolderStringByType(owner, category)
                                            : lumoro::qorbUtils::getFolderString(owner, name);
        const bool sealed = document || lumoro::qorbUtils::isEncryptedKind(name);
        const std::string object = folder.empty() ? name : folder + "/" + name;
        organisation.storeFile("/" + bucket + "/" + object, sealed ? encrypted(plain, name, owner) : plain);
    }

    testsupport::TestService service{testsupport::TestService::Scheme::Http};
    testsupport::OrganisationService organisation{service, {{"alice", "pw", "1001"}}, {}};
    testsupport::TempDir temp;
    lumoro::HttpClient http;
    lumoro::qorbUtils fileStore{http};
    lumoro::lumRestfulAPI api;
    lumoro::bizcardRestfullAPI cardService;
    std::unique_ptr<lumoro::sqlBase> store;
    std::unique_ptr<lumoro::businessCardUtils> cards;
};

}  // namespace bizcardtest
