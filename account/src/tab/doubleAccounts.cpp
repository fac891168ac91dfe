/*
 * A form that adds a secondary account or changes an existing one. accInfoDict_, set before the
 * view loads, decides which: it fills the seven fields, picks the titles and turns the request
 * into an update. addUserSecondary() sends the fields and holds back further sends until
 * finished() has the reply. A failure is shown in messageLabel_ with the form left open; a success
 * calls callBack_ and then dismiss_.
 */
#include "account/tab/doubleAccounts.h"

#include <cctype>

#include "../login/ReplyReading.h"
#include "account/common/LocalizedText.h"
#include "account/common/SignUpTextField.h"
#include "account/tab/TabLabel.h"
#include "platform/core/Log.h"
#include "service/LogRedactor.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

namespace {

constexpr double kWidth = 420;
constexpr double kRowHeight = 34;
constexpr double kLabelWidth = 110;


}  // namespace

// The height is 8 * 34 + 70 = 342: seven field rows from y = 20 to 258, then the message line at
// 260 and the button at 288.
doubleAccounts::doubleAccounts(sqlBase& store, lumRestfulAPI& api)
    : OVViewController(plat::Rect{0, 0, kWidth, 8 * kRowHeight + 70}), store_(store), api_(api) {}

// Reads the leading digits and stops at the first other character, so "5060abc" gives 5060, while
// "" and "abc" give 0.
int64_t doubleAccounts::portValue(const std::string& text) {
    int64_t value = 0;
    for (char c : text) {
        // The cast matters: isdigit is undefined for a negative char, which a byte of non-ASCII
        // text can be.
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        // Tested before another digit is taken in, so the result is at most 9999999999 and can't
        // overflow int64_t.
        if (value > 999999999) break;
        value = value * 10 + (c - '0');
    }
    return value;
}

void doubleAccounts::loadView() {
    auto root = std::make_shared<FlippedView>(frameInit());
    setView(root);
    const std::vector<std::pair<const char*, const char*>> rows{
        {"DoubleAccount.Phone", "phone"},   {"DoubleAccount.AuthId", "sip_authid"},
        {"DoubleAccount.Password", "sip_passwd"}, {"DoubleAccount.Realm", "sip_realm"},
        {"DoubleAccount.Host", "host"},     {"DoubleAccount.Transport", "transport"},
        {"DoubleAccount.Port", "port"}};
    // Runs parallel to `rows`: the shared index ties a label and reply key to the member that gets
    // the field, so both lists must keep the same order and length.
    std::shared_ptr<plat::TextField>* fields[] = {&phoneText_, &authidText_, &passwdText_, &realmText_,
                                                  &hostText_,  &transportText_, &postText_};
    std::vector<std::shared_ptr<SignUpTextField>> typed;
    double y = 20;
    for (size_t i = 0; i < rows.size(); ++i, y += kRowHeight) {
        root->addSubview(makeTabLabel(plat::Rect{20, y + 4, kLabelWidth, 20}, localizedText(rows[i].first)));
        auto field = std::make_shared<SignUpTextField>(plat::Rect{20 + kLabelWidth, y, kWidth - 40 - kLabelWidth, 26});
        // Compares the members' addresses, so the password field alone hides its text.
        field->setConcealsText(fields[i] == &passwdText_);
        field->setAction([this] { addUserSecondary(); });
        if (accInfoDict_) field->setStringValue(reply::text(*accInfoDict_, rows[i].second));
        root->addSubview(field);
        typed.push_back(field);
        *fields[i] = field;
    }
    // The remainder closes the ring for moving between fields: after the last, index 6, comes (6 +
    // 1) % 7 = 0, the phone field.
    for (size_t i = 0; i < typed.size(); ++i) typed[i]->setNextKeyView(typed[(i + 1) % typed.size()]);

    messageLabel_ = makeTabLabel(plat::Rect{20, y + 2, kWidth - 40, 20});
    messageLabel_->setTextColor(plat::Color::rgb255(200, 40, 40));
    messageLabel_->setHidden(true);
    root->addSubview(messageLabel_);

    doOkBtn_ = std::make_shared<plat::PushButton>(plat::Rect{kWidth - 120, y + 30, 100, 28});
    doOkBtn_->setAction([this] { addUserSecondary(); });
    root->addSubview(doOkBtn_);
    title_ = accInfoDict_ ? "双账号修改" : "双账号添加";
    doOkBtn_->setTitle(accInfoDict_ ? "修改" : "添加");
}

void doubleAccounts::addUserSecondary() {
    // The disabled button alone would not stop a second send, because the fields' actions come
    // here too.
    if (sending_) return;
    // Makes sure the view is loaded, since the button, label and fields used below are made in
    // loadView().
    view();
    sending_ = true;
    doOkBtn_->setEnabled(false);
    messageLabel_->setHidden(true);
    const int64_t port = portValue(postText_->stringValue());
    std::weak_ptr<OVViewController> weak = weak_from_this();
    // A reply that comes after the form is gone finds nothing to lock and is dropped.
    auto done = [weak](const plat::Value& reply, const std::optional<RestError>& error) {
        if (auto self = std::static_pointer_cast<doubleAccounts>(weak.lock())) self->finished(reply, error);
    };
    if (accInfoDict_) {
        // The update also passes mCallId(), as empty text when there is none; the add takes no
        // such argument.
        api_.updateUserSecondary(store_.mCallId().value_or(""), phoneText_->stringValue(), authidText_->stringValue(),
                                 passwdText_->stringValue(), realmText_->stringValue(), hostText_->stringValue(),
                                 transportText_->stringValue(), port, done);
    } else {
        api_.addUserSecondary(phoneText_->stringValue(), authidText_->stringValue(), passwdText_->stringValue(),
                              realmText_->stringValue(), hostText_->stringValue(), transportText_->stringValue(),
                              port, done);
    }
}

void doubleAccounts::finished(const plat::Value& reply, const std::optional<RestError>& error) {
    // Cleared before the outcome is looked at, so the user can correct the fields and send again
    // after a failure.
    sending_ = false;
    doOkBtn_->setEnabled(true);
    if (error) {
        LUM_LOG_WARN("secondary account request failed: %s", redact::clean(error->message).c_str());
        messageLabel_->setStringValue(localizedText("DoubleAccount.NoConnection"));
        messageLabel_->setHidden(false);
        return;
    }
    const std::string message = reply::text(reply, "message");
    LUM_LOG_INFO("%s", redact::clean(message).c_str());
    if (!reply::statusIsOk(reply)) {
        // A refusal shows the service's own message, or a general text when that is empty; a
        // failed request, handled above, gets the fixed no-connection text.
        messageLabel_->setStringValue(message.empty() ? localizedText("DoubleAccount.Refused") : message);
        messageLabel_->setHidden(false);
        return;
    }
    // The list hears of the success before the form closes. The reply handler's `self` keeps the
    // form alive until both calls have returned.
    if (callBack_) callBack_(1);
    if (dismiss_) dismiss_();
}

}  // namespace lumoro
