#pragma once
// A stream layer that knows when nothing is being written through it, for
// the WebSocket under it: bytes of our own (a close frame) may go out
// between Beast's writes without breaking one. Once our close frame is out,
// the one Beast sends in answer to the server's is taken as written and not
// sent: a second close frame would come after the server's TLS close and
// spoil its ending. Every handler runs on the one push I/O thread, so plain
// members are enough.

#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <boost/system/error_code.hpp>
#include <cstddef>
#include <functional>
#include <utility>

namespace lumoro {

template <class NextLayer>
class CountedWriteStream {
public:
    using next_layer_type = NextLayer;
    using executor_type = typename NextLayer::executor_type;

    template <class... Args>
    explicit CountedWriteStream(Args&&... args) : next_(std::forward<Args>(args)...) {}

    executor_type get_executor() noexcept { return next_.get_executor(); }
    NextLayer& next_layer() noexcept { return next_; }
    const NextLayer& next_layer() const noexcept { return next_; }

    // Called once, as soon as no write is under way (at once when none is).
    void whenNotWriting(std::function<void()> work) {
        if (writes_ == 0) return work();
        whenIdle_ = std::move(work);
    }

    template <class Buffers, class Handler>
    void async_read_some(const Buffers& buffers, Handler&& handler) {
        next_.async_read_some(buffers, std::forward<Handler>(handler));
    }

    // From now on close frames that Beast writes are not sent.
    void holdBackCloseFrames() { holdsBackCloseFrames_ = true; }

    template <class Buffers, class Handler>
    void async_write_some(const Buffers& buffers, Handler&& handler) {
        if (holdsBackCloseFrames_ && beginsACloseFrame(buffers)) {
            const std::size_t size = boost::asio::buffer_size(buffers);
            boost::asio::post(next_.get_executor(), [handler = std::forward<Handler>(handler), size]() mutable {
                std::move(handler)(boost::system::error_code(), size);
            });
            return;
        }
        ++writes_;
        next_.async_write_some(buffers, [this, handler = std::forward<Handler>(handler)](
                                            const boost::system::error_code& error, std::size_t written) mutable {
            --writes_;
            std::move(handler)(error, written);
            // The handler may have begun the next part of the same frame.
            if (writes_ == 0 && whenIdle_) std::exchange(whenIdle_, nullptr)();
        });
    }

    friend void teardown(boost::beast::role_type role, CountedWriteStream& stream, boost::system::error_code& error) {
        using boost::beast::websocket::teardown;
        teardown(role, stream.next_, error);
    }

    template <class Handler>
    friend void async_teardown(boost::beast::role_type role, CountedWriteStream& stream, Handler&& handler) {
        using boost::beast::websocket::async_teardown;
        async_teardown(role, stream.next_, std::forward<Handler>(handler));
    }

private:
    template <class Buffers>
    static bool beginsACloseFrame(const Buffers& buffers) {
        for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers); ++it) {
            const boost::asio::const_buffer part(*it);
            if (part.size() == 0) continue;
            return (*static_cast<const unsigned char*>(part.data()) & 0x0F) == 0x08;
        }
        return false;
    }

    NextLayer next_;
    bool holdsBackCloseFrames_ = false;
    int writes_ = 0;
    std::function<void()> whenIdle_;
};

}  // namespace lumoro
