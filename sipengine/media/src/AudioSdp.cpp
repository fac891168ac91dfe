#include "sipengine/media/AudioSdp.h"

#include <algorithm>
#include <sstream>

#include "sipengine/media/OpusCodec.h"

namespace lumoro::media {
namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) out.push_back(word);
    return out;
}

int toInt(const std::string& text, int fallback = -1)
{
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        return used == text.size() ? value : fallback;
    } catch (...) {
        return fallback;
    }
}

std::string connectionAddress(const std::string& value)
{
    const auto parts = words(value);  // "IN IP4 127.0.0.1"
    return parts.size() >= 3 ? parts[2] : std::string();
}

FormatParams parseFmtp(const std::string& text)
{
    FormatParams params;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ';')) {
        item.erase(0, item.find_first_not_of(' '));
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        params.emplace_back(item.substr(0, eq), eq == std::string::npos ? std::string() : item.substr(eq + 1));
    }
    return params;
}

}  // namespace

std::string IceCandidateLine::text() const
{
    return foundation + " " + std::to_string(component) + " UDP " + std::to_string(priority) + " " + address.host + " " +
           std::to_string(address.port) + " typ " + type;
}

std::optional<IceCandidateLine> IceCandidateLine::parse(const std::string& value)
{
    const auto parts = words(value);
    if (parts.size() < 8 || parts[6] != "typ") return std::nullopt;
    IceCandidateLine candidate;
    candidate.foundation = parts[0];
    candidate.component = toInt(parts[1], 0);
    try {
        candidate.priority = static_cast<uint32_t>(std::stoul(parts[3]));
    } catch (...) {
        return std::nullopt;
    }
    const int port = toInt(parts[5], 0);
    if (candidate.component < 1 || port <= 0 || port > 65535) return std::nullopt;
    candidate.address = {parts[4], static_cast<uint16_t>(port)};
    candidate.type = parts[7];
    return candidate;
}

std::string writeAudioSection(const AudioSection& section)
{
    std::ostringstream out;
    out << "m=audio " << section.port << " " << section.proto;
    for (const auto& codec : section.codecs) out << " " << codec.payloadType;
    out << "\r\n";
    if (!section.connection.empty()) out << "c=IN IP4 " << section.connection << "\r\n";
    if (section.rtcpPort) out << "a=rtcp:" << section.rtcpPort << "\r\n";
    for (const auto& codec : section.codecs) {
        out << "a=rtpmap:" << codec.payloadType << " " << codec.name << "/" << codec.clockRate;
        if (codec.channels > 1) out << "/" << codec.channels;
        out << "\r\n";
        if (!codec.fmtp.empty()) {
            out << "a=fmtp:" << codec.payloadType << " ";
            for (size_t i = 0; i < codec.fmtp.size(); ++i) {
                out << (i ? ";" : "") << codec.fmtp[i].first;
                if (!codec.fmtp[i].second.empty()) out << "=" << codec.fmtp[i].second;
            }
            out << "\r\n";
        }
    }
    if (!section.cryptoKey.empty()) {
        out << "a=crypto:" << section.cryptoTag << " AES_CM_128_HMAC_SHA1_80 inline:" << section.cryptoKey << "\r\n";
    }
    if (!section.iceUfrag.empty()) {
        out << "a=ice-ufrag:" << section.iceUfrag << "\r\n" << "a=ice-pwd:" << section.icePwd << "\r\n";
        for (const auto& candidate : section.candidates) out << "a=candidate:" << candidate.text() << "\r\n";
    }
    out << "a=" << section.direction << "\r\n";
    return out.str();
}

