// Posts kept in order per key: one under way at a time, the next started by
// the last one's done, other keys not held up, a repeated done counted once,
// and a done that comes after the sequencer is gone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/OrderedPosts.h"

namespace {

using lumoro::OrderedPosts;

TEST(OrderedPosts, OnePostAKeyAtATimeInTheOrderAskedOtherKeysNotHeldUp) {
    OrderedPosts posts;
    std::vector<std::string> started;
    std::vector<OrderedPosts::Done> dones;
    auto post = [&](const std::string& key, const std::string& name) {
        posts.post(key, [&, name](OrderedPosts::Done done) {
            started.push_back(name);
            dones.push_back(std::move(done));
        });
    };
    post("bob", "one");
    post("bob", "two");
    post("carol", "elsewhere");
    post("bob", "three");
    EXPECT_EQ(started, (std::vector<std::string>{"one", "elsewhere"}));
    EXPECT_EQ(posts.pending("bob"), 3u);

    dones[0]();
    dones[0]();  // once only: "three" waits for "two"
    EXPECT_EQ(started, (std::vector<std::string>{"one", "elsewhere", "two"}));
    dones[2]();
    EXPECT_EQ(started, (std::vector<std::string>{"one", "elsewhere", "two", "three"}));
    dones[3]();
    dones[1]();
    EXPECT_EQ(posts.pending("bob"), 0u);
    EXPECT_EQ(posts.pending("carol"), 0u);

    // A post done at once lets the next start at once.
    posts.post("bob", [&](OrderedPosts::Done done) {
        started.push_back("four");
        done();
    });
    post("bob", "five");
    EXPECT_EQ(started.back(), "five");
}

TEST(OrderedPosts, ADoneAfterTheSequencerIsGoneDoesNothing) {
    OrderedPosts::Done late;
    {
        OrderedPosts posts;
        posts.post("bob", [&](OrderedPosts::Done done) { late = std::move(done); });
        posts.post("bob", [](OrderedPosts::Done) { ADD_FAILURE() << "started after its sequencer went"; });
    }
    ASSERT_TRUE(late);
    late();
}

}  // namespace
