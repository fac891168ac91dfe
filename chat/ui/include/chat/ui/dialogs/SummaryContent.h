#pragma once
// A summary's last message as the local store keeps it (the whole message
// JSON), kept beside the dialog the list built from it and read out only
// when the row's text is first made: a list of thousands draws a few rows,
// and each rebuild would otherwise parse every message. Any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "schema/Schema.h"

namespace lumoro {

void attachSummaryContent(const std::shared_ptr<TL_conversation>& dialog, std::string message);
// The dialog's last text: the attached message's content, read once and then
// kept in `content`; `content` itself when nothing is attached.
// A picture's, a document's or a voice message's row names the kind.
std::string lastContentOf(TL_conversation& dialog);
// The row text of a message type that names its kind, none for the others.
std::optional<std::string> mediaKindText(int32_t messageType);

}  // namespace lumoro
