// videoengine_bench: the conference video engine between two processes on
// loopback at 720p15 (the far side is videoengine_peer sending its virtual
// camera through the hardware-encoding bridge; this side receives through a
// loss relay). Each figure is printed beside a reference from the same run:
//
// 1. notice to resend: from a loss notice passing the relay to the resent
//    packet passing it, median and p99, beside one datagram's hop on loopback;
// 2. pictures decoded with 2 % of the video packets lost, beside the same
//    run without loss, and the key-frame requests it took;
// 3. CPU of the receive thread per stream, beside the plain stream's;
// 4. an idle call's video threads, beside the plain stream's.

#include <dirent.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "benchsupport/Report.h"
#include "sipengine/media/UdpSocket.h"
#include "sipengine/video/VideoStream.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/LossRelay.h"
#include "videoengine/ConferenceStream.h"
#include "videoengine/LossNotice.h"
#include "videoengine/RtpWire.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// CPU seconds of this process's threads by name (the scheduler's nanosecond run times).
std::map<std::string, double> threadCpu()
{
    // Values are keyed by thread name, so threads sharing a name are added together. A thread that
    // has ended is no longer listed, which is why callers must sample while the threads they
    // measure still run.
    std::map<std::string, double> out;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return out;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const std::string base = std::string("/proc/self/task/") + e->d_name;
        std::string name;
        std::getline(std::ifstream(base + "/comm"), name);
        double runNs = 0;
        // The first field of schedstat is the time spent running, in nanoseconds. If the file
        // cannot be read, runNs stays 0 and the thread adds nothing.
        std::ifstream(base + "/schedstat") >> runNs;
        out[name] += runNs / 1e9;
    }
    closedir(dir);
    return out;
}

// Takes the vector by value, so sorting leaves the caller's samples in their order. The index is p
// times the count, cut to a whole number and capped at the last element: 50 samples at 0.99 give
// 49, the largest, and 2000 at 0.5 give 1000. No samples give 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The callbacks set in open() capture this object's address, so a Receiver must stay where it is
// while its stream runs. The counters are atomic so that runOnce can read them without a lock
// before the stream is stopped.
struct Receiver {
    std::shared_ptr<media::RtpSession> rtp;
    std::shared_ptr<video::VideoStream> stream;
    std::atomic<int> pictures{0};
    std::atomic<int> keyRequests{0};

    bool open(uint16_t relayPort, bool conference)
    {
        rtp = std::make_shared<media::RtpSession>();
        std::string error;
        if (!rtp->open("127.0.0.1", 0, 0, error)) return false;
        // The second address is the next port up, following the RTP custom of carrying control
        // packets beside the media.
        rtp->setRemote({"127.0.0.1", relayPort}, {"127.0.0.1", uint16_t(relayPort + 1)});
        video::VideoStreamConfig config;
        config.send = false;
        config.encoder = {1280, 720, 600000, 120, 15};
        config.decodeWidth = 1280;
        config.decodeHeight = 720;
        if (conference) stream = videoengine::ConferenceStream::create(config, rtp, error);
        else stream = video::VideoStream::createPlain(config, rtp, error);
        if (!stream) {
            std::fprintf(stderr, "receiver: %s\n", error.c_str());
            return false;
        }
        // Both callbacks are set before the stream starts, so the first picture and the first
        // key-frame request are counted too.
        stream->setPictureTap([this](const video::VideoFrame&) { ++pictures; });
        stream->setKeyFrameRequester([this] { ++keyRequests; });
        rtp->start();
        stream->start();
        return true;
    }
    void close()
    {
        if (stream) stream->stop();
        if (rtp) rtp->stop();
        stream.reset();
    }
};

// A run that fails early returns these defaults, so its sent count is 0 and main reports a share
// of 0.
struct Run {
    long long sent = 0;
    int pictures = 0;
    int keyRequests = 0;
    double receiveCpuPercent = 0;
    double videoThreadsPercent = 0;
    std::vector<double> resendMs;
};

