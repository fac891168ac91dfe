/*
 * Runs a Python RTSP server as a child process and gives tests the URLs of its mounts. start()
 * ends any earlier run, settles the port, passes each mount as an argument and returns true only
 * once the server has printed its ready word and accepts TCP connections. The two port helpers
 * above the class code also work on their own.
 */
#include "testsupport/RtspServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "testsupport/FfmpegProcess.h"
#include "testsupport/TestEnvironment.h"

namespace testsupport {

// Binding with port 0 makes the kernel choose. The socket is closed again before returning, so the
// port is free but not reserved; 0 means that none was found.
uint16_t freeTcpPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

bool waitUntilTcpAccepts(uint16_t port, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // Each try needs a new socket, because POSIX leaves a socket's state unspecified after a
        // failed connect.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (connected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

namespace {

// Debian's interpreter carries the GStreamer bindings; another python3 first on the path may not.
std::string python()
{
    return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

}  // namespace

RtspServer::RtspServer() = default;

RtspServer::~RtspServer() { stop(); }

bool RtspServer::available()
{
    // The shell's && chain gives status 0 only when the Python bindings, the H.264 encoder and its
    // RTP payloader are all found.
    return runCommand(python() + " -c \"import gi; gi.require_version('GstRtspServer', '1.0'); "
                      "from gi.repository import GstRtspServer\" >/dev/null 2>&1 && "
                      "gst-inspect-1.0 x264enc >/dev/null 2>&1 && gst-inspect-1.0 rtph264pay >/dev/null 2>&1")
               .status == 0;
}

bool RtspServer::start(const std::vector<Mount>& mounts, uint16_t port)
{
    stop();
    port_ = port ? port : freeTcpPort();
    std::vector<std::string> arguments = {std::string(LUMORO_TESTSUPPORT_DATA_DIR) + "/rtsp_server.py",
                                          std::to_string(port_)};
    for (const auto& m : mounts) {
        // A mount at /cam of 640 by 480 becomes an argument that begins "/cam=640x480@" and ends
        // with its frame rate.
        arguments.push_back(m.path + "=" + std::to_string(m.width) + "x" + std::to_string(m.height) + "@" +
                            std::to_string(m.fps));
    }
    process_ = std::make_unique<FfmpegProcess>();
    if (!process_->start(arguments, python())) {
        error_ = "python3 did not start";
        return false;
    }
    if (!process_->waitForOutput("serving", 20) || !waitUntilTcpAccepts(port_, 10)) {
        // The output has to be read before stop(), which destroys the process object that holds
        // it.
        error_ = "the RTSP server did not answer: " + process_->output();
        stop();
        return false;
    }
    return true;
}

void RtspServer::stop()
{
    // With no process this does nothing, so start() and the destructor may call it at any time.
    if (process_) process_->interrupt(5);
    process_.reset();
}

bool RtspServer::running() const { return process_ && process_->running(); }

std::string RtspServer::url(const std::string& path) const
{
    return "rtsp://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace testsupport
