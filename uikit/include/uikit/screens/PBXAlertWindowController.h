#pragma once
// The one shared alert window: a title, an information text and up to three
// buttons (a button without a name is hidden), shown as a sheet on a parent
// window or application-modally, telling its delegate the tag of the
// pressed button. A request while an alert shows is ignored.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/WindowController.h"

namespace plat {
class TextField;
class Window;
}  // namespace plat

namespace lumoro {

class OVButton;
class PBXAlertWindowController;

class PBXAlertWindowDelegate {
public:
    virtual ~PBXAlertWindowDelegate() = default;
    virtual void didEndWindow(int64_t result, PBXAlertWindowController& sender) {}
};

class PBXAlertWindowController : public plat::WindowController {
public:
    // The tags the three buttons carry.
    static constexpr int64_t kLeftButtonTag = 1;
    static constexpr int64_t kMiddleButtonTag = 2;
    static constexpr int64_t kRightButtonTag = 3;

    static PBXAlertWindowController& defaultControler();

    // With a parent the call returns at once; without one it returns when a
    // button ends the alert.
    void showAlertWindow(plat::Window* parent, const std::string& title, const std::string& info,
                         const std::string& leftBtnName, const std::string& midBtnName, const std::string& rightBtnName);
    void setAlertWindowController(plat::Window* parent, const std::string& title, const std::string& info,
                                  const std::string& leftBtnName, const std::string& midBtnName,
                                  const std::string& rightBtnName);
    void initButton(OVButton* button, const std::string& name);
    // The buttons' action; without a sender the result is 0.
    void buttonDown(const OVButton* sender);
    void closeAlertWindow() { buttonDown(nullptr); }
    void didEndSheet(long returnCode);
    void doOnDidEndWindow();

    bool isShow() const { return isShow_; }
    plat::Window* parentWindow() const { return parentWindow_; }
    int64_t alertResult() const { return alertResult_; }
    plat::TextField* tfTitle() const { return tfTitle_.get(); }
    plat::TextField* tfInfo() const { return tfInfo_.get(); }
    OVButton* btnLeft() const { return btnLeft_.get(); }
    OVButton* btnMiddle() const { return btnMiddle_.get(); }
    OVButton* btnRight() const { return btnRight_.get(); }
    int64_t tagOf(const OVButton* button) const;
    void setDelegate(std::weak_ptr<PBXAlertWindowDelegate> delegate) { delegate_ = std::move(delegate); }

    PBXAlertWindowController();
    ~PBXAlertWindowController() override;

protected:
    // The alert window's layout: the title, the text and three buttons.
    std::unique_ptr<plat::Window> loadWindow() override;

private:
    std::shared_ptr<OVButton> makeButton(int64_t tag);

    bool isShow_ = false;
    plat::Window* parentWindow_ = nullptr;
    int64_t alertResult_ = 0;
    std::shared_ptr<plat::TextField> tfTitle_;
    std::shared_ptr<plat::TextField> tfInfo_;
    std::shared_ptr<OVButton> btnLeft_, btnMiddle_, btnRight_;
    std::weak_ptr<PBXAlertWindowDelegate> delegate_;
};

}  // namespace lumoro
