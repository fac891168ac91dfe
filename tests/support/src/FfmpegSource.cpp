/*
 * Sends a generated ffmpeg test signal as RTP to a loopback port and keeps the SDP that describes
 * it. `start` succeeds only once that SDP can be read.
 */
#include "testsupport/FfmpegSource.h"

#include "testsupport/FreePorts.h"

namespace testsupport {

FfmpegSource::Options FfmpegSource::audioTone() {
    Options tone;
    tone.lavfi = "sine=frequency=440:sample_rate=8000";
    tone.encoding = {"-c:a", "pcm_mulaw", "-ar", "8000", "-ac", "1"};
    // RTP assigns static payload type 0 to mu-law audio at 8000 Hz mono, matching the encoding
    // above.
    tone.payloadType = 0;
    return tone;
}

bool FfmpegSource::start() {
    if (running()) return true;
    port_ = options_.destinationPort ? options_.destinationPort : freeUdpPort();
    if (!port_) {
        error_ = "no free port";
        return false;
    }
    const auto sdpFile = folder_ / "stream.sdp";
    std::vector<std::string> arguments = {"-loglevel", "warning", "-re", "-f", "lavfi", "-i", options_.lavfi};
    // Placed after the input, `-t` limits the output; with 0 seconds the stream has no time limit.
    if (options_.seconds > 0) arguments.insert(arguments.end(), {"-t", std::to_string(options_.seconds)});
    arguments.insert(arguments.end(), options_.encoding.begin(), options_.encoding.end());
    arguments.insert(arguments.end(), {"-payload_type", std::to_string(options_.payloadType), "-f", "rtp",
                                       "-sdp_file", sdpFile.string(), "rtp://127.0.0.1:" + std::to_string(port_)});
    if (!FfmpegProcess::start(arguments)) return false;
    // ffmpeg writes the SDP once its output has started; a short run may be over by then.
    const bool ready = process_.waitUntil([&] { return !(sdp_ = readFile(sdpFile)).empty(); }, 20) ||
                       (process_.exitCode() == 0 && !(sdp_ = readFile(sdpFile)).empty());
    // The SDP is read again after a clean exit, as it may have appeared after the last poll.
    if (!ready) {
        error_ = "ffmpeg did not start sending:\n" + log();
        stop();
    }
    return ready;
}

}  // namespace testsupport
