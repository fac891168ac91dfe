#pragma once
// One running copy of the application per user: the first copy listens on a
// local socket in the user's runtime folder ($XDG_RUNTIME_DIR, else a 0700
// folder of the user's under the temporary folder); a later copy hands its
// message (a link, or nothing) to it and exits.
//
// Only a peer of the same user is heard (its credentials are checked), a
// message longer than kMaxMessage is dropped with a log line, and a socket
// left behind by a copy that is gone is removed, so the next copy starts
// normally.

#include <functional>
#include <memory>
#include <string>

namespace plat {

class SingleInstance {
public:
    static constexpr size_t kMaxMessage = 8192;
    using Handler = std::function<void(const std::string& message)>;

    // `name` names the socket file ("<name>.socket").
    explicit SingleInstance(std::string name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Hands `message` to the running copy; true once that copy took it.
    // False when no copy answers within the time-out (none runs, or it hangs).
    bool sendToRunning(const std::string& message, double timeoutSeconds = 3.0);
    // The same to the copy listening on `socketPath` (one of another runtime folder).
    static bool sendTo(const std::string& socketPath, const std::string& message, double timeoutSeconds = 3.0);

    // Becomes the running copy. Each message received runs `handler` on the
    // main queue. False (logged) when the socket cannot be had, for example
    // because another copy answers on it.
    bool listen(Handler handler);
    // Stops listening and removes the socket. Safe to call more than once.
    void stop();
    bool isListening() const;

    const std::string& socketPath() const { return path_; }

    // The folder the socket lives in.
    static std::string runtimeFolder();

    struct Impl;

private:
    std::string path_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
