/*
 * Offers a local file as an HTTP request body that is read, and encrypted if a key is given, while
 * it is being sent. FileUploadStream::of() checks the file and the key and fixes the body's size.
 * Each call of the body's open function then starts a new Pass with its own file handle and
 * cipher, so the same body can be sent again from its beginning.
 */
#include "media/filestore/FileUploadStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "foundation/AesCbcStream.h"

namespace fs = std::filesystem;

namespace lumoro {
namespace {

constexpr size_t kPiece = 256 * 1024;

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// One pass over the file: plain pieces read, encrypted where asked, and
// handed out from a staging buffer as the client takes them.
class Pass {
public:
    Pass(std::unique_ptr<std::FILE, FileClose> file, uint64_t plainSize, std::unique_ptr<AesCbcStream> cipher)
        : file_(std::move(file)), plainLeft_(plainSize), cipher_(std::move(cipher)) {}

    std::optional<size_t> read(char* buffer, size_t room) {
        // Refills only when the staged bytes are used up. nullopt is returned both at the end and
        // when reading or encrypting fails.
        if (staged_ == taken_ && !refill()) return std::nullopt;
        const size_t given = std::min(room, staged_ - taken_);
        std::memcpy(buffer, staging_.data() + taken_, given);
        taken_ += given;
        return given;
    }

private:
    bool refill() {
        staged_ = taken_ = 0;
        if (plainLeft_ == 0) return finish();
        // Never reads past the size measured in of(), so a file that grows meanwhile still yields
        // the announced number of bytes.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(plainLeft_, kPiece));
        plain_.resize(want);
        if (std::fread(plain_.data(), 1, want, file_.get()) != want) return false;  // shrunk or unreadable
        plainLeft_ -= want;
        if (!cipher_) {
            // Swapping hands the piece over without copying it.
            staging_.swap(plain_);
            staged_ = want;
            return true;
        }
        // The cipher may release bytes held back from the previous piece, hence room for one block
        // more.
        staging_.resize(want + AesCbcStream::kBlock);
        std::optional<size_t> sealed = cipher_->update(plain_.data(), want, staging_.data());
        if (!sealed) return false;
        staged_ = *sealed;
        // A last piece shorter than a block can yield nothing yet: for a 10-byte file update()
        // gives 0 bytes, and finish() then gives the single padded block.
        return staged_ > 0 || finish();
    }

    // The padding block once the plain bytes are all in.
    bool finish() {
        if (!cipher_ || finished_) return false;
        finished_ = true;
        staging_.resize(AesCbcStream::kBlock);
        std::optional<size_t> last = cipher_->finish(staging_.data());
        if (!last || *last == 0) return false;
        staged_ = *last;
        return true;
    }

    std::unique_ptr<std::FILE, FileClose> file_;
    uint64_t plainLeft_;
    std::unique_ptr<AesCbcStream> cipher_;
    std::vector<uint8_t> plain_;
    std::vector<uint8_t> staging_;
    size_t staged_ = 0;
    size_t taken_ = 0;
    bool finished_ = false;
};

}  // namespace

std::shared_ptr<const HttpBodyStream> FileUploadStream::of(const fs::path& path, const std::optional<ByteBuffer>& key) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return nullptr;
    const uint64_t plainSize = fs::file_size(path, error);
    if (error) return nullptr;
    // The key is tried here, as the file is below, so that a bad one is refused before a request
    // is made.
    if (key && !AesCbcStream::withFileStoreVector(*key)) return nullptr;
    {
        std::unique_ptr<std::FILE, FileClose> probe(std::fopen(path.c_str(), "rb"));
        if (!probe) return nullptr;
    }
    auto body = std::make_shared<HttpBodyStream>();
    body->size = key ? AesCbcStream::sealedSize(plainSize) : plainSize;
    // Path, key and size are captured by value, as the body may outlive the caller's arguments.
    body->open = [path, key, plainSize]() -> HttpBodyStream::Reader {
        std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
        if (!file) return nullptr;
        std::unique_ptr<AesCbcStream> cipher;
        if (key && !(cipher = AesCbcStream::withFileStoreVector(*key))) return nullptr;
        auto pass = std::make_shared<Pass>(std::move(file), plainSize, std::move(cipher));
        return [pass](char* buffer, size_t room) { return pass->read(buffer, room); };
    };
    return body;
}

}  // namespace lumoro
