// A file-store answer as the client judges it: the upload's reply text, and
// the body of a download of an encrypted kind, which is read for a server
// error first and then decrypted under a file key.
#include <cstdint>
#include <string>

#include "foundation/AesHelpers.h"
#include "media/filestore/FileStoreReply.h"
#include "media/filestore/qorbUtils.h"
#include "service/LogRedactor.h"
#include "service/UrlEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    lumoro::filestore::JudgedReply judged = lumoro::filestore::judgeReply(body);
    lumoro::redact::clean(lumoro::url::decode(body));
    if (judged.error) return 0;
    static const std::string key = lumoro::qorbUtils::fileKey("imagemsg_fuzz.jpg", "1001");
    lumoro::decryptedDataUsingAESKey1(lumoro::ByteBuffer(body.begin(), body.end()),
                                      lumoro::ByteBuffer(key.begin(), key.end()));
    return 0;
}
