// The Ogg Opus encoder as a command: "lumoro_opusenc [options] in.wav out.opus".
#include "media/opusenc/OpusEncoder.h"

int main(int argc, char** argv) { return lumoro::opusenc::opusEncoder(argc, argv); }
