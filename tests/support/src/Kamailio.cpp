/*
 * Runs a Kamailio SIP server on loopback as a child process for tests. start() gets a certificate
 * ready and passes launchOnce() to launch(); each run of launchOnce() takes fresh ports, renders
 * the configuration template into the instance's folder, starts the process and waits until it
 * answers on its ports. The stored ports also feed registrar() and proxy(), so their addresses
 * mean something only after a start. With the server up, bindings(), dialogs() and setRingGroup()
 * run kamcmd against the control socket in the same folder and read its text output.
 */
#include "testsupport/Kamailio.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testsupport/FreePorts.h"
#include "testsupport/Probes.h"

#ifndef LUMORO_TESTSUPPORT_DATA_DIR
#error "LUMORO_TESTSUPPORT_DATA_DIR must point at tests/support/data"
#endif

namespace testsupport {

namespace {

// The test is for tls.so, not for the folder alone, so an installation without the TLS module
// counts as absent. An empty path means none of the folders holds it, which available() takes as a
// no.
std::filesystem::path modulePath() {
    for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/kamailio/modules", "/usr/lib/aarch64-linux-gnu/kamailio/modules",
                                  "/usr/lib/kamailio/modules", "/usr/lib64/kamailio/modules"}) {
        if (std::filesystem::exists(std::filesystem::path(candidate) / "tls.so")) return candidate;
    }
    return {};
}

// The search goes on behind the inserted text, so a value that itself contains the marker is not
// replaced again and the loop ends. The marker must not be empty, since an empty one is found at
// every position.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size()) text.replace(pos, from.size(), to);
    return text;
}

}  // namespace

Kamailio::Kamailio() : Kamailio(Options{}) {}
Kamailio::Kamailio(Options options) : options_(std::move(options)) {}

bool Kamailio::available() { return !ChildProcess::find("kamailio").empty() && !modulePath().empty(); }

// A transport other than "tls" or "tcp" gets the UDP port, yet its own name still goes into the
// URI.
std::string Kamailio::registrar(const std::string& transport) const {
    const uint16_t port = transport == "tls" ? tlsPort_ : transport == "tcp" ? tcpPort_ : udpPort_;
    return "sip:127.0.0.1:" + std::to_string(port) + ";transport=" + transport;
}

// The lr parameter marks the address as a loose router, which SIP expects of a proxy named in a
// route.
std::string Kamailio::proxy(const std::string& transport) const { return registrar(transport) + ";lr"; }

// On success caFile() holds the certificate, key.pem the private key, and certificateFile() the
// two joined, certificate first.
bool Kamailio::makeCertificate() {
    if (options_.tlsCertificate) {
        std::ofstream(caFile()) << options_.tlsCertificate->certificatePem();
        std::ofstream(folder_ / "key.pem") << options_.tlsCertificate->keyPem();
        // Each ofstream above is a temporary, closed at the end of its own statement, so both
        // files are complete on disk when they are read back here.
        std::ofstream(certificateFile()) << readFile(caFile()) << readFile(folder_ / "key.pem");
        return true;
    }
    // A P-256 key takes milliseconds where an RSA one took half a second of
    // every start (the demo's among them).
    const auto made = runCommand("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                                 "-subj /CN=127.0.0.1 "
                                 "-addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
                                 (folder_ / "key.pem").string() + "' -out '" + caFile().string() + "'");
    if (made.status != 0) {
        error_ = "openssl failed: " + made.output;
        return false;
    }
    std::ofstream(certificateFile()) << readFile(caFile()) << readFile(folder_ / "key.pem");
    return true;
}

// Reads the template anew on each call, because the ports differ from one launch to the next. A
// template that is missing and one that is empty end in the same error.
bool Kamailio::writeConfig() {
    std::string config = readFile(std::filesystem::path(LUMORO_TESTSUPPORT_DATA_DIR) / "kamailio.cfg.in");
    if (config.empty()) {
        error_ = "kamailio.cfg.in not found";
        return false;
    }
    config = replaceAll(config, "@DOMAIN@", options_.domain);
    config = replaceAll(config, "@PASSWORD@", options_.password);
    config = replaceAll(config, "@UDP_PORT@", std::to_string(udpPort_));
    config = replaceAll(config, "@TCP_PORT@", std::to_string(tcpPort_));
    config = replaceAll(config, "@TLS_PORT@", std::to_string(tlsPort_));
    config = replaceAll(config, "@MODULE_PATH@", modulePath().string());
    config = replaceAll(config, "@MAX_EXPIRES@", std::to_string(options_.maxExpires));
    // The lower limit is 60 seconds but must not exceed the upper one: a maxExpires of 3600 gives
    // 60, a maxExpires of 30 gives 30.
    config = replaceAll(config, "@MIN_EXPIRES@", std::to_string(std::min<uint32_t>(60, options_.maxExpires)));
    config = replaceAll(config, "@TLS_CONFIG@", (folder_ / "tls.cfg").string());
    config = replaceAll(config, "@CTL_SOCKET@", controlSocket().string());
    std::ofstream(folder_ / "kamailio.cfg") << config;
    // The paths are written in full, so they hold whatever the server's working directory is. The
    // server presents the certificate from caFile() with the key stored beside it.
    std::ofstream(folder_ / "tls.cfg") << "[server:default]\nmethod = TLSv1.2+\nverify_certificate = no\n"
                                          "require_certificate = no\nprivate_key = " << (folder_ / "key.pem").string()
                                       << "\ncertificate = " << caFile().string()
                                       << "\n\n[client:default]\nverify_certificate = no\nrequire_certificate = no\n";
    return true;
}

