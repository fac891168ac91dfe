// The chat-name field: its own placeholder view inside it while it is empty,
// following typing and text set by code, and the change handler after each
// change the user makes.

#include <gtest/gtest.h>

#include "chat/ui/compose/ChatNameTextField.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"

namespace lumoro {
namespace {

struct NameFieldInWindow {
    plat::Window window{plat::Rect(0, 0, 300, 100)};
    std::shared_ptr<ChatNameTextField> field = std::make_shared<ChatNameTextField>(plat::Rect(10, 10, 200, 24));
    int changes = 0;
    NameFieldInWindow() {
        window.contentView()->addSubview(field);
        field->setPlaceholderAttributedString(plat::AttributedString("Group name"));
        field->setDidChangedValue([this] { ++changes; });
        window.makeKeyAndOrderFront();
    }
    bool placeholderShown() const { return field->placeholderView()->superview() == field.get(); }
    void type(const std::string& text) {
        plat::Event e;
        e.type = plat::EventType::KeyDown;
        e.characters = text;
        window.sendEvent(e);
    }
};

TEST(ChatNameTextField, ThePlaceholderViewIsInsideTheFieldExactlyWhileItIsEmpty) {
    NameFieldInWindow w;
    ASSERT_NE(w.field->placeholderView(), nullptr);
    EXPECT_TRUE(w.field->placeHolderOnSelf());
    EXPECT_EQ(w.field->placeholderView()->frame().size, w.field->bounds().size);
    EXPECT_TRUE(w.placeholderShown());
    EXPECT_EQ(w.field->placeholderView()->placeholderAttributedString()->utf8(), "Group name");

    w.field->setStringValue(std::string("Set by code"));
    EXPECT_FALSE(w.placeholderShown());
    w.field->setStringValue(std::string());
    EXPECT_TRUE(w.placeholderShown());
    EXPECT_EQ(w.changes, 0) << "text set by code is not a change of the user's";
}

TEST(ChatNameTextField, TypingMovesThePlaceholderAndRunsTheHandlerEachTime) {
    NameFieldInWindow w;
    ASSERT_TRUE(w.window.makeFirstResponder(w.field.get()));
    w.type("T");
    w.type("e");
    EXPECT_EQ(w.field->stringValue(), "Te");
    EXPECT_EQ(w.changes, 2);
    EXPECT_FALSE(w.placeholderShown());
    w.field->controlTextDidChange();  // a change with no handler set must not fail either
    w.field->setDidChangedValue(nullptr);
    w.field->setStringValue(std::string());
    w.field->controlTextDidChange();
    EXPECT_TRUE(w.placeholderShown());
    EXPECT_EQ(w.changes, 3);
}

}  // namespace
}  // namespace lumoro
