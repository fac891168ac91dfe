#pragma once
// The group icon: a 100-point square on a background colour with the
// pictures of up to nine members in a fixed tile layout per member count.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace lumoro {

// A member is the name of a bundle image or an image (none when it could
// not be read; its tile then shows the background).
using GroupMember = std::variant<std::string, plat::ImagePtr>;

constexpr double kGroupIconSide = 100;

// The tiles for `count` members, lower-left corners, y up.
std::vector<plat::Rect> eachRectInGroupWithCount2(int64_t count);
// Appends the tiles of a square grid of `count` tiles of side `width`, `padding` apart.
void getRects(std::vector<plat::Rect>& rects, double padding, double width, int32_t count);

// None with fewer than two members; members after the ninth are not drawn.
plat::ImagePtr groupIconWith(const std::vector<GroupMember>& members, plat::Color background);

}  // namespace lumoro
