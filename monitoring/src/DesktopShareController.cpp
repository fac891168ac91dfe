#include "monitoring/DesktopShareController.h"

#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "monitoring/MonitoringTelephony.h"
#include "ScrolledTable.h"
#include "platform/core/Log.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

DesktopShareController::DesktopShareController(plat::Rect frame, Links links)
    : OVViewController(frame), links_(std::move(links))
{
    if (!links_.desktop) links_.desktop = plat::DesktopSources::standard();
}

void DesktopShareController::loadView()
{
    OVViewController::loadView();
    auto list = addScrolledTable(*view());
    tableView_ = std::move(list.table);
    scrollView_ = std::move(list.scroll);
    viewDidLoad();
}

void DesktopShareController::viewDidLoad()
{
    tableView_->setDataSource(this);
    appArray_.clear();
    createShareView();
}

std::string DesktopShareController::title() const { return LocalizedStringTable::lookup(kDesktopShareTitleKey); }

void DesktopShareController::createShareView()
{
    appArray_.clear();
    if (links_.desktop && links_.desktop->available()) {
        // The windows front first, only those of running processes; then the whole screen.
        for (const plat::DesktopSource& window : links_.desktop->windows()) {
            if (window.ownerPid <= 0 || !links_.desktop->processRunning(window.ownerPid)) continue;
            appArray_.push_back(ShareListRow{window, window.icon, window.ownerName, window.ownerPid});
        }
        for (const plat::DesktopSource& screen : links_.desktop->screens())
            appArray_.push_back(ShareListRow{screen, nullptr, "", 0});
    }
    if (tableView_) tableView_->reloadData();
}

std::string DesktopShareController::rowName(size_t row) const
{
    if (row >= appArray_.size()) return {};
    return appArray_[row].isDesktop() ? LocalizedStringTable::lookup(kDesktopShareTitleKey) : appArray_[row].appName;
}

plat::ViewPtr DesktopShareController::viewForRow(plat::TableView&, size_t row)
{
    if (row >= appArray_.size()) return nullptr;
    auto container = std::make_shared<OVView>(plat::Rect{0, 0, 400, 50});
    container->setIsFlipped(true);
    container->setIdentifier("name");
    auto label = OVTextField::defaultTextField();
    label->setFrame(plat::Rect{5, 20, 250, 20});
    label->setStringValue(rowName(row));
    container->addSubview(label);
    return container;
}

void DesktopShareController::selectionDidChange(plat::TableView& table)
{
    const long row = table.selectedRow();
    if (row >= 0) pick(size_t(row));
}

void DesktopShareController::pick(size_t row)
{
    // The first pick only: the picker closes with it.
    if (picked_ || row >= appArray_.size()) return;
    picked_ = true;
    appInfoDict_ = appArray_[row];
    const int32_t callId = links_.telephony ? links_.telephony->call(phoneNumber_, true, true, false) : -1;
    if (callId < 0) LUM_LOG_WARN("the desktop-share call could not be placed");
    CallWindowSetup setup;
    setup.number = phoneNumber_;
    setup.callId = callId;
    setup.hasVideo = true;
    if (links_.openCallWindow) links_.openCallWindow(setup, *appInfoDict_);
    Notification::performData(WHATSUP_UPDATE);
    if (links_.dismiss) links_.dismiss();
}

}  // namespace lumoro
