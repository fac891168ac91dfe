// tlcodec: looks into schema blobs (for example the "serialized" column of
// the chat store). `tlcodec decode [HEX]` reads the blob as hexadecimal from
// the argument or from standard input and prints the object it holds.

#include <cctype>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "schema/Schema.h"

namespace {

std::optional<lumoro::Bytes> parseHex(const std::string& text) {
    lumoro::Bytes bytes;
    int pending = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c) || c == ':' || c == ',') continue;
        if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && pending < 0) {
            ++i;
            continue;
        }
        if (!std::isxdigit(c)) return std::nullopt;
        const int value = std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (pending < 0) {
            pending = value;
        } else {
            bytes.push_back(static_cast<uint8_t>(pending * 16 + value));
            pending = -1;
        }
    }
    if (pending >= 0) return std::nullopt;
    return bytes;
}

int usage() {
    std::fprintf(stderr, "usage: tlcodec decode [HEX]   (without HEX the blob is read from standard input)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) != "decode") return usage();
    std::string text;
    if (argc >= 3) {
        for (int i = 2; i < argc; ++i) text += argv[i];
    } else {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    auto bytes = parseHex(text);
    if (!bytes) {
        std::fprintf(stderr, "tlcodec: the input is not hexadecimal\n");
        return 1;
    }
    auto object = lumoro::TLClassStore::sharedManager().deserialize(*bytes);
    if (!object) {
        std::fprintf(stderr, "tlcodec: the %zu bytes hold no readable object\n", bytes->size());
        return 1;
    }
    std::fputs(lumoro::dumpObject(object.get()).c_str(), stdout);
    return 0;
}
