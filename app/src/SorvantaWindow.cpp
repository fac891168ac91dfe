/*
 * A window that refuses close requests, stores its frame when given an archiver, and holds a root
 * screen. The constructor takes the frame from the archiver, frameDidChange writes changes back to
 * it, and realClose closes the window from code. Without an archiver it opens centred at its
 * minimum size and nothing is stored.
 */
#include "app/SorvantaWindow.h"

#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/Geometry.h"

#include <cstdio>

namespace lumoro {

namespace {

plat::Rect initialFrame(const std::shared_ptr<SVWindowArchiver>& saver, plat::Size minimumSize) {
    if (saver) return {saver->origin(), saver->size()};
    return {SorvantaWindow::centredOrigin(minimumSize), minimumSize};
}

std::string rectText(const plat::Rect& r) {
    char text[96];
    // At most 13 characters for each %g and 12 of punctuation make 64, so the 96 bytes are enough.
    std::snprintf(text, sizeof text, "{{%g, %g}, {%g, %g}}", r.minX(), r.minY(), r.width(), r.height());
    return text;
}

}  // namespace

SorvantaWindow::SorvantaWindow(std::shared_ptr<SVWindowArchiver> saver, plat::Size minimumSize, unsigned styleMask)
    : plat::Window(initialFrame(saver, minimumSize), styleMask), autoSaver_(std::move(saver)) {
    setTitle(LocalizedStringTable::lookup("App.Name"));
    setMinSize(minimumSize);
    // A window that cannot be resized keeps its size.
    if (!(styleMask & plat::WindowStyle::Resizable)) setMaxSize(minimumSize);
    setCloseRequestHandler([] { return false; });
    // Escape is the panes' (back, close) or the login screen's, never the window's.
    setClosesOnEscape(false);
    setFrameChangeHandler([this] { frameDidChange(); });
}

SorvantaWindow::~SorvantaWindow() {
    // The handler captures this; a frame change during the base class's destruction would
    // otherwise reach members already gone.
    setFrameChangeHandler(nullptr);
    setCloseRequestHandler(nullptr);
}

plat::Point SorvantaWindow::centredOrigin(plat::Size size) {
    const plat::Rect screen = plat::BorderlessWindow::mainScreenFrame();
    if (screen.width() <= 0 || screen.height() <= 0) return {0, 0};
    // An 800 by 600 window on a 1440 by 900 screen gets the origin (320, 150).
    return {plat::roundPoint((screen.width() - size.width) / 2), plat::roundPoint((screen.height() - size.height) / 2)};
}

void SorvantaWindow::setRootViewController(OVViewControllerPtr controller) {
    rootViewController_ = std::move(controller);
    if (!rootViewController_) return;
    rootViewController_->viewWillAppear(false);
    const auto& view = rootViewController_->view();
    LUM_LOG_INFO("%s", rectText(view->frame()).c_str());
    plat::Rect frame = view->frame();
    view->setFrame({{frame.minX(), 0}, frame.size});
    contentView()->addSubview(view);
    view->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    rootViewController_->viewDidAppear(false);
}

void SorvantaWindow::frameDidChange() {
    if (!autoSaver_) return;
    const plat::Rect frame = contentRect();
    // An empty rectangle is not stored, or the next window would open with no size.
    if (frame.width() <= 0 || frame.height() <= 0) return;
    const plat::Size size = autoSaver_->size();
    const plat::Point origin = autoSaver_->origin();
    if (size.width == frame.width() && size.height == frame.height() && origin.x == frame.minX() &&
        origin.y == frame.minY())
        return;
    autoSaver_->setOrigin(frame.origin);
    autoSaver_->setSize(frame.size);
    autoSaver_->save();
}

void SorvantaWindow::realClose() {
    // Taken off first, so frame changes made by closing are not saved.
    setFrameChangeHandler(nullptr);
    plat::Window::close();
    // Runs a copy, so the handler may replace didRealClose_ or release the window; nothing here
    // touches the window afterwards.
    if (auto handler = didRealClose_) handler();
}

}  // namespace lumoro
