// The own card's popover on a real X display, for the clipboard test: the
// card text given as the only argument is shown, the popover opens in a
// window and its export button is pressed. It prints "EXPORTED <shown>"
// (1 while the popover is still shown, else 0) and then keeps the
// clipboard's text offered until a "quit" line (or the end of its input)
// arrives, since an X clipboard is read from the program that holds it.
// Its lines go to descriptor 3 when it has one (a test's line peer), else
// to its standard output.

#include <fcntl.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "directory/ui/UserCardViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "uikit/menus/OVPopover.h"

namespace {

void say(const std::string& line) {
    static FILE* out = fcntl(3, F_GETFD) != -1 ? fdopen(3, "w") : stdout;
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
}

}  // namespace

int main(int argc, char** argv) {
    plat::Application app(argc, argv);
    std::atomic<bool> quit = false;
    std::thread input([&] {
        for (std::string line; std::getline(std::cin, line);)
            if (line == "quit") break;
        quit = true;
    });
    input.detach();

    auto card = lumoro::OVViewController::make<lumoro::UserCardViewController>(plat::Rect{0, 0, 350, 150});
    (void)card->view();
    card->setExportCard(argc > 1 ? argv[1] : "");
    plat::Window window({100, 100, 400, 300});
    auto anchor = std::make_shared<plat::View>(plat::Rect{20, 20, 40, 20});
    window.contentView()->addSubview(anchor);
    window.makeKeyAndOrderFront();
    auto popover = lumoro::OVPopover::make(card);
    popover->showRelativeToView(*anchor);
    app.runUntil([&] { return popover->isShown(); }, 10);
    card->actionExportCard();
    say("EXPORTED " + std::string(popover->isShown() ? "1" : "0"));
    app.runUntil([&] { return quit.load(); }, 120);
    return 0;
}
