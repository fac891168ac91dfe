// The baseline: an empty Qt window of the gallery's size that prints
// "first-frame <ms>" after its first paint and quits (with --hold it stays
// open, for measuring its memory at rest). With --text its first paint draws
// one line of text in the application font: what Qt's font set-up
// (fontconfig's configuration, the font's load and shaping) adds to any
// window that shows text.

#include <QApplication>
#include <QTimer>
#include <QPainter>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
auto gStart = std::chrono::steady_clock::now();

bool gHold = false;
bool gText = false;

class Bare : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (done_) return;
        done_ = true;
        if (gText) QPainter(this).drawText(20, 40, QStringLiteral("User ID/Email/Phone"));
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
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--hold") gHold = true;
        else if (std::string(argv[i]) == "--text") gText = true;
    QApplication app(argc, argv);
    Bare window;
    window.resize(800, 600);
    window.show();
    return app.exec();
}
