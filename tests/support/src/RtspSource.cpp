/*
 * Launches an external RTSP server program with a GStreamer pipeline built from the options, and
 * keeps the SDP it serves. start() leads to launchOnce(), which picks the port, starts the
 * process, waits for TCP and then repeats describe() until a description comes back. That last
 * answer is stored in sdp_, so a successful start also means the description is there.
 */
#include "testsupport/RtspSource.h"

#include "testsupport/FreePorts.h"
#include "testsupport/Probes.h"
#include "testsupport/RawHttpConnection.h"

namespace testsupport {

namespace {

#ifdef LUMORO_RTSP_SOURCE_PATH
const char* const kServer = LUMORO_RTSP_SOURCE_PATH;
#else
const char* const kServer = "";
#endif

bool hasElement(const std::string& name) {
    // The name goes into the command line unquoted, so it must be a plain element name.
    return runCommand("gst-inspect-1.0 --exists " + name).status == 0;
}

}  // namespace

bool RtspSource::available() {
    // Worked out once per process, since each element check runs a command. The chain stops at the
    // first missing piece.
    static const bool found = kServer[0] && !ChildProcess::find(kServer).empty() && hasElement("x264enc") &&
                              hasElement("vp8enc") && hasElement("videotestsrc") && hasElement("rtph264pay");
    return found;
}

std::string RtspSource::url() const { return "rtsp://127.0.0.1:" + std::to_string(port_) + options_.path; }

// The payloaders are called pay0 and pay1 because GStreamer's RTSP server library finds a mount's
// streams by those names.
std::string RtspSource::launchDescription() const {
    const std::string fps = std::to_string(options_.framesPerSecond);
    std::string line = "( videotestsrc is-live=true pattern=ball ! video/x-raw,width=" + std::to_string(options_.width) +
                       ",height=" + std::to_string(options_.height) + ",framerate=" + fps + "/1 ! ";
    // The key frame distance equals the frame rate, so 25 frames per second gives a key frame at
    // least every 25 frames, or one second. With parameterSetsInBand, config-interval=1 repeats
    // the SPS and PPS in the stream each second; otherwise the encoder is told not to repeat them.
    if (options_.codec == Codec::H264)
        line += "x264enc tune=zerolatency speed-preset=ultrafast key-int-max=" + fps +
                (options_.parameterSetsInBand ? " ! rtph264pay name=pay0 pt=96 config-interval=1"
                                              : " option-string=repeat-headers=0 ! rtph264pay name=pay0 pt=96");
    else
        line += "vp8enc deadline=1 keyframe-max-dist=" + fps + " ! rtpvp8pay name=pay0 pt=96";
    // This audio option wins over alawRate. For A-law, a fiftieth of the rate is 20 ms of sound:
    // 8000 gives 160 samples per buffer, in line with the max-ptime of 20000000 ns. Payload type 8
    // is defined for 8000 Hz only, so other rates use the dynamic number 97.
    if (options_.audio)
        line += " audiotestsrc is-live=true freq=440 ! audio/x-raw,rate=8000,channels=1 ! mulawenc ! "
                "rtppcmupay name=pay1 pt=0";
    else if (options_.alawRate > 0)
        line += " audiotestsrc is-live=true freq=440 samplesperbuffer=" + std::to_string(options_.alawRate / 50) +
                " ! audio/x-raw,rate=" + std::to_string(options_.alawRate) +
                ",channels=1 ! alawenc ! rtppcmapay name=pay1 max-ptime=20000000" +
                (options_.alawRate == 8000 ? " pt=8" : " pt=97");
    return line + " )";
}

std::string RtspSource::describe() const {
    RawHttpConnection connection(port_);
    // An RTSP reply has the same layout as an HTTP one, so the HTTP reader can split off the SDP
    // body.
    const HttpReply reply =
        connection.exchange("DESCRIBE " + url() + " RTSP/1.0\r\nCSeq: 1\r\nAccept: application/sdp\r\n\r\n");
    return reply.status == 200 ? reply.body : std::string();
}

bool RtspSource::start() {
    // A fixed port is tried directly, once. In the other case launchOnce() is handed to launch()
    // as a callback and takes a new free port on each call.
    if (options_.port && !running()) {
        if (!available()) {
            error_ = "RTSP source is not installed";
            return false;
        }
        return launchOnce();
    }
    return launch("RTSP source", available(), [this] { return launchOnce(); });
}

bool RtspSource::launchOnce() {
    port_ = options_.port ? options_.port : freeTcpPort();
    if (!port_) {
        error_ = "no free port";
        return false;
    }
    ProcessSpec spec;
    spec.argv = {kServer, std::to_string(port_), options_.path, launchDescription()};
    spec.logFile = folder_ / "rtsp.log";
    if (!process_.start(spec, error_)) return false;
    // The first DESCRIBE builds the pipeline, which may take a while on a busy machine.
    const bool ready = process_.waitUntil([this] { return tcpConnects(port_); }, 10) &&
                       process_.waitUntil([this] { return !(sdp_ = describe()).empty(); }, 20);
    if (!ready) {
        // The exit code and the log are taken before stop(), so that the message tells how the
        // process fared by itself.
        const auto ended = process_.exitCode();
        error_ = "the RTSP source did not answer" + (ended ? " (it ended with " + std::to_string(*ended) + ")" : "") +
                 ":\n" + log();
        stop();
    }
    return ready;
}

}  // namespace testsupport
