#pragma once
// The profile's editing panel, first version: the user's first and last
// name in two text-edit rows (mode 1 editing the names, 2 adding the user
// to the contacts), the contact record they make, and a notice line for
// what the service cannot do.

#include <memory>
#include <string>

#include "schema/Schema.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class OVTextField;
class UserInfoShortTextEditView;

class UserInfoEditContainerView : public OVView {
public:
    using OVView::OVView;
    void initialize() override;
    void setUser(std::shared_ptr<SVUser> user);
    void setType(int32_t mode) { type_ = mode; }
    int32_t type() const { return type_; }
    // Fills the name rows from the user.
    void buildPage();
    // The contact the names make: client id 0, the user's phone; none in
    // mode 1 when both names are the user's.
    std::shared_ptr<TL_inputPhoneContact> newContact() const;
    void showNotice(const std::string& text);

    const std::shared_ptr<UserInfoShortTextEditView>& firstName() const { return first_; }
    const std::shared_ptr<UserInfoShortTextEditView>& lastName() const { return last_; }
    const std::shared_ptr<OVTextField>& notice() const { return notice_; }

private:
    std::shared_ptr<SVUser> user_;
    int32_t type_ = 1;
    std::shared_ptr<UserInfoShortTextEditView> first_, last_;
    std::shared_ptr<OVTextField> notice_;
};

}  // namespace lumoro
