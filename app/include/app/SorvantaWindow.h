#pragma once
// The window base of the login window, the main window and the call windows:
// title "App.Name", titled, closable and miniaturisable, a minimum size, the
// saved frame or the minimum size centred on the main screen, the frame saved
// on every move and resize when it has a frame saver, and a root view
// controller filling the content. A plain close (the title bar's button, the
// window manager, close()) leaves the window open; realClose() closes it.

#include <functional>
#include <memory>

#include "app/SVWindowArchiver.h"
#include "platform/ui/Window.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class SorvantaWindow : public plat::Window {
public:
    static constexpr plat::Size kMinimumSize{735, 600};
    static constexpr unsigned kStyle = plat::WindowStyle::Titled | plat::WindowStyle::Closable |
                                       plat::WindowStyle::Miniaturizable;

    // With a saver the window takes its origin and size; without one the
    // minimum size, centred.
    explicit SorvantaWindow(std::shared_ptr<SVWindowArchiver> saver = nullptr, plat::Size minimumSize = kMinimumSize,
                            unsigned styleMask = kStyle);
    ~SorvantaWindow() override;

    // The origin that centres `size` on the main screen (zero without one).
    static plat::Point centredOrigin(plat::Size size);

    const OVViewControllerPtr& rootViewController() const { return rootViewController_; }
    // Keeps it, tells it it will appear, places its view at y 0 (x, width and
    // height kept) filling the content as it resizes, tells it it appeared.
    void setRootViewController(OVViewControllerPtr controller);

    const std::shared_ptr<SVWindowArchiver>& autoSaver() const { return autoSaver_; }
    void setAutoSaver(std::shared_ptr<SVWindowArchiver> saver) { autoSaver_ = std::move(saver); }

    // Does nothing: the window stays open.
    void close() {}
    // Closes the window.
    void realClose();
    // Runs after realClose, for whoever keeps the application's windows.
    void setDidRealCloseHandler(std::function<void()> handler) { didRealClose_ = std::move(handler); }

protected:
    // Copies the frame into the saver and saves it when it changed.
    void frameDidChange();

private:
    OVViewControllerPtr rootViewController_;
    std::shared_ptr<SVWindowArchiver> autoSaver_;
    std::function<void()> didRealClose_;
};

}  // namespace lumoro
