/*
 * A form that adds a call center project or updates an existing one. loadView fills the fields
 * from project_ when isUpdate_ is set, so both must be set before the view loads. doOK sends the
 * fields to the API, and the reply handler reports through callbackModel_ after an update or
 * callback_ after an add, then closes the form.
 */
#include "callcenter/addCallCenterProject.h"

#include "callcenter/CallCenterRecords.h"
#include "callcenter/CallCenterViews.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

using callcenter::localized;

namespace {

constexpr double kProjectFormWidth = 400, kProjectFormHeight = 220;

}  // namespace

addCallCenterProject::addCallCenterProject(const CallCenterContext& context)
    : CallCenterScreen(plat::Rect{0, 0, kProjectFormWidth, kProjectFormHeight}, context) {}

void addCallCenterProject::loadView() {
    setTitle(localized("Call Center Projects"));
    // In flipped coordinates y grows downwards: the name at 14 is at the top and the buttons, at
    // 220 - 40 = 180, are at the bottom.
    auto root = std::make_shared<FlippedView>(frameInit());
    setView(root);
    root->addSubview(callcenter::makeLabel({14, 18, 100, 20}, localized("Project.Name")));
    root->addSubview(callcenter::makeLabel({14, 58, 100, 20}, localized("Project.Desc")));
    name_ = callcenter::makeInput({120, 14, 260, 24}, isUpdate_ ? callcenter::text(project_, "name") : "");
    desc_ = callcenter::makeInput({120, 54, 260, 90}, isUpdate_ ? callcenter::text(project_, "desc") : "");
    root->addSubview(name_);
    root->addSubview(desc_);
    // The left edge is 400 - 230 = 170, so this button ends at 270, ten points before the confirm
    // button at 280.
    root->addSubview(callcenter::makeButton({kProjectFormWidth - 230, kProjectFormHeight - 40, 100, 28},
                                            localized("Profile.Cancel"), [this] { doCancel(); }));
    confirm_ = callcenter::makeButton({kProjectFormWidth - 120, kProjectFormHeight - 40, 100, 28},
                                      localized(isUpdate_ ? "Project.Update" : "Project.Add"), [this] { doOK(); });
    root->addSubview(confirm_);
}

void addCallCenterProject::doOK() {
    const std::string name = name_->stringValue(), desc = desc_->stringValue();
    // With a field empty or no API nothing is sent, and the form stays open as it is.
    if (name.empty() || desc.empty() || !context_.api) return;
    // The reply can come after the form is gone, so the handlers hold it weakly and do nothing if
    // it was destroyed or closed meanwhile.
    auto weak = weakSelf<addCallCenterProject>();
    if (isUpdate_) {
        // The handler captures copies of name and desc, so callbackModel_ gets the values that
        // were sent even if the fields have been edited since.
        context_.api->updateCallQueueProject(
            context_.accountId(), name, desc, callcenter::text(project_, "project_id"),
            [weak, name, desc](const plat::Value& reply, const std::optional<RestError>&) {
                auto self = weak.lock();
                if (!self || self->isClosed()) return;
                if (callcenter::isOk(reply, true)) {
                    if (self->callbackModel_) self->callbackModel_(name, desc);
                } else if (callcenter::isRefusal(reply, {"2", "3", "4"})) {
                    LUM_LOG_INFO("UpdateCallQueueProject refused: %s", callcenter::text(reply, "message").c_str());
                }
                // Reached after success, refusal and any other reply alike; a refused update is
                // logged and callbackModel_ isn't called.
                self->close();
            });
        return;
    }
    // callback_ gets 1 for an added project and 0 for a refused one. Any other reply closes the
    // form without calling it.
    context_.api->addCallQueueProject(context_.accountId(), name, desc,
                                      [weak](const plat::Value& reply, const std::optional<RestError>&) {
                                          auto self = weak.lock();
                                          if (!self || self->isClosed()) return;
                                          if (callcenter::isOk(reply, true)) {
                                              if (self->callback_) self->callback_(1);
                                          } else if (callcenter::isRefusal(reply, {"2", "3"})) {
                                              LUM_LOG_INFO("AddCallQueueProject refused: %s",
                                                           callcenter::text(reply, "message").c_str());
                                              if (self->callback_) self->callback_(0);
                                          }
                                          self->close();
                                      });
}

}  // namespace lumoro
