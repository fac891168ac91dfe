#pragma once
// The countries with their calling codes and the national number patterns,
// read once from the bundle's "PhoneCountries.txt" and "phone-x-format.txt".
// The tables do not change after loading, so lookups need no lock. Every
// lookup walks its table from the start and answers the first hit.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "account/countries/CountryItem.h"
#include "account/countries/PhoneFormatXItem.h"

namespace lumoro {

class _ountriesManager {
public:
    // The process's one instance, loaded from the bundle on first use.
    static const _ountriesManager& sharedManager();

    // Reads the two files (a missing file gives an empty table); with
    // `testServer` the test country "+9996" is added.
    _ountriesManager(std::filesystem::path countriesFile, std::filesystem::path formatsFile, bool testServer);

    // Sorted by full name (byte order).
    const std::vector<CountryItem>& countries() const { return countries_; }
    void setCountries(std::vector<CountryItem> countries) { countries_ = std::move(countries); }
    // In file order.
    const std::vector<PhoneFormatXItem>& formats() const { return formats_; }
    void setFormats(std::vector<PhoneFormatXItem> formats) { formats_ = std::move(formats); }

    // Code 1 is always "us" and 7 always "ru" (none when those are missing).
    const CountryItem* itemByCodeNumber(int32_t code) const;
    const CountryItem* itemBySmallCountryName(const std::string& name) const;
    const CountryItem* itemByFullCountryName(const std::string& name) const;
    const CountryItem* itemByShortCountryName(const std::string& name) const;
    const PhoneFormatXItem* formatByCodeNumber(int32_t code) const;
    // Only names written in lower case in the file can match.
    const PhoneFormatXItem* formatByShortName(const std::string& name) const;
    const PhoneFormatXItem* formatByName(const std::string& longName) const;

    // The test country's code, short code and names.
    static constexpr int32_t kTestCountryCode = 9996;

private:
    void parseCountries();

    std::filesystem::path countriesFile_;
    std::filesystem::path formatsFile_;
    bool testServer_;
    std::vector<CountryItem> countries_;
    std::vector<PhoneFormatXItem> formats_;
};

// Whether the process runs against the test service: the environment
// variable "test_server" holds "true" (or "yes", "1"; any case).
bool countriesUseTestServer();

}  // namespace lumoro
