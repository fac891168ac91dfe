#include "service/LogRedactor.h"

#include <mutex>
#include <algorithm>
#include <cctype>
#include <set>

#include "service/UrlEncoding.h"

namespace lumoro::redact {

namespace {

// Shorter values are too likely to occur by chance in ordinary text.
constexpr size_t kMinimumSecretLength = 4;

std::mutex& secretsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<std::string, std::greater<>>& secrets() {
    // Longest first, so a secret that contains another is replaced whole.
    static std::set<std::string, std::greater<>> values;
    return values;
}

void replaceAll(std::string& text, const std::string& secret) {
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), "***");
}

bool isKeyChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

bool isSensitiveKey(std::string_view key) {
    std::string lower;
    for (char c : key) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    for (std::string_view word : {"password", "passwd", "pwd", "token", "secret"}) {
        if (lower.size() >= word.size() && lower.compare(lower.size() - word.size(), word.size(), word) == 0)
            return true;
    }
    return false;
}

// "key=value" pairs of queries and form texts.
void cleanFormPairs(std::string& text) {
    for (size_t eq = text.find('='); eq != std::string::npos; eq = text.find('=', eq + 1)) {
        size_t keyStart = eq;
        while (keyStart > 0 && isKeyChar(text[keyStart - 1])) --keyStart;
        if (keyStart == eq || !isSensitiveKey(std::string_view(text).substr(keyStart, eq - keyStart))) continue;
        size_t valueEnd = text.find_first_of("&; \t\r\n\"',", eq + 1);
        if (valueEnd == std::string::npos) valueEnd = text.size();
        text.replace(eq + 1, valueEnd - eq - 1, "***");
    }
}

// "key": "value" members of JSON texts.
void cleanJsonMembers(std::string& text) {
    size_t at = 0;
    while ((at = text.find('"', at)) != std::string::npos) {
        size_t keyEnd = text.find('"', at + 1);
        if (keyEnd == std::string::npos) return;
        std::string_view key = std::string_view(text).substr(at + 1, keyEnd - at - 1);
        size_t colon = text.find_first_not_of(" \t\r\n", keyEnd + 1);
        if (colon == std::string::npos || text[colon] != ':' || !isSensitiveKey(key)) {
            at = keyEnd + 1;
            continue;
        }
        size_t open = text.find_first_not_of(" \t\r\n", colon + 1);
        if (open == std::string::npos || text[open] != '"') {
            at = colon + 1;
            continue;
        }
        size_t close = open + 1;
        while (close < text.size() && text[close] != '"') close += text[close] == '\\' ? 2 : 1;
        text.replace(open + 1, std::min(close, text.size()) - open - 1, "***");
        at = open + 5;
    }
}

}  // namespace

void addSecret(const std::string& secret) {
    if (secret.size() < kMinimumSecretLength) return;
    std::lock_guard lock(secretsMutex());
    secrets().insert(secret);
    std::string encoded = url::encodeComponent(secret);
    if (encoded != secret) secrets().insert(encoded);
}

std::string clean(std::string_view text) {
    std::string out(text);
    {
        std::lock_guard lock(secretsMutex());
        for (const std::string& secret : secrets()) replaceAll(out, secret);
    }
    cleanFormPairs(out);
    cleanJsonMembers(out);
    return out;
}

}  // namespace lumoro::redact
