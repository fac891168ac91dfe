#pragma once
// Reads a fuzz input from front to back: single bytes, big-endian numbers
// and length-prefixed records. Past the end every read gives zero or
// nothing, so any input is a valid one. The seed writer uses the same
// layout (fuzz/tools/seeds.cpp).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzing {

class FuzzReader {
public:
    FuzzReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(byte() << 8 | byte()); }
    uint32_t u32() { return static_cast<uint32_t>(u16()) << 16 | u16(); }
    // A record: a 16-bit length, then as many bytes as remain of it.
    std::vector<uint8_t> record() {
        const size_t length = u16();
        const size_t taken = length < size_ - at_ ? length : size_ - at_;
        std::vector<uint8_t> out(data_ + at_, data_ + at_ + taken);
        at_ += taken;
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace fuzzing
