/*
 * Decodes one group entry into a new lumDirectoryGroup without linking it: parent_group_id stays a
 * plain number, which the directory resolves once all groups are read, with 0 meaning a top-level
 * group.
 */
#include "directory/model/lumDirectoryGroup.h"

#include "JsonFields.h"

namespace lumoro {

std::shared_ptr<lumDirectoryGroup> lumDirectoryGroup::decodeDirectoryGroupDictionary(const plat::Value& json) {
    using namespace directoryjson;
    auto group = std::make_shared<lumDirectoryGroup>();
    group->id = integer(json, "id");
    group->parent_group_id = integer(json, "parent_group_id");
    group->admin_id = integer(json, "admin_id");
    group->name = textOrEmpty(json, "name");
    group->groupDescription = textOrEmpty(json, "description");
    group->ext = textOrEmpty(json, "ext");
    group->phone = textOrEmpty(json, "phone");
    group->headImage = textOrEmpty(json, "head_image");
    return group;
}

}  // namespace lumoro
