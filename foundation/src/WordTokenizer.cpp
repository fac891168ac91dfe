/*
 * Splits text in place at a whole separator string, not at a set of characters as strtok does, so
 * adjacent separators yield an empty piece.
 */
#include "foundation/WordTokenizer.h"

#include <cstring>

namespace lumoro {

char* strtokByWord_r(char* text, const char* separator, char** position) {
    if (!position) return nullptr;
    if (text) *position = text;
    char* piece = *position;
    if (!piece) return nullptr;
    char* next = (separator && *separator) ? std::strstr(piece, separator) : nullptr;
    // The last piece clears the position, so the next call with null text returns null.
    if (!next) {
        *position = nullptr;
        return piece;
    }
    *next = '\0';
    *position = next + std::strlen(separator);
    return piece;
}

char* strtokByWord(char* text, const char* separator) {
    static char* savedPosition = nullptr;
    return strtokByWord_r(text, separator, &savedPosition);
}

}  // namespace lumoro
