/*
 * Reads a semicolon-separated text table: readLines loads and checks the file and passes it to
 * splitLines, while splitFields and leadingInteger take a single line or field apart. A file that
 * cannot be used is logged and gives no lines, just as an empty one does.
 */
#include "countries/TableText.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/Utf8.h"

namespace lumoro::tabletext {
namespace {

// Length of the line break at `i` (LF, VT, FF, CR, NEL, LS, PS), 0 if none.
size_t lineBreakLength(std::string_view text, size_t i) {
    // Plain char may be signed, and then a comparison with 0xC2 or 0xE2 would never match.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\r' || c == '\v' || c == '\f') return 1;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) return 2;
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
        unsigned char last = static_cast<unsigned char>(text[i + 2]);
        if (last == 0xA8 || last == 0xA9) return 3;
    }
    return 0;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> readLines(const std::filesystem::path& file) {
    if (file.empty()) {
        LUM_LOG_WARN("country table file is missing from the bundle");
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        LUM_LOG_WARN("cannot read country table %s", file.c_str());
        return {};
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A byte order mark left in place would become part of the first line's first field.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    if (!plat::utf8::isValid(text)) {
        LUM_LOG_WARN("country table %s is not UTF-8; ignored", file.c_str());
        return {};
    }
    return splitLines(text);
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size();) {
        size_t length = lineBreakLength(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        // Empty lines are dropped, which also lets CR LF count as two breaks: "a\r\nb" gives "a"
        // and "b".
        if (i > start) lines.emplace_back(text.substr(start, i - start));
        i += length;
        start = i;
    }
    // The last line may lack a break.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> splitFields(std::string_view line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t semicolon = line.find(';'); semicolon != std::string_view::npos; semicolon = line.find(';', start)) {
        fields.emplace_back(line.substr(start, semicolon - start));
        start = semicolon + 1;
    }
    // Unlike lines, empty fields are kept so that columns hold their position: "a;;b" gives three
    // fields, an empty line one.
    fields.emplace_back(line.substr(start));
    return fields;
}

// Reads like atoi but saturates: " 12x" gives 12, a field without leading digits 0.
int32_t leadingInteger(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && isBlank(field[i])) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    int64_t value = 0;
    // One above the int32 maximum, so that -2147483648 can be reached. Clamping at each digit also
    // keeps the int64 from overflowing: "9999999999" ends as 2147483647, with a minus sign as
    // -2147483648.
    constexpr int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = std::min(limit, value * 10 + (field[i] - '0'));
    if (negative) return static_cast<int32_t>(-value);
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

std::string lowercase(std::string_view text) {
    std::string lower(text);
    // Only ASCII letters change, so the bytes of multi-byte UTF-8 characters stay intact.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace lumoro::tabletext
