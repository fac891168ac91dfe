#pragma once
// The base of the call-center windows: a screen over the shared context
// that closes itself the way it was presented.

#include <functional>
#include <memory>

#include "callcenter/CallCenterContext.h"
#include "platform/ui/TableView.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class CallCenterScreen : public OVViewController {
public:
    CallCenterScreen(plat::Rect frame, const CallCenterContext& context) : OVViewController(frame), context_(context) {}

    const std::string& title() const { return title_; }
    const CallCenterContext& context() const { return context_; }
    // Closes the window (sheet or modal) this screen is shown in; a second call does nothing.
    void close();
    bool isClosed() const { return closed_; }
    // Set by whoever presents the screen.
    void setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }
    // What takes the keyboard as the window opens (a list), if anything.
    plat::View* keyView() const { return keyView_; }

protected:
    void setTitle(std::string title) { title_ = std::move(title); }
    // A list whose rows open their pages: it takes the window's keyboard and
    // the arrows select a row as a click does.
    void takeKeysWith(plat::TableView& list) {
        list.setSelectsByKeys(true);
        keyView_ = &list;
    }
    template <class T>
    std::weak_ptr<T> weakSelf() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

    CallCenterContext context_;

private:
    std::string title_;
    std::function<void()> closeHandler_;
    plat::View* keyView_ = nullptr;  // a subview: lives as long as the screen's view
    bool closed_ = false;
};

}  // namespace lumoro
