// Card templates from the file store's "template" bucket and a card face
// laid out from a template.

#include <gtest/gtest.h>

#include "BizcardFixture.h"
#include "platform/ui/Image.h"

namespace bizcardtest {
namespace {

// A null version leaves the field out altogether, which stands for a list without one. The
// template's id is written as the text "7" on purpose: the reader has to turn it into the number
// 7.
std::string listWithVersion(const plat::Value& version) {
    plat::Value list{{"templates", {{{"id", "7"}, {"type", 1}, {"kind", 2}, {"name", "Classic"}, {"json", "classic.json"}}}}};
    if (!version.is_null()) list["version"] = version;
    return plat::writeJson(list);
}

}  // namespace

// `refresh` puts a list into the store and waits until the helper reports the new one, while
// `pictures` lays out files that a refresh may remove. A test calls `pictures` again after a
// removal to start from the full set.
class TemplatesTest : public BizcardTest {
protected:
    // Refreshes the list from a store holding `remote`; the refreshed list.
    std::vector<lumoro::lumBizcardTemplate> refresh(const std::string& remote) {
        organisation.storeFile("/template/json/templates.json", remote);
        std::optional<std::vector<lumoro::lumBizcardTemplate>> refreshed;
        cards->downloadTemplatesJson([&refreshed](const auto& list) { refreshed = list; });
        EXPECT_TRUE(testsupport::pumpUntil([&] { return refreshed.has_value(); }));
        // After a timeout this gives an empty list instead of reading an empty optional, so the
        // caller's check of the size reports the failure.
        return refreshed.value_or(std::vector<lumoro::lumBizcardTemplate>{});
    }
    void pictures() {
        // Two files that a version change removes and two that it leaves alone. Each holds its own
        // name as content.
        for (const char* name : {"a.jpg", "a.jpg.bak", "back.png", "classic.json"})
            writeFile(inKind(5, name), name);
    }
};

TEST_F(TemplatesTest, AChangedVersionRemovesEveryPictureAnEqualOneKeepsThem) {
    // The local list must be in place before the refresh, as its version is what the fetched one
    // is compared with.
    writeFile(inKind(5, "templates.json"), listWithVersion(3));
    pictures();
    const auto list = refresh(listWithVersion(3));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].templateId, 7);
    EXPECT_EQ(list[0].templateJson, "classic.json");
    EXPECT_TRUE(fs::exists(inKind(5, "a.jpg")));

    // From 3 to 4 the files ending in ".jpg" and ".jpg.bak" go, while the PNG and the layout stay.
    // The refresh also makes 4 the local version, on which the last step relies.
    refresh(listWithVersion(4));
    EXPECT_FALSE(fs::exists(inKind(5, "a.jpg")));
    EXPECT_FALSE(fs::exists(inKind(5, "a.jpg.bak")));
    EXPECT_TRUE(fs::exists(inKind(5, "back.png")));
    EXPECT_TRUE(fs::exists(inKind(5, "classic.json")));

    pictures();
    // Versions are compared for being different, not for being newer. Had the previous refresh not
    // stored its list, 3 would meet the original 3 here and the pictures would stay.
    refresh(listWithVersion(3));
    EXPECT_FALSE(fs::exists(inKind(5, "a.jpg"))) << "4 back to 3 is a change too";
}

TEST_F(TemplatesTest, NoLocalListCountsAsVersionZeroAndGivesAnEmptyListAtOnce) {
    pictures();
    organisation.storeFile("/template/json/templates.json", listWithVersion(nullptr));
    std::optional<size_t> refreshed;
    // The call returns what is on disk at that moment, here nothing, and the callback later brings
    // the fetched list with its one template. A caller that uses only the returned value misses
    // the first download.
    EXPECT_TRUE(cards->downloadTemplatesJson([&refreshed](const auto& list) { refreshed = list.size(); }).empty());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return refreshed.has_value(); }));
    EXPECT_EQ(refreshed, 1u);
    EXPECT_TRUE(fs::exists(inKind(5, "a.jpg"))) << "no version on both sides: 0 and 0";
}

