#pragma once
// A plain label of the account screens: a text field that draws no border or
// background and cannot be edited or selected.
#include <memory>
#include <string>

#include "platform/ui/TextField.h"

namespace lumoro {

std::shared_ptr<plat::TextField> makeTabLabel(plat::Rect frame, const std::string& text = {});

}  // namespace lumoro
