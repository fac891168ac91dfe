#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ServiceTestSupport.h"

using namespace servicetest;
using lumoro::lumRestfulAPI;
using testsupport::Reply;

namespace {

const plat::Value kRecord = {{"restapi", "https://a.example/restapi/"}, {"php_restapi", "https://a.example/php/"},
                             {"new_php_restapi", "https://a.example/new/"}, {"web", "https://a.example/web"},
                             {"uim", "im.example:8443"}, {"download", "https://files.example/"},
                             {"name", "Zo\xC3\xAB & <Co>"}};

plat::Value rootsOf(const lumRestfulAPI& api) {
    return {{"restapi", api.mUrlRoot()}, {"php_restapi", api.mWebRoot()}, {"new_php_restapi", api.mNewWebRoot()},
            {"web", api.mDownloadUrlRoot()}, {"uim", api.mUim()}};
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

struct DomainCall {
    int calls = 0;
    bool done = false;
    lumoro::DomainCallback callback() {
        return [this](bool d, const std::optional<lumoro::RestError>&) {
            ++calls;
            done = d;
        };
    }
};

}  // namespace

TEST(IdentifierType, ClassifiesInTheTableOrder) {
    struct Case {
        const char* identifier;
        int type;
    };
    for (const Case& c : {Case{"788123@corp.example.com", 1}, Case{"a@b.cd", 1}, Case{"7991234", 0},
                          Case{"799abc", 0}, Case{"788", 0}, Case{"12345", 2}, Case{"", 2},
                          Case{"\xD9\xA1\xD9\xA2\xD9\xA3", 2},  // Arabic-Indic digits
                          Case{"\xEF\xBC\x91\xEF\xBC\x92", 2},  // full-width digits
                          Case{"john.smith", 3}, Case{"12a", 3}, Case{"a@b.c", 3}, Case{"x@host", 3}}) {
        EXPECT_EQ(lumRestfulAPI::identifierType(c.identifier), c.type) << "\"" << c.identifier << "\"";
    }
}

TEST(IdentifierType, EmailTestMatchesTheWholeText) {
    struct Case {
        std::string text;
        bool valid;
    };
    for (const Case& c : {Case{"user@mail.example.org", true}, Case{"a+b@x-y.co", true}, Case{"@example.com", false},
                          Case{"user@.com", false}, Case{"user@example.c0m", false}, Case{"user@example", false},
                          Case{"us\ner@example.com", false}, Case{"a@b@example.com", true},
                          Case{"user@exa_mple.com", false}, Case{"user@example.com ", false}}) {
        EXPECT_EQ(lumRestfulAPI::NSStringIsValidEmail(c.text), c.valid) << "\"" << c.text << "\"";
    }
}

using DomainLookupTest = ServiceTest;

TEST_F(DomainLookupTest, LookupPostsIdentifierAndTypeWithTheServiceAccount) {
    service.reply("POST", "/api/RetreiveUserDomainInfo/",
                  Reply::json({{"response", {{"status", "ok"}, {"domains", plat::Value::array({kRecord})}}}}));
    api.setMToken("held-token-value");
    api.setMTokenType("Bearer");
    auto outcome = run([&](auto cb) { api.getUserDomainInfo("j.doe+x@corp.example.com", cb); });
    EXPECT_EQ(outcome.reply["response"]["domains"][0], kRecord);
    run([&](auto cb) { api.getUserDomainInfobyUserName("7881 & co", cb); });

    auto requests = service.requestsTo("POST", "/api/RetreiveUserDomainInfo/");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, "identifier=j.doe%2Bx%40corp.example.com&type=1");
    EXPECT_EQ(requests[1].body, "identifier=7881%20%26%20co&type=3");
    for (const auto& request : requests) EXPECT_EQ(request.header("Authorization")->rfind("Basic ", 0), 0u);
}

TEST_F(DomainLookupTest, SavedRecordSetsRootsAndTheFileStore) {
    DomainCall call;
    api.updateUserDomainInfo("788100", kRecord, call.callback());
    EXPECT_EQ(call.calls, 1) << "runs synchronously";
    EXPECT_TRUE(call.done);
    EXPECT_EQ(rootsOf(api), plat::Value({{"restapi", "https://a.example/restapi/"},
                                         {"php_restapi", "https://a.example/php/"},
                                         {"new_php_restapi", "https://a.example/new/"},
                                         {"web", "https://a.example/web"},
                                         {"uim", "im.example:8443"}}));
    EXPECT_EQ(fileStore.root, "https://files.example/");
    std::string file = readFile(folders.folderPathForFileType(11) / "788100.dc");
    EXPECT_NE(file.find("<plist version=\"1.0\">"), std::string::npos);
    EXPECT_NE(file.find("<string>Zo\xC3\xAB &amp; &lt;Co&gt;</string>"), std::string::npos);
}

