#pragma once
// A program of ours as a test peer that talks in lines: commands go to its
// standard input, every line it writes on its descriptor 3 is kept (read on
// a thread of its own); its standard output and error go to its log. A
// ChildProcess underneath: its own process group, stopped when the object
// goes, even after a failed test.
//
//   testsupport::LineProcess peer;
//   peer.start(program, {"alice"}, {"HOME=/tmp/x"});
//   peer.send("call\tbob");
//   peer.waitForLine([](const std::string& l) { return l == "READY"; }, 10);

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/Peer.h"

namespace testsupport {

class LineProcess : public Peer {
public:
    LineProcess() = default;
    ~LineProcess() override;

    // `environment`: "NAME=value" added to ours.
    bool start(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {});
    bool send(const std::string& line);
    // The first kept line (from `from` on) that satisfies `match`; empty after `seconds`.
    std::string waitForLine(const std::function<bool(const std::string&)>& match, double seconds, size_t from = 0);
    std::vector<std::string> lines() const;
    // Closes its input, gives it `seconds` to end by itself, then stops its group.
    void stop(double seconds = 10);

private:
    void readLoop(int fd);

    int input_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> lines_;
};

}  // namespace testsupport
