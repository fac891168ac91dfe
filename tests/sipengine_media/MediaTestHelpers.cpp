/*
 * Runs the sox command line tool to measure a recording or to write a test tone, and turns its
 * printed text and exit status into values a test can compare.
 */
#include "MediaTestHelpers.h"

#include <cmath>
#include <cstring>
#include <regex>

#include "testsupport/TestEnvironment.h"

namespace mediatest {

SoxStat soxStat(const std::filesystem::path& file, double trimStart, double trimLength)
{
    std::string command = "sox '" + file.string() + "' -n";
    if (trimLength > 0) command += " trim " + std::to_string(trimStart) + " " + std::to_string(trimLength);
    // sox prints its statistics on standard error, so they are joined to standard output for the
    // patterns below.
    command += " stat 2>&1";
    const auto result = testsupport::runCommand(command);
    SoxStat stat;
    stat.output = result.output;
    std::smatch m;
    if (std::regex_search(result.output, m, std::regex(R"(Rough\s+frequency:\s+(-?\d+))"))) stat.roughFrequency = std::stod(m[1]);
    if (std::regex_search(result.output, m, std::regex(R"(RMS\s+amplitude:\s+([0-9.eE+-]+))"))) {
        const double rms = std::stod(m[1]);
        // Zero has no logarithm, so silence is pinned at -200; an RMS of 0.1 gives 20 * log10(0.1)
        // = -20 dBFS.
        stat.rmsDbfs = rms > 0 ? 20 * std::log10(rms) : -200;
        // Set only once an RMS line was found, so exit status 0 without statistics still leaves ok
        // false.
        stat.ok = result.status == 0;
    }
    if (std::regex_search(result.output, m, std::regex(R"(Maximum\s+amplitude:\s+([0-9.eE+-]+))"))) stat.maxAmplitude = std::stod(m[1]);
    return stat;
}

bool soxGenerateTone(const std::filesystem::path& file, unsigned rate, unsigned freq, double seconds, double gainDb)
{
    const std::string command = "sox -n -r " + std::to_string(rate) + " -c 1 -b 16 '" + file.string() + "' synth " +
                                std::to_string(seconds) + " sine " + std::to_string(freq) + " gain " + std::to_string(gainDb) +
                                " 2>&1";
    return testsupport::runCommand(command).status == 0;
}

}  // namespace mediatest
