#include "uikit/screens/changeWindowController.h"

#include "foundation/LocalizedStringTable.h"
#include "platform/ui/Window.h"

namespace lumoro {

std::unique_ptr<plat::Window> changeWindowController::loadWindow() {
    return std::make_unique<plat::Window>(plat::Rect(0, 0, 240, 120),
                                          plat::WindowStyle::Titled | plat::WindowStyle::Closable);
}

void changeWindowController::windowDidLoad() {
    // An untranslated key gives an empty title, not the key itself.
    auto table = LocalizedStringTable::installed();
    auto text = table ? table->text("Layout") : std::nullopt;
    window()->setTitle(text.value_or(""));
}

}  // namespace lumoro
