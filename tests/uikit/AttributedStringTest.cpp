// Attributed-string building: appending, palettes, links and the search that
// highlights a match.

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <vector>

#include "platform/core/Log.h"
#include "uikit/text/OVMutableAttributedString.h"
#include "uikit/text/PathConversion.h"
#include "uikit/text/TextSearch.h"

using namespace lumoro;
using plat::Color;
using plat::TextRange;

namespace {
const Color kGrey = Color::rgb255(120, 120, 120);
const Color kWhite = Color::white(1);
const Color kBlue = Color::rgb255(0, 90, 200);
const Color kLightBlue = Color::rgb255(180, 210, 255);

// Gives an empty optional where the text has no colour attribute, which lets the tests tell "no
// colour" from a particular colour.
std::optional<Color> colorAt(const OVMutableAttributedString& s, int64_t i) { return s.styleAt(i).foregroundColor; }
}  // namespace

TEST(AttributedAppend, RangesAndTheMissingString) {
    OVMutableAttributedString s;
    // The returned range says where the new piece landed: "abc" fills units 0 to 2, so "de" starts
    // at 3 with length 2.
    EXPECT_EQ(s.appendString(std::string("abc")), (TextRange{0, 3}));
    EXPECT_EQ(s.appendString(std::string("de"), kGrey), (TextRange{3, 2}));
    EXPECT_FALSE(colorAt(s, 0));  // a piece without colour has no attributes
    EXPECT_EQ(colorAt(s, 3), kGrey);
    plat::log::Capture capture;
    // A missing string appends nothing and is logged. The result is {0, 0}, not an empty range at
    // the current end, and the length stays 5.
    EXPECT_EQ(s.appendString(std::nullopt, kGrey), (TextRange{0, 0}));
    EXPECT_EQ(s.length(), 5);
    EXPECT_TRUE(capture.contains("appendString [Line"));
    EXPECT_TRUE(capture.contains("string is nil"));
    // Ranges count UTF-16 units, as the texts' ranges do.
    EXPECT_EQ(s.appendString(std::string("😀é")), (TextRange{5, 3}));
}

TEST(AttributedPalette, SwitchesRegisteredColoursAndAttachmentsInPlace) {
    OVMutableAttributedString s;
    // The selected colour comes first and the normal one second. The normal colour is the key, so
    // the next line replaces this pair.
    s.setSelectionColor(kBlue, kGrey);
    s.setSelectionColor(kWhite, kGrey);  // the later registration wins
    auto normalIcon = OVMutableAttributedString::textAttachmentByImage(plat::Image::make({8, 8}));
    auto selectedIcon = OVMutableAttributedString::textAttachmentByImage(plat::Image::make({8, 8}));
    auto loneIcon = OVMutableAttributedString::textAttachmentByImage(plat::Image::make({8, 8}));
    s.setSelectionAttachment(selectedIcon, normalIcon);
    // Layout of the finished text: "Ann " takes units 0 to 3, the paired icon 4, the lone icon 5,
    // and " (x)" units 6 to 9. The indices checked below follow from this.
    s.appendString(std::string("Ann "), kGrey);
    s.append(OVMutableAttributedString::attributedStringByImage(normalIcon.get() ? normalIcon->image() : nullptr));
    // attributedStringByImage makes a fresh attachment: put ours in place.
    s.setAttachment(normalIcon, {4, 1});
    s.append(OVMutableAttributedString::attributedStringByImage(loneIcon->image()));
    s.setAttachment(loneIcon, {5, 1});
    s.appendString(std::string(" (x)"), kLightBlue);  // no pair: stays

    // The switch walks the text and replaces what has a registered partner: grey turns white and
    // the normal icon turns into the selected one. The lone icon and the light blue text have no
    // partner and stay.
    s.setSelected(true);
    EXPECT_TRUE(s.isSelected());
    EXPECT_EQ(colorAt(s, 0), kWhite);
    EXPECT_EQ(s.styleAt(4).attachment, selectedIcon);
    EXPECT_EQ(s.styleAt(5).attachment, loneIcon);
    EXPECT_EQ(colorAt(s, 7), kLightBlue);
    s.setSelected(true);  // a second switch to the same state does nothing
    EXPECT_EQ(colorAt(s, 0), kWhite);

    // Going back uses the same pairs in the other direction, so the text regains its grey and its
    // first icon.
    s.setSelected(false);
    EXPECT_EQ(colorAt(s, 0), kGrey);
    EXPECT_EQ(s.styleAt(4).attachment, normalIcon);

    // A copy takes the text without the palette: its colour map is empty and its attachment map is
    // null.
    OVMutableAttributedString copy(s);
    EXPECT_FALSE(copy.isSelected());
    EXPECT_TRUE(copy.normalColors().empty());
    EXPECT_EQ(copy.getAttachmentsNormal(), nullptr);

    // Selected again first, so that clear() has a state to reset.
    s.setSelected(true);
    s.clear();
    EXPECT_EQ(s.length(), 0);
    EXPECT_FALSE(s.isSelected());
    // One entry, not two: both registrations above were for the same normal grey.
    EXPECT_EQ(s.normalColors().size(), 1u);  // the maps stay
}

