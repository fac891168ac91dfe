#pragma once
// The inline chat icon of chat and broadcast-list titles and its form for a
// selected row: the bundle images "chat" and "chatHighlighted" with one point
// of margin on the left and four on the right, made once per process. The
// lock of secret-chat titles likewise: "secret", "secretHiglighted" for a
// selected row and "secretBlack" for the title bar, two points of margin on
// the left and five on the right (none when the bundle lacks the image).

#include "platform/ui/AttributedString.h"

namespace lumoro {

plat::TextAttachmentPtr chatIconAttachment();
plat::TextAttachmentPtr chatIconSelectedAttachment();
plat::TextAttachmentPtr encryptedIconAttachment();
plat::TextAttachmentPtr encryptedIconSelectedAttachment();
plat::TextAttachmentPtr encryptedIconAttachmentBlack();

}  // namespace lumoro
