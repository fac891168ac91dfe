#pragma once
// Root of every schema object, the base of the request objects, and the
// generic helpers (deep equality, readable dumps) the generated classes use.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "schema/SerializedData.h"

namespace lumoro {

// Raised by the root's own serialize/unserialize and by TLApiObject::getData:
// a class that lacks its own pair. The registry turns it into an absent result.
class SchemaError : public std::runtime_error {
public:
    SchemaError(std::string name, const std::string& reason) : std::runtime_error(reason), name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

class TLDumper;

class TLObject {
public:
    virtual ~TLObject() = default;
    // Writes the fields in wire order; the registry writes the id before them.
    virtual void serialize(SerializedData& stream) const;
    // Reads the fields in wire order into this object.
    virtual void unserialize(SerializedData& stream);
    virtual const char* className() const { return "TLObject"; }
    // Field-by-field equality with an object of the same exact class.
    virtual bool fieldsEqual(const TLObject& other) const { return true; }
    virtual void dumpFields(TLDumper& dumper) const {}
};

using TLObjectPtr = std::shared_ptr<TLObject>;
using TLObjectList = std::vector<std::shared_ptr<TLObject>>;

// Base of every request object: it renders itself as request bytes.
class TLApiObject {
public:
    virtual ~TLApiObject() = default;
    virtual Bytes getData(bool isFirstRequest) const;
    virtual const char* className() const { return "TLApiObject"; }
};

// Same exact class and equal fields, recursively; two absent objects are equal.
bool schemaEquals(const TLObject* a, const TLObject* b);

namespace detail {
inline bool fieldEqual(int32_t a, int32_t b) { return a == b; }
inline bool fieldEqual(int64_t a, int64_t b) { return a == b; }
inline bool fieldEqual(bool a, bool b) { return a == b; }
inline bool fieldEqual(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool fieldEqual(const std::string& a, const std::string& b) { return a == b; }
inline bool fieldEqual(const Bytes& a, const Bytes& b) { return a == b; }
template <typename T>
bool fieldEqual(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
    if constexpr (std::is_base_of_v<TLObject, T>) {
        return schemaEquals(a.get(), b.get());
    } else {
        return a == b;
    }
}
template <typename T>
bool fieldEqual(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!fieldEqual(a[i], b[i])) return false;
    }
    return true;
}
}  // namespace detail

// Readable, indented text form of an object, for looking into stored blobs.
class TLDumper {
public:
    void object(const char* name, const TLObject* value);
    void field(const char* name, int32_t value);
    void field(const char* name, int64_t value);
    void field(const char* name, bool value);
    void field(const char* name, double value);
    void field(const char* name, const std::string& value);
    void field(const char* name, const Bytes& value);
    void field(const char* name, const std::vector<int32_t>& values);
    void field(const char* name, const std::vector<int64_t>& values);
    void field(const char* name, const std::vector<std::string>& values);
    template <typename T>
    void field(const char* name, const std::shared_ptr<T>& value) {
        if constexpr (std::is_base_of_v<TLObject, T>) {
            object(name, value.get());
        } else {
            line(name, value ? std::string("<request ") + value->className() + ">" : "(none)");
        }
    }
    template <typename T>
    void field(const char* name, const std::vector<std::shared_ptr<T>>& values) {
        line(name, "[" + std::to_string(values.size()) + "]");
        ++indent_;
        for (size_t i = 0; i < values.size(); ++i) object(std::to_string(i).c_str(), values[i].get());
        --indent_;
    }
    // Writes the top-level object (or list) with its class and id.
    void root(const TLObject* value);
    const std::string& text() const { return text_; }

private:
    void line(const char* name, const std::string& value);
    std::string text_;
    int indent_ = 0;
};

std::string dumpObject(const TLObject* value);

}  // namespace lumoro
