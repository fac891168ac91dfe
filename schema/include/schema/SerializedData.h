#pragma once
// The byte stream of the schema blob format. A stream either writes (into
// memory) or reads (over a caller's buffer); it never seeks. Every number is
// little-endian. Reads never fail towards their caller: a read past the end
// logs a line and gives a neutral value, and the stream remembers that it ran
// short so that the registry can refuse the whole blob.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumoro {

using Bytes = std::vector<uint8_t>;

class SerializedData {
public:
    static constexpr int32_t kVectorId = 0x1cb5c415;
    static constexpr int32_t kBoolTrue = static_cast<int32_t>(0x997275b5);
    static constexpr int32_t kBoolFalse = static_cast<int32_t>(0xbc799737);
    // The longest byte array the 3-byte length form can carry.
    static constexpr size_t kMaxByteArrayLength = 0xFFFFFF;

    // A stream with neither input nor output: writes do nothing and every
    // read behaves as at the end of the input.
    SerializedData() = default;
    // A reading stream over `input`; the buffer must outlive the stream.
    explicit SerializedData(std::span<const uint8_t> input);

    static SerializedData writer();

    void setOuput();
    void setInput(std::span<const uint8_t> input);
    bool hasOutput() const { return hasOutput_; }
    bool hasInput() const { return hasInput_; }

    bool isCacheSerialize() const { return isCacheSerialize_; }
    void setIsCacheSerialize(bool value) { isCacheSerialize_ = value; }

    void writeInt(int32_t value);
    void writeLong(int64_t value);
    void writeDouble(double value);
    void writeBool(bool value);
    void writeByteArray(std::span<const uint8_t> bytes);
    void writeString(const std::string& text);
    void writeData(std::span<const uint8_t> bytes);
    // A fixed-size raw field; anything but exactly `size` bytes could not be
    // read back in step, so the write is refused and the stream marked.
    void writeRaw(std::span<const uint8_t> bytes, size_t size);

    int32_t readInt();
    int64_t readLong();
    double readDouble();
    bool readBool();
    std::optional<Bytes> readByteArray();
    std::optional<std::string> readString();
    std::optional<Bytes> readData(int32_t count);

    // Reads a list's element count and bounds it by what is left: a count
    // whose elements (each at least `minElementSize` bytes) cannot fit in the
    // remaining input marks the stream and gives 0, so a corrupt count can
    // neither spin nor allocate.
    int32_t readCount(size_t minElementSize);

    // Closes the output and hands over every byte written.
    Bytes getOutput();

    size_t remaining() const { return input_.size() - position_; }
    size_t position() const { return position_; }

    // Reading ran past the end of the input or met a value that cannot be right.
    bool readFailed() const { return readFailed_; }
    void markReadFailed() { readFailed_ = true; }
    // A value could not be written, so the output would not read back.
    bool writeFailed() const { return writeFailed_; }
    void markWriteFailed() { writeFailed_ = true; }

    // Nesting depth of objects, guarded by the registry.
    int depth = 0;

private:
    static constexpr size_t kInitialCapacity = 128;
    bool take(void* destination, size_t count);
    void append(const void* source, size_t count);

    std::span<const uint8_t> input_;
    size_t position_ = 0;
    Bytes output_;
    bool hasInput_ = false;
    bool hasOutput_ = false;
    bool isCacheSerialize_ = false;
    bool readFailed_ = false;
    bool writeFailed_ = false;
};

}  // namespace lumoro
