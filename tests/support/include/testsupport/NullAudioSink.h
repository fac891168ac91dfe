#pragma once
// A PulseAudio server of its own with one null sink as its default output
// and the sink's monitor as its default input, on a private socket: a
// program given environment() plays into the sink through ALSA's default
// device (the pulse plugin makes itself ALSA's default while a server
// answers), as on a desktop, and nothing reaches a speaker.
//
//   testsupport::NullAudioSink sink;
//   ASSERT_TRUE(sink.start()) << sink.error();
//   spec.environment = sink.environment();
//   sink.recordMonitor(dir / "heard.raw", error);  // what the sink plays, 16 kHz mono s16le
//   sink.playingStreams();                          // streams now open on the sink

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/Peer.h"

namespace testsupport {

class NullAudioSink : public Peer {
public:
    // True when pulseaudio and its ALSA plugin are installed.
    static bool available();

    bool start();
    // "PULSE_SERVER=unix:<socket>" for the programs that play into the sink.
    std::vector<std::string> environment() const;
    std::string socket() const { return (folder_ / "native").string(); }

    // Records the sink's monitor into `file` (raw 16-bit mono at 16 kHz)
    // until the sink stops; the monitor's own stream does not count below.
    bool recordMonitor(const std::filesystem::path& file, std::string& error);
    // The playback streams open on the sink; -1 when the server does not answer.
    int playingStreams() const;
    // How many samples of a raw recording (as `recordMonitor` makes) past
    // byte `from` are louder than `above`.
    static size_t loudSamples(const std::filesystem::path& file, size_t from = 0, int above = 1000);

private:
    bool launchOnce();

    ChildProcess monitor_;
};

}  // namespace testsupport
