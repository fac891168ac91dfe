/*
 * Extends the platform's attributed string with a selected state, links, image attachments and
 * search highlighting. Colours and attachments are registered as pairs, normal and selected, kept
 * in two maps so that setSelected can swap either way. The selected flag ties the parts together:
 * selectText consults it to pick which colour of a pair to paint. Text is handled as UTF-16, so
 * the ranges count UTF-16 units.
 */
#include "uikit/text/OVMutableAttributedString.h"

#include "platform/core/Log.h"
#include "uikit/text/TextSearch.h"

namespace lumoro {

using plat::TextRange;

// Each pair is stored both ways, so a selected colour should belong to one normal colour: with A
// and B both paired to W, the way back from W leads to whichever was registered last. Registering
// does not recolour the text; that waits for the next change of state.
void OVMutableAttributedString::setSelectionColor(const plat::Color& selected, const plat::Color& normal) {
    normalColors_[normal] = selected;
    selectedColors_[selected] = normal;
}

void OVMutableAttributedString::setSelectionAttachment(const plat::TextAttachmentPtr& selected,
                                                       const plat::TextAttachmentPtr& normal) {
    if (!attachmentsNormal_) attachmentsNormal_.emplace();
    if (!attachmentsSelected_) attachmentsSelected_.emplace();
    (*attachmentsNormal_)[normal] = selected;
    (*attachmentsSelected_)[selected] = normal;
}

void OVMutableAttributedString::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    // The lookup key is the colour the text has now: normal colours when selecting, selected ones
    // when going back.
    const ColorMap& colors = selected ? normalColors_ : selectedColors_;
    beginEditing();
    // Collect first: changing a run's colour can merge runs.
    struct Change {
        TextRange range;
        plat::Color color;
    };
    std::vector<Change> colorChanges;
    int64_t start = 0;
    for (const auto& run : runs()) {
        if (run.style.foregroundColor) {
            auto it = colors.find(*run.style.foregroundColor);
            if (it != colors.end()) colorChanges.push_back({{start, run.length}, it->second});
        }
        // Runs without a match still advance the offset: runs of 3, 4 and 2 units start at 0, 3
        // and 7.
        start += run.length;
    }
    for (auto it = colorChanges.rbegin(); it != colorChanges.rend(); ++it) setForegroundColor(it->color, it->range);
    if (attachmentsNormal_) {
        const AttachmentMap* map = selected ? &*attachmentsNormal_ : (attachmentsSelected_ ? &*attachmentsSelected_ : nullptr);
        std::vector<std::pair<TextRange, plat::TextAttachmentPtr>> swaps;
        // The colour pass may have changed the runs, so they are walked again from offset zero.
        start = 0;
        for (const auto& run : runs()) {
            if (map && run.style.attachment) {
                auto it = map->find(run.style.attachment);
                if (it != map->end()) swaps.push_back({{start, run.length}, it->second});
            }
            start += run.length;
        }
        for (auto& [range, attachment] : swaps) setAttachment(attachment, range);
    }
    endEditing();
}

TextRange OVMutableAttributedString::appendString(const std::optional<std::string>& text,
                                                  std::optional<plat::Color> color) {
    if (!text) {
        LUM_LOG_RAW(plat::log::Level::Debug, "%s [Line %d] string is nil", __func__, __LINE__);
        return {0, 0};
    }
    std::u16string piece = fromUtf8(*text);
    plat::TextStyle style;
    style.foregroundColor = color;
    appendText(piece, style);
    int64_t n = int64_t(piece.size());
    // Appending 3 units to a text of 5 returns {5, 3}.
    return {length() - n, n};
}

void OVMutableAttributedString::clear() {
    clearText();
    // With the text already gone this mostly resets the flag; the registered pairs are not dropped
    // here.
    setSelected(false);
}

void OVMutableAttributedString::setLink(const std::string& link, std::optional<plat::Color> color, TextRange range) {
    plat::AttributedString::setLink(link, range);
    if (color) setForegroundColor(color, range);
    setCursor(plat::Cursor::pointingHand(), range);
}

plat::TextAttachmentPtr OVMutableAttributedString::textAttachmentByImage(const plat::ImagePtr& image) {
    return std::make_shared<plat::TextAttachment>(image);
}

OVMutableAttributedString OVMutableAttributedString::attributedStringByImage(const plat::ImagePtr& image) {
    OVMutableAttributedString s;
    plat::TextStyle style;
    style.attachment = textAttachmentByImage(image);
    s.appendText(std::u16string(1, kAttachmentCharacter), style);
    return s;
}

// Matched by case folding on the original text, so the range always lies
// within it, also where lower-casing would change lengths.
std::optional<TextRange> OVMutableAttributedString::findSelection(const std::u16string& search,
                                                                  const std::u16string& text) {
    // Only the search term is transliterated, never the text, so a hit in any of the three tries
    // indexes the original.
    std::optional<TextRange> found = findCaseInsensitive(text, search);
    if (!found) found = findCaseInsensitive(text, transliterate(search, "Latin-Cyrillic"));
    if (!found) found = findCaseInsensitive(text, transliterate(search, "Cyrillic-Latin"));
    return found;
}

TextRange OVMutableAttributedString::selectText(const std::optional<std::string>& search,
                                                OVMutableAttributedString* text, const plat::Color& color) {
    TextRange notFound{TextRange::kNotFound, 0};
    if (!text || !search) return notFound;
    std::optional<TextRange> found = findSelection(fromUtf8(*search), text->text());
    if (!found) return notFound;
    plat::Color paint = color;
    // The caller passes the normal colour; on a selected string its selected partner is painted,
    // if one is registered.
    if (text->isSelected()) {
        auto it = text->normalColors_.find(color);
        if (it != text->normalColors_.end()) paint = it->second;
    }
    text->beginEditing();
    text->setForegroundColor(paint, *found);
    text->endEditing();
    return *found;
}

}  // namespace lumoro
