#pragma once
// The column of the left pane's list screens: a white header with a search
// field and a compose button, the screen's own list below it, and the search
// results in the list's place while the field holds text. The compose
// button opens a menu of "New Conference", "New Group Chat" and "Log Out".
// The control interface's logout request ("httpServerLogOut") is heard by
// one observer shared by every loaded column, so it logs out once.

#include <memory>

#include "app/screens/PaneScreenSource.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/menus/OVMenuPopover.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/text/OVSearchTextField.h"

namespace lumoro {

class StandartViewController : public OVViewController, public OVSearchTextFieldDelegate {
public:
    static constexpr double kHeaderHeight = 50;
    static constexpr double kCollapsedWidth = 70;
    static constexpr double kComposeGap = 11;

    StandartViewController(plat::Rect frame, PaneScreenSource& screens);
    ~StandartViewController() override;

    void loadView() override;

    const std::shared_ptr<OVSearchTextField>& searchTextField() const { return searchTextField_; }
    const std::shared_ptr<OVImageButton>& topButton() const { return topButton_; }
    const std::shared_ptr<OVMenuPopover>& menuPopover() const { return menuPopover_; }
    const std::shared_ptr<SearchScreen>& searchViewController() const { return searchViewController_; }
    const std::shared_ptr<plat::View>& searchView() const { return searchView_; }
    const std::shared_ptr<plat::View>& mainView() const { return mainView_; }
    void setMainView(std::shared_ptr<plat::View> view);

    void showComposeMenu();
    plat::MenuPtr attachMenu();
    // Sets the agent status to "Logout" and logs out without force.
    static void LogOut();

    void searchFieldTextChange(const std::string& text) override;
    bool isSearchActive();
    void hideSearch(bool hide);

    // The compose button's x for a column of that width.
    double composeButtonX(double width) const;
    PaneScreenSource& screens() const { return screens_; }

private:
    class ControlLogoutObserver;

    PaneScreenSource& screens_;
    std::shared_ptr<OVSearchTextField> searchTextField_;
    std::shared_ptr<OVImageButton> topButton_;
    std::shared_ptr<OVMenuPopover> menuPopover_;
    std::shared_ptr<SearchScreen> searchViewController_;
    std::shared_ptr<plat::View> searchView_;
    std::shared_ptr<plat::View> mainView_;
    std::shared_ptr<ControlLogoutObserver> logoutObserver_;
};

}  // namespace lumoro
