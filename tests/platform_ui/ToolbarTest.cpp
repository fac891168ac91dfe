// The window toolbar: the delegate's default items in order, the standard
// items made by the toolbar, the content keeping its size, items inserted
// and removed by index, a click on an image item sending its action, and an
// item's new image drawn on its button.

#include <gtest/gtest.h>

#include "platform/ui/Color.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "uitest/UiTestEnvironment.h"

namespace {

class Delegate : public plat::ToolbarDelegate {
public:
    int clicks = 0;
    std::vector<std::string> asked;
    std::vector<std::string> toolbarAllowedItemIdentifiers(plat::Toolbar&) override { return {"a", "b"}; }
    std::vector<std::string> toolbarDefaultItemIdentifiers(plat::Toolbar&) override {
        return {"a", plat::kToolbarSeparatorItemIdentifier, "view", plat::kToolbarFlexibleSpaceItemIdentifier, "b",
                "unknown"};
    }
    plat::ToolbarItemPtr toolbarItemForItemIdentifier(plat::Toolbar&, const std::string& id, bool) override {
        asked.push_back(id);
        if (id == "unknown" || id == plat::kToolbarSeparatorItemIdentifier ||
            id == plat::kToolbarFlexibleSpaceItemIdentifier)
            return nullptr;
        auto item = std::make_shared<plat::ToolbarItem>(id);
        if (id == "view") {
            item->setView(plat::View::make({0, 0, 120, 25}));
            item->setMinSize({120, 25});
        } else {
            item->setImage(plat::Image::make({24, 24}));
            item->setAction([this](plat::ToolbarItem&) { ++clicks; });
        }
        return item;
    }
};

// A shown window with the delegate's toolbar attached.
struct ShownToolbar {
    ShownToolbar() {
        window.makeKeyAndOrderFront();
        toolbar->setDelegate(&delegate);
        plat::Toolbar::setWindowToolbar(window, toolbar);
    }
    plat::Window window{{100, 100, 600, 300}};
    Delegate delegate;
    std::shared_ptr<plat::Toolbar> toolbar = plat::Toolbar::make("T");
};

std::vector<std::string> ids(const plat::Toolbar& toolbar) {
    std::vector<std::string> out;
    for (const auto& item : toolbar.items()) out.push_back(item->itemIdentifier());
    return out;
}

TEST(ToolbarTest, DefaultItemsLaidOutAboveTheContentWhichKeepsItsSize) {
    ShownToolbar shown;
    plat::Window& window = shown.window;
    Delegate& delegate = shown.delegate;
    const auto& toolbar = shown.toolbar;
    uitest::pumpFor(0.05);

    EXPECT_EQ(ids(*toolbar), (std::vector<std::string>{"a", plat::kToolbarSeparatorItemIdentifier, "view",
                                                        plat::kToolbarFlexibleSpaceItemIdentifier, "b"}));
    EXPECT_EQ(window.contentRect().size.height, 300);
    EXPECT_EQ(window.contentRect().origin.y, 100);
    EXPECT_EQ(window.contentView()->frame().height(), 300);
    EXPECT_EQ(plat::Toolbar::windowToolbar(window), toolbar);

    // The flexible space takes what is left, so "b" ends at the right edge.
    const auto& last = toolbar->items().back()->barView();
    EXPECT_NEAR(last->frame().maxX(), 600 - plat::Toolbar::kItemSpacing, 0.5);
    EXPECT_EQ(toolbar->items()[2]->barView()->frame().width(), 120);

    // A click on "a" (above the content, in window coordinates) sends its action.
    const auto& button = toolbar->items()[0]->barView();
    const plat::Rect b = button->bounds();
    const plat::Point centre = button->convertPointTo({b.midX(), b.midY()}, nullptr);
    EXPECT_GT(centre.y, 300);
    plat::synth::mouseDown(window, centre);
    plat::synth::mouseUp(window, centre);
    EXPECT_EQ(delegate.clicks, 1);

    toolbar->insertItemWithItemIdentifier("a", 2);
    EXPECT_EQ(ids(*toolbar)[2], "a");
    toolbar->removeItemAtIndex(2);
    toolbar->removeItemAtIndex(40);  // past the end: nothing
    EXPECT_EQ(ids(*toolbar).size(), 5u);
    EXPECT_EQ(toolbar->indexOfItemWithIdentifier("b"), 4u);

    plat::Toolbar::setWindowToolbar(window, nullptr);
    EXPECT_EQ(window.contentRect().size.height, 300);
    EXPECT_FALSE(toolbar->barView()->window());
}

TEST(ToolbarTest, AnImageGivenToAnItemOnTheBarIsDrawnAtOnce) {
    ShownToolbar shown;
    plat::Window& window = shown.window;
    const auto& toolbar = shown.toolbar;
    const plat::ToolbarItemPtr& item = toolbar->items()[0];
    const plat::ViewPtr button = item->barView();
    ASSERT_TRUE(uitest::pumpUntil([&] { return button->drawCount() > 0; }));
    // Nothing else asks the bar to draw again: a picture made later (an
    // avatar drawn off the main thread) shows only if the item says so.
    ASSERT_TRUE(uitest::pumpUntil([&] { return !button->needsDisplay(); }));
    const uint64_t drawn = button->drawCount();
    item->setImage(plat::Image::filled({24, 24}, plat::Color::rgb255(200, 30, 30)));
    EXPECT_TRUE(uitest::pumpUntil([&] { return button->drawCount() > drawn; }));
    plat::Toolbar::setWindowToolbar(window, nullptr);
}

}  // namespace

// An image item's button takes the keyboard: Return and Space send its
// action, another key does not.
TEST(ToolbarTest, AnImageItemsButtonTakesTheKeyboardAndReturnOrSpacePressIt) {
    ShownToolbar shown;
    plat::Window& window = shown.window;
    Delegate& delegate = shown.delegate;
    const auto& toolbar = shown.toolbar;
    plat::View* button = toolbar->items().front()->barView().get();
    ASSERT_TRUE(button && window.makeFirstResponder(button));
    plat::synth::keyDown(window, plat::KeyCode::A);
    EXPECT_EQ(delegate.clicks, 0);
    plat::synth::keyDown(window, plat::KeyCode::Return);
    plat::synth::keyDown(window, plat::KeyCode::Space);
    EXPECT_EQ(delegate.clicks, 2);
}
