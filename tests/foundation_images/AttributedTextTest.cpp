/*
 * Checks how links are found in text, how they are styled in an attributed string and how text is
 * measured for layouts and fields. locationsOfLinks gives ranges with URLs, arrayOfLinks cuts out
 * the text of those ranges, and detectAndAddLinks turns what it finds into styles. Ranges count
 * UTF-16 units, so UTF-8 text is converted before positions are compared. Measured sizes are
 * checked against each other and against the font, not against fixed heights.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/images/AttributedText.h"
#include "foundation/images/LinkFinder.h"

namespace lumoro {
namespace {

plat::TextStyle plainStyle() {
    plat::TextStyle style;
    style.font = plat::Font::named("HelveticaNeue", 13);
    style.foregroundColor = plat::Color::black();
    return style;
}

// Finds the first occurrence of part, converted first so that location and length are in the
// string's own units. The part must occur: a failed find would turn into a location of -1.
plat::TextRange rangeOf(const plat::AttributedString& text, const std::string& part) {
    auto at = text.text().find(plat::AttributedString::fromUtf8(part));
    return {int64_t(at), int64_t(plat::AttributedString::fromUtf8(part).size())};
}

TEST(LinkFinder, FindsSchemesHostsAndMailAddressesInOrder) {
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, std::string>> links;  // text, url
    };
    // The url differs from the text only where a scheme is missing: bare hosts get http and mail
    // addresses get mailto. Closing punctuation stays outside, yet a bracket opened within the
    // link, as in A_(b), is kept. The last row gathers near misses that must give nothing.
    const Case cases[] = {
        {"see https://example.org/a?b=1 now", {{"https://example.org/a?b=1", "https://example.org/a?b=1"}}},
        {"go to www.example.com/page.", {{"www.example.com/page", "http://www.example.com/page"}}},
        {"(example.net:8080/x), ok", {{"example.net:8080/x", "http://example.net:8080/x"}}},
        {"mail bob.smith@corp.example.com!", {{"bob.smith@corp.example.com", "mailto:bob.smith@corp.example.com"}}},
        {"write mailto:a@b.test today", {{"mailto:a@b.test", "mailto:a@b.test"}}},
        {"wiki http://w.org/A_(b) end", {{"http://w.org/A_(b)", "http://w.org/A_(b)"}}},
        {"a ftp://h.io b x.y.zz", {{"ftp://h.io", "ftp://h.io"}, {"x.y.zz", "http://x.y.zz"}}},
        {"no links: 3.14, v1.2, file.c, e.g. a@b, http://, mailto:, javascript:alert(1)", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto text = plat::AttributedString::fromUtf8(c.text);
        auto matches = locationsOfLinks(text);
        auto texts = arrayOfLinks(text, matches);
        // Has to stop the test on a mismatch, because the loop indexes the expected links by the
        // number of matches.
        ASSERT_EQ(matches.size(), c.links.size());
        for (std::size_t i = 0; i < matches.size(); ++i) {
            EXPECT_EQ(texts[i], c.links[i].first);
            EXPECT_EQ(matches[i].url, c.links[i].second);
        }
    }
}

TEST(LinkFinder, RangesCountUtf16Units) {
    auto matches = locationsOfLinks(std::string("\xF0\x9F\x98\x80 www.a.com"));  // an emoji is two units
    ASSERT_EQ(matches.size(), 1u);
    // The emoji takes units 0 and 1 and the space unit 2, so the link starts at 3; its nine
    // letters and dots are one unit each.
    EXPECT_EQ(matches[0].range, (plat::TextRange{3, 9}));
    EXPECT_EQ(arrayOfLinks(u"short", matches), std::vector<std::string>{""}) << "a range past the text gives no text";
}

TEST(DetectLinks, StylesEachLinkAndLeavesTheTextBetweenUntouched) {
    plat::AttributedString text("Try https://a.example.com and www.b.example.org/x today", plainStyle());
    const plat::AttributedString before = text;
    detectAndAddLinks(text);
    EXPECT_EQ(text.text(), before.text());

    auto first = rangeOf(text, "https://a.example.com"), second = rangeOf(text, "www.b.example.org/x");
    for (auto [where, url] : {std::pair{first, "https://a.example.com"}, std::pair{second, "www.b.example.org/x"}}) {
        plat::TextRange run;
        plat::TextStyle style = text.styleAt(where.location, &run);
        // styleAt reports the stretch over which the style holds. Equality with the link's range
        // shows that the style neither spills over nor stops short.
        EXPECT_EQ(run, where);
        // For the second link this is the text without a scheme, unlike the url that
        // locationsOfLinks reports for a bare host.
        EXPECT_EQ(style.link, std::optional<std::string>(url)) << "the link keeps the form it was written in";
        EXPECT_EQ(style.foregroundColor, linkColor());
        EXPECT_EQ(style.cursor, plat::Cursor::pointingHand());
        EXPECT_EQ(style.font, plainStyle().font);
    }
    EXPECT_EQ(linkColor(), plat::Color::rgb(29.0 / 255, 128.0 / 255, 204.0 / 255));
    // Probes both sides of each border: end() is the first unit after a link and location - 1 the
    // last one before it, where a range off by one would show.
    for (int64_t i : {int64_t(0), first.end(), first.end() + 3, second.location - 1, second.end(), text.length() - 1})
        EXPECT_EQ(text.styleAt(i), before.styleAt(i)) << i;
}

TEST(DetectLinks, TextWithoutValidLinksIsUnchanged) {
    // Covers a plain number, the empty text, and a host and path with non-ASCII letters, which
    // gets no link style.
    for (const char* s : {"nothing to see here 1.5", "", "http://\xD0\xBF\xD1\x80\xD0\xB8.example.com/\xD1\x8F"}) {
        SCOPED_TRACE(s);
        plat::AttributedString text(s, plainStyle());
        const auto before = text;
        detectAndAddLinks(text);
        // Catches a run split into two equal halves, which comparing the style unit by unit cannot
        // see.
        EXPECT_EQ(text.runs().size(), before.runs().size());
        for (int64_t i = 0; i < text.length(); ++i) ASSERT_EQ(text.styleAt(i), before.styleAt(i));
    }
}

TEST(Hyperlink, SetsFontAndCursorAndTheLinkOnlyWhenGiven) {
    auto linked = hyperlinkFromString("Open", std::string("https://example.org/"));
    plat::TextRange run;
    auto style = linked.styleAt(0, &run);
    EXPECT_EQ(run, range(linked));
    EXPECT_EQ(style.link, std::optional<std::string>("https://example.org/"));
    EXPECT_EQ(style.font, plat::Font::named("Helvetica Neue", 13));
    EXPECT_EQ(style.cursor, plat::Cursor::pointingHand());
    // Without a URL the text still gets the pointing hand, up to its last letter, but no link.
    auto plain = hyperlinkFromString("Open", std::nullopt);
    EXPECT_FALSE(plain.styleAt(0).link.has_value());
    EXPECT_EQ(plain.styleAt(3).cursor, plat::Cursor::pointingHand());
    EXPECT_EQ(range(plat::AttributedString()), (plat::TextRange{0, 0}));
}

bool whole(double v) { return v == std::floor(v); }

TEST(Measuring, LayoutHeightGrowsWithLinesAndKeepsTheWidth) {
    const auto font = plat::Font::named("HelveticaNeue", 13);
    auto one = sizeWithWidth("short", 200, font);
    // The 60 letters offer no space to break at, so the layout has to break inside a word as well
    // as between words.
    auto many = sizeWithWidth(std::string(60, 'w') + " and some more words to wrap around the box", 200, font);
    auto empty = sizeWithWidth("", 200, font);
    // The width handed in comes back as it is, even for short or empty text; only the height
    // depends on the content.
    EXPECT_EQ(one.width, 200);
    EXPECT_EQ(many.width, 200);
    EXPECT_EQ(empty.width, 200);
    EXPECT_GT(one.height, 0);
    EXPECT_GT(many.height, 2 * one.height);
    EXPECT_EQ(sizeWithWidth("two\nlines", 200, font).height, 2 * one.height);
}

TEST(Measuring, FieldSizesRoundUpToWholePoints) {
    const auto font = plat::Font::systemFont(kMeasuringFieldFontSize);
    const std::string message = "A message long enough to take more than one line in a narrow field";
    for (int32_t width : {80, 150, 1000}) {
        SCOPED_TRACE(width);
        auto field = sizeForTextFieldForWidth(message, width);
        // The text gets the field's width less the inset on both sides. Laying it out at that
        // width must give the field's height before rounding.
        auto layout = sizeWithWidth(message, float(width - 2 * kFieldTextInset), font);
        EXPECT_TRUE(whole(field.width) && whole(field.height));
        EXPECT_EQ(field.height, std::ceil(layout.height));
        // A field may come out narrower than asked for, but not wider.
        EXPECT_LE(field.width, width);
    }
    plat::TextStyle style;
    style.font = font;
    plat::AttributedString attributed(message, style);
    // The plain and the attributed form agree because the style uses the same measuring font.
    EXPECT_EQ(sizeForTextFieldForWidth(attributed, 150), sizeForTextFieldForWidth(message, 150));

    // One line without a limit: the advance plus the insets, rounded up.
    plat::AttributedString line("Header 1.5", style);
    auto field = sizeTextField(line);
    EXPECT_TRUE(whole(field.width) && whole(field.height));
    const double exact = font.sizeOfText("Header 1.5").width + 2 * (kFieldTextInset + kFieldBezelInset);
    // Rounding up puts the width between the exact value and less than one point above it; the
    // 0.01 absorbs floating-point error.
    EXPECT_GE(field.width, exact - 0.01);
    EXPECT_LT(field.width, exact + 1);
}

}  // namespace
}  // namespace lumoro
