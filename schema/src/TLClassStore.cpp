/*
 * Maps constructor ids to classes and back, and uses both maps to write and read whole object
 * trees. A write looks up the id by the object's run-time type, puts it in front and lets the
 * object write its fields; a read takes the id, creates the class and lets it fill itself. Nested
 * objects can come back through the same calls on the same stream, which carries the depth and the
 * failure flags. The outer serialize and deserialize turn flags and exceptions into an absent
 * result.
 */
#include "schema/TLClassStore.h"

#include "platform/core/Log.h"
#include "schema/TLVector.h"

namespace lumoro {

namespace {

// Keeps the nesting depth of one stream while an object is read or written.
class DepthGuard {
public:
    // Counts the current object before the check, so exactly kMaxDepth levels are accepted. The
    // destructor restores the depth on early returns and exceptions too.
    explicit DepthGuard(SerializedData& stream) : stream_(stream) { ++stream_.depth; }
    ~DepthGuard() { --stream_.depth; }
    bool tooDeep() const { return stream_.depth > TLClassStore::kMaxDepth; }

private:
    SerializedData& stream_;
};

}  // namespace

TLClassStore& TLClassStore::sharedManager() {
    // Built on first use, and the language makes that first construction thread-safe.
    static TLClassStore store;
    return store;
}

TLClassStore::TLClassStore() {
    for (const auto& row : registryTable()) {
        // emplace keeps the first row when an id occurs twice.
        classes_.emplace(row.id, ClassEntry{row.create, row.name, std::type_index(*row.type)});
    }
    // Filled from the finished map, so a row dropped above is not entered here either.
    for (const auto& [id, entry] : classes_) constuctors_.emplace(entry.type, id);
}

std::optional<int32_t> TLClassStore::constructorFor(const TLObject& object) const {
    // typeid on a reference gives the run-time class, so an unregistered subclass such as
    // TL_ping_delay_disconnect is not written under its parent's id.
    auto found = constuctors_.find(std::type_index(typeid(object)));
    if (found == constuctors_.end()) return std::nullopt;
    return found->second;
}

void TLClassStore::TLSerialize(const TLObject* object, SerializedData& stream) const {
    std::optional<int32_t> id;
    if (object) id = constructorFor(*object);
    // A null object and an unregistered class end alike: no bytes are written and the stream is
    // marked, which fails the whole blob.
    if (!id) {
        LUM_LOG_ERROR(" Error. Not found constructor for class %s", object ? object->className() : "(null)");
        stream.markWriteFailed();
        return;
    }
    DepthGuard guard(stream);
    if (guard.tooDeep()) {
        LUM_LOG_ERROR("Objects nested deeper than %d levels are not written", kMaxDepth);
        stream.markWriteFailed();
        return;
    }
    stream.writeInt(*id);
    object->serialize(stream);
}

std::shared_ptr<TLObject> TLClassStore::TLDeserialize(SerializedData& stream) const {
    // After a failure readInt would return 0, which would then be looked up as if it were an id.
    if (stream.readFailed()) return nullptr;
    const int32_t constructor = stream.readInt();
    return _TLDeserialize(stream, constructor);
}

std::shared_ptr<TLObject> TLClassStore::_TLDeserialize(SerializedData& stream, int32_t constructor) const {
    auto found = classes_.find(constructor);
    if (found == classes_.end()) {
        // The vector id is tried only after the registry has no match, since a list has no
        // registered class.
        if (constructor == SerializedData::kVectorId) return deserializeVector(stream);
        LUM_LOG_RAW(plat::log::Level::Error, "%s [Line %d] Error, constructor 0x%02x not found, return nil", __func__,
                    __LINE__, static_cast<uint32_t>(constructor));
        // The length of an unknown body cannot be told, so the stream stays right after the id and
        // is not marked; the caller decides what a null object means.
        return nullptr;
    }
    DepthGuard guard(stream);
    if (guard.tooDeep()) {
        LUM_LOG_ERROR("Objects nested deeper than %d levels are not read", kMaxDepth);
        stream.markReadFailed();
        return nullptr;
    }
    auto object = found->second.create();
    // The object is returned even if its fields were cut; the failure stays on the stream for
    // deserialize to judge.
    object->unserialize(stream);
    return object;
}

std::shared_ptr<TLObject> TLClassStore::deserializeVector(SerializedData& stream) const {
    auto list = std::make_shared<TLVector>();
    // Each element takes at least four bytes, as an id or as a number.
    const int32_t count = stream.readCount(4);
    for (int32_t i = 0; i < count && !stream.readFailed(); ++i) {
        const int32_t value = stream.readInt();
        // The value itself decides the kind: a number equal to a registered id is read as that
        // object. The vector id is not registered when this runs, so an inner one is kept as a
        // plain number.
        if (classes_.count(value)) {
            auto element = _TLDeserialize(stream, value);
            if (!element) {
                // Where the next element begins is now unknown, so the whole list is given up.
                stream.markReadFailed();
                break;
            }
            list->items.emplace_back(std::move(element));
        } else {
            list->items.emplace_back(value);
        }
    }
    return list;
}

std::optional<Bytes> TLClassStore::serialize(const TLObject* object, bool isCacheSerialize) const {
    auto stream = SerializedData::writer();
    stream.setIsCacheSerialize(isCacheSerialize);
    // Catches what throws during writing, such as the default TLObject::serialize of a class
    // without a writer; failures that only set the flag are checked afterwards.
    try {
        TLSerialize(object, stream);
    } catch (const std::exception& error) {
        LUM_LOG_ERROR("Writing %s failed: %s", object ? object->className() : "(null)", error.what());
        return std::nullopt;
    }
    if (stream.writeFailed()) {
        LUM_LOG_ERROR("%s is not written: part of it cannot be stored", object ? object->className() : "(null)");
        return std::nullopt;
    }
    return stream.getOutput();
}

std::shared_ptr<TLObject> TLClassStore::deserialize(std::span<const uint8_t> bytes) const {
    SerializedData stream(bytes);
    std::shared_ptr<TLObject> object;
    try {
        object = TLDeserialize(stream);
    } catch (const std::exception& error) {
        LUM_LOG_ERROR("Reading a blob of %zu bytes failed: %s", bytes.size(), error.what());
        return nullptr;
    }
    // A half-filled object must not reach the caller, so it is dropped here.
    if (object && stream.readFailed()) {
        LUM_LOG_ERROR("Blob of %zu bytes is cut or corrupt, read as absent", bytes.size());
        return nullptr;
    }
    return object;
}

// Returns a writer still open for output, holding the two leading ids, so the caller can append
// the request's fields.
SerializedData TLClassStore::streamWithConstuctor(int32_t constructor, bool isFirstRequest) const {
    auto stream = SerializedData::writer();
    stream.writeInt(kRequestPrefix);
    stream.writeInt(constructor);
    return stream;
}

void TLClassStore::logWrongType(const char* field, const char* className) {
    LUM_LOG_ERROR("Field %s cannot hold a %s, read as absent", field, className);
}

}  // namespace lumoro
