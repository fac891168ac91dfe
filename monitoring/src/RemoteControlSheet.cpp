#include "monitoring/RemoteControlSheet.h"

#include <vector>

#include "foundation/LocalizedStringTable.h"
#include "monitoring/remoteControl.h"
#include "uikit/screens/BlockAlert.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"

namespace lumoro {

namespace {

constexpr double kSheetWidth = 420, kSheetHeight = 300;

struct OpenSheet {
    std::shared_ptr<remoteControl> screen;
    std::unique_ptr<plat::Window> window;
    bool attached = false;
    std::vector<std::shared_ptr<BlockAlert>> alerts;  // kept until answered
};

std::vector<std::shared_ptr<OpenSheet>>& openSheets()
{
    static std::vector<std::shared_ptr<OpenSheet>> sheets;
    return sheets;
}

void closeSheet(OpenSheet* sheet)
{
    auto& sheets = openSheets();
    for (auto it = sheets.begin(); it != sheets.end(); ++it) {
        if (it->get() != sheet) continue;
        if (sheet->attached && plat::Sheet::parentOf(*sheet->window)) plat::Sheet::end(*sheet->window, 0);
        sheet->window->orderOut();
        // Dropped once the click that closed it has run its course.
        plat::dispatchMain([kept = *it] {});
        sheets.erase(it);
        return;
    }
}

// The answer's alert, over the restart sheet: the main window holds that
// sheet already and would refuse a second one.
void showAlert(OpenSheet* sheet, const std::string& title, const std::string& text)
{
    auto alert = BlockAlert::alertWithMessageText(title, text, nullptr);
    alert->setAlertStyle(plat::Alert::Style::Informational);
    alert->addButtonWithTitle(LocalizedStringTable::lookup("Conference.OK"));
    plat::Window* parent = sheet->window.get();
    while (plat::Window* above = plat::Sheet::attachedSheet(*parent)) parent = above;
    sheet->alerts.push_back(alert);
    BlockAlert* raw = alert.get();
    auto forget = [sheet, raw] {
        auto& kept = sheet->alerts;
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it->get() != raw) continue;
            plat::dispatchMain([done = *it] {});
            kept.erase(it);
            return;
        }
    };
    alert->beginSheetModalForWindow(*parent, [forget](long) { forget(); });
    if (alert->isShowing()) return;
    // A sheet takes no sheet of its own here: the alert is a modal window then.
    alert->showModal([forget](long) { forget(); });
}

}  // namespace

std::shared_ptr<remoteControl> openRemoteControlSheet(lumRestfulAPI* api)
{
    LUM_LOG_INFO("monitoring boxes opened");
    auto open = std::make_shared<OpenSheet>();
    OpenSheet* raw = open.get();
    remoteControl::Links links;
    links.api = api;
    links.close = [raw] { closeSheet(raw); };
    links.alert = [raw](const std::string& title, const std::string& text) { showAlert(raw, title, text); };
    open->screen = OVViewController::make<remoteControl>(plat::Rect{0, 0, kSheetWidth, kSheetHeight}, links);
    open->window = std::make_unique<plat::Window>(plat::Rect{0, 0, kSheetWidth, kSheetHeight}, plat::WindowStyle::Titled);
    open->window->setTitle(LocalizedStringTable::lookup("Account.Control"));
    open->window->setContentView(open->screen->view());
    // Escape does what its Done does.
    open->window->setCancelAction([raw] { closeSheet(raw); });
    openSheets().push_back(open);
    plat::Window* parent = plat::mainWindow();
    open->attached = parent && plat::Sheet::begin(*parent, *open->window, [](long) {});
    if (!open->attached) open->window->makeKeyAndOrderFront();
    return open->screen;
}

}  // namespace lumoro
