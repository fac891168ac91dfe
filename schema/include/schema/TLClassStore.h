#pragma once
// The constructor registry and object codec: every registered class with its
// 32-bit constructor id. Writing looks the id up by the object's exact class;
// reading creates the class that the leading id names. One shared instance,
// filled once and only read afterwards, so any thread may use it.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "schema/TLObject.h"

namespace lumoro {

class TLClassStore {
public:
    static constexpr int32_t kRequestPrefix = static_cast<int32_t>(0xcf5f0987);
    // Deeper nesting than any real blob holds; guards the stack against
    // crafted input and cyclic object graphs.
    static constexpr int kMaxDepth = 64;

    using Factory = std::shared_ptr<TLObject> (*)();
    struct ClassEntry {
        Factory create;
        const char* name;
        std::type_index type;
    };

    static TLClassStore& sharedManager();

    // The object's blob, or none when it cannot be written whole (absent or
    // unregistered objects anywhere inside it, an over-long array, a class
    // without its own writer). Nothing that cannot be read back is returned.
    std::optional<Bytes> serialize(const TLObject* object, bool isCacheSerialize = true) const;
    std::optional<Bytes> serialize(const std::shared_ptr<TLObject>& object, bool isCacheSerialize = true) const {
        return serialize(object.get(), isCacheSerialize);
    }
    // The object (or list) the blob holds; none for a cut, corrupt or
    // unregistered blob.
    std::shared_ptr<TLObject> deserialize(std::span<const uint8_t> bytes) const;

    // Appends the object's id and fields; an absent or unregistered object
    // writes nothing, logs and marks the stream.
    void TLSerialize(const TLObject* object, SerializedData& stream) const;
    void TLSerialize(const std::shared_ptr<TLObject>& object, SerializedData& stream) const {
        TLSerialize(object.get(), stream);
    }
    std::shared_ptr<TLObject> TLDeserialize(SerializedData& stream) const;
    std::shared_ptr<TLObject> _TLDeserialize(SerializedData& stream, int32_t constructor) const;
    std::shared_ptr<TLObject> deserializeVector(SerializedData& stream) const;

    // Reads an object field of a declared type; another type reads as absent.
    template <typename T>
    std::shared_ptr<T> readObject(SerializedData& stream, const char* field) const {
        auto object = TLDeserialize(stream);
        if (!object) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(object);
        if (!typed) logWrongType(field, object->className());
        return typed;
    }

    // A writing stream that already holds the request prefix and the id.
    SerializedData streamWithConstuctor(int32_t constructor, bool isFirstRequest) const;

    const std::unordered_map<int32_t, ClassEntry>& classes() const { return classes_; }
    const std::unordered_map<std::type_index, int32_t>& constuctors() const { return constuctors_; }
    std::optional<int32_t> constructorFor(const TLObject& object) const;

private:
    TLClassStore();
    static void logWrongType(const char* field, const char* className);

    std::unordered_map<int32_t, ClassEntry> classes_;
    std::unordered_map<std::type_index, int32_t> constuctors_;
};

// The generated registry table: every registered class, in table order.
struct RegistryRow {
    int32_t id;
    const char* name;
    const std::type_info* type;
    TLClassStore::Factory create;
};
std::span<const RegistryRow> registryTable();

}  // namespace lumoro
