// Where received documents are saved, and the index that finds them again.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/core/Log.h"
#include "store/ReceivedDocuments.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// One row of the table: the name asked for, a file already there and the name expected. "None" is
// an empty string and not a null pointer, because the test reads the first character of the last
// two fields.
struct NameCase {
    const char* name;
    const char* taken;  // already in the folder, or empty
    const char* saved;  // empty: refused
};

TEST(ReceivedDocuments, ANewNameIsTakenAtOnceAndNeverAFileOfTheUsers) {
    // The number goes before the last extension only, or at the end if there is none. Leading dots
    // are dropped before the name is checked: .bash_profile becomes bash_profile, which is taken,
    // and so ends as "bash_profile (1)". A name with nothing left after that is refused, and so is
    // one with a slash, which is not cut down to its last part.
    const NameCase cases[] = {
        {"plan.pdf", "", "plan.pdf"},
        {"plan.pdf", "plan.pdf", "plan (1).pdf"},
        {"notes", "notes", "notes (1)"},
        {".profile", "", "profile"},
        {".bash_profile", "bash_profile", "bash_profile (1)"},
        {"...", "", ""},
        {"archive.tar.gz", "archive.tar.gz", "archive.tar (1).gz"},
        {"../plan.pdf", "", ""},
        {"a/plan.pdf", "", ""},
        {"..", "", ""},
        {"", "", ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so that files of one row cannot take names in the next.
        testsupport::TempDir dir;
        const fs::path folder = dir / "Documents";
        fs::create_directories(folder);
        if (*c.taken) std::ofstream(folder / c.taken) << "the user's own";
        lumoro::ReceivedDocuments documents(dir / "index.json");
        const auto reserved = documents.reserve(folder, c.name);
        if (!*c.saved) {
            EXPECT_FALSE(reserved);
            continue;
        }
        ASSERT_TRUE(reserved);
        EXPECT_EQ(*reserved, folder / c.saved);
        EXPECT_TRUE(fs::exists(*reserved)) << "taken by an empty file";
        EXPECT_EQ(fs::file_size(*reserved), 0u);
        // An unchanged size shows that the user's file was neither emptied nor written over.
        if (*c.taken) EXPECT_EQ(fs::file_size(folder / c.taken), std::string("the user's own").size());
    }
}

TEST(ReceivedDocuments, ALinkAtTheNameIsATakenNameNeverFollowed) {
    testsupport::TempDir dir;
    const fs::path folder = dir / "Documents";
    fs::create_directories(folder);
    std::ofstream(dir / "elsewhere") << "the user's own";
    fs::create_symlink(dir / "elsewhere", folder / "plan.pdf");
    // This link's target does not exist. fs::exists follows links and would call the name free,
    // and an ordinary create through the link would make "nowhere".
    fs::create_symlink(dir / "nowhere", folder / "plan (1).pdf");
    lumoro::ReceivedDocuments documents(dir / "index.json");
    const auto reserved = documents.reserve(folder, "plan.pdf");
    ASSERT_TRUE(reserved);
    EXPECT_EQ(*reserved, folder / "plan (2).pdf");
    EXPECT_FALSE(fs::is_symlink(*reserved));
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_EQ(fs::file_size(dir / "elsewhere"), std::string("the user's own").size());
}

TEST(ReceivedDocuments, ANameTooLongIsShortenedKeepingItsExtensionAndNumber) {
    testsupport::TempDir dir;
    const fs::path folder = dir / "Documents";
    fs::create_directories(folder);
    lumoro::ReceivedDocuments documents(dir / "index.json");
    // 254 bytes, a two-byte letter where the first cut falls: never cut in half.
    const std::string name = std::string(234, 'l') + "\xC3\xA9" + std::string(14, 'l') + ".pdf";
    ASSERT_EQ(name.size(), 254u);
    const auto first = documents.reserve(folder, name);
    const auto second = documents.reserve(folder, name);
    ASSERT_TRUE(first && second);
    // Both results fit in 239 bytes. Beside ".pdf" that leaves 235 for the stem, but byte 235 is
    // the first half of the two-byte letter, so the cut falls back to 234. In the second name "
    // (1).pdf" takes 8 bytes, which leaves 231.
    EXPECT_EQ(first->filename(), std::string(234, 'l') + ".pdf");
    EXPECT_EQ(second->filename(), std::string(231, 'l') + " (1).pdf");
    for (const fs::path& saved : {*first, *second})
        EXPECT_LE(saved.filename().string().size() + std::string(".1000.part").size(), 255u)
            << "its temporary name fits beside it";
}

TEST(ReceivedDocuments, TwoReservationsOfOneNameGetTwoFilesAndAMissingFolderIsMade) {
    testsupport::TempDir dir;
    lumoro::ReceivedDocuments documents(dir / "index.json");
    const auto first = documents.reserve(dir / "new" / "folder", "a.txt");
    // Nothing is saved or remembered between the two calls; the empty file made by the first keeps
    // the second off a.txt.
    const auto second = documents.reserve(dir / "new" / "folder", "a.txt");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
}

TEST(ReceivedDocuments, TheIndexOutlivesTheProgramAndForgetsFilesThatAreGone) {
    testsupport::TempDir dir;
    const fs::path file = dir / "kept.pdf";
    std::ofstream(file) << "pdf";
    {
        // The test never creates the msgfile folder, so remember has to. The inner scope ends this
        // object, leaving the next one only the file on disk to learn from.
        lumoro::ReceivedDocuments documents(dir / "msgfile" / "index.json");
        documents.remember("file_1.pdf", file);
        EXPECT_EQ(documents.fileOf("file_1.pdf"), file);
        EXPECT_FALSE(documents.fileOf("file_2.pdf"));
        EXPECT_FALSE(documents.fileOf(""));
    }
    lumoro::ReceivedDocuments again(dir / "msgfile" / "index.json");
    EXPECT_EQ(again.fileOf("file_1.pdf"), file);
    fs::remove(file);
    // Started before both lookups, so the count covers the pair; it also catches the line about
    // the broken index further down.
    plat::log::Capture log;
    EXPECT_FALSE(again.fileOf("file_1.pdf"));
    EXPECT_FALSE(again.fileOf("file_1.pdf"));
    EXPECT_EQ(log.count("is no longer at"), 1u) << "said once, not at every redraw";

    // An index that is no JSON object starts again, with a log line.
    std::ofstream(dir / "broken.json") << "[1, 2";
    lumoro::ReceivedDocuments broken(dir / "broken.json");
    EXPECT_FALSE(broken.fileOf("file_1.pdf"));
    EXPECT_TRUE(log.contains("unreadable")) << log.joined();
    // The file "x" is never created: remember records a path without needing the file, and it is
    // fileOf that looks for it.
    broken.remember("file_3.pdf", dir / "x");
    // Read while the index object is still alive, so remember must write at once and not leave it
    // to the destructor.
    std::ifstream written(dir / "broken.json");
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(plat::readJson(text), plat::Value({{"file_3.pdf", (dir / "x").string()}}));
}

}  // namespace
