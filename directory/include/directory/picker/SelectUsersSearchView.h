#pragma once
// Row 0 of the user picker: the kit's search box, 10 points in from the
// row's edges, 30 high, widening and narrowing with the row. Its text
// changes go to the picker.

#include <memory>

#include "uikit/lists/OVRowView.h"

namespace lumoro {

class OVSearchTextField;

class SelectUsersSearchView : public OVRowView {
public:
    using OVRowView::OVRowView;
    void initialize() override;
    void redrawRow() override;
    const std::shared_ptr<OVSearchTextField>& searchField() const { return searchField_; }

private:
    std::shared_ptr<OVSearchTextField> searchField_;
};

}  // namespace lumoro
