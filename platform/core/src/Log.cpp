/*
 * Sends log lines to stderr through spdlog and to every open Capture. writef() and vwritef()
 * format the text and pass it to write(), which repairs its UTF-8, collects the live captures
 * under the registry lock and then appends to each under that capture's own lock. The console
 * threshold applies to stderr only; captures get lines of every level. The registry is made on
 * first use and never destroyed.
 */
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat::log {

// Owned by its Capture; the registry holds weak pointers and write() a strong one while it
// appends, so a capture may end in the middle of a write.
struct Capture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<Capture::State>> captures;
    std::shared_ptr<spdlog::logger> console;
    Level threshold = Level::Info;
    // Read without the lock by vwritef, to skip formatting lines nobody keeps.
    std::atomic<Level> quickThreshold{Level::Info};
    std::atomic<int> captureCount{0};

    Registry() {
        console = spdlog::stderr_color_mt("lumoro");
        console->set_pattern("%Y-%m-%d %H:%M:%S.%e %^%l%$ [%t] %v");
        // spdlog lets every level through here, so that threshold alone decides.
        console->set_level(spdlog::level::trace);
        if (const char* env = std::getenv("LUMORO_LOG_LEVEL")) {
            // Other names, "info" included, leave the level at Info.
            std::string name = env;
            if (name == "trace") threshold = Level::Trace;
            else if (name == "debug") threshold = Level::Debug;
            else if (name == "warn") threshold = Level::Warn;
            else if (name == "error") threshold = Level::Error;
        }
        quickThreshold = threshold;
    }
};

Registry& registry() {
    static Registry* instance = new Registry();  // lives until exit, used from any thread
    return *instance;
}

spdlog::level::level_enum toSpd(Level level) {
    switch (level) {
        case Level::Trace: return spdlog::level::trace;
        case Level::Debug: return spdlog::level::debug;
        case Level::Info: return spdlog::level::info;
        case Level::Warn: return spdlog::level::warn;
        case Level::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void write(Level level, std::string_view given) {
    // Lines carry outside text (peers' names, replies); the log stays UTF-8.
    const std::string text = utf8::valid(given);
    Registry& reg = registry();
    std::vector<std::shared_ptr<Capture::State>> sinks;
    bool toConsole;
    {
        std::lock_guard lock(reg.mutex);
        toConsole = level >= reg.threshold;
        for (auto& weak : reg.captures)
            if (auto state = weak.lock()) sinks.push_back(std::move(state));
    }
    for (auto& state : sinks) {
        std::lock_guard lock(state->mutex);
        state->lines.emplace_back(text);
    }
    // Passed as an argument, since braces in the text would be read as placeholders in a format
    // string.
    if (toConsole) reg.console->log(toSpd(level), "{}", text);
}

void vwritef(Level level, const char* format, va_list args) {
    // Below the console level and with no capture listening the line goes
    // nowhere: skip formatting it (debug lines are many on busy paths).
    Registry& reg = registry();
    // With the level at Warn and no capture, an Info line stops here; with a capture open it is
    // formatted, and write() keeps it off the console. Relaxed reads are enough for a shortcut,
    // though a line racing with a level change or a new capture may go by the old value.
    if (level < reg.quickThreshold.load(std::memory_order_relaxed) &&
        reg.captureCount.load(std::memory_order_relaxed) == 0)
        return;
    // Most lines fit the buffer and are formatted once.
    char line[1024];
    // One pass uses up a va_list; the copy leaves args for the second pass that a long line needs.
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(line, sizeof line, format, copy);
    va_end(copy);
    if (needed < 0) {
        write(level, format);
        return;
    }
    // needed leaves out the terminating null: 1023 characters still fit, 1024 take the second
    // pass.
    if (size_t(needed) < sizeof line) {
        write(level, std::string_view(line, size_t(needed)));
        return;
    }
    std::string text(static_cast<size_t>(needed), '\0');
    // The extra one lets vsnprintf put its null on the string's own terminator; without it the
    // last character would be lost.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    write(level, text);
}

void writef(Level level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vwritef(level, format, args);
    va_end(args);
}

void setLevel(Level level) {
    std::lock_guard lock(registry().mutex);
    registry().threshold = level;
    // Both copies change under the lock, else vwritef would skip by one level and write() filter
    // by another.
    registry().quickThreshold = level;
}

Level level() {
    std::lock_guard lock(registry().mutex);
    return registry().threshold;
}

Capture::Capture() : state_(std::make_shared<State>()) {
    std::lock_guard lock(registry().mutex);
    registry().captures.push_back(state_);
    ++registry().captureCount;
}

Capture::~Capture() {
    std::lock_guard lock(registry().mutex);
    auto& list = registry().captures;
    // Entries whose state is already gone are swept out along with this one.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::weak_ptr<State>& weak) {
                                  auto locked = weak.lock();
                                  return !locked || locked == state_;
                              }),
               list.end());
    --registry().captureCount;
}

std::vector<std::string> Capture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

bool Capture::contains(std::string_view fragment) const { return count(fragment) > 0; }

// Counts lines, not occurrences: a line "aa aa" counts once for "aa". An empty fragment matches
// every line.
size_t Capture::count(std::string_view fragment) const {
    std::lock_guard lock(state_->mutex);
    return static_cast<size_t>(std::count_if(state_->lines.begin(), state_->lines.end(), [&](const std::string& line) {
        return line.find(fragment) != std::string::npos;
    }));
}

std::string Capture::joined() const {
    std::lock_guard lock(state_->mutex);
    std::string all;
    // The last line gets its newline too, and a capture without lines gives an empty string.
    for (auto& line : state_->lines) {
        all += line;
        all += '\n';
    }
    return all;
}

void Capture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace plat::log
