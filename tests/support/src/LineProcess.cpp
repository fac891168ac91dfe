#include "testsupport/LineProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testsupport {

LineProcess::LineProcess()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lumoro-peer-XXXXXX").string();
    if (::mkdtemp(pattern.data())) folder_ = pattern;
}

LineProcess::~LineProcess()
{
    stop(5);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

bool LineProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& environment)
{
    if (running() || folder_.empty()) return false;
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return false;
    }
    const std::string errors = (folder_ / "stderr.txt").string();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setpgid(0, 0);
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(toChild[0], STDIN_FILENO);
        ::dup2(fromChild[1], STDOUT_FILENO);
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDERR_FILENO);
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        ::execvp(program.c_str(), args.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (pid_ < 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        return false;
    }
    ::setpgid(pid_, pid_);
    input_ = toChild[1];
    reader_ = std::thread([this, fd = fromChild[0]] { readLoop(fd); });
    return true;
}

void LineProcess::readLoop(int fd)
{
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        pending.append(buffer, size_t(got));
        size_t end;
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
    return ::write(input_, text.data(), text.size()) == ssize_t(text.size());
}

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
        ::close(input_);
        input_ = -1;
    }
    if (pid_ > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) != pid_) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(-pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
    }
    if (reader_.joinable()) reader_.join();
}

std::string LineProcess::errorOutput() const
{
    std::ifstream in(folder_ / "stderr.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testsupport
