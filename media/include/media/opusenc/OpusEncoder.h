#pragma once
// The Ogg Opus encoder as one function taking a command line: options, then
// the input file (WAV, AIFF/AIFC or raw PCM; "-" for standard input) and
// the output file ("-" for standard output). Diagnostics go to the error
// stream. Answers 0 on success and 1 on any failure, in which case no
// output file is left behind.

namespace lumoro::opusenc {

int opusEncoder(int argc, char** argv);

}  // namespace lumoro::opusenc
