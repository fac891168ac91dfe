#pragma once
// How the call-center windows show one another: a sheet on the window of
// the presenting screen (the main window when there is none), or a modal
// window of its own. The presenter keeps what it shows until the screen
// closes itself or its window is closed. Main thread only.

#include <memory>
#include <vector>

#include "callcenter/CallCenterScreen.h"

namespace plat {
class Window;
}

namespace lumoro {

class CallCenterPresenter {
public:
    CallCenterPresenter();
    virtual ~CallCenterPresenter();
    CallCenterPresenter(const CallCenterPresenter&) = delete;
    CallCenterPresenter& operator=(const CallCenterPresenter&) = delete;

    // The program's presenter.
    static CallCenterPresenter& standard();

    // A parent that already carries a sheet gets the screen as a window of its own.
    virtual void presentSheet(const std::shared_ptr<CallCenterScreen>& screen, const OVViewController* over);
    virtual void presentModal(const std::shared_ptr<CallCenterScreen>& screen);

    // The screens shown now, oldest first.
    std::vector<std::shared_ptr<CallCenterScreen>> shown() const;
    // The newest shown screen of that kind.
    template <class T>
    std::shared_ptr<T> newest() const {
        auto screens = shown();
        for (auto it = screens.rbegin(); it != screens.rend(); ++it)
            if (auto screen = std::dynamic_pointer_cast<T>(*it)) return screen;
        return nullptr;
    }
    // The window a shown screen is in.
    plat::Window* windowOf(const CallCenterScreen& screen) const;
    // Closes every window still shown.
    void closeAll();

private:
    struct Entry;
    void forget(const CallCenterScreen* screen);
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace lumoro
