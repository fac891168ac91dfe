/*
 * Decodes one endpoint entry, with its three mobile and three hardphone slots, into a new
 * lumUserEndpoint. A user's setter swaps in the whole object, so nothing of an earlier status
 * carries over.
 */
#include "directory/model/lumUserEndpoint.h"

#include "JsonFields.h"

namespace lumoro {

std::shared_ptr<lumUserEndpoint> lumUserEndpoint::decodeUserEndpointFromDictionary(const plat::Value& json) {
    using namespace directoryjson;
    auto endpoint = std::make_shared<lumUserEndpoint>();
    endpoint->ID = integer(json, "id");
    endpoint->userId = integer(json, "user_id");
    endpoint->lumUserId = textOrEmpty(json, "lumoro_id");
    // Each row pairs the address of a field in the object made above with its JSON key, and the
    // loop writes straight through it. A further text field needs only its own row here; hardphone
    // slots have no device key.
    const std::pair<std::string*, const char*> texts[] = {
        {&endpoint->mobile1Ua, "mobile1_ua"},         {&endpoint->mobile1Device, "mobile1_device"},
        {&endpoint->mobile1Status, "mobile1_status"}, {&endpoint->mobile2Ua, "mobile2_ua"},
        {&endpoint->mobile2Device, "mobile2_device"}, {&endpoint->mobile2Status, "mobile2_status"},
        {&endpoint->mobile3Ua, "mobile3_ua"},         {&endpoint->mobile3Device, "mobile3_device"},
        {&endpoint->mobile3Status, "mobile3_status"}, {&endpoint->hardphone1Ua, "hardphone1_ua"},
        {&endpoint->hardphone1Status, "hardphone1_status"}, {&endpoint->hardphone2Ua, "hardphone2_ua"},
        {&endpoint->hardphone2Status, "hardphone2_status"}, {&endpoint->hardphone3Ua, "hardphone3_ua"},
        {&endpoint->hardphone3Status, "hardphone3_status"},
    };
    for (const auto& [field, key] : texts) *field = textOrEmpty(json, key);
    return endpoint;
}

}  // namespace lumoro
