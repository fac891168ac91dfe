#pragma once
// Fills a localised format that takes an integer and then a text: "%d" (or
// "%1$d") is the integer, "%@" (or "%2$@") the text, "%%" a percent sign.
// Anything else stays as written, so a table entry can never read past
// what it is given.

#include <string>

namespace lumoro {

std::string formatIntegerAndText(const std::string& format, int integer, const std::string& text);

}  // namespace lumoro
