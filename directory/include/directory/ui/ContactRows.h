#pragma once
// The rows of the contacts tab: the add-contact row at the top (its item's
// hash is 0, which no user row takes) and one row per user, the picker's
// row without a check button, 55 points in, that flashes grey when pressed.

#include <memory>

#include "directory/picker/SelectUserItem.h"
#include "directory/picker/SelectUserRowView.h"
#include "uikit/lists/OVRowView.h"

namespace lumoro {

class OVTextField;

class ContactFirstItem : public OVRowItem {
public:
    uint64_t hash() override { return 0; }
};

class ContactFirstView : public OVRowView {
public:
    static constexpr double kHeight = 40;
    using OVRowView::OVRowView;
    void initialize() override;
    void drawRect(const plat::Rect& dirty) override;
    const std::shared_ptr<OVTextField>& field() const { return field_; }

private:
    std::shared_ptr<OVTextField> field_;
};

class ContactUserItem : public picker::SelectUserItem {
public:
    explicit ContactUserItem(std::shared_ptr<lumDirectoryUser> user);
};

class ContactUserView : public SelectUserRowView {
public:
    static constexpr double kFlashSeconds = 0.1;
    using SelectUserRowView::SelectUserRowView;
    bool isEditable() const override { return false; }
    void mouseDown(const plat::Event& e) override;
    void drawRect(const plat::Rect& dirty) override;
    plat::Color color() const { return color_.value_or(plat::Color::rgb(1, 1, 1)); }
    void setColor(std::optional<plat::Color> color) { color_ = color; }

private:
    std::optional<plat::Color> color_;
};

}  // namespace lumoro
