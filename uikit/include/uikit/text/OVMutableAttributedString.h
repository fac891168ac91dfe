#pragma once
// The kit's mutable attributed string: appending in a colour, fonts and
// links over ranges, embedded images, and a second palette for the selected
// state of the row that shows the text, switched in place.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "uikit/text/ColorPairs.h"

namespace lumoro {

class OVMutableAttributedString : public plat::AttributedString {
public:
    using ColorMap = ColorPairs;
    using AttachmentMap = std::map<plat::TextAttachmentPtr, plat::TextAttachmentPtr>;

    OVMutableAttributedString() = default;
    explicit OVMutableAttributedString(const plat::AttributedString& text) : plat::AttributedString(text) {}
    // A copy starts unselected and without maps.
    OVMutableAttributedString(const OVMutableAttributedString& other) : plat::AttributedString(other) {}
    OVMutableAttributedString& operator=(const OVMutableAttributedString& other) {
        plat::AttributedString::operator=(other);
        return *this;
    }

    bool isSelected() const { return selected_; }
    void setSelectionColor(const plat::Color& selected, const plat::Color& normal);
    void setSelectionAttachment(const plat::TextAttachmentPtr& selected, const plat::TextAttachmentPtr& normal);
    ColorMap& normalColors() { return normalColors_; }
    ColorMap& selectedColors() { return selectedColors_; }
    AttachmentMap* getAttachmentsNormal() { return attachmentsNormal_ ? &*attachmentsNormal_ : nullptr; }
    AttachmentMap* getAttachmentsSelected() { return attachmentsSelected_ ? &*attachmentsSelected_ : nullptr; }
    void setAttachmentsNormal(AttachmentMap map) { attachmentsNormal_ = std::move(map); }
    void setAttachmentsSelected(AttachmentMap map) { attachmentsSelected_ = std::move(map); }

    // Switches every registered colour and attachment to the other palette.
    void setSelected(bool selected);

    // Appends the text, in `color` when given and with no attributes when not;
    // answers the range it now occupies. No text logs a line and answers (0, 0).
    plat::TextRange appendString(const std::optional<std::string>& text, std::optional<plat::Color> color);
    plat::TextRange appendString(const std::optional<std::string>& text) { return appendString(text, std::nullopt); }
    // Empties the text and shows the normal palette; the maps stay.
    void clear();
    void setFont(const plat::Font& font, plat::TextRange range) { plat::AttributedString::setFont(font, range); }
    // The link, its colour when given, and the pointing-hand cursor over the range.
    void setLink(const std::string& link, std::optional<plat::Color> color, plat::TextRange range);
    void setLink(const std::string& link, plat::TextRange range) { setLink(link, std::nullopt, range); }

    static plat::TextAttachmentPtr textAttachmentByImage(const plat::ImagePtr& image);
    static OVMutableAttributedString attributedStringByImage(const plat::ImagePtr& image);

    // Colours the first case-insensitive match of `search` (also tried
    // transliterated Latin to Cyrillic and back) and answers its range, or
    // location kNotFound with length 0.
    static plat::TextRange selectText(const std::optional<std::string>& search, OVMutableAttributedString* text,
                                      const plat::Color& color);
    // The range `selectText` colours in `text`, found without colouring.
    static std::optional<plat::TextRange> findSelection(const std::u16string& search, const std::u16string& text);

private:
    bool selected_ = false;
    ColorMap normalColors_;
    ColorMap selectedColors_;
    std::optional<AttachmentMap> attachmentsNormal_;
    std::optional<AttachmentMap> attachmentsSelected_;
};

}  // namespace lumoro
