/*
 * Shows a small window of picture sources and hands the chosen picture to the caller's completion.
 * The first call to beginPictureTakerSheetForWindow builds the window; later calls reuse it and
 * start again without a picture. The file source and the camera write their result to output_, and
 * doneButton passes it on, or the web marker instead when type_ is 1. Rows are indexes into
 * sources_, so the order of its entries has to agree with the row constants.
 */
#include "media/pickers/OVImagePicker.h"

#include <cmath>

#include "account/registration/PictureCamera.h"
#include "foundation/FileUtilsHost.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/PushButton.h"
#include "uikit/views/OVView.h"

namespace lumoro {

namespace {

constexpr double kListWidth = 97;
constexpr const char* kWebImageName = "webImage";

// The picture taker's own sources, its first one left out.
const std::vector<std::string>& takerSources() {
    // The order gives the row numbers: tableViewSelectionDidChange opens the file source for row
    // 1, and the web entry appended after these three becomes row 3.
    static const std::vector<std::string> sources{"Recent Pictures", "Choose File", "Pictures"};
    return sources;
}

}  // namespace

OVImagePicker& OVImagePicker::sharedInstance() {
    // Never deleted, so the pointer captured by the button actions and picture callbacks stays
    // valid for the rest of the process.
    static auto* shared = new OVImagePicker();
    return *shared;
}

OVImagePicker::OVImagePicker() = default;
OVImagePicker::~OVImagePicker() = default;

plat::ImagePtr OVImagePicker::webImageMarker() {
    static plat::ImagePtr marker = plat::Image::filled({2000, 200}, plat::Color::rgb255(255, 0, 0));
    return marker;
}

// Compares pointers, not pixels: another plain red picture is no marker, and neither is null.
bool OVImagePicker::isWebImageMarker(const plat::ImagePtr& picture) { return picture && picture == webImageMarker(); }

void OVImagePicker::initialize() {
    window_ = std::make_unique<plat::Window>(plat::Rect{0, 0, kPlainSize.width, kPlainSize.height});
    window_->setTitle(LocalizedStringTable::lookup("Attach.WebSearch"));
    sources_ = takerSources();
    sources_.push_back(LocalizedStringTable::lookup("Attach.WebSearch"));  // the fourth entry, tag 3
    auto content = OVView::make(plat::Rect{0, 0, kPlainSize.width, kPlainSize.height});
    content->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    auto addEntry = [&](size_t row, const std::string& title) {
        // y counts up from the bottom edge: row 0 sits at height - 30 and each further row 28
        // lower, so row 2 is at height - 86.
        auto entry = std::make_shared<plat::PushButton>(
            plat::Rect{4, kPlainSize.height - 30 - 28.0 * static_cast<double>(row), kListWidth - 8, 24});
        entry->setTitle(title);
        entry->setAutoresizingMask(plat::Autoresizing::MinYMargin);
        entry->setAction([this, row] { tableViewSelectionDidChange(row); });
        content->addSubview(entry);
        return entry;
    };
    for (size_t row = 0; row < sources_.size(); ++row) addEntry(row, sources_[row]);
    cameraEntry_ = addEntry(kCameraRow, LocalizedStringTable::lookup("Picture.Camera"));
    auto done = std::make_shared<plat::PushButton>(plat::Rect{kPlainSize.width - 84, 8, 76, 28});
    done->setTitle(LocalizedStringTable::lookup("Done"));
    done->setAutoresizingMask(plat::Autoresizing::MinXMargin);
    done->setAction([this] { doneButton(); });
    content->addSubview(done);
    // Measured against the web size, the one the window has while this view is visible. It starts
    // right of the source column, and its bottom at 44 clears the Done button, which ends at 36.
    const plat::Rect centre{kListWidth, 44, kWebSize.width - kListWidth - 8, kWebSize.height - 52};
    searchController_ = OVViewController::make<OVImagesSearchController>(centre);
    searchController_->view()->setHidden(true);
    content->addSubview(searchController_->view());
    window_->setContentView(content);
    isInitialize_ = true;
}

void OVImagePicker::beginPictureTakerSheetForWindow(plat::Window* window, Completion completion) {
    if (!isInitialize_) initialize();
    // While the picker is open a second call changes nothing: the first caller's completion stays,
    // and the new one is not kept.
    if (isOpen_) return;
    parent_ = window;
    completion_ = std::move(completion);
    output_ = nullptr;
    isOpen_ = true;
    // Goes before the selection below, which checks its row against the length of sources_.
    refreshCameraSource();
    window_->makeKeyAndOrderFront();
    tableViewSelectionDidChange(type_ == 1 ? kWebSearchTag : 0);
}

void OVImagePicker::tableViewSelectionDidChange(size_t row) {
    // Without a usable camera sources_ ends just before kCameraRow, so this check turns the camera
    // row away too.
    if (!isInitialize_ || row >= sources_.size()) return;
    const bool web = row == kWebSearchTag;
    searchController_->view()->setHidden(!web);
    if (web) searchController_->focusSearchField();
    const plat::Size size = web ? kWebSize : kPlainSize;
    window_->setContentRect(rectForSize(size));
    lastSelection_ = row;
    if (row == kCameraRow) return takeFromCamera();
    if (row == 1 && type_ == 0) {
        // The file source: the kit's picture taker chooses the picture.
        PictureTaker::Options fileOnly;
        fileOnly.offerCamera = false;  // the camera is an entry of its own here
        PictureTaker::shared().beginPictureTakerSheet(window_.get(), fileOnly, [this](int code, plat::ImagePtr picture) {
            // Any other code leaves output_ alone, so a cancelled file choice keeps a picture
            // taken earlier.
            if (code != PictureTaker::kReturnOK) return;
            output_ = std::move(picture);
        });
    }
}

void OVImagePicker::refreshCameraSource() {
    const bool camera = PictureCamera::usable() != nullptr;
    cameraEntry_->setHidden(!camera);
    // Drops the camera entry of an earlier call, so repeated calls never add it twice and a new
    // one lands at index kCameraRow.
    sources_.resize(kCameraRow);
    if (camera) sources_.push_back(LocalizedStringTable::lookup("Picture.Camera"));
}

void OVImagePicker::takeFromCamera() {
    PictureCamera* camera = PictureCamera::usable();
    LUM_LOG_INFO("the picture taker asks the camera for a still");
    // A missing camera and a take that returns false both end in cameraTook(nullptr), the same
    // path as an empty still.
    if (camera && camera->take([this](plat::ImagePtr still) { cameraTook(still); })) return;
    cameraTook(nullptr);
}

void OVImagePicker::cameraTook(const plat::ImagePtr& still) {
    if (!isOpen_) return;  // the picker was closed while the camera worked
    if (!still) {
        LUM_LOG_WARN("the camera gave no still; the picture taker keeps its picture");
        // The camera may have gone since the window opened, so its entry is checked again.
        refreshCameraSource();
        FileUtilsHost::current()->alert(LocalizedStringTable::lookup("Picture.NoCamera"),
                                        LocalizedStringTable::lookup("Picture.NoCameraInfo"));
        return;
    }
    output_ = still;
    LUM_LOG_INFO("the picture taker took the camera's picture");
}

plat::Rect OVImagePicker::rectForSize(plat::Size size) const {
    plat::Window* main = parent_ ? parent_ : plat::Window::keyWindow();
    if (!main || main == window_.get()) return {0, 0, size.width, size.height};
    const plat::Rect content = main->contentRect();
    // Centred across the main window, the tops level.
    return {content.minX() + std::floor((content.width() - size.width) / 2), content.maxY() - size.height, size.width,
            size.height};
}

void OVImagePicker::doneButton() {
    if (type_ == 1) output_ = webImageMarker();
    // Completion and picture are taken out and the window closed before the call, so a completion
    // that opens the picker again finds isOpen_ false and its new state is not overwritten.
    Completion completion = std::move(completion_);
    const plat::ImagePtr picture = output_;
    close();
    if (completion) completion(picture ? PictureTaker::kReturnOK : PictureTaker::kReturnCancel, picture);
}

void OVImagePicker::close() {
    isOpen_ = false;
    if (window_) window_->orderOut();
}

}  // namespace lumoro
