#include "account/countries/_ountriesManager.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "countries/TableText.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"

namespace lumoro {
namespace {

std::string fullNameOf(const std::string& name, int32_t code) { return name + " +" + std::to_string(code); }

CountryItem countryFromFields(const std::vector<std::string>& fields) {
    CountryItem item;
    item.countryCode = tabletext::leadingInteger(fields[0]);
    item.smallCountryName = tabletext::lowercase(fields[1]);
    item.shortCountryName = fields[2];
    item.fullCountryName = fullNameOf(item.shortCountryName, item.countryCode);
    return item;
}

// The pattern is what follows the first blank ("+49 XXXX" gives "xxxx"); a
// pattern without a blank is kept whole.
std::string patternOf(const std::string& field) {
    std::string lower = tabletext::lowercase(field);
    size_t blank = lower.find(' ');
    return blank == std::string::npos ? lower : lower.substr(blank + 1);
}

PhoneFormatXItem formatFromFields(const std::vector<std::string>& fields) {
    PhoneFormatXItem item;
    item.countryCode = tabletext::leadingInteger(fields[0]);
    item.name = fields[1];
    item.format = patternOf(fields[3]);
    item.numSymbols = tabletext::leadingInteger(fields[4]);
    item.longName = fullNameOf(fields[2], item.countryCode);
    return item;
}

CountryItem testCountry() {
    return {_ountriesManager::kTestCountryCode, "ts", "Test Country", "TestCountry +9996"};
}

}  // namespace

bool countriesUseTestServer() {
    const char* value = std::getenv("test_server");
    if (!value) return false;
    std::string flag = tabletext::lowercase(value);
    return flag == "true" || flag == "yes" || flag == "1";
}

const _ountriesManager& _ountriesManager::sharedManager() {
    static std::once_flag once;
    static const _ountriesManager* shared = nullptr;
    std::call_once(once, [] {
        shared = new _ountriesManager(plat::bundle::resourcePath("PhoneCountries", "txt"),
                                      plat::bundle::resourcePath("phone-x-format", "txt"), countriesUseTestServer());
    });
    return *shared;
}

_ountriesManager::_ountriesManager(std::filesystem::path countriesFile, std::filesystem::path formatsFile,
                                   bool testServer)
    : countriesFile_(std::move(countriesFile)), formatsFile_(std::move(formatsFile)), testServer_(testServer) {
    parseCountries();
}

void _ountriesManager::parseCountries() {
    for (const std::string& line : tabletext::readLines(countriesFile_)) {
        std::vector<std::string> fields = tabletext::splitFields(line);
        if (fields.size() == 3) countries_.push_back(countryFromFields(fields));
    }
    if (testServer_) countries_.push_back(testCountry());
    std::stable_sort(countries_.begin(), countries_.end(), [](const CountryItem& a, const CountryItem& b) {
        return a.fullCountryName < b.fullCountryName;
    });
    for (const std::string& line : tabletext::readLines(formatsFile_)) {
        std::vector<std::string> fields = tabletext::splitFields(line);
        if (fields.size() >= 5) formats_.push_back(formatFromFields(fields));
    }
    LUM_LOG_DEBUG("country table: %zu countries, %zu number formats", countries_.size(), formats_.size());
}

const CountryItem* _ountriesManager::itemByCodeNumber(int32_t code) const {
    if (code == 7) return itemBySmallCountryName("ru");
    if (code == 1) return itemBySmallCountryName("us");
    auto it = std::find_if(countries_.begin(), countries_.end(),
                           [code](const CountryItem& item) { return item.countryCode == code; });
    return it == countries_.end() ? nullptr : &*it;
}

const CountryItem* _ountriesManager::itemBySmallCountryName(const std::string& name) const {
    std::string lower = tabletext::lowercase(name);
    auto it = std::find_if(countries_.begin(), countries_.end(),
                           [&lower](const CountryItem& item) { return item.smallCountryName == lower; });
    return it == countries_.end() ? nullptr : &*it;
}

const CountryItem* _ountriesManager::itemByFullCountryName(const std::string& name) const {
    auto it = std::find_if(countries_.begin(), countries_.end(),
                           [&name](const CountryItem& item) { return item.fullCountryName == name; });
    return it == countries_.end() ? nullptr : &*it;
}

const CountryItem* _ountriesManager::itemByShortCountryName(const std::string& name) const {
    auto it = std::find_if(countries_.begin(), countries_.end(),
                           [&name](const CountryItem& item) { return item.shortCountryName == name; });
    return it == countries_.end() ? nullptr : &*it;
}

const PhoneFormatXItem* _ountriesManager::formatByCodeNumber(int32_t code) const {
    auto it = std::find_if(formats_.begin(), formats_.end(),
                           [code](const PhoneFormatXItem& item) { return item.countryCode == code; });
    return it == formats_.end() ? nullptr : &*it;
}

const PhoneFormatXItem* _ountriesManager::formatByShortName(const std::string& name) const {
    std::string lower = tabletext::lowercase(name);
    auto it = std::find_if(formats_.begin(), formats_.end(),
                           [&lower](const PhoneFormatXItem& item) { return item.name == lower; });
    return it == formats_.end() ? nullptr : &*it;
}

const PhoneFormatXItem* _ountriesManager::formatByName(const std::string& longName) const {
    auto it = std::find_if(formats_.begin(), formats_.end(),
                           [&longName](const PhoneFormatXItem& item) { return item.longName == longName; });
    return it == formats_.end() ? nullptr : &*it;
}

}  // namespace lumoro
