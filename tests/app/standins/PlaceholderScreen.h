#pragma once
// A screen of a subsystem not built yet: a white page with its name and, for
// the right pane, what it was handed to show.

#include <string>

#include "app/screens/RightPaneScreen.h"
#include "platform/ui/TextField.h"

namespace lumoro {

class PlaceholderScreen : public RightPaneScreen {
public:
    PlaceholderScreen(plat::Rect frame, std::string title);
    void loadView() override;
    void setSubject(const PaneSubject& subject) override;
    const PaneSubject& subject() const override { return subject_; }
    int handOvers() const { return handOvers_; }
    const std::string& title() const { return title_; }

private:
    std::string title_;
    PaneSubject subject_;
    int handOvers_ = 0;
    std::shared_ptr<plat::TextField> label_;
};

}  // namespace lumoro
