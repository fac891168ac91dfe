#pragma once
// The least-squares slope of points (x, y): how fast a figure still grows.

#include <utility>
#include <vector>

namespace benchsupport {

// 0 with fewer than two points or all x alike.
inline double leastSquaresSlope(const std::vector<std::pair<double, double>>& points) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [x, y] : points) n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
    const double spread = n * sxx - sx * sx;
    return n < 2 || spread == 0 ? 0 : (n * sxy - sx * sy) / spread;
}

}  // namespace benchsupport
