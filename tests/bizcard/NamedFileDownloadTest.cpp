// A named file fetched into its kind folder: from the file store, from the
// legacy picture host, or not at all when a good copy is already there.
// Every call answers exactly once: YES when the file is in place, NO when
// it could not be had.

#include <gtest/gtest.h>

#include "BizcardFixture.h"
#include "platform/ui/Image.h"

namespace bizcardtest {
namespace {

struct NamedFileCase {
    const char* what;
    std::string name;
    int category;
    std::string alreadyThere;     // bytes in the card folder before the call; empty for none
    std::string inFileStore;      // bytes the file store holds under the name; empty for none
    std::string onLegacyHost;     // bytes the legacy host serves; empty for a 404
    bool answer;
    std::string afterwards;       // bytes in the card folder after the answer; empty for no file
    bool asksSomething;
};

std::string picture() { return plat::Image::filled({4, 4}, plat::Color{0, 0, 1, 1})->pngData(); }

}  // namespace

class NamedFileDownloadTest : public BizcardTest {
protected:
    // The answers of one download, once the first has come and everything
    // that call sent has been answered.
    std::vector<bool> download(const NamedFileCase& test) {
        std::vector<bool> answers;
        cards->downloadImage(test.name, test.category, lumoro::businessCardUtils::kCardFiles, kHolder,
                             [&answers](bool ok) { answers.push_back(ok); });
        EXPECT_TRUE(testsupport::pumpUntil([&] { return !answers.empty() && http.inFlight() == 0; })) << test.what;
        return answers;
    }
};

TEST_F(NamedFileDownloadTest, EveryDownloadAnswersOnceYesWhenTheFileIsInPlaceNoWhenItCannotBeHad) {
    const std::string png = picture();
    const std::vector<NamedFileCase> cases = {
        {"a readable picture already there", "bizcard_a1_1.jpg", 0, png, "", "", true, png, false},
        {"a name of no listed kind already there", "bizcard_a2_1.dat", 0, "kept", "", "", true, "kept", false},
        {"a damaged picture is fetched again", "bizcard_a3_1.jpg", 0, "not a picture", png, "", true, png, true},
        {"a card file is always fetched again", "bizcard_a4_1.json", 0, "{}", "{\"new\":1}", "", true,
         "{\"new\":1}", true},
        {"a head image from its category folder", "bizcard_a5_head.jpg", 2, "", png, "", true, png, true},
        {"a picture missing from the file store", "bizcard_a6_1.jpg", 0, "", "", "", false, "", true},
        {"a picture from the legacy host", "bizcard_a7_1.png", 0, "", "", png, true, png, true},
        {"a picture the legacy host does not have", "bizcard_a8_1.png", 0, "", "", "", false, "", true},
        {"a capital extension goes to the legacy host, which fails", "bizcard_a9_1.JPG", 0, "", png, "", false, "",
         true},
    };
    for (const NamedFileCase& test : cases) {
        service.clearRequests();
        if (!test.alreadyThere.empty()) writeFile(inKind(lumoro::businessCardUtils::kCardFiles, test.name), test.alreadyThere);
        if (!test.inFileStore.empty()) storeInFileStore(test.name, test.inFileStore, kHolder, test.category);
        if (!test.onLegacyHost.empty())
            service.reply("GET", "/legacy/" + test.name, testsupport::Reply::text(test.onLegacyHost, "image/png"));

        EXPECT_EQ(download(test), std::vector<bool>{test.answer}) << test.what;
        const fs::path file = inKind(lumoro::businessCardUtils::kCardFiles, test.name);
        if (test.afterwards.empty())
            EXPECT_FALSE(fs::exists(file)) << test.what;
        else
            EXPECT_EQ(readFile(file), test.afterwards) << test.what;
        EXPECT_EQ(service.requestCount() > 0, test.asksSomething) << test.what;
    }
}

}  // namespace bizcardtest
