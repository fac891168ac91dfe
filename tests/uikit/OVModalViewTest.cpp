// The modal message panel: the message measured at 280 points and centred
// with the kit's rounding, empty texts, and that any click closes it while
// moves and scrolling stop at it.

#include <gtest/gtest.h>

#include "foundation/images/AttributedText.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Window.h"
#include "uikit/screens/OVKitShell.h"
#include "uikit/screens/OVModalView.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using plat::Rect;

namespace {

// Stands in for the application and notes each request to hide the panel as a pair of hide and
// animated. It does not take the panel away, so a test can go on clicking the same one.
class Shell : public OVKitShell {
public:
    void makeFirstController(OVViewController&) override {}
    bool rightPaneShowsModalView() override { return true; }
    void rightPaneHideModalView(bool hide, bool animated) override { hides.push_back({hide, animated}); }
    void navigationGoBack() override {}
    void setMainWindowAcceptsEvents(bool) override {}
    void post(const std::string&) override {}
    plat::ImagePtr imageNamed(const std::string&) override { return nullptr; }
    std::vector<std::pair<bool, bool>> hides;
};

// Serves as the panel's superview and counts the events that get past the panel. One counter for
// all kinds is enough, as the expected number is zero.
class ViewBeneathTheModal : public OVView {
public:
    using OVView::OVView;
    void mouseDown(const plat::Event&) override { ++events; }
    void mouseMoved(const plat::Event&) override { ++events; }
    void mouseDragged(const plat::Event&) override { ++events; }
    void scrollWheel(const plat::Event&) override { ++events; }
    int events = 0;
};

// The shell is a global setting, so the destructor takes it out again even when a test ends early.
// A later test that relies on having no shell would otherwise meet this one.
struct ShellInstalled {
    std::shared_ptr<Shell> shell = std::make_shared<Shell>();
    ShellInstalled() { setKitShell(shell); }
    ~ShellInstalled() { setKitShell(nullptr); }
};

}  // namespace

TEST(OVModalView, TheMessageIsMeasuredAt280AndCentredWithTheKitsRounding) {
    struct Case {
        const char* name;
        Rect panel;
        const char* title;
        const char* text;
    };
    // Odd panel sizes make the rounding matter: a text 200 wide in the panel of 501 would start at
    // 150.5, which std::round turns into 151. The last case has no body text at all.
    const Case cases[] = {
        {"short", Rect(0, 0, 501, 401), "Forward", "Choose a conversation"},
        {"long text wraps", Rect(0, 0, 640, 480), "Share contact",
         "Pick the conversation to share this contact with, or click anywhere to cancel the choice"},
        {"empty text", Rect(0, 0, 333, 201), "Forward", ""},
    };
    for (const auto& c : cases) {
        auto panel = OVView::make<OVModalView>(c.panel);
        panel->setHeaderTitle(c.title, c.text);
        const auto& field = *panel->textField();
        const plat::AttributedString shown = field.attributedStringValue();
        // Title and text form one string joined by a line break, and the break stays when the text
        // is empty: "Forward" then shows as "Forward\n".
        EXPECT_EQ(shown.utf8(), std::string(c.title) + "\n" + c.text) << c.name;
        // The expected size comes from the kit's own measuring function, so the test holds no
        // fixed sizes that would change with the fonts.
        const plat::Size expected = sizeForTextFieldForWidth(shown, 280);
        EXPECT_EQ(field.frame().size, expected) << c.name;
        EXPECT_LE(expected.width, 280) << c.name;
        EXPECT_EQ(field.frame().origin.x, std::round(float((c.panel.width() - expected.width) / 2))) << c.name;
        EXPECT_EQ(field.frame().origin.y, std::round(float((c.panel.height() - expected.height) / 2))) << c.name;

        // Title and text keep their fonts and colours; every line is centred.
        EXPECT_EQ(shown.styleAt(0).font, plat::Font::named("HelveticaNeue-Light", 22)) << c.name;
        EXPECT_EQ(shown.styleAt(0).foregroundColor, plat::Color::rgb255(34, 34, 34)) << c.name;
        for (const auto& run : shown.runs()) EXPECT_EQ(run.style.alignment, int(plat::TextAlignment::Center)) << c.name;
        // With an empty text there is no character after the line break whose style could be asked
        // for. For "Forward" the break is at index 7 and the body starts at 8; counting bytes
        // works because the titles are plain ASCII.
        if (*c.text) {
            const int64_t body = int64_t(std::string(c.title).size()) + 1;
            EXPECT_EQ(shown.styleAt(body).font, plat::Font::named("HelveticaNeue", 13)) << c.name;
            EXPECT_EQ(shown.styleAt(body).foregroundColor, plat::Color::rgb255(155, 155, 155)) << c.name;
        }
    }
    // The long text takes more than the two lines of the short one.
    auto a = OVView::make<OVModalView>(Rect(0, 0, 600, 400));
    a->setHeaderTitle("T", "short");
    auto b = OVView::make<OVModalView>(Rect(0, 0, 600, 400));
    // Each half is 100 letters without a space, far wider than 280 points, so the text has to take
    // several lines. Panel size and title are the same for both, which leaves the text as the only
    // cause of the greater height.
    b->setHeaderTitle("T", std::string(200, 'w').insert(100, " "));
    EXPECT_GT(b->textField()->frame().height(), a->textField()->frame().height());
}

TEST(OVModalView, AnyClickAsksTheRightPaneToCloseItAndOtherMouseEventsStopAtIt) {
    ShellInstalled installed;
    plat::Window window(Rect(0, 0, 500, 400));
    auto beneath = OVView::make<ViewBeneathTheModal>(Rect(0, 0, 500, 400));
    window.contentView()->addSubview(beneath);
    auto panel = OVView::make<OVModalView>(Rect(0, 0, 500, 400));
    // The panel is a child of the counting view and covers it completely, so all the points below
    // lie over both.
    beneath->addSubview(panel);
    panel->setHeaderTitle("Forward", "Choose a conversation");
    window.makeKeyAndOrderFront();

    const plat::Point onText = panel->textField()->convertPointToWindow({10, 10});
    const plat::Point nearCloseMark{500 - 40, 400 - 40};
    const plat::Point corner{3, 3};
    // The points are over the text, 40 points in from the far edges, and close to the origin, to
    // show that the place of the click makes no difference.
    for (plat::Point p : {onText, nearCloseMark, corner}) {
        plat::synth::mouseMove(window, p);
        plat::synth::mouseDown(window, p);
        plat::synth::mouseUp(window, p);
    }
    // One request for each of the three clicks, each with hide and animated both true.
    EXPECT_EQ(installed.shell->hides, (std::vector<std::pair<bool, bool>>(3, {true, true})));
    EXPECT_EQ(beneath->events, 0);
    // The panel answers the hit test even where the text field lies, so the field does not get the
    // click in its place.
    EXPECT_EQ(panel->hitTest({1, 1}), panel.get());
    EXPECT_EQ(panel->hitTest(panel->textField()->frame().origin), panel.get());
}

TEST(OVModalView, WithoutTheApplicationAClickRemovesThePanel) {
    plat::Window window(Rect(0, 0, 300, 200));
    auto panel = OVView::make<OVModalView>(Rect(0, 0, 300, 200));
    window.contentView()->addSubview(panel);
    window.makeKeyAndOrderFront();
    // No shell is installed in this test, so the panel takes itself out of its superview, and does
    // so on the press without waiting for a release. The local pointer keeps the panel alive for
    // the check that follows.
    plat::synth::mouseDown(window, {150, 100});
    EXPECT_EQ(panel->superview(), nullptr);
}
