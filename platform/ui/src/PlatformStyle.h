#pragma once
// The application's widget style: the style Qt would use (the desktop's, or
// the one asked for with -style or QT_STYLE_OVERRIDE), drawing everything as
// that style does. Only the overflow buttons' standard icons are made when
// first drawn: every menu bar makes one such button, shown only when the bar
// is too narrow for its menus, and reading its pictures from Qt's resources
// made Qt load and ask each of its image format plugins what they are.

#include <QProxyStyle>

namespace plat::qt {

class PlatformStyle : public QProxyStyle {
public:
    explicit PlatformStyle(const QString& baseStyleName);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Makes the application's style the platform style over the one in use.
void installPlatformStyle();

}  // namespace plat::qt
