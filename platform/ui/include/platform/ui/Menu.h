#pragma once
// Menus and their items, and the context-menu pop-up.
//
// An item runs its action with a sender: the item itself (a MenuItemPtr in
// the std::any) when it is chosen from a shown menu, or whatever the caller
// passes to perform() (the kit's drawn menu rows pass themselves). Items keep
// a small store of values by key for additions made on top of them.
//
// popUpContextMenu() shows the menu as a pop-up at a point of a view's window
// and returns at once; the choice, if any, runs the item's action later on
// the main thread. ShownMenu lets tests see the menu last shown and choose an
// item or dismiss it without a real pointer.

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace plat {

class View;
class Menu;
class MenuItem;
using MenuPtr = std::shared_ptr<Menu>;
using MenuItemPtr = std::shared_ptr<MenuItem>;

class MenuItem : public std::enable_shared_from_this<MenuItem> {
public:
    using Action = std::function<void(std::any sender)>;
    enum class State { Off, On, Mixed };

    MenuItem(std::string title, Action action, std::string keyEquivalent);
    static MenuItemPtr make(std::string title, Action action = {}, std::string keyEquivalent = {});
    static MenuItemPtr separator();

    bool isSeparator() const { return separator_; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    // A single character, or empty for none; with the Command modifier.
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(std::string key) { keyEquivalent_ = std::move(key); }
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image) { image_ = std::move(image); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    State state() const { return state_; }
    void setState(State state) { state_ = state; }

    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }
    bool hasAction() const { return static_cast<bool>(action_); }
    // Runs the action, if any, with `sender`; whether the item is enabled is
    // the caller's concern.
    void perform(std::any sender) const;

    // Any value the item carries for whoever made it (a link, a record).
    const std::any& representedObject() const { return representedObject_; }
    void setRepresentedObject(std::any object) { representedObject_ = std::move(object); }

    const MenuPtr& submenu() const { return submenu_; }
    void setSubmenu(MenuPtr submenu) { submenu_ = std::move(submenu); }
    bool hasSubmenu() const { return submenu_ != nullptr; }

    // The menu the item is in, if any.
    Menu* menu() const { return menu_; }

    // Values attached by key (highlighted images, callbacks of additions).
    void setAttachment(const std::string& key, std::any value);
    // None when nothing is attached under `key`.
    const std::any* attachment(const std::string& key) const;
    void removeAttachment(const std::string& key);

private:
    friend class Menu;
    std::string title_;
    std::string keyEquivalent_;
    ImagePtr image_;
    bool separator_ = false;
    bool enabled_ = true;
    bool hidden_ = false;
    long tag_ = 0;
    State state_ = State::Off;
    Action action_;
    std::any representedObject_;
    MenuPtr submenu_;
    Menu* menu_ = nullptr;
    std::vector<std::pair<std::string, std::any>> attachments_;
};

class Menu : public std::enable_shared_from_this<Menu> {
public:
    explicit Menu(std::string title = {});
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;
    static MenuPtr make(std::string title = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    void addItem(const MenuItemPtr& item);
    // `index` is clamped to 0..itemCount().
    void insertItem(const MenuItemPtr& item, int index);
    void removeItem(const MenuItemPtr& item);
    void removeItemAtIndex(int index);
    void removeAllItems();
    const std::vector<MenuItemPtr>& items() const { return items_; }
    int itemCount() const { return static_cast<int>(items_.size()); }
    MenuItemPtr itemAtIndex(int index) const;
    // -1 when absent.
    int indexOfItem(const MenuItemPtr& item) const;
    MenuItemPtr itemWithTag(long tag) const;
    MenuItemPtr itemWithTitle(const std::string& title) const;

    // The size the menu takes on screen as it stands now, in points.
    Size size() const;

    // Shows `menu` as a context menu with its top-left corner at
    // `locationInWindow` (window coordinates, y up) of `view`'s window.
    // Returns at once; a menu already shown is dismissed first. Does nothing
    // for a view outside any window or a menu without visible items.
    static void popUpContextMenu(Menu& menu, Point locationInWindow, View& view);
    // Whether a pop-up shown by popUpContextMenu is still open.
    static bool isContextMenuShowing();

    struct Impl;

private:
    std::string title_;
    std::vector<MenuItemPtr> items_;
};

// What popUpContextMenu last did, for tests and diagnostics.
struct ShownMenu {
    MenuPtr menu;              // kept alive while the record exists
    const Menu* raw = nullptr; // the menu shown, also when it was not shared
    Point locationInWindow;
    const View* view = nullptr;

    // The last menu shown (open or not), or none.
    static std::optional<ShownMenu> last();
    static void clear();
    // Chooses the item at `index` of the open pop-up (the menu's items as they
    // were when it was shown), as a click would: closes the pop-up and runs
    // the item's action, when it is enabled and still exists, with the item as
    // sender. Answers false when nothing is open or the row cannot be chosen
    // (hidden, a separator, a submenu or disabled).
    static bool choose(int index);
    // Closes the open pop-up without a choice.
    static void dismiss();
};

}  // namespace plat
