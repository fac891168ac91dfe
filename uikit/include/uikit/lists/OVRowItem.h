#pragma once
// The base of every row item: it identifies itself by a 64-bit hash of its
// model object (computed once), knows its table and redraws its own row.
#include <any>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace lumoro {

class OVTableView;

class OVRowItemDelegate {
public:
    virtual ~OVRowItemDelegate() = default;
    virtual void redrawRow() = 0;
    virtual void changeSelected(bool selected) = 0;
    virtual void checkSelected(bool selected) = 0;
};

class OVRowItem : public std::enable_shared_from_this<OVRowItem> {
public:
    explicit OVRowItem(const std::any& object = {}) { (void)object; }
    virtual ~OVRowItem() = default;

    // The cached hash; a hash of 0 is computed again on every call.
    virtual uint64_t hash();
    // Subclasses give the identifying object and its hash, or replace hash().
    virtual std::any itemForHash() const { throw std::logic_error("Not implemented"); }
    virtual uint64_t hashOf(const std::any& object) const {
        (void)object;
        throw std::logic_error("Not implemented");
    }
    void redrawRow();

    OVTableView* table() const { return table_; }
    void setTable(OVTableView* table) { table_ = table; }
    OVRowItemDelegate* rowDelegate() const { return rowDelegate_; }
    void setRowDelegate(OVRowItemDelegate* d) { rowDelegate_ = d; }

private:
    OVTableView* table_ = nullptr;
    OVRowItemDelegate* rowDelegate_ = nullptr;
    uint64_t hashCache_ = 0;
};

using OVRowItemPtr = std::shared_ptr<OVRowItem>;

}  // namespace lumoro
