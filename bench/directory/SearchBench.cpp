// The directory search on the utility queue: the index of 10,000 users
// built off the main thread, and each keystroke of "zhang" answered on the
// main queue, each beside a plain reference measured in the same run.

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "benchsupport/Report.h"
#include "directory/model/lumCompanyDirectory.h"
#include "directory/search/DDSearch.h"
#include "directory/search/SpellLibrary.h"
#include "foundation/DDSundriesCenter.h"
#include "platform/core/MainQueue.h"
#include "platform/core/PlainMainLoop.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kUsers = 10000;
const char* const kSurnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳"};
const char* const kLatinFirst[] = {"Anna", "Boris", "Carl", "Dana", "Emil", "Fay", "Gus", "Hana", "Ivo", "Jan"};

double msSince(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

double percentile(std::vector<double> values, int percent) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * size_t(percent) / 100)];
}

std::shared_ptr<lumCompanyDirectory> directoryOfTenThousand() {
    plat::Value users = plat::Value::array();
    for (int i = 0; i < kUsers; ++i) {
        const bool chinese = i % 2 == 0;
        const std::string first = chinese ? std::string(kSurnames[i % 10]) + kGiven[(i / 10) % 12] : kLatinFirst[i % 10];
        const std::string last = chinese ? std::string() : "Smith" + std::to_string(i);
        users.push_back({{"id", i + 1}, {"userid", std::to_string(7000000 + i)}, {"firstname", first}, {"lastname", last}});
    }
    return lumCompanyDirectory::decodeCompanyDirectoryFromDictionary({{"response", {{"users", users}}}});
}

// Waits on the main loop until every task queued on the utility queue so far has run.
bool drainUtilityQueue(plat::PlainMainLoop& loop) {
    bool drained = false;
    DDSundriesCenter::instance().pushTaskToSerialQueue([&] { plat::dispatchMain([&] { drained = true; }); });
    return loop.runUntil([&] { return drained; }, 60);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 40;
    plat::PlainMainLoop loop;
    const auto directory = directoryOfTenThousand();
    std::vector<std::string> names;
    for (const auto& user : *directory->users) names.push_back(user->getName());

    // The index, built on the utility queue from the directory's names.
    SpellLibrary library;
    DDSearch search(library);
    const Clock::time_point buildStart = Clock::now();
    search.directoryChanged(directory);
    if (!drainUtilityQueue(loop)) return 1;
    const double buildMs = msSince(buildStart);
    // The reference: ICU's bare Han-Latin transform of the same names.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> bare(icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) return 1;
    const Clock::time_point bareStart = Clock::now();
    for (const std::string& name : names) {
        icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
        bare->transliterate(text);
    }
    const double bareMs = msSince(bareStart);
    benchsupport::report({"directory.index_10000_users", buildMs, "ms", bareMs, "ICU's bare Han-Latin transform of the names",
                          benchsupport::valueBelow(1000)});

    // Typing "zhang": each keystroke to its results on the main queue.
    const std::string word = "zhang";
    std::vector<double> keystrokes, scans;
    size_t hits = 0;
    for (int round = 0; round < rounds; ++round) {
        for (size_t typed = 1; typed <= word.size(); ++typed) {
            const std::string text = word.substr(0, typed);
            std::optional<size_t> found;
            const Clock::time_point start = Clock::now();
            search.searchContent(text, [&](std::vector<SearchHit> answer, std::optional<std::string>) {
                found = answer.size();
            });
            if (!loop.runUntil([&] { return found.has_value(); }, 30)) return 1;
            keystrokes.push_back(msSince(start));
            hits = *found;
            // The reference: a plain substring scan of the same names.
            const Clock::time_point scanStart = Clock::now();
            size_t matched = 0;
            for (const std::string& name : names) matched += name.find(text) != std::string::npos;
            scans.push_back(msSince(scanStart));
            if (matched > names.size()) return 1;
        }
    }
    std::printf("\"zhang\" finds %zu users\n", hits);
    benchsupport::report({"directory.keystroke_p95", percentile(keystrokes, 95), "ms", percentile(scans, 95),
                          "a plain substring scan of the same names", benchsupport::valueBelow(16)});
    return 0;
}
