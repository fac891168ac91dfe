// The link label: clicks on links reported once and only for press and
// release on the same link, what reaches the views beneath, the hand-cursor
// rectangles, and the copy menu with the clipboard read back.

#include <gtest/gtest.h>

#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"
#include "uikit/text/OVHyperlinkTextField.h"
#include "uikit/text/OVInAppLinks.h"
#include "uikit/text/OVMutableAttributedString.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using plat::Point;
using plat::Rect;

namespace {

constexpr const char* kFirst = "https://one.example/a";
constexpr const char* kSecond = "USER_PROFILE:42";

class Clicks : public OVHyperlinkTextFieldDelegate {
public:
    void handleURLClick(OVHyperlinkTextField&, const std::string& url) override { urls.push_back(url); }
    std::vector<std::string> urls;
};

class Links : public OVInAppLinks {
public:
    void parseUrlAndDo(const std::string& link) override { links.push_back(link); }
    std::vector<std::string> links;
};

// Records what the field passes on to the view beneath it.
class Beneath : public plat::View {
public:
    using plat::View::View;
    void mouseDown(const plat::Event&) override { ++downs; }
    void mouseUp(const plat::Event&) override { ++ups; }
    void rightMouseDown(const plat::Event&) override { ++rightDowns; }
    int downs = 0, ups = 0, rightDowns = 0;
};

OVMutableAttributedString linkText() {
    OVMutableAttributedString s;
    s.appendString(std::string("see "));
    s.setLink(kFirst, s.appendString(std::string("first link")));
    s.appendString(std::string(" and "));
    s.setLink(kSecond, s.appendString(std::string("second")));
    s.setFont(plat::Font::named("Helvetica", 14), {0, s.length()});
    return s;
}

Point centre(const Rect& r, double dy = 0) { return {r.minX() + r.width() / 2, r.minY() + r.height() / 2 + dy}; }

struct FieldInWindow {
    plat::Window window{Rect(0, 0, 400, 120)};
    std::shared_ptr<Beneath> beneath = std::make_shared<Beneath>(Rect(0, 0, 400, 120));
    std::shared_ptr<OVHyperlinkTextField> field = OVHyperlinkTextField::defaultTextField();
    std::shared_ptr<Clicks> clicks = std::make_shared<Clicks>();

    FieldInWindow() {
        window.contentView()->addSubview(beneath);
        field->setFrame(Rect(10, 40, 360, 40));
        beneath->addSubview(field);
        window.makeKeyAndOrderFront();
        field->setAttributedStringValue(linkText());
        field->setUrlDelegate(clicks);
        plat::ShownMenu::clear();
    }
    ~FieldInWindow() { plat::ShownMenu::dismiss(); }
    // The window point at the middle of the k-th link's hand-cursor rectangle.
    Point link(size_t k) {
        auto rects = field->linkCursorRects();
        EXPECT_GT(rects.size(), k);
        return field->convertPointToWindow(centre(rects.at(k)));
    }
    Point plainText() { return field->convertPointToWindow({8, field->cellFrame().minY() + 12}); }
    void click(Point p) {
        plat::synth::mouseDown(window, p);
        plat::synth::mouseUp(window, p);
    }
};

}  // namespace

TEST(OVHyperlinkTextField, APressAndReleaseOnOneLinkReportsItOnce) {
    FieldInWindow w;
    w.click(w.link(0));
    EXPECT_EQ(w.clicks->urls, std::vector<std::string>{kFirst});
    EXPECT_FALSE(w.field->clickedURL().has_value());

    // Pressed on one link, released on the other or on plain text: nothing.
    plat::synth::mouseDown(w.window, w.link(0));
    plat::synth::mouseUp(w.window, w.link(1));
    plat::synth::mouseDown(w.window, w.link(1));
    plat::synth::mouseUp(w.window, w.plainText());
    EXPECT_EQ(w.clicks->urls.size(), 1u);

    // Without a delegate the in-app link handler gets it.
    auto links = std::make_shared<Links>();
    OVInAppLinks::install(links);
    w.field->setUrlDelegate(nullptr);
    w.click(w.link(1));
    OVInAppLinks::install(nullptr);
    EXPECT_EQ(links->links, std::vector<std::string>{kSecond});
}

