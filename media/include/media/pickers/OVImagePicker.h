#pragma once
// The picture picker with a web search: a picture-taker window of our own
// whose source list is the picture taker's sources without its first, with
// the web-search entry added as the fourth (tag 3). While that entry is
// selected the window is 600 x 500 and shows the web image search in its
// centre; with another entry it is 325 x 271. In web-search mode (type 1)
// it opens on the web search and Done hands back the web-image marker (a
// red 2000 x 200 picture named "webImage"); otherwise the chosen picture
// comes from the kit's picture taker. While the program has a camera, a
// fifth entry takes a still from it (a camera that gives none is told in an
// alert and the picture chosen before is kept). One shared picker. Main
// thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/registration/PictureTaker.h"
#include "media/pickers/OVImagesSearchController.h"
#include "platform/ui/Window.h"

namespace lumoro {

class OVImagePicker {
public:
    static constexpr int kWebSearchTag = 3;
    static constexpr size_t kCameraRow = 4;
    static constexpr plat::Size kWebSize{600, 500};
    static constexpr plat::Size kPlainSize{325, 271};

    using Completion = std::function<void(int returnCode, plat::ImagePtr picture)>;

    static OVImagePicker& sharedInstance();
    OVImagePicker();
    ~OVImagePicker();

    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    bool isOpen() const { return isOpen_; }

    // Shows the picker over `window`; a second call while it is open does nothing.
    void beginPictureTakerSheetForWindow(plat::Window* window, Completion completion);
    void doneButton();
    void close();
    void orderOut() { close(); }
    // The source list's titles, in order, and the selected row.
    const std::vector<std::string>& sources() const { return sources_; }
    size_t lastSelection() const { return lastSelection_; }
    void tableViewSelectionDidChange(size_t row);
    // Where the window goes for a content size: centred across the main
    // window, its top at the top of the main window's content (screen points, y up).
    plat::Rect rectForSize(plat::Size size) const;
    // The marker web-search mode hands back.
    static plat::ImagePtr webImageMarker();
    static bool isWebImageMarker(const plat::ImagePtr& picture);

    plat::ImagePtr outputImage() const { return output_; }
    plat::Window* window() const { return window_.get(); }
    const std::shared_ptr<OVImagesSearchController>& searchController() const { return searchController_; }

private:
    void initialize();
    // Shows the camera entry only while there is a camera.
    void refreshCameraSource();
    void takeFromCamera();
    void cameraTook(const plat::ImagePtr& still);

    bool isInitialize_ = false;
    bool isOpen_ = false;
    int type_ = 0;
    size_t lastSelection_ = 0;
    std::vector<std::string> sources_;
    std::unique_ptr<plat::Window> window_;
    plat::Window* parent_ = nullptr;
    std::shared_ptr<OVImagesSearchController> searchController_;
    std::shared_ptr<plat::View> cameraEntry_;
    Completion completion_;
    plat::ImagePtr output_;
};

}  // namespace lumoro