TEST_F(DomainLookupTest, MissingKeysFallBackOrEmptyTheirRoots) {
    plat::Value partial = {{"restapi", "r/"}, {"php_restapi", "p/"}};
    api.updateUserDomainInfo("partial", partial, {});
    EXPECT_EQ(api.mNewWebRoot(), "p/");
    EXPECT_EQ(api.mUim(), "");
    EXPECT_EQ(api.mDownloadUrlRoot(), "");
    EXPECT_EQ(fileStore.root, "");
}

TEST_F(DomainLookupTest, WithoutRecordTheSavedFileOrNothing) {
    api.updateUserDomainInfo("saved", kRecord, {});
    lumRestfulAPI other;
    other.setLocalFolders(&folders);
    DomainCall fromFile;
    other.updateUserDomainInfo("saved", std::nullopt, fromFile.callback());
    EXPECT_TRUE(fromFile.done);
    EXPECT_EQ(rootsOf(other), rootsOf(api));

    other.setMUrlRoot("kept/");
    DomainCall missing;
    other.updateUserDomainInfo("never-saved", std::nullopt, missing.callback());
    EXPECT_EQ(missing.calls, 1);
    EXPECT_FALSE(missing.done);
    EXPECT_EQ(other.mUrlRoot(), "kept/");

    std::ofstream(folders.folderPathForFileType(11) / "broken.dc") << "<plist><dict><key>x</key>";
    DomainCall broken;
    other.updateUserDomainInfo("broken", std::nullopt, broken.callback());
    EXPECT_FALSE(broken.done);
    EXPECT_EQ(other.mUrlRoot(), "kept/");
}

TEST_F(DomainLookupTest, RecordThatIsNotAllTextKeepsTheOldFileButSetsRoots) {
    api.updateUserDomainInfo("mixed", kRecord, {});
    auto path = folders.folderPathForFileType(11) / "mixed.dc";
    std::string before = readFile(path);
    plat::Value withNull = {{"restapi", "n/"}, {"php_restapi", nullptr}};
    DomainCall call;
    api.updateUserDomainInfo("mixed", withNull, call.callback());
    EXPECT_TRUE(call.done);
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(api.mUrlRoot(), "n/");
    EXPECT_EQ(api.mWebRoot(), "");
}

TEST_F(DomainLookupTest, IdentifiersThatCouldLeaveTheFolderAreRefused) {
    auto folder = folders.folderPathForFileType(11);
    for (std::string identifier : {std::string("../escape"), std::string("a/b"), std::string(".hidden"),
                                   std::string("nul\0byte", 8), std::string("")}) {
        SCOPED_TRACE(identifier);
        DomainCall call;
        api.updateUserDomainInfo(identifier, kRecord, call.callback());
        EXPECT_TRUE(call.done) << "the roots are still taken";
        DomainCall reread;
        api.updateUserDomainInfo(identifier, std::nullopt, reread.callback());
        EXPECT_FALSE(reread.done);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.dc"));
}

// Run by the next test in a fresh process: takes the roots from the domain file
// alone and writes them out for the parent to compare.
TEST(DomainFileChild, DISABLED_SetsRootsFromTheFileAlone) {
    const char* folder = std::getenv("LUMORO_TEST_DOMAIN_FOLDER");
    const char* output = std::getenv("LUMORO_TEST_DOMAIN_OUTPUT");
    ASSERT_TRUE(folder && output);
    TempFolderSet folders{std::filesystem::path(folder)};
    lumRestfulAPI& api = lumRestfulAPI::shareRestfulAPI();
    api.setLocalFolders(&folders);
    RecordingFileStore fileStore;
    api.setFileStore(&fileStore);
    DomainCall call;
    api.updateUserDomainInfo("788200", std::nullopt, call.callback());
    ASSERT_TRUE(call.done);
    plat::Value roots = rootsOf(api);
    roots["download"] = fileStore.root;
    std::ofstream(output) << plat::writeJson(roots);
}

TEST_F(DomainLookupTest, AFreshProcessSetsEveryRootFromTheSavedFile) {
    api.updateUserDomainInfo("788200", kRecord, {});
    auto output = temp / "roots.json";
    std::string command = "LUMORO_TEST_DOMAIN_FOLDER='" + temp.path().string() + "' LUMORO_TEST_DOMAIN_OUTPUT='" +
                          output.string() + "' '" + std::filesystem::read_symlink("/proc/self/exe").string() +
                          "' --gtest_also_run_disabled_tests "
                          "--gtest_filter=DomainFileChild.DISABLED_SetsRootsFromTheFileAlone";
    auto result = testsupport::runCommand(command);
    ASSERT_EQ(result.status, 0) << result.output;
    plat::Value expected = rootsOf(api);
    expected["download"] = "https://files.example/";
    EXPECT_EQ(plat::readJson(readFile(output)).value_or(plat::Value::value_t::discarded), expected);
}
