/*
 * Plays Ogg Opus files by decoding them into a small ring of buffers that an AudioOutputUnit
 * drains as 48 kHz mono 16-bit sound. firstPlay opens the file and the unit and seeds the ring.
 * SVOpusAudioPlayerCallback copies from the ring, then posts the spent buffers to the player
 * queue, where fillBuffer decodes into them and puts them back. filledBuffersLock guards the ring
 * and the table of players, and audioPositionLock guards currentPcmOffset_. Where both are held,
 * filledBuffersLock is taken first.
 */
#include "media/voice/SVOpusAudioPlayerAU.h"

#include <opusfile.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "chat/engine/AudioSenderItem.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {

constexpr size_t kBufferSeconds10 = 4;  // 0.4 s
constexpr size_t kSmallestBuffer = 16384;
constexpr size_t kLargestBuffer = 327680;

// Each new player takes the next id, so a late callback with an old id finds no entry instead of
// some other player.
std::atomic<int> nextPlayerId{1};

// The render callback reaches its player only through this table.
std::map<int, std::weak_ptr<SVOpusAudioPlayerAU>>& activeAudioPlayers() {
    // Never destroyed, so a player that goes away during process exit can still erase its entry.
    static auto* players = new std::map<int, std::weak_ptr<SVOpusAudioPlayerAU>>();
    return *players;
}
std::mutex filledBuffersLock;

// Busy-waits, which suits audioPositionLock because it is held just long enough to copy one
// integer. Acquire on lock and release on unlock make the value written by one holder visible to
// the next.
class SpinLock {
public:
    void lock() {
        while (flag_.test_and_set(std::memory_order_acquire)) {
        }
    }
    void unlock() { flag_.clear(std::memory_order_release); }

private:
    std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};
SpinLock audioPositionLock;

}  // namespace

SVAudioBuffer* SVAudioBufferWithCapacity(size_t capacity) {
    auto* buffer = new SVAudioBuffer;
    buffer->capacity = capacity;
    buffer->data = static_cast<uint8_t*>(std::calloc(capacity, 1));
    return buffer;
}

// Accepts null, which lets disposeRing run over slots that are already empty.
void SVAudioBufferDispose(SVAudioBuffer* buffer) {
    if (!buffer) return;
    std::free(buffer->data);
    delete buffer;
}

bool SVOpusAudioPlayerAU::canPlayFile(const std::string& path) {
    int error = 0;
    OggOpusFile* file = op_test_file(path.c_str(), &error);
    if (!file) return false;
    // op_test_file only checks the start of the stream; op_test_open completes the opening. The
    // handle has to be freed whether or not that succeeds.
    const int opened = op_test_open(file);
    op_free(file);
    return opened == 0;
}

double SVOpusAudioPlayerAU::durationFile(const std::string& path) { return opusDuration(path); }

size_t SVOpusAudioPlayerAU::bufferByteSize() {
    // 48000 samples of 2 bytes for 0.4 s make 38400 bytes, which lies between the two limits and
    // is used as it is.
    const size_t bytes = 48000 * 2 * kBufferSeconds10 / 10;
    return std::max(kSmallestBuffer, std::min(kLargestBuffer, bytes));
}

std::shared_ptr<SVOpusAudioPlayerAU> SVOpusAudioPlayerAU::initWithPath(const std::string& path) {
    std::shared_ptr<SVOpusAudioPlayerAU> player(new SVOpusAudioPlayerAU());
    player->filePath_ = path;
    player->playerId_ = nextPlayerId++;
    player->isPaused_ = true;
    // The captured pointer keeps the player alive until the check has run. A file whose size
    // cannot be read counts as size 0, so missing and empty files take the same error path.
    _playerQueue().dispatchOnQueue([player] {
        std::error_code error;
        const auto size = std::filesystem::file_size(player->filePath_, error);
        player->fileSize_ = error ? 0 : int64_t(size);
        if (player->fileSize_ == 0) {
            LUM_LOG_ERROR("[SVOpusAudioPlayer#%p invalid file]", static_cast<void*>(player.get()));
            player->cleanupAndReportError();
        }
    });
    return player;
}

