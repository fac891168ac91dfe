/*
 * Draws a media message directly into the current graphics context: a photo as its picture,
 * anything else as a grey placeholder with the file name beside it.
 */
#include "chat/ui/messagecells/MessageTableCellMediaView.h"

#include "chat/ui/messagelist/MessageTableItemMedia.h"
#include "chat/ui/messagelist/MessageTableItemPhoto.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

void MessageTableCellMediaView::drawContent(const plat::Rect& rect) {
    auto* context = plat::GraphicsContext::current();
    auto media = std::dynamic_pointer_cast<MessageTableItemMedia>(item());
    if (!context || !media) return;
    const plat::Color frame = plat::Color::rgb255(228, 228, 228);
    // A photo shows its picture at the item's block size.
    if (auto photo = std::dynamic_pointer_cast<MessageTableItemPhoto>(media); photo && photo->originImage()) {
        photo->originImage()->drawInRect(*context, {rect.origin, photo->blockSize()});
        return;
    }
    // A photo without its original image also comes here and gets an outlined box 160 wide; other
    // kinds get a filled circle as wide as the row is high.
    if (media->kind() == MessageTableItemMedia::Kind::Photo)
        context->strokeRoundedRect({rect.origin, {160, rect.height()}}, 4, frame);
    else
        context->fillEllipse({rect.origin, {rect.height(), rect.height()}}, frame);
    plat::TextAttributes name;
    name.font = plat::Font::named("HelveticaNeue", 12);
    // The name starts 10 past the box's 160 width, so a rect 400 wide leaves it 230.
    context->drawText(media->fileName(), {{rect.minX() + 170, rect.minY()}, {rect.width() - 170, 16}}, name);
}

}  // namespace lumoro
