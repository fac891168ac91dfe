#pragma once
// A named font at a point size. The names the design uses (HelveticaNeue and
// its weights, Helvetica, Lucida Grande, the system font) resolve to installed
// fonts with matching metrics.

#include <string>

#include "platform/ui/Geometry.h"

namespace plat {

enum class FontWeight { Light, Regular, Medium, Bold };

class Font {
public:
    Font() = default;
    static Font named(const std::string& name, double pointSize);
    static Font systemFont(double pointSize);
    static Font boldSystemFont(double pointSize);

    const std::string& name() const { return name_; }
    double pointSize() const { return pointSize_; }
    bool isValid() const { return pointSize_ > 0; }

    // What the name resolves to on this machine.
    std::string resolvedFamily() const;
    FontWeight weight() const;
    bool italic() const;

    // Advance width and line height of a single line.
    Size sizeOfText(const std::string& utf8) const;
    double ascender() const;
    double descender() const;
    double lineHeight() const;

    bool operator==(const Font& other) const { return name_ == other.name_ && pointSize_ == other.pointSize_; }

private:
    Font(std::string name, double size) : name_(std::move(name)), pointSize_(size) {}
    std::string name_;
    double pointSize_ = 0;
};

}  // namespace plat
