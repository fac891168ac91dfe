#pragma once
// The stack's callbacks as the engine handles them (all on the stack thread).

#include "sipengine/stack/Endpoint.h"

namespace lumoro::engine {

void on_incoming_call(const stack::IncomingCall& call);
void on_call_state(int callId, const stack::CallEvent& event);
void on_call_media_state(int callId);
void on_reg_state2(const stack::RegistrationInfo& info);
void on_nat_detect(int natType, const std::string& name, int status);
void on_pager(const stack::PagerMessage& message);
// The answer the layer above gives a received MESSAGE (Messages.cpp).
stack::PagerReply screenMessage(const std::string& mimeType, const std::string& body);
void on_pager_status(const stack::PagerStatus& status);
void on_buddy_state(const stack::BuddyState& buddy);
// A REFER received in a call: handed up, and accepted (CallTransfer.cpp).
int on_transfer_request(int callId, const std::string& referTo);
// The transferee's progress with a REFER this side sent.
void on_transfer_status(int callId, const stack::TransferStatus& status);
void on_buddy_evsub_state(int buddyId, const std::string& subState, const std::string& eventName,
                          const std::string& rxInfo);

stack::EndpointCallbacks primaryCallbacks();
// Secondary accounts report their registrations under their own ids.
stack::EndpointCallbacks secondaryCallbacks(int recordIndex);
// Stops the secondary accounts' user agents (tear-down).
void stopSecondaryAccounts();

}  // namespace lumoro::engine
