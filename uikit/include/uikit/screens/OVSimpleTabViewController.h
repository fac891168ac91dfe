#pragma once
// A screen that holds the screens of a row of tabs and shows one of them at
// a time; before it shows the dialog list, the call list or the contacts it
// asks the event bus to refresh them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class OVSimpleTabViewController : public OVViewController {
public:
    using OVViewController::OVViewController;
    void loadView() override;

    void addController(const OVViewControllerPtr& controller) { controllers_.push_back(controller); }
    void removeController(const OVViewControllerPtr& controller);
    void showControllerByIndex(size_t index);
    void showController(const OVViewControllerPtr& controller);

    const std::vector<OVViewControllerPtr>& controllers() const { return controllers_; }
    const OVViewControllerPtr& currentController() const { return current_; }

private:
    std::vector<OVViewControllerPtr> controllers_;
    OVViewControllerPtr current_;
};

// One tab's title, pictures and title colours.
struct OVTabItem {
    OVTabItem(std::string title, plat::ImagePtr image, plat::ImagePtr selectedImage)
        : title(std::move(title)), image(std::move(image)), selectedImage(std::move(selectedImage)) {}
    std::string title;
    plat::ImagePtr image;
    plat::ImagePtr selectedImage;
    std::optional<plat::Color> textColor;
    std::optional<plat::Color> selectedTextColor;
};

}  // namespace lumoro
