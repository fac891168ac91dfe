#include "testsupport/NullAudioSink.h"

#include <filesystem>
#include <fstream>

namespace testsupport {

bool NullAudioSink::available()
{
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
    std::filesystem::remove(socket());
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
    spec.environment = {"HOME=" + folder_.path().string(), "XDG_RUNTIME_DIR=" + folder_.path().string(),
                        "PULSE_RUNTIME_PATH=" + (folder_ / "runtime").string()};
    spec.logFile = folder_ / "pulseaudio.log";
    if (!process_.start(spec, error_)) return false;
    if (process_.waitUntil([&] { return log().find("Daemon startup complete") != std::string::npos; }, 15)) return true;
    error_ = "pulseaudio did not start: " + log();
    process_.stop();
    return false;
}

}  // namespace testsupport
