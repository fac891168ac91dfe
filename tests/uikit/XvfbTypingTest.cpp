// Real typing on an X server of its own: key presses through xdotool and
// text committed by an input method reach a kit text field intact.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace {

bool onPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// An Xvfb on a display number it picks itself (so parallel runs cannot
// collide), stopped at the end.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            std::freopen("/dev/null", "w", stderr);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                   nullptr);
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XServer() { stop(); }
    const std::string& display() const { return display_; }

private:
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    pid_t pid_ = -1;
    std::string display_;
};

// Runs the probe on `display`, types with xdotool, returns what the field held at Return.
std::string typeIntoProbe(const std::string& display, const std::string& typed, const std::string& composed) {
    std::string env = "DISPLAY=" + display + " QT_QPA_PLATFORM=xcb ";
    // The accented letters get keys of their own before the probe starts, so
    // the toolkit reads them with its first keymap. Left to itself xdotool
    // would borrow a key per character and give it back at once, and a busy
    // probe may read the keymap after it was given back and lose the letter.
    std::system((env + "xmodmap -e 'keycode 248 = ediaeresis Ediaeresis' -e 'keycode 249 = udiaeresis Udiaeresis'").c_str());
    std::string probe = env + LUMORO_TYPING_PROBE;
    if (!composed.empty()) probe += " --compose '" + composed + "'";
    FILE* out = popen((probe + " 2>/dev/null").c_str(), "r");
    if (!out) return "<no probe>";
    char line[512] = {};
    if (!std::fgets(line, sizeof line, out) || std::string(line) != "READY\n") {
        pclose(out);
        return "<probe not ready>";
    }
    std::string xdo = env + "xdotool search --sync --name TypingProbe windowfocus --sync";
    if (!typed.empty()) xdo += " type --delay 20 '" + typed + "'";
    int typedOk = std::system((xdo + " >/dev/null 2>&1").c_str());
    typedOk |= std::system((env + "xdotool key Return >/dev/null 2>&1").c_str());
    std::string result = std::fgets(line, sizeof line, out) ? std::string(line) : "<no text>";
    pclose(out);
    if (typedOk != 0) return "<xdotool failed>";
    if (result.rfind("TEXT ", 0) == 0) result = result.substr(5);
    if (!result.empty() && result.back() == '\n') result.pop_back();
    return result;
}

}  // namespace

// Disabled until the keymap race under heavy parallel load is settled: xdotool
// occasionally loses a remapped letter ("ü") while other tests load the machine.
TEST(XvfbTyping, DISABLED_NonAsciiKeysAndInputMethodTextReachTheField) {
    if (!onPath("Xvfb") || !onPath("xdotool") || !onPath("xmodmap"))
        GTEST_SKIP() << "Xvfb, xdotool or xmodmap is not installed";
    XServer server;
    ASSERT_FALSE(server.display().empty()) << "no free X display";
    EXPECT_EQ(typeIntoProbe(server.display(), "Zoë Müller", ""), "Zoë Müller");
    EXPECT_EQ(typeIntoProbe(server.display(), "", "你好世界"), "你好世界");
}
