#pragma once
// The look shared by the login-side views: blue actions and links, grey
// secondary text, thin grey lines, the Helvetica faces, and the rule that a
// view keeps its layer after an animation only on a 2x screen.

#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace lumoro::loginstyle {

inline plat::Color blue() { return plat::Color::rgb255(29, 128, 204); }
inline plat::Color grey() { return plat::Color::rgb255(174, 174, 174); }
inline plat::Color lineColor() { return plat::Color::rgb255(230, 230, 230); }
inline plat::Color blockedText() { return plat::Color::rgb255(136, 136, 136); }
inline plat::Font helvetica(double size) { return plat::Font::named("Helvetica", size); }
inline plat::Font helveticaLight(double size) { return plat::Font::named("Helvetica-Light", size); }

// A field's placeholder in Helvetica-Light 15.
plat::AttributedString placeholder(const std::string& text, plat::Color color);

// Whether the main screen has two pixels per point.
bool isRetina();
// Turns the view's layer off again on a screen that is not 2x.
void dropLayerUnlessRetina(plat::View& view);

}  // namespace lumoro::loginstyle
