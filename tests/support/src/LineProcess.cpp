/*
 * Runs a program and talks with it line by line. send() writes to its standard input, while a
 * reader thread splits what arrives from the inherited descriptor into lines_. The reader and the
 * callers share lines_ under mutex_, and arrived_ wakes those in waitForLine(). stop() closes the
 * input first, then ends the process, and joins the reader last.
 */
#include "testsupport/LineProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

namespace testsupport {

LineProcess::~LineProcess() { stop(5); }

bool LineProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment)
{
    if (running()) return false;
    int toChild[2], fromChild[2];
    // Close-on-exec keeps the pipe ends out of other children. A stray copy of the write end in
    // one of them would hold the pipe open and the reader would not see its end.
    if (::pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return false;
    }
    ProcessSpec spec;
    spec.argv = {program};
    spec.argv.insert(spec.argv.end(), arguments.begin(), arguments.end());
    spec.environment = environment;
    spec.logFile = folder_ / "peer.log";
    spec.standardInput = toChild[0];
    spec.inheritedFd = fromChild[1];
    // The child's two ends are closed here whether or not the start worked: as long as this
    // process held fromChild[1], the reader would wait for ever.
    const bool started = process_.start(spec, error_);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (!started) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        return false;
    }
    input_ = toChild[1];
    {
        // Lines of an earlier run go before the new reader starts, so indexes count from 0 again.
        std::lock_guard lock(mutex_);
        lines_.clear();
    }
    reader_ = std::thread([this, fd = fromChild[0]] { readLoop(fd); });
    return true;
}

// Owns the descriptor and closes it at the end. Text after the last newline is not delivered.
void LineProcess::readLoop(int fd)
{
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        pending.append(buffer, size_t(got));
        size_t end;
        // One read may bring several lines or a piece of one: "a\nb" delivers "a" and keeps "b"
        // for the next read.
        while ((end = pending.find('\n')) != std::string::npos) {
            {
                std::lock_guard lock(mutex_);
                lines_.push_back(pending.substr(0, end));
            }
            arrived_.notify_all();
            pending.erase(0, end + 1);
        }
    }
    ::close(fd);
}

bool LineProcess::send(const std::string& line)
{
    if (input_ < 0) return false;
    const std::string text = line + "\n";
    size_t done = 0;
    // write() may take only part of the text, so the loop goes on from where it stopped.
    while (done < text.size()) {
        const ssize_t wrote = ::write(input_, text.data() + done, text.size() - done);
        if (wrote <= 0) return false;
        done += size_t(wrote);
    }
    return true;
}

// Passing an earlier lines().size() as from skips what was there before. The result is empty on
// timeout. match runs with mutex_ held, so it must not call lines().
std::string LineProcess::waitForLine(const std::function<bool(const std::string&)>& match, double seconds,
                                     size_t from)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::unique_lock lock(mutex_);
    size_t next = from;
    for (;;) {
        for (; next < lines_.size(); ++next) {
            if (match(lines_[next])) return lines_[next];
        }
        // A line that came in just at the deadline is still looked at: the wait gives up only when
        // nothing unread is left.
        if (arrived_.wait_until(lock, deadline) == std::cv_status::timeout && next >= lines_.size()) return {};
    }
}

std::vector<std::string> LineProcess::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

void LineProcess::stop(double seconds)
{
    if (input_ >= 0) {
        ::close(input_);  // the program's signal to end by itself
        input_ = -1;
        process_.waitForExit(seconds);
    }
    process_.stop();
    // The reader ends when the last write end of its pipe closes, so the join has to follow the
    // end of the process.
    if (reader_.joinable()) reader_.join();
}

}  // namespace testsupport
