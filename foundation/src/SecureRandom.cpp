/*
 * Supplies random bytes from the kernel and evenly spread numbers below a bound.
 * secureRandomBytes() tries getrandom() first and the device second, and ends the process when
 * both fail, so a caller never goes on with a partly filled buffer.
 */
#include "foundation/SecureRandom.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/core/Log.h"

namespace lumoro {
namespace {

// The device, for kernels without the system call.
bool readDevice(unsigned char* out, size_t size) {
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    while (size > 0) {
        ssize_t got = ::read(fd, out, size);
        if (got < 0 && errno == EINTR) continue;
        // An end of file counts as failure too, since the buffer is not yet full.
        if (got <= 0) {
            ::close(fd);
            return false;
        }
        out += got;
        size -= static_cast<size_t>(got);
    }
    ::close(fd);
    return true;
}

}  // namespace

void secureRandomBytes(void* buffer, size_t size) {
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        // The call may deliver fewer bytes than asked, so the loop advances and asks for the rest.
        ssize_t got = ::getrandom(out, size, 0);
        if (got > 0) {
            out += got;
            size -= static_cast<size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // Only the part still unfilled is read from the device.
        if (readDevice(out, size)) return;
        LUM_LOG_ERROR("no cryptographic random bytes can be had (errno %d); stopping", errno);
        std::abort();
    }
}

uint32_t secureRandomUInt32() {
    uint32_t value = 0;
    secureRandomBytes(&value, sizeof value);
    return value;
}

uint32_t secureRandomBelow(uint32_t bound) {
    // Also keeps a bound of 0 away from the modulo below.
    if (bound <= 1) return 0;
    // Draws at or above the largest multiple of `bound` would favour the low values.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    // For a bound of 10 the limit is 4294967290, so the six highest draws are repeated and each
    // digit stays equally likely.
    uint32_t value = secureRandomUInt32();
    while (value >= limit) value = secureRandomUInt32();
    return value % bound;
}

}  // namespace lumoro
