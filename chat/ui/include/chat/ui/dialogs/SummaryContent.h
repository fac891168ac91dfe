#pragma once
// A summary's last message as the local store keeps it (the whole message
// JSON), kept beside the dialog the list built from it and read out only
// when the row's text is first made: a list of thousands draws a few rows,
// and each rebuild would otherwise parse every message. Any thread.

#include <memory>
#include <string>

#include "schema/Schema.h"

namespace lumoro {

void attachSummaryContent(const std::shared_ptr<TL_conversation>& dialog, std::string message);
// The dialog's last text: the attached message's content, read once and then
// kept in `content`; `content` itself when nothing is attached.
std::string lastContentOf(TL_conversation& dialog);

}  // namespace lumoro