TEST(AttributedLinks, LinkColourAndCursorOverTheRange) {
    OVMutableAttributedString s;
    s.appendString(std::string("see example.org now"), kGrey);
    // "see " takes 4 units and "example.org" 11, so the link covers units 4 to 14. After the space
    // at 15, "now" is {16, 3}.
    s.setLink("https://example.org", kBlue, {4, 11});
    s.setLink("other", {16, 3});
    auto linked = s.styleAt(5);
    EXPECT_EQ(linked.link, "https://example.org");
    EXPECT_EQ(linked.foregroundColor, kBlue);
    // setLink adds the pointing-hand cursor itself; the test sets no cursor.
    ASSERT_TRUE(linked.cursor);
    EXPECT_EQ(linked.cursor->kind(), plat::Cursor::Kind::PointingHand);
    EXPECT_EQ(s.styleAt(16).foregroundColor, kGrey);  // no colour given: keeps its own
    EXPECT_FALSE(s.styleAt(2).link);
    s.setFont(plat::Font::named("HelveticaNeue-Medium", 13), {0, 3});
    EXPECT_EQ(s.styleAt(1).font->name(), "HelveticaNeue-Medium");
}

TEST(AttributedSearch, FirstMatchOnlyCaseInsensitively) {
    OVMutableAttributedString s;
    s.appendString(std::string("Banana"), kGrey);
    // "AN" fits at 1 and again at 3. The first hit is coloured and returned, while unit 3 keeps
    // its grey.
    EXPECT_EQ(OVMutableAttributedString::selectText(std::string("AN"), &s, kBlue), (TextRange{1, 2}));
    EXPECT_EQ(colorAt(s, 1), kBlue);
    EXPECT_EQ(colorAt(s, 3), kGrey);
    // No match, a missing search text and a missing target give the same result, {kNotFound, 0}.
    // Callers have to test the location before they use the range.
    EXPECT_EQ(OVMutableAttributedString::selectText(std::string("xyz"), &s, kBlue), (TextRange{TextRange::kNotFound, 0}));
    EXPECT_EQ(OVMutableAttributedString::selectText(std::nullopt, &s, kBlue), (TextRange{TextRange::kNotFound, 0}));
    EXPECT_EQ(OVMutableAttributedString::selectText(std::string("a"), nullptr, kBlue), (TextRange{TextRange::kNotFound, 0}));
}

TEST(AttributedSearch, LatinFindsCyrillicAndTheReverse) {
    OVMutableAttributedString cyrillic;
    cyrillic.appendString(std::string("Скажи Привет"), kGrey);
    // "Скажи " takes 6 units, so the match starts at 6. The range refers to the original Cyrillic
    // text, not to a transliterated form whose length may differ.
    EXPECT_EQ(OVMutableAttributedString::selectText(std::string("privet"), &cyrillic, kBlue), (TextRange{6, 6}));
    EXPECT_EQ(colorAt(cyrillic, 6), kBlue);

    OVMutableAttributedString latin;
    latin.appendString(std::string("Say Privet"), kGrey);
    // The other direction: "Say " takes 4 units and "Privet" 6.
    EXPECT_EQ(OVMutableAttributedString::selectText(std::string("Привет"), &latin, kBlue), (TextRange{4, 6}));
}

