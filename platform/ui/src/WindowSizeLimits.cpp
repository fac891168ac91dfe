/*
 * Turns content size limits into widget limits, whose height also includes the bars above the
 * content.
 */
#include <QWidget>
#include <cmath>

#include "Backend.h"
#include "Widgets.h"
#include "platform/ui/Window.h"

namespace plat {

void Window::setMinSize(Size size) {
    minSize_ = size;
    backend_->widget->setMinimumSize(int(std::lround(size.width)),
                                     int(std::lround(size.height)) + backend_->menuBarHeight());
}

void Window::setMaxSize(Size size) {
    maxSize_ = size;
    // Zero or less leaves that side unlimited: 0 by 600 caps only the height.
    int width = size.width > 0 ? int(std::lround(size.width)) : QWIDGETSIZE_MAX;
    int height = size.height > 0 ? int(std::lround(size.height)) + backend_->menuBarHeight() : QWIDGETSIZE_MAX;
    backend_->widget->setMaximumSize(width, height);
}

}  // namespace plat
