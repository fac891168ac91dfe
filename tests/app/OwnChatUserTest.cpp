// The account's own chat user: made once, with the next free id, the
// account's number and the directory's names for it.

#include <gtest/gtest.h>

#include "app/OwnChatUser.h"
#include "chat/engine/UserCategory.h"
#include "chat/store/DirectoryLookup.h"

namespace lumoro {
namespace {

// Checks how ownChatUser() builds the account's user from the stored users, the account's number
// and a directory that may be null. The two small classes supply the directory: one answers for a
// single number, the other is the record it hands out, carrying the name under test.
class NamedRecord : public DirectoryUserRecord {
public:
    explicit NamedRecord(std::string name) : name_(std::move(name)) {}
    std::string lumUserId() const override { return "7881000001"; }
    std::string getName() const override { return name_; }

private:
    std::string name_;
};

class OneNumberDirectory : public DirectoryLookup {
public:
    explicit OneNumberDirectory(std::string name) : name_(std::move(name)) {}
    // Any other number gives null, so a lookup by a wrong number would show up as a missing name.
    std::shared_ptr<const DirectoryUserRecord> getUserInfo(const std::string& number) override {
        return number == "7881000001" ? std::make_shared<NamedRecord>(name_) : nullptr;
    }

private:
    std::string name_;
};

TEST(OwnChatUser, MadeOnceWithTheNextIdTheNumberAndTheDirectorysNames) {
    // The highest id comes first and a null entry follows, so 43 comes from the maximum plus one,
    // not from the last id or the count, and nulls must be skipped.
    const std::vector<std::shared_ptr<SVUser>> stored{
        TL_userContact::create(42, "Bob", "Builder", 0, "7881000002", nullptr, nullptr), nullptr,
        TL_userContact::create(7, "Carol", "Cook", 0, "7881000003", nullptr, nullptr)};
    struct Case {
        std::string directoryName;
        std::string first, last;
    } cases[] = {{"Alice Able", "Alice", "Able"},
                 {"Alice Able (Ally)", "Alice", "Able"},
                 {"Alice", "Alice", ""},
                 {"", "7881000001", ""}};
    // The name splits at the blank, a part in brackets is dropped, and an empty name falls back to
    // the number.
    for (const Case& c : cases) {
        OneNumberDirectory directory(c.directoryName);
        auto own = ownChatUser(stored, "7881000001", &directory);
        ASSERT_TRUE(own) << c.directoryName;
        EXPECT_EQ(type(own), user_type::kSelf);
        EXPECT_EQ(own->n_id, 43);
        EXPECT_EQ(own->phone, "7881000001");
        EXPECT_EQ(own->first_name, c.first) << c.directoryName;
        EXPECT_EQ(own->last_name, c.last) << c.directoryName;
    }
    // No directory, no stored users: the number and the first id.
    auto alone = ownChatUser({}, "7881000001", nullptr);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->n_id, 1);
    EXPECT_EQ(alone->first_name, "7881000001");
    // A stored own user is kept; no number, no user.
    auto withSelf = stored;
    // The own user's id plays no part: its presence is enough for a null result.
    withSelf.push_back(TL_userSelf::create(3, "Alice", "Able", "7881000001", nullptr, nullptr, false));
    EXPECT_FALSE(ownChatUser(withSelf, "7881000001", nullptr));
    EXPECT_FALSE(ownChatUser(stored, "", nullptr));
}

}  // namespace
}  // namespace lumoro
