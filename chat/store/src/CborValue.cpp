/*
 * Turns values into CBOR bytes and back, with the reading side bounded in depth and container
 * length. decodeCbor runs the library's SAX parser over the input, and a builder checks the start
 * of a container before passing it on to the library's DOM builder. A refusal or an exception on
 * the way ends as nullopt, so no half-built value is returned.
 */
#include "CborValue.h"

namespace lumoro {
namespace {

using Json = plat::Value;

// Builds the value like the library's own reader, refusing what no honest
// writer makes: nesting past the bound, a container longer than the input.
class BoundedBuilder {
public:
    BoundedBuilder(Json& result, size_t inputSize, int maxDepth)
        : dom_(result, false), inputSize_(inputSize), maxDepth_(maxDepth) {}

    bool null() { return dom_.null(); }
    bool boolean(bool value) { return dom_.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& text) {
        return dom_.number_float(value, text);
    }
    bool string(Json::string_t& value) { return dom_.string(value); }
    bool binary(Json::binary_t& value) { return dom_.binary(value); }
    bool start_object(std::size_t length) { return enter(length) && dom_.start_object(length); }
    bool key(Json::string_t& value) { return dom_.key(value); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t length) { return enter(length) && dom_.start_array(length); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // An element takes at least one byte, so 5 bytes of input cannot hold an array of 1000. The
    // value -1 marks a container of indefinite length, which has no count to compare. With a limit
    // of 32 the 33rd nested container is refused.
    bool enter(std::size_t length) {
        if (length != static_cast<std::size_t>(-1) && length > inputSize_) return false;
        return ++depth_ <= maxDepth_;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    size_t inputSize_;
    int maxDepth_;
    int depth_ = 0;
};

}  // namespace

std::vector<uint8_t> encodeCbor(const plat::Value& value) { return Json::to_cbor(value); }

std::optional<plat::Value> decodeCbor(std::span<const uint8_t> bytes, int maxDepth) {
    Json result;
    BoundedBuilder builder(result, bytes.size(), maxDepth);
    try {
        // The final true also refuses input with bytes left over after the first value.
        if (!Json::sax_parse(bytes.begin(), bytes.end(), &builder, nlohmann::json::input_format_t::cbor, true))
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return result;
}

}  // namespace lumoro
