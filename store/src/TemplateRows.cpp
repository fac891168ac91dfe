// Card templates (`BizCardTemplateTab`), shared by every account.

#include <fstream>
#include <sstream>

#include "CardFieldReaders.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

// The nine placeholders are filled by position, so this column list and the bind list in
// insertBizcardTemplateTab must keep the same order.
constexpr const char* kInsertTemplate =
    "INSERT INTO BizCardTemplateTab (Template_Id, Template_Type, Template_Kind, Template_Name, Template_Json, "
    "Template_Background, Template_Sample, Template_Payment, Update_Time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
// The readers append their own WHERE or ORDER BY. Since every column is selected, a change to the
// table's columns also changes the row handed to initWithSqliteStatement.
constexpr const char* kSelectTemplates = "SELECT * FROM BizCardTemplateTab";

// A number or a text of digits, read through its text; 0 otherwise.
int32_t integerOf(const plat::Value& object, const char* key) {
    auto text = cardfields::textOf(object, key);
    if (!text) return 0;
    try {
        // std::stol takes the leading digits and ignores the rest, so "12abc" gives 12. A text
        // such as "abc", or a number too large for a long, throws and ends as 0.
        return static_cast<int32_t>(std::stol(*text));
    } catch (...) {
        return 0;
    }
}

// Gives none when the bundle has no such resource or its text does not parse to an object. Callers
// therefore need not check for an object again.
std::optional<plat::Value> readBundledTemplates() {
    std::filesystem::path file = plat::bundle::resourcePath("template", "json");
    if (file.empty()) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::optional<plat::Value> parsed = plat::readJson(text.str());
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
}

}  // namespace

// Plain insert without a look for an existing Template_Id; insertTemplate does that before calling
// it. The result is what the connection's insert returns, narrowed to 32 bits.
int32_t sqlBase::insertBizcardTemplateTab(int32_t templateId, int32_t templateType, int32_t templateKind,
                                          const std::optional<std::string>& name,
                                          const std::optional<std::string>& json,
                                          const std::optional<std::string>& background,
                                          const std::optional<std::string>& sample,
                                          const std::optional<std::string>& payment, int32_t updateTime) {
    return static_cast<int32_t>(connection_.insert(
        kInsertTemplate, {int64_t{templateId}, int64_t{templateType}, int64_t{templateKind}, sqlText(name),
                          sqlText(json), sqlText(background), sqlText(sample), sqlText(payment),
                          int64_t{updateTime}}));
}

// Replaces by deleting and inserting, so the stored template takes nothing over from the old row.
// Update_Time is the moment of this call, not a value from `cardTemplate`.
void sqlBase::insertTemplate(const lumBizcardTemplate& cardTemplate) {
    if (getTemplateByID(cardTemplate.templateId)) deleteTemplateByID(cardTemplate.templateId);
    insertBizcardTemplateTab(cardTemplate.templateId, cardTemplate.templateType, cardTemplate.templateKind,
                             cardTemplate.templateName, cardTemplate.templateJson, cardTemplate.templateBackground,
                             cardTemplate.templateSample, cardTemplate.templatePayment, getCurrentTime());
}

// Fills the table from the bundle only while it is empty: a single stored template is enough to
// make this a no-op, so repeated calls do not add the defaults again.
void sqlBase::insertDefaultTemplate() {
    if (!getBizcardTemplates().empty()) return;
    std::optional<plat::Value> file = readBundledTemplates();
    if (!file) return;
    auto list = file->find("templates");
    if (list == file->end() || !list->is_array()) return;
    // Read once, so all rows of one filling carry the same Update_Time.
    int32_t now = getCurrentTime();
    for (const plat::Value& item : *list) {
        // One malformed entry is passed over and the rest of the list is still stored.
        if (!item.is_object()) continue;
        // Goes straight to the insert because the table was just found empty. An entry whose "id"
        // is missing or not numeric is stored under Template_Id 0.
        insertBizcardTemplateTab(integerOf(item, "id"), integerOf(item, "type"), integerOf(item, "kind"),
                                 cardfields::textOf(item, "name"), cardfields::textOf(item, "json"),
                                 cardfields::textOf(item, "background"), cardfields::textOf(item, "sample"),
                                 cardfields::textOf(item, "payment"), now);
    }
}

std::vector<lumBizcardTemplate> sqlBase::getBizcardTemplates() {
    LUM_LOG_RAW(::plat::log::Level::Debug, "getBizcardTemplates()");
    // The rows come in the order of the table's own ID, not of Template_Id. A search that gives
    // none is turned into an empty list, which insertDefaultTemplate takes as "no templates yet".
    return searchBizcardTemplateTab(SqlQuery{std::string(kSelectTemplates) + " ORDER BY ID", {}}).value_or(
        std::vector<lumBizcardTemplate>{});
}

std::optional<lumBizcardTemplate> sqlBase::getTemplateByID(int32_t templateId) {
    auto found = searchBizcardTemplateTab(
        SqlQuery{std::string(kSelectTemplates) + " WHERE Template_Id = ?", {int64_t{templateId}}});
    // Both cases, no search and no match, look the same to the caller. No order is asked for, so
    // if several rows matched, the choice of the first is left to SQLite.
    if (!found || found->empty()) return std::nullopt;
    return found->front();
}

// The name is compared with the whole Template_Json column, so it must equal the stored text, not
// just a part of it.
std::optional<lumBizcardTemplate> sqlBase::getTemplateByTemplateFilename(const std::string& filename) {
    auto found =
        searchBizcardTemplateTab(SqlQuery{std::string(kSelectTemplates) + " WHERE Template_Json = ?", {filename}});
    if (!found || found->empty()) return std::nullopt;
    return found->front();
}

bool sqlBase::deleteTemplateByID(int32_t templateId) {
    return execSql("DELETE FROM BizCardTemplateTab WHERE Template_Id = ?", {int64_t{templateId}});
}

// None stands only for a missing statement; a query that matches no row gives an empty vector.
std::optional<std::vector<lumBizcardTemplate>> sqlBase::searchBizcardTemplateTab(
    const std::optional<SqlQuery>& statement) {
    if (!statement) {
        LUM_LOG_ERROR("no search action");
        return std::nullopt;
    }
    std::vector<lumBizcardTemplate> templates;
    connection_.query(statement->sql, statement->binds, [&](const SqlRow& row) {
        templates.push_back(lumBizcardTemplate::initWithSqliteStatement(row));
        return true;
    });
    return templates;
}

}  // namespace lumoro
