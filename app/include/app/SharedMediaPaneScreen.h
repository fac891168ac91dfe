#pragma once
// The right pane's shared-media page as the shell drives it: the subject's
// object is the conversation whose photos the grid shows.

#include <memory>

#include "app/screens/RightPaneScreen.h"
#include "media/browse/OVCollectionPageController.h"

namespace lumoro {

class SharedMediaPaneScreen : public RightPaneScreen {
public:
    explicit SharedMediaPaneScreen(plat::Rect frame);
    void loadView() override;
    void setSubject(const PaneSubject& subject) override;
    const PaneSubject& subject() const override { return subject_; }
    const std::shared_ptr<OVCollectionPageController>& page() const { return page_; }

private:
    std::shared_ptr<OVCollectionPageController> page_;
    PaneSubject subject_;
};

}  // namespace lumoro
