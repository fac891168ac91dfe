#pragma once
// A screenshot of the X server read back as pixels, with the screen's own
// top-down coordinates, and what the process tests ask of it: where boxes of
// one exact colour are, and how well a text reads on its ground (the
// contrast ratio of relative luminances, 1 to 21; 3 is the least for text
// that is meant to be read at these sizes).

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

namespace apptest {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;  // y from the top of the screen
    int midX() const { return x + width / 2; }
    int midY() const { return y + height / 2; }
};

inline double relativeLuminance(const plat::Color& c) {
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

inline double contrastRatio(const plat::Color& a, const plat::Color& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class ScreenPixels {
public:
    static std::optional<ScreenPixels> load(const std::filesystem::path& png) {
        plat::ImagePtr image = plat::Image::fromFile(png);
        if (!image || image->pixelWidth() <= 0) return std::nullopt;
        return ScreenPixels(std::move(image));
    }

    int width() const { return image_->pixelWidth(); }
    int height() const { return image_->pixelHeight(); }
    plat::Color at(int x, int y) const { return image_->pixelAt(x, height() - 1 - y); }

    // The most frequent colour of the area: the ground a text is drawn on.
    plat::Color groundOf(const ScreenRect& area) const {
        std::map<std::tuple<int, int, int>, int> counts;
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x) ++counts[key(at(x, y))];
        auto most = std::max_element(counts.begin(), counts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
        if (most == counts.end()) return {};
        const auto [r, g, b] = most->first;
        return plat::Color::rgb255(r, g, b);
    }

    // The contrast between the area's ground and the pixel that differs
    // from it most: the core of the strokes of a text drawn there.
    double textContrast(const ScreenRect& area) const {
        const plat::Color ground = groundOf(area);
        double best = 1;
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x) best = std::max(best, contrastRatio(at(x, y), ground));
        return best;
    }

    // Pixels of the area whose contrast with the ground is at least `ratio`.
    int inkPixels(const ScreenRect& area, double ratio = 3) const {
        const plat::Color ground = groundOf(area);
        int count = 0;
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x)
                if (contrastRatio(at(x, y), ground) >= ratio) ++count;
        return count;
    }

    // The rightmost column of the area holding ink (as inkPixels counts it),
    // or -1 where there is none: where a text drawn there ends.
    int lastInkColumn(const ScreenRect& area, double ratio = 3) const {
        const plat::Color ground = groundOf(area);
        for (int x = area.x + area.width - 1; x >= area.x; --x)
            for (int y = area.y; y < area.y + area.height; ++y)
                if (contrastRatio(at(x, y), ground) >= ratio) return x;
        return -1;
    }

    // The bounding boxes of the connected regions of exactly this colour
    // (0..255 components) that are at least minWidth by minHeight.
    std::vector<ScreenRect> boxesOf(int r, int g, int b, int minWidth, int minHeight) const {
        const int w = width(), h = height();
        std::vector<char> seen(size_t(w) * size_t(h), 0);
        std::vector<ScreenRect> boxes;
        const auto wanted = std::make_tuple(r, g, b);
        for (int y0 = 0; y0 < h; ++y0)
            for (int x0 = 0; x0 < w; ++x0) {
                if (seen[size_t(y0) * w + x0] || key(at(x0, y0)) != wanted) continue;
                int minX = x0, maxX = x0, minY = y0, maxY = y0;
                std::vector<std::pair<int, int>> stack{{x0, y0}};
                seen[size_t(y0) * w + x0] = 1;
                while (!stack.empty()) {
                    const auto [x, y] = stack.back();
                    stack.pop_back();
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[size_t(ny) * w + nx]) continue;
                        if (key(at(nx, ny)) != wanted) continue;
                        seen[size_t(ny) * w + nx] = 1;
                        stack.push_back({nx, ny});
                    }
                }
                const ScreenRect box{minX, minY, maxX - minX + 1, maxY - minY + 1};
                if (box.width >= minWidth && box.height >= minHeight) boxes.push_back(box);
            }
        return boxes;
    }
    // Those of the boxes that lie inside `area`.
    std::vector<ScreenRect> boxesOfIn(const ScreenRect& area, int r, int g, int b, int minWidth, int minHeight) const {
        std::vector<ScreenRect> inside;
        for (const ScreenRect& box : boxesOf(r, g, b, minWidth, minHeight))
            if (box.x >= area.x && box.x + box.width <= area.x + area.width && box.y >= area.y &&
                box.y + box.height <= area.y + area.height)
                inside.push_back(box);
        return inside;
    }

private:
    explicit ScreenPixels(plat::ImagePtr image) : image_(std::move(image)) {}
    static std::tuple<int, int, int> key(const plat::Color& c) {
        return {int(std::lround(c.red * 255)), int(std::lround(c.green * 255)), int(std::lround(c.blue * 255))};
    }
    plat::ImagePtr image_;
};

struct ColourArea {
    int count = 0;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int width() const { return count ? maxX - minX + 1 : 0; }
    int height() const { return count ? maxY - minY + 1 : 0; }
};

// The pixels of a part of the screen ({x, y, width, height}, as a window's
// geometry) that are near the colour (JPEG and scaling move solid colours
// by a few steps), and their bounding box.
template <class Near>
ColourArea areaOf(const ScreenPixels& screen, const std::array<int, 4>& part, Near near) {
    ColourArea area;
    for (int y = std::max(0, part[1]); y < std::min(screen.height(), part[1] + part[3]); ++y)
        for (int x = std::max(0, part[0]); x < std::min(screen.width(), part[0] + part[2]); ++x) {
            const plat::Color c = screen.at(x, y);
            if (!near(c.red * 255, c.green * 255, c.blue * 255)) continue;
            ++area.count;
            area.minX = std::min(area.minX, x), area.maxX = std::max(area.maxX, x);
            area.minY = std::min(area.minY, y), area.maxY = std::max(area.maxY, y);
        }
    return area;
}

inline bool nearMagenta(double r, double g, double b) { return r > 215 && g < 40 && b > 215; }

// The unread total's red capsule over the tab strip along the left pane's
// bottom (278 points wide) of the main window at `window`.
inline ColourArea unreadBadge(const ScreenPixels& pixels, const std::array<int, 4>& window) {
    return areaOf(pixels, {window[0], window[1] + window[3] - 70, 278, 70}, [](double r, double g, double b) {
        return std::abs(r - 220) < 20 && std::abs(g - 62) < 20 && std::abs(b - 52) < 20;
    });
}

}  // namespace apptest
