#include "uikit/text/TextSearch.h"

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <map>
#include <memory>
#include <thread>
#include <mutex>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace lumoro {

namespace {

// The folded text, and for each of its code units the original range of the
// code point it came from.
struct Folded {
    std::u16string text;
    std::vector<int32_t> sourceStart;
    std::vector<int32_t> sourceEnd;
};

Folded fold(const std::u16string& s) {
    Folded out;
    int32_t length = int32_t(s.size());
    const UChar* data = reinterpret_cast<const UChar*>(s.data());
    int32_t i = 0;
    while (i < length) {
        int32_t start = i;
        UChar32 c;
        U16_NEXT(data, i, length, c);
        UChar folded[8];
        UErrorCode status = U_ZERO_ERROR;
        int32_t n = u_strFoldCase(folded, 8, data + start, i - start, U_FOLD_CASE_DEFAULT, &status);
        if (U_FAILURE(status) || n <= 0) {
            n = i - start;
            for (int32_t k = 0; k < n; ++k) folded[k] = data[start + k];
        }
        for (int32_t k = 0; k < n; ++k) {
            out.text.push_back(char16_t(folded[k]));
            out.sourceStart.push_back(start);
            out.sourceEnd.push_back(i);
        }
    }
    return out;
}

char16_t asciiLower(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit; }
char16_t asciiUpper(char16_t unit) { return unit >= u'a' && unit <= u'z' ? char16_t(unit - 32) : unit; }

}  // namespace

bool isAsciiText(const std::u16string& text) {
    // One pass without branches: the compiler folds it into wide words.
    char16_t bits = 0;
    for (char16_t unit : text) bits |= unit;
    return bits < 0x80;
}

// Full case folding maps an ASCII letter to its lower case and nothing else
// to ASCII within an ASCII text, and keeps every length: the match found
// here is the one folding finds, at the same place.
std::optional<plat::TextRange> findAsciiIgnoringCase(const std::u16string& haystack, const std::u16string& needle,
                                                     size_t from) {
    if (needle.empty() || needle.size() > haystack.size()) return std::nullopt;
    const size_t last = haystack.size() - needle.size();
    const char16_t first = asciiLower(needle[0]);
    for (size_t at = from; at <= last; ++at) {
        if (asciiLower(haystack[at]) != first) continue;
        size_t k = 1;
        while (k < needle.size() && asciiLower(haystack[at + k]) == asciiLower(needle[k])) ++k;
        if (k == needle.size()) return plat::TextRange{int64_t(at), int64_t(needle.size())};
    }
    return std::nullopt;
}

// The places that hold the needle's first unit in either case (once when it
// is no letter) are the only ones compared further; eight units at a time
// are looked at for them where the processor compares that many at once.
size_t findEveryAsciiIgnoringCase(const std::u16string& haystack, const std::u16string& needle,
                                  std::vector<plat::TextRange>* hits) {
    const size_t length = needle.size();
    if (length == 0 || length > haystack.size()) return 0;
    const char16_t lower = asciiLower(needle[0]);
    const char16_t upper = asciiUpper(lower);
    const char16_t* text = haystack.data();
    const size_t last = haystack.size() - length;  // the last place a hit can start
    size_t count = 0;
    // Inlined at both places it is called from: it runs for every candidate.
    const auto tryAt = [&](size_t at) __attribute__((always_inline)) {
        size_t k = 1;
        while (k < length && asciiLower(text[at + k]) == asciiLower(needle[k])) ++k;
        if (k < length) return;
        ++count;
        if (hits) hits->push_back({int64_t(at), int64_t(length)});
    };
    size_t at = 0;
#if defined(__SSE2__)
    const __m128i lowers = _mm_set1_epi16(short(lower));
    const __m128i uppers = _mm_set1_epi16(short(upper));
    for (; at + 8 <= last + 1; at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i same = _mm_or_si128(_mm_cmpeq_epi16(units, lowers), _mm_cmpeq_epi16(units, uppers));
        // Two bits a unit, in order of place.
        for (unsigned bits = unsigned(_mm_movemask_epi8(same)); bits != 0;) {
            const unsigned byte = unsigned(__builtin_ctz(bits));
            tryAt(at + byte / 2);
            bits &= ~(3u << byte);
        }
    }
#endif
    for (; at <= last; ++at)
        if (text[at] == lower || text[at] == upper) tryAt(at);
    return count;
}

std::u16string foldCase(const std::u16string& text) { return fold(text).text; }

std::optional<plat::TextRange> findCaseInsensitive(const std::u16string& haystack, const std::u16string& needle) {
    if (needle.empty() || haystack.empty()) return std::nullopt;
    if (isAsciiText(haystack) && isAsciiText(needle)) return findAsciiIgnoringCase(haystack, needle);
    Folded h = fold(haystack);
    std::u16string n = fold(needle).text;
    size_t at = h.text.find(n);
    if (at == std::u16string::npos) return std::nullopt;
    int64_t begin = h.sourceStart[at];
    int64_t end = h.sourceEnd[at + n.size() - 1];
    int64_t limit = int64_t(haystack.size());
    if (end > limit) end = limit;
    if (begin > end) begin = end;
    return plat::TextRange{begin, end - begin};
}

namespace {

std::mutex gTransliteratorLock;

// Building a rule-based transliterator costs tens of milliseconds (the
// Latin-Cyrillic rules are compiled on creation), so each is made once and
// kept. Use happens under the lock: a transliterator is not thread-safe.
// The cache is never destroyed: a search on a worker queue may still use it
// while the process exits.
icu::Transliterator* cachedTransliterator(const std::string& id) {
    static auto& cache = *new std::map<std::string, std::unique_ptr<icu::Transliterator>>();
    auto it = cache.find(id);
    if (it != cache.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(
        icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !t) {
        LUM_LOG_ERROR("no transliterator %s: %s", id.c_str(), u_errorName(status));
        t.reset();
    }
    return cache.emplace(id, std::move(t)).first->second.get();
}

}  // namespace

std::u16string transliterate(const std::u16string& text, const char* transformId) {
    std::lock_guard<std::mutex> lock(gTransliteratorLock);
    icu::Transliterator* t = cachedTransliterator(transformId);
    if (!t) return text;
    icu::UnicodeString s(reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()));
    t->transliterate(s);
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), size_t(s.length()));
}

void prepareTransliterators(std::function<void()> ready) {
    std::thread([ready = std::move(ready)] {
        {
            std::lock_guard<std::mutex> lock(gTransliteratorLock);
            cachedTransliterator("Latin-Cyrillic");
            cachedTransliterator("Cyrillic-Latin");
        }
        if (ready) plat::dispatchMain(ready);
    }).detach();
}

}  // namespace lumoro
