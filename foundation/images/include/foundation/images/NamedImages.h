#pragma once
// One accessor per bundle image: image_<name>() answers the bundle's image of
// that exact name, or none when the bundle has no such image. Each accessor
// looks its image up once per process, from whatever thread calls it first;
// every later call answers the same shared image without taking a lock.

#include <cstddef>
#include <span>
#include <string_view>

#include "foundation/images/NamedImageList.h"
#include "platform/ui/Image.h"

namespace lumoro {

#define LUMORO_DECLARE_NAMED_IMAGE(name) plat::ImagePtr image_##name();
LUMORO_NAMED_IMAGES(LUMORO_DECLARE_NAMED_IMAGE)
#undef LUMORO_DECLARE_NAMED_IMAGE

// The names in the order of the list, for the artwork generator and checks.
std::span<const std::string_view> namedImageNames();

// The accessors in the same order as namedImageNames().
using NamedImageAccessor = plat::ImagePtr (*)();
std::span<const NamedImageAccessor> namedImageAccessors();

// How many bundle look-ups the accessors have made in this process.
std::size_t namedImageLookupCount();

}  // namespace lumoro