TEST(AttributedSearch, SelectedTextUsesTheSelectedCounterpart) {
    OVMutableAttributedString s;
    // Registers white as the selected partner of the highlight blue. Since the text is selected
    // when the search colours it, the hit gets white although blue was passed.
    s.setSelectionColor(kWhite, kBlue);
    s.appendString(std::string("hello"), kGrey);
    s.setSelected(true);
    OVMutableAttributedString::selectText(std::string("ell"), &s, kBlue);
    EXPECT_EQ(colorAt(s, 1), kWhite);
}

// Ranges cover whole letters of the original text. "ẞ" folds to "ss", so a search for "ss" returns
// that single unit, {0, 1}; the ligature "ﬁ" is found by "FI" in the same way. "İ" folds to an i
// and a combining dot, so "istanbul" does not fit at 0 in the first case and matches at 9, after 8
// letters and a space.
TEST(AttributedSearch, LengthChangingCaseMappingsStayInsideTheText) {
    struct Case {
        const char* text;
        const char* search;
        TextRange expect;
    };
    // "İ" lower-cases to two units, so a range taken from the lower-cased
    // text would be one unit late per "İ" before the match.
    const Case cases[] = {
        {"İSTANBUL istanbul", "istanbul", {9, 8}},
        {"İİİ ab", "ab", {4, 2}},
        {"xİ", "i", {1, 1}},
        {"STRAẞE", "straße", {0, 6}},
        {"ẞ", "ss", {0, 1}},
        // Plain ASCII on both sides.
        {"About the CARD game", "card", {10, 4}},
        {"aaab", "AAB", {1, 3}},
        {"a_b%c", "_B%", {1, 3}},
        // An ASCII search in a text whose letters fold to ASCII.
        {"\u212Aelvin", "kelvin", {0, 6}},
        {"o\uFB01le", "FI", {1, 1}},
    };
    for (const auto& c : cases) {
        OVMutableAttributedString s;
        s.appendString(std::string(c.text), kGrey);
        TextRange r = OVMutableAttributedString::selectText(std::string(c.search), &s, kBlue);
        EXPECT_EQ(r, c.expect) << c.text << " / " << c.search;
        // An end past the text would make the colouring touch units that do not exist.
        EXPECT_LE(r.end(), s.length()) << c.text;
    }
    // A search that ends inside a folded letter never runs past the end.
    auto r = findCaseInsensitive(u"aİ", u"ai");
    // The folded text is a, i and a combining dot, so "ai" ends in the middle of "İ". The range
    // may reach the end of that letter, unit 2, but no further.
    ASSERT_TRUE(r);
    EXPECT_LE(r->end(), 2);
}

