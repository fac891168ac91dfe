// The search list's result items: where the status line is cut before a
// match, the sender prefix, the coloured first match (also transliterated),
// identities and the colour pairs of the selected row.

#include <gtest/gtest.h>

#include <set>

#include "chat/ui/search/SearchItem.h"
#include "directory/model/lumDirectoryUser.h"
#include "foundation/BundleStringTable.h"
#include "foundation/LocalizedStringTable.h"

namespace {

using namespace lumoro;

plat::Color rgb(int value) { return plat::Color::rgb255((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF); }

std::optional<plat::Color> colourAt(const OVMutableAttributedString& text, int64_t index) {
    return text.styleAt(index).foregroundColor;
}

// The units of the text coloured as a match.
std::u16string matched(const OVMutableAttributedString& text) {
    std::u16string out;
    for (int64_t i = 0; i < text.length(); ++i)
        if (colourAt(text, i) == rgb(0x1D80CC)) out.push_back(text.text()[size_t(i)]);
    return out;
}

SearchMessage messageWith(const std::string& text) {
    SearchMessage message;
    message.id = 7;
    message.text = text;
    message.date = 1700000000;
    message.title = "Bob Builder";
    return message;
}

TEST(SearchItemsTest, TheStatusLineIsCutBeforeALateMatchAtTheFirstSpaceWithinEightCharacters) {
    BundleStringTable::installFromBundle();
    struct Case {
        std::string text;
        std::string status;
    };
    const Case cases[] = {
        // A match at 6 is not cut.
        {"abcdefcard", "abcdefcard"},
        // At 20, the space at 15: "...", the space, 4 characters, the match.
        {"0123456789abcde fghicard", "... fghicard"},
        // At 20 with no space in front: "..." and the 8 characters.
        {"0123456789abcdefghijcard", "...cdefghijcard"},
        // At 8 exactly: whole.
        {"01234567card", "01234567card"},
    };
    for (const Case& c : cases) {
        auto item = SearchItem::initWithMessageItem(messageWith(c.text), "card");
        EXPECT_EQ(item->statusText()->utf8(), c.status) << c.text;
        EXPECT_EQ(matched(*item->statusText()), u"card") << c.text;
        EXPECT_EQ(colourAt(*item->statusText(), 0), rgb(0x9B9B9B));
    }
}

TEST(SearchItemsTest, TheCutNeverSplitsACharacterOfTwoUnits) {
    // Eight units before the match start with the second half of an emoji.
    std::u16string text = u"abc\U0001F600defghijcard";
    plat::TextRange match{int64_t(text.find(u"card")), 4};
    ASSERT_EQ(match.location, 12);
    cutBeforeMatch(text, match);
    EXPECT_EQ(text, u"...\U0001F600defghijcard");
    EXPECT_EQ(text.substr(size_t(match.location), 4), u"card");
}

TEST(SearchItemsTest, TheSenderPrefixNamesAGroupMemberOrTheSignedInUser) {
    BundleStringTable::installFromBundle();
    SearchMessage group = messageWith("card game");
    group.group = true;
    group.fromOther = true;
    group.senderName = "Carol";
    auto item = SearchItem::initWithMessageItem(group, "car");
    EXPECT_EQ(item->statusText()->utf8(), "Carol: card game");
    for (int64_t i = 0; i < 7; ++i) EXPECT_EQ(colourAt(*item->statusText(), i), rgb(0x333333)) << i;
    EXPECT_EQ(matched(*item->statusText()), u"car");
    EXPECT_EQ(colourAt(*item->statusText(), 10), rgb(0x9B9B9B));

    SearchMessage own = messageWith("card game");
    own.fromSelf = true;
    auto mine = SearchItem::initWithMessageItem(own, "car");
    EXPECT_EQ(mine->statusText()->utf8(), LocalizedStringTable::lookup("Profile.You") + ": card game");
    EXPECT_EQ(mine->title->utf8(), "Bob Builder");

    auto plain = SearchItem::initWithMessageItem(messageWith("card game"), "car");
    EXPECT_EQ(plain->statusText()->utf8(), "card game");
    EXPECT_FALSE(plain->dateText()->utf8().empty());
    EXPECT_EQ(colourAt(*plain->dateText(), 0), rgb(0xAEAEAE));
}

TEST(SearchItemsTest, OnlyTheFirstMatchIsColouredAlsoAcrossLatinAndCyrillic) {
    auto twice = SearchItem::initWithMessageItem(messageWith("car and car"), "car");
    EXPECT_EQ(matched(*twice->statusText()), u"car");
    EXPECT_EQ(colourAt(*twice->statusText(), 8), rgb(0x9B9B9B));

    struct Case {
        std::string first, typed;
        std::u16string coloured;
    };
    for (const Case& c : {Case{"Иван", "ivan", u"Иван"}, Case{"Ivan", "иван", u"Ivan"}, Case{"Ivan", "IVA", u"Iva"}}) {
        auto user = std::make_shared<lumDirectoryUser>();
        user->firstname = c.first;
        user->lastname = "Petrov";
        user->lumUserId_ = "42";
        auto item = SearchItem::initWithUserItem1(user, c.typed);
        EXPECT_EQ(matched(*item->title), c.coloured) << c.typed;
        EXPECT_EQ(colourAt(*item->title, item->title->length() - 1), rgb(0x222222));
    }
}

TEST(SearchItemsTest, IdentitiesNameTheMessageOrTheUserAndSelectedColoursAllDiffer) {
    auto user = std::make_shared<lumDirectoryUser>();
    user->lumUserId_ = "7881000002";
    auto a = SearchItem::initWithUserItem1(user, "x");
    auto b = SearchItem::initWithUserItem1(user, "y");
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_EQ(a->hash(), SearchItem::hashOf("user_7881000002"));
    auto message = SearchItem::initWithMessageItem(messageWith("x"), "x");
    EXPECT_EQ(message->hash(), SearchItem::hashOf("message_7"));
    EXPECT_EQ(std::make_shared<SearchItem>()->hash(), 0u);

    SearchLoaderItem one, two;
    EXPECT_NE(one.hash(), two.hash());
    SearchSeparatorItem header("Message", "Messages"), same("Message", "Many");
    EXPECT_EQ(header.hash(), same.hash());

    // Each text's selected colours map back to exactly one normal colour.
    for (const auto& text : {message->title, message->statusText(), message->dateText()}) {
        std::set<plat::Color> selected;
        for (const auto& [normal, chosen] : text->normalColors()) selected.insert(chosen);
        EXPECT_EQ(selected.size(), text->normalColors().size());
        EXPECT_EQ(text->selectedColors().size(), text->normalColors().size());
    }
    EXPECT_EQ(message->statusText()->normalColors().size(), 3u);
    EXPECT_EQ(message->dateText()->normalColors().size(), 3u);
}

}  // namespace
