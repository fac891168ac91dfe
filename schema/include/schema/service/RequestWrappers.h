#pragma once
// The two calls that put a header in front of another request, rendering the
// inner request's bytes as they stand.

#include "schema/Generated.h"

namespace lumoro {

// Registered, but has no writer or reader of its own: through the registry
// it reads and writes as absent. It renders itself with getData.
class TL_initConnection : public TLObject, public TLApiObject {
public:
    static constexpr int32_t kConstructor = 0x69796de9;
    // The setting that holds the fixed application identifier.
    static constexpr const char* kApplicationIdKey = "schema_application_id";

    std::string device_model;
    std::string system_version;
    std::string app_version;
    std::string lang_code;
    std::shared_ptr<TLApiObject> query;

    static int32_t applicationId();

    Bytes getData(bool isFirstRequest) const override;
    const char* className() const override { return "TL_initConnection"; }
    bool fieldsEqual(const TLObject& other) const override;
    void dumpFields(TLDumper& dumper) const override;
};

class TL_invokeAfter : public TLObject {
public:
    static constexpr int32_t kConstructor = static_cast<int32_t>(0xcb9f372du);

    int64_t msg_id = 0;
    std::shared_ptr<TLApiObject> query;

    const char* className() const override { return "TL_invokeAfter"; }
    void serialize(SerializedData& stream) const override;
    void unserialize(SerializedData& stream) override;
    bool fieldsEqual(const TLObject& other) const override;
    void dumpFields(TLDumper& dumper) const override;
};

}  // namespace lumoro
