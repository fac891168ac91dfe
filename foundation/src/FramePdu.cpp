#include "foundation/FramePdu.h"

#include <arpa/inet.h>

#include <cstring>

#include "foundation/FrameLinkTrace.h"

namespace lumoro {
namespace {

using plat::log::Level;

void convertNumericFields(const PduHeader* source, PduHeader* destination, uint32_t (*convert)(uint32_t)) {
    PduHeader copy;
    std::memcpy(&copy, source, sizeof copy);
    copy.startMark = convert(copy.startMark);
    copy.word1 = convert(copy.word1);
    copy.word2 = convert(copy.word2);
    copy.word3 = convert(copy.word3);
    copy.length = convert(copy.length);
    copy.endMark = convert(copy.endMark);
    std::memcpy(destination, &copy, sizeof copy);
}

uint32_t toNetwork(uint32_t value) { return htonl(value); }
uint32_t toHost(uint32_t value) { return ntohl(value); }

bool holdsMark(const uint8_t* at, uint32_t mark) {
    const uint32_t onWire = htonl(mark);
    return std::memcmp(at, &onWire, sizeof onWire) == 0;
}

}  // namespace

void init_pdu(PduHeader* header) {
    std::memset(header, 0, sizeof *header);
    header->startMark = kPduStartMark;
    header->word1 = 1;
    header->word2 = 1;
    header->word3 = 0;
    header->length = 0;
    header->endMark = kPduEndMark;
}

void encode_pdu_row_data(PduHeader* header, uint32_t word1, uint32_t word2, uint32_t length, uint32_t word3) {
    init_pdu(header);
    header->word1 = word1;
    header->word2 = word2;
    header->length = length;
    header->word3 = word3;
}

void pdu_host_to_network(const PduHeader* source, PduHeader* destination) {
    convertNumericFields(source, destination, toNetwork);
}

void pdu_network_to_host(const PduHeader* source, PduHeader* destination) {
    convertNumericFields(source, destination, toHost);
}

const uint8_t* decode_pdu(PduHeader* header, const uint8_t* buffer, size_t length) {
    if (!buffer || length < kPduHeaderSize) {
        frameLinkTrace(Level::Error, "decode_pdu, failed to find pdu\n");
        return nullptr;
    }
    // The marks are compared as the bytes stand on the wire (big-endian),
    // whatever the byte order of this machine.
    const uint8_t* found = nullptr;
    for (size_t offset = 0; offset + kPduHeaderSize <= length; offset += 4) {
        if (holdsMark(buffer + offset, kPduStartMark)) {
            found = buffer + offset;
            break;
        }
    }
    if (!found || !holdsMark(found + offsetof(PduHeader, endMark), kPduEndMark)) {
        frameLinkTrace(Level::Error, "decode_pdu, failed to find pdu\n");
        return nullptr;
    }
    PduHeader wire;
    std::memcpy(&wire, found, sizeof wire);
    PduHeader host;
    pdu_network_to_host(&wire, &host);
    if (host.length > kFrameLinkMaxPayload) {
        frameLinkTrace(Level::Error, "decode_pdu, invalid pdu size: %u\n", host.length);
        return nullptr;
    }
    if (header) *header = host;
    frameLinkTrace(Level::Debug, "decode_pdu, found pdu size: %d\n", static_cast<int>(host.length));
    return found + kPduHeaderSize;
}

}  // namespace lumoro
