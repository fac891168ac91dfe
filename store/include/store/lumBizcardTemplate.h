#pragma once
// One card template (a row of `BizCardTemplateTab`, shared by every account).

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace lumoro {

class SqlRow;

struct lumBizcardTemplate {
    using Text = std::optional<std::string>;

    int32_t ID = 0;
    int32_t templateId = 0;
    int32_t templateType = 0;
    int32_t templateKind = 0;
    Text templateName;
    Text templateJson;  // the template's file name
    Text templateBackground;
    Text templateSample;
    Text templatePayment;
    int64_t updateTime = 0;

    static lumBizcardTemplate initWithSqliteStatement(const SqlRow& row);
    // From an entry of a template list ("id", "type", "kind" as numbers or
    // decimal texts; "name", "json", "background", "sample", "payment").
    static lumBizcardTemplate initWithTemplateJson(const plat::Value& entry);
};

}  // namespace lumoro