SVOpusAudioPlayerAU::~SVOpusAudioPlayerAU() { cleanup(); }

// Can run more than once, and from the destructor, so it takes what it needs out of the members
// and avoids shared_from_this. The table entry goes first: from then on the render callback finds
// no player and outputs silence.
void SVOpusAudioPlayerAU::cleanup() {
    {
        std::lock_guard lock(filledBuffersLock);
        activeAudioPlayers().erase(playerId_);
        // Freed under the lock because the render callback copies out of these buffers while
        // holding it.
        disposeRing();
    }
    OggOpusFile* file = opusFile_;
    opusFile_ = nullptr;
    // Shared ownership makes the lambda copyable and keeps the unit alive until it has been
    // stopped on the queue. The object itself may be gone by then, so the log gets only its
    // address as a number.
    std::shared_ptr<AudioOutputUnit> unit(std::move(audioUnit_));
    const void* address = this;
    if (unit || file) {
        _playerQueue().dispatchOnQueue([unit, file, address] {
            if (unit) {
                if (const int status = unit->stop(); status != 0)
                    LUM_LOG_ERROR("[SVOpusAudioPlayer#%lx AudioOutputUnitStop failed: %d]",
                                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)), status);
            }
            if (file) op_free(file);
        });
    }
    _endAudioSessionFinal();
}

void SVOpusAudioPlayerAU::disposeRing() {
    for (auto& slot : filledAudioBuffers_) {
        SVAudioBufferDispose(slot);
        slot = nullptr;
    }
    filledAudioBufferCount_ = 0;
    filledAudioBufferPosition_ = 0;
}

void SVOpusAudioPlayerAU::playFromPosition(double position) {
    auto self = std::static_pointer_cast<SVOpusAudioPlayerAU>(shared_from_this());
    _playerQueue().dispatchOnQueue([self, position] {
        // Play has an effect only while paused, which is also the state a new player starts in.
        // Without an output unit everything has to be opened; with one, resume is enough.
        if (!self->isPaused_) return;
        if (!self->audioUnit_) self->firstPlay(position);
        else self->resume(position);
    });
}

