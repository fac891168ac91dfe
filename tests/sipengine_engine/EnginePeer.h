#pragma once
// The second engine of the two-engine tests: tests/support's engine peer
// program, run with its own home folder (and so its own downloads), driven
// by command lines and heard through its event lines.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testsupport/LineProcess.h"
#include "testsupport/TestEnvironment.h"

namespace enginetest {

struct PeerEvent {
    std::string name;
    std::vector<std::string> params;  // eight texts
};

class EnginePeer {
public:
    bool start(const std::string& user, const std::string& password, const std::string& domain, int proxyPort,
               const std::string& display)
    {
        home_ = testsupport::sandboxHome() / ("peer-" + user);
        std::filesystem::create_directories(home_ / "Downloads");
        const std::vector<std::string> environment = {
            "HOME=" + home_.string(),
            "XDG_CONFIG_HOME=" + (home_ / ".config").string(),
            "XDG_DATA_HOME=" + (home_ / ".local/share").string(),
            "XDG_CACHE_HOME=" + (home_ / ".cache").string(),
            "XDG_DOWNLOAD_DIR=" + downloads().string(),
            "DISPLAY=" + display,
            // An address nothing listens on: with none, the bus library would
            // launch a session bus for the display and leave it running.
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home_ / "no-session-bus").string(),
        };
        if (!process_.start(LUMORO_BINARY_DIR "/tests/support/lumoro_engine_peer",
                            {user, password, domain, std::to_string(proxyPort)}, environment)) {
            return false;
        }
        return !process_.waitForLine([](const std::string& l) { return l == "READY"; }, 20).empty();
    }

    std::filesystem::path downloads() const { return home_ / "Downloads"; }
    // What the peer wrote on its standard output and error (the engine's log).
    std::string errorOutput() const { return process_.log(); }
    void stop() { process_.stop(); }

    // Sends a command; the value of its RESULT line (-1000 when none came).
    int command(const std::vector<std::string>& fields, double seconds = 10)
    {
        std::string line;
        for (const auto& f : fields) line += (line.empty() ? "" : "\t") + f;
        const size_t from = process_.lines().size();
        process_.send(line);
        const std::string prefix = "RESULT\t" + fields.front() + "\t";
        const std::string result =
            process_.waitForLine([&](const std::string& l) { return l.rfind(prefix, 0) == 0; }, seconds, from);
        return result.empty() ? -1000 : std::stoi(result.substr(prefix.size()));
    }

    // Lines seen so far: events before this mark are left out of later waits.
    size_t mark() const { return process_.lines().size(); }

    // The first event named `name` from `from` on for which `match` holds (any when null).
    bool waitForEvent(const std::string& name, PeerEvent* found = nullptr, double seconds = 10, size_t from = 0,
                      const std::function<bool(const PeerEvent&)>& match = {})
    {
        const std::string line = process_.waitForLine(
            [&](const std::string& l) {
                PeerEvent e;
                return parse(l, e) && e.name == name && (!match || match(e));
            },
            seconds, from);
        if (line.empty()) return false;
        if (found) parse(line, *found);
        return true;
    }

    std::vector<PeerEvent> events(const std::string& name, size_t from = 0) const
    {
        std::vector<PeerEvent> out;
        const auto lines = process_.lines();
        for (size_t i = from; i < lines.size(); ++i) {
            PeerEvent e;
            if (parse(lines[i], e) && e.name == name) out.push_back(e);
        }
        return out;
    }

private:
    static std::string unescaped(const std::string& text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                const char next = text[++i];
                out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
            } else {
                out += text[i];
            }
        }
        return out;
    }
    static bool parse(const std::string& line, PeerEvent& event)
    {
        if (line.rfind("EVENT\t", 0) != 0) return false;
        std::vector<std::string> fields;
        size_t start = 6;
        for (;;) {
            const size_t tab = line.find('\t', start);
            fields.push_back(unescaped(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (fields.empty()) return false;
        event.name = fields.front();
        event.params.assign(fields.begin() + 1, fields.end());
        event.params.resize(8);
        return true;
    }

    std::filesystem::path home_;
    mutable testsupport::LineProcess process_;
};

}  // namespace enginetest
