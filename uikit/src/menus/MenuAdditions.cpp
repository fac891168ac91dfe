#include "uikit/menus/MenuAdditions.h"

#include <cmath>

#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace lumoro {

plat::MenuItemPtr menuItemWithTitle(const std::string& title, MenuBlockAction block) {
    auto item = plat::MenuItem::make(title);
    setBlockAction(*item, std::move(block));
    return item;
}

void setBlockAction(plat::MenuItem& item, MenuBlockAction block) {
    item.removeAttachment(kBlockActionKey);
    if (!block) {
        item.setAction({});
        return;
    }
    item.setAttachment(kBlockActionKey, std::move(block));
    // The item is its own target: the action finds the stored callback.
    // A shared item is held weakly, so the action does not keep it alive.
    std::weak_ptr<plat::MenuItem> weak = item.weak_from_this();
    const bool shared = !weak.expired();
    const plat::MenuItem* raw = &item;
    item.setAction([weak, shared, raw](std::any sender) {
        if (!shared) return blockActionWrapper(*raw, std::move(sender));
        if (auto keep = weak.lock()) blockActionWrapper(*keep, std::move(sender));
    });
}

MenuBlockAction blockAction(const plat::MenuItem& item) {
    const std::any* stored = item.attachment(kBlockActionKey);
    if (!stored) return {};
    const auto* block = std::any_cast<MenuBlockAction>(stored);
    return block ? *block : MenuBlockAction{};
}

void blockActionWrapper(const plat::MenuItem& item, std::any sender) {
    if (auto block = blockAction(item)) block(std::move(sender));
}

void setHighlightedImage(plat::MenuItem& item, plat::ImagePtr image) {
    item.setAttachment(kHighlightedImageKey, std::move(image));
}

plat::ImagePtr highlightedImage(const plat::MenuItem& item) {
    const std::any* stored = item.attachment(kHighlightedImageKey);
    if (!stored) return nullptr;
    const auto* image = std::any_cast<plat::ImagePtr>(stored);
    return image ? *image : nullptr;
}

namespace {

// Moves r to the view's right side when the menu would run off the screen's
// right edge, and above the view when it would run off the bottom.
plat::Rect keepOnScreen(plat::Rect r, plat::Size m, double screenWidth, plat::Rect w, double lift) {
    if (w.minX() + r.minX() + m.width > screenWidth) r.origin.x += r.width();
    if (w.minY() + r.minY() - m.height < 0) r.origin.y += r.height() + m.height + lift;
    return r;
}

struct ViewPlace {
    plat::Rect inWindow;
    plat::Rect windowFrame;
};

ViewPlace placeOf(plat::View& view) {
    // The view's own window: the menu is shown there, whichever window the
    // application counts as its main one.
    plat::Window* window = view.window();
    return {view.convertRectTo(view.bounds(), nullptr), window ? window->contentRect() : plat::Rect()};
}

}  // namespace

plat::Point popUpPointForView(plat::Rect r, plat::Size m, double screenWidth, plat::Rect w, bool center) {
    r.origin.y -= 8;
    r = keepOnScreen(r, m, screenWidth, w, 8);
    const double dx = center ? (r.width() - m.width) / 2 : 0;
    const double dy = center ? r.height() / 2 : 0;
    return {r.minX() + dx, r.minY() + dy};
}

plat::Point popUpPointForViewWithType(plat::Rect r, plat::Size m, double screenWidth, plat::Rect w, int type) {
    r.origin.y += 3;
    r = keepOnScreen(r, m, screenWidth, w, 8);
    // Held in whole numbers: every step truncates toward zero.
    double x = std::trunc(r.minX()), y = std::trunc(r.minY());
    if (type == 1) {
        x = std::trunc(x + (r.width() - m.width));
    } else {
        x = std::trunc(x + (r.width() - m.width) / 2);
        y = std::trunc(y + (r.height() - m.height) / 2);
    }
    return {x, y};
}

void popUpForView(plat::Menu& menu, plat::View& view, bool center) {
    const ViewPlace place = placeOf(view);
    const double screenWidth = plat::BorderlessWindow::mainScreenFrame().width();
    const plat::Point p = popUpPointForView(place.inWindow, menu.size(), screenWidth, place.windowFrame, center);
    plat::Menu::popUpContextMenu(menu, p, view);
}

void popUpForViewWithType(plat::Menu& menu, plat::View& view, int type) {
    const ViewPlace place = placeOf(view);
    const double screenWidth = plat::BorderlessWindow::mainScreenFrame().width();
    const plat::Point p = popUpPointForViewWithType(place.inWindow, menu.size(), screenWidth, place.windowFrame, type);
    plat::Menu::popUpContextMenu(menu, p, view);
}

}  // namespace lumoro
