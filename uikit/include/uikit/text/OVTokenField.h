#pragma once
// A text view that shows chosen items as rounded tokens at the start of its
// text, followed by free text the user types. Token i is character i of the
// text (one attachment drawn by an OVTokenCell) and item i of elements().
// Text can only be typed after the tokens; deleting a token's character
// removes its item.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/RichTextView.h"
#include "platform/ui/ScrollView.h"
#include "uikit/text/TokenItem.h"

namespace lumoro {

class OVTokenField;

// The field's reports; a delegate answers those it cares for.
class OVTokenFieldDelegate {
public:
    virtual ~OVTokenFieldDelegate() = default;
    virtual void textViewChangeElementCount(OVTokenField&, int32_t count) { (void)count; }
    virtual void textViewRemoveElements(OVTokenField&, const std::vector<TokenItemPtr>& removed) { (void)removed; }
    // The free text after the tokens, "" when there is none.
    virtual void textStringDidChange(const std::string& freeText) { (void)freeText; }
};

class OVTokenField : public plat::RichTextView {
public:
    explicit OVTokenField(plat::Rect frame = {});

    const std::vector<TokenItemPtr>& elements() const { return elements_; }
    const std::shared_ptr<OVTokenFieldDelegate>& tokenDelegate() const { return tokenDelegate_; }
    void setTokenDelegate(std::shared_ptr<OVTokenFieldDelegate> d) { tokenDelegate_ = std::move(d); }

    // The enclosing scroll view and its clip view; taken from the view tree
    // while unset. Neither is owned.
    plat::ScrollView* scrollView() const;
    void setScrollView(plat::ScrollView* view) { scrollView_ = view; }
    plat::ClipView* contentView() const;
    void setContentView(plat::ClipView* view) { contentView_ = view; }

    // The first shown item with this identifier, or a new item (not added).
    TokenItemPtr token(uint64_t identifier, std::any object, const std::string& title) const;
    void addToken(const TokenItemPtr& item);
    void removeToken(const TokenItemPtr& item);
    void removeObject(size_t position);
    // Empties text and tokens without telling the delegate.
    void removeAllTokens();

    // Restyles the text and reports the free text; runs after every user edit.
    void textDidChange();
    std::string freeText() const;

    void scrollToEndOfDocument();
    plat::Size getContentSize() const;
    plat::Point getContentOffset() const;

    bool shouldChangeTextInRange(plat::TextRange range, const std::u16string& replacement) override;
    void didChangeText() override { textDidChange(); }

private:
    std::vector<TokenItemPtr> elements_;
    std::shared_ptr<OVTokenFieldDelegate> tokenDelegate_;
    plat::ScrollView* scrollView_ = nullptr;
    plat::ClipView* contentView_ = nullptr;
};

}  // namespace lumoro
