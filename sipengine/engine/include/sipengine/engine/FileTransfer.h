#pragma once
// Pushing a file to the peer of a video call over the in-call data channel
// (type-2 frames): a start request with the names, numbered chunks of at
// most 1000 bytes each answered by an acknowledgement, an end request. At
// most one outgoing and one incoming transfer are current at a time.
//
// Receiving asks the user first: a start request raises
// "onFileTransferRequest" (call id, transfer id, offered name) and nothing
// is written until `answer_file_transfer` accepts it (no answer within a
// minute refuses). An accepted file is written to a fresh temporary file in
// the download folder and moved under the offered name when complete,
// never over an existing file ("name (1).ext" then). Offered names must be
// bare file names (no folders, not "." or ".."); others are refused.
// A refused start aborts the sender. Both ends finish with
// "onFileTransferEnd" (call id, transfer id, "send" or "receive", "1" or
// "0", the received file's path or why it failed).

#include <cstdint>

#include "sipengine/video/CustomerDataFrame.h"

namespace lumoro {

// Starts sending on its own thread ("sendfilethread"); 0 when started, 1
// while another send is in progress. A destination name missing or shorter
// than 6 characters becomes "tempfile.dat".
int start_send_file(int callId, const char* sourcePath, const char* destinationName, int fileSize);
// The user's answer to "onFileTransferRequest": 1 when such a request was
// waiting, else 0.
int answer_file_transfer(int callId, int transferId, int accept);

// The frames of the protocol.
int send_start_file_transfer(int callId, const char* sourcePath, const char* destinationName);
int send_file_data(int callId, const uint8_t* bytes, int count, int chunk);
int send_stop_file_transfer(int callId);
int send_receive_file_response(int callId, int transferId, int accepted);
int send_stop_file_transfer_response(int callId, int result);
void on_receive_file_transfer(const video::CustomerDataFrame& frame);
void on_receive_file_transfer_data(const video::CustomerDataFrame& frame);
void on_receive_file_transfer_end(const video::CustomerDataFrame& frame);

// Whether a name offered by a peer can be used as a file name as it is.
bool isBareFileName(const char* name);

}  // namespace lumoro
