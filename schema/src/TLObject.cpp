/*
 * Holds what schema objects share: default readers and writers that throw, deep comparison, and an
 * indented text dump. Comparison and dump both walk the tree by mutual calls: schemaEquals or
 * TLDumper handles null and the type, then calls the object's own fieldsEqual or dumpFields, which
 * comes back for nested objects. TLVector shows the pattern for a list of mixed items.
 */
#include "schema/TLObject.h"

#include <cinttypes>
#include <cstdio>
#include <typeinfo>

#include "platform/core/Log.h"
#include "schema/TLClassStore.h"
#include "schema/TLVector.h"

namespace lumoro {

void TLObject::serialize(SerializedData&) const {
    // Reached when a class does not override this method; the throw stops the write before a
    // record with an id but no fields can pass as complete.
    LUM_LOG_RAW(plat::log::Level::Error, "%s [Line %d] ", __func__, __LINE__);
    throw SchemaError("Error", "Not implemented");
}

void TLObject::unserialize(SerializedData&) {
    LUM_LOG_RAW(plat::log::Level::Error, "%s [Line %d] ", __func__, __LINE__);
    throw SchemaError("Error", "Not implemented");
}

Bytes TLApiObject::getData(bool) const {
    LUM_LOG_RAW(plat::log::Level::Error, "%s [Line %d] ", __func__, __LINE__);
    throw SchemaError("Error", "Not implemented");
}

bool schemaEquals(const TLObject* a, const TLObject* b) {
    // With a null on either side, the two are equal only if both are null.
    if (!a || !b) return a == b;
    // Compares run-time classes, so a parent and a subclass with the same fields differ. It also
    // makes the downcast in fieldsEqual valid.
    if (typeid(*a) != typeid(*b)) return false;
    return a->fieldsEqual(*b);
}

bool TLVector::fieldsEqual(const TLObject& other) const {
    // Valid only when the types match, which schemaEquals has checked; call that rather than this
    // method.
    const auto& that = static_cast<const TLVector&>(other);
    if (items.size() != that.items.size()) return false;
    for (size_t i = 0; i < items.size(); ++i) {
        // Index 0 is an object and 1 a number. The kinds must match before std::get, which throws
        // on the wrong alternative.
        if (items[i].index() != that.items[i].index()) return false;
        if (items[i].index() == 1) {
            if (std::get<1>(items[i]) != std::get<1>(that.items[i])) return false;
        } else if (!schemaEquals(std::get<0>(items[i]).get(), std::get<0>(that.items[i]).get())) {
            return false;
        }
    }
    return true;
}

void TLVector::dumpFields(TLDumper& dumper) const {
    for (size_t i = 0; i < items.size(); ++i) {
        // Kept in a variable because the dumper receives only a pointer into it; items are named
        // by position, from 0.
        const std::string name = std::to_string(i);
        if (items[i].index() == 1) {
            dumper.field(name.c_str(), std::get<1>(items[i]));
        } else {
            dumper.object(name.c_str(), std::get<0>(items[i]).get());
        }
    }
}

namespace {

std::string header(const TLObject& value) {
    std::string text = value.className();
    // An unregistered class shows its name alone.
    if (auto id = TLClassStore::sharedManager().constructorFor(value)) {
        // Space, hash, eight hex digits and the terminator need 11 characters.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, " #%08x", static_cast<uint32_t>(*id));
        text += buffer;
    }
    return text;
}

std::string hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // Shows at most 64 bytes as 128 digits; the dots mark a longer value, whose full size the
    // caller prints in front.
    const size_t shown = bytes.size() < 64 ? bytes.size() : 64;
    for (size_t i = 0; i < shown; ++i) {
        // High half first, so the byte 0xAF becomes "af".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    if (shown < bytes.size()) text += "...";
    return text;
}

}  // namespace

void TLDumper::line(const char* name, const std::string& value) {
    // Two spaces for each level of nesting.
    text_.append(static_cast<size_t>(indent_) * 2, ' ');
    text_ += name;
    text_ += ": ";
    text_ += value;
    text_ += '\n';
}

void TLDumper::object(const char* name, const TLObject* value) {
    if (!value) {
        line(name, "(none)");
        return;
    }
    line(name, header(*value));
    // The object's fields go one level deeper, and the level is restored so that its siblings line
    // up with it.
    ++indent_;
    value->dumpFields(*this);
    --indent_;
}

// Like object, but the outermost value has no field name, so its line is the bare header.
void TLDumper::root(const TLObject* value) {
    if (!value) {
        text_ += "(none)\n";
        return;
    }
    text_ += header(*value);
    text_ += '\n';
    ++indent_;
    value->dumpFields(*this);
    --indent_;
}

void TLDumper::field(const char* name, int32_t value) { line(name, std::to_string(value)); }
void TLDumper::field(const char* name, int64_t value) { line(name, std::to_string(value)); }
void TLDumper::field(const char* name, bool value) { line(name, value ? "true" : "false"); }
void TLDumper::field(const char* name, double value) {
    char buffer[40];
    // Seventeen significant digits are enough to tell any two doubles apart; the longest such text
    // is 24 characters.
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    line(name, buffer);
}
// Quotes make an empty text or outer spaces visible; quotes and line breaks inside the text are
// not escaped.
void TLDumper::field(const char* name, const std::string& value) { line(name, "\"" + value + "\""); }
void TLDumper::field(const char* name, const Bytes& value) {
    line(name, "<" + std::to_string(value.size()) + " bytes> " + hex(value));
}
void TLDumper::field(const char* name, const std::vector<int32_t>& values) {
    std::string text = "[";
    // The separator goes before every element but the first: 1 and 2 give "[1, 2]", and an empty
    // list gives "[]".
    for (size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + std::to_string(values[i]);
    line(name, text + "]");
}
void TLDumper::field(const char* name, const std::vector<int64_t>& values) {
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + std::to_string(values[i]);
    line(name, text + "]");
}
void TLDumper::field(const char* name, const std::vector<std::string>& values) {
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i) text += (i ? ", \"" : "\"") + values[i] + "\"";
    line(name, text + "]");
}

std::string dumpObject(const TLObject* value) {
    // A new dumper for each call, so the text starts empty and unindented; a null value gives
    // "(none)".
    TLDumper dumper;
    dumper.root(value);
    return dumper.text();
}

}  // namespace lumoro
