/*
 * Turns the command line into an Options value and keeps the stop flag that the runs poll. Parsing
 * goes through the arguments once, then checks what the chosen mode requires, so options may come
 * in any order. The signal handler does no more than set the flag; a run notices it at its next
 * poll and ends in its own time.
 */
#include "PeerOptions.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace peer {
namespace {

// A handler may interrupt the program anywhere, and volatile sig_atomic_t is the type the language
// lets it write.
volatile std::sig_atomic_t stopFlag = 0;

void onSignal(int) { stopFlag = 1; }

// Accepts "1280x720"; "1280" alone or a zero side is refused. The outputs may already be changed
// when it returns false.
bool sizeOf(const std::string& text, int& width, int& height)
{
    return std::sscanf(text.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
}

}  // namespace

// The caller passes error in empty, since the result is simply whether it still is. Options not
// given keep their defaults.
bool parse(int argc, char** argv, Options& o, std::string& error)
{
    if (argc < 2) {
        error = "usage: videoengine_peer rtp|sip [options]";
        return false;
    }
    o.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string key = argv[i];
        // Options without a value must be listed here as well as below, or one standing last would
        // be reported as missing its value.
        const bool flag = key == "--software-encoder" || key == "--no-camera" || key == "--room";
        if (i + 1 >= argc && !flag) {
            error = "missing value of " + key;
            return false;
        }
        if (key == "--software-encoder") o.softwareEncoder = true;
        else if (key == "--no-camera") o.noCamera = true;
        else if (key == "--room") o.room = true;
        else if (key == "--host") o.host = argv[++i];
        else if (key == "--key") o.key = argv[++i];
        else if (key == "--remote-port") o.remotePort = std::atoi(argv[++i]);
        else if (key == "--send") {
            if (!sizeOf(argv[++i], o.sendWidth, o.sendHeight)) {
                error = "bad size";
                return false;
            }
        } else if (key == "--encode") {
            if (!sizeOf(argv[++i], o.encodeWidth, o.encodeHeight)) {
                error = "bad size";
                return false;
            }
        } else if (key == "--fps") o.fps = std::atoi(argv[++i]);
        else if (key == "--colour") o.colour = argv[++i];
        else if (key == "--bit-rate") o.bitRate = std::atoi(argv[++i]);
        else if (key == "--seconds") o.seconds = std::atof(argv[++i]);
        else if (key == "--user") o.user = argv[++i];
        else if (key == "--password") o.password = argv[++i];
        else if (key == "--domain") o.domain = argv[++i];
        else if (key == "--registrar") o.registrar = argv[++i];
        else if (key == "--proxy") o.proxy = argv[++i];
        else if (key == "--call") o.call = argv[++i];
        else if (key == "--video-lines") o.videoLines = std::atoi(argv[++i]);
        else if (key == "--calls") o.calls = std::atoi(argv[++i]);
        else {
            error = "unknown option " + key;
            return false;
        }
    }
    // atoi gives 0 for text that isn't a number, so such a port is refused here too.
    if (o.mode == "rtp" && o.remotePort <= 0) error = "rtp needs --remote-port";
    if (o.mode == "sip" && (o.user.empty() || o.registrar.empty()))
        error = "sip needs --user and --registrar";
    if (o.mode != "rtp" && o.mode != "sip") error = "unknown mode " + o.mode;
    return error.empty();
}

bool stopRequested() { return stopFlag != 0; }

void installStopHandlers()
{
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

}  // namespace peer
