/*
 * Fills one integer and one string into a format in a single left-to-right pass, so a '%' inside
 * the inserted text is not expanded.
 */
#include "account/common/CountdownText.h"

namespace lumoro {

std::string formatIntegerAndText(const std::string& format, int integer, const std::string& text) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        std::string rest = format.substr(i + 1, 3);
        if (rest.rfind("%", 0) == 0) {
            out += '%';
            i += 1;
        } else if (rest.rfind("d", 0) == 0 || rest.rfind("1$d", 0) == 0) {
            out += std::to_string(integer);
            // The loop's ++i adds one more step: "%d" advances 2 characters in all, "%1$d" 4.
            i += rest[0] == 'd' ? 1 : 3;
        } else if (rest.rfind("@", 0) == 0 || rest.rfind("2$@", 0) == 0) {
            out += text;
            i += rest[0] == '@' ? 1 : 3;
        } else {
            // An unknown specifier stays as written: its remaining characters follow as plain
            // text.
            out += '%';
        }
    }
    return out;
}

}  // namespace lumoro
