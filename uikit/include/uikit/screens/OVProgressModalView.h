#pragma once
// The overlay of the modal progress: a transparent view over the whole
// window content that swallows the mouse, with a dark rounded square and a
// white spinner in its middle.
#include <memory>

#include "platform/ui/Spinner.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class OVProgressModalView : public OVView {
public:
    using OVView::OVView;
    void initialize() override;

    const std::shared_ptr<OVView>& progressContainer() const { return progressContainer_; }
    const std::shared_ptr<plat::Spinner>& progressIndicator() const { return progressIndicator_; }

    void mouseDown(const plat::Event&) override {}
    void scrollWheel(const plat::Event&) override {}
    void mouseEntered(const plat::Event&) override {}
    void mouseExited(const plat::Event&) override {}
    void mouseMoved(const plat::Event&) override {}

private:
    std::shared_ptr<OVView> progressContainer_;
    std::shared_ptr<plat::Spinner> progressIndicator_;
};

}  // namespace lumoro
