// What the application shell needs of windows: a menu bar above the content,
// the close request, frame changes, password fields, and the application's
// activation and hiding notices.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "platform/ui/ActivationCenter.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"
#include "uitest/UiTestEnvironment.h"

namespace {

plat::MenuPtr barWithOneMenu(int& performed) {
    auto file = plat::Menu::make("File");
    file->addItem(plat::MenuItem::make("Open", [&performed](std::any) { ++performed; }, "o"));
    file->addItem(plat::MenuItem::separator());
    file->addItem(plat::MenuItem::make("Close"));
    auto top = plat::MenuItem::make("File");
    top->setSubmenu(file);
    auto bar = plat::Menu::make();
    bar->addItem(top);
    bar->addItem(plat::MenuItem::make("no submenu: left out"));
    return bar;
}

TEST(WindowShellHooks, MenuBarSitsAboveTheContentWhichKeepsItsPlaceAndSize) {
    plat::Window window(plat::Rect(40, 50, 300, 200));
    const plat::Rect before = window.contentRect();
    int performed = 0;
    std::vector<std::string> asked;
    window.setMainMenu(barWithOneMenu(performed), [&](const plat::MenuItem& item) {
        asked.push_back(item.title());
        return item.title() == "Open";
    });
    EXPECT_GT(window.menuBarHeight(), 0);
    const plat::Rect after = window.contentRect();
    EXPECT_EQ(after.origin.x, before.origin.x);
    EXPECT_EQ(after.origin.y, before.origin.y);
    EXPECT_EQ(after.size.width, 300);
    EXPECT_EQ(after.size.height, 200);
    EXPECT_EQ(window.contentView()->frame().size.height, 200);
    window.validateMainMenu();
    EXPECT_EQ(asked, (std::vector<std::string>{"Open", "Close"}));

    window.setContentSize({320, 240});
    EXPECT_EQ(window.contentRect().size.height, 240);
    EXPECT_EQ(window.contentView()->frame().size.height, 240);
    window.setMainMenu(nullptr, nullptr);
    EXPECT_EQ(window.menuBarHeight(), 0);
    EXPECT_EQ(window.contentRect().size.height, 240);
}

// The keyboard's road to the bar: its first menu opens (its items asked
// about as it opens), nothing chosen; a window without a bar has none.
TEST(WindowShellHooks, TheMenuBarsFirstMenuOpensForTheKeyboard) {
    plat::Window window(plat::Rect(40, 50, 300, 200));
    int performed = 0;
    std::vector<std::string> asked;
    window.setMainMenu(barWithOneMenu(performed), [&](const plat::MenuItem& item) {
        asked.push_back(item.title());
        return true;
    });
    window.makeKeyAndOrderFront();
    EXPECT_TRUE(window.openMainMenu());
    EXPECT_TRUE(uitest::pumpUntil([&] { return !asked.empty(); }, 5)) << "no menu opened";
    EXPECT_EQ(performed, 0);

    plat::Window bare(plat::Rect(0, 0, 200, 100));
    bare.makeKeyAndOrderFront();
    EXPECT_FALSE(bare.openMainMenu());
}

// The shared objects of Qt's image format plugins this process has mapped.
std::set<std::string> mappedImagePlugins() {
    std::set<std::string> plugins;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t at = line.find("/imageformats/");
        if (at != std::string::npos) plugins.insert(line.substr(at));
    }
    return plugins;
}

// The bar's overflow button holds a standard icon it shows only when the
// menus do not fit; reading that icon's pictures at once made Qt load every
// image format plugin to ask it about them, for each window with a bar.
TEST(WindowShellHooks, AMenuBarLoadsNoImagePlugin) {
    const std::set<std::string> before = mappedImagePlugins();
    plat::Window window(plat::Rect(0, 0, 400, 200));
    int performed = 0;
    window.setMainMenu(barWithOneMenu(performed), nullptr);
    window.makeKeyAndOrderFront();
    window.displayIfNeeded();
    EXPECT_GT(window.menuBarHeight(), 0);
    EXPECT_EQ(mappedImagePlugins(), before);
}

TEST(WindowShellHooks, CloseRequestAndFrameChanges) {
    plat::Window window(plat::Rect(0, 0, 200, 100));
    window.makeKeyAndOrderFront();
    bool mayClose = false;
    window.setCloseRequestHandler([&] { return mayClose; });
    plat::synth::userClose(window);
    EXPECT_TRUE(window.isVisible());
    mayClose = true;
    plat::synth::userClose(window);
    EXPECT_FALSE(window.isVisible());

    window.makeKeyAndOrderFront();
    int changes = 0;
    window.setFrameChangeHandler([&] { ++changes; });
    window.setContentSize({260, 120});
    window.setFrameOrigin({30, 40});
    ASSERT_TRUE(uitest::pumpUntil([&] { return changes >= 2; }));
    EXPECT_EQ(window.contentRect().origin.x, 30);
    EXPECT_EQ(window.contentRect().origin.y, 40);
}

