// Launch to first frame of the gallery beside a bare Qt window (medians over
// several runs, measured from just before the process is started until its
// first-frame line arrives), and beside a bare Qt window drawing the gallery's
// texts; and the cost of one full redraw of a tree of 200 views beside the
// same tree of plain Qt widgets rendered by Qt.

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QPushButton>
#include <QWidget>

#include "benchsupport/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"
#include "uikit/controls/OVButton.h"
#include "uikit/views/OVView.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// What the gallery's window draws in text, each line in the face, size (in
// points that are pixels) and weight the kit resolves its font to. A bare Qt
// window drawing these pays what Qt's text costs the gallery's first frame:
// fontconfig's configuration, a font engine for each face and size, the
// shaping and the glyphs. What the gallery spends beyond it is the kit's own
// (its views, drawing and layout, and loading its libraries).
const char* const kGalleryTexts[] = {
    "Liberation Sans|11|400|y-up parent: child pinned by bottom margin",
    "Liberation Sans|11|400|flipped parent",
    "Liberation Sans|10|400|101x50 centred in 300x200: origin (100, 75)",
    "Liberation Sans|12|500|Normal",
    "Liberation Sans|12|500|Hover",
    "Liberation Sans|12|500|Pressed",
    "Liberation Sans|12|500|Both",
    "Liberation Sans|12|500|Disabled",
    "Liberation Sans|10|400|OVButton states 0, 1, 2, 3 and 4",
    "Liberation Sans|14|400|Anna Petrova (online)",
    "Liberation Sans|14|400|Anna Petrova (online)",
    "Liberation Sans|14|400|Скажи Привет",
    "Liberation Sans|11|400|search \"privet\"",
    "Liberation Sans|14|400|İSTANBUL istanbul",
    "Liberation Sans|11|400|search \"istanbul\"",
};

// Wall time from spawning `path` with `args` to reading its "first-frame"
// line, in ms.
double launchToFirstFrame(const char* path, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv{const_cast<char*>(path)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    auto start = Clock::now();
    pid_t pid;
    int rc = posix_spawn(&pid, path, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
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
        if (seen.find("first-frame") != std::string::npos && seen.find('\n') != std::string::npos) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return ms;
}

plat::ViewPtr makeTree(int count) {
    auto root = lumoro::OVView::make(plat::Rect(0, 0, 800, 600));
    root->setBackgroundColor(plat::Color::white(0.95));
    for (int i = 0; i < count; ++i) {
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

// The reference tree: 200 plain Qt widgets of the same places and kinds.
std::unique_ptr<QWidget> makeQtTree(int count) {
    auto root = std::make_unique<QWidget>();
    root->resize(800, 600);
    root->setStyleSheet("QWidget#plain { background: rgb(60,120,200); border-radius: 6px; }");
    for (int i = 0; i < count; ++i) {
        const int x = (i % 20) * 40, y = (i / 20) * 60;
        QWidget* child;
        if (i % 2) {
            child = new QPushButton(QString("B%1").arg(i), root.get());
            child->setGeometry(x, y, 38, 24);
        } else {
            child = new QWidget(root.get());
            child->setObjectName("plain");
            child->setAttribute(Qt::WA_StyledBackground);
            child->setGeometry(x, y, 38, 58);
        }
    }
    return root;
}

template <typename Render>
double medianRender(Render render) {
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
        auto start = Clock::now();
        render();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return median(times);
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int runs = 9;
    std::vector<std::string> textLines;
    for (const char* text : kGalleryTexts) {
        textLines.push_back("--line");
        textLines.push_back(text);
    }
    std::vector<double> gallery, bare, bareWithTexts;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(launchToFirstFrame(BARE_WINDOW_PATH, {}));
        gallery.push_back(launchToFirstFrame(GALLERY_PATH, {"--first-frame"}));
        bareWithTexts.push_back(launchToFirstFrame(BARE_WINDOW_PATH, textLines));
    }
    double g = median(gallery), b = median(bare);
    std::printf("launch to first frame, median of %d (offscreen)\n", runs);
    benchsupport::report({"uikit.gallery_first_frame", g, "ms", b, "a bare Qt window", benchsupport::ratioAtMost(2)});
    benchsupport::report({"uikit.gallery_first_frame_beside_its_texts", g, "ms", median(bareWithTexts),
                          "a bare Qt window drawing the gallery's texts in its fonts", benchsupport::ratioAtMost(1.5)});

    plat::Application app(argc, argv);
    plat::Window window(plat::Rect(0, 0, 800, 600));
    window.setContentView(makeTree(200));
    window.makeKeyAndOrderFront();
    app.runFor(0.1);
    // snapshot() renders the whole tree synchronously.
    const double redraw = medianRender([&] { window.snapshot(); });
    auto qtTree = makeQtTree(200);
    qtTree->show();
    app.runFor(0.1);
    const double qtRedraw = medianRender([&] { qtTree->grab(); });
    benchsupport::report({"uikit.redraw_200_views", redraw, "ms", qtRedraw, "200 Qt widgets rendered by Qt",
                          benchsupport::ratioAtMost(3)});
    return 0;
}
