#include "monitoring/LocalCameraView.h"

#include "foundation/images/BundleImage.h"
#include "monitoring/MonitoringTelephony.h"
#include "platform/core/Log.h"
#include "sipengine/engine/CameraViewer.h"
#include "store/sqlBase.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

namespace {

constexpr double kRowHeight = 50;
constexpr double kListTop = 80;
constexpr double kListHeight = 150;
constexpr double kSwitchSize = 30;
constexpr double kLayoutButtonSize = 40;
constexpr double kLayoutButtonTop = 20;
constexpr int kLayoutButtonCount = 5;
constexpr const char* kLayoutButtonImages[kLayoutButtonCount] = {
    "icon_remote_camera_control_00_pressed", "icon_remote_camera_control_01_pressed",
    "icon_remote_camera_control_02_pressed", "icon_remote_camera_control_03_pressed",
    "icon_remote_camera_control_04_pressed"};

void setEveryStateImage(OVImageButton& button, const plat::ImagePtr& image)
{
    for (auto state : {OVImageButton::State::Normal, OVImageButton::State::Hover, OVImageButton::State::Pressed,
                       OVImageButton::State::Selected, OVImageButton::State::SelectedHover})
        button.setBackgroundImage(image, state);
    button.setNeedsDisplay(true);
}

bool rowIsOn(const std::vector<plat::Value>& rows)
{
    if (rows.empty()) return false;
    const auto found = rows.front().find("cameraEnable");
    return found != rows.front().end() && found->is_string() && found->get<std::string>() == "1";
}

}  // namespace

LocalCameraView::LocalCameraView(plat::Rect frame, Links links) : OVView(frame), links_(std::move(links))
{
    if (!links_.showCamera) links_.showCamera = [](int index) { set_onvif_preview_show_camera(index); };
}

void LocalCameraView::initialize()
{
    setIsFlipped(true);
    if (links_.telephony) onvifArray_ = links_.telephony->getAllCameraIpAddress();
    buildList();
    buildLayoutButtons();
}

void LocalCameraView::buildList()
{
    // The list spans the view, so every row's switch is within reach.
    const double width = bounds().size.width;
    onvifTableView_ = std::make_shared<plat::TableView>(plat::Rect{0, 0, width, kListHeight});
    onvifTableView_->setDataSource(this);
    onvifScrollView_ = std::make_shared<plat::ScrollView>(plat::Rect{0, kListTop, width, kListHeight});
    onvifScrollView_->setAutoresizingMask(plat::Autoresizing::MinXMargin | plat::Autoresizing::MaxXMargin |
                                          plat::Autoresizing::MinYMargin | plat::Autoresizing::MaxYMargin);
    onvifScrollView_->setHasVerticalScroller(true);
    onvifScrollView_->setHasHorizontalScroller(false);
    onvifScrollView_->setDocumentView(onvifTableView_);
    addSubview(onvifScrollView_);
    onvifTableView_->reloadData();
}

void LocalCameraView::buildLayoutButtons()
{
    const size_t cameras = onvifArray_.size();
    for (int tag = 0; tag < kLayoutButtonCount; ++tag) {
        auto button = std::make_shared<OVImageButton>(
            plat::Rect{20.0 + 60.0 * tag, kLayoutButtonTop, kLayoutButtonSize, kLayoutButtonSize});
        button->setTag(tag);
        button->setAutoresizingMask(plat::Autoresizing::MinXMargin);
        setEveryStateImage(*button, imageNamed(kLayoutButtonImages[tag]));
        button->addClickHandler([this, tag](OVImageButton&) { showCamera(tag - 1); });
        // The grid always; one button per camera for one to four cameras.
        button->setHidden(tag > 0 && (cameras > 4 || size_t(tag) > cameras));
        layoutButtons_.push_back(button);
        addSubview(button);
    }
}

bool LocalCameraView::storedOn(const std::string& url) const
{
    return links_.store && rowIsOn(links_.store->findCamera(url));
}

plat::ViewPtr LocalCameraView::viewForRow(plat::TableView&, size_t row)
{
    if (row >= onvifArray_.size()) return nullptr;
    const double width = bounds().size.width;
    auto container = std::make_shared<OVView>(plat::Rect{0, 0, width, kRowHeight});
    container->setIsFlipped(true);
    container->setIdentifier("name");
    auto label = OVTextField::defaultTextField();
    label->setFrame(plat::Rect{5, 5, 220, 30});
    label->setStringValue(onvifArray_[row].url);
    container->addSubview(label);
    auto toggle = std::make_shared<OVImageButton>(
        plat::Rect{width - kSwitchSize - 20, 10, kSwitchSize, kSwitchSize});
    toggle->setAutoresizingMask(plat::Autoresizing::MinXMargin);
    toggle->setTag(long(row));
    setEveryStateImage(*toggle, imageNamed(storedOn(onvifArray_[row].url) ? kCameraSwitchOnImage : kCameraSwitchOffImage));
    toggle->addClickHandler([this](OVImageButton& sender) { switchOpenOrClose(sender); });
    container->addSubview(toggle);
    return container;
}

OVImageButton* LocalCameraView::switchOfRow(size_t row) const
{
    plat::View* shown = onvifTableView_ ? onvifTableView_->viewAtRow(row) : nullptr;
    if (!shown) return nullptr;
    for (const auto& child : shown->subviews())
        if (auto* button = dynamic_cast<OVImageButton*>(child.get())) return button;
    return nullptr;
}

void LocalCameraView::switchOpenOrClose(OVImageButton& sender)
{
    LUM_LOG_INFO("switchOpenOrClose");
    if (sender.tag() < 0 || size_t(sender.tag()) >= onvifArray_.size() || !links_.store) return;
    const std::string& url = onvifArray_[size_t(sender.tag())].url;
    // Only a stored camera has a switch to turn: the store updates rows, it adds none.
    const bool on = storedOn(url);
    setEveryStateImage(sender, imageNamed(on ? kCameraSwitchOffImage : kCameraSwitchOnImage));
    links_.store->updateCamera(url, on ? "0" : "1");
}

void LocalCameraView::showCamera(int index)
{
    LUM_LOG_INFO("the preview shows %s %d", index < 0 ? "the grid" : "camera", index);
    links_.showCamera(index);
}

}  // namespace lumoro
