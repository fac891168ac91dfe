// Real typing on an X server of its own: key presses through xdotool, key
// sequences composed by Qt's input method, and text committed by an input
// method reach a kit text field intact.
//
// Every non-ASCII letter gets a key of its own (xmodmap) before the probe
// starts, on a server that keeps its keymap between clients, and the test
// waits until the server reports those keys, so xdotool never has to borrow
// a key for a letter (a borrowed key is given back at once, and a busy probe
// may read the keymap after that and lose the letter). The probe echoes its text after
// every edit; the test types one letter at a time and waits for the echo, and
// a letter that a loaded machine still loses is typed again (a stray one is
// taken back with BackSpace), so the result does not depend on timing.
//
// xdotool reads its text in the locale's encoding and refuses every
// non-ASCII letter in the C locale (what a machine with no locale set runs
// in), so it always runs in C.UTF-8, and a key it refuses fails the test at
// once with xdotool's own message instead of reading as a lost key.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/TestEnvironment.h"
#include "testsupport/Xvfb.h"

namespace {

bool onPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

std::string output(const std::string& command) {
    std::string text;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
        pclose(out);
    }
    return text;
}

// The letters typed that no key of the default map carries, each with a
// spare keycode of its own.
struct ExtraKey {
    int keycode;
    const char* keysyms;  // as xmodmap writes them
};
constexpr ExtraKey kExtraKeys[] = {
    {248, "ediaeresis Ediaeresis"}, {249, "udiaeresis Udiaeresis"}, {250, "U4F60"},
    {251, "U597D"},                 {252, "U4E16"},                 {253, "U754C"},
    {254, "Multi_key"},
};

// Maps the extra keys and waits until the server lists every one of them.
bool mapExtraKeys(const testsupport::Xvfb& server) {
    std::string command = server.env() + "xmodmap";
    for (const auto& key : kExtraKeys)
        command += " -e 'keycode " + std::to_string(key.keycode) + " = " + key.keysyms + "'";
    if (run(command) != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string map = output(server.env() + "xmodmap -pke 2>/dev/null");
        bool all = true;
        for (const auto& key : kExtraKeys) {
            const std::string first = std::string(key.keysyms).substr(0, std::string(key.keysyms).find(' '));
            const std::string line = "keycode " + std::to_string(key.keycode) + " = " + first;
            // xmodmap lists Unicode keysyms in lower case ("U4f60") or by value.
            bool found = map.find(line) != std::string::npos;
            if (!found && first[0] == 'U') {
                std::string lower = first;
                for (size_t i = 1; i < lower.size(); ++i) lower[i] = char(std::tolower(lower[i]));
                found = map.find("keycode " + std::to_string(key.keycode) + " = " + lower) != std::string::npos ||
                        map.find("keycode " + std::to_string(key.keycode) + " = 0x100" + lower.substr(1)) != std::string::npos;
            }
            all = all && found;
        }
        if (all) return true;
        usleep(100 * 1000);
    }
    return false;
}

// The probe window, read line by line with time limits.
class Probe {
public:
    // `probeEnv` goes to the probe only; xdotool runs on the display alone (in C.UTF-8).
    Probe(const testsupport::Xvfb& server, const std::string& composed, const std::string& probeEnv = "")
        : env_(server.env()) {
        // Bounded, so that a probe left waiting for keys cannot hold the test (pclose waits for it).
        std::string command = server.qtEnv() + probeEnv + "timeout -k 5 120 " LUMORO_TYPING_PROBE;
        if (!composed.empty()) command += " --compose '" + composed + "'";
        out_ = popen((command + " 2>/dev/null").c_str(), "r");
    }
    ~Probe() {
        if (out_) pclose(out_);
    }

    // The next line within `seconds`, without its newline; none on time-out or end.
    std::optional<std::string> line(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string l = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return l;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (!out_ || left.count() <= 0) return std::nullopt;
            pollfd fd{fileno(out_), POLLIN, 0};
            if (poll(&fd, 1, int(left.count())) <= 0) return std::nullopt;
            char chunk[512];
            const ssize_t n = read(fileno(out_), chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, size_t(n));
        }
    }

    // Text committed before the probe is ready is echoed ahead of "READY".
    bool waitReady() {
        while (const auto l = line(20)) {
            if (*l == "READY") return true;
            if (l->rfind("NOW ", 0) == 0) text_ = l->substr(4);
        }
        return false;
    }

    // Waits up to `seconds` for the field's text to change; answers whether it did.
    bool awaitChange(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        bool changed = false;
        while (true) {
            // After a change, take whatever else is already on its way.
            const double left = changed ? 0.15 : std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return changed;
            const auto l = line(left);
            if (!l) return changed;
            if (l->rfind("NOW ", 0) == 0) {
                text_ = l->substr(4);
                changed = true;
            }
        }
    }

    // Runs xdotool on the probe's display: its error, if it failed.
    std::optional<std::string> xdotool(const std::string& arguments) const {
        const auto result = testsupport::runCommand(env_ + "LC_ALL=C.UTF-8 timeout 30 xdotool " + arguments);
        if (result.status == 0) return std::nullopt;
        return "<xdotool " + arguments + " failed (exit " + std::to_string(result.status) + "): " + result.output + ">";
    }

    // Gives the probe the keyboard focus; whether it took it shows in what arrives.
    std::optional<std::string> focus() const { return xdotool("search --sync --name TypingProbe windowfocus --sync"); }

    // Presses Return (again, if it was lost) until the probe reports its text.
    std::string finish() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (const auto error = xdotool("key Return")) return *error;
            while (auto l = line(3)) {
                if (l->rfind("TEXT ", 0) == 0) return l->substr(5);
            }
        }
        return "<no text>";
    }

    const std::string& text() const { return text_; }

