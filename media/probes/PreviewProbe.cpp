// The media viewer's window on a real X display, for the window tests: the
// files given become the viewer's list (".mp4" as videos, anything else as
// photos). It prints "READY <x> <y> <width> <height>" (the window's content
// on the screen, y from the top) once shown, then "SHOWING <index> <what>"
// each time the window shows another item ("picture <w>x<h>", "title" or
// "nothing"). Lines on its input: "downloads" saves the current item to the
// Downloads folder ("SAVED <path>" or "NOT SAVED"), "quit" ends it. Its
// lines go to descriptor 3 when it has one (a test's line peer), else to
// its standard output.

#include <fcntl.h>

#include <QGuiApplication>
#include <QScreen>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "media/viewer/OVMediaController.h"
#include "media/viewer/OVPreviewPhotoItem.h"
#include "media/viewer/OVPreviewVideoItem.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/PreviewPanel.h"
#include "platform/ui/Window.h"

namespace {

FILE* lines() {
    static FILE* out = fcntl(3, F_GETFD) != -1 ? fdopen(3, "w") : stdout;
    return out;
}

void say(const std::string& line) {
    std::fprintf(lines(), "%s\n", line.c_str());
    std::fflush(lines());
}

std::string shownText(const plat::PreviewPanel& panel) {
    switch (panel.shows()) {
        case plat::PreviewShows::Picture:
            return "picture " + std::to_string(panel.shownPicture()->pixelWidth()) + "x" +
                   std::to_string(panel.shownPicture()->pixelHeight());
        case plat::PreviewShows::Title: return "title";
        case plat::PreviewShows::Nothing: break;
    }
    return "nothing";
}

}  // namespace

int main(int argc, char** argv) {
    plat::Application app(argc, argv);
    lumoro::OVMediaController viewer;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        if (path.extension() == ".mp4") viewer.addVideo(path);
        else viewer.addItem(path);
    }
    std::atomic<bool> quit = false;
    std::thread input([&] {
        for (std::string line; std::getline(std::cin, line);) {
            if (line == "quit") break;
            if (line == "downloads")
                plat::dispatchMain([&viewer] {
                    const auto saved = viewer.performSaveToDownloads();
                    say(saved ? "SAVED " + saved->string() : "NOT SAVED");
                });
        }
        quit = true;
    });
    input.detach();

    viewer.show(nullptr);
    plat::PreviewPanel& panel = plat::PreviewPanel::sharedPreviewPanel();
    app.runUntil([&] { return panel.isVisible(); }, 10);
    const plat::Rect content = panel.window().contentRect();
    const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    say("READY " + std::to_string(int(content.minX())) + " " + std::to_string(int(screenHeight - content.maxY())) + " " +
        std::to_string(int(content.width())) + " " + std::to_string(int(content.height())));
    int reported = -1;
    app.runUntil(
        [&] {
            if (panel.showCount() != reported) {
                reported = panel.showCount();
                say("SHOWING " + std::to_string(panel.currentPreviewItemIndex()) + " " + shownText(panel));
            }
            return quit.load();
        },
        120);
    return 0;
}