void SVOpusAudioPlayerAU::firstPlay(double position) {
    _beginAudioSession();
    isPaused_ = false;
    int error = 0;
    opusFile_ = op_open_file(filePath_.c_str(), &error);
    if (!opusFile_ || error != 0) {
        LUM_LOG_ERROR("[SVOpusAudioPlayer#%p op_open_file failed: %d]", static_cast<void*>(this), error);
        cleanupAndReportError();
        return;
    }
    isSeekable_ = op_seekable(opusFile_) != 0;
    totalPcmDuration_ = op_pcm_total(opusFile_, -1);
    // opusfile returns a negative code when the total is not available, as for a stream that
    // cannot seek.
    if (totalPcmDuration_ < 0) totalPcmDuration_ = 0;
    channels_ = op_channel_count(opusFile_, -1);

    audioUnit_ = AudioOutputUnit::make();
    int status = audioUnit_ ? audioUnit_->enableOutput() : -1;
    if (status != 0) {
        LUM_LOG_ERROR("[SVOpusAudioPlayer#%p AudioUnitSetProperty kAudioOutputUnitProperty_EnableIO failed: %d]",
                      static_cast<void*>(this), status);
        cleanupAndReportError();
        return;
    }
    // opusfile decodes at 48 kHz whatever rate the sound was recorded at, so every conversion
    // between seconds and samples here uses 48000.
    if ((status = audioUnit_->setStreamFormat(48000, 1, 16)) != 0) {
        LUM_LOG_ERROR("[SVOpusAudioPlayer#%p AudioUnitSetProperty kAudioUnitProperty_StreamFormat failed: %d]",
                      static_cast<void*>(this), status);
        cleanupAndReportError();
        return;
    }
    // The context is the player's id, never the player itself.
    void* context = reinterpret_cast<void*>(static_cast<intptr_t>(playerId_));
    if (audioUnit_->setRenderCallback(&SVOpusAudioPlayerCallback, context) != 0) {
        LUM_LOG_ERROR("[SVOpusAudioPlayer#%p AudioUnitSetProperty kAudioUnitProperty_SetRenderCallback failed]",
                      static_cast<void*>(this));
        cleanupAndReportError();
        return;
    }
    if ((status = audioUnit_->initialize()) != 0) {
        LUM_LOG_ERROR("[SVOpusAudioPlayer#%p AudioUnitInitialize failed: %d]", static_cast<void*>(this), status);
        cleanup();
        return;
    }
    {
        std::lock_guard lock(filledBuffersLock);
        // The entry must exist before the unit starts, or the first renders would find no player.
        // It converts to a weak pointer, so the table does not keep the player alive.
        activeAudioPlayers()[playerId_] = std::static_pointer_cast<SVOpusAudioPlayerAU>(shared_from_this());
        // Empty buffers: spent at the first render and filled at once.
        for (auto& slot : filledAudioBuffers_) slot = SVAudioBufferWithCapacity(bufferByteSize());
        filledAudioBufferCount_ = kBufferCount;
        filledAudioBufferPosition_ = 0;
    }
    finished_ = false;
    // Positions become samples at 48 kHz: 1.5 s is sample 72000. A negative position leaves the
    // file at its beginning.
    if (isSeekable_ && position >= 0) op_pcm_seek(opusFile_, ogg_int64_t(48000.0 * position));
    // Started last, because from here on the callback may run and needs the format, the table
    // entry and the ring in place.
    if ((status = audioUnit_->start()) != 0) {
        LUM_LOG_ERROR("[SVOpusAudioPlayer#%p AudioOutputUnitStart failed: %d]", static_cast<void*>(this), status);
        cleanupAndReportError();
    }
}

// The output unit was left running by pause, so only the file position and the ring have to
// change.
void SVOpusAudioPlayerAU::resume(double position) {
    _beginAudioSession();
    if (isSeekable_ && position >= 0 && opusFile_) {
        if (const int result = op_pcm_seek(opusFile_, ogg_int64_t(48000.0 * position)); result != 0)
            LUM_LOG_ERROR("[SVOpusAudioPlayer#%p op_pcm_seek failed: %d]", static_cast<void*>(this), result);
        const int64_t told = op_pcm_tell(opusFile_);
        audioPositionLock.lock();
        currentPcmOffset_ = told;
        audioPositionLock.unlock();
    }
    isPaused_ = false;
    finished_ = false;
    std::lock_guard lock(filledBuffersLock);
    // A size of 0 makes each buffer spent at the next render, which sends it back to fillBuffer
    // for fresh sound. Otherwise the old contents would be played out first.
    for (int i = 0; i < filledAudioBufferCount_; ++i) filledAudioBuffers_[size_t(i)]->size = 0;
    filledAudioBufferPosition_ = 0;
}

void SVOpusAudioPlayerAU::pause() {
    auto self = std::static_pointer_cast<SVOpusAudioPlayerAU>(shared_from_this());
    _playerQueue().dispatchOnQueue([self] {
        // The unit keeps running through a pause. fillBuffer now supplies silence, and blanking
        // the samples already in the ring makes the silence begin at the next render rather than
        // after the ring has drained.
        self->isPaused_ = true;
        audioPositionLock.lock();
        const int64_t offset = self->currentPcmOffset_;
        audioPositionLock.unlock();
        std::lock_guard lock(filledBuffersLock);
        for (int i = 0; i < self->filledAudioBufferCount_; ++i) {
            SVAudioBuffer* buffer = self->filledAudioBuffers_[size_t(i)];
            std::memset(buffer->data, 0, buffer->size);
            buffer->pcmOffset = offset;
        }
    });
}