private:
    std::string env_;
    FILE* out_ = nullptr;
    std::string buffer_;
    std::string text_;
};

// The UTF-8 characters of `text`.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> result;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        result.push_back(text.substr(i, n));
        i += n;
    }
    return result;
}

// One character to type and the xdotool arguments that type it.
struct Stroke {
    std::string character;
    std::string xdotool;
};

std::vector<Stroke> typedStrokes(const std::string& text) {
    std::vector<Stroke> strokes;
    for (const std::string& c : characters(text)) strokes.push_back({c, "type --delay 0 '" + c + "'"});
    return strokes;
}

// Types the strokes one at a time, each confirmed by the probe's echo.
// Answers what the field held when Return ended the input.
std::string typeIntoProbe(Probe& probe, const std::vector<Stroke>& strokes, int* retries) {
    if (!probe.waitReady()) return "<probe not ready>";
    if (const auto error = probe.focus()) return *error;
    std::string typed;
    for (const Stroke& stroke : strokes) {
        const std::string want = typed + stroke.character;
        for (int attempt = 0; probe.text() != want; ++attempt) {
            if (attempt == 8) return "<lost \"" + stroke.character + "\" after \"" + probe.text() + "\">";
            if (attempt > 0) ++*retries;
            std::optional<std::string> error;
            if (probe.text() == typed) {
                error = probe.xdotool(stroke.xdotool);
            } else if (probe.text().size() > typed.size()) {
                error = probe.xdotool("key BackSpace");  // a wrong or doubled letter
            } else {
                return "<field lost text: \"" + probe.text() + "\">";
            }
            if (error) return *error;
            probe.awaitChange(5);
        }
        typed = want;
    }
    return probe.finish();
}

std::string typeIntoProbe(const testsupport::Xvfb& server, const std::string& text, int* retries) {
    Probe probe(server, "");
    return typeIntoProbe(probe, typedStrokes(text), retries);
}

// Key sequences composed by Qt's own input method on X (the compose input
// context), with a compose table of the locale's sequences plus a few for
// Chinese characters: the text reaches the field as input-method commits.
std::string composeKeysIntoProbe(const testsupport::Xvfb& server, int* retries) {
    testsupport::TempDir dir;
    const std::filesystem::path table = dir / "Compose";
    {
        std::ofstream out(table);
        out << "include \"%L\"\n"
            << "<Multi_key> <n> <i> : \"你\"\n"
            << "<Multi_key> <h> <a> <o> : \"好\"\n";
    }
    Probe probe(server, "", "QT_IM_MODULE=compose LC_ALL=C.UTF-8 XCOMPOSEFILE='" + table.string() + "' ");
    const std::vector<Stroke> strokes = {
        {"Z", "type --delay 0 'Z'"},  {"o", "type --delay 0 'o'"},
        {"ë", "key Multi_key quotedbl e"}, {"你", "key Multi_key n i"}, {"好", "key Multi_key h a o"},
        {"ü", "key Multi_key quotedbl u"},
    };
    return typeIntoProbe(probe, strokes, retries);
}

// The probe commits `composed` through Qt's input-method event; Return ends it.
std::string composeIntoProbe(const testsupport::Xvfb& server, const std::string& composed) {
    Probe probe(server, composed);
    if (!probe.waitReady()) return "<probe not ready>";
    if (const auto error = probe.focus()) return *error;
    return probe.finish();
}

}  // namespace

TEST(XvfbTyping, NonAsciiKeysAndInputMethodTextReachTheField) {
    if (!testsupport::Xvfb::available() || !onPath("xdotool") || !onPath("xmodmap"))
        GTEST_SKIP() << "Xvfb, xdotool or xmodmap is not installed";
    testsupport::Xvfb server;
    ASSERT_TRUE(server.start(640, 480)) << server.error();
    ASSERT_TRUE(mapExtraKeys(server)) << "the extra keys never showed in the keymap";

    int retries = 0;
    EXPECT_EQ(typeIntoProbe(server, "Zoë Müller", &retries), "Zoë Müller");
    EXPECT_EQ(typeIntoProbe(server, "你好世界", &retries), "你好世界");
    EXPECT_EQ(composeKeysIntoProbe(server, &retries), "Zoë你好ü");
    if (retries > 0) std::printf("typing needed %d repeated keys\n", retries);
    EXPECT_EQ(composeIntoProbe(server, "你好世界"), "你好世界");
}
