#pragma once
// A pong-type class without a constructor id: the registry neither writes
// nor reads it. Its reader takes the ping id only.

#include "schema/Generated.h"

namespace lumoro {

class TL_ping_delay_disconnect : public SVPong {
public:
    int32_t delay_disconnect = 0;

    static std::shared_ptr<TL_ping_delay_disconnect> create(int64_t ping_id, int32_t delay_disconnect);

    const char* className() const override { return "TL_ping_delay_disconnect"; }
    void serialize(SerializedData& stream) const override;
    void unserialize(SerializedData& stream) override;
    bool fieldsEqual(const TLObject& other) const override;
    void dumpFields(TLDumper& dumper) const override;
};

}  // namespace lumoro
