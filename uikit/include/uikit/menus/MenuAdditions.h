#pragma once
// Additions to menus and menu items: an action given as a callback (kept
// with the item under "BlockActionKey"), an image for the highlighted row,
// and the menu popped up as a context menu at a point worked out from a view.
#include <any>
#include <functional>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Menu.h"

namespace plat {
class View;
}

namespace lumoro {

// Runs with the sender: the menu item when chosen in a context menu, the
// row view when clicked in a kit menu.
using MenuBlockAction = std::function<void(std::any sender)>;

inline constexpr const char* kBlockActionKey = "BlockActionKey";
inline constexpr const char* kHighlightedImageKey = "HIGHLIGHTED";

plat::MenuItemPtr menuItemWithTitle(const std::string& title, MenuBlockAction block);
// Replaces the stored callback; without one the item has no action at all.
void setBlockAction(plat::MenuItem& item, MenuBlockAction block);
MenuBlockAction blockAction(const plat::MenuItem& item);
void blockActionWrapper(const plat::MenuItem& item, std::any sender);
void setHighlightedImage(plat::MenuItem& item, plat::ImagePtr image);
plat::ImagePtr highlightedImage(const plat::MenuItem& item);

// Pops `menu` up below `view`, optionally centred on it.
void popUpForView(plat::Menu& menu, plat::View& view, bool center = false);
// Type 1: the menu's right edge on the view's right edge; others: centred on the view.
void popUpForViewWithType(plat::Menu& menu, plat::View& view, int type);

// Where those pop-ups go, in window coordinates. `viewInWindow` is the view's
// bounds in its window, `windowFrame` that window's frame on the screen and
// `screenWidth` the width of the main screen.
plat::Point popUpPointForView(plat::Rect viewInWindow, plat::Size menuSize, double screenWidth,
                              plat::Rect windowFrame, bool center);
plat::Point popUpPointForViewWithType(plat::Rect viewInWindow, plat::Size menuSize, double screenWidth,
                                      plat::Rect windowFrame, int type);

}  // namespace lumoro
