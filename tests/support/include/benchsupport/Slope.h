#pragma once
// The least-squares slope of points (x, y): how fast a figure still grows.

#include <cmath>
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

// The slope's standard error, from how far the points stray from their line:
// a slope under about twice it is not told apart from none. 0 with fewer
// than three points or all x alike.
inline double leastSquaresSlopeError(const std::vector<std::pair<double, double>>& points) {
    const double n = double(points.size());
    if (n < 3) return 0;
    double mx = 0, my = 0;
    for (const auto& [x, y] : points) mx += x / n, my += y / n;
    const double slope = leastSquaresSlope(points);
    double residuals = 0, spread = 0;
    for (const auto& [x, y] : points) {
        const double off = y - (my + slope * (x - mx));
        residuals += off * off;
        spread += (x - mx) * (x - mx);
    }
    return spread == 0 ? 0 : std::sqrt(residuals / (n - 2) / spread);
}

}  // namespace benchsupport