std::optional<AudioSection> parseAudioSection(const std::string& sdp)
{
    std::string sessionConnection, sessionUfrag, sessionPwd;
    std::optional<AudioSection> section;
    bool inAudio = false;
    bool seenMedia = false;
    for (const auto& line : lines(sdp)) {
        if (line.size() < 2 || line[1] != '=') continue;
        const char kind = line[0];
        const std::string value = line.substr(2);
        if (kind == 'm') {
            if (section) break;  // only the first audio line
            seenMedia = true;
            const auto parts = words(value);
            inAudio = parts.size() >= 3 && parts[0] == "audio";
            if (!inAudio) continue;
            section.emplace();
            section->port = toInt(parts[1], 0);
            section->proto = parts[2];
            for (size_t i = 3; i < parts.size(); ++i) {
                const int pt = toInt(parts[i]);
                if (pt < 0 || pt > 127) continue;
                SdpCodec codec;
                codec.payloadType = pt;
                // Static payload types need no rtpmap.
                if (pt == 0) codec.name = "PCMU";
                if (pt == 3) codec.name = "GSM";
                if (pt == 8) codec.name = "PCMA";
                if (pt == 9) codec.name = "G722";
                section->codecs.push_back(codec);
            }
            continue;
        }
        if (!seenMedia) {
            if (kind == 'c') sessionConnection = connectionAddress(value);
            if (value.rfind("ice-ufrag:", 0) == 0) sessionUfrag = value.substr(10);
            if (value.rfind("ice-pwd:", 0) == 0) sessionPwd = value.substr(8);
            continue;
        }
        if (!inAudio || !section) continue;
        if (kind == 'c') {
            section->connection = connectionAddress(value);
        } else if (kind == 'a') {
            if (value.rfind("rtpmap:", 0) == 0) {
                const auto parts = words(value.substr(7));
                if (parts.size() < 2) continue;
                const int pt = toInt(parts[0]);
                std::istringstream enc(parts[1]);
                std::string name, rate, channels;
                std::getline(enc, name, '/');
                std::getline(enc, rate, '/');
                std::getline(enc, channels, '/');
                for (auto& codec : section->codecs) {
                    if (codec.payloadType != pt) continue;
                    codec.name = name;
                    codec.clockRate = static_cast<unsigned>(std::max(0, toInt(rate, 0)));
                    codec.channels = channels.empty() ? 1 : static_cast<unsigned>(std::max(1, toInt(channels, 1)));
                }
                if (equalsIgnoreCase(name, "telephone-event")) section->dtmfPayloadType = pt;
            } else if (value.rfind("fmtp:", 0) == 0) {
                const std::string rest = value.substr(5);
                const size_t space = rest.find(' ');
                const int pt = toInt(rest.substr(0, space));
                for (auto& codec : section->codecs) {
                    if (codec.payloadType == pt && space != std::string::npos) codec.fmtp = parseFmtp(rest.substr(space + 1));
                }
            } else if (value.rfind("ice-ufrag:", 0) == 0) {
                section->iceUfrag = value.substr(10);
            } else if (value.rfind("ice-pwd:", 0) == 0) {
                section->icePwd = value.substr(8);
            } else if (value.rfind("candidate:", 0) == 0) {
                if (auto candidate = IceCandidateLine::parse(value.substr(10))) section->candidates.push_back(*candidate);
            } else if (value.rfind("crypto:", 0) == 0 && section->cryptoKey.empty()) {
                const auto parts = words(value.substr(7));
                if (parts.size() >= 3 && parts[1] == "AES_CM_128_HMAC_SHA1_80" && parts[2].rfind("inline:", 0) == 0) {
                    section->cryptoTag = toInt(parts[0], 1);
                    section->cryptoKey = parts[2].substr(7, parts[2].find('|') == std::string::npos ? std::string::npos
                                                                                                   : parts[2].find('|') - 7);
                }
            } else if (value.rfind("rtcp:", 0) == 0) {
                section->rtcpPort = toInt(words(value.substr(5)).empty() ? "" : words(value.substr(5))[0], 0);
            } else if (value == "sendrecv" || value == "sendonly" || value == "recvonly" || value == "inactive") {
                section->direction = value;
            }
        }
    }
    if (!section) return std::nullopt;
    if (section->connection.empty()) section->connection = sessionConnection;
    if (section->iceUfrag.empty()) section->iceUfrag = sessionUfrag;
    if (section->icePwd.empty()) section->icePwd = sessionPwd;
    std::erase_if(section->codecs, [](const SdpCodec& c) { return c.name.empty(); });
    return section;
}

bool audioOffersIce(const std::string& sdp)
{
    const auto section = parseAudioSection(sdp);
    return section && !section->iceUfrag.empty() && !section->icePwd.empty();
}

std::vector<SdpCodec> localSdpCodecs(const CodecRegistry& registry, int dtmfPayloadType)
{
    std::vector<SdpCodec> out;
    for (const auto& codec : registry.enabledCodecs()) {
        SdpCodec sdp;
        sdp.payloadType = codec.info.payloadType;
        sdp.name = codec.info.encodingName;
        sdp.clockRate = codec.info.clockRate;
        sdp.channels = codec.info.channels;
        sdp.fmtp = registry.defaultParams(codec.info).decoderFmtp;
        out.push_back(std::move(sdp));
    }
    if (dtmfPayloadType >= 0) out.push_back({dtmfPayloadType, "telephone-event", 8000, 1, {{"0-16", ""}}});
    return out;
}

std::optional<SdpCodec> chooseCodec(const CodecRegistry& registry, const AudioSection& remote)
{
    const auto enabled = registry.enabledCodecs();
    for (const auto& offered : remote.codecs) {
        for (const auto& ours : enabled) {
            CodecInfo info{offered.name, offered.clockRate, offered.channels, offered.payloadType};
            if (equalsIgnoreCase(ours.info.encodingName, offered.name) && ours.info.clockRate == offered.clockRate &&
                ours.info.channels == offered.channels && registry.factoryFor(info)) {
                return offered;
            }
        }
    }
    return std::nullopt;
}

}  // namespace lumoro::media
