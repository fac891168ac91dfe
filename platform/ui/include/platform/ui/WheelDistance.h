#pragma once
// How far one wheel or touchpad event scrolls, in points. A touchpad (or a
// mouse with smooth scrolling) tells its distance in pixels, which is taken
// as it is; a wheel tells notches (eighths of a degree, 120 a notch), each of
// which moves the platform's lines per notch (three by default), a line
// being kWheelLine points, about a line of list text.

#include "platform/ui/Geometry.h"

namespace plat {

inline constexpr double kWheelLine = 20;
inline constexpr double kWheelNotch = 120;

Point wheelDistance(Point pixels, Point angle, int linesPerNotch);

}  // namespace plat
