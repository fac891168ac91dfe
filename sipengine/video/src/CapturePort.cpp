/*
 * Passes one camera's pictures from the device's thread to a second thread, which puts them to the
 * tee's destinations. Between the two lies a single slot, `latest_` with its `fresh_` mark, not a
 * queue. `forCamera` shares a running port among those who ask for the same camera.
 */
#include "sipengine/video/CapturePort.h"

#include "platform/core/Log.h"
#include "platform/core/ThreadName.h"

namespace lumoro::video {

CapturePort::CapturePort(CameraInfo camera, CaptureFormat format) : device_(std::move(camera), format) {}

CapturePort::~CapturePort() { stop(); }

std::shared_ptr<CapturePort> CapturePort::forCamera(int cameraId, const CaptureFormat& format, std::string& error)
{
    static std::mutex lock;
    // Weak, so the table keeps no camera open: a port stops when its last user lets go.
    static std::map<int, std::weak_ptr<CapturePort>> ports;
    std::lock_guard guard(lock);
    auto camera = CameraCatalog::find(cameraId);
    if (!camera) {
        error = "no camera " + std::to_string(cameraId);
        return nullptr;
    }
    // An id can come to mean another camera, hence the check of the source. A shared port keeps
    // the format it was opened with.
    if (auto existing = ports[cameraId].lock(); existing && existing->camera().source == camera->source) return existing;
    auto port = std::make_shared<CapturePort>(*camera, format);
    if (!port->start(error)) return nullptr;
    ports[cameraId] = port;
    return port;
}

bool CapturePort::start(std::string& error)
{
    {
        std::lock_guard lock(mutex_);
        if (running_) return true;
        running_ = true;
    }
    if (!device_.start([this](VideoFrame&& frame) { onFrame(std::move(frame)); }, error)) {
        std::lock_guard lock(mutex_);
        running_ = false;
        return false;
    }
    thread_ = std::thread([this] { run(); });
    return true;
}

void CapturePort::stop()
{
    // The device goes first, so no picture arrives once the port's thread is ending.
    device_.stop();
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

int CapturePort::addDestination(Destination destination) { return destinations_.addDestination(std::move(destination)); }

void CapturePort::removeDestination(int token) { destinations_.removeDestination(token); }

size_t CapturePort::destinationCount() const { return destinations_.destinationCount(); }

std::optional<VideoFrame> CapturePort::latest() const
{
    std::lock_guard lock(mutex_);
    return latest_;
}

void CapturePort::onFrame(VideoFrame&& frame)
{
    {
        std::lock_guard lock(mutex_);
        latest_ = std::move(frame);
        fresh_ = true;
    }
    wake_.notify_one();
}

void CapturePort::run()
{
    plat::setCurrentThreadName("vidcapport");
    std::unique_lock lock(mutex_);
    while (running_) {
        wake_.wait(lock, [this] { return fresh_ || !running_; });
        if (!running_) break;
        fresh_ = false;
        // The lock stays held during delivery: `latest_` cannot change under the destinations, and
        // the device's thread waits in `onFrame`. A destination must not call `latest()`, which
        // takes the same lock.
        destinations_.putFrame(*latest_);
    }
}

}  // namespace lumoro::video
