// Documents with hostile names received by the built program, signed in as
// alice, with the documents folder a folder of its own and then HOME itself.
// Before the run links are planted in the folder at each name a document is
// sent with, at its name without its dots, and at the temporary names beside
// them ("<name>.<n>.part", n 1 to 300), all pointing at files outside. Every
// document is saved inside the folder as a new file: no link is followed or
// replaced, nothing outside changes, no hidden file is made (".bash_profile"
// is saved as "bash_profile"), a name too long is shortened keeping its
// extension, and each document saved under another name is told to the user.

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "PushedFiles.h"
#include "chat/store/Storage.h"
#include "platform/core/UserDefaults.h"
#include "store/SettingsArchiver.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

constexpr int kPlantedTemporaries = 300;
const std::string kBob = "7881000002";
const std::string kUntouched = "untouched";

// Every path under `root`, links not followed, with what it is.
std::map<fs::path, std::string> listing(const fs::path& root) {
    std::map<fs::path, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::file_status status = it->symlink_status();
        entries[it->path()] = fs::is_symlink(status)     ? "link to " + fs::read_symlink(it->path()).string()
                              : fs::is_directory(status) ? "folder"
                                                         : "file";
    }
    return entries;
}

// The program's own files in HOME (settings, stores, caches, its log).
bool isTheProgramsOwn(const fs::path& home, const fs::path& path) {
    const fs::path relative = path.lexically_relative(home);
    const std::string first = relative.begin()->string();
    return first == ".config" || first == ".local" || first == ".cache" || first == "run" || first == "Downloads" ||
           first.rfind("run-", 0) == 0;
}

// The settings as a user who chose `folder` left them: the chat store of
// this version noted too, or its first start would drop the settings.
void useDocumentsFolder(const Home& home, const fs::path& folder) {
    plat::UserDefaults stored(home.dir / ".config/Lumoro Phone/user-defaults.json");
    stored.set(lumoro::Storage::kDbNameKey, lumoro::Storage::kDatabaseName);
    lumoro::SettingsArchiver archive(stored, std::make_shared<lumoro::LaunchAtLogin>(home.dir / "autostart"));
    ASSERT_TRUE(archive.setDocumentsFolder(folder));
}

struct FolderCase {
    const char* what;
    bool home;  // the documents folder is HOME itself
};

void PrintTo(const FolderCase& folder, std::ostream* out) { *out << folder.what; }

class ProcessHostileDocumentsTest : public ProcessTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(ProcessHostileDocumentsTest, DocumentsAreWrittenOnlyInsideTheFolderUnderVisibleNamesTheUserIsTold) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    const fs::path folder = GetParam().home ? home.dir.path() : home.dir / "Received documents";
    ASSERT_NO_FATAL_FAILURE(useDocumentsFolder(home, folder));

    const std::string longName = std::string(250, 'l') + ".pdf";  // 254 bytes
    const std::vector<std::string> names = {".bash_profile", ".profile", ".bashrc", ".xprofile", ".pam_environment",
                                            longName, "report.pdf"};
    // Links at every name a document may be written under, each to a file of its own outside.
    testsupport::TempDir outside;
    int target = 0;
    auto plant = [&](const fs::path& link) {
        const fs::path file = outside / std::to_string(++target);
        std::ofstream(file) << kUntouched;
        std::error_code tooLong;  // the long name's temporaries do not fit: nobody can plant them
        fs::create_symlink(file, link, tooLong);
    };
    for (const std::string& name : names)
        for (const std::string& form : {name, name.substr(name.find_first_not_of('.'))}) {
            plant(folder / form);
            for (int n = 1; n <= kPlantedTemporaries; ++n) plant(folder / (form + "." + std::to_string(n) + ".part"));
        }
    const std::map<fs::path, std::string> outsideBefore = listing(outside.path());
    const std::map<fs::path, std::string> homeBefore = listing(home.dir.path());

    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    std::map<std::string, std::string> sent;  // by name: the document's bytes
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string remote = "file_hostile" + std::to_string(i) + ".pdf";
        const std::string document = "%PDF-1.4\n" + names[i] + std::string(5000, 'd') + "\n%%EOF\n";
        sent[names[i]] = document;
        ASSERT_TRUE(storeSealedDocument(*org.organisation, remote, kBob, document));
        ASSERT_TRUE(org.chat->push("7881000001",
                                   pushedFromBob(fileMessage(3, "E-FILE-SIZE:5.04KB E-FILE-PATH:" + names[i], remote),
                                                 "bob-hostile-" + std::to_string(i), 1765000003000 + int64_t(i))));
    }
    const std::string told = "Document saved under another name";
    EXPECT_TRUE(waitFor([&] { return occurrences(app.log(), told) >= names.size(); }, 60)) << app.log();

    // Outside: the same files, untouched.
    EXPECT_EQ(listing(outside.path()), outsideBefore);
    for (const auto& [path, kind] : outsideBefore) EXPECT_EQ(testsupport::readFile(path), kUntouched) << path;
    // In HOME: every planted link as it was; new, only the documents, as regular files in the folder.
    const std::map<fs::path, std::string> homeAfter = listing(home.dir.path());
    for (const auto& [path, kind] : homeBefore) {
        const auto now = homeAfter.find(path);
        ASSERT_NE(now, homeAfter.end()) << path;
        if (kind.rfind("link", 0) == 0) EXPECT_EQ(now->second, kind) << path;
    }
    std::set<std::string> saved;
    for (const auto& [path, kind] : homeAfter) {
        if (homeBefore.count(path) || isTheProgramsOwn(home.dir.path(), path)) continue;
        EXPECT_EQ(path.parent_path(), folder) << path << " is outside the documents folder";
        EXPECT_EQ(kind, "file") << path;
        const std::string name = path.filename().string();
        EXPECT_NE(name[0], '.') << "a hidden file was made: " << path;
        EXPECT_EQ(name.find(".part"), std::string::npos) << "a temporary file was left: " << path;
        saved.insert(name);
    }
    EXPECT_EQ(saved.size(), names.size());
    // Each saved document holds what was sent under the name the notice gave.
    for (const std::string& name : names) {
        const std::string notice = told + ": \"" + name + "\" was saved as \"";
        const std::string log = app.log();
        const size_t at = log.find(notice);
        ASSERT_NE(at, std::string::npos) << name << "\n" << log;
        const size_t from = at + notice.size();
        const std::string savedAs = log.substr(from, log.find('"', from) - from);
        EXPECT_TRUE(saved.count(savedAs)) << savedAs;
        EXPECT_EQ(testsupport::readFile(folder / savedAs), sent[name]) << savedAs;
        EXPECT_NE(savedAs[0], '.');
        if (name == longName) {
            EXPECT_LT(savedAs.size(), longName.size());
            EXPECT_EQ(savedAs.substr(savedAs.size() - 4), ".pdf");
        }
    }
    // The dots dropped, the name kept; the planted link at that name made it the next.
    EXPECT_TRUE(saved.count("bash_profile (1)"));
    EXPECT_TRUE(saved.count("report (1).pdf"));
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

