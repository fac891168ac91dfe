/*
 * Supplies the account tab's links to the settings window, to sheets and to the file chooser. A
 * sheet's screen and window are owned by the list in shownSheets() from presentSheet() until
 * closeSheet() releases them. Closing can start from the function presentSheet() returns or from
 * closeAccountTabSheetIn(), and both end in closeSheet().
 */
#include "app/AccountTabScreenLinks.h"

#include <memory>
#include <string>
#include <vector>

#include "account/tab/AccountTabLinks.h"
#include "app/Sorvanta.h"
#include "foundation/FileUtilsHost.h"
#include "platform/core/Log.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"
#include "uikit/screens/KeptUntilDone.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

namespace {

// attached tells whether the window was begun as a sheet on the main window or is standing alone.
struct ShownSheet {
    std::shared_ptr<OVViewController> screen;
    std::unique_ptr<plat::Window> window;
    bool attached = false;
};

KeptUntilDone<ShownSheet>& shownSheets() {
    static KeptUntilDone<ShownSheet> sheets;
    return sheets;
}

void closeSheet(const ShownSheet* sheet) {
    // The pointer serves as a key to the list, so closing a sheet that has already been released
    // ends at the check below. The local shared_ptr keeps the window alive until this function
    // returns.
    std::shared_ptr<ShownSheet> closed = shownSheets().release(sheet);
    if (!closed) return;
    if (closed->attached && plat::Sheet::parentOf(*closed->window)) plat::Sheet::end(*closed->window, 0);
    closed->window->orderOut();
}

std::function<void()> presentSheet(std::shared_ptr<OVViewController> screen, const std::string& title) {
    auto shown = std::make_shared<ShownSheet>();
    shown->screen = std::move(screen);
    shown->window = std::make_unique<plat::Window>(shown->screen->frameInit(), plat::WindowStyle::Titled);
    shown->window->setTitle(title);
    shown->window->setContentView(shown->screen->view());
    // The list takes its share before the window is shown; without it the sheet would be freed
    // when this function returns.
    shownSheets().keep(shown);
    plat::Window* parent = plat::mainWindow();
    shown->attached = parent && plat::Sheet::begin(*parent, *shown->window, [](long) {});
    // With no main window, or when the sheet cannot be begun on it, the screen still appears as a
    // window of its own.
    if (!shown->attached) shown->window->makeKeyAndOrderFront();
    LUM_LOG_INFO("sheet shown: %s", title.c_str());
    const ShownSheet* raw = shown.get();
    return [raw] { closeSheet(raw); };
}

void chooseFiles(std::function<void(std::vector<std::string>)> chosen) {
    FileUtilsHost::current()->runOpenPanel({}, [chosen](std::vector<std::filesystem::path> files) {
        std::vector<std::string> paths;
        for (const auto& file : files) paths.push_back(file.string());
        if (chosen) chosen(std::move(paths));
    });
}

}  // namespace

bool closeAccountTabSheetIn(const plat::Window* window) {
    // A null window matches no sheet, so the answer is false, as it is for a window that was not
    // shown by presentSheet().
    const ShownSheet* shown =
        window ? shownSheets().find([window](const ShownSheet& sheet) { return sheet.window.get() == window; }) : nullptr;
    if (!shown) return false;
    closeSheet(shown);
    return true;
}

void addAccountTabScreenLinks(AccountTabLinks& links) {
    links.showSettingsWindow = [](int action) {
        LUM_LOG_INFO("settings window asked for with action %d", action);
        Sorvanta::showSettingsWindow(action);
    };
    links.presentSheet = presentSheet;
    links.chooseFiles = chooseFiles;
}

}  // namespace lumoro