// Reads a whole number from the last RESULT line, or -1 when the line or the key is absent. The
// search includes the space before the key, so a key that merely ends in the same letters does not
// match. In "RESULT frames=300" the match is at 6, and 6 + 6 + 2 = 14 is where "300" begins.
long long resultValue(const std::string& output, const std::string& key)
{
    const auto at = output.rfind("RESULT ");
    if (at == std::string::npos) return -1;
    const auto k = output.find(" " + key + "=", at);
    return k == std::string::npos ? -1 : std::atoll(output.c_str() + k + key.size() + 2);
}

// One run: the far side sends (or idles) for `seconds`; this side receives through the relay.
Run runOnce(bool conference, double loss, bool sending, double seconds)
{
    Run run;
    testsupport::LossRelay relay;
    if (!relay.start()) return run;
    // Guards seen, asked and run.resendMs, which the three relay callbacks share.
    std::mutex lock;
    std::set<uint16_t> seen;
    std::map<uint16_t, Clock::time_point> asked;
    relay.setLossFromA(loss, 2024, [&](const uint8_t* d, size_t n) {
        // Twelve bytes is the fixed RTP header. The mask drops the marker bit from the second
        // byte, leaving the payload type, so only type 97 can be dropped.
        if (n < 12 || (d[1] & 0x7f) != 97) return false;
        std::lock_guard guard(lock);
        // The insert fails for a sequence number already seen, so a resent packet answers false.
        // Without this a lost resend would be timed up to a later one and stretch the measured
        // delay.
        return seen.insert(videoengine::readU16(d + 2)).second;  // first sendings only
    });
    relay.setWatchFromB([&](const uint8_t* d, size_t n) {
        const auto notice = videoengine::acceptedLossNotice(d, n);
        if (!notice) return;
        std::lock_guard guard(lock);
        // The counter is wider than 16 bits, so a range ending at 65535 still ends the loop.
        // emplace keeps an existing time, so a repeated notice does not restart the clock and the
        // delay counts from the first request.
        for (uint32_t s = notice->first; s <= notice->last; ++s) asked.emplace(uint16_t(s), Clock::now());
    });
    relay.setWatchFromA([&](const uint8_t* d, size_t n) {
        if (n < 12 || (d[1] & 0x7f) != 97) return;
        std::lock_guard guard(lock);
        const auto it = asked.find(videoengine::readU16(d + 2));
        if (it == asked.end()) return;
        run.resendMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - it->second).count());
        // Forgetting the number means a duplicate resend is not timed twice, and a later notice
        // for it starts afresh.
        asked.erase(it);
    });
    Receiver receiver;
    if (!receiver.open(relay.bPort(), conference)) return run;
    // The receiver binds to port 0, so its real port is known only after open() has succeeded.
    relay.setB(receiver.rtp->localRtp().port);
    testsupport::TempDir folder;
    testsupport::ChildProcess peer;
    std::vector<std::string> args = {LUMORO_VIDEOENGINE_PEER, "rtp", "--remote-port", std::to_string(relay.aPort()),
                                     "--seconds", std::to_string(seconds)};
    // Without these arguments the far side runs for the same time but is not told to send, which
    // gives the idle call.
    if (sending) args.insert(args.end(), {"--send", "1280x720", "--encode", "1280x720", "--fps", "15"});
    std::string error;
    const auto started = [&] { return peer.log().find("READY port=") != std::string::npos; };
    if (!peer.start({.argv = args, .logFile = folder / "videoengine_peer.log"}, error) || !peer.waitUntil(started, 20)) {
        std::fprintf(stderr, "peer did not start: %s %s\n", error.c_str(), peer.log().c_str());
        return run;
    }
    const std::string ready = peer.log();
    // The 11 skipped characters are the length of "READY port=", and atoi stops at the first
    // character that is no digit.
    relay.setA(uint16_t(std::atoi(ready.c_str() + ready.find("READY port=") + 11)));
    // Sampled once the peer is ready, so the receiver's set-up and the wait for the peer are left
    // out of the CPU figures.
    const auto before = threadCpu();
    const auto start = Clock::now();
    peer.waitForExit(seconds + 30);
    const double wall = msSince(start) / 1000.0;
    const auto after = threadCpu();
    // Lets pictures still in the decoder be counted. It comes after the second sample, so the
    // pause changes neither the CPU time nor the wall time.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // A thread absent from the second sample counts as 0, and one that appeared between the
    // samples counts from 0.
    auto delta = [&](const std::string& name) { return after.count(name) ? after.at(name) - (before.count(name) ? before.at(name) : 0) : 0; };
    // Percent of one core: 0.4 s of CPU over 20 s of wall time gives 2.
    run.receiveCpuPercent = 100.0 * delta("rtprecv") / wall;
    if (std::getenv("LUMORO_BENCH_THREADS"))
        std::fprintf(stderr, "threads over %.1f s: rtprecv %.4f s, viddecode %.4f s, viddelivery %.4f s\n", wall,
                     delta("rtprecv"), delta("viddecode"), delta("viddelivery"));
    run.videoThreadsPercent = 100.0 * (delta("rtprecv") + delta("viddecode") + delta("viddelivery")) / wall;
    run.sent = resultValue(peer.log(), "frames");
    run.pictures = receiver.pictures;
    run.keyRequests = receiver.keyRequests;
    receiver.close();
    relay.stop();
    return run;
}

