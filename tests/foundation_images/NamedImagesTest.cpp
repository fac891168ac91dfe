/*
 * Checks the two ways to get bundled artwork by name. The generated-style accessors, image_ and a
 * name, hand out one shared image per name after a single lookup, even when first called from
 * several threads. imageNamed picks a file by screen density and gives its caller separate pixels.
 * Pixel comparisons read the same PNG files directly, so any change made on the way would show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/images/BundleImage.h"
#include "foundation/images/NamedImages.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Image.h"
#include "platform/ui/PixelImages.h"

namespace lumoro {
namespace {

TEST(NamedImages, TwoCallsAnswerTheSameImage) {
    auto first = image_keypad_0();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first.get(), image_keypad_0().get());
}

TEST(NamedImages, ConcurrentFirstCallsLookUpOnce) {
    // The counter runs on for the whole process, so only the difference counts. No earlier test
    // may call this accessor, or its first lookup would be over and the difference 0.
    const std::size_t before = namedImageLookupCount();
    constexpr int kThreads = 8;
    std::barrier start(kThreads);
    // Sized before the threads start, so each writes its own slot without a lock; the joins below
    // make the values visible to the checks.
    std::vector<plat::Image*> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Holds the threads back until all eight have arrived, so that their first calls
            // overlap as far as possible.
            start.arrive_and_wait();
            seen[i] = image_icon_remote_camera_control_03_pressed().get();
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(namedImageLookupCount() - before, 1u);
    ASSERT_NE(seen[0], nullptr);
    for (auto* image : seen) EXPECT_EQ(image, seen[0]);
}

TEST(NamedImages, EveryNameHasAnImageOfNonZeroSize) {
    auto names = namedImageNames();
    auto accessors = namedImageAccessors();
    // Adding or removing a named image means changing this number too.
    ASSERT_EQ(names.size(), 204u);
    ASSERT_EQ(accessors.size(), names.size());
    std::set<std::string_view> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), names.size());
    // The two lists run in parallel: the accessor at i belongs to the name at i, which the size
    // check above makes fit to index.
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(std::string(names[i]));
        auto image = accessors[i]();
        ASSERT_NE(image, nullptr);
        EXPECT_GT(image->size().width, 0);
        EXPECT_GT(image->size().height, 0);
        // Drawn artwork, not a blank: the centre of the face has colour.
        EXPECT_GT(image->pixelAt(image->pixelWidth() / 2, image->pixelHeight() / 2).alpha, 0.5);
    }
}

TEST(NamedImages, NamesAreUsedExactlyAsListed) {
    auto names = namedImageNames();
    // These spellings are the names in use; correcting one in the list alone fails here.
    for (std::string_view name : {"clearr", "secretHiglighted", "mutedSld", "keypad_pound_sign_pressed"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    EXPECT_EQ(image_keypad_pound_sign_pressed().get(), image_keypad_pound_sign_pressed().get());
    EXPECT_NE(image_keypad_pound_sign_pressed().get(), image_keypad_pound_sign().get());
}

TEST(NamedImages, DoubleDensityArtworkKeepsThePointSize) {
    auto image = image_keypad_5();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->scale(), 2.0);
    // Size is in points and pixelWidth in pixels, so a scale of 2 gives two pixels per point.
    EXPECT_EQ(image->pixelWidth(), int(image->size().width * 2));
}

TEST(NamedImages, DoubleDensityArtworkHoldsTheFilesOwnPixels) {
    auto image = imageNamed("bg_login");
    auto file = plat::Image::fromFile(plat::bundle::resourcePath("bg_login@2x", "png"));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(image->scale(), 2.0);
    EXPECT_EQ(image->size().width, file->pixelWidth() / 2.0);
    const plat::PremultipliedBgra ours = plat::premultipliedBgraOf(*image);
    const plat::PremultipliedBgra theirs = plat::premultipliedBgraOf(*file);
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    // Rows are compared over width * 4 bytes, as the two buffers may have different strides and
    // the bytes beyond a row's pixels are no part of the picture.
    for (int row = 0; row < ours.height; ++row)
        ASSERT_TRUE(std::equal(ours.bytes.begin() + ptrdiff_t(row) * ours.stride,
                               ours.bytes.begin() + ptrdiff_t(row) * ours.stride + ours.width * 4,
                               theirs.bytes.begin() + ptrdiff_t(row) * theirs.stride))
            << "row " << row;
}

// Asked for a screen's density, the lookup takes the file drawn for it, and
// the other file where only that one is there; prefetched or not, the
// pixels are the file's own.
TEST(NamedImages, TheScreensDensityChoosesTheFile) {
    struct Case {
        const char* name;
        double screenScale;
        const char* file;
        double scale;
        bool prefetched;
    };
    // A density of 1.5 takes the @2x file, so a screen between the two densities gets the finer
    // artwork.
    for (const Case& c : {Case{"bg_login", 1.0, "bg_login", 1.0, false}, Case{"bg_login", 1.0, "bg_login", 1.0, true},
                          Case{"bg_login", 2.0, "bg_login@2x", 2.0, false},
                          Case{"bg_login", 1.5, "bg_login@2x", 2.0, true}}) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.screenScale));
        // Uses the same name and density as the lookup that follows, so that both concern the same
        // file.
        if (c.prefetched) prefetchImageNamed(c.name, c.screenScale);
        auto image = imageNamed(c.name, c.screenScale);
        auto file = plat::Image::fromFile(plat::bundle::resourcePath(c.file, "png"));
        ASSERT_NE(image, nullptr);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(image->scale(), c.scale);
        // Both files cover 500 by 300 points: 500 by 300 pixels at scale 1, and 1000 by 600 at
        // scale 2.
        EXPECT_EQ(image->size(), plat::Size(500, 300));
        EXPECT_EQ(plat::premultipliedBgraOf(*image).bytes, plat::premultipliedBgraOf(*file).bytes);
    }
}

// A picture is decoded once, yet every caller gets pixels of its own: a
// change to one leaves the next lookup as the file has it.
TEST(NamedImages, EachLookupGetsItsOwnPixels) {
    auto first = imageNamed("ComposeCheck");
    ASSERT_NE(first, nullptr);
    // Read before the fill, which overwrites the whole of the first image.
    const plat::Color before = first->pixelAt(first->pixelWidth() / 2, first->pixelHeight() / 2);
    first->fill(plat::Color::rgb255(0x12, 0x34, 0x56));
    auto second = imageNamed("ComposeCheck");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(second->size(), first->size());
    EXPECT_EQ(second->pixelAt(second->pixelWidth() / 2, second->pixelHeight() / 2), before);
}

TEST(NamedImages, MissingOrUnsafeNamesGiveNothing) {
    EXPECT_EQ(imageNamed("no_such_image"), nullptr);
    EXPECT_EQ(imageNamed(""), nullptr);
    // A name with path parts gives null, although keypad_0 by itself is known artwork.
    EXPECT_EQ(imageNamed("../images/keypad_0"), nullptr);
}

}  // namespace
}  // namespace lumoro
