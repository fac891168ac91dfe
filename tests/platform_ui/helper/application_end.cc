// A program whose application ends while a task of the global queue is
// still to do its work, the task starting its work only once the end is
// under way (the main queue gone):
//
//   platform_ui_application_end draw   the task draws text with the kit's fonts
//   platform_ui_application_end sync   the task then waits for the main thread
//   platform_ui_application_end chain  the task queues a second task that draws
//   platform_ui_application_end window a shown window with views, kept in a
//                                      static, ends after the application
//
// Prints "ran to its end" and exits 0 when the task ran to its end before the
// application had gone; prints "cut short" and exits 1 otherwise.

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/core/DispatchQueue.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

std::atomic<bool> gDone{false};

// What a text avatar does: the kit's fonts, measured and drawn into a picture.
bool drawText() {
    const plat::Font font = plat::Font::named("HelveticaNeue", 14);
    auto image = plat::Image::make({40, 40});
    {
        plat::GraphicsContext context(*image);
        plat::TextAttributes attributes;
        attributes.font = font;
        context.drawText("AB", plat::Rect(0, 10, 40, 20), attributes);
    }
    return font.sizeOfText("AB").width > 0;
}

// What a sheet kept open until the user quits leaves to the end of the process.
std::unique_ptr<plat::Window>& keptWindow() {
    static std::unique_ptr<plat::Window> window;
    return window;
}

void keepAShownWindow() {
    keptWindow() = std::make_unique<plat::Window>(plat::Rect(0, 0, 200, 100));
    auto inner = plat::View::make(plat::Rect(10, 10, 50, 50));
    inner->addSubview(plat::View::make(plat::Rect(0, 0, 10, 10)));
    keptWindow()->contentView()->addSubview(inner);
    keptWindow()->makeKeyAndOrderFront();
}

void untilTheApplicationEnds() {
    while (plat::hasMainLoop()) std::this_thread::yield();
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "draw";
    if (std::strcmp(mode, "window") == 0) {
        {
            plat::Application app(argc, argv);
            keepAShownWindow();
        }
        std::printf("ran to its end\n");
        return 0;  // the kept window ends after this, with the statics
    }
    {
        plat::Application app(argc, argv);
        std::atomic<bool> started{false};
        plat::DispatchQueue::global()->async([&started, mode] {
            started = true;
            untilTheApplicationEnds();
            if (std::strcmp(mode, "chain") == 0) {
                plat::DispatchQueue::global()->async([] { gDone = drawText(); });
                return;
            }
            bool drawn = drawText();
            if (std::strcmp(mode, "sync") == 0) plat::dispatchMainSync([] {});
            gDone = drawn;
        });
        while (!started) std::this_thread::yield();
    }
    const bool done = gDone.load();
    std::printf("%s\n", done ? "ran to its end" : "cut short");
    return done ? 0 : 1;
}
