// The baseline: an empty Qt window of the gallery's size that prints
// "first-frame <ms>" after its first paint and quits (with --hold it stays
// open, for measuring its memory at rest). With --text its first paint draws
// one line of text in the application font: what Qt's font set-up
// (fontconfig's configuration, the font's load and shaping) adds to any
// window that shows text. Each --line "FAMILY|PIXELS|WEIGHT|TEXT" adds a line
// of its own in that font, asked for as the kit asks for its fonts: another
// window's texts drawn by Qt alone.

#include <QApplication>
#include <QTimer>
#include <QPainter>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
auto gStart = std::chrono::steady_clock::now();

bool gHold = false;
bool gText = false;

struct Line {
    QFont font;
    QString text;
};
std::vector<Line> gLines;

// "FAMILY|PIXELS|WEIGHT|TEXT": the font as the kit makes it (its size in
// points at the screen's resolution, no hinting) and the text.
Line parseLine(const std::string& spec, double dpi) {
    const QStringList parts = QString::fromStdString(spec).split(QLatin1Char('|'));
    if (parts.size() < 4) return {QFont(), QString::fromStdString(spec)};
    QFont font(parts[0]);
    font.setPointSizeF(parts[1].toDouble() * 72.0 / dpi);
    font.setWeight(QFont::Weight(parts[2].toInt()));
    font.setHintingPreference(QFont::PreferNoHinting);
    return {font, parts.mid(3).join(QLatin1Char('|'))};
}

class Bare : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (done_) return;
        done_ = true;
        if (gText) QPainter(this).drawText(20, 40, QStringLiteral("User ID/Email/Phone"));
        if (!gLines.empty()) {
            QPainter painter(this);
            double y = 60;
            for (const Line& line : gLines) {
                painter.setFont(line.font);
                painter.drawText(QPointF(20, y), line.text);
                y += 20;
            }
        }
        QTimer::singleShot(0, [] {
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gStart).count();
            std::printf("first-frame %.2f\n", ms);
            std::fflush(stdout);
            if (!gHold) QApplication::exit(0);
        });
    }

private:
    bool done_ = false;
};
}  // namespace

int main(int argc, char** argv) {
    gStart = std::chrono::steady_clock::now();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::vector<std::string> lines;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--hold") gHold = true;
        else if (std::string(argv[i]) == "--text") gText = true;
        else if (std::string(argv[i]) == "--line" && i + 1 < argc) lines.push_back(argv[++i]);
    QApplication app(argc, argv);
    for (const std::string& line : lines) gLines.push_back(parseLine(line, app.primaryScreen()->logicalDotsPerInchY()));
    Bare window;
    window.resize(800, 600);
    window.show();
    return app.exec();
}
