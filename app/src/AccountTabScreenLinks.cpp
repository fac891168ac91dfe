#include "app/AccountTabScreenLinks.h"

#include <memory>
#include <vector>

#include "account/tab/AccountTabLinks.h"
#include "app/Sorvanta.h"
#include "foundation/FileUtilsHost.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

namespace {

struct ShownSheet {
    std::shared_ptr<OVViewController> screen;
    std::unique_ptr<plat::Window> window;
    bool attached = false;
};

std::vector<std::shared_ptr<ShownSheet>>& shownSheets() {
    static std::vector<std::shared_ptr<ShownSheet>> sheets;
    return sheets;
}

void closeSheet(const ShownSheet* sheet) {
    auto& sheets = shownSheets();
    for (auto it = sheets.begin(); it != sheets.end(); ++it) {
        if (it->get() != sheet) continue;
        std::shared_ptr<ShownSheet> kept = *it;
        sheets.erase(it);
        if (kept->attached && plat::Sheet::parentOf(*kept->window)) plat::Sheet::end(*kept->window, 0);
        kept->window->orderOut();
        // Dropped once the click that closed it has run its course.
        plat::dispatchMain([kept] {});
        return;
    }
}

std::function<void()> presentSheet(std::shared_ptr<OVViewController> screen, const std::string& title) {
    auto shown = std::make_shared<ShownSheet>();
    shown->screen = std::move(screen);
    shown->window = std::make_unique<plat::Window>(shown->screen->frameInit(), plat::WindowStyle::Titled);
    shown->window->setTitle(title);
    shown->window->setContentView(shown->screen->view());
    shownSheets().push_back(shown);
    plat::Window* parent = plat::mainWindow();
    shown->attached = parent && plat::Sheet::begin(*parent, *shown->window, [](long) {});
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

void addAccountTabScreenLinks(AccountTabLinks& links) {
    links.showSettingsWindow = [](int action) {
        LUM_LOG_INFO("settings window asked for with action %d", action);
        Sorvanta::showSettingsWindow(action);
    };
    links.presentSheet = presentSheet;
    links.chooseFiles = chooseFiles;
}

}  // namespace lumoro
