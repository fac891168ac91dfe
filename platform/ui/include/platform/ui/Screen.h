#pragma once
// Facts about the screens the application shows on.

namespace plat {

// Device pixels per point of the main screen (1 without a screen).
double mainScreenBackingScaleFactor();

}  // namespace plat
