#pragma once
// Watches kamailio's log as it is written and notes when each "REQ INVITE"
// line appeared, so a benchmark can time the way to the proxy.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace benchconf {

// Counts "REQ INVITE" lines of kamailio's log as they are written, and notes when each appeared.
class InviteWatch {
public:
    explicit InviteWatch(std::filesystem::path log) : log_(std::move(log)) {
        thread_ = std::thread([this] { run(); });
    }
    ~InviteWatch() {
        stop_ = true;
        thread_.join();
    }
    std::optional<std::chrono::steady_clock::time_point> seen(size_t index) {
        std::lock_guard guard(mutex_);
        return index < times_.size() ? std::optional(times_[index]) : std::nullopt;
    }

private:
    void run() {
        std::ifstream in;
        std::string pending;
        std::streamoff offset = 0;
        while (!stop_) {
            in.open(log_);
            in.seekg(offset);
            std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            if (!chunk.empty()) {
                offset += static_cast<std::streamoff>(chunk.size());
                pending += chunk;
                auto now = std::chrono::steady_clock::now();
                size_t at;
                while ((at = pending.find("REQ INVITE")) != std::string::npos) {
                    std::lock_guard guard(mutex_);
                    times_.push_back(now);
                    pending.erase(0, at + 10);
                }
                if (pending.size() > 16) pending.erase(0, pending.size() - 16);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    std::filesystem::path log_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::chrono::steady_clock::time_point> times_;
};

}  // namespace benchconf
