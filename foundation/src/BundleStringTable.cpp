#include "foundation/BundleStringTable.h"

#include <fstream>
#include <sstream>

#include "platform/core/Bundle.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/Value.h"

namespace lumoro {
namespace {

std::shared_ptr<const BundleStringTable> bundleTable() {
    static const std::shared_ptr<const BundleStringTable> table =
        BundleStringTable::load(plat::bundle::resourcePath("Localizable", "json"));
    return table;
}

}  // namespace

std::shared_ptr<BundleStringTable> BundleStringTable::load(const std::filesystem::path& file) {
    auto table = std::make_shared<BundleStringTable>();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        LUM_LOG_WARN("no string table at %s", file.c_str());
        return table;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::optional<plat::Value> value = plat::readJson(text.str());
    if (!value || !value->is_object()) {
        LUM_LOG_ERROR("the string table %s is not a JSON object; ignored", file.c_str());
        return table;
    }
    for (const auto& [key, entry] : value->items())
        if (entry.is_string()) table->texts_[key] = entry.get<std::string>();
    return table;
}

const BundleStringTable& BundleStringTable::shared() { return *bundleTable(); }

void BundleStringTable::installFromBundle() { install(bundleTable()); }

void BundleStringTable::prefetchFromBundle() {
    plat::DispatchQueue::global()->async([] { bundleTable(); });
}

std::optional<std::string> BundleStringTable::text(const std::string& key) const {
    auto it = texts_.find(key);
    if (it == texts_.end()) return std::nullopt;
    return it->second;
}

}  // namespace lumoro
