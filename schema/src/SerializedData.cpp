/*
 * Writes and reads the little-endian blob format in which values follow each other without field
 * names, so a reader must ask for them in the order they were written. Writing appends to an owned
 * buffer until getOutput hands it over; reading moves a position through a view of the caller's
 * bytes, which must outlive the stream. Failures do not throw: they set a sticky read or write
 * flag while the call returns a default or nothing. Callers therefore check the flag once at the
 * end, as TLClassStore does.
 */
#include "schema/SerializedData.h"

#include <bit>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/Utf8.h"

namespace lumoro {

// Numbers are copied byte for byte by append and take with no swapping, so the host's order has to
// be the format's order.
static_assert(std::endian::native == std::endian::little, "the blob format is little-endian");

SerializedData::SerializedData(std::span<const uint8_t> input) { setInput(input); }

SerializedData SerializedData::writer() {
    SerializedData stream;
    stream.setOuput();
    return stream;
}

void SerializedData::setOuput() {
    hasOutput_ = true;
    output_.clear();
    output_.reserve(kInitialCapacity);  // most blobs fit, so one allocation each
}

void SerializedData::setInput(std::span<const uint8_t> input) {
    hasInput_ = true;
    input_ = input;
    position_ = 0;
}

void SerializedData::append(const void* source, size_t count) {
    // Outside output mode a write is dropped silently. The zero count leaves early because an
    // empty span may carry a null pointer.
    if (!hasOutput_ || count == 0) return;
    const auto* bytes = static_cast<const uint8_t*>(source);
    output_.insert(output_.end(), bytes, bytes + count);
}

// Takes exactly `count` bytes or none: a cut read consumes what is left and
// marks the stream, so the reader stops producing values from thin air.
bool SerializedData::take(void* destination, size_t count) {
    if (remaining() < count) {
        position_ = input_.size();
        readFailed_ = true;
        return false;
    }
    // memcpy must not be given a null pointer even for zero bytes, and an empty input may have
    // one.
    if (count > 0) std::memcpy(destination, input_.data() + position_, count);
    position_ += count;
    return true;
}

void SerializedData::writeInt(int32_t value) { append(&value, sizeof value); }
void SerializedData::writeLong(int64_t value) { append(&value, sizeof value); }
void SerializedData::writeDouble(double value) { append(&value, sizeof value); }
// A bool takes a whole 4-byte id, which keeps the stream aligned to four bytes.
void SerializedData::writeBool(bool value) { writeInt(value ? kBoolTrue : kBoolFalse); }

// Writes a length prefix, the bytes, and zeros up to a multiple of four. Up to 253 bytes the
// prefix is one byte; from 254 on it is the marker 254 and a three-byte length, low byte first.
// Five bytes take 1 + 5 + 2 zeros = 8; 254 bytes take 4 + 254 + 2 zeros = 260.
void SerializedData::writeByteArray(std::span<const uint8_t> bytes) {
    const size_t length = bytes.size();
    if (length > kMaxByteArrayLength) {
        LUM_LOG_ERROR("Byte array of %zu bytes is longer than the format can carry", length);
        // Nothing is appended, so the output no longer matches its record; the flag makes
        // TLClassStore::serialize discard the whole blob.
        writeFailed_ = true;
        return;
    }
    size_t prefix = 1;
    if (length <= 253) {
        const uint8_t small = static_cast<uint8_t>(length);
        append(&small, 1);
    } else {
        const uint8_t header[4] = {254, static_cast<uint8_t>(length & 0xFF),
                                   static_cast<uint8_t>((length >> 8) & 0xFF),
                                   static_cast<uint8_t>((length >> 16) & 0xFF)};
        append(header, 4);
        prefix = 4;
    }
    append(bytes.data(), length);
    static const uint8_t zeros[3] = {0, 0, 0};
    // The outer remainder turns a padding of 4 into 0 when the field already ends on a boundary,
    // as with 3 bytes after a one-byte prefix.
    append(zeros, (4 - (length + prefix) % 4) % 4);
}

void SerializedData::writeString(const std::string& text) {
    const bool valid = plat::utf8::isValid(text);
    std::span<const uint8_t> bytes;
    if (valid) {
        bytes = {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    } else {
        // The span stays empty, so four zero bytes are written and the field keeps its place. The
        // write is not marked failed: the rest of the record is still stored.
        LUM_LOG_ERROR("Text of %zu bytes is not UTF-8, written as the empty text", text.size());
    }
    writeByteArray(bytes);
}

void SerializedData::writeData(std::span<const uint8_t> bytes) { append(bytes.data(), bytes.size()); }

void SerializedData::writeRaw(std::span<const uint8_t> bytes, size_t size) {
    // A raw field carries no length, so a wrong size would shift every value read after it.
    if (bytes.size() != size) {
        LUM_LOG_ERROR("Raw field of %zu bytes where %zu are needed", bytes.size(), size);
        writeFailed_ = true;
        return;
    }
    writeData(bytes);
}

int32_t SerializedData::readInt() {
    int32_t value = 0;
    // The returned 0 is also a valid value; only the flag set by take tells a cut read from a
    // stored zero. The other number readers work the same way.
    if (!take(&value, sizeof value)) {
        LUM_LOG_ERROR("Read dobule buffer length = 0");
        return 0;
    }
    return value;
}

int64_t SerializedData::readLong() {
    int64_t value = 0;
    if (!take(&value, sizeof value)) {
        LUM_LOG_ERROR("Read dobule buffer length = 0");
        return 0;
    }
    return value;
}

double SerializedData::readDouble() {
    double value = 0;
    if (!take(&value, sizeof value)) {
        LUM_LOG_ERROR("Read dobule buffer length = 0");
        return 0;
    }
    return value;
}

bool SerializedData::readBool() {
    const int32_t value = readInt();
    if (value == kBoolTrue) return true;
    // An unknown id reads as false without marking the stream, and its four bytes are consumed.
    if (value != kBoolFalse) LUM_LOG_ERROR("Not bool");
    return false;
}

std::optional<Bytes> SerializedData::readByteArray() {
    uint8_t first = 0;
    if (!take(&first, 1)) {
        LUM_LOG_ERROR("readByteArray read error #1");
        return std::nullopt;
    }
    size_t length = first;
    size_t prefix = 1;
    // Both 254 and 255 are taken as the long form, though the writer produces only 254.
    if (first >= 254) {
        // Kept for the message, because a failed take moves the position to the end and remaining
        // would then be 0.
        const size_t available = remaining();
        uint8_t bytes[3] = {0, 0, 0};
        if (!take(bytes, 3)) {
            LUM_LOG_ERROR("Read length buffer length = %ld", static_cast<long>(available < 3 ? available : 3));
            return std::nullopt;
        }
        // Low byte first: the bytes 0, 1, 0 give 256.
        length = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16);
        prefix = 4;
    }
    // Bounded before anything is allocated: a corrupt length cannot ask for
    // more memory than the input holds.
    if (length > remaining()) {
        LUM_LOG_ERROR("Byte array length %zu exceeds the %zu bytes left", length, remaining());
        position_ = input_.size();
        readFailed_ = true;
        return std::nullopt;
    }
    Bytes result(input_.begin() + position_, input_.begin() + position_ + length);
    position_ += length;
    // Skips the padding by counting on from the prefix size: length 5 with prefix 1 discards two
    // bytes. If padding is missing the stream is marked failed, but the content, already complete,
    // is still returned.
    for (size_t k = prefix; (length + k) % 4 != 0; ++k) {
        uint8_t discard = 0;
        if (!take(&discard, 1)) LUM_LOG_ERROR("readByteArray read error #4");
    }
    return result;
}

std::optional<std::string> SerializedData::readString() {
    auto bytes = readByteArray();
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    // The position is already past the field and the stream is not marked, so later fields can
    // still be read; only this text is absent.
    if (!plat::utf8::isValid(text)) {
        LUM_LOG_ERROR("Text is not UTF-8");
        return std::nullopt;
    }
    return text;
}

std::optional<Bytes> SerializedData::readData(int32_t count) {
    if (count <= 0 || remaining() == 0) {
        // Asking for zero or fewer bytes gives nothing but is no stream failure; asking for more
        // when the input is used up is one.
        if (count > 0) readFailed_ = true;
        LUM_LOG_ERROR("Read data length = 0");
        return std::nullopt;
    }
    if (static_cast<size_t>(count) > remaining()) {
        LUM_LOG_ERROR("Read data exception");
        position_ = input_.size();
        readFailed_ = true;
        return std::nullopt;
    }
    Bytes result(input_.begin() + position_, input_.begin() + position_ + count);
    position_ += static_cast<size_t>(count);
    return result;
}

// Reads a list length and checks it against the input before the caller loops. With 100 bytes left
// and elements of at least 4, a count of 25 passes and 26 marks the stream failed and gives 0.
// Zero or negative counts give an empty list without a failure.
int32_t SerializedData::readCount(size_t minElementSize) {
    const int32_t count = readInt();
    if (count <= 0) return 0;
    // Multiplied in 64 bits, since a large count times 4 does not fit in 32.
    if (static_cast<uint64_t>(count) * minElementSize > remaining()) {
        LUM_LOG_ERROR("List count %d exceeds the %zu bytes left", count, remaining());
        position_ = input_.size();
        readFailed_ = true;
        return 0;
    }
    return count;
}

Bytes SerializedData::getOutput() {
    // Closes the output as the buffer is moved out, so later writes are dropped until setOuput is
    // called again.
    hasOutput_ = false;
    return std::move(output_);
}

}  // namespace lumoro
