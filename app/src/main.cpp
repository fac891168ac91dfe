// lumoro-phone: the desktop client's entry point.

#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/PlainMainLoop.h"

namespace {
// A signal handler receives only the signal number, so main publishes its loop here.
plat::PlainMainLoop* gLoop = nullptr;

void onSignal(int) {
    if (gLoop) gLoop->stop();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Lumoro Phone %s\n", LUMORO_VERSION);
        return 0;
    }
    plat::PlainMainLoop loop;
    // Set before the handlers are installed, so that the first signal already finds the loop.
    gLoop = &loop;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    LUM_LOG_INFO("Lumoro Phone %s started", LUMORO_VERSION);
    loop.run();
    LUM_LOG_INFO("Lumoro Phone stopped");
    // The loop is a local of main; a late signal now finds null.
    gLoop = nullptr;
    return 0;
}
