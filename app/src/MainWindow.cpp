#include "app/MainWindow.h"

#include "app/SVWindowArchiver.h"
#include "app/screens/PaneScreenSource.h"

namespace lumoro {

namespace {

std::shared_ptr<SVWindowArchiver> savedFrame(plat::UserDefaults& defaults) {
    return SVWindowArchiver::find(MainWindow::kSaverName, defaults);
}

}  // namespace

MainWindow::MainWindow(plat::UserDefaults& defaults, PaneScreenSource& screens)
    : SorvantaWindow(savedFrame(defaults), kMinimumSize, kStyle | plat::WindowStyle::Resizable) {
    if (!autoSaver()) {
        // First saved when the window moves or is resized.
        auto saver = std::make_shared<SVWindowArchiver>(kSaverName, defaults);
        const plat::Rect frame = contentRect();
        saver->setOrigin(frame.origin);
        saver->setSize(frame.size);
        setAutoSaver(std::move(saver));
    }
    setRootViewController(OVViewController::make<MainViewController>(contentView()->bounds(), defaults, screens));
}

MainViewController* MainWindow::mainViewController() const {
    return dynamic_cast<MainViewController*>(rootViewController().get());
}

}  // namespace lumoro