TEST(OVHyperlinkTextField, OnlyPressesAndReleasesOffTheLinksReachTheViewBeneath) {
    FieldInWindow w;
    w.click(w.link(0));
    EXPECT_EQ(w.beneath->downs, 0);
    EXPECT_EQ(w.beneath->ups, 0);
    w.click(w.plainText());
    EXPECT_EQ(w.beneath->downs, 1);
    EXPECT_EQ(w.beneath->ups, 1);
    EXPECT_EQ(w.clicks->urls.size(), 1u);
}

TEST(OVHyperlinkTextField, CopyingPutsTheAddressOnTheClipboardAndIsOffByDefault) {
    FieldInWindow w;
    plat::synth::mouseDown(w.window, w.link(0), true);
    EXPECT_FALSE(plat::ShownMenu::last().has_value());  // copying is off: no menu at all
    EXPECT_EQ(w.beneath->rightDowns, 1);

    w.field->setCanCopyURLs(true);
    plat::synth::mouseDown(w.window, w.plainText(), true);
    EXPECT_FALSE(plat::ShownMenu::last().has_value());  // no link under the pointer

    plat::Pasteboard::general().setString("before");
    plat::synth::mouseDown(w.window, w.link(0), true);
    auto shown = plat::ShownMenu::last();
    ASSERT_TRUE(shown.has_value());
    ASSERT_EQ(shown->raw->itemCount(), 1);
    EXPECT_EQ(shown->raw->title(), "Conversation.CopyURL");
    EXPECT_EQ(shown->raw->itemAtIndex(0)->title(), "Conversation.CopyURL");  // no table installed: the key
    ASSERT_TRUE(plat::ShownMenu::choose(0));
    EXPECT_EQ(plat::Pasteboard::general().string(), std::optional<std::string>(kFirst));
}

TEST(OVHyperlinkTextField, HandRectanglesAreTheLayoutMovedByTheHardOffsetsAndClippedToWhatShows) {
    // Not in a window: no cursor pass yet, so no link is found.
    auto field = OVHyperlinkTextField::defaultTextField();
    field->setFrame(Rect(0, 0, 200, 20));
    field->setFrame(Rect(0, 0, 300, 30));  // one tracking rectangle, over the new bounds
    ASSERT_EQ(field->trackingAreas().size(), 1u);
    EXPECT_EQ(field->trackingAreas()[0]->rect(), Rect(0, 0, 300, 30));
    field->setAttributedStringValue(linkText());
    EXPECT_FALSE(field->hasLinkLayout());
    const Rect cell = field->cellFrame();
    plat::TextLayout layout(linkText(), {cell.width(), 1e30}, OVHyperlinkTextField::kLineFragmentPadding);
    const Rect laidOut = layout.rectsForRange({4, 10})[0].offsetBy(cell.minX(), cell.minY());
    EXPECT_FALSE(field->urlAtPoint(centre(laidOut, 4)).has_value());

    const auto rects = field->linkCursorRects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], laidOut.offsetBy(0, 4));  // the default hard y offset
    EXPECT_EQ(field->urlAtPoint(centre(rects[0])), std::optional<std::string>(kFirst));
    EXPECT_FALSE(field->urlAtPoint(centre(laidOut, -laidOut.height())).has_value());

    // Partly scrolled out of a narrow parent: only the visible part, shifted.
    auto clip = plat::View::make(Rect(0, 0, laidOut.minX() + 10, 30));
    clip->addSubview(field);
    field->setHardXOffset(1.5f);
    const auto clipped = field->linkCursorRects();
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_EQ(clipped[0], Rect(laidOut.minX() + 1.5, laidOut.minY() + 4, 10, laidOut.height()));

    // A link text that is no valid URL is no link.
    OVMutableAttributedString bad;
    bad.setLink("not a url", bad.appendString(std::string("broken")));
    field->setAttributedStringValue(bad);
    const auto badRects = field->linkCursorRects();
    ASSERT_EQ(badRects.size(), 1u);
    EXPECT_FALSE(field->urlAtPoint(centre(badRects[0])).has_value());
}
