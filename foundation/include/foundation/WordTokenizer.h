#pragma once
// Splitting a text at a separator of several characters, strtok-style: the
// text is changed in place (each separator's first byte becomes NUL).

namespace lumoro {

// With a text, starts there; with nullptr, goes on at *position. Answers the
// piece up to the next separator and moves *position past it; when no
// separator remains answers the rest and *position becomes nullptr; with a
// null position answers nullptr. An empty separator never matches.
char* strtokByWord_r(char* text, const char* separator, char** position);
// The same with one saved position shared by every caller (not thread-safe).
char* strtokByWord(char* text, const char* separator);

}  // namespace lumoro
