#pragma once
// One of a member row's image buttons. The row draws its normal image
// itself until the button is needed as a view of its own: when the mouse
// enters it (so it shows its hover image and takes the press), when the row
// is pressed inside it, or when code asks for it (to press it, focus it,
// disable or hide it). From then on the button is an OVImageButton in the
// row, drawn and handled by itself as any other. A list of many members
// thus makes a button view only where one is used.

#include <functional>
#include <memory>

#include "platform/ui/Image.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/View.h"
#include "uikit/controls/OVImageButton.h"

namespace lumoro {

class ConferenceMemberButton : public plat::Responder {
public:
    // `row` holds the button and outlives it; `action` runs on every press.
    ConferenceMemberButton(plat::View& row, plat::Rect frame, plat::ImagePtr normal, plat::ImagePtr others,
                           std::function<void()> action);
    ~ConferenceMemberButton() override;
    ConferenceMemberButton(const ConferenceMemberButton&) = delete;
    ConferenceMemberButton& operator=(const ConferenceMemberButton&) = delete;

    // The image shown at rest and the one shown hovered, pressed or selected.
    void setImages(plat::ImagePtr normal, plat::ImagePtr others);
    void setHidden(bool hidden);

    // The button's view, made now if it was not yet.
    const std::shared_ptr<OVImageButton>& view();
    bool hasView() const { return view_ != nullptr; }

    // Whether the row still draws the button and `inRow` falls inside it.
    bool isDrawnByRowAt(plat::Point inRow) const;
    // Draws the normal image where the view would, while there is no view.
    void drawInRow(plat::GraphicsContext& context) const;

    void mouseEntered(const plat::Event& e) override;

private:
    plat::View& row_;
    plat::Rect frame_;
    plat::ImagePtr normal_, others_;
    std::function<void()> action_;
    bool hidden_ = false;
    std::shared_ptr<OVImageButton> view_;
    plat::TrackingAreaPtr tracking_;
};

}  // namespace lumoro
