/*
 * Runs baresip as a SIP phone that a test drives over a local control port. start() writes the
 * tone the phone plays and passes launchOnce() to the launcher; launchOnce() picks ports, writes
 * the configuration and waits until the phone answers on them. After that command() sends one JSON
 * request per connection and picks its reply out of the event stream by token.
 */
#include "testsupport/Baresip.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/core/Value.h"
#include "testsupport/FreePorts.h"
#include "testsupport/Probes.h"

namespace testsupport {

namespace {

const char* const kModuleFolder = "/usr/lib/baresip/modules";

// A 440 Hz tone in 16-bit PCM. Its file source plays only at the codec's own
// rate and channel count, and does not loop: at the file's end the agent
// hangs the call up ("audio error ... end of file"), so the tone outlasts
// any call a test holds.
constexpr uint32_t kToneSeconds = 120;

// Writes a WAV header and then the samples. At 8000 Hz mono, 120 seconds make 960000 frames and
// 1920000 data bytes.
void writeTone(const std::filesystem::path& file, uint32_t rate, uint16_t channels) {
    const uint32_t frames = rate * kToneSeconds, bytes = frames * channels * 2;
    std::ofstream out(file, std::ios::binary);
    auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's head make 36, plus the samples.
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(channels);
    put32(rate);
    // Bytes per second, then bytes per frame: 192000 and 4 for 48000 Hz stereo.
    put32(rate * channels * 2);
    put16(uint16_t(channels * 2));
    put16(16);
    out.write("data", 4);
    put32(bytes);
    // One second, written over and over: 440 Hz fits a second exactly.
    std::vector<int16_t> second(size_t(rate) * channels);
    for (uint32_t i = 0; i < rate; ++i) {
        const auto sample = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate));
        for (uint16_t c = 0; c < channels; ++c) second[size_t(i) * channels + c] = sample;
    }
    for (uint32_t s = 0; s < kToneSeconds; ++s)
        out.write(reinterpret_cast<const char*>(second.data()), std::streamsize(second.size() * sizeof(int16_t)));
}

// Frames a message by its length in bytes: "abc" becomes "3:abc,".
std::string netstring(const std::string& text) { return std::to_string(text.size()) + ":" + text + ","; }

// The reply carrying `token` among the netstrings the agent sent (events come in between).
std::optional<std::string> replyWithToken(const std::string& stream, const std::string& token) {
    size_t at = 0;
    while (at < stream.size()) {
        const size_t colon = stream.find(':', at);
        if (colon == std::string::npos) break;
        const size_t length = std::strtoul(stream.c_str() + at, nullptr, 10);
        // Stops at a message whose closing comma has not arrived. In "3:abc" the colon is at 1 and
        // 1 + 1 + 3 reaches the size 5; with the comma the size is 6 and the message is read.
        if (colon + 1 + length >= stream.size()) break;
        const plat::Value message = plat::readJson(stream.substr(colon + 1, length)).value_or(plat::Value::value_t::discarded);
        // Steps over the colon, the text and the comma: from 1 with length 3 to 6, where the next
        // length begins.
        at = colon + length + 2;
        if (message.is_object() && message.value("response", false) && message.value("token", "") == token) {
            // A refused command gives nothing, just like a missing reply; an accepted one without
            // data gives an empty string.
            if (!message.value("ok", false)) return std::nullopt;
            return message.value("data", "");
        }
    }
    return std::nullopt;
}

}  // namespace

// The control module is checked too, since command() and the readiness test depend on it.
bool Baresip::available() {
    return !ChildProcess::find("baresip").empty() &&
           std::filesystem::exists(std::filesystem::path(kModuleFolder) / "ctrl_tcp.so");
}

std::string Baresip::uri() const { return "sip:" + options_.user + "@127.0.0.1:" + std::to_string(sipPort_); }

bool Baresip::start() {
    if (running()) return true;
    const std::string first = options_.codecModules.empty() ? "g711" : options_.codecModules.front();
    // Only the first codec listed decides the tone's format; an empty list counts as g711.
    if (first == "opus") writeTone(folder_ / "tone.wav", 48000, 2);
    else writeTone(folder_ / "tone.wav", first == "g722" ? 16000 : 8000, 1);
    return launch("baresip", available(), [this] { return launchOnce(); });
}