void SVOpusAudioPlayerAU::stop() {
    auto self = std::static_pointer_cast<SVOpusAudioPlayerAU>(shared_from_this());
    _playerQueue().dispatchOnQueue([self] { self->cleanup(); });
}

double SVOpusAudioPlayerAU::currentPositionSync(bool synchronous) {
    auto read = [this] {
        audioPositionLock.lock();
        const int64_t offset = currentPcmOffset_;
        audioPositionLock.unlock();
        return double(float(offset) / 48000.0f);
    };
    if (!synchronous) return read();
    double position = 0;
    // Waits for the step to finish, as it writes to the local position by reference.
    _playerQueue().dispatchOnQueue([&] { position = read(); }, true);
    return position;
}

// Takes ownership of the buffer: it ends up in the ring, or is freed when the ring is already
// full.
void SVOpusAudioPlayerAU::appendToRing(SVAudioBuffer* buffer) {
    std::lock_guard lock(filledBuffersLock);
    if (filledAudioBufferCount_ >= kBufferCount) {
        SVAudioBufferDispose(buffer);
        return;
    }
    filledAudioBuffers_[size_t(filledAudioBufferCount_++)] = buffer;
}

// Returns the number of mono samples written, 0 at the end of the file, or a negative opusfile
// code.
long SVOpusAudioPlayerAU::decodeInto(int16_t* out, int samples) {
    if (channels_ <= 1) return op_read(opusFile_, out, samples, nullptr);
    // Other clients send stereo (or more): read it as stereo, mix it to mono.
    stereo_.resize(size_t(samples) * 2);
    // The size passed counts single values, but the result counts left and right pairs. Adding as
    // int keeps loud pairs from overflowing: 30000 and 30000 sum to 60000 and give 30000. On an
    // error the loop does not run and the code is passed on.
    const int read = op_read_stereo(opusFile_, stereo_.data(), samples * 2);
    for (int i = 0; i < read; ++i) out[i] = int16_t((int(stereo_[size_t(2 * i)]) + int(stereo_[size_t(2 * i + 1)])) / 2);
    return read;
}

// Runs on the player queue and owns the buffer it is given. It either puts the buffer back into
// the ring, with silence or decoded sound, or frees it once the file has ended.
void SVOpusAudioPlayerAU::fillBuffer(SVAudioBuffer* buffer) {
    if (!opusFile_) {
        std::memset(buffer->data, 0, buffer->capacity);
        buffer->size = buffer->capacity;
        buffer->pcmOffset = totalPcmDuration_;
        appendToRing(buffer);
        return;
    }
    const int64_t told = op_pcm_tell(opusFile_);
    buffer->pcmOffset = told > 0 ? told : 0;
    // Silence has to go round the ring during a pause, because fillBuffer is called only for spent
    // buffers: with an empty ring resume would have nothing to restart. The file is not read, so
    // its place is kept.
    if (isPaused_) {
        std::memset(buffer->data, 0, buffer->capacity);
        buffer->size = buffer->capacity;
        audioPositionLock.lock();
        buffer->pcmOffset = currentPcmOffset_;
        audioPositionLock.unlock();
        appendToRing(buffer);
        return;
    }
    if (finished_) {
        int count = 0;
        {
            std::lock_guard lock(filledBuffersLock);
            count = filledAudioBufferCount_;
        }
        SVAudioBufferDispose(buffer);
        // The end is reported only when the ring is empty, which means the last decoded samples
        // have been copied to the output.
        if (count == 0) _notifyFinished();
        return;
    }
    size_t offset = 0;
    bool ended = false;
    // One read returns no more than a packet, so it takes many to fill a buffer: with 20 ms
    // packets of 960 samples, 38400 bytes need 20 reads. offset counts bytes and read counts
    // samples.
    while (offset < buffer->capacity) {
        if (offset == 0) {
            // Taken before the first read, which moves the file on, so it names the first sample
            // in the buffer.
            const int64_t position = op_pcm_tell(opusFile_);
            buffer->pcmOffset = position > 0 ? position : 0;
        }
        const long read = decodeInto(reinterpret_cast<int16_t*>(buffer->data + offset),
                                     int((buffer->capacity - offset) / 2));
        // An error ends playback just as the end of the file does, and whatever was decoded before
        // it is still played. Even a buffer left at size 0 goes into the ring: the next render
        // returns it, and the finished_ branch then runs.
        if (read <= 0) {
            if (read < 0) LUM_LOG_ERROR("[SVOpusAudioPlayer#%p op_read failed: %ld]", static_cast<void*>(this), read);
            ended = true;
            break;
        }
        offset += size_t(read) * 2;
    }
    buffer->size = offset;
    if (ended) finished_ = true;
    appendToRing(buffer);
}

