/*
 * Starts a peer program and learns its state by searching the text of its log. The queries pick
 * lines by their first word, such as READY, RESULT or DATA, and split them into key=value fields.
 * They fetch the log again on each call, so answers can change while the peer runs.
 */
#include "testsupport/VideoEnginePeer.h"

#include <sstream>

namespace testsupport {
namespace {

// "RESULT frames=30 note=a=b" gives frames as 30 and note as a=b. Words without an equals sign are
// skipped, and a repeated key keeps its last value.
std::map<std::string, std::string> fieldsOf(const std::string& line)
{
    std::map<std::string, std::string> out;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        const auto eq = word.find('=');
        if (eq != std::string::npos) out[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return out;
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& head)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(head, 0) == 0) out.push_back(line);
    }
    return out;
}

}  // namespace

bool VideoEnginePeer::start(const std::vector<std::string>& arguments)
{
    testsupport::ProcessSpec spec;
    spec.argv = {program_.string()};
    spec.argv.insert(spec.argv.end(), arguments.begin(), arguments.end());
    spec.logFile = folder_ / "videoengine_peer.log";
    return process_.start(spec, error_);
}

int VideoEnginePeer::waitForPort(double seconds)
{
    // 0 stands for no port, here when the line does not appear in time.
    if (!waitForLog("READY port=", seconds)) return 0;
    const auto lines = linesStartingWith(log(), "READY");
    return lines.empty() ? 0 : std::stoi(fieldsOf(lines.back())["port"]);
}

std::map<std::string, long long> VideoEnginePeer::result() const
{
    std::map<std::string, long long> out;
    const auto lines = linesStartingWith(log(), "RESULT");
    if (lines.empty()) return out;
    // Values of a RESULT line must be whole numbers, since stoll throws on other text.
    for (const auto& [key, value] : fieldsOf(lines.back())) out[key] = std::stoll(value);
    return out;
}

long long VideoEnginePeer::lastValue(const std::string& head, const std::string& key) const
{
    // The added space makes the head match as a whole word, so "STAT" does not pick up "STATS
    // n=1". A missing line or key gives 0, the same as a real zero.
    const auto lines = linesStartingWith(log(), head + " ");
    if (lines.empty()) return 0;
    const auto fields = fieldsOf(lines.back());
    const auto it = fields.find(key);
    return it == fields.end() ? 0 : std::stoll(it->second);
}

std::vector<std::map<std::string, std::string>> VideoEnginePeer::dataLines() const
{
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& line : linesStartingWith(log(), "DATA")) out.push_back(fieldsOf(line));
    return out;
}

}  // namespace testsupport
