#pragma once
// The right pane's screen while no conversation is open: "Select a
// conversation" in the middle of a white page. Coming into view it tells the
// conversation lists that nothing is chosen now ("ChangeDialogSelection"
// with no dialog) and takes the keyboard focus from whatever held it.

#include "app/screens/RightPaneScreen.h"
#include "platform/ui/TextField.h"

namespace lumoro {

class NotSelectedDialogsViewController : public RightPaneScreen {
public:
    explicit NotSelectedDialogsViewController(plat::Rect frame);
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void setSubject(const PaneSubject& subject) override { subject_ = subject; }
    const PaneSubject& subject() const override { return subject_; }
    const std::shared_ptr<plat::TextField>& textField() const { return textField_; }

private:
    void resignFocus();

    PaneSubject subject_;
    std::shared_ptr<plat::TextField> textField_;
};

}  // namespace lumoro
