/*
 * Runs a PulseAudio server of its own whose output is a null sink, so sound can be tested on a
 * machine without audio hardware. Programs reach it through the variables from environment().
 * recordMonitor() has parec write what is played into a raw file, and loudSamples() counts the
 * samples in such a file that exceed a level, so the two must agree on the sample format.
 */
#include "testsupport/NullAudioSink.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace testsupport {

bool NullAudioSink::available()
{
    // The second condition is the ALSA set-up for PulseAudio, through which programs that play
    // over ALSA reach the server.
    return !ChildProcess::find("pulseaudio").empty() &&
           std::filesystem::exists("/usr/share/alsa/alsa.conf.d/pulse.conf");
}

bool NullAudioSink::start()
{
    return launch("pulseaudio", available(), [this] { return launchOnce(); });
}

std::vector<std::string> NullAudioSink::environment() const { return {"PULSE_SERVER=unix:" + socket()}; }

bool NullAudioSink::launchOnce()
{
    // Clears away a socket left by an earlier launch, so the path is free for the new server.
    std::filesystem::remove(socket());
    // The sink throws its sound away, but its monitor source, null.monitor, carries the same
    // sound. That is what recordMonitor() reads and what clients get as their default microphone.
    std::ofstream(folder_ / "sink.pa") << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket()
                                       << "\n"
                                          "load-module module-null-sink sink_name=null\n"
                                          "set-default-sink null\n"
                                          "set-default-source null.monitor\n";
    ProcessSpec spec;
    // Root may run a user's server: it warns and goes on. No idle exit, no
    // shared memory between the processes, nothing read from the machine's set-up.
    spec.argv = {"pulseaudio", "-n", "-F", (folder_ / "sink.pa").string(), "--daemonize=no", "--exit-idle-time=-1",
                 "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr", "--log-level=info"};
    // Home and runtime folders point into the instance's folder, which keeps this server apart
    // from one the user already runs.
    spec.environment = {"HOME=" + folder_.path().string(), "XDG_RUNTIME_DIR=" + folder_.path().string(),
                        "PULSE_RUNTIME_PATH=" + (folder_ / "runtime").string()};
    spec.logFile = folder_ / "pulseaudio.log";
    if (!process_.start(spec, error_)) return false;
    if (process_.waitUntil([&] { return log().find("Daemon startup complete") != std::string::npos; }, 15)) return true;
    error_ = "pulseaudio did not start: " + log();
    process_.stop();
    return false;
}

// The file gets 16-bit mono samples at 16000 a second, so one second takes 32000 bytes.
bool NullAudioSink::recordMonitor(const std::filesystem::path& file, std::string& error)
{
    ProcessSpec spec;
    spec.argv = {"parec", "-d", "null.monitor", "--raw", "--format=s16le", "--rate=16000", "--channels=1",
                 "--latency-msec=10", file.string()};
    spec.environment = environment();
    spec.logFile = folder_ / "parec.log";
    if (!monitor_.start(spec, error)) return false;
    // Recording once the monitor's stream is there.
    const std::string list = "PULSE_SERVER=unix:" + socket() + " pactl list short source-outputs 2>/dev/null";
    // A source output is a recording stream on the server; as soon as one is listed, parec is
    // taken to be recording.
    if (monitor_.waitUntil([&] { return !runCommand(list).output.empty(); }, 10)) return true;
    error = "parec did not start recording: " + readFile(folder_ / "parec.log");
    return false;
}

// pactl prints one line per playing stream, so line ends are counted. -1 means the server could
// not be asked, 0 that nothing plays.
int NullAudioSink::playingStreams() const
{
    const CommandResult listed = runCommand("PULSE_SERVER=unix:" + socket() + " pactl list short sink-inputs 2>/dev/null");
    if (listed.status != 0) return -1;
    int count = 0;
    for (char c : listed.output) count += c == '\n' ? 1 : 0;
    return count;
}

size_t NullAudioSink::loudSamples(const std::filesystem::path& file, size_t from, int above)
{
    const std::string bytes = readFile(file);
    size_t loud = 0;
    // from is an offset in bytes, rounded down to a whole sample: 5 becomes 4. An odd byte at the
    // end of the file is left out.
    for (size_t at = from & ~size_t(1); at + 1 < bytes.size(); at += 2) {
        // Low byte first: 0x34 followed by 0x12 gives 0x1234. The casts to uint8_t stop a byte of
        // 0x80 or more from spreading its sign over the upper bits.
        const int16_t sample = int16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
        loud += std::abs(sample) > above ? 1 : 0;
    }
    return loud;
}

}  // namespace testsupport
