/*
 * Debugging helpers for a view tree: they search or log the views below a root by class name, and
 * draw a green height marker over a view. The tree walks visit each view before its own subviews
 * and leave out the root itself.
 */
#include "uikit/views/HackUtils.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

// Uses the dynamic type and cuts the namespace: "lumoro::OVTokenField" gives "OVTokenField". If
// demangling fails, the mangled name is used instead.
std::string HackUtils::className(const plat::View& view) {
    const char* mangled = typeid(view).name();
    int status = 0;
    // __cxa_demangle() allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

std::vector<plat::View*> HackUtils::findElementsByClass(const std::string& className, const plat::View* view) {
    std::vector<plat::View*> list;
    return findElementsByClass(className, view, list);
}

// The parameter is not called className because that would hide the method called below. The
// pointers collected do not own their views and last only as long as those do.
std::vector<plat::View*>& HackUtils::findElementsByClass(const std::string& name, const plat::View* view,
                                                         std::vector<plat::View*>& list) {
    if (!view) return list;
    for (const auto& sub : view->subviews()) {
        if (className(*sub) == name) list.push_back(sub.get());
        findElementsByClass(name, sub.get(), list);
    }
    return list;
}

void HackUtils::printViews(const plat::View* view, int depth) {
    if (!view) return;
    std::string indent;
    for (int i = 0; i < depth; ++i) indent += "  ";
    for (const auto& sub : view->subviews()) {
        LUM_LOG_RAW(plat::log::Level::Debug, "%s [Line %d] %s %s", __func__, __LINE__, indent.c_str(),
                    className(*sub).c_str());
        printViews(sub.get(), depth + 1);
    }
}

void showGreenArrowsWithHeight(plat::View& view, float height) {
    // The weak pointer lets the view die during the delay; nothing is drawn then.
    std::weak_ptr<plat::View> weak = view.weak_from_this();
    double h = height;
    plat::dispatchMainAfter(0.05, [weak, h] {
        if (auto v = weak.lock()) showGreenArrowsWithHeightNumber(*v, h);
    });
}

void showGreenArrowsWithHeightNumber(plat::View& view, double h) {
    if (view.isHiddenOrHasHiddenAncestor()) return;  // cannot draw at present
    plat::Rect b = view.bounds();
    // Bounds and height are captured by value, so the overlay shows them as they were at this
    // call.
    view.drawOverlayOnce([b, h](plat::GraphicsContext& c) {
        // The half-point insets give, for bounds 100 wide from 0, x1 = 0.5, x2 = 99.5 and the
        // shaft at xm = 50.
        double x1 = b.minX() + 0.5, x2 = b.minX() + b.width() - 0.5, xm = (x1 + x2) / 2, y0 = b.minY() + 0.5;
        c.fillRect(plat::Rect(x1, h, x2 - x1, 1), plat::Color::pureGreen());
        plat::Color faint = plat::Color::rgb(0, 1, 0, 0.25);
        plat::BezierPath foot;
        foot.moveTo({xm, y0});
        foot.lineTo({xm - 8, y0 + 24});
        foot.lineTo({xm + 8, y0 + 24});
        foot.close();
        c.fillPath(foot, faint);
        c.strokeLine({xm, y0}, {xm, h}, faint, 3);
        plat::BezierPath head;
        head.moveTo({xm, h});
        head.lineTo({xm - 8, h - 24});
        // Each arrowhead has its tip on the measured edge and its base 24 points inward, here at h
        // - 24.
        head.lineTo({xm + 8, h - 24});
        head.close();
        c.fillPath(head, faint);
    });
}

}  // namespace lumoro
