#pragma once
// File messages from bob to alice as the chat service pushes them: the
// message's own wire form with the sender, the receiver and the local id.

#include <string>

#include "foundation/AesHelpers.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/Value.h"
#include "store/lumMessage.h"
#include "testsupport/OrganisationService.h"

namespace apptest {

// A file message (2 photo, 3 document) naming its file.
inline lumoro::lumMessage fileMessage(int32_t type, const std::string& content, const std::string& name) {
    lumoro::lumMessage message;
    message.mType = type;
    message.mContent = content;
    message.mFilename = name;
    return message;
}

// `document` in the organisation's file store as its owner's upload leaves
// it: sealed with the key of its file-store name and owner, in the document
// bucket of the owner's folder.
inline bool storeSealedDocument(testsupport::OrganisationService& organisation, const std::string& remote,
                                const std::string& owner, const std::string& document) {
    const std::string key = lumoro::qorbUtils::fileKey(remote, owner);
    const auto sealed = lumoro::encryptedDataUsingAESKey1(lumoro::ByteBuffer(document.begin(), document.end()),
                                                          lumoro::ByteBuffer(key.begin(), key.end()));
    if (!sealed) return false;
    organisation.storeFile("/msgfile/" + lumoro::qorbUtils::getFolderString(owner, remote) + "/" + remote,
                           std::string(sealed->begin(), sealed->end()));
    return true;
}

inline std::string pushedFromBob(const lumoro::lumMessage& message, const std::string& localId, int64_t createTime) {
    lumoro::lumMessage stamped = message;
    stamped.mCreateTime = createTime;
    plat::Value frame = plat::readJson(stamped.encodeToString().value()).value();
    frame["message"]["fromuserid"] = "7881000002";
    frame["message"]["touserid"] = "7881000001";
    frame["message"]["type"] = "friend";
    frame["message"]["local_msg_id"] = localId;
    frame["im_type"] = 0;
    return plat::writeJson(frame);
}

}  // namespace apptest
