#pragma once
// Text with attribute runs. Indices and lengths count UTF-16 code units, as
// the ranges of the design do.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

namespace plat {

struct TextRange {
    int64_t location = 0;
    int64_t length = 0;
    static constexpr int64_t kNotFound = INT64_MAX;
    int64_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// An image embedded in text; attachments are compared by identity.
class TextAttachment {
public:
    explicit TextAttachment(ImagePtr image) : image_(std::move(image)) {}
    const ImagePtr& image() const { return image_; }

private:
    ImagePtr image_;
};
using TextAttachmentPtr = std::shared_ptr<TextAttachment>;

struct TextStyle {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<std::string> link;
    std::optional<Cursor> cursor;
    TextAttachmentPtr attachment;
    std::optional<int> alignment;  // TextAlignment as int

    bool operator==(const TextStyle& o) const {
        return font == o.font && foregroundColor == o.foregroundColor && link == o.link &&
               cursor == o.cursor && attachment == o.attachment && alignment == o.alignment;
    }
};

class AttributedString {
public:
    // The object-replacement character that stands for an attachment.
    static constexpr char16_t kAttachmentCharacter = 0xFFFC;

    AttributedString() = default;
    explicit AttributedString(const std::string& utf8, const TextStyle& style = {});
    explicit AttributedString(const std::u16string& text, const TextStyle& style = {});
    virtual ~AttributedString() = default;
    AttributedString(const AttributedString&) = default;
    AttributedString& operator=(const AttributedString&) = default;

    int64_t length() const { return static_cast<int64_t>(text_.size()); }
    const std::u16string& text() const { return text_; }
    std::string utf8() const;

    void append(const AttributedString& other);
    void appendText(const std::u16string& text, const TextStyle& style = {});
    void replaceAll(const std::u16string& text);  // drops every attribute
    void clearText();

    // The style at `index` and the run it belongs to.
    TextStyle styleAt(int64_t index, TextRange* effective = nullptr) const;

    // Apply or drop one attribute over a range (clamped to the text).
    void setForegroundColor(std::optional<Color> color, TextRange range);
    void setFont(std::optional<Font> font, TextRange range);
    void setLink(std::optional<std::string> link, TextRange range);
    void setCursor(std::optional<Cursor> cursor, TextRange range);
    void setAttachment(TextAttachmentPtr attachment, TextRange range);

    void beginEditing() {}
    void endEditing() {}

    struct Run {
        int64_t length;
        TextStyle style;
    };
    const std::vector<Run>& runs() const { return runs_; }

    // The size the text needs on one line with its fonts.
    Size size() const;

    static std::u16string fromUtf8(const std::string& s);
    static std::string toUtf8(const std::u16string& s);

private:
    template <typename F>
    void modify(TextRange range, F&& change);
    void splitAt(int64_t index);
    void mergeRuns();

    std::u16string text_;
    std::vector<Run> runs_;
};

}  // namespace plat
