#pragma once
// Small builders over the kit's attributed text used by the chat titles,
// member lines and message texts.

#include <string>

#include "platform/ui/GraphicsContext.h"
#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro::textruns {

// A grey of that value in each channel (0 to 255), opaque.
inline plat::Color grey(double value) { return plat::Color::rgb255(value, value, value); }
inline plat::Color rgb(double r, double g, double b) { return plat::Color::rgb255(r, g, b); }

inline plat::TextRange whole(const plat::AttributedString& text) { return {0, text.length()}; }

// Appends one attachment character carrying the attachment.
void appendAttachment(OVMutableAttributedString& text, const plat::TextAttachmentPtr& attachment);

// Sets the paragraph alignment over the whole text; the selection palettes stay.
void alignWhole(OVMutableAttributedString& text, plat::TextAlignment alignment);

// The title of a dialog row: the chat icon (its selected form registered),
// the title in `normal` (white when selected), "Helvetica" 14 throughout.
std::shared_ptr<OVMutableAttributedString> dialogRowTitle(const std::string& title, const plat::Color& normal);
// The title of the conversation title bar: grey (34), "HelveticaNeue" 14, centred.
std::shared_ptr<OVMutableAttributedString> titleBarTitle(const std::string& title);

}  // namespace lumoro::textruns
