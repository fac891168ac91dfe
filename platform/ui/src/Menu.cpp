#include "platform/ui/Menu.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <algorithm>
#include <utility>

#include "Backend.h"
#include "Widgets.h"
#include "platform/core/Log.h"

namespace plat {

// ---- items ----

MenuItem::MenuItem(std::string title, Action action, std::string keyEquivalent)
    : title_(std::move(title)), keyEquivalent_(std::move(keyEquivalent)), action_(std::move(action)) {}

MenuItemPtr MenuItem::make(std::string title, Action action, std::string keyEquivalent) {
    return std::make_shared<MenuItem>(std::move(title), std::move(action), std::move(keyEquivalent));
}

MenuItemPtr MenuItem::separator() {
    auto item = make({});
    item->separator_ = true;
    item->enabled_ = false;
    return item;
}

void MenuItem::perform(std::any sender) const {
    // A copy, so that an action replacing itself does not run freed code.
    Action action = action_;
    if (action) action(std::move(sender));
}

void MenuItem::setAttachment(const std::string& key, std::any value) {
    for (auto& [k, v] : attachments_) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    attachments_.emplace_back(key, std::move(value));
}

const std::any* MenuItem::attachment(const std::string& key) const {
    for (const auto& [k, v] : attachments_) {
        if (k == key) return &v;
    }
    return nullptr;
}

void MenuItem::removeAttachment(const std::string& key) {
    std::erase_if(attachments_, [&](const auto& entry) { return entry.first == key; });
}

// ---- menus ----

namespace {
void forgetShownMenu(const Menu* menu);
}

Menu::Menu(std::string title) : title_(std::move(title)) {}

Menu::~Menu() {
    for (auto& item : items_) item->menu_ = nullptr;
    forgetShownMenu(this);
}

MenuPtr Menu::make(std::string title) { return std::make_shared<Menu>(std::move(title)); }

void Menu::addItem(const MenuItemPtr& item) { insertItem(item, itemCount()); }

void Menu::insertItem(const MenuItemPtr& item, int index) {
    if (!item) return;
    // An item lives in one menu at a time.
    if (item->menu_ && item->menu_ != this) {
        LUM_LOG_ERROR("item \"%s\" is already in another menu", item->title().c_str());
        return;
    }
    if (indexOfItem(item) >= 0) return;
    index = std::clamp(index, 0, itemCount());
    items_.insert(items_.begin() + index, item);
    item->menu_ = this;
}

void Menu::removeItem(const MenuItemPtr& item) { removeItemAtIndex(indexOfItem(item)); }

void Menu::removeItemAtIndex(int index) {
    if (index < 0 || index >= itemCount()) return;
    items_[index]->menu_ = nullptr;
    items_.erase(items_.begin() + index);
}

void Menu::removeAllItems() {
    for (auto& item : items_) item->menu_ = nullptr;
    items_.clear();
}

MenuItemPtr Menu::itemAtIndex(int index) const {
    if (index < 0 || index >= itemCount()) return nullptr;
    return items_[index];
}

int Menu::indexOfItem(const MenuItemPtr& item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

MenuItemPtr Menu::itemWithTag(long tag) const {
    for (const auto& item : items_) {
        if (item->tag() == tag) return item;
    }
    return nullptr;
}

MenuItemPtr Menu::itemWithTitle(const std::string& title) const {
    for (const auto& item : items_) {
        if (item->title() == title) return item;
    }
    return nullptr;
}

// ---- the Qt side ----

namespace {

QString keySequenceFor(const std::string& key) {
    if (key.empty()) return {};
    return QStringLiteral("Ctrl+") + QString::fromStdString(key).toUpper();
}

// The index of the item an action stands for, kept on the action.
constexpr const char* kItemIndex = "platMenuItemIndex";

// Fills `qmenu` from `menu`; every visible item gets an action whose trigger
// runs the item. The items are held weakly: a menu changed while shown must
// not keep removed items alive nor run them.
void fill(QMenu& qmenu, const Menu& menu) {
    for (int index = 0; index < menu.itemCount(); ++index) {
        const auto& item = menu.items()[index];
        if (item->isHidden()) continue;
        if (item->isSeparator()) {
            qmenu.addSeparator();
            continue;
        }
        const QString title = QString::fromStdString(item->title());
        if (item->hasSubmenu()) {
            QMenu* sub = qmenu.addMenu(title);
            sub->setEnabled(item->isEnabled());
            sub->menuAction()->setProperty(kItemIndex, index);
            fill(*sub, *item->submenu());
            continue;
        }
        QAction* action = qmenu.addAction(title);
        action->setProperty(kItemIndex, index);
        action->setEnabled(item->isEnabled());
        if (item->image() && item->image()->isValid()) {
            action->setIcon(QIcon(QPixmap::fromImage(item->image()->impl().image)));
        }
        if (item->state() != MenuItem::State::Off) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (!item->keyEquivalent().empty()) action->setShortcut(QKeySequence(keySequenceFor(item->keyEquivalent())));
        std::weak_ptr<MenuItem> weak = item;
        QObject::connect(action, &QAction::triggered, action, [weak] {
            if (auto chosen = weak.lock()) {
                if (chosen->isEnabled()) chosen->perform(std::any(chosen));
            }
        });
    }
}

// Cleared when the record goes away at exit, before its members: a menu the
// record still holds is destroyed with it and must not look back into it.
bool gPopUpStateAlive = false;

struct PopUpState {
    PopUpState() { gPopUpStateAlive = true; }
    ~PopUpState() { gPopUpStateAlive = false; }
    QPointer<QMenu> open;
    std::optional<ShownMenu> last;
};

PopUpState& popUpState() {
    static PopUpState state;
    return state;
}

// A menu that goes away while shown closes its pop-up and leaves the record.
void forgetShownMenu(const Menu* menu) {
    if (!gPopUpStateAlive) return;
    auto& state = popUpState();
    if (!state.last || state.last->raw != menu) return;
    if (state.open) state.open->close();
    state.open = nullptr;
    state.last.reset();
}

// The action the open pop-up shows for the item at `index` of the menu as
// it was when shown; none for hidden items, separators and submenus.
QAction* actionForItem(QMenu& qmenu, int index) {
    for (QAction* action : qmenu.actions()) {
        const QVariant tagged = action->property(kItemIndex);
        if (tagged.isValid() && tagged.toInt() == index && !action->menu()) return action;
    }
    return nullptr;
}

}  // namespace

Size Menu::size() const {
    if (!qt::ensureApplication()) return {};
    QMenu qmenu;
    fill(qmenu, *this);
    const QSize hint = qmenu.sizeHint();
    return {double(hint.width()), double(hint.height())};
}

void Menu::popUpContextMenu(Menu& menu, Point locationInWindow, View& view) {
    if (!qt::ensureApplication()) return;
    Window* window = view.window();
    if (!window) {
        LUM_LOG_ERROR("a context menu needs a view in a window");
        return;
    }
    ShownMenu::dismiss();
    auto& state = popUpState();
    // The record may hold the last reference to the menu shown before; it is
    // let go only once the new record is in place, since that menu's
    // destructor looks into the record.
    std::optional<ShownMenu> previous = std::exchange(state.last, std::nullopt);
    state.last = ShownMenu{menu.weak_from_this().lock(), &menu, locationInWindow, &view};

    QWidget* root = window->backend().widget;
    auto* qmenu = new QMenu(root);
    qmenu->setAttribute(Qt::WA_DeleteOnClose);
    qmenu->setTitle(QString::fromStdString(menu.title()));
    fill(*qmenu, menu);
    if (qmenu->isEmpty()) {
        delete qmenu;
        return;
    }
    state.open = qmenu;
    const QPointF local(locationInWindow.x, root->height() - locationInWindow.y);
    qmenu->popup(root->mapToGlobal(local).toPoint());
}

bool Menu::isContextMenuShowing() {
    const auto& open = popUpState().open;
    return open && open->isVisible();
}

std::optional<ShownMenu> ShownMenu::last() { return popUpState().last; }

void ShownMenu::clear() { popUpState().last.reset(); }

bool ShownMenu::choose(int index) {
    auto& state = popUpState();
    if (!Menu::isContextMenuShowing() || !state.last || !state.last->raw) return false;
    QAction* action = actionForItem(*state.open, index);
    if (!action || !action->isEnabled()) return false;
    // A click closes the pop-up before the chosen action runs.
    state.open->close();
    state.open = nullptr;
    action->trigger();
    return true;
}

void ShownMenu::dismiss() {
    auto& state = popUpState();
    if (state.open) state.open->close();
    state.open = nullptr;
}

}  // namespace plat
