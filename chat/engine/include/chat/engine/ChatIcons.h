#pragma once
// The inline chat icon of chat and broadcast-list titles and its form for a
// selected row: the bundle images "chat" and "chatHighlighted" with one point
// of margin on the left and four on the right, made once per process.

#include "platform/ui/AttributedString.h"

namespace lumoro {

plat::TextAttachmentPtr chatIconAttachment();
plat::TextAttachmentPtr chatIconSelectedAttachment();

}  // namespace lumoro
