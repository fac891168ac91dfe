#include "uikit/screens/OVModalWindow.h"

namespace lumoro {

std::shared_ptr<OVModalWindow> OVModalWindow::present(const std::shared_ptr<OVViewController>& screen,
                                                      const std::string& title) {
    std::shared_ptr<OVModalWindow> modal(new OVModalWindow());
    modal->screen_ = screen;
    const std::shared_ptr<OVView>& view = screen->view();
    plat::Size size = view->frame().size;
    modal->window_ = std::make_unique<plat::Window>(plat::Rect(200, 200, size.width, size.height),
                                                    plat::WindowStyle::Titled | plat::WindowStyle::Closable);
    modal->window_->setTitle(title);
    modal->window_->setContentView(view);
    std::weak_ptr<OVModalWindow> weak = modal;
    modal->window_->setCloseRequestHandler([weak] {
        if (auto self = weak.lock()) self->dismiss();
        return false;  // dismiss() closes it
    });
    modal->show();
    return modal;
}

OVModalWindow::~OVModalWindow() {
    if (window_) {
        window_->setCloseRequestHandler(nullptr);
        window_->orderOut();
    }
}

void OVModalWindow::show() {
    if (shown_ || dismissed_ || !window_) return;
    screen_->viewWillAppear(false);
    window_->makeKeyAndOrderFront();
    shown_ = true;
    screen_->viewDidAppear(false);
}

void OVModalWindow::hide() {
    if (!shown_ || !window_) return;
    screen_->viewWillDisappear(false);
    window_->orderOut();
    shown_ = false;
    screen_->viewDidDisappear(false);
}

void OVModalWindow::dismiss() {
    if (dismissed_) return;
    hide();
    dismissed_ = true;
    if (window_) {
        window_->setCloseRequestHandler(nullptr);
        window_->close();
    }
    if (auto handler = std::move(onDismiss_)) handler();
}

}  // namespace lumoro
