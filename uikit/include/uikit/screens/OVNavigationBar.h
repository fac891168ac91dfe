#pragma once
// The 50-point bar along the top of a navigation controller, with a left,
// a centre and a right slot; each slot's view lives in a holder view.
#include <memory>

#include "uikit/views/OVView.h"

namespace lumoro {

class OVNavigationBar : public OVView {
public:
    using OVView::OVView;
    void initialize() override;

    // The flag is taken and has no effect: slots change at once.
    void setLeftView(std::shared_ptr<OVView> view, bool animated = false);
    void setCenterView(std::shared_ptr<OVView> view, bool animated = false);
    void setRightView(std::shared_ptr<OVView> view, bool animated = false);
    void buildSizes();

    const std::shared_ptr<OVView>& leftView() const { return leftView_; }
    const std::shared_ptr<OVView>& centerView() const { return centerView_; }
    const std::shared_ptr<OVView>& rightView() const { return rightView_; }
    const std::shared_ptr<OVView>& leftViewBlock() const { return leftBlock_; }
    const std::shared_ptr<OVView>& centerViewBlock() const { return centerBlock_; }
    const std::shared_ptr<OVView>& rightViewBlock() const { return rightBlock_; }

    void drawRect(const plat::Rect& dirty) override;

private:
    std::shared_ptr<OVView> leftView_, centerView_, rightView_;
    std::shared_ptr<OVView> leftBlock_, centerBlock_, rightBlock_;
};

}  // namespace lumoro
