/*
 * Supplies the pane's icons by name and draws those that do not come from the bundle. paneImage
 * tries the bundle for names outside the tab set, then its cache, and then drawnImage, which
 * splits the name into a glyph and a state colour and lets drawGlyph paint it from plain shapes.
 * Drawn images are shared between callers and stay in the cache for the life of the program.
 */
#include "app/PaneArtwork.h"

#include <map>
#include <mutex>

#include "foundation/images/BundleImage.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

namespace {

constexpr double kIconSide = 24;
const plat::Color kNormal = plat::Color::rgb255(136, 136, 136);
const plat::Color kSelected = plat::Color::rgb255(80, 133, 189);

void drawGlyph(plat::GraphicsContext& g, const std::string& base, plat::Color c) {
    if (base == "TabIconContacts") {
        g.fillEllipse({8, 12, 8, 8}, c);
        g.fillRoundedRect({4, 3, 16, 8}, 4, c);
    } else if (base == "TabIconMessages") {
        g.fillRoundedRect({2, 6, 20, 14}, 5, c);
        plat::BezierPath tail;
        tail.moveTo({6, 7});
        tail.lineTo({4, 2});
        tail.lineTo({11, 7});
        tail.close();
        g.fillPath(tail, c);
    } else if (base == "TabIconHistory") {
        g.fillEllipse({2, 2, 20, 20}, c);
        // The light disc is inset by 2 points on each side, which turns the filled one into a ring
        // of that width.
        g.fillEllipse({4, 4, 16, 16}, plat::Color::rgb255(250, 250, 250));
        g.fillRect({11, 11, 2, 8}, c);
        g.fillRect({11, 11, 6, 2}, c);
    } else if (base == "TabIconSettings") {
        g.fillEllipse({3, 3, 18, 18}, c);
        g.fillEllipse({8, 8, 8, 8}, plat::Color::rgb255(250, 250, 250));
        // d = 0 puts the teeth at 0 to 4 and d = 1 at 20 to 24, the two ends of the 24-point box.
        for (double d : {0.0, 1.0}) {
            g.fillRect({11, 0 + d * 20, 2, 4}, c);
            g.fillRect({0 + d * 20, 11, 4, 2}, c);
        }
    } else {
        // The compose button: a plus in a light box.
        g.fillRoundedRect({1, 1, 36, 28}, 6, plat::Color::rgb255(240, 242, 245));
        // The bars cross at 19,15, the middle of the 38 by 30 image. They ignore c, so a
        // highlighted name gives the same picture.
        g.fillRect({18, 7, 2, 16}, kSelected);
        g.fillRect({11, 14, 16, 2}, kSelected);
    }
}

plat::ImagePtr drawnImage(const std::string& name) {
    const std::string suffix = "_Highlighted";
    // "TabIconHistory_Highlighted" gives the base "TabIconHistory" in kSelected; the suffix alone
    // does not count as a highlighted name.
    const bool selected = name.size() > suffix.size() && name.ends_with(suffix);
    const std::string base = selected ? name.substr(0, name.size() - suffix.size()) : name;
    const bool tab = base.starts_with("TabIcon");
    if (!tab && base != "icon_home_bottom_menu") return nullptr;
    auto image = plat::Image::make(tab ? plat::Size{kIconSide, kIconSide} : plat::Size{38, 30}, 2);
    plat::GraphicsContext context(*image);
    drawGlyph(context, base, selected ? kSelected : kNormal);
    return image;
}

}  // namespace

plat::ImagePtr paneImage(const std::string& name) {
    // The four tab icons are always the drawn set, so they match each other:
    // the bundle's "TabIconContacts" is the toolbar's 32-point user button.
    if (!name.starts_with("TabIcon"))
        if (plat::ImagePtr bundled = imageNamed(name)) return bundled;
    static std::mutex mutex;
    static std::map<std::string, plat::ImagePtr> drawn;
    // Held during the drawing too, so two threads that ask for the same name get one image.
    std::lock_guard guard(mutex);
    auto found = drawn.find(name);
    if (found != drawn.end()) return found->second;
    // The null for an unknown name is stored as well and not worked out again.
    return drawn[name] = drawnImage(name);
}

}  // namespace lumoro
