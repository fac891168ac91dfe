#pragma once
// The own-card popover page: the card text over a short description, and
// an export button that puts "sorvanta://import?card=" and the card text
// on the clipboard as plain text (the program takes that link back as a
// card import) and closes the popover. Before a card text is set the
// button is off. The import page is built and never shown. Main thread.

#include <memory>
#include <string>

#include "platform/ui/Popover.h"
#include "uikit/controls/OVButton.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/text/OVBlueInputTextField.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

class OVPopover;

class UserCardViewController : public OVViewController {
public:
    static constexpr const char* kImportLink = "sorvanta://import?card=";
    using OVViewController::OVViewController;

    void loadView() override;
    // Keeps the type (nothing reads it) and shows the popover beside the rectangle of the view.
    void showWithType(int type, plat::Rect rect, plat::View& view, plat::RectEdge edge);
    void setExportCard(const std::string& card);
    void actionExportCard();

    int type() const { return type_; }
    const std::string& exportCard() const { return exportCard_; }
    const std::shared_ptr<OVTextField>& textField() const { return textField_; }
    const std::shared_ptr<OVTextField>& descTextField() const { return descTextField_; }
    const std::shared_ptr<OVButton>& button() const { return button_; }
    const std::shared_ptr<OVView>& exportView() const { return exportView_; }
    const std::shared_ptr<OVView>& importView() const { return importView_; }

private:
    int type_ = 0;
    std::string exportCard_;
    std::shared_ptr<OVView> exportView_, importView_;
    std::shared_ptr<OVBlueInputTextField> inputField_;
    std::shared_ptr<OVTextField> textField_, descTextField_;
    std::shared_ptr<OVButton> button_;
    std::shared_ptr<OVPopover> shownPopover_;
};

}  // namespace lumoro
