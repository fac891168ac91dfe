#pragma once
// An animated GIF sent as a document: the document item with the shape of
// the animation as its block (longer side 250, each side at least 36) and a
// blurred, rounded copy of the thumbnail, or an image object that loads the
// thumbnail when it came without bytes.

#include "chat/ui/messagelist/MessageTableItemDocument.h"

namespace lumoro {

class MessageTableItemGif : public MessageTableItemDocument {
public:
    static constexpr float kLongerSide = 250;
    static constexpr double kShortestSide = 36;

    void initWithObject(const std::shared_ptr<TL_localMessage>& message) override;
    // The block of a thumbnail of that size.
    static plat::Size blockSizeForThumb(int32_t width, int32_t height);
    // A completed download does not mark a GIF downloaded: its cell asks `isset`.
    void doAfterDownload() override {}
    const std::shared_ptr<SVImageObject>& imageObject() const { return imageObject_; }

private:
    std::shared_ptr<SVImageObject> imageObject_;
};

}  // namespace lumoro
