#include "platform/ui/Font.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <unordered_map>

#include "Backend.h"
#include "FontWarmup.h"
#include "ShapedLineCache.h"
#include "platform/ui/SharedTextLayouts.h"

namespace plat {

namespace {

struct Resolved {
    QString family;
    FontWeight weight = FontWeight::Regular;
    bool italic = false;
};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Helvetica and its relatives map to Liberation Sans, which has the same
// metrics; Lucida Grande to DejaVu Sans, its closest installed cousin.
Resolved resolve(const std::string& name) {
    std::string n = lower(name);
    std::string base = n, style;
    if (auto dash = n.find('-'); dash != std::string::npos) {
        base = n.substr(0, dash);
        style = n.substr(dash + 1);
    }
    base.erase(std::remove(base.begin(), base.end(), ' '), base.end());
    Resolved r;
    if (base == "lucidagrande") r.family = "DejaVu Sans";
    else if (base == "helveticaneue" || base == "helvetica" || base == "arial" || base == "system" || base.empty())
        r.family = "Liberation Sans";
    else if (base == "times" || base == "timesnewroman") r.family = "Liberation Serif";
    else if (base == "courier" || base == "menlo" || base == "monaco") r.family = "Liberation Mono";
    else r.family = QString::fromStdString(name);
    if (style.find("light") != std::string::npos || style.find("thin") != std::string::npos) r.weight = FontWeight::Light;
    else if (style.find("medium") != std::string::npos) r.weight = FontWeight::Medium;
    else if (style.find("bold") != std::string::npos) r.weight = FontWeight::Bold;
    r.italic = style.find("italic") != std::string::npos || style.find("oblique") != std::string::npos;
    return r;
}

double logicalDpi() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = app->primaryScreen()) return screen->logicalDotsPerInchY();
    return 96;
}

}  // namespace

Font Font::named(const std::string& name, double pointSize) { return Font(name, pointSize); }
Font Font::systemFont(double pointSize) { return Font("System", pointSize); }
Font Font::boldSystemFont(double pointSize) { return Font("System-Bold", pointSize); }

std::string Font::resolvedFamily() const {
    QFontInfo info(qt::toQFont(*this));
    return info.family().toStdString();
}

FontWeight Font::weight() const { return resolve(name_).weight; }
bool Font::italic() const { return resolve(name_).italic; }

// Labels are measured again each time their view is made or drawn: each
// font and text's size is kept. The width is that of the text's kept line,
// which its drawing then finds shaped.
Size Font::sizeOfText(const std::string& utf8) const {
    thread_local std::unordered_map<std::string, Size> measured;
    const double dpi = logicalDpi();
    std::string key = name_;
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(&pointSize_), sizeof pointSize_);
    key.append(reinterpret_cast<const char*>(&dpi), sizeof dpi);
    key.append(utf8);
    if (auto found = measured.find(key); found != measured.end()) return found->second;
    const QFont qfont = qt::toQFont(*this);
    const QString text = QString::fromStdString(utf8);
    QFontMetricsF metrics(qfont);
    const qt::ShapedLine* line = qt::shapedLine(*this, qfont, nullptr, Qt::LeftToRight, text);
    const Size size{line ? line->advance : metrics.horizontalAdvance(text), metrics.height()};
    if (measured.size() >= 1024) measured.clear();
    return measured.emplace(std::move(key), size).first->second;
}

double Font::ascender() const { return qt::ascentOf(*this); }
double Font::descender() const { return -QFontMetricsF(qt::toQFont(*this)).descent(); }
double Font::lineHeight() const { return QFontMetricsF(qt::toQFont(*this)).height(); }

namespace qt {

namespace {

// A resolved font and, once asked, its ascent (constant for the font).
struct CachedQFont {
    QFont font;
    double ascent = -1;
};

std::unordered_map<std::string, CachedQFont>& qfontCache() {
    thread_local std::unordered_map<std::string, CachedQFont> cache;
    return cache;
}

QFont buildQFont(const Font& font, double dpi) {
    Resolved r = resolve(font.name());
    QFont q(r.family);
    switch (r.weight) {
        case FontWeight::Light: q.setWeight(QFont::Light); break;
        case FontWeight::Medium: q.setWeight(QFont::Medium); break;
        case FontWeight::Bold: q.setWeight(QFont::Bold); break;
        default: q.setWeight(QFont::Normal); break;
    }
    q.setItalic(r.italic);
    // Sizes are in points that equal logical pixels; Qt's point sizes assume
    // the screen's dpi, so convert.
    double size = font.isValid() ? font.pointSize() : 12;
    q.setPointSizeF(size * 72.0 / dpi);
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

CachedQFont& cachedQFont(const Font& font) {
    awaitFontWarmup();
    // A screen uses a handful of fonts many times over: resolve each once per
    // thread. Copies share Qt's resolved font data, so the engine found for
    // one draw serves the next. QFont is not shared across threads.
    auto& cache = qfontCache();
    const double dpi = logicalDpi();
    const double size = font.pointSize();
    std::string key = font.name();
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key.append(reinterpret_cast<const char*>(&dpi), sizeof dpi);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() >= 256) cache.clear();
    return cache.emplace(std::move(key), CachedQFont{buildQFont(font, dpi)}).first->second;
}

}  // namespace

QFont toQFont(const Font& font) { return cachedQFont(font).font; }

double ascentOf(const Font& font) {
    CachedQFont& cached = cachedQFont(font);
    if (cached.ascent < 0) cached.ascent = QFontMetricsF(cached.font).ascent();
    return cached.ascent;
}

QFont applicationQFont(const Font& font) { return buildQFont(font, logicalDpi()); }

// The kept shaped lines and laid-out texts hold fonts too: they go first.
void clearQFontCache() {
    clearShapedLines();
    SharedTextLayouts::clear();
    qfontCache().clear();
}

QColor toQColor(const Color& c) { return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha)); }

}  // namespace qt
}  // namespace plat
