/*
 * Runs posts that share a key strictly one after another, while different keys do not wait for
 * each other. post() queues the work and starts it if the key was idle; the callback given to each
 * post leads to finished(), which drops the front and starts the next. One mutex guards all queues
 * and is released before a post runs.
 */
#include "foundation/OrderedPosts.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>

namespace lumoro {

struct OrderedPosts::State {
    std::mutex mutex;
    // A key is present only while it has posts. The front one is running or about to run, and
    // stays queued until it reports back.
    std::map<std::string, std::deque<Post>> queues;
};

namespace {

void runFront(const std::shared_ptr<OrderedPosts::State>& state, const std::string& key);

void finished(const std::weak_ptr<OrderedPosts::State>& weak, const std::string& key) {
    auto state = weak.lock();
    if (!state) return;
    bool more = false;
    {
        std::lock_guard lock(state->mutex);
        auto queue = state->queues.find(key);
        if (queue == state->queues.end()) return;
        queue->second.pop_front();
        more = !queue->second.empty();
        if (!more) state->queues.erase(queue);
    }
    if (more) runFront(state, key);
}

void runFront(const std::shared_ptr<OrderedPosts::State>& state, const std::string& key) {
    OrderedPosts::Post front;
    {
        std::lock_guard lock(state->mutex);
        auto queue = state->queues.find(key);
        if (queue == state->queues.end() || queue->second.empty()) return;
        // Copied, since the queued entry marks the key as busy.
        front = queue->second.front();
    }
    // A second call of the same callback must not pop the post that follows.
    auto once = std::make_shared<std::atomic<bool>>(false);
    // A callback called after the state is gone does nothing.
    std::weak_ptr<OrderedPosts::State> weak = state;
    front([weak, key, once] {
        if (!once->exchange(true)) finished(weak, key);
    });
}

}  // namespace

OrderedPosts::OrderedPosts() : state_(std::make_shared<State>()) {}
OrderedPosts::~OrderedPosts() = default;

void OrderedPosts::post(const std::string& key, Post post) {
    bool first = false;
    {
        std::lock_guard lock(state_->mutex);
        auto& queue = state_->queues[key];
        first = queue.empty();
        queue.push_back(std::move(post));
    }
    if (first) runFront(state_, key);
}

size_t OrderedPosts::pending(const std::string& key) const {
    std::lock_guard lock(state_->mutex);
    auto queue = state_->queues.find(key);
    return queue == state_->queues.end() ? 0 : queue->second.size();
}

}  // namespace lumoro
