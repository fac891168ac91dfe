#pragma once
// The one form in which every benchmark prints its figures, read by
// scripts/bench. One line per figure:
//
//   BENCH <name> value=<v> unit="<u>" reference=<r|none> reference_name="<what>" target="<bound>"
//
// <name> has no spaces (e.g. "uikit.first_frame"). The reference is the same
// measure of something we compare against, taken in the same run (the bare Qt
// window, libre's own calls, memcpy, SQLite's own indexed look-up, ...), in
// the same unit. The target bounds either the ratio value/reference
// ("ratio<=1.2", "ratio>=0.5", "0.95<=ratio<=1.05") or the value itself
// ("value<1"); "none" when the figure is only watched. Anything else a benchmark prints is for people.
//
//   benchsupport::report({"store.first_page", 42.0, "us", 12.0, "SQLite's own indexed page", benchsupport::valueBelow(1000)});

#include <cstdio>
#include <optional>
#include <string>

namespace benchsupport {

struct Target {
    std::string text = "none";  // "ratio<=1.2", "ratio>=0.5", "0.95<=ratio<=1.05", "value<1", "value>=100" or "none"
};

inline Target ratioAtMost(double bound) { return {"ratio<=" + std::to_string(bound)}; }
inline Target ratioAtLeast(double bound) { return {"ratio>=" + std::to_string(bound)}; }
inline Target ratioBetween(double low, double high) {
    return {std::to_string(low) + "<=ratio<=" + std::to_string(high)};
}
inline Target valueBelow(double bound) { return {"value<" + std::to_string(bound)}; }
inline Target valueAtMost(double bound) { return {"value<=" + std::to_string(bound)}; }
inline Target valueAtLeast(double bound) { return {"value>=" + std::to_string(bound)}; }

struct Figure {
    std::string name;
    double value = 0;
    std::string unit;
    std::optional<double> reference;
    std::string referenceName;
    Target target;
};

// Prints the figure's line and flushes, so the runner sees it even if a later step fails.
inline void report(const Figure& figure) {
    std::string reference = "none";
    if (figure.reference) {
        char text[64];
        std::snprintf(text, sizeof text, "%.6g", *figure.reference);
        reference = text;
    }
    std::printf("BENCH %s value=%.6g unit=\"%s\" reference=%s reference_name=\"%s\" target=\"%s\"\n", figure.name.c_str(),
                figure.value, figure.unit.c_str(), reference.c_str(), figure.referenceName.c_str(),
                figure.target.text.c_str());
    std::fflush(stdout);
}

}  // namespace benchsupport
