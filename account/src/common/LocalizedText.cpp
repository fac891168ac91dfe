#include "account/common/LocalizedText.h"

#include <fstream>
#include <map>
#include <mutex>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Value.h"

namespace lumoro {
namespace {

std::map<std::string, std::string> readBundleTexts() {
    std::map<std::string, std::string> texts;
    std::filesystem::path file = plat::bundle::resourcePath("Localizable", "json");
    std::ifstream in(file);
    if (!in) {
        LUM_LOG_WARN("no string table in the bundle");
        return texts;
    }
    plat::Value table = plat::Value::parse(in, nullptr, false);
    if (!table.is_object()) {
        LUM_LOG_WARN("the bundle's string table is not a JSON object; ignored");
        return texts;
    }
    for (const auto& [key, value] : table.items())
        if (value.is_string()) texts.emplace(key, value.get<std::string>());
    return texts;
}

const std::map<std::string, std::string>& bundleTexts() {
    static std::once_flag once;
    static std::map<std::string, std::string>* texts = nullptr;
    std::call_once(once, [] { texts = new std::map<std::string, std::string>(readBundleTexts()); });
    return *texts;
}

}  // namespace

const BundleStringTable& BundleStringTable::shared() {
    static const BundleStringTable table;
    return table;
}

std::optional<std::string> BundleStringTable::text(const std::string& key) const {
    const auto& texts = bundleTexts();
    auto it = texts.find(key);
    if (it == texts.end()) return std::nullopt;
    return it->second;
}

std::string localizedText(const std::string& key) {
    if (auto installed = LocalizedStringTable::installed())
        if (auto text = installed->text(key)) return *text;
    return BundleStringTable::shared().text(key).value_or(key);
}

}  // namespace lumoro
