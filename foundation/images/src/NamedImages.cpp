#include "foundation/images/NamedImages.h"

#include <array>
#include <atomic>

#include "foundation/images/BundleImage.h"

namespace lumoro {
namespace {

std::atomic<std::size_t> lookups{0};

plat::ImagePtr lookUp(const char* name) {
    lookups.fetch_add(1, std::memory_order_relaxed);
    return imageNamed(name);
}

}  // namespace

// A function-local static is initialised exactly once; concurrent first
// callers wait for it, later calls only read it.
#define LUMORO_DEFINE_NAMED_IMAGE(name)            \
    plat::ImagePtr image_##name() {                \
        static const plat::ImagePtr slot = lookUp(#name); \
        return slot;                               \
    }
LUMORO_NAMED_IMAGES(LUMORO_DEFINE_NAMED_IMAGE)
#undef LUMORO_DEFINE_NAMED_IMAGE

std::span<const std::string_view> namedImageNames() {
#define LUMORO_NAME(name) std::string_view(#name),
    static constexpr std::string_view names[] = {LUMORO_NAMED_IMAGES(LUMORO_NAME)};
#undef LUMORO_NAME
    return names;
}

std::span<const NamedImageAccessor> namedImageAccessors() {
#define LUMORO_ACCESSOR(name) &image_##name,
    static constexpr NamedImageAccessor accessors[] = {LUMORO_NAMED_IMAGES(LUMORO_ACCESSOR)};
#undef LUMORO_ACCESSOR
    return accessors;
}

std::size_t namedImageLookupCount() { return lookups.load(std::memory_order_relaxed); }

}  // namespace lumoro
