#pragma once
// A broadcast list: members who each get the same message separately.

#include "schema/Generated.h"

namespace lumoro {

class TL_broadcast : public SVObject {
public:
    static constexpr int32_t kConstructor = 10;
    static constexpr size_t kMaxTitleLength = 50;  // UTF-16 units

    int32_t n_id = 0;
    std::vector<int32_t> participants;
    std::string title;
    int32_t date = 0;

    static std::shared_ptr<TL_broadcast> create(int32_t n_id, std::vector<int32_t> participants, std::string title,
                                                int32_t date);
    // Keeps at most the first 50 UTF-16 units, never splitting a character.
    void setTitle(const std::string& text);

    const char* className() const override { return "TL_broadcast"; }
    void serialize(SerializedData& stream) const override;
    void unserialize(SerializedData& stream) override;
    bool fieldsEqual(const TLObject& other) const override;
    void dumpFields(TLDumper& dumper) const override;
};

}  // namespace lumoro
