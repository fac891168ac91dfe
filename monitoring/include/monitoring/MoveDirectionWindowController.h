#pragma once
// The "Move" window holding a direction pad; it closes when the call ends
// (CLOSEWINDOW, posted on whichever thread ends the call).

#include <memory>

#include "monitoring/moveDirectionView.h"
#include "platform/ui/Window.h"

namespace lumoro {

class MoveDirectionWindowController : public std::enable_shared_from_this<MoveDirectionWindowController> {
public:
    static std::shared_ptr<MoveDirectionWindowController> make();
    ~MoveDirectionWindowController();

    void windowDidLoad();
    void showWindow();
    void closeWindow();

    plat::Window* window() const { return window_.get(); }
    const std::shared_ptr<moveDirectionView>& pad() const { return pad_; }
    bool isClosed() const { return closed_; }

private:
    MoveDirectionWindowController() = default;

    std::unique_ptr<plat::Window> window_;
    std::shared_ptr<moveDirectionView> pad_;
    bool closed_ = false;
};

}  // namespace lumoro
