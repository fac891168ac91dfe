// An avatar rebuilt from its per-size cache on the main thread (a row shown
// again), beside an image-cache look-up and BTRImageView::setImage of the
// same picture; median of 2000 rebuilds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "benchsupport/Report.h"
#include "media/images/OVAvatarImageView.h"
#include "platform/ui/Application.h"
#include "uikit/images/BTRImageView.h"
#include "uikit/images/ImageCache.h"

namespace {

// Two avatars are first drawn and waited for, then shown in turn on one view while each change is
// timed. The hashes read from that view during the set-up are the keys for the reference, which
// fetches the same pictures from the same cache and sets them on a plain image view. Both loops go
// through one median helper with the same number of runs. The rebuild time is then reported twice,
// against the reference and against a fixed bound.
constexpr int kRuns = 2000;

double microsecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Hands the run's index to the work so it can alternate its input. After sorting, the element at
// 2000 / 2 = 1000 is taken, the upper of the two middle times, so a few slow runs hardly move the
// result.
template <typename F>
double medianOf(F&& work) {
    std::vector<double> times;
    times.reserve(kRuns);
    for (int i = 0; i < kRuns; ++i) {
        auto start = std::chrono::steady_clock::now();
        work(i);
        times.push_back(microsecondsSince(start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The platform variable has to be set before this, as Qt reads it when the application is
    // constructed. Its last argument, 0, keeps a value the caller has already set.
    plat::Application app(argc, argv);
    lumoro::OVAvatarImageView::setCallIdSource([] { return std::string("1001"); });

    auto ada = std::make_shared<lumoro::AvatarRecord>();
    ada->n_id = 5;
    ada->first_name = "ada";
    ada->last_name = "lovelace";
    auto grace = std::make_shared<lumoro::AvatarRecord>();
    grace->n_id = 6;
    grace->first_name = "grace";
    grace->last_name = "hopper";

    // Both pictures drawn once, so every later rebuild is a cache hit.
    auto view = lumoro::OVAvatarImageView::standartTableAvatar();
    view->setUser(ada);
    // Read before the next setUser, while the view still shows this record.
    const uint64_t adaKey = view->currentHash();
    view->setUser(grace);
    const uint64_t graceKey = view->currentHash();
    auto& cache = *view->cacheDictionary();
    // Runs the loop until both pictures can be found in memory. If the limit passes first, the
    // benchmark stops with status 1, since timing would not then measure cache hits.
    if (!app.runUntil([&] { return cache.roundImageFromMemoryByHash(adaKey) && cache.roundImageFromMemoryByHash(graceKey); }, 10)) {
        std::fprintf(stderr, "the avatars were never drawn\n");
        return 1;
    }
    // Alternating records, as rows scrolled past do.
    const double rebuild = medianOf([&](int i) { view->setUser(i % 2 ? ada : grace); });

    auto plain = lumoro::BTRImageView::make({10, 8, 50, 50});
    // The look-up is part of the timed work, and odd runs take ada and even ones grace, as in the
    // rebuild loop.
    const double reference = medianOf([&](int i) {
        plain->setImage(cache.roundImageFromMemoryByHash(i % 2 ? adaKey : graceKey));
    });
    std::printf("avatar rebuilt from the cache: %.2f us; cache look-up and setImage: %.2f us\n", rebuild, reference);
    benchsupport::report({"media.avatar_rebuild_from_cache_us", rebuild, "us", reference,
                          "an ImageCache look-up and BTRImageView::setImage of the same picture",
                          benchsupport::ratioAtMost(3)});
    // A fixed bound with no reference, so a slow reference cannot hide a slow rebuild: 60 us
    // beside 30 us is a ratio of only 2, yet it is over 50.
    benchsupport::report({"media.avatar_rebuild_from_cache_bound", rebuild, "us", std::nullopt, "",
                          benchsupport::valueBelow(50)});
    return 0;
}
