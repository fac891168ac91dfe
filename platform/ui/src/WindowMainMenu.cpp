// The menu bar of a window: one Qt menu per submenu of the main menu, one
// action per item, the key equivalents as shortcuts of the window.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <memory>

#include "Backend.h"
#include "FontWarmup.h"
#include "Widgets.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

constexpr const char* kItemKey = "platMainMenuItem";

struct ItemHolder {
    std::weak_ptr<MenuItem> item;
};

bool allowed(const Window::Backend& backend, const MenuItem& item) {
    if (!item.isEnabled()) return false;
    return !backend.menuValidator || backend.menuValidator(item);
}

void addItems(QMenu& qmenu, const Menu& menu, Window::Backend& backend) {
    for (const auto& item : menu.items()) {
        if (item->isHidden()) continue;
        if (item->isSeparator()) {
            qmenu.addSeparator();
            continue;
        }
        if (item->hasSubmenu()) {
            QMenu* sub = qmenu.addMenu(QString::fromStdString(item->title()));
            addItems(*sub, *item->submenu(), backend);
            continue;
        }
        QAction* action = qmenu.addAction(QString::fromStdString(item->title()));
        if (!item->keyEquivalent().empty()) {
            action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + QString::fromStdString(item->keyEquivalent()).toUpper()));
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // The trigger's closure keeps the holder as long as the action lives.
        auto holder = std::make_shared<ItemHolder>(ItemHolder{item});
        action->setProperty(kItemKey, QVariant::fromValue(static_cast<void*>(holder.get())));
        QObject::connect(action, &QAction::triggered, action, [holder, &backend] {
            auto chosen = holder->item.lock();
            // A shortcut fires without the menu opening: ask again first.
            if (chosen && allowed(backend, *chosen)) chosen->perform(std::any(chosen));
        });
    }
}

void validate(QMenu& qmenu, const Window::Backend& backend) {
    for (QAction* action : qmenu.actions()) {
        if (QMenu* sub = action->menu()) {
            validate(*sub, backend);
            continue;
        }
        auto* holder = static_cast<ItemHolder*>(action->property(kItemKey).value<void*>());
        if (!holder) continue;
        auto item = holder->item.lock();
        action->setEnabled(item && allowed(backend, *item));
    }
}

}  // namespace

int Window::Backend::menuBarHeight() const { return (menuBar ? menuBar->height() : 0) + toolbarHeight(); }

double Window::menuBarHeight() const { return backend_->menuBarHeight() - backend_->toolbarHeight(); }

void Window::setMainMenu(std::shared_ptr<Menu> menu, MenuValidator validator) {
    auto& b = *backend_;
    const Rect content = contentRect();
    const Size minimum = minSize_;
    delete b.menuBar;
    b.menuBar = nullptr;
    mainMenu_ = std::move(menu);
    b.menuValidator = std::move(validator);
    if (mainMenu_) {
        b.menuBar = new QMenuBar(b.widget);
        b.menuBar->setNativeMenuBar(false);
        QPalette palette = b.menuBar->palette();
        palette.setColor(QPalette::Window, kWindowBackground);
        b.menuBar->setPalette(palette);
        for (const auto& top : mainMenu_->items()) {
            if (!top->hasSubmenu() || top->isHidden()) continue;
            QMenu* qmenu = b.menuBar->addMenu(QString::fromStdString(top->title()));
            addItems(*qmenu, *top->submenu(), b);
            QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [qmenu, &b] { validate(*qmenu, b); });
        }
        // The bar's size needs its font: wait for the fonts being loaded
        // rather than load them a second time.
        qt::awaitFontWarmup();
        b.menuBar->resize(b.widget->width(), b.menuBar->sizeHint().height());
        b.menuBar->show();
    }
    // The content keeps its place and size; the bar goes above it.
    setMinSize(minimum);
    setContentSize(content.size);
    setFrameOrigin(content.origin);
    layoutWindowContent(*this);
}

bool Window::openMainMenu() {
    auto& b = *backend_;
    if (!b.menuBar || b.menuBar->actions().isEmpty() || !isVisible()) return false;
    b.menuBar->setActiveAction(b.menuBar->actions().front());
    return true;
}

void Window::validateMainMenu() {
    auto& b = *backend_;
    if (!b.menuBar) return;
    for (QAction* action : b.menuBar->actions())
        if (QMenu* qmenu = action->menu()) validate(*qmenu, b);
}

}  // namespace plat
