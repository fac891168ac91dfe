#pragma once
// The process-wide record of the last completed NAT type detection, sent to
// the service in "X-nat". Written on the stack thread that ran the detection
// and read wherever REGISTERs and 180s are built.

#include <atomic>
#include <mutex>
#include <string>

namespace lumoro::stack {

// Classification after RFC 3489, numbered as the service expects.
enum class NatType {
    Unknown = 0,
    ErrUnknown = 1,
    Open = 2,
    Blocked = 3,
    SymmetricUdp = 4,
    FullCone = 5,
    Symmetric = 6,
    Restricted = 7,
    PortRestricted = 8,
};
const char* natTypeName(NatType type);

class NatTypeStore {
public:
    static constexpr size_t kMaxNameLength = 99;

    static NatTypeStore& shared();

    // Stores the type and a copy of the name cut to 99 characters.
    void set(int type, const std::string& name);
    int type() const;
    std::string name() const;
    // "X-nat" value: "<number> <name>", at most 199 characters.
    std::string headerValue() const;
    void reset();

private:
    mutable std::mutex mutex_;
    int type_ = 0;
    std::string name_;
};

}  // namespace lumoro::stack
