// The directory search: names as written and by their Latin spelling,
// syllable initials, the fixed readings, the range search, and a search
// that always answers from the directory held last.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "directory/model/lumCompanyDirectory.h"
#include "directory/search/DDSearch.h"
#include "directory/search/SpellLibrary.h"
#include "testsupport/TestEnvironment.h"

namespace {

using namespace lumoro;
using plat::Value;

Value searchUser(int id, const std::string& first, const std::string& last) {
    return {{"id", id}, {"userid", std::to_string(7000 + id)}, {"firstname", first}, {"lastname", last}};
}

std::shared_ptr<lumCompanyDirectory> searchDirectory(std::vector<Value> users, Value groups = Value::array()) {
    Value list = Value::array();
    for (auto& u : users) list.push_back(std::move(u));
    return lumCompanyDirectory::decodeCompanyDirectoryFromDictionary(
        {{"response", {{"users", list}, {"groups", groups}}}});
}

class DirectorySearchTest : public ::testing::Test {
protected:
    // The ids found, in order, once the search answered on the main queue.
    // `seconds` bounds the wait: the first search over a large directory waits
    // for its index, which a loaded machine builds slowly.
    std::vector<std::string> found(const std::string& text,
                                   const std::optional<std::vector<lumDirectoryUserPtr>>& range = std::nullopt,
                                   double seconds = 15) {
        std::optional<std::vector<SearchHit>> hits;
        auto done = [&](std::vector<SearchHit> answer, std::optional<std::string>) { hits = std::move(answer); };
        if (range) search.searchContent(text, *range, done);
        else search.searchContent(text, done);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return hits.has_value(); }, seconds)) << text;
        std::vector<std::string> ids;
        for (const SearchHit& hit : hits.value_or(std::vector<SearchHit>{})) ids.push_back(hit.id().value_or("group"));
        return ids;
    }
    using Ids = std::vector<std::string>;

    SpellLibrary library;
    DDSearch search{library};
};

TEST_F(DirectorySearchTest, SpellingAndInitialsFindTheUserAndTheRangeSearchKeepsCase) {
    auto directory = searchDirectory({searchUser(1, "ka", "mi"), searchUser(2, "Tom", "Smith")});
    search.directoryChanged(directory);
    for (const char* typed : {"km", "kam", "kami", "KM", "ka mi"}) EXPECT_EQ(found(typed), Ids{"7001"}) << typed;
    EXPECT_EQ(found("KM", *directory->users), Ids{});
    EXPECT_EQ(found("km", *directory->users), Ids{"7001"});
    EXPECT_EQ(found(""), Ids{});
    EXPECT_EQ(found("zz"), Ids{});
}

TEST_F(DirectorySearchTest, ChineseNamesAreFoundByTheirSyllablesAndInitials) {
    search.directoryChanged(searchDirectory({searchUser(1, "张", "伟"), searchUser(2, "长卿", ""), searchUser(3, "Zhang", "Li")}));
    EXPECT_EQ(library.spellKeyForName("长卿"), "chang qing");
    EXPECT_EQ(library.spellKeyForName("朝夕"), "zhao xi");
    EXPECT_EQ(library.spellKeyForName("张 伟"), "zhang wei");
    EXPECT_EQ(library.spellKeyForName("长卿 "), "chang qing");  // a user without a last name
    EXPECT_EQ(found("zhangwei"), Ids{"7001"});
    EXPECT_EQ(found("zw"), Ids{"7001"});
    EXPECT_EQ(found("cq"), Ids{"7002"});
    // "Zhang Li" by its name ("zhang" is lower case, the name is not) and
    // by its spelling; the Chinese name by its spelling. Each once.
    EXPECT_EQ(found("zhang"), (Ids{"7001", "7003"}));
    EXPECT_EQ(found("Zhang"), (Ids{"7001", "7003"}));
}

TEST_F(DirectorySearchTest, AUserFoundByNameIsNotAddedAgainBySpelling) {
    search.directoryChanged(searchDirectory({searchUser(1, "anna", "anna"), searchUser(2, "Anna", "Bell")}));
    EXPECT_EQ(found("anna"), (Ids{"7001", "7002"}));
    EXPECT_EQ(found("an"), (Ids{"7001", "7002"}));
}

TEST_F(DirectorySearchTest, IndexHoldsAnObjectOncePerKeyAndCaseVariantsTogether) {
    auto directory = searchDirectory({searchUser(1, "Ann", "Lee"), searchUser(2, "ann", "lee")});
    const SearchHit first{(*directory->users)[0], nullptr};
    library.addSpellForObject(first, "Ann Lee");
    library.addSpellForObject(first, "Ann Lee");
    library.addSpellForObject({(*directory->users)[1], nullptr}, "ann lee");
    EXPECT_EQ(library.keyCount(), 1u);
    EXPECT_EQ(library.checkoutForWordsForSpell("annlee").size(), 2u);
    EXPECT_EQ(SpellLibrary::briefSpellWordFromSpellArray({"ka", "mi", "tu"}, 0), "kmt");
    EXPECT_EQ(SpellLibrary::briefSpellWordFromSpellArray({"ka", "mi", "tu"}, 2), "kamit");
    EXPECT_EQ(SpellLibrary::briefSpellWordFromSpellArray({"ka", "", "tu"}, 1), "kat");
}

TEST_F(DirectorySearchTest, GroupsAreIndexedButOnlyUsersAreFound) {
    search.directoryChanged(searchDirectory({searchUser(1, "Bo", "Ng")}, Value::array({{{"id", 3}, {"name", "长卿"}}})));
    EXPECT_EQ(found("changqing"), Ids{});  // a group has no id: never a result
    EXPECT_EQ(found("cq"), Ids{});
}

TEST_F(DirectorySearchTest, ResultsComeFromTheDirectoryHeldLast) {
    search.directoryChanged(searchDirectory({searchUser(1, "ka", "mi")}));
    EXPECT_EQ(found("km"), Ids{"7001"});
    search.directoryChanged(searchDirectory({searchUser(2, "ken", "mo")}));
    EXPECT_EQ(found("km"), Ids{"7002"});
    EXPECT_EQ(found("ka"), Ids{});
    search.directoryChanged(nullptr);  // logout
    EXPECT_EQ(found("km"), Ids{});
    EXPECT_EQ(library.keyCount(), 0u);
}

TEST_F(DirectorySearchTest, MarkupRightToLeftAndTenThousandUsersNeverFail) {
    std::vector<Value> users{searchUser(1, "<b>Ann</b>", "&amp;"), searchUser(2, "\u05D3\u05E0\u05D4", "\u202E"),
                             {{"id", "3"}, {"userid", nullptr}, {"firstname", 5}}};
    for (int i = 10; i < 10010; ++i) users.push_back(searchUser(i, "王" + std::to_string(i), "Lee"));
    search.directoryChanged(searchDirectory(std::move(users)));
    EXPECT_EQ(found("<b>", std::nullopt, 90), Ids{"7001"});
    EXPECT_EQ(found("\u05D3\u05E0"), Ids{"7002"});
    EXPECT_EQ(found("wang10009"), Ids{"17009"});
}

}  // namespace
