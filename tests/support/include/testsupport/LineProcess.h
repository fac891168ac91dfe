#pragma once
// A program of ours as a test peer that talks in lines: commands go to its
// standard input, every line of its standard output is kept (read on a
// thread of its own), its standard error goes to a file. It runs in its own
// process group with the environment given (on top of ours) and is ended
// when the object goes, even after a failed test.

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace testsupport {

class LineProcess {
public:
    LineProcess();
    ~LineProcess();
    LineProcess(const LineProcess&) = delete;
    LineProcess& operator=(const LineProcess&) = delete;

    bool start(const std::string& program, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment = {});
    bool send(const std::string& line);
    // The first kept line (from `from` on) that satisfies `match`; empty after `seconds`.
    std::string waitForLine(const std::function<bool(const std::string&)>& match, double seconds, size_t from = 0);
    std::vector<std::string> lines() const;
    // Closes its input, waits up to `seconds`, then kills it.
    void stop(double seconds = 10);
    bool running() const { return pid_ > 0; }
    std::string errorOutput() const;

private:
    void readLoop(int fd);

    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int input_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> lines_;
};

}  // namespace testsupport
