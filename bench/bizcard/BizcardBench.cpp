// The card helper's two hot roads:
//   - `getUserInfo` as the history loader asks it for every message, in
//     directories of 5,000 and 50,000 users, beside an std::unordered_map
//     look-up of the same keys;
//   - a card message on loopback, from the hand-over to "ONRECEIVEBIZCARD"
//     (four files fetched, decrypted and the card stored), median of 20,
//     beside the same four GETs made with libcurl one after another, and
//     beside the file store's own four downloads (the helper's share).

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "benchsupport/Report.h"
#include "bizcard/businessCardUtils.h"
#include "foundation/AesHelpers.h"
#include "foundation/NotificationCenter.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/PlainMainLoop.h"
#include "platform/core/UserDefaults.h"
#include "service/HttpClient.h"
#include "service/lumRestfulAPI.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

namespace {

using Clock = std::chrono::steady_clock;
// The one holder of every card here. The file keys, the storage folders and the message content
// must all use this same id, or the helper would look for other files than those stored.
constexpr const char* kHolder = "7881000002";

// Sorts its own copy, so the caller's order stays. With an even count it takes the upper of the
// two middle values: for 20 timings that is index 10, the 11th smallest. The list must not be
// empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Builds a directory reply in the nested form the decoder is given, response and then users. User
// 3 gets id 4, userid 7881000003 and extension 10003; lookups() relies on these consecutive
// userids to make its keys.
plat::Value directoryOf(int users) {
    plat::Value list = plat::Value::array();
    for (int i = 0; i < users; ++i)
        list.push_back({{"id", i + 1},
                        {"userid", std::to_string(7881000000 + i)},
                        {"contactinfo", {{"Phone", {{{"phoneLabel", "ext"}, {"phoneNumber", std::to_string(10000 + i)}}}}}},
                        {"firstname", "User " + std::to_string(i)},
                        {"lastname", "L"}});
    return {{"response", {{"users", list}}}};
}

// Microseconds per look-up of the helper and of a plain map, over the same keys.
std::pair<double, double> lookups(int users) {
    // Empty Parts are enough here: the look-ups are given nothing but the directory.
    lumoro::businessCardUtils cards({});
    cards.setCompanyDirectory(lumoro::lumCompanyDirectory::decodeCompanyDirectoryFromDictionary(directoryOf(users)));
    std::unordered_map<std::string, std::shared_ptr<int>> plain;
    std::vector<std::string> keys;
    for (int i = 0; i < users; ++i) {
        // The stride spreads the keys over the directory instead of walking it in order. 7919 has
        // no common factor with 5,000 or 50,000, so every user still comes up exactly once. With
        // 5,000 users the first keys belong to users 0, 2919 and 838.
        keys.push_back(std::to_string(7881000000 + (static_cast<long>(i) * 7919) % users));
        plain.emplace(std::to_string(7881000000 + i), std::make_shared<int>(i));
    }
    // The same number of look-ups for both sizes: 40 passes over 5,000 keys, 4 over 50,000.
    constexpr int kRounds = 200000;
    // Counts the hits of both loops. It keeps the look-ups from being optimised away and shows at
    // the end that each one found its user: 400,000 hits are expected.
    size_t found = 0;
    auto start = Clock::now();
    for (int n = 0; n < kRounds; ++n) found += cards.getUserInfo(keys[static_cast<size_t>(n) % keys.size()]) ? 1 : 0;
    const double helper = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kRounds;
    start = Clock::now();
    for (int n = 0; n < kRounds; ++n) {
        auto it = plain.find(keys[static_cast<size_t>(n) % keys.size()]);
        // Copying the pointer adds a reference-count update to the map's time, so the reference
        // hands out an owned object and not just a position.
        std::shared_ptr<int> copy = it == plain.end() ? nullptr : it->second;
        found += copy ? 1 : 0;
    }
    const double reference = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kRounds;
    if (found != 2u * kRounds) std::fprintf(stderr, "some keys were not found (%zu)\n", found);
    return {helper, reference};
}

// libcurl takes any other return value than the full byte count as a write error and ends the
// transfer. Without a callback it would print the bodies to stdout.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// One handle serves all the URLs, so libcurl can keep the connection open from one GET to the
// next. Creating and freeing the handle is part of the measured time.
double plainGets(const std::vector<std::string>& urls, const std::string& user, const std::string& password) {
    const auto start = Clock::now();
    CURL* curl = curl_easy_init();
    for (const std::string& url : urls) {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_perform(curl);
    }
    curl_easy_cleanup(curl);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Encrypts a file as the holder's file store would have it. The key comes from the file name as
// well as the holder, so the bytes can be read only under the name passed here.
std::string sealed(const std::string& plain, const std::string& name) {
    const std::string key = lumoro::qorbUtils::fileKey(name, kHolder);
    auto bytes = lumoro::encryptedDataUsingAESKey1(lumoro::ByteBuffer(plain.begin(), plain.end()),
                                                   lumoro::ByteBuffer(key.begin(), key.end()));
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

int main() {
    testsupport::makeSandbox("bizcard_bench");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int status = 0;
    // Both sizes get the same 2 us limit, so a look-up whose cost grew with the directory would
    // show at 50,000.
    for (int users : {5000, 50000}) {
        const auto [helper, reference] = lookups(users);
        std::printf("getUserInfo at %d users: %.3f us (map %.3f us)\n", users, helper, reference);
        benchsupport::report({"bizcard.get_user_info_" + std::to_string(users), helper, "us", reference,
                              "std::unordered_map look-up of the same keys", benchsupport::valueBelow(2)});
    }
    {
        // The loop is declared first in this block and so outlives everything that works through
        // it. The block itself ends before curl_global_cleanup(), when the clients and the service
        // are gone.
        plat::PlainMainLoop loop;
        testsupport::TestService service(testsupport::TestService::Scheme::Http);
        testsupport::OrganisationService organisation(service, {{"alice", "pw", "1001"}}, {});
        const plat::Value settings = organisation.settings();
        // The organisation's settings go into the defaults before the client, the file store and
        // the helper are built.
        for (const auto& [key, value] : settings.items()) plat::UserDefaults::standard().set(key, value);
        testsupport::TempDir temp;
        lumoro::HttpClient http;
        lumoro::qorbUtils fileStore(http);
        fileStore.setMUrlRoot(service.url("/%@/%@"));
        auto store = std::make_unique<lumoro::sqlBase>(
            temp.path(), lumoro::SecretStore::openFile(temp.path() / "secrets.dat", temp.path() / "key"));
        lumoro::lumUserInfo account;
        account.userName = "alice";
        store->setUserid(store->insertUserInfoTab(account));
        lumoro::businessCardUtils::Parts parts;
        parts.applicationFolder = temp.path() / "Lumoro Phone";
        parts.fileStore = &fileStore;
        // The helper gets a plain pointer on request; ownership stays with the unique_ptr, which
        // is declared earlier and so is destroyed after the helper.
        parts.store = [&store] { return store.get(); };
        parts.http = &http;
        lumoro::businessCardUtils cards(std::move(parts));
        cards.createLocalFileBucket();
        // The file store and the helper refer to each other: parts holds the store's address, and
        // this callback holds a reference to cards. It has to be in place before the first
        // download and may run only while cards lives.
        fileStore.setFolderOfKind([&cards](int kind) { return cards.getFolderPathForFileType(kind); });

        const std::string picture(60000, 'p');
        std::vector<std::string> urls;
        // Stores one encrypted file and notes its URL, so that plainGets() fetches exactly the
        // files the helper will need. The head picture goes to a folder chosen by type, the others
        // to one derived from their name.
        auto put = [&](const std::string& name, const std::string& plain, bool head) {
            const std::string folder = head ? lumoro::qorbUtils::getFolderStringByType(kHolder, 2)
                                            : lumoro::qorbUtils::getFolderString(kHolder, name);
            const std::string path = "/mobrik/" + folder + "/" + name;
            organisation.storeFile(path, sealed(plain, name));
            urls.push_back(service.url(path));
        };
        std::vector<double> program, reference, fetches;
        bool ok = true;
        for (int round = 0; round < 20 && ok; ++round) {
            // A new stem each round, such as bizcard_ab12_1 and then bizcard_ab12_2, gives the
            // card, picture and thumbnail names not seen before. The avatar keeps its name and is
            // stored anew.
            const std::string stem = "bizcard_ab12_" + std::to_string(round + 1);
            urls.clear();
            put(stem + ".json",
                plat::writeJson(plat::Value{{"bizcard",
                                             {{"uuid", "ab12"}, {"userid", kHolder}, {"cardtype", "personal"},
                                              {"version", round + 1}, {"displayname", "Bob"},
                                              {"bizcardfile", stem + ".json"}}}}),
                false);
            put(stem + ".jpg", picture, false);
            put(lumoro::businessCardUtils::getBizcardThumbnailFilename(stem + ".jpg"), picture, false);
            put("bizcard_ab12_avatar.jpg", picture, true);
            // These GETs take the encrypted bytes and throw them away, so the reference holds no
            // decryption and no storing.
            reference.push_back(plainGets(urls, organisation.fileStoreUser(), organisation.fileStorePassword()));

            {
                // Counts down once for each finished download, failed or not. All four are
                // requested before the loop runs, whereas plainGets() waits for each one in turn.
                int left = 4;
                const auto fetchStart = Clock::now();
                auto one = [&left](const plat::Value&, const std::optional<lumoro::FileStoreError>&) { --left; };
                fileStore.downloadFile(stem + ".json", "text/json", 1, kHolder, one);
                fileStore.downloadFile(stem + ".jpg", "image/jpeg", 1, kHolder, one);
                fileStore.downloadFile(lumoro::businessCardUtils::getBizcardThumbnailFilename(stem + ".jpg"), "image/jpeg", 1, kHolder, one);
                // The extra 2 is the type that put() used for the avatar's folder; the other three
                // calls go without it.
                fileStore.downloadFile("bizcard_ab12_avatar.jpg", "image/jpeg", 1, 2, kHolder, one);
                loop.runUntil([&] { return left == 0; }, 30);
                fetches.push_back(std::chrono::duration<double, std::milli>(Clock::now() - fetchStart).count());
            }
            lumoro::lumMessage message;
            message.mType = 9;
            message.mContent = kHolder;
            message.mFilename = stem + ".json";
            message.mImage = stem + ".jpg";
            message.mHeadImage = "bizcard_ab12_avatar.jpg";
            // The observer is added before the card is handed over, so the announcement cannot be
            // missed. It is removed in the same round because it refers to this local flag.
            bool announced = false;
            auto token = std::make_shared<int>(0);
            lumoro::NotificationCenter::defaultCenter().addObserver(
                token, lumoro::kOnReceiveBizcard, [&announced](const lumoro::NotificationEvent&) { announced = true; });
            const auto start = Clock::now();
            cards.receiveBizcard(message, nullptr);
            // A card not announced within 30 seconds ends the rounds; no median is reported then
            // and the exit status is 1.
            ok = loop.runUntil([&] { return announced; }, 30);
            program.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            lumoro::NotificationCenter::defaultCenter().removeObserver(token.get());
        }
        if (ok) {
            std::printf("card message %.2f ms, four plain GETs %.2f ms, the file store's four downloads alone %.2f ms "
                        "(medians of 20)\n", median(program), median(reference), median(fetches));
            // The same median is reported twice, against the bare GETs and then against the file
            // store alone. The second leaves the helper's own work as the difference.
            benchsupport::report({"bizcard.card_message_ms", median(program), "ms", median(reference),
                                  "the four GETs made with libcurl", benchsupport::ratioAtMost(1.5)});
            // The helper's own share: the same card beside the file store's four downloads alone.
            benchsupport::report({"bizcard.card_message_over_file_store_ms", median(program), "ms", median(fetches),
                                  "the file store's four downloads alone", benchsupport::ratioAtMost(1.5)});
        } else {
            std::fprintf(stderr, "a card message was not announced\n");
            status = 1;
        }
    }
    curl_global_cleanup();
    testsupport::removeSandbox();
    return status;
}