TEST_F(TemplatesTest, LayoutsComeFromTheTemplateFolderBeforeTheResources) {
    // Three situations: a layout only among the resources, one in both places, and one in neither.
    // The value of "from" tells which copy was read.
    writeFile(temp.path() / "resources" / "only-bundled.json", R"({"bizcard":[{"from":"bundle"}]})");
    writeFile(temp.path() / "resources" / "both.json", R"({"from":"bundle"})");
    writeFile(inKind(5, "both.json"), R"({"from":"folder"})");
    EXPECT_EQ((*cards->getLocalTemplateJson("only-bundled.json"))["bizcard"][0]["from"], "bundle");
    EXPECT_EQ((*cards->getLocalTemplateJson("both.json"))["from"], "folder");
    EXPECT_FALSE(cards->getLocalTemplateJson("missing.json"));
    // The file exists among the resources, so an empty result shows that a name with a path is
    // refused rather than simply not found.
    EXPECT_FALSE(cards->getLocalTemplateJson("../resources/both.json"));
}

// A plain TEST, because filling a layout needs neither folders nor the service: it turns two
// values into a new one.
TEST(CardLayoutTest, TwoPhonesAndAWebAddressGivePhonePhoneWwwAndTheCityLine) {
    const plat::Value person = {
        {"firstname", "Ann"},  {"lastname", "Bee"}, {"suffix", "Jr."}, {"company", "Card Co"}, {"title", "Boss"},
        {"recordid", 12},      {"hasimage", "NO"},
        {"Phone", {{{"phoneNumber", "1"}, {"phoneLabel", "work"}}, {{"phoneNumber", "2"}, {"phoneLabel", "home"}}}},
        {"Uri", {{{"uriAddress", "https://card.example"}, {"uriLabel", "web"}}}},
        {"Address", {{{"street", "1 Main St"}, {"city", "City"}, {"state", "ST"}, {"zip", "12345"}}}}};
    // The two lists of fields are treated differently. An entry of the outer list is filled in
    // place and keeps its position, while an entry of the content area is a pattern that can give
    // none, one or several entries.
    const plat::Value layout = {
        {"bizcard",
         {{{"fields",
            {{{"name", "name"}, {"x", 1}}, {{"name", "businessname"}}, {{"name", "photo"}, {"image", "p.jpg"}},
             {{"name", "other"}, {"keep", true}}}},
           {"contentarea",
            {{"fields",
              {{{"name", "phone"}, {"fontsize", "12"}, {"fontcolor", ""}},
               {{"name", "email"}},
               {{"name", "url"}},
               {{"name", "citystatezip"}},
               {{"name", "others"}}}}}}}}}};
    const std::optional<plat::Value> filled = lumoro::businessCardUtils::populateBizcard(person, layout);
    ASSERT_TRUE(filled);
    const plat::Value& card = (*filled)["bizcard"][0];
    EXPECT_EQ(card["fields"][0]["text"], "Ann Bee, Jr.");
    // Keys that the filling does not know, such as positions, must be carried over from the
    // layout.
    EXPECT_EQ(card["fields"][0]["x"], 1);
    EXPECT_EQ(card["fields"][1]["text"], "Card Co");
    // For a person with hasimage "NO" the layout's sample picture is taken out, and the record id
    // 12 is put in as "photoabid".
    EXPECT_FALSE(card["fields"][2].contains("image"));
    EXPECT_EQ(card["fields"][2]["photoabid"], 12);
    EXPECT_EQ(card["fields"][3], (plat::Value{{"name", "other"}, {"keep", true}}));
    const plat::Value& entries = card["contentarea"]["fields"];
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry["name"]);
    // Five patterns become four entries: two phones give two, the address on the web is renamed
    // from "url" to "www", and "email" and "others" vanish because the person has nothing for
    // them.
    EXPECT_EQ(names, (std::vector<std::string>{"phone", "phone", "www", "citystatezip"}));
    EXPECT_EQ(entries[0]["fontsize"], "12");
    // An empty style value is left out instead of being copied, while the filled-in "fontsize" is
    // passed on.
    EXPECT_FALSE(entries[0].contains("fontcolor"));
    EXPECT_EQ(entries[2]["text"], "https://card.example");
    EXPECT_EQ(entries[3]["text"], "City, ST, 12345");
}

