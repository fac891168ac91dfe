#include "sipengine/media/CodecRegistry.h"

#include <algorithm>
#include <cctype>

#include "sipengine/media/OpusCodec.h"

namespace lumoro::media {
namespace {

std::string codecId(const CodecInfo& info)
{
    return info.encodingName + "/" + std::to_string(info.clockRate) + "/" + std::to_string(info.channels);
}

bool startsWithIgnoreCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool sameCodec(const CodecInfo& a, const CodecInfo& b)
{
    return equalsIgnoreCase(a.encodingName, b.encodingName) && a.clockRate == b.clockRate && a.channels == b.channels;
}

}  // namespace

std::unique_ptr<CodecRegistry> CodecRegistry::withBuiltins()
{
    auto registry = std::make_unique<CodecRegistry>();
    // Registration order is the tie-break among equal priorities.
    registry->addFactory(makeSpeexFactory());
    registry->addFactory(makeGsmFactory());
    registry->addFactory(makeG711Factory());
    registry->addFactory(makeG722Factory());
    registry->addFactory(makeOpusFactory());
    return registry;
}

void CodecRegistry::addFactory(std::shared_ptr<CodecFactory> factory)
{
    if (!factory) return;
    std::lock_guard lock(mutex_);
    for (const auto& info : factory->enumerate()) {
        entries_.push_back({factory, RegisteredCodec{codecId(info), info, 128}});
    }
}

void CodecRegistry::removeFactory(const std::shared_ptr<CodecFactory>& factory)
{
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.factory == factory; });
}

int CodecRegistry::setPriority(const std::string& idPrefix, int priority)
{
    std::lock_guard lock(mutex_);
    int changed = 0;
    for (auto& entry : entries_) {
        if (startsWithIgnoreCase(entry.codec.id, idPrefix)) {
            entry.codec.priority = std::clamp(priority, 0, 255);
            ++changed;
        }
    }
    return changed;
}

std::vector<RegisteredCodec> CodecRegistry::allCodecs() const
{
    std::lock_guard lock(mutex_);
    std::vector<RegisteredCodec> out;
    for (const auto& entry : entries_) out.push_back(entry.codec);
    return out;
}

std::vector<RegisteredCodec> CodecRegistry::enabledCodecs() const
{
    auto codecs = allCodecs();
    std::erase_if(codecs, [](const RegisteredCodec& c) { return c.priority == 0; });
    std::stable_sort(codecs.begin(), codecs.end(),
                     [](const RegisteredCodec& a, const RegisteredCodec& b) { return a.priority > b.priority; });
    return codecs;
}

std::shared_ptr<CodecFactory> CodecRegistry::factoryFor(const CodecInfo& info) const
{
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_) {
        if (sameCodec(entry.codec.info, info) && entry.factory->testAlloc(info) == kSuccess) return entry.factory;
    }
    return nullptr;
}

std::unique_ptr<AudioCodec> CodecRegistry::create(const CodecInfo& info, int* status) const
{
    auto factory = factoryFor(info);
    if (!factory) {
        if (status) *status = kCodecUnsupported;
        return nullptr;
    }
    if (status) *status = kSuccess;
    return factory->allocate(info);
}

CodecParams CodecRegistry::defaultParams(const CodecInfo& info) const
{
    auto factory = factoryFor(info);
    if (!factory) { CodecParams params; params.info = info; return params; }
    return factory->defaultParams(info);
}

}  // namespace lumoro::media
