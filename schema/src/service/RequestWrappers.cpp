#include "schema/service/RequestWrappers.h"

#include <mutex>

#include "platform/core/UserDefaults.h"
#include "schema/TLClassStore.h"

namespace lumoro {

namespace {
constexpr int32_t kDefaultApplicationId = 1;
}

int32_t TL_initConnection::applicationId() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        plat::UserDefaults::standard().registerDefaults(plat::Value{{kApplicationIdKey, kDefaultApplicationId}});
    });
    return static_cast<int32_t>(plat::UserDefaults::standard().integer(kApplicationIdKey, kDefaultApplicationId));
}

Bytes TL_initConnection::getData(bool isFirstRequest) const {
    auto stream = TLClassStore::sharedManager().streamWithConstuctor(kConstructor, isFirstRequest);
    stream.writeInt(applicationId());
    stream.writeString(device_model);
    stream.writeString(system_version);
    stream.writeString(app_version);
    stream.writeString(lang_code);
    if (query) stream.writeData(query->getData(false));
    return stream.getOutput();
}

void TL_invokeAfter::serialize(SerializedData& stream) const {
    stream.writeLong(msg_id);
    if (query) stream.writeData(query->getData(false));
}

// A rendered request starts with the request prefix, which is no registered
// id, so the query comes back absent; only a registered object that is
// itself a request (an init-connection wrapper) could be taken.
void TL_invokeAfter::unserialize(SerializedData& stream) {
    msg_id = stream.readLong();
    auto inner = TLClassStore::sharedManager().TLDeserialize(stream);
    query = std::dynamic_pointer_cast<TLApiObject>(inner);
}

}  // namespace lumoro
