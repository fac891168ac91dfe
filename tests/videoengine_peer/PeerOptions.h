#pragma once
// The far side's command line: `rtp` runs one stream on loopback towards a
// given port, `sip` registers a user and calls an address or, without
// --call, answers the first call it gets (or --calls of them in turn; its camera a solid --colour when
// given, none with --no-camera; all at once with --room). Results go to
// standard error as "RESULT key=value ..." when the run ends (its time is
// up, or SIGINT/SIGTERM).

#include <string>

namespace peer {

struct Options {
    std::string mode;         // "rtp" or "sip"
    int remotePort = 0;       // rtp: where the stream sends
    int sendWidth = 0;        // rtp: camera size; 0 sends nothing
    int sendHeight = 0;
    int encodeWidth = 1280;   // the conference picture (twice the tile)
    int encodeHeight = 720;
    int fps = 15;
    std::string colour;       // a solid camera picture of this colour (0xRRGGBB) instead of the test pattern
    bool noCamera = false;    // sip: no camera at all (the call sends no pictures)
    int bitRate = 0;          // 0: the bridge's own rate
    double seconds = 10;
    bool softwareEncoder = false;
    // sip
    std::string user, password, domain, registrar, proxy;
    std::string call;         // the address to call once registered; empty: answer a call
    int videoLines = 2;       // the video lines of that call: main and slides, or main alone
    int calls = 1;            // answering: the calls taken one after another
    // A meeting room: every call is answered while the others run (up to
    // --calls of them), for --seconds; with --host it first calls that number
    // with the meeting --key as the conference number ("X-Join-Conf").
    bool room = false;
    std::string host, key;
};

bool parse(int argc, char** argv, Options& options, std::string& error);
// Set by the signal handlers; the runs poll it.
bool stopRequested();
void installStopHandlers();

}  // namespace peer
