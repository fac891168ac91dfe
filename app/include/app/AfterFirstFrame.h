#pragma once
// Work the login window does not need, begun once its first frame is drawn
// (or after a wait, should that frame never come): the libraries it needs
// open on a thread of their own (`openLibraries`), then the work handed in
// (the control interface's serving) runs on the main queue, in the order
// added. Work added once begun goes to the main queue at once. Opened
// earlier, those libraries held the loader's lock while the start made its
// threads and loaded Qt's plugins, and the first frame waited for them.

#include <functional>
#include <vector>

namespace lumoro {

class AfterFirstFrame {
public:
    explicit AfterFirstFrame(std::function<void()> openLibraries) : openLibraries_(std::move(openLibraries)) {}

    void add(std::function<void()> task);
    // Only the first call begins.
    void begin();

private:
    std::function<void()> openLibraries_;
    bool begun_ = false;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace lumoro
