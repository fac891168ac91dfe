#include "app/ConferenceStatusFields.h"

#include "chat/ui/messagelist/OVStatusTextField.h"

namespace lumoro {
namespace {

class ChatStatusField : public ConferenceStatusField, public OVStatusTextFieldProtocol {
public:
    explicit ChatStatusField(std::function<void()> changed)
        : field_(OVStatusTextField::make()), changed_(std::move(changed)) {
        field_->setSelector(OVStatusTextField::Selector::statusForGroupInfo);
        field_->setStatusDelegate(this);
    }
    ~ChatStatusField() override { field_->setStatusDelegate(nullptr); }
    OVTextField& field() override { return *field_; }
    void setName(const std::string& label) override { field_->setName(label); }
    void OVStatusTextFieldDidChanged(OVStatusTextField&) override {
        if (changed_) changed_();
    }

private:
    std::shared_ptr<OVStatusTextField> field_;
    std::function<void()> changed_;
};

}  // namespace

ConferenceStatusFieldMaker chatStatusFieldsForConferences() {
    return [](std::function<void()> changed) -> std::unique_ptr<ConferenceStatusField> {
        return std::make_unique<ChatStatusField>(std::move(changed));
    };
}

}  // namespace lumoro
