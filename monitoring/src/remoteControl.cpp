#include "monitoring/remoteControl.h"

#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "uikit/screens/BlockAlert.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

namespace {

std::string replyCode(const plat::Value& reply)
{
    if (!reply.is_object() || !reply.contains("code")) return {};
    const plat::Value& code = reply.at("code");
    return code.is_string() ? code.get<std::string>() : code.is_number() ? plat::writeJson(code) : std::string();
}

// The alert text of a restart answer's code; empty: no alert.
std::string restartAlertKey(const std::string& code)
{
    if (code == "1") return "remote control successfully";
    if (code == "2") return "no permission";
    if (code == "3") return "wrong type";
    if (code == "4") return "no monitor box info";
    if (code == "5") return "remote control failed";
    return {};
}

}  // namespace

remoteControl::remoteControl(plat::Rect frame, Links links) : OVViewController(frame), links_(std::move(links))
{
    if (!links_.alert) {
        links_.alert = [](const std::string& title, const std::string& text) {
            auto alert = BlockAlert::alertWithMessageText(title, text, [](long) {});
            alert->setAlertStyle(plat::Alert::Style::Informational);
            alert->addButtonWithTitle(LocalizedStringTable::lookup("Conference.OK"));
            alert->show();
        };
    }
}

void remoteControl::loadView()
{
    OVViewController::loadView();
    view()->setIsFlipped(true);
    const plat::Rect bounds = view()->bounds();
    scrollView_ = std::make_shared<plat::ScrollView>(plat::Rect{0, 0, bounds.size.width, bounds.size.height - 50});
    tableView_ = std::make_shared<plat::TableView>(plat::Rect{0, 0, bounds.size.width, bounds.size.height - 50});
    scrollView_->setHasVerticalScroller(true);
    scrollView_->setDocumentView(tableView_);
    view()->addSubview(scrollView_);
    done_ = std::make_shared<plat::PushButton>(plat::Rect{bounds.size.width - 100, bounds.size.height - 40, 90, 30});
    done_->setAction([this] { doDone(); });
    view()->addSubview(done_);
    viewDidLoad();
}

void remoteControl::viewDidLoad()
{
    done_->setTitle(LocalizedStringTable::lookup("Profile.Done"));
    setTableViewInfo();
    getRemoteControlList();
}

void remoteControl::setTableViewInfo()
{
    // The rows' buttons act; choosing a row does nothing.
    tableView_->setDataSource(this);
}

void remoteControl::getRemoteControlList()
{
    if (!links_.api) return;
    std::weak_ptr<bool> alive = alive_;
    links_.api->getRemoteControlAccount([this, alive](const plat::Value& reply, const std::optional<RestError>& error) {
        if (alive.expired()) return;
        if (error || replyCode(reply) != "1" || !reply.contains("results") || !reply.at("results").is_object()) {
            LUM_LOG_WARN("the monitoring box accounts could not be fetched");
            return;
        }
        numberDict_ = reply.at("results");
        remoteControlArray_.clear();
        const plat::Value ids = numberDict_.value("lumoro_ids", plat::Value::array());
        if (ids.is_array())
            for (const auto& id : ids)
                remoteControlArray_.push_back(id.is_string() ? id.get<std::string>() : plat::writeJson(id));
        tableView_->reloadData();
        LUM_LOG_INFO("monitoring boxes listed: %zu", remoteControlArray_.size());
    });
}

plat::ViewPtr remoteControl::viewForRow(plat::TableView& table, size_t row)
{
    if (row >= remoteControlArray_.size()) return nullptr;
    plat::ViewPtr container = table.makeViewWithIdentifier("remoteControl");
    if (!container) {
        auto made = std::make_shared<OVView>(plat::Rect{0, 0, 400, 45});
        made->setIsFlipped(true);
        made->setIdentifier("remoteControl");
        auto label = OVTextField::defaultTextField();
        label->setFrame(plat::Rect{5, 0, 120, 35});
        label->setBezeled(false);
        label->setDrawsBackground(false);
        label->setEditable(false);
        made->addSubview(label);
        for (bool reboot : {false, true}) {
            auto button = std::make_shared<plat::PushButton>(plat::Rect{reboot ? 290.0 : 170.0, 7, 90, 30});
            button->setTitle(LocalizedStringTable::lookup(reboot ? "Reboot" : "Restart"));
            made->addSubview(button);
        }
        container = made;
    }
    // A reused row shows its new row and acts on it.
    const auto& parts = container->subviews();
    if (auto* label = dynamic_cast<plat::TextField*>(parts[0].get())) label->setStringValue(remoteControlArray_[row]);
    const long tag = long(row);
    if (auto* restart = dynamic_cast<plat::PushButton*>(parts[1].get())) restart->setAction([this, tag] { dorestart(tag); });
    if (auto* reboot = dynamic_cast<plat::PushButton*>(parts[2].get())) reboot->setAction([this, tag] { doreboot(tag); });
    return container;
}

plat::PushButton* remoteControl::buttonOfRow(size_t row, bool reboot) const
{
    plat::View* shown = tableView_ ? tableView_->viewAtRow(row) : nullptr;
    if (!shown || shown->subviews().size() < 3) return nullptr;
    return dynamic_cast<plat::PushButton*>(shown->subviews()[reboot ? 2 : 1].get());
}

void remoteControl::restart(long tag, const std::string& type)
{
    const bool system = type == kRestartSystem;
    if (system) LUM_LOG_INFO("resboot %ld", tag);
    else LUM_LOG_INFO("restart %ld", tag);
    if (tag < 0 || size_t(tag) >= remoteControlArray_.size() || !links_.api) return;
    std::weak_ptr<bool> alive = alive_;
    links_.api->remoteControlOmbrix(
        remoteControlArray_[size_t(tag)], type,
        [this, alive, system](const plat::Value& reply, const std::optional<RestError>& error) {
            if (alive.expired() || error) return;
            const std::string code = replyCode(reply);
            if (code == "1" && system) LUM_LOG_INFO("restartSystem remote control successfully");
            if (code == "1" && !system) LUM_LOG_INFO("restartApplication remote control successfully");
            const std::string key = restartAlertKey(code);
            if (!key.empty()) alertMsg(LocalizedStringTable::lookup(key));
        });
}

void remoteControl::alertMsg(const std::string& text)
{
    LUM_LOG_INFO("restart answered: %s", text.c_str());
    links_.alert(LocalizedStringTable::lookup("Alert"), text);
}

void remoteControl::doDone()
{
    if (links_.close) links_.close();
}

}  // namespace lumoro
