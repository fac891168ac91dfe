#include "PropertyList.h"

#include <cstdint>
#include <string_view>

#include "platform/core/Utf8.h"

namespace lumoro::detail {

namespace {

std::string escapeXml(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::optional<std::string> unescapeXml(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out.push_back(text[i]);
            continue;
        }
        size_t end = text.find(';', i);
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view entity = text.substr(i + 1, end - i - 1);
        if (entity == "amp") out.push_back('&');
        else if (entity == "lt") out.push_back('<');
        else if (entity == "gt") out.push_back('>');
        else if (entity == "quot") out.push_back('"');
        else if (entity == "apos") out.push_back('\'');
        else if (entity.size() > 1 && entity[0] == '#') {
            bool hex = entity[1] == 'x' || entity[1] == 'X';
            std::string digits(entity.substr(hex ? 2 : 1));
            if (digits.empty() || digits.size() > 8) return std::nullopt;
            size_t used = 0;
            unsigned long cp = 0;
            try {
                cp = std::stoul(digits, &used, hex ? 16 : 10);
            } catch (...) {
                return std::nullopt;
            }
            if (used != digits.size() || cp == 0 || cp > 0x10FFFF) return std::nullopt;
            plat::utf8::append(out, static_cast<char32_t>(cp));
        } else {
            return std::nullopt;
        }
        i = end;
    }
    return out;
}

// Reads "<tag>text</tag>" or "<tag/>" at `at` (after whitespace); advances `at`.
std::optional<std::string> readElement(std::string_view doc, size_t& at, std::string_view tag) {
    at = doc.find_first_not_of(" \t\r\n", at);
    if (at == std::string_view::npos) return std::nullopt;
    std::string empty = "<" + std::string(tag) + "/>";
    if (doc.substr(at, empty.size()) == empty) {
        at += empty.size();
        return std::string();
    }
    std::string open = "<" + std::string(tag) + ">";
    std::string close = "</" + std::string(tag) + ">";
    if (doc.substr(at, open.size()) != open) return std::nullopt;
    size_t end = doc.find(close, at + open.size());
    if (end == std::string_view::npos) return std::nullopt;
    auto text = unescapeXml(doc.substr(at + open.size(), end - at - open.size()));
    at = end + close.size();
    return text;
}

}  // namespace

std::optional<std::string> writeStringDictionaryPlist(const plat::Value& dictionary) {
    if (!dictionary.is_object()) return std::nullopt;
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : dictionary.items()) {
        if (!value.is_string()) return std::nullopt;
        out += "\t<key>" + escapeXml(key) + "</key>\n";
        out += "\t<string>" + escapeXml(value.get<std::string>()) + "</string>\n";
    }
    out += "</dict>\n</plist>\n";
    return out;
}

std::optional<plat::Value> readStringDictionaryPlist(const std::string& document) {
    std::string_view doc(document);
    size_t plist = doc.find("<plist");
    if (plist == std::string_view::npos) return std::nullopt;
    size_t at = doc.find('>', plist);
    if (at == std::string_view::npos) return std::nullopt;
    ++at;
    at = doc.find_first_not_of(" \t\r\n", at);
    if (at == std::string_view::npos) return std::nullopt;
    if (doc.substr(at, 7) == "<dict/>") return plat::Value::object();
    if (doc.substr(at, 6) != "<dict>") return std::nullopt;
    at += 6;
    plat::Value dictionary = plat::Value::object();
    while (true) {
        size_t next = doc.find_first_not_of(" \t\r\n", at);
        if (next == std::string_view::npos) return std::nullopt;
        if (doc.substr(next, 7) == "</dict>") break;
        auto key = readElement(doc, at, "key");
        if (!key) return std::nullopt;
        auto value = readElement(doc, at, "string");
        if (!value) return std::nullopt;
        dictionary[*key] = *value;
    }
    return dictionary;
}

}  // namespace lumoro::detail
