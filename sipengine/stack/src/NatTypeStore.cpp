/*
 * Keeps a NAT detection result, a number and a name, and hands it out singly or as one line of
 * text. Reads and writes take the same mutex and return copies. headerValue() reads both fields
 * under one lock, so they belong together; separate type() and name() calls may see two different
 * updates.
 */
#include "sipengine/stack/NatTypeStore.h"

namespace lumoro::stack {

const char* natTypeName(NatType type) {
    switch (type) {
    case NatType::Unknown: return "Unknown";
    case NatType::ErrUnknown: return "ErrUnknown";
    case NatType::Open: return "Open";
    case NatType::Blocked: return "Blocked";
    case NatType::SymmetricUdp: return "Symmetric UDP";
    case NatType::FullCone: return "Full Cone";
    case NatType::Symmetric: return "Symmetric";
    case NatType::Restricted: return "Restricted";
    case NatType::PortRestricted: return "Port Restricted";
    }
    return "Unknown";
}

NatTypeStore& NatTypeStore::shared() {
    static NatTypeStore store;
    return store;
}

void NatTypeStore::set(int type, const std::string& name) {
    std::lock_guard lock(mutex_);
    type_ = type;
    name_ = name.substr(0, kMaxNameLength);
}

int NatTypeStore::type() const {
    std::lock_guard lock(mutex_);
    return type_;
}

std::string NatTypeStore::name() const {
    std::lock_guard lock(mutex_);
    return name_;
}

std::string NatTypeStore::headerValue() const {
    std::lock_guard lock(mutex_);
    std::string value = std::to_string(type_) + " " + name_;
    // set(7, "abc") gives "7 abc"; longer text is cut to 199 bytes.
    return value.substr(0, 199);
}

// set() takes the mutex itself, so it must not be held here.
void NatTypeStore::reset() { set(0, {}); }

}  // namespace lumoro::stack
