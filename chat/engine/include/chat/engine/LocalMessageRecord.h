#pragma once
// The local message record's behaviour: announcing delivery-state changes,
// turning received schema messages into local records, and saving a record
// to the chat store and the message cache.

#include <memory>
#include <vector>

#include "schema/Schema.h"

namespace lumoro {

// From then on every change of a local record's delivery state posts
// MESSAGE_CHANGED_DSTATE {"message": the record} on the event bus (observers
// run on the main thread). ChatEngine::start installs it.
void announceDeliveryStateChanges();

// The local record of a received message: a service message becomes a
// TL_localMessageService, a forwarded one a TL_localMessageForwarded (its
// fwd_n_id the received id), any other a TL_localMessage; each with a new
// local id, a new random id and state 2. The received object is not changed.
std::shared_ptr<TL_localMessage> convertReceivedMessage(const std::shared_ptr<SVMessage>& message);

// Replaces, in place, every element that is not yet a local record by its
// conversion; local records (and, in an object list, anything that is not a
// message) stay the same objects. Length and order are kept.
void convertReceivedMessages(std::vector<std::shared_ptr<SVMessage>>& messages);
void convertReceivedMessages(TLObjectList& messages);

// Stores the record, files it in the message cache and, with `updateTop`,
// makes it its dialog's top message unless it already is.
void save(const std::shared_ptr<TL_localMessage>& message, bool updateTop);

}  // namespace lumoro
