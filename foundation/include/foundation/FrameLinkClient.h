#pragma once
// The sending side of the local TCP frame link: one process-wide client
// socket and send buffer. Used from one thread at a time.

#include <cstdint>

namespace lumoro {

// Connects to a dotted IPv4 address and port. Answers 0 when connected,
// -1 (logged) when the socket, the address or the connection fails; the
// client is then not set up and sends answer 1.
int initTCPClient(const char* address, uint16_t port);

// Sends one frame: a header (word1 2, word2 1, word3 0, the length) and the
// payload. Answers 0 once every byte is sent, 1 when the client is not set
// up, -1 (logged) for a payload over kFrameLinkMaxPayload bytes, a negative
// length or a failed send (a closed peer included).
int tcpClientSendData(const void* payload, int length);

// Closes the socket and frees the send buffer; later sends answer 1.
void stopTCPClient();

}  // namespace lumoro
