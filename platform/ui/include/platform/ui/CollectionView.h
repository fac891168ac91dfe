#pragma once
// A grid of items laid out left to right, top to bottom (the view is
// flipped), inside a scroll view's clip view: as wide as the clip view and
// as tall as its rows. Each item has a view and the object it represents.
#include <any>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ArrayController.h"
#include "platform/ui/View.h"

namespace plat {

class CollectionViewItem {
public:
    virtual ~CollectionViewItem() = default;
    const ViewPtr& view() const { return view_; }
    void setView(ViewPtr view) { view_ = std::move(view); }
    const std::any& representedObject() const { return object_; }
    void setRepresentedObject(std::any object) { object_ = std::move(object); }

private:
    ViewPtr view_;
    std::any object_;
};
using CollectionViewItemPtr = std::shared_ptr<CollectionViewItem>;

class CollectionView : public View {
public:
    using Prototype = std::function<CollectionViewItemPtr()>;
    using View::View;

    bool isFlipped() const override { return true; }

    // Makes the item of a new object; the base copies the prototype's way
    // (a fresh item with a view of the item size) and sets the object.
    virtual CollectionViewItemPtr newItemForRepresentedObject(const std::any& object);
    void setItemPrototype(Prototype prototype) { prototype_ = std::move(prototype); }

    Size itemSize() const { return itemSize_; }
    void setItemSize(Size size);
    double spacing() const { return spacing_; }
    void setSpacing(double spacing);

    // Shows these objects, one item each, in order.
    void setContent(const std::vector<std::any>& objects);
    // Follows the controller's arranged objects from now on.
    void bindContent(ArrayController& controller);

    size_t itemCount() const { return items_.size(); }
    CollectionViewItemPtr itemAtIndex(size_t index) const {
        return index < items_.size() ? items_[index] : nullptr;
    }
    size_t columns() const;
    // Places every item and sizes the grid to its rows.
    void tile();
    void resizeWithOldSuperviewSize(Size oldSize) override;

private:
    void append(const std::vector<std::any>& objects, size_t from);
    void removeAllItems();

    Prototype prototype_;
    Size itemSize_{100, 100};
    double spacing_ = 4;
    std::vector<CollectionViewItemPtr> items_;
};

}  // namespace plat
