#include "PlatformStyle.h"

#include <QApplication>
#include <QPointer>
#include <QStyleOption>
#include <optional>

#include "DeferredIconEngine.h"

namespace plat::qt {

PlatformStyle::PlatformStyle(const QString& baseStyleName) : QProxyStyle(baseStyleName) {}

QIcon PlatformStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                  const QWidget* widget) const {
    if (standardIcon != SP_ToolBarHorizontalExtensionButton && standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The same call to the base style, made later: the option is copied (its
    // direction picks the pictures), the widget and the style are followed
    // and may be gone by then.
    std::optional<QStyleOption> kept;
    if (option) kept = *option;
    QPointer<QStyle> base = baseStyle();
    QPointer<QWidget> owner = const_cast<QWidget*>(widget);
    return deferredIcon([base, owner, kept, standardIcon] {
        if (!base) return QIcon();
        return base->standardIcon(standardIcon, kept ? &*kept : nullptr, owner.data());
    });
}

void installPlatformStyle() { QApplication::setStyle(new PlatformStyle(QApplication::style()->name())); }

}  // namespace plat::qt
