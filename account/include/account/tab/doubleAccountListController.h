#pragma once
// The sheet listing the signed-in user's secondary SIP accounts as the
// service keeps them: one row per account with its auth id, an edit and a
// delete button, plus add and close. The list is fetched when the sheet
// loads and after every change.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextField.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/views/PlainViews.h"

namespace plat {
class Window;
}  // namespace plat

namespace lumoro {

class sqlBase;
class lumRestfulAPI;
class doubleAccounts;

class doubleAccountListController : public OVViewController {
public:
    static constexpr double kRowHeight = 44;
    static constexpr double kRowViewWidth = 475;
    static constexpr double kRowViewHeight = 60;

    // Shows a form as a modal window; the form's dismiss handler closes it.
    using FormPresenter = std::function<void(const std::shared_ptr<doubleAccounts>&)>;

    doubleAccountListController(sqlBase& store, lumRestfulAPI& api, FormPresenter presenter = {});
    // Closes the form shown in `window` by the default presenter, as its
    // title bar's close button does (Escape there); false for any other window.
    static bool closeFormIn(const plat::Window* window);

    void loadView() override;
    void getAllData();
    size_t numberOfRowsInTableView() const { return accInfoArray_.size(); }
    double heightOfRow(size_t) const { return kRowHeight; }
    std::shared_ptr<plat::View> viewForRow(size_t row);

    void closeControllerBtn();
    void addUserSecondaryBtn();
    void updateClickButton(size_t tag);
    void deleteClickButton(size_t tag);
    void setCloseHandler(std::function<void()> handler) { close_ = std::move(handler); }
    // The last registration answer of the engine's secondary account of that
    // number (the entry's "account_id" plus 1), kRegistering while the engine
    // registers it and no answer came, none when this session did not add it;
    // each row says under its auth id what came of its registration.
    static constexpr int32_t kRegistering = 0;
    using RegistrationOf = std::function<std::optional<int32_t>(int accountNumber)>;
    void setRegistrationOf(RegistrationOf registrationOf) { registrationOf_ = std::move(registrationOf); }
    // The state line of an entry: registered, failed with its code,
    // registering, or registering at the next sign-in.
    std::string registrationText(const plat::Value& entry) const;

    const std::vector<plat::Value>& accInfoArray() const { return accInfoArray_; }
    // The row views now shown, in list order.
    const std::vector<std::shared_ptr<plat::View>>& rowViews() const { return rowViews_; }
    int reloads() const { return reloads_; }

private:
    void reloadData();
    void followRegistrations();
    void presentForm(std::shared_ptr<doubleAccounts> form);

    sqlBase& store_;
    lumRestfulAPI& api_;
    FormPresenter presenter_;
    std::function<void()> close_;
    RegistrationOf registrationOf_;
    std::vector<plat::Value> accInfoArray_;
    std::shared_ptr<FlippedView> listView_;
    std::vector<std::shared_ptr<plat::View>> rowViews_;
    int reloads_ = 0;
};

}  // namespace lumoro
