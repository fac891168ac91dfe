#pragma once
// The plain cells of the media kinds: a photo's frame, a voice message's
// play line and a document's icon line, each with the file name. One class
// serves the three reuse identifiers ("photo", "audio", "file").

#include "chat/ui/messagecells/MessageTableCellContainerView.h"

namespace lumoro {

class MessageTableCellMediaView : public MessageTableCellContainerView {
public:
    using MessageTableCellContainerView::MessageTableCellContainerView;

protected:
    void drawContent(const plat::Rect& rect) override;
};

}  // namespace lumoro
