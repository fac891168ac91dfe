#pragma once
// Posts that must reach a peer in the order they were asked for: one at a
// time per key (a conversation), each started once the one before it under
// the same key has called its `done`. Posts under other keys do not wait.
// Any thread; a post starts on the thread that asked for it or on the one
// that finished the post before it. A `done` called again, or after the
// sequencer is gone, does nothing.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace lumoro {

class OrderedPosts {
public:
    using Done = std::function<void()>;
    using Post = std::function<void(Done done)>;

    OrderedPosts();
    ~OrderedPosts();
    OrderedPosts(const OrderedPosts&) = delete;
    OrderedPosts& operator=(const OrderedPosts&) = delete;

    void post(const std::string& key, Post post);
    // The posts under that key not yet done, the one under way included.
    size_t pending(const std::string& key) const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace lumoro
