// The kit's gallery.
//   lumoro_uikit_gallery --out DIR     writes one PNG per fixture view and
//                                      gallery.png of the whole window
//   lumoro_uikit_gallery --first-frame shows the gallery window and prints
//                                      "first-frame <ms>" since main() began

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Fixtures.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "uikit/text/TextSearch.h"

namespace {

int writeShots(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    int failures = 0;
    for (auto& f : gallery::makeFixtures()) {
        auto path = dir / (f.name + ".png");
        if (!f.view->snapshot(2.0)->writePNG(path)) {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            ++failures;
        } else {
            std::printf("%s\n", path.c_str());
        }
    }
    plat::Window window(plat::Rect(0, 0, 800, 600));
    window.setContentView(gallery::makeGalleryContent({800, 600}));
    auto path = dir / "gallery.png";
    if (!window.snapshot()->writePNG(path)) ++failures;
    else std::printf("%s\n", path.c_str());
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    auto start = std::chrono::steady_clock::now();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::Application app(argc, argv);
    std::string out;
    bool firstFrame = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) out = argv[++i];
        else if (!std::strcmp(argv[i], "--first-frame")) firstFrame = true;
    }
    if (!out.empty()) return writeShots(out);
    plat::Window window(plat::Rect(100, 100, 800, 600));
    window.setTitle("Kit gallery");
    window.setContentView(gallery::makeGalleryContent({800, 600}, true));
    window.setFirstFrameHandler([&] {
        if (firstFrame) {
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            std::printf("first-frame %.2f\n", ms);
            std::fflush(stdout);
            app.terminate(0);
            return;
        }
        // The search rules compile off the main thread once the window is up;
        // the highlights follow when they are ready.
        lumoro::prepareTransliterators([] { gallery::runDeferredSearches(); });
    });
    window.makeKeyAndOrderFront();
    return app.run();
}
