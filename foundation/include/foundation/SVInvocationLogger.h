#pragma once
// A diagnostic wrapper in front of an object: every operation called through
// it is logged ("<function> [Line <n>] InvocationLogger: <operation>") and
// then handed to the target, whose result the caller gets.
//
//     SVInvocationLogger<Player> logged(player);
//     logged.forward("play", &Player::play, 3);

#include <memory>
#include <string_view>
#include <utility>

#include "platform/core/Log.h"

namespace lumoro {

template <class T>
class SVInvocationLogger {
public:
    explicit SVInvocationLogger(std::shared_ptr<T> target) : target_(std::move(target)) {}

    template <class Method, class... Args>
    decltype(auto) forward(std::string_view operation, Method method, Args&&... args) {
        LUM_LOG_RAW(plat::log::Level::Info, "%s [Line %d] InvocationLogger: %.*s", __func__, __LINE__,
                    static_cast<int>(operation.size()), operation.data());
        return ((*target_).*method)(std::forward<Args>(args)...);
    }

    const std::shared_ptr<T>& target() const { return target_; }
    void setTarget(std::shared_ptr<T> target) { target_ = std::move(target); }

private:
    std::shared_ptr<T> target_;
};

}  // namespace lumoro