TEST(CardLayoutTest, CityLinesAndTemplatesWithoutACard) {
    struct Case {
        plat::Value address;
        std::string line;
    };
    // The parts that are present are joined with a comma and a blank, and a missing one leaves no
    // stray comma: city "C" and zip "1" give "C, 1". An empty address still gives an entry, with
    // an empty text.
    const Case cases[] = {{{{"state", "ST"}, {"zip", "1"}}, "ST, 1"},
                          {{{"city", "C"}}, "C"},
                          {plat::Value::object(), ""},
                          {{{"city", "C"}, {"zip", "1"}}, "C, 1"}};
    const plat::Value layout = {{"bizcard", {{{"contentarea", {{"fields", {{{"name", "citystatezip"}}}}}}}}}};
    for (const Case& c : cases) {
        // The list is built explicitly, so that the single address ends up inside an array and is
        // not taken for the array itself.
        const plat::Value person = {{"Address", plat::Value::array({c.address})}};
        auto filled = lumoro::businessCardUtils::populateBizcard(person, layout);
        ASSERT_TRUE(filled);
        EXPECT_EQ((*filled)["bizcard"][0]["contentarea"]["fields"][0]["text"], c.line) << plat::writeJson(c.address);
        EXPECT_EQ((*filled)["bizcard"][0]["contentarea"]["fields"].size(), 1u) << "no country, no country entry";
    }
    // No result comes back when there is no card to fill: an empty list of cards, a layout that is
    // a list, and one that is a mere text.
    EXPECT_FALSE(lumoro::businessCardUtils::populateBizcard({}, {{"bizcard", plat::Value::array()}}));
    EXPECT_FALSE(lumoro::businessCardUtils::populateBizcard({}, plat::Value::array({1, 2})));
    EXPECT_FALSE(lumoro::businessCardUtils::populateBizcard({}, "text"));
}

}  // namespace bizcardtest

namespace bizcardtest {

TEST_F(BizcardTest, AQrCodeIsAskedForTheNameWithoutJpgAndItsPictureKept) {
    service.reply("GET", "/lumoroapi/qrcode", testsupport::Reply::json({{"status", "ok"}}));
    service.reply("GET", "/legacy/a.jpg.jpg", testsupport::Reply::text("\xFF\xD8qr\xFF\xD9", "image/jpeg"));
    // The name is returned at once, before the code exists; the picture follows in the folder
    // later. The two steps behind it are a request to make the code and then a fetch of the
    // picture under its full name.
    EXPECT_EQ(cards->generateBizcardQrcode("a.jpg.jpg", kHolder, nullptr), "a.jpg.jpg");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return fs::exists(inKind(4, "a.jpg.jpg")); }));
    const auto asked = service.requestsTo("GET", "/lumoroapi/qrcode");
    ASSERT_EQ(asked.size(), 1u);
    bool encoded = false;
    // Both endings are cut off, so "a.jpg.jpg" is encoded as "a", while the file keeps its full
    // name. Removing just one would ask for "a.jpg".
    for (const auto& [key, value] : asked[0].queryPairs()) encoded = encoded || (key == "stringtoencode" && value == "a");
    EXPECT_TRUE(encoded);
    EXPECT_EQ(readFile(inKind(4, "a.jpg.jpg")), "\xFF\xD8qr\xFF\xD9");

    // Without a name the helper makes one up and returns it, which is the caller's way to learn
    // where the picture will be.
    const std::string generated = cards->generateBizcardQrcode(std::nullopt, kHolder, nullptr);
    EXPECT_EQ(generated.size(), 14u);
    std::optional<std::string> failure;
    // The service agrees to make this code, but no picture is registered under that name, so the
    // fetch fails. The callback gets an error and no file may remain.
    cards->generateBizcardQrcode("missing.jpg", kHolder, [&failure](const auto& error) { failure = error; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return failure.has_value(); }));
    EXPECT_FALSE(fs::exists(inKind(4, "missing.jpg")));
    EXPECT_EQ(cards->generateBizcardQrcode("../x.jpg", kHolder, nullptr), "../x.jpg");
    EXPECT_FALSE(fs::exists(appFolder() / "x.jpg"));
}

}  // namespace bizcardtest

