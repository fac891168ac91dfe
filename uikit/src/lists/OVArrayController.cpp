#include "uikit/lists/OVArrayController.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/ui/TableView.h"

namespace lumoro {

bool OVArrayController::insert(const OVRowItemPtr& object, size_t index, bool redraw) {
    uint64_t hash = object->hash();
    if (byHash_.count(hash)) return false;
    byHash_.emplace(hash, object);
    list_.insert(list_.begin() + long(std::min(index, list_.size())), object);
    if (redraw && tableView) {
        tableView->beginUpdates();
        tableView->insertRows(index, 1, plat::RowAnimation::SlideUp);
        tableView->endUpdates();
    }
    return true;
}

bool OVArrayController::insertObject(const OVRowItemPtr& object, size_t index) {
    if (!object) {
        LUM_LOG_ERROR("object is nil");
        return false;
    }
    return insert(object, index, true);
}

void OVArrayController::insertObjects(const std::vector<OVRowItemPtr>* objects) {
    if (!objects) {
        LUM_LOG_ERROR("objects is nil");
        return;
    }
    size_t start = list_.size();
    size_t n = 0;
    for (const auto& object : *objects)
        if (object && insert(object, list_.size(), false)) ++n;
    if (n > 0 && tableView) {
        tableView->beginUpdates();
        tableView->insertRows(start, n, plat::RowAnimation::None);
        tableView->endUpdates();
    }
}

bool OVArrayController::moveOrInsertToIndex(const OVRowItemPtr& object, size_t index) {
    auto it = byHash_.find(object->hash());
    if (it == byHash_.end()) return insert(object, index, true);
    OVRowItemPtr held = it->second;
    auto at = std::find(list_.begin(), list_.end(), held);
    if (at == list_.end()) return false;
    size_t from = size_t(at - list_.begin());
    if (from == index) return false;
    list_.erase(at);
    list_.insert(list_.begin() + long(std::min(index, list_.size())), held);
    if (tableView) {
        tableView->beginUpdates();
        tableView->moveRow(from, index);
        tableView->endUpdates();
    }
    return true;
}

void OVArrayController::dump() const {
    std::string items;
    for (const auto& object : list_) items += std::to_string(object->hash()) + " ";
    LUM_LOG_DEBUG("arraycontroller  %s", items.c_str());
}

}  // namespace lumoro
