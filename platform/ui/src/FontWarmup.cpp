#include "FontWarmup.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace plat::qt {

namespace {

std::mutex gMutex;
std::condition_variable gChanged;
bool gApplicationReady = false;
bool gCancelled = false;
// Never destroyed: a process that exits without tearing the application down
// must not find a joinable thread among its statics.
std::thread* gThread = nullptr;
std::atomic<bool> gPending{false};

void warmUp() {
    // FcInit only loads the default configuration Qt would load itself.
    FcInit();
    std::unique_lock<std::mutex> lock(gMutex);
    gChanged.wait(lock, [] { return gApplicationReady || gCancelled; });
    if (gCancelled) return;
    lock.unlock();
    // Qt guards its font database with its own lock, and reading it from any
    // thread is allowed.
    QFontDatabase::families();
}

}  // namespace

void startFontWarmup() {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gThread) return;
    gApplicationReady = false;
    gCancelled = false;
    gThread = new std::thread(warmUp);
    gPending.store(true, std::memory_order_release);
}

void fontWarmupApplicationReady() {
    std::lock_guard<std::mutex> lock(gMutex);
    gApplicationReady = true;
    gChanged.notify_all();
}

void awaitFontWarmup() {
    if (!gPending.load(std::memory_order_acquire)) return;
    std::thread* thread = nullptr;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        // A wait before the application is ready leaves Qt's part to Qt.
        if (!gApplicationReady) gCancelled = true;
        gChanged.notify_all();
        thread = gThread;
        gThread = nullptr;
    }
    if (thread) {
        thread->join();
        delete thread;
    }
    gPending.store(false, std::memory_order_release);
}

}  // namespace plat::qt
