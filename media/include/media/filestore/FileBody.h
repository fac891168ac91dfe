#pragma once
// One document that the service keeps for the organisation, the user or one
// of the user's groups, as the documents list shows it.

#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace lumoro {

struct FileBody {
    std::string mFileName;     // the last "/" piece of the entry's "filename"
    bool mIsSelected = false;
    bool mIsNative = false;
    std::string mType;         // "Org document", "User document" or "Group document"
    std::string mWebLinkUrl;   // the download root followed by the entry's "filename"
    std::string mFilePath;
    std::string mFileIcon;     // the icon's name, chosen by whoever shows the record
    bool mIsAly = false;
    std::string mUpdateTime;
    double mFileSize = 0;      // kilobytes

    // "%.2fM" of the size in megabytes from 1024 kilobytes on, else "%.2fKB".
    std::string sizeText() const;

    // The records of a document-list reply ("response" -> "documents"), in the
    // order organisation, user, then each group's.
    static std::vector<FileBody> fromDocumentsReply(const plat::Value& reply, const std::string& webRoot);
};

}  // namespace lumoro
