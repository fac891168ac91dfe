#include "callcenter/CallCenterEntry.h"

#include "callcenter/CallCenterPresenter.h"
#include "callcenter/callCenterProject.h"
#include "callcenter/callqueueIB.h"

namespace lumoro {

std::shared_ptr<callqueueIB> openCallQueueList(const CallCenterContext& context) {
    auto list = OVViewController::make<callqueueIB>(context);
    context.windows().presentSheet(list, nullptr);
    return list;
}

std::shared_ptr<callCenterProject> openCallCenterProjects(const CallCenterContext& context) {
    auto projects = OVViewController::make<callCenterProject>(context);
    context.windows().presentModal(projects);
    return projects;
}

}  // namespace lumoro
