#pragma once
// The call-center benchmarks' reference: a plain kit table (OVTableView)
// whose rows are bare row views, and the median of a run's timings.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "uikit/lists/OVTableView.h"

namespace callcenterbench {

class PlainRow : public lumoro::OVRowItem {
public:
    explicit PlainRow(uint64_t n) : n_(n) {}
    uint64_t hash() override { return n_ + 1; }

private:
    uint64_t n_;
};

class PlainRows : public lumoro::OVTableViewDelegate {
public:
    explicit PlainRows(lumoro::OVTableView& t) : table(t) {}
    double rowHeight(uint64_t, const lumoro::OVRowItemPtr&) override { return 44; }
    std::shared_ptr<lumoro::OVRowView> viewForRow(uint64_t, const lumoro::OVRowItemPtr&) override {
        return table.cacheViewForClass<lumoro::OVRowView>("row");
    }
    bool isSelectable(int64_t, const lumoro::OVRowItemPtr&) override { return true; }
    bool selectionWillChange(int64_t, const lumoro::OVRowItemPtr&) override { return true; }
    void selectionDidChange(int64_t, const lumoro::OVRowItemPtr&) override {}
    lumoro::OVTableView& table;
};

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace callcenterbench