// While a document is on its way its documents folder is renamed away and a
// link to another folder put in its place: the bytes follow the folder the
// name was reserved in, nothing reaches the other one, and the user is told
// where the document is.
TEST_F(ProcessTest, ADocumentStaysWithItsFolderWhenTheFolderIsSwappedForALinkWhileItArrives) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    const fs::path folder = home.dir / "Received documents";
    const fs::path movedAway = home.dir / "Moved away";
    ASSERT_NO_FATAL_FAILURE(useDocumentsFolder(home, folder));
    testsupport::TempDir elsewhere;

    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    const std::string document = "%PDF-1.4\nswapped folder\n" + std::string(20000, 's') + "\n%%EOF\n";
    ASSERT_TRUE(storeSealedDocument(*org.organisation, "file_swapped.pdf", kBob, document));
    org.organisation->holdDownloads();
    ASSERT_TRUE(org.chat->push("7881000001", pushedFromBob(fileMessage(3, "E-FILE-SIZE:20KB E-FILE-PATH:report.pdf",
                                                                       "file_swapped.pdf"),
                                                           "bob-swapped", 1765000004000)));
    // The name is reserved before the transfer starts.
    ASSERT_TRUE(waitFor([&] { return org.organisation->heldDownloads() >= 1; }, 60)) << app.log();
    ASSERT_TRUE(fs::exists(folder / "report.pdf"));
    fs::rename(folder, movedAway);
    fs::create_symlink(elsewhere.path(), folder);
    org.organisation->releaseDownloads();

    const std::string told = "Document saved in a moved folder: \"report.pdf\" was saved as \"" +
                             (movedAway / "report.pdf").string() + "\"";
    EXPECT_TRUE(waitFor([&] { return occurrences(app.log(), told) >= 1; }, 60)) << app.log();
    // No notification service on this desktop: the program's own window says it.
    EXPECT_TRUE(app.waitForLog("the store's notice \"Document saved in a moved folder\" is shown", 30)) << app.log();
    shoot("process-document-saved-in-moved-folder.png");
    EXPECT_TRUE(closeAlertWithReturn("Document saved in a moved folder")) << app.log();
    EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "the download followed the link";
    EXPECT_EQ(testsupport::readFile(movedAway / "report.pdf"), document);
    EXPECT_EQ(listing(movedAway).size(), 1u) << "a temporary file was left";
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

INSTANTIATE_TEST_SUITE_P(Folders, ProcessHostileDocumentsTest,
                         ::testing::Values(FolderCase{"AFolderOfItsOwn", false}, FolderCase{"Home", true}),
                         [](const ::testing::TestParamInfo<FolderCase>& info) { return info.param.what; });

}  // namespace
}  // namespace apptest
