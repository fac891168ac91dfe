/*
 * Builds a centred title from a localized string and, on request, appends a smaller and lighter
 * counter of chosen items against a limit.
 */
#include "conference/compose/ComposeCounterTitle.h"

#include <cstdio>
#include <optional>

#include "foundation/LocalizedStringTable.h"

namespace lumoro {
namespace {

// Without a font argument the style's font stays unset; only the counter names one.
plat::TextStyle centredTitleStyle(plat::Color color, std::optional<plat::Font> font = std::nullopt) {
    plat::TextStyle style;
    style.foregroundColor = color;
    style.font = std::move(font);
    style.alignment = static_cast<int>(plat::TextAlignment::Center);
    return style;
}

}  // namespace

plat::AttributedString composeCounterTitle(const std::string& key, bool withCounter, size_t chosen, size_t limit) {
    plat::AttributedString title;
    title.appendText(plat::AttributedString::fromUtf8(LocalizedStringTable::lookup(key)),
                     centredTitleStyle(plat::Color::rgb255(0x33, 0x33, 0x33)));
    if (withCounter) {
        // For 3 chosen of 100 this gives " - 3/100". Two 20-digit numbers with the separators and
        // the end mark need 45 bytes, so 64 is enough for 64-bit counts. The values are printed as
        // given, with no capping at the limit.
        char count[64];
        std::snprintf(count, sizeof count, " - %zu/%zu", chosen, limit);
        title.appendText(plat::AttributedString::fromUtf8(count),
                         centredTitleStyle(plat::Color::rgb255(160, 160, 160), plat::Font::named("HelveticaNeue", 12)));
    }
    return title;
}

}  // namespace lumoro
