#pragma once
// A status line's fixed label: the text in grey 161/255, Helvetica 14, with
// white as its colour in a selected row.

#include <memory>
#include <string>

#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {

std::shared_ptr<OVMutableAttributedString> statusLabelText(const std::string& text);

}  // namespace lumoro
