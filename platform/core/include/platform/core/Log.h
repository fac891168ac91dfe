#pragma once
// Levelled logging for the whole application. Lines go to the console
// through spdlog. Application code keeps the line forms the system has always
// used ("ERROR <function> [Line <n>] <text>"), which the LUM_LOG_* macros build.

#include <cstdarg>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace plat::log {

enum class Level { Trace, Debug, Info, Warn, Error };

void write(Level level, std::string_view text);
void writef(Level level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void vwritef(Level level, const char* format, va_list args);

// Lowest level that reaches the console (default Info; LUMORO_LOG_LEVEL=debug etc.).
void setLevel(Level level);
Level level();

// Collects every line written while it lives, whatever the console level, so
// tests can assert on the exact texts the application logs.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view fragment) const;
    size_t count(std::string_view fragment) const;
    std::string joined() const;
    void clear();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace plat::log

#define LUM_LOG_AT(lvl, tag, fmt, ...) \
    ::plat::log::writef(lvl, tag " %s [Line %d] " fmt, __func__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define LUM_LOG_ERROR(fmt, ...) LUM_LOG_AT(::plat::log::Level::Error, "ERROR", fmt __VA_OPT__(, ) __VA_ARGS__)
#define LUM_LOG_WARN(fmt, ...) LUM_LOG_AT(::plat::log::Level::Warn, "WARN", fmt __VA_OPT__(, ) __VA_ARGS__)
#define LUM_LOG_INFO(fmt, ...) LUM_LOG_AT(::plat::log::Level::Info, "INFO", fmt __VA_OPT__(, ) __VA_ARGS__)
#define LUM_LOG_DEBUG(fmt, ...) LUM_LOG_AT(::plat::log::Level::Debug, "DEBUG", fmt __VA_OPT__(, ) __VA_ARGS__)
// A line written exactly as given, for texts the system defines whole.
#define LUM_LOG_RAW(lvl, fmt, ...) ::plat::log::writef(lvl, fmt __VA_OPT__(, ) __VA_ARGS__)
