#pragma once
// The codecs this endpoint can negotiate, each with a priority (0 disables,
// higher first). Codec ids read "PCMA/8000/1" as in the engine's codec list.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sipengine/media/AudioCodec.h"

namespace lumoro::media {

struct RegisteredCodec {
    std::string id;
    CodecInfo info;
    int priority = 128;
};

class CodecRegistry {
public:
    // A registry with every built-in factory (G.711, Opus, Speex, GSM, G.722).
    static std::unique_ptr<CodecRegistry> withBuiltins();

    void addFactory(std::shared_ptr<CodecFactory> factory);
    void removeFactory(const std::shared_ptr<CodecFactory>& factory);
    // Matches ids by prefix, case-insensitively, as "opus" or "PCMA/8000".
    // Answers the number of codecs changed.
    int setPriority(const std::string& idPrefix, int priority);
    // Enabled codecs, highest priority first (ties keep registration order).
    std::vector<RegisteredCodec> enabledCodecs() const;
    std::vector<RegisteredCodec> allCodecs() const;
    // Finds the factory for a negotiated codec and makes an instance.
    std::unique_ptr<AudioCodec> create(const CodecInfo& info, int* status = nullptr) const;
    CodecParams defaultParams(const CodecInfo& info) const;
    std::shared_ptr<CodecFactory> factoryFor(const CodecInfo& info) const;

private:
    struct Entry {
        std::shared_ptr<CodecFactory> factory;
        RegisteredCodec codec;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

std::shared_ptr<CodecFactory> makeG711Factory();
std::shared_ptr<CodecFactory> makeSpeexFactory();
std::shared_ptr<CodecFactory> makeGsmFactory();
std::shared_ptr<CodecFactory> makeG722Factory();

}  // namespace lumoro::media
