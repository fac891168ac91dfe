/*
 * Keeps UTF-16 text beside a list of style runs whose lengths add up to the length of the text. A
 * run stores no position, so code that needs one sums the lengths from the front. Every style
 * setter goes through modify, which clamps the range, cuts runs at both ends, changes those inside
 * and merges equal neighbours again. Appending and replacing keep text and runs in step.
 */
#include "platform/ui/AttributedString.h"

#include <QString>
#include <algorithm>

#include "Backend.h"

namespace plat {

std::u16string AttributedString::fromUtf8(const std::string& s) {
    // The size is passed along, so zero bytes inside the string do not end it. Positions count
    // UTF-16 units: a character outside the basic plane takes two.
    QString q = QString::fromUtf8(s.data(), qsizetype(s.size()));
    return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), size_t(q.size()));
}

std::string AttributedString::toUtf8(const std::u16string& s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size())).toStdString();
}

AttributedString::AttributedString(const std::string& utf8, const TextStyle& style)
    : AttributedString(fromUtf8(utf8), style) {}

AttributedString::AttributedString(const std::u16string& text, const TextStyle& style) : text_(text) {
    // Empty text gets no run, so its style is not kept.
    if (!text_.empty()) runs_.push_back({length(), style});
}

std::string AttributedString::utf8() const { return toUtf8(text_); }

void AttributedString::append(const AttributedString& other) {
    text_ += other.text_;
    runs_.insert(runs_.end(), other.runs_.begin(), other.runs_.end());
    mergeRuns();
}

// The runs are always merged, so only the last one can take the new text.
void AttributedString::appendText(const std::u16string& text, const TextStyle& style) {
    if (text.empty()) return;
    text_ += text;
    if (!runs_.empty() && runs_.back().style == style) runs_.back().length += int64_t(text.size());
    else runs_.push_back({int64_t(text.size()), style});
}

void AttributedString::replaceAll(const std::u16string& text) {
    text_ = text;
    runs_.clear();
    if (!text_.empty()) runs_.push_back({length(), {}});
}

void AttributedString::clearText() {
    text_.clear();
    runs_.clear();
}

// With runs of 3 and 2 units, index 3 falls in the second and reports {3, 2}. An index outside the
// text gives the default style and an empty range.
TextStyle AttributedString::styleAt(int64_t index, TextRange* effective) const {
    int64_t start = 0;
    for (const auto& run : runs_) {
        if (index >= start && index < start + run.length) {
            if (effective) *effective = {start, run.length};
            return run.style;
        }
        start += run.length;
    }
    if (effective) *effective = {index, 0};
    return {};
}

// Cutting a run of 5 at 2 leaves 2 and inserts 3 with the same style. An index on a run's edge or
// outside the text changes nothing.
void AttributedString::splitAt(int64_t index) {
    int64_t start = 0;
    for (size_t i = 0; i < runs_.size(); ++i) {
        if (index == start) return;
        if (index > start && index < start + runs_[i].length) {
            // The tail is measured before the run is shortened, as both use the old length.
            Run tail{start + runs_[i].length - index, runs_[i].style};
            runs_[i].length = index - start;
            runs_.insert(runs_.begin() + long(i) + 1, tail);
            return;
        }
        start += runs_[i].length;
    }
}

// Restores the merged state that appendText relies on, and drops runs without length.
void AttributedString::mergeRuns() {
    std::vector<Run> merged;
    for (auto& run : runs_) {
        if (run.length <= 0) continue;
        if (!merged.empty() && merged.back().style == run.style) merged.back().length += run.length;
        else merged.push_back(run);
    }
    runs_ = std::move(merged);
}

template <typename F>
void AttributedString::modify(TextRange range, F&& change) {
    int64_t begin = std::clamp<int64_t>(range.location, 0, length());
    // Counted from the unclamped location, so {-2, 5} covers units 0 to 3, not 0 to 5. A negative
    // length counts as zero.
    int64_t end = std::clamp<int64_t>(range.location + std::max<int64_t>(range.length, 0), begin, length());
    if (begin >= end) return;
    splitAt(begin);
    splitAt(end);
    int64_t start = 0;
    for (auto& run : runs_) {
        // After the two cuts no run straddles an edge, so testing whole runs is enough.
        if (start >= begin && start + run.length <= end) change(run.style);
        start += run.length;
    }
    mergeRuns();
}

void AttributedString::setForegroundColor(std::optional<Color> color, TextRange range) {
    modify(range, [&](TextStyle& s) { s.foregroundColor = color; });
}
void AttributedString::setFont(std::optional<Font> font, TextRange range) {
    modify(range, [&](TextStyle& s) { s.font = font; });
}
void AttributedString::setLink(std::optional<std::string> link, TextRange range) {
    modify(range, [&](TextStyle& s) { s.link = link; });
}
void AttributedString::setCursor(std::optional<Cursor> cursor, TextRange range) {
    modify(range, [&](TextStyle& s) { s.cursor = cursor; });
}
void AttributedString::setAttachment(TextAttachmentPtr attachment, TextRange range) {
    modify(range, [&](TextStyle& s) { s.attachment = attachment; });
}

// Measures everything as one line: widths add up and the tallest piece sets the height.
Size AttributedString::size() const {
    double width = 0, height = 0;
    int64_t index = 0;
    for (const auto& run : runs_) {
        // An attachment without an image is measured as text. One with an image counts its width
        // once per unit of the run.
        if (run.style.attachment && run.style.attachment->image()) {
            Size s = run.style.attachment->image()->size();
            width += s.width * double(run.length);
            height = std::max(height, s.height);
        } else {
            // Measured as its font measures a label: kept, and shaped into
            // the line its drawing then finds.
            const Size piece = run.style.font.value_or(Font::systemFont(12))
                                   .sizeOfText(toUtf8(text_.substr(size_t(index), size_t(run.length))));
            width += piece.width;
            height = std::max(height, piece.height);
        }
        index += run.length;
    }
    return {width, height};
}

}  // namespace plat
