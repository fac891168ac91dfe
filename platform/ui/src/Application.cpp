#include "platform/ui/Application.h"

#include <algorithm>

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <atomic>
#include <memory>
#include <vector>

#include "Backend.h"
#include "FontWarmup.h"
#include "PlatformStyle.h"
#include "QtMainLoop.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Event.h"

namespace plat {

namespace {
Application* gApplication = nullptr;

std::vector<std::function<void()>>& endingTasks() {
    static auto* tasks = new std::vector<std::function<void()>>();
    return *tasks;
}
}  // namespace

struct Application::Impl {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QtMainLoop> loop;
    int exitCode = 0;
};

Application::Application(int& argc, char** argv) : impl_(new Impl) {
    qt::startFontWarmup();
    impl_->app = std::make_unique<QApplication>(argc, argv);
    qt::fontWarmupApplicationReady();
    qt::installPlatformStyle();
    // Qt's own widgets take the application font; give them the kit's face.
    QApplication::setFont(qt::applicationQFont(Font::named("HelveticaNeue", 13)));
    impl_->loop = std::make_unique<QtMainLoop>();
    installMainLoop(impl_->loop.get());
    gApplication = this;
}

Application::~Application() {
    qt::awaitFontWarmup();
    const auto& ending = endingTasks();
    for (auto task = ending.rbegin(); task != ending.rend(); ++task) (*task)();
    // Posts after this point are dropped by the main queue.
    installMainLoop(nullptr);
    impl_->loop.reset();
    // Tasks on the global queue draw with the toolkit's fonts and images: let
    // every one queued so far finish while the toolkit is still there. A task
    // waiting for the main thread finds its post dropped and goes on.
    DispatchQueue::drainGlobal();
    gApplication = nullptr;
    qt::clearQFontCache();
    impl_->app.reset();
    delete impl_;
}

Application* Application::shared() { return gApplication; }

void Application::whenEnding(std::function<void()> task) { endingTasks().push_back(std::move(task)); }

int Application::run() { return QApplication::exec(); }

void Application::terminate(int code) { QApplication::exit(code); }

bool Application::runUntil(const std::function<bool()>& condition, double seconds) {
    QElapsedTimer clock;
    clock.start();
    // Wakes the loop regularly so that the condition is checked in time.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(5);
    while (!(condition && condition())) {
        if (clock.elapsed() >= qint64(seconds * 1000)) return condition && condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void Application::runFor(double seconds) { runUntil(nullptr, seconds); }

double Application::logicalDpi() const {
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->logicalDotsPerInchY();
    return 96;
}

double mainScreenBackingScale() {
    if (!QCoreApplication::instance()) return 1;
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->devicePixelRatio();
    return 1;
}

double largestScreenBackingScale() {
    if (!QCoreApplication::instance()) return 1;
    double largest = 1;
    for (QScreen* screen : QGuiApplication::screens()) largest = std::max(largest, double(screen->devicePixelRatio()));
    return largest;
}

namespace {
std::atomic<unsigned long> beeps{0};
}  // namespace

void beep() {
    ++beeps;
    if (QCoreApplication::instance()) QApplication::beep();
}

unsigned long beepCount() { return beeps.load(); }

unsigned pressedMouseButtons() {
    if (!QCoreApplication::instance()) return 0;
    Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    return (buttons & Qt::LeftButton ? 1u : 0u) | (buttons & Qt::RightButton ? 2u : 0u);
}

namespace qt {

bool ensureApplication() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
    LUM_LOG_ERROR("views need the application object; create plat::Application first");
    return false;
}

bool toolkitGone() { return QCoreApplication::instance() == nullptr; }

}  // namespace qt
}  // namespace plat
