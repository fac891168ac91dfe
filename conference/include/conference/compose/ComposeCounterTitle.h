#pragma once
// The centre title of the compose behaviours: the localised key in #333333,
// then, where the behaviour shows it, " - <chosen>/<limit>" in #A0A0A0 and
// HelveticaNeue 12; the whole text centred.

#include <cstddef>
#include <string>

#include "platform/ui/AttributedString.h"

namespace lumoro {

plat::AttributedString composeCounterTitle(const std::string& key, bool withCounter, size_t chosen, size_t limit);

}  // namespace lumoro
