// Prints: launch to first frame of the gallery and of a bare Qt window
// (medians over several runs, measured from just before the process is
// started until its first-frame line arrives), and the cost of one full
// redraw of a tree of 200 views.

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"
#include "uikit/controls/OVButton.h"
#include "uikit/views/OVView.h"

// Times launches from outside and redraws from inside. For the launches, main starts each program
// as a child process with its standard output on a pipe, and the clock stops when the expected
// line comes through. The children receive this process's environment, so the platform setting
// main makes first applies to them too. Only after all launches does main create its own
// application and window, and time repeated snapshots of a generated view tree.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Wall time from spawning `path` to reading its "first-frame" line, in ms.
double launchToFirstFrame(const char* path, const char* arg) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and its copy of the read end is
    // closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv{const_cast<char*>(path)};
    if (arg) argv.push_back(const_cast<char*>(arg));
    argv.push_back(nullptr);
    auto start = Clock::now();
    pid_t pid;
    int rc = posix_spawn(&pid, path, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or a child that exits without printing the line would
    // leave the read below waiting for an end of file that never comes.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    std::string seen;
    char buffer[256];
    double ms = -1;
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
        seen.append(buffer, size_t(n));
        // A read may return only part of the line, so the text is gathered across reads and
        // searched as a whole.
        if (seen.find("first-frame") != std::string::npos && seen.find('\n') != std::string::npos) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    // Waits for the child to exit, outside the measured time, so that one run does not overlap the
    // next. The launched program therefore has to quit by itself.
    waitpid(pid, &status, 0);
    return ms;
}

plat::ViewPtr makeTree(int count) {
    auto root = lumoro::OVView::make(plat::Rect(0, 0, 800, 600));
    root->setBackgroundColor(plat::Color::white(0.95));
    for (int i = 0; i < count; ++i) {
        // Twenty columns 40 wide and rows 60 high: i = 45 lands in column 5 of row 2, at (200,
        // 120). With 200 views the ten rows exactly fill the 800 x 600 root.
        double x = (i % 20) * 40, y = (i / 20) * 60;
        if (i % 2) {
            auto b = lumoro::OVView::make<lumoro::OVButton>(plat::Rect(x, y, 38, 24));
            b->setImage(plat::Image::filled({38, 24}, plat::Color::rgb255(200, 200, 200)), 0);
            b->setText(std::string("B") + std::to_string(i));
            b->setNeedsDisplay(true);
            root->addSubview(b);
        } else {
            auto v = lumoro::OVView::make(plat::Rect(x, y, 38, 58));
            v->setWantsLayer(true);
            v->layer()->setBackgroundColor(plat::Color::rgb255(60, 120, 200));
            v->layer()->setCornerRadius(6);
            root->addSubview(v);
        }
    }
    return root;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int runs = 9;
    std::vector<double> gallery, bare;
    // The two programs take turns, so that a slow spell of the machine falls on both.
    for (int i = 0; i < runs; ++i) {
        bare.push_back(launchToFirstFrame(BARE_WINDOW_PATH, nullptr));
        gallery.push_back(launchToFirstFrame(GALLERY_PATH, "--first-frame"));
    }
    double g = median(gallery), b = median(bare);
    std::printf("launch to first frame, median of %d (offscreen):\n", runs);
    std::printf("  bare Qt window   %8.2f ms\n", b);
    std::printf("  kit gallery      %8.2f ms   (%.2fx the bare window; target within 2x)\n", g, b > 0 ? g / b : 0);

    plat::Application app(argc, argv);
    plat::Window window(plat::Rect(0, 0, 800, 600));
    window.setContentView(makeTree(200));
    window.makeKeyAndOrderFront();
    // Lets the event loop handle the window's first showing before any redraw is timed.
    app.runFor(0.1);
    std::vector<double> redraws;
    for (int i = 0; i < 50; ++i) {
        auto start = Clock::now();
        window.snapshot();  // renders the whole tree synchronously
        redraws.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf("full redraw of a 200-view tree: median %.3f ms (50 runs)\n", median(redraws));
    return 0;
}