// Does no decoding, only copying, and fills with zeros whatever the ring cannot supply. An id with
// no living player yields silence.
int SVOpusAudioPlayerCallback(void* context, uint32_t*, const void*, uint32_t, uint32_t, AudioBufferList* list) {
    const int id = int(reinterpret_cast<intptr_t>(context));
    std::shared_ptr<SVOpusAudioPlayerAU> player;
    std::array<SVAudioBuffer*, SVOpusAudioPlayerAU::kBufferCount> spent{};
    int spentCount = 0;
    {
        std::lock_guard lock(filledBuffersLock);
        auto& players = activeAudioPlayers();
        if (auto found = players.find(id); found != players.end()) player = found->second.lock();
        if (!player) {
            for (uint32_t b = 0; b < list->count; ++b) std::memset(list->buffers[b].data, 0, list->buffers[b].byteSize);
        } else {
            for (uint32_t b = 0; b < list->count; ++b) {
                AudioBuffer& out = list->buffers[b];
                out.channels = 1;
                const size_t wanted = out.byteSize;
                size_t written = 0;
                auto* target = static_cast<uint8_t*>(out.data);
                while (player->filledAudioBufferCount_ > 0 && written < wanted) {
                    SVAudioBuffer* first = player->filledAudioBuffers_[0];
                    const size_t position = player->filledAudioBufferPosition_;
                    audioPositionLock.lock();
                    // Bytes are halved into samples: a buffer beginning at sample 96000 and read
                    // up to byte 960 gives 96480, or 2.01 s.
                    player->currentPcmOffset_ = first->pcmOffset + int64_t(position / 2);
                    audioPositionLock.unlock();
                    const size_t available = first->size > position ? first->size - position : 0;
                    const size_t n = std::min(available, wanted - written);
                    std::memcpy(target + written, first->data + position, n);
                    written += n;
                    // Data remains only when the request has been met, so the loop ends after
                    // saving the place.
                    if (position + n < first->size) {
                        player->filledAudioBufferPosition_ = position + n;
                        continue;
                    }
                    // Cannot overrun spent: the ring holds at most kBufferCount buffers and gains
                    // none while the lock is held.
                    spent[size_t(spentCount++)] = first;
                    for (int i = 1; i < SVOpusAudioPlayerAU::kBufferCount; ++i)
                        player->filledAudioBuffers_[size_t(i - 1)] = player->filledAudioBuffers_[size_t(i)];
                    player->filledAudioBuffers_[SVOpusAudioPlayerAU::kBufferCount - 1] = nullptr;
                    --player->filledAudioBufferCount_;
                    player->filledAudioBufferPosition_ = 0;
                }
                std::memset(target + written, 0, wanted - written);
            }
        }
    }
    if (player && spentCount > 0) {
        // Posted after the lock is released, since fillBuffer takes the same lock. The captured
        // pointer keeps the player alive until its buffers have been dealt with.
        SVAudioPlayer::_playerQueue().dispatchOnQueue([player, spent, spentCount] {
            for (int i = 0; i < spentCount; ++i) player->fillBuffer(spent[size_t(i)]);
        });
    }
    // `player` goes only now, with the lock released: its destruction takes the lock.
    return 0;
}

}  // namespace lumoro
