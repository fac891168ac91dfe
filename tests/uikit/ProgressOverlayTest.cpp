// The modal progress overlay: one overlay however often it is shown, gone
// after the fade out, and no click reaches the views beneath it.

#include <gtest/gtest.h>

#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "uikit/screens/OVKitShell.h"
#include "uikit/screens/OVProgressModalView.h"
#include "uikit/screens/OVViewController.h"

using namespace lumoro;
using plat::AnimationEngine;
using plat::Rect;

namespace {

class ClickCounter : public OVView {
public:
    using OVView::OVView;
    void mouseDown(const plat::Event&) override { ++clicks; }
    void scrollWheel(const plat::Event&) override { ++clicks; }
    int clicks = 0;
};

class Shell : public OVKitShell {
public:
    void makeFirstController(OVViewController&) override {}
    bool rightPaneShowsModalView() override { return modal; }
    void rightPaneHideModalView(bool, bool) override { ++hides; }
    void navigationGoBack() override { ++backs; }
    void setMainWindowAcceptsEvents(bool accept) override { accepts = accept; }
    void post(const std::string&) override {}
    plat::ImagePtr imageNamed(const std::string&) override { return nullptr; }
    bool modal = false;
    int hides = 0, backs = 0;
    bool accepts = true;
};

class Overlay : public ::testing::Test {
protected:
    void SetUp() override {
        AnimationEngine::shared().useManualClock(true);
        shell = std::make_shared<Shell>();
        setKitShell(shell);
        window = std::make_unique<plat::Window>(Rect(0, 0, 400, 300));
        screen = OVViewController::make<OVViewController>(Rect(0, 0, 400, 300));
        window->setContentView(screen->view());
        target = OVView::make<ClickCounter>(Rect(100, 100, 100, 100));
        screen->view()->addSubview(target);
    }
    void TearDown() override {
        setKitShell(nullptr);
        AnimationEngine::shared().useManualClock(false);
    }
    void advance(double s) { AnimationEngine::shared().advance(s); }
    size_t overlays() const {
        size_t n = 0;
        for (const auto& v : screen->view()->subviews()) n += dynamic_cast<OVProgressModalView*>(v.get()) != nullptr;
        return n;
    }
    std::shared_ptr<Shell> shell;
    std::unique_ptr<plat::Window> window;
    std::shared_ptr<OVViewController> screen;
    std::shared_ptr<ClickCounter> target;
};

plat::Event at(plat::EventType type, plat::Point p) {
    plat::Event e;
    e.type = type;
    e.locationInWindow = p;
    return e;
}

}  // namespace

TEST_F(Overlay, ShowShowHideLeavesNone) {
    screen->showModalProgress();
    advance(0);
    screen->showModalProgress();
    EXPECT_EQ(overlays(), 1u);
    EXPECT_FALSE(shell->accepts);
    advance(0.3);
    EXPECT_DOUBLE_EQ(screen->progressView()->layer()->opacity(), 0.8);
    screen->hideModalProgress();
    EXPECT_TRUE(shell->accepts);
    advance(0);
    advance(0.3);
    EXPECT_EQ(overlays(), 0u);
    EXPECT_EQ(screen->progressView(), nullptr);
}

TEST_F(Overlay, AClickUnderTheOverlayReachesNoView) {
    window->sendEvent(at(plat::EventType::LeftMouseDown, {150, 150}));
    ASSERT_EQ(target->clicks, 1);
    screen->showModalProgress();
    advance(0.3);
    window->sendEvent(at(plat::EventType::LeftMouseDown, {150, 150}));
    window->sendEvent(at(plat::EventType::ScrollWheel, {150, 150}));
    EXPECT_EQ(target->clicks, 1);
    const auto& overlay = screen->progressView();
    EXPECT_EQ(overlay->progressContainer()->frame(), Rect(160, 110, 80, 80));
    EXPECT_EQ(overlay->progressIndicator()->frame(), Rect(185, 135, 30, 30));
    screen->hideModalProgress();
    advance(0);
    advance(0.3);
    window->sendEvent(at(plat::EventType::LeftMouseDown, {150, 150}));
    EXPECT_EQ(target->clicks, 2);
}

TEST_F(Overlay, HidingWithoutAnOverlayOnlyOpensTheWindowAgain) {
    shell->accepts = false;
    screen->hideModalProgress();
    EXPECT_TRUE(shell->accepts);
    EXPECT_EQ(overlays(), 0u);
}

TEST_F(Overlay, BackOrCloseAsksTheRightPane) {
    screen->backOrClose();
    EXPECT_EQ(shell->backs, 1);
    shell->modal = true;
    screen->backOrClose();
    EXPECT_EQ(shell->hides, 1);
    EXPECT_EQ(shell->backs, 1);
}
