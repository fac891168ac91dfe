// Typing a 15-digit number into the number row, key by key (each key
// regroups the number), beside the formatter alone on the same prefixes;
// and loading the country tables from the bundle, beside reading the two
// files' bytes. Offscreen; prints one BENCH line per figure (medians).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "account/countries/PhoneNumberFormatter.h"
#include "account/countries/_ountriesManager.h"
#include "account/signup/LoginCountrySelectorView.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/Window.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

// Typing and formatting both run 200 rounds of the 15 digits in kDigits, so each gives 3000
// samples and their medians rest on the same mix of short and long prefixes.
constexpr int kRounds = 200;
constexpr int kLoads = 21;
const std::string kDigits = "151234567890123";

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's samples in the order they came. Needs at least one
// value. With 21 loads it picks index 10, the exact middle; with 3000 keys it picks index 1500,
// the upper of the two middle values, without averaging.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void print(const char* name, double value, double reference, double target) {
    std::printf("BENCH %s value=%.4f unit=ms reference=%.4f target=%.1f\n", name, value, reference, target);
}

// Sends the digits through the window's field editor, so a sample covers the insertion and
// whatever the view does in answer before insertText returns. Building the window and choosing the
// country stay outside the timing.
std::vector<double> typingPerKey(plat::Application& app) {
    plat::Window window(plat::Rect(0, 0, 500, 200));
    auto view = OVView::make<LoginCountrySelectorView>(plat::Rect(20, 50, 436, 90));
    window.contentView()->addSubview(view);
    window.makeKeyAndOrderFront();
    view->changeCountry("Germany +49");
    app.runFor(0.05);
    // The field takes the focus before the loop asks the window for its field editor, since the
    // digits are typed through that editor.
    window.makeFirstResponder(view->numberTextField().get());
    std::vector<double> perKey;
    for (int round = 0; round < kRounds; ++round) {
        // Emptying the field makes the rounds alike: the 15th key finds 14 digits in place in
        // round 1 and in round 200.
        view->numberTextField()->setStringValue(std::string());
        plat::FieldEditor* editor = window.fieldEditor(false);
        for (char digit : kDigits) {
            auto start = Clock::now();
            editor->insertText(std::string(1, digit));
            perKey.push_back(msSince(start));
        }
    }
    // Checks the last round's result. Grouping characters are dropped before comparing, so the
    // test is on the digits and their order, not on how they are grouped; a mismatch is reported
    // but the samples are still returned.
    std::string shown = view->numberTextField()->stringValue();
    std::string digits;
    for (char c : shown)
        if (c >= '0' && c <= '9') digits += c;
    if (digits != kDigits) std::fprintf(stderr, "unexpected number shown: %s\n", shown.c_str());
    return perKey;
}

std::vector<double> formatterPerKey() {
    std::vector<double> perKey;
    for (int round = 0; round < kRounds; ++round)
        for (size_t n = 1; n <= kDigits.size(); ++n) {
            auto start = Clock::now();
            // The +49 matches the country chosen in the typing run, and n runs from 1 to 15, so
            // the formatter sees the prefixes that typing builds up.
            std::string shown = PhoneNumberFormatter::format("+49" + kDigits.substr(0, n));
            perKey.push_back(msSince(start));
            if (shown.empty()) std::fprintf(stderr, "nothing formatted\n");
        }
    return perKey;
}

double loadTables() {
    std::vector<double> times;
    for (int i = 0; i < kLoads; ++i) {
        auto start = Clock::now();
        _ountriesManager manager(plat::bundle::resourcePath("PhoneCountries", "txt"),
                                 plat::bundle::resourcePath("phone-x-format", "txt"), false);
        // The sample is taken before the check and before the manager is destroyed, so neither
        // counts as loading.
        times.push_back(msSince(start));
        if (manager.countries().empty()) std::fprintf(stderr, "no countries loaded\n");
    }
    return median(times);
}

double readTableBytes() {
    std::vector<double> times;
    for (int i = 0; i < kLoads; ++i) {
        auto start = Clock::now();
        size_t total = 0;
        for (const char* name : {"PhoneCountries", "phone-x-format"}) {
            // The path lookup is inside the timing here as it is in loadTables, which leaves the
            // handling of the contents as the main difference between the two figures.
            std::ifstream in(plat::bundle::resourcePath(name, "txt"), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            total += bytes.size();
        }
        times.push_back(msSince(start));
        if (total == 0) std::fprintf(stderr, "tables are empty\n");
    }
    return median(times);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::Application app(argc, argv);
    auto first = Clock::now();
    // One call before any sampling takes the one-off metadata load, which would otherwise land in
    // the first typed key.
    PhoneNumberFormatter::format("+491");
    std::printf("first format call (number metadata loaded): %.2f ms\n", msSince(first));
    double load = loadTables();
    double bytes = readTableBytes();
    std::vector<double> typed = typingPerKey(app);
    std::vector<double> formatted = formatterPerKey();
    print("account_format_per_key", median(typed), median(formatted), 1.0);
    // The percentile and the maximum need sorted samples, and median sorted just its own copy.
    // With 3000 keys, p90 is the value at index 2700.
    std::sort(typed.begin(), typed.end());
    std::printf("  per key: p90 %.4f ms, max %.4f ms over %zu keys\n", typed[typed.size() * 9 / 10], typed.back(),
                typed.size());
    print("account_country_table_load", load, bytes, 20.0);
    return 0;
}