// Does nothing when the server already runs. The certificate comes before launch() because it does
// not depend on the ports, so launchOnce() can run again without making another. Without an
// installed Kamailio the openssl step is skipped and launch() is told so.
bool Kamailio::start() {
    if (running()) return true;
    if (available() && !makeCertificate()) return false;
    return launch("kamailio", available(), [this] { return launchOnce(); });
}

bool Kamailio::launchOnce() {
    udpPort_ = freePort();
    // UDP and TCP have separate port spaces, so one number can serve both.
    tcpPort_ = udpPort_;
    tlsPort_ = freePort();
    // Zero stands for no port found. Equal numbers are refused because TLS listens on TCP too and
    // would collide with tcpPort_.
    if (!udpPort_ || !tlsPort_ || tlsPort_ == udpPort_) {
        error_ = "no free ports";
        return false;
    }
    if (!writeConfig()) return false;
    const std::string runFolder = folder_.path().string();
    ProcessSpec spec;
    // -DD keeps the main process in the foreground, so process_ holds the server itself and can
    // stop it. -E logs to standard error, and -Y and -w keep the runtime files and working
    // directory inside the folder.
    spec.argv = {"kamailio", "-DD", "-E", "-f", (folder_ / "kamailio.cfg").string(), "-Y", runFolder,
                 "-w", runFolder, "-P", (folder_ / "kamailio.pid").string()};
    spec.logFile = folder_ / "kamailio.log";
    if (!process_.start(spec, error_)) return false;
    // All three listeners must answer within 10 seconds. A UDP port accepts no connection that
    // could be tried, so that one is asked with a SIP OPTIONS request.
    const bool ready = process_.waitUntil(
        [this] { return tcpConnects(tcpPort_) && tcpConnects(tlsPort_) && answersSipOptions(udpPort_); }, 10);
    if (!ready) {
        error_ = "kamailio did not start:\n" + log();
        stop();
    }
    return ready;
}

std::filesystem::path Kamailio::controlSocket() const { return folder_ / "kamailio.ctl"; }

// kamcmd lives in /usr/sbin, which an ordinary user's PATH does not hold: it
// is found as the peers themselves are, and run by its full path.
std::string Kamailio::controlCommand(const std::string& arguments) const {
    // Looked up once for the whole test process; later calls reuse the result, an empty one
    // included.
    static const std::string kamcmd = ChildProcess::find("kamcmd");
    if (kamcmd.empty()) return "echo 'kamcmd is not installed' >&2; false";
    // The arguments enter the shell line as they are, so callers quote their own values. Standard
    // error is merged in because setRingGroup() searches the output for error text.
    return "'" + kamcmd + "' -s 'unixs:" + controlSocket().string() + "' " + arguments + " 2>&1";
}

// The status of the command is not looked at: a user without contacts and a failed lookup both
// give an empty list.
std::vector<std::string> Kamailio::bindings(const std::string& user) const {
    const auto listed = runCommand(controlCommand("ul.lookup location '" + user + "@" + options_.domain + "'"));
    std::vector<std::string> contacts;
    const std::string marker = "Address: ";
    for (size_t at = listed.output.find(marker); at != std::string::npos; at = listed.output.find(marker, at)) {
        at += marker.size();
        // Without a line end, the count comes out larger than the text left, and substr() stops at
        // the end of the output.
        contacts.push_back(listed.output.substr(at, listed.output.find_first_of("\r\n", at) - at));
    }
    return contacts;
}

// kamcmd prints each dialog as an indented block of "key: value" lines,
// every block starting with its "h_entry".
std::vector<Kamailio::Dialog> Kamailio::dialogs() const {
    const auto listed = runCommand(controlCommand("dlg.list"));
    std::vector<Dialog> found;
    std::istringstream lines(listed.output);
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        // A line such as "  state: 4" gives the key "state" and the value "4". The colon inside a
        // SIP URI has no space after it, so the URI stays whole.
        const size_t start = line.find_first_not_of(" \t");
        const std::string key = line.substr(start, colon - start);
        const std::string value = line.substr(colon + 2);
        if (key == "h_entry") found.emplace_back();
        // Lines ahead of the first h_entry belong to no dialog; without this check back() would be
        // called on an empty vector.
        if (found.empty()) continue;
        if (key == "state") found.back().state = std::atoi(value.c_str());
        else if (key == "from_uri") found.back().from = value;
        else if (key == "to_uri") found.back().to = value;
    }
    return found;
}

// The members are stored as one string joined by colons: "101" and "102" become "101:102". An
// empty list stores an empty string.
bool Kamailio::setRingGroup(const std::string& number, const std::vector<std::string>& members) const {
    std::string joined;
    for (const auto& member : members) joined += (joined.empty() ? "" : ":") + member;
    // "s:" keeps kamcmd from reading the digits as a number.
    const auto set = runCommand(controlCommand("htable.sets ringgroups 's:" + number + "' 's:" + joined + "'"));
    // An "error" in the reply counts as failure even when the command's status is 0.
    return set.status == 0 && set.output.find("error") == std::string::npos;
}

size_t Kamailio::countInLog(const std::string& fragment) const { return occurrences(log(), fragment); }

}  // namespace testsupport
