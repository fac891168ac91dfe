/*
 * Names the calling thread, cut to Linux's limit of 15 bytes.
 */
#include "platform/core/ThreadName.h"

#include <pthread.h>

namespace plat {
void setCurrentThreadName(const std::string& name) {
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}
}  // namespace plat
