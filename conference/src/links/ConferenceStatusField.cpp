/*
 * Provides the plain status field of a row: a text field filled with the styled label, which
 * reports each change to its owner.
 */
#include "conference/links/ConferenceStatusField.h"

#include "uikit/text/StatusLabel.h"

namespace lumoro {
namespace {

class PlainStatusField : public ConferenceStatusField {
public:
    explicit PlainStatusField(std::function<void()> changed)
        : field_(OVTextField::defaultTextField()), changed_(std::move(changed)) {}
    OVTextField& field() override { return *field_; }
    void setName(const std::string& label) override {
        field_->setAttributedStringValue(*statusLabelText(label));
        // Called after the text is in place, because the owner measures the field in this
        // callback. An empty callback is allowed.
        if (changed_) changed_();
    }

private:
    std::shared_ptr<OVTextField> field_;
    std::function<void()> changed_;
};

}  // namespace

std::unique_ptr<ConferenceStatusField> plainConferenceStatusField(std::function<void()> changed) {
    return std::make_unique<PlainStatusField>(std::move(changed));
}

}  // namespace lumoro
