// The directory filter of the search: which fields the typed text and its
// transliterations are looked for in, case folding, a text never matching
// across two fields, and the first-name order of the results.

#include <gtest/gtest.h>

#include "chat/ui/search/DirectorySnapshot.h"
#include "directory/model/lumCompanyDirectory.h"
#include "directory/model/lumDirectoryUser.h"

namespace chatuitest {
namespace {

using namespace lumoro;

std::shared_ptr<lumCompanyDirectory> directoryOf(const std::vector<plat::Value>& users) {
    plat::Value list = plat::Value::array();
    for (const auto& user : users) list.push_back(user);
    plat::Value reply = plat::Value::object();
    reply["response"]["users"] = list;
    return lumCompanyDirectory::decodeCompanyDirectoryFromDictionary(reply);
}

plat::Value user(int id, const std::string& userId, const std::string& first, const std::string& last,
                 const std::string& ext = {}, const std::string& display = {}) {
    plat::Value value = {{"id", id}, {"userid", userId}, {"firstname", first}, {"lastname", last}};
    if (!ext.empty()) value["contactinfo"]["Phone"] = plat::Value::array({{{"phoneLabel", "ext"}, {"phoneNumber", ext}}});
    if (!display.empty()) value["displayname"] = display;
    return value;
}

std::vector<std::string> firstNamesFound(const DirectorySnapshot& snapshot, const std::string& text) {
    std::vector<std::string> names;
    for (size_t index : snapshot.filter(text)) names.push_back(snapshot.entries()[index].user->firstname.value_or(""));
    return names;
}

TEST(DirectorySnapshotTest, TheTextAndItsTransliterationsAreLookedForInTheirFieldsOnly) {
    auto directory = directoryOf({user(1, "7881000002", "Bob", "Builder", "2001", "Bobby B"),
                                  user(2, "7881000003", "Иван", "Petrov", "2002"),
                                  user(3, "7881000004", "Dave", "Иванов", "2003"),
                                  user(4, "7881000005", "Ivan", "Ng"),
                                  user(5, "ab", "Zoe", "cd", "2005", "Zed")});
    auto snapshot = DirectorySnapshot::of(directory.get());
    struct Case {
        const char* text;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"bob", {"Bob"}},                      // first name and display name, once
        {"BUILD", {"Bob"}},                    // last name, any case
        {"2002", {"Иван"}},                    // extension
        {"bobby b", {"Bob"}},                  // display name
        {"7881000004", {"Dave"}},              // id
        {"ivan", {"Ivan", "Иван"}},            // Latin to Cyrillic: first names only, not Dave's last name
        {"ИВАН", {"Dave", "Ivan", "Иван"}},    // as typed in the last name; Cyrillic to Latin in first names
        {"abcd", {}},                          // never across the id and the last name
        {"bdave", {}},                         // nor from one user into the next
        {"bcd", {}},
        {"ng", {"Ivan"}},
        {"xyz", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(firstNamesFound(*snapshot, c.text), c.found) << c.text;
}

// Where the directory holds one alphabet only, the form in the other finds
// nothing and the form in its own still finds its users.
TEST(DirectorySnapshotTest, ADirectoryOfOneAlphabetIsFoundByTheFormInThatAlphabet) {
    auto latin = DirectorySnapshot::of(directoryOf({user(1, "7881000002", "Ivan", "Ng"), user(2, "7881000003", "Bob", "Ivanov")}).get());
    auto cyrillic = DirectorySnapshot::of(directoryOf({user(1, "7881000002", "Иван", "Нг"), user(2, "7881000003", "Боб", "Иванов")}).get());
    struct Case {
        const DirectorySnapshot* snapshot;
        const char* text;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {latin.get(), "ivan", {"Bob", "Ivan"}},
        {latin.get(), "ИВАН", {"Ivan"}},  // its Latin form, in first names only
        {latin.get(), "жж", {}},
        {cyrillic.get(), "ivan", {"Иван"}},
        {cyrillic.get(), "иван", {"Боб", "Иван"}},
        {cyrillic.get(), "zz", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(firstNamesFound(*c.snapshot, c.text), c.found) << c.text;
}

TEST(DirectorySnapshotTest, ResultsAreInFirstNameOrderAndNoDirectoryFindsNothing) {
    auto directory = directoryOf({user(1, "1", "Carol", "Smith"), user(2, "2", "alice", "Smith"), user(3, "3", "Bob", "Smith")});
    EXPECT_EQ(firstNamesFound(*DirectorySnapshot::of(directory.get()), "smith"),
              (std::vector<std::string>{"alice", "Bob", "Carol"}));
    EXPECT_TRUE(DirectorySnapshot::of(nullptr)->filter("smith").empty());
    EXPECT_TRUE(DirectorySnapshot::of(directory.get())->filter("").empty());
}

}  // namespace
}  // namespace chatuitest
