#pragma once
// The engine's debug log caught in a temporary file for the length of a
// test step: `text()` drains the log writer and reads what came so far.

#include <cstdio>
#include <string>

#include "sipengine/engine/DebugLog.h"

namespace enginetest {

class TraceCapture {
public:
    TraceCapture() : file_(std::tmpfile()) { lumoro::setTraceOutput(file_); }
    ~TraceCapture()
    {
        lumoro::setTraceOutput(nullptr);
        if (file_) std::fclose(file_);
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::string text()
    {
        lumoro::drainTrace(2);
        std::string out;
        if (!file_) return out;
        std::fflush(file_);
        std::rewind(file_);
        char buffer[4096];
        while (size_t got = std::fread(buffer, 1, sizeof buffer, file_)) out.append(buffer, got);
        std::fseek(file_, 0, SEEK_END);
        return out;
    }

private:
    FILE* file_;
};

}  // namespace enginetest
