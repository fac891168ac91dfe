#pragma once
// A list read through the registry on its own (a blob that starts with the
// vector id): each element is an object where its value is a registered id,
// and the plain 32-bit number otherwise.

#include <variant>

#include "schema/TLObject.h"

namespace lumoro {

using TLVectorItem = std::variant<std::shared_ptr<TLObject>, int32_t>;

class TLVector : public TLObject {
public:
    std::vector<TLVectorItem> items;
    const char* className() const override { return "TLVector"; }
    bool fieldsEqual(const TLObject& other) const override;
    void dumpFields(TLDumper& dumper) const override;
};

}  // namespace lumoro
