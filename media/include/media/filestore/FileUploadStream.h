#pragma once
// A local file as an upload body, read from disk in pieces while it is sent
// and, for the kinds the file store keeps sealed, encrypted on the way under
// the file's key: memory stays at a few pieces whatever the file's size.

#include <filesystem>
#include <memory>
#include <optional>

#include "foundation/DataEncoding.h"
#include "service/HttpBodyStream.h"

namespace lumoro {

class FileUploadStream {
public:
    // The body of the regular file at `path` as it is now (its size is taken
    // here; a file that shrinks before it is sent ends the upload with a
    // read error). With a key the body is the file's AES encryption under the
    // file store's vector. Nothing when the file is no readable regular file
    // or the key cannot be used.
    static std::shared_ptr<const HttpBodyStream> of(const std::filesystem::path& path,
                                                    const std::optional<ByteBuffer>& key);
};

}  // namespace lumoro
