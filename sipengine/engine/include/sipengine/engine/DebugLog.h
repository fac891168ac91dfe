#pragma once
// The engine's diagnostic lines, prefixed "pjsiplib: ". Once the writer
// thread runs, a line is copied into a ring of 20 buffers of 4000 bytes and
// printed by the writer, so SIP and media threads never wait on output; a
// writer that falls a full lap behind loses the lapped lines.

#include <cstdio>

namespace lumoro {

class BufferPool;

inline constexpr int kTraceFormatBytes = 3900;
inline constexpr int kLogBufferBytes = 4000;
inline constexpr int kLogBufferCount = 20;

int printfTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printTrace(const char* text);
void startLogWritterThread(BufferPool* pool);
void stopLogWritterThread();
int log_writter_thread_running();

// Where printed lines go (standard output unless changed; tests point it at a file).
// Once it returns, no line is written to the previous output any more.
void setTraceOutput(FILE* output);
// Waits until the writer has printed every pending line (at most `seconds`).
bool drainTrace(double seconds);

}  // namespace lumoro
