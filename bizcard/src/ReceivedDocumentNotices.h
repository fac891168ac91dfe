#pragma once
// Desktop notices about a received document the user would otherwise not
// know of: one saved under another name than it was sent with (a name taken
// in the folder, a hidden or over-long name), one saved in a folder that
// is no longer the documents folder (the folder was moved away while it
// arrived: the document stays with the folder), and one not saved at all.
// Callable from any thread; the notice goes out from the main queue.

#include <filesystem>
#include <string>

namespace lumoro::received_document_notices {

void savedUnderAnotherName(const std::string& sentName, const std::string& savedName);
void savedInAnotherFolder(const std::string& sentName, const std::filesystem::path& savedAs);
void notSaved(const std::string& sentName, const std::string& reason);

}  // namespace lumoro::received_document_notices
