/*
 * Decodes one device entry into a new lumDirectoryDevice, one JSON key per field; the group is
 * recorded only as the number in groupId, and no link to a group object is made here.
 */
#include "directory/model/lumDirectoryDevice.h"

#include "JsonFields.h"

namespace lumoro {

std::shared_ptr<lumDirectoryDevice> lumDirectoryDevice::decodeDeviceFromDictionary(const plat::Value& json) {
    using namespace directoryjson;
    auto device = std::make_shared<lumDirectoryDevice>();
    device->ID = integer(json, "id");
    device->groupId = integer(json, "group_id");
    device->lumoroId = textOrEmpty(json, "lumoro_id");
    device->name = textOrEmpty(json, "name");
    device->deviceStatus = textOrEmpty(json, "device_status");
    device->deviceName = textOrEmpty(json, "device_name");
    device->picture = textOrEmpty(json, "picture");
    return device;
}

}  // namespace lumoro
