#include "chat/ui/messagelist/MessageTableItemServiceMessage.h"

#include "chat/engine/MessagesUtils.h"
#include "foundation/SVDateUtils.h"
#include "foundation/images/AttributedText.h"
#include "foundation/images/ImageUtils.h"
#include "media/images/AvatarRecordOf.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "schema/local/LocalMessages.h"

namespace lumoro {

namespace {

plat::AttributedString centred(const plat::AttributedString& text) {
    plat::AttributedString result;
    int64_t at = 0;
    for (const auto& run : text.runs()) {
        plat::TextStyle style = run.style;
        style.alignment = int(plat::TextAlignment::Center);
        result.appendText(text.text().substr(size_t(at), size_t(run.length)), style);
        at += run.length;
    }
    return result;
}

}  // namespace

plat::Size MessageTableItemServiceMessage::rowSize(plat::Size block, plat::Size photo) {
    double height = block.height + 16;
    if (photo.height != 0) height += photo.height + 10;
    return {block.width, height};
}

void MessageTableItemServiceMessage::initWithObject(const std::shared_ptr<TL_localMessage>& message) {
    MessageTableItem::initWithObject(message);
    type_ = Service;
    if (!message) return;
    if (auto text = MessagesUtils::serviceAttributedMessage(*message, message->action.get())) text_ = *text;
    text_ = centred(text_);
    if (message->action && message->action->photo) takePhoto(*message->action->photo);
    const plat::Size block = sizeForTextFieldForWidth(text_, kTextWidth);
    setBlockSize(block);
    setViewSize(rowSize(block, photoSize_));
}

void MessageTableItemServiceMessage::takePhoto(const SVPhoto& photo) {
    photoSize_ = {100, 100};
    if (photo.sizes.empty()) return;
    for (const auto& entry : photo.sizes)
        if (auto cached = std::dynamic_pointer_cast<TL_photoCachedSize>(entry)) {
            cachePhoto_ = pictureOfBytes(cached->bytes);
            break;
        }
    const auto shown = std::dynamic_pointer_cast<SVPhotoSize>(photo.sizes.size() >= 2 ? photo.sizes[1] : photo.sizes[0]);
    if (!shown) return;
    photoSize_ = strongsizeWithMinMax({double(shown->w), double(shown->h)}, 40, 250);
    imageObject_ = SVImageObject::initWithLocation(pictureLocationOf(shown->location), cachePhoto_);
    imageObject_->setImageSize(photoSize_);
}

void MessageTableItemServiceMessage::initWithDate(int32_t unixTime) {
    type_ = DateRow;
    setViewSize({0, 10});
    int32_t day = 0;
    plat::TextStyle style;
    style.font = plat::Font::named("HelveticaNeue", 13);
    style.foregroundColor = plat::Color::rgb255(187, 187, 187);
    text_ = plat::AttributedString(SVDateUtils::stringForDayOfMonthFull(unixTime, &day), style);
    const plat::Size size = sizeForTextFieldForWidth(text_, kTextWidth);
    setBlockSize({size.width + 10, size.height});
    setViewSize({size.width + 10, size.height + 16});
}

}  // namespace lumoro
