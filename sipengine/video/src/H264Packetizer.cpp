/*
 * Turns an Annex-B buffer into RTP payloads, keeping the order of the units. Units above the
 * payload limit are cut into FU-A fragments; smaller neighbours are gathered into a STAP-A, or
 * sent as they are when alone.
 */
#include "sipengine/video/H264Packetizer.h"

#include <algorithm>

#include "sipengine/video/H264Nal.h"

namespace lumoro::video {

// The floor of 16 leaves fragment at least 14 data bytes per packet, so its loop always advances.
H264Packetizer::H264Packetizer(size_t maxPayload) : maxPayload_(std::max<size_t>(maxPayload, 16)) {}

// The unit's header byte is not copied but spread over the two leading bytes. A 2500-byte unit
// with header 0x65 and a limit of 1200 gives 1198, 1198 and 103 data bytes, with second bytes
// 0x85, 0x05 and 0x45.
void H264Packetizer::fragment(std::span<const uint8_t> unit, std::vector<std::vector<uint8_t>>& out) const
{
    const uint8_t header = unit[0];
    const uint8_t indicator = static_cast<uint8_t>((header & 0xe0) | h264::kFuA);
    const size_t room = maxPayload_ - 2;
    size_t offset = 1;
    while (offset < unit.size()) {
        const size_t take = std::min(room, unit.size() - offset);
        std::vector<uint8_t> packet;
        packet.reserve(take + 2);
        packet.push_back(indicator);
        uint8_t fu = h264::nalType(header);
        if (offset == 1) fu |= 0x80;
        if (offset + take == unit.size()) fu |= 0x40;
        packet.push_back(fu);
        packet.insert(packet.end(), unit.begin() + long(offset), unit.begin() + long(offset + take));
        out.push_back(std::move(packet));
        offset += take;
    }
}

std::vector<std::vector<uint8_t>> H264Packetizer::packetize(std::span<const uint8_t> annexB) const
{
    std::vector<std::vector<uint8_t>> out;
    std::vector<std::span<const uint8_t>> pending;  // units gathered for one STAP-A
    // Starts at 1 for the STAP-A header byte; each unit then adds its size and a two-byte length.
    size_t pendingBytes = 1;
    auto flush = [&] {
        if (pending.size() == 1) {
            out.emplace_back(pending[0].begin(), pending[0].end());
        } else if (pending.size() > 1) {
            std::vector<uint8_t> packet;
            packet.reserve(pendingBytes);
            uint8_t nri = 0;
            for (const auto& unit : pending) nri = std::max<uint8_t>(nri, unit[0] & 0x60);
            packet.push_back(static_cast<uint8_t>(nri | h264::kStapA));
            for (const auto& unit : pending) {
                packet.push_back(static_cast<uint8_t>(unit.size() >> 8));
                packet.push_back(static_cast<uint8_t>(unit.size()));
                packet.insert(packet.end(), unit.begin(), unit.end());
            }
            out.push_back(std::move(packet));
        }
        pending.clear();
        pendingBytes = 1;
    };
    for (const auto& unit : h264::splitAnnexB(annexB)) {
        if (unit.empty()) continue;
        if (unit.size() > maxPayload_) {
            // Units gathered earlier must leave before the fragments, or the order would change.
            flush();
            fragment(unit, out);
            continue;
        }
        // With a limit of 1200, units of 20 and 5 bytes bring the count to 30; a slice of 1180
        // would make 1212, so the pair goes out first.
        if (pendingBytes + 2 + unit.size() > maxPayload_) flush();
        pending.push_back(unit);
        pendingBytes += 2 + unit.size();
    }
    flush();
    return out;
}

}  // namespace lumoro::video