// One datagram from one loopback socket to another, median over 2000.
double loopbackHopMs()
{
    media::UdpSocket a, b;
    std::string error;
    a.bind("127.0.0.1", 0, error);
    b.bind("127.0.0.1", 0, error);
    std::vector<double> hops;
    uint8_t data[200] = {};
    uint8_t buffer[256];
    // Sending and receiving take turns on this one thread, so a sample covers both calls but not
    // the waking of another thread.
    for (int i = 0; i < 2000; ++i) {
        const auto t = Clock::now();
        a.sendTo(b.localAddress(), data, sizeof data);
        media::NetAddress from;
        b.receive(buffer, sizeof buffer, from, 1000);
        hops.push_back(msSince(t));
    }
    return percentile(hops, 0.5);
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    const double hop = loopbackHopMs();

    const Run lossy = runOnce(true, 0.02, true, seconds);
    // The reference runs last half as long, so main compares shares and percentages, not counts.
    const Run clean = runOnce(true, 0.0, true, seconds / 2);
    const Run plain = runOnce(false, 0.0, true, seconds / 2);
    const Run idle = runOnce(true, 0.0, false, 5);
    const Run plainIdle = runOnce(false, 0.0, false, 5);

    // The test also covers the -1 of a missing result. With 300 frames sent and 297 pictures
    // decoded the share is 99.
    const double lossyShare = lossy.sent > 0 ? 100.0 * lossy.pictures / double(lossy.sent) : 0;
    const double cleanShare = clean.sent > 0 ? 100.0 * clean.pictures / double(clean.sent) : 0;
    std::printf("%zu resends; %d of %lld pictures decoded at 2 %% loss, %d key-frame requests\n",
                lossy.resendMs.size(), lossy.pictures, lossy.sent, lossy.keyRequests);
    using benchsupport::report;
    report({"videoengine.notice_to_resend_median", percentile(lossy.resendMs, 0.5), "ms", hop,
            "one datagram's hop on loopback", benchsupport::valueBelow(5)});
    report({"videoengine.notice_to_resend_p99", percentile(lossy.resendMs, 0.99), "ms", hop,
            "one datagram's hop on loopback", benchsupport::valueBelow(5)});
    report({"videoengine.pictures_decoded_at_2pct_loss", lossyShare, "%", cleanShare, "the same without loss",
            benchsupport::valueAtLeast(98)});
    // Uses the run without loss, so the work of recovering packets does not enter the comparison
    // with the plain stream.
    report({"videoengine.receive_thread_cpu_per_stream", clean.receiveCpuPercent, "% of a core",
            plain.receiveCpuPercent, "the plain stream's receive thread", benchsupport::valueBelow(5)});
    report({"videoengine.idle_call_video_threads_cpu", idle.videoThreadsPercent, "% of a core",
            plainIdle.videoThreadsPercent, "the plain stream's threads, idle", benchsupport::valueBelow(1)});
    // The exit code is 0 whatever the figures are, so a caller has to read the report lines.
    return 0;
}
