/*
 * Draws the dropdown arrow into a wider image with empty room on both sides, and hands it out as
 * one text attachment shared by all callers.
 */
#include "chat/ui/conversation/HeaderMediaIcon.h"

#include "foundation/images/BundleImage.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

namespace {
constexpr double kLeftRoom = 5, kRightRoom = 4;

plat::ImagePtr paddedArrow() {
    auto arrow = imageNamed("HeaderDropdownArrow");
    if (!arrow || !arrow->isValid()) {
        LUM_LOG_WARN("the image HeaderDropdownArrow is missing: the filtered title has no arrow");
        return nullptr;
    }
    const plat::Size size = arrow->size();
    // A 10 point wide arrow gives an image 19 wide with the arrow at x 5; keeping its scale keeps
    // its pixel density.
    auto padded = plat::Image::make({kLeftRoom + size.width + kRightRoom, size.height}, arrow->scale());
    plat::GraphicsContext context(*padded);
    context.drawImage(*arrow, {{kLeftRoom, 0}, size});
    return padded;
}
}  // namespace

plat::TextAttachmentPtr headerMediaIcon() {
    // Built on the first call and kept, so a missing image is not looked up again later.
    static const plat::TextAttachmentPtr icon = std::make_shared<plat::TextAttachment>(paddedArrow());
    return icon;
}

}  // namespace lumoro
