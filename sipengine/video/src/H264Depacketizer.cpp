#include "sipengine/video/H264Depacketizer.h"

#include "sipengine/video/H264Nal.h"

namespace lumoro::video {
namespace {

struct Assembly {
    size_t maxFrame;
    DepacketizeResult result;
    bool inFragment = false;
    uint8_t fragmentType = 0;

    bool fail(std::string why)
    {
        result.ok = false;
        result.error = std::move(why);
        result.annexB.clear();
        return false;
    }
    bool room(size_t bytes) const { return result.annexB.size() + 4 + bytes <= maxFrame; }
    bool unit(std::span<const uint8_t> nal)
    {
        if (nal.empty()) return fail("empty unit");
        if (nal[0] & 0x80) return fail("forbidden bit set in a unit header");
        const uint8_t type = h264::nalType(nal[0]);
        if (type == 0 || type >= 24) return fail("reserved or aggregate unit type " + std::to_string(type));
        if (!room(nal.size())) return fail("picture larger than " + std::to_string(maxFrame) + " bytes");
        h264::appendUnit(result.annexB, nal);
        return true;
    }
    bool stapA(std::span<const uint8_t> payload)
    {
        size_t offset = 1;
        if (payload.size() < 3) return fail("STAP-A without units");
        while (offset < payload.size()) {
            if (offset + 2 > payload.size()) return fail("STAP-A length cut off");
            const size_t length = (size_t(payload[offset]) << 8) | payload[offset + 1];
            offset += 2;
            if (length == 0 || offset + length > payload.size()) return fail("STAP-A unit runs past the packet");
            if (!unit(payload.subspan(offset, length))) return false;
            offset += length;
        }
        return true;
    }
    bool fuA(std::span<const uint8_t> payload)
    {
        if (payload.size() < 3) return fail("FU-A fragment too short");
        const uint8_t fu = payload[1];
        const bool start = fu & 0x80;
        const bool end = fu & 0x40;
        const uint8_t type = h264::nalType(fu);
        if (start && end) return fail("FU-A fragment both starts and ends a unit");
        if (type == 0 || type >= 24) return fail("FU-A of reserved unit type " + std::to_string(type));
        if (start) {
            if (inFragment) return fail("FU-A starts before the previous unit ended");
            if (!room(payload.size() - 1)) return fail("picture larger than " + std::to_string(maxFrame) + " bytes");
            const uint8_t header = static_cast<uint8_t>((payload[0] & 0xe0) | type);
            if (header & 0x80) return fail("forbidden bit set in a unit header");
            static const uint8_t kStart[] = {0, 0, 0, 1};
            result.annexB.insert(result.annexB.end(), kStart, kStart + 4);
            result.annexB.push_back(header);
            inFragment = true;
            fragmentType = type;
        } else if (!inFragment) {
            return fail("FU-A fragment without its start");
        } else if (type != fragmentType) {
            return fail("FU-A fragment of another unit");
        }
        if (result.annexB.size() + payload.size() - 2 > maxFrame)
            return fail("picture larger than " + std::to_string(maxFrame) + " bytes");
        result.annexB.insert(result.annexB.end(), payload.begin() + 2, payload.end());
        if (end) inFragment = false;
        return true;
    }
};

}  // namespace

DepacketizeResult H264Depacketizer::assemble(const std::vector<std::span<const uint8_t>>& payloads) const
{
    Assembly a{maxFrame_, {}};
    for (const auto& payload : payloads) {
        if (payload.empty()) {
            a.fail("empty payload");
            return a.result;
        }
        const uint8_t type = h264::nalType(payload[0]);
        if (a.inFragment && type != h264::kFuA) {
            a.fail("FU-A unit ended without its last fragment");
            return a.result;
        }
        bool fine = type == h264::kStapA ? a.stapA(payload) : type == h264::kFuA ? a.fuA(payload) : a.unit(payload);
        if (!fine) return a.result;
    }
    if (a.inFragment) {
        a.fail("FU-A unit ended without its last fragment");
        return a.result;
    }
    if (a.result.annexB.empty()) {
        a.fail("no unit in the picture");
        return a.result;
    }
    a.result.ok = true;
    return a.result;
}

}  // namespace lumoro::video