TEST(WindowShellHooks, PasswordFieldShowsBulletsAndKeepsItsTextOffThePasteboard) {
    plat::Window window(plat::Rect(0, 0, 200, 100));
    auto field = std::make_shared<plat::TextField>(plat::Rect(10, 10, 150, 24));
    field->setConcealsText(true);
    window.contentView()->addSubview(field);
    window.makeKeyAndOrderFront();
    ASSERT_TRUE(window.makeFirstResponder(field.get()));
    field->currentEditor()->insertText("pässword");
    EXPECT_EQ(field->stringValue(), "pässword");
    EXPECT_EQ(field->displayedText(field->stringValue()), "••••••••");
    plat::Pasteboard::general().setString("before");
    field->currentEditor()->setSelectedRange({0, 8});
    field->currentEditor()->copy();
    field->currentEditor()->cut();
    EXPECT_EQ(plat::Pasteboard::general().string(), "before");
    EXPECT_EQ(field->stringValue(), "pässword");
}

// Red pixels of the window's picture: the placeholder below is drawn red.
int redPixels(plat::Window& window) {
    const plat::ImagePtr picture = window.snapshot();
    int count = 0;
    for (int y = 0; picture && y < picture->pixelHeight(); ++y)
        for (int x = 0; x < picture->pixelWidth(); ++x) {
            const plat::Color c = picture->pixelAt(x, y);
            count += c.red > 0.7 && c.green < 0.3 && c.blue < 0.3 ? 1 : 0;
        }
    return count;
}

TEST(WindowShellHooks, AnEmptiedFieldShowsItsPlaceholderWhileItIsEdited) {
    plat::Window window(plat::Rect(0, 0, 200, 100));
    auto field = std::make_shared<plat::TextField>(plat::Rect(10, 10, 150, 24));
    plat::TextStyle red;
    red.foregroundColor = plat::Color::rgb255(255, 0, 0);
    field->setPlaceholderAttributedString(plat::AttributedString("Search", red));
    window.contentView()->addSubview(field);
    window.makeKeyAndOrderFront();
    EXPECT_GT(redPixels(window), 0) << "unedited and empty";
    ASSERT_TRUE(window.makeFirstResponder(field.get()));
    EXPECT_GT(redPixels(window), 0) << "edited and empty";
    field->currentEditor()->insertText("x");
    EXPECT_EQ(redPixels(window), 0) << "a typed text hides it";
    field->currentEditor()->deleteBackward();
    EXPECT_EQ(field->stringValue(), "");
    EXPECT_GT(redPixels(window), 0) << "cleared, it shows again";
}

TEST(WindowShellHooks, ActivationAndHidingNotices) {
    int active = 0, hidden = 0;
    auto a = plat::ActivationCenter::observeApplicationBecomeActive([&] { ++active; });
    auto h = plat::ActivationCenter::observeApplicationHide([&] { ++hidden; });
    plat::synth::becomeApplicationActive();
    EXPECT_EQ(active, 1);

    plat::Window window(plat::Rect(0, 0, 120, 80));
    window.makeKeyAndOrderFront();
    window.miniaturize();
    ASSERT_TRUE(uitest::pumpUntil([&] { return hidden == 1; }));
    plat::synth::hideApplication();
    EXPECT_EQ(hidden, 1);  // once per hiding
    plat::synth::becomeApplicationActive();
    plat::synth::hideApplication();
    EXPECT_EQ(hidden, 2);
    plat::ActivationCenter::removeObserver(a);
    plat::ActivationCenter::removeObserver(h);
}

// A level above normal keeps the window in front of the shown main window
// (its owner); back at normal, or without a shown main window, it has none.
// A shown window stays shown through the change, where it was.
TEST(WindowShellHooks, ALevelAboveNormalKeepsTheWindowInFrontOfTheMainWindow) {
    plat::Window main(plat::Rect(40, 50, 500, 400));
    plat::Window call(plat::Rect(100, 300, 300, 100));
    plat::setMainWindow(&main);

    call.setLevel(plat::WindowLevel::PopUpMenu);
    EXPECT_EQ(call.level(), 101);
    EXPECT_EQ(call.owner(), nullptr) << "the main window is not shown";

    main.makeKeyAndOrderFront();
    call.makeKeyAndOrderFront();
    call.setLevel(plat::WindowLevel::PopUpMenu);
    EXPECT_EQ(call.owner(), &main);
    EXPECT_TRUE(call.isVisible());
    EXPECT_EQ(call.contentRect(), plat::Rect(100, 300, 300, 100));

    main.setLevel(plat::WindowLevel::Floating);
    EXPECT_EQ(main.owner(), nullptr) << "the main window is no one's owned window";
    EXPECT_TRUE(main.isVisible());

    call.setLevel(plat::WindowLevel::Normal);
    EXPECT_EQ(call.owner(), nullptr);
    EXPECT_TRUE(call.isVisible());
    plat::setMainWindow(nullptr);
}

}  // namespace
