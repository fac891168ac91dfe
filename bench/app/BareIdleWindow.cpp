// The idle benchmark's reference: one window of our toolkit layer
// (plat::Application, plat::Window) shown and left alone, so the libraries
// every window of the application carries are measured at rest.

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

int main(int argc, char** argv) {
    plat::Application app(argc, argv);
    auto window = std::make_shared<plat::Window>(plat::Rect(100, 100, 480, 360));
    window->setTitle("bare idle window");
    window->makeKeyAndOrderFront();
    return app.run();
}