// Every hit found in one pass is what the first-hit search finds from the
// start and again one past each hit: overlapping hits, both cases, signs
// that only look like letters, needles as long as the text or longer.
TEST(AttributedSearch, EveryAsciiHitInOnePassIsEachFirstHitInTurn) {
    struct Case {
        std::u16string text;
        std::u16string needle;
        std::vector<int64_t> starts;
    };
    // Overlaps count: "aa" in "aaaa" starts at 0, 1 and 2. The bracket texts guard against folding
    // by the case bit alone: "@" and "`" differ in just that bit, as "A" and "a" do, yet "@" must
    // be found at 5 and not at 7. An empty needle has no hits.
    const Case cases[] = {
        {u"aaaa", u"aa", {0, 1, 2}},
        {u"Banana BANANA", u"AnA", {1, 3, 8, 10}},
        {u"a searched text, seen at least twice", u"E", {3, 8, 12, 18, 19, 26, 35}},
        {u"[at] @ `a` {A}", u"@", {5}},
        {u"[at] @ `a` {A}", u"a", {1, 8, 12}},
        {u"x_y^z", u"_Y^", {1}},
        {u"short", u"short", {0}},
        {u"short", u"shorts", {}},
        {u"abc", u"", {}},
        {u"", u"a", {}},
    };
    // Longer texts, looked at several units at a time: hits at every place
    // of such a group, across two groups and in the units left after them.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    std::u16string pattern = u"xAbxaBxxxxab";
    // Each round adds the first 7 units of the pattern and "Ab", 9 units in all, so 12 + 5 * 9 =
    // 57. As 9 is no multiple of a power of two, the hits shift to another place in the group each
    // time.
    for (int i = 0; i < 5; ++i) pattern += pattern.substr(0, 7) + u"Ab";
    for (const std::u16string needle : {u"ab", u"a", u"AbX", u"bxa"})
        for (size_t cut : {pattern.size(), pattern.size() - 1, size_t(17), size_t(9), size_t(8)}) {
            // The cut at 56 drops the last "b" and with it the last "ab". 17 and 9 leave one unit
            // after whole eights, and 8 leaves none.
            const std::u16string text = pattern.substr(0, cut);
            std::vector<int64_t> starts;
            // A plain comparison at each start gives the expected hits without using the functions
            // under test. "ab" in the first 8 units, "xAbxaBxx", gives 1 and 4. Adding on the left
            // avoids an unsigned subtraction that would wrap for a needle longer than the text.
            for (size_t at = 0; at + needle.size() <= text.size(); ++at) {
                size_t k = 0;
                while (k < needle.size() && std::tolower(text[at + k]) == std::tolower(needle[k])) ++k;
                if (k == needle.size()) starts.push_back(int64_t(at));
            }
            all.push_back({text, needle, starts});
        }
    for (const auto& c : all) {
        std::vector<TextRange> once;
        const size_t count = findEveryAsciiIgnoringCase(c.text, c.needle, &once);
        EXPECT_EQ(count, once.size());
        // Without a list to fill, the function must still return the same count.
        EXPECT_EQ(findEveryAsciiIgnoringCase(c.text, c.needle), count) << "counted alone";
        // Each search restarts one unit after the last hit, not after its end, so overlapping hits
        // are found and the loop still moves forward: 0, 1, 2 for "aa" in "aaaa".
        std::vector<TextRange> inTurn;
        for (auto hit = findAsciiIgnoringCase(c.text, c.needle); hit;
             hit = findAsciiIgnoringCase(c.text, c.needle, size_t(hit->location) + 1))
            inTurn.push_back(*hit);
        // The failure message is a narrow stream, so the UTF-16 texts are converted first.
        const std::string label = plat::AttributedString::toUtf8(c.text) + " / " + plat::AttributedString::toUtf8(c.needle);
        EXPECT_EQ(once, inTurn) << label;
        std::vector<int64_t> starts;
        for (const auto& hit : once) {
            starts.push_back(hit.location);
            // ASCII folding never changes a length, so a hit is as long as its needle.
            EXPECT_EQ(hit.length, int64_t(c.needle.size())) << label;
        }
        EXPECT_EQ(starts, c.starts) << label;
    }
}

TEST(PathConversion, OpenTrianglesAreClosedOnceAndEmptyPathsGiveNone) {
    using Type = plat::BezierPath::ElementType;
    plat::BezierPath open;
    open.moveTo({0, 0});
    open.lineTo({10, 0});
    open.lineTo({5, 8});
    // The copy is closed on its own; the first path stays open with its three elements.
    plat::BezierPath closedAlready = open;
    closedAlready.close();
    // The open path gains a Close, 3 + 1 = 4 elements. The closed one already has 4 and must not
    // get a second Close.
    for (const auto* p : {&open, &closedAlready}) {
        auto out = quartzPath(*p);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->elements().size(), 4u);
        EXPECT_EQ(out->elements().back().type, Type::Close);
        EXPECT_EQ(out->elements()[2].points[0], (plat::Point{5, 8}));
    }
    // An empty path yields no value at all, not an empty path object, so callers have to check
    // before use.
    EXPECT_FALSE(quartzPath(plat::BezierPath()));
}