void Baresip::writeFiles() const {
    // SIP over TLS listens one port above the SIP port.
    std::ofstream config(folder_ / "config");
    config << "poll_method epoll\n"
           << "sip_listen 127.0.0.1:" << sipPort_ << "\n"
           << "net_interface 127.0.0.1\n"
           << "audio_source aufile," << (folder_ / "tone.wav").string() << "\n"
           << "audio_player aubridge,player\n"
           << "audio_alert aubridge,alert\n"
           << "module_path " << kModuleFolder << "\n"
           << "module aufile.so\nmodule aubridge.so\nmodule ctrl_tcp.so\n"
           << "module_tmp account.so\nmodule_app menu.so\n"
           << "ctrl_tcp_listen 127.0.0.1:" << controlPort_ << "\n";
    for (const auto& codec : options_.codecModules) config << "module " << codec << ".so\n";
    for (const auto& line : options_.extraConfig) config << line << "\n";
    if (!options_.contacts.empty()) {
        config << "module contact.so\n";
        std::ofstream contacts(folder_ / "contacts");
        for (const auto& address : options_.contacts) contacts << "<" << address << ">\n";
        std::ofstream(folder_ / "current_contact") << options_.contacts.front() << "\n";
    }
    std::ofstream accounts(folder_ / "accounts");
    const std::string answer = options_.autoAnswer ? ";answermode=auto" : ";answermode=manual";
    // Without a registrar the account is the loopback address itself and regint=0 keeps it from
    // registering.
    if (options_.registrar.empty()) {
        accounts << "<" << uri() << ">;regint=0" << answer << "\n";
    } else {
        accounts << "<sip:" << options_.user << "@" << options_.domain << ">;auth_pass=" << options_.password
                 << ";outbound=\"" << options_.registrar << "\";regint=60" << answer << "\n";
    }
}

bool Baresip::launchOnce() {
    sipPort_ = freePort();
    controlPort_ = freeTcpPort();
    // The control port must not be the one above the SIP port, which SIP over TLS takes: with SIP
    // on 5070, control on 5071 is refused.
    if (!sipPort_ || !controlPort_ || controlPort_ == sipPort_ + 1 || !freeTcpPort()) {
        error_ = "no free ports";
        return false;
    }
    // Follows the choice of ports, because the files contain them.
    writeFiles();
    ProcessSpec spec;
    spec.argv = {"baresip", "-f", folder_.path().string()};
    if (options_.sipTrace) spec.argv.push_back("-s");
    spec.environment = {"HOME=" + folder_.path().string()};
    spec.logFile = folder_ / "baresip.log";
    if (!process_.start(spec, error_)) return false;
    const bool registers = !options_.registrar.empty();
    // A started process is not yet a usable one: both ports must answer within 15 seconds, and
    // with a registrar the log must also show a "200 OK".
    const bool ready = process_.waitUntil(
        [&] {
            return tcpConnects(controlPort_) && answersSipOptions(sipPort_) &&
                   (!registers || log().find("200 OK") != std::string::npos);
        },
        15);
    if (!ready) {
        error_ = "baresip did not come up:\n" + log();
        stop();
    }
    return ready;
}

std::optional<std::string> Baresip::command(const std::string& name, const std::string& params, double seconds) {
    // A fresh token per command (c1, c2, ...) tells its reply from events. The end mark passed
    // below includes the closing quote, so c1 does not match c12, and the netstring's comma, so
    // the exchange ends on a whole message.
    const std::string token = "c" + std::to_string(++commandCount_);
    const plat::Value request = {{"command", name}, {"params", params}, {"token", token}};
    // One connection per command: the reply arrives on it, after any events,
    // and ends with its token.
    const std::string stream =
        tcpExchange(controlPort_, netstring(plat::writeJson(request)), seconds, "\"token\":\"" + token + "\"},");
    return replyWithToken(stream, token);
}

}  // namespace testsupport