namespace bizcardtest {

TEST_F(BizcardTest, AQrPictureThatLoadsIsUploadedUnderTheCallersKey) {
    // PNG data behind a name ending in ".jpg". The bytes found in the store later must equal
    // these, so a conversion to match the ending would be noticed.
    const std::string picture = plat::Image::filled({6, 6}, plat::Color{0, 0, 0, 1})->pngData();
    service.reply("GET", "/lumoroapi/qrcode", testsupport::Reply::json({{"status", "ok"}}));
    service.reply("GET", "/legacy/card.jpg", testsupport::Reply::text(picture, "image/jpeg"));
    service.reply("GET", "/legacy/broken.jpg", testsupport::Reply::text("no picture", "image/jpeg"));
    const std::string stored = "/mobrik/" + lumoro::qorbUtils::getFolderStringByType(kHolder, 1) + "/card.jpg";

    // The outer value shows that the whole chain has ended, the inner one holds the error if there
    // was any. Waiting on it covers the upload too, which the check of the stored file depends on.
    std::optional<std::optional<std::string>> ended;
    EXPECT_EQ(cards->generateBizcardQrcode("card.jpg", kHolder, [&ended](const auto& error) { ended = error; }),
              "card.jpg");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return ended.has_value(); }));
    EXPECT_FALSE(*ended) << ended->value_or("");
    EXPECT_EQ(organisation.storedFile(stored), picture) << "category 1: kept as it is";
    EXPECT_TRUE(cards->getQrcodeFromFileOrDownload("card.jpg", kHolder, nullptr)) << "from the QR folder";

    // A fetched file that is no picture is not offered to the file store.
    ended.reset();
    cards->generateBizcardQrcode("broken.jpg", kHolder, [&ended](const auto& error) { ended = error; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return ended.has_value(); }));
    // Here the inner value must be filled: the download itself worked, but its content is no
    // picture, and that ends the chain with an error before any upload.
    EXPECT_TRUE(*ended);
    EXPECT_TRUE(service.requestsTo("POST", "/mobrik/" + lumoro::qorbUtils::getFolderStringByType(kHolder, 1) +
                                               "/broken.jpg").empty());
}

TEST_F(BizcardTest, AQrPictureMissingFromItsFolderComesFromTheFileStore) {
    const std::string png = plat::Image::filled({4, 4}, plat::Color{0, 0, 0, 1})->pngData();
    organisation.storeFile("/mobrik/" + lumoro::qorbUtils::getFolderStringByType(kHolder, 1) + "/kept.jpg", png);
    plat::ImagePtr got;
    // Nothing is in the folder yet, so the call returns null and the picture comes through the
    // callback. The fetched bytes are also kept in the QR folder under the same name.
    EXPECT_FALSE(cards->getQrcodeFromFileOrDownload("kept.jpg", kHolder, [&got](plat::ImagePtr image) { got = image; }));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return got != nullptr; }));
    EXPECT_EQ(readFile(inKind(4, "kept.jpg")), png);
    // A picture called "kept.jpg" is available by now, so the empty result comes from the path in
    // the name.
    EXPECT_FALSE(cards->getQrcodeFromFileOrDownload("../kept.jpg", kHolder, nullptr));
}

}  // namespace bizcardtest
