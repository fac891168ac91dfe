#pragma once
// Case-insensitive search that answers ranges of the original text, even
// where case mapping changes a letter's length ("İ" lower-cases to two code
// units, "ẞ" folds to "ss").

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"

namespace lumoro {

// The first match of `needle` in `haystack`, compared by full case folding,
// as a range of `haystack` (UTF-16 units, within its length).
std::optional<plat::TextRange> findCaseInsensitive(const std::u16string& haystack, const std::u16string& needle);

// Whether every unit of the text is ASCII.
bool isAsciiText(const std::u16string& text);

// For ASCII texts only: the first place at or after `from` where the needle
// stands, ASCII letters compared without case. Within ASCII texts this is
// the match `findCaseInsensitive` finds.
std::optional<plat::TextRange> findAsciiIgnoringCase(const std::u16string& haystack, const std::u16string& needle,
                                                     size_t from = 0);

// For ASCII texts only: the number of places where the needle stands,
// overlapping ones too, and those places in order appended to `hits` when
// given: what `findAsciiIgnoringCase` gives from the start and again one
// past each match, found in one pass.
size_t findEveryAsciiIgnoringCase(const std::u16string& haystack, const std::u16string& needle,
                                  std::vector<plat::TextRange>* hits = nullptr);

// The text by full case folding, as `findCaseInsensitive` compares it: texts
// folded once can be searched with a plain find.
std::u16string foldCase(const std::u16string& text);

// ICU transliteration by transform id ("Latin-Cyrillic", "Cyrillic-Latin");
// the text unchanged when the transform is unavailable.
std::u16string transliterate(const std::u16string& text, const char* transformId);

// Builds the Latin-Cyrillic pair on a background thread, so that the first
// search does not pay for it on the main thread; `ready` then runs on the
// main queue.
void prepareTransliterators(std::function<void()> ready = nullptr);

}  // namespace lumoro
