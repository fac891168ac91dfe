#include "callcenter/CallCenterEntry.h"

#include "callcenter/CallCenterPresenter.h"
#include "callcenter/autoCallPhone.h"
#include "callcenter/callCenterProject.h"
#include "callcenter/callqueueIB.h"
#include "callcenter/ringGroups.h"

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

std::shared_ptr<autoCallPhone> openAutoCallPhone(const CallCenterContext& context) {
    auto books = OVViewController::make<autoCallPhone>(context);
    context.windows().presentSheet(books, nullptr);
    return books;
}

std::shared_ptr<ringGroups> openRingGroups(const CallCenterContext& context) {
    auto groups = OVViewController::make<ringGroups>(context);
    context.windows().presentModal(groups);
    return groups;
}

}  // namespace lumoro
