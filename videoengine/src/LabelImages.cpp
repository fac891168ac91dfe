/*
 * Draws label text into images and keeps them in one process-wide map, keyed by frame size and
 * text. Repeated requests share the same image, and a caller's shared_ptr stays valid after the
 * map is emptied.
 */
#include "videoengine/LabelImages.h"

#include <map>
#include <mutex>

namespace lumoro::videoengine {
namespace {

constexpr size_t kKeptLabels = 128;

std::mutex cacheLock;
std::map<std::string, std::shared_ptr<const TextImage>>& cache()
{
    static auto* kept = new std::map<std::string, std::shared_ptr<const TextImage>>();
    return *kept;
}

}  // namespace

LabelImages& LabelImages::shared()
{
    static LabelImages images;
    return images;
}

std::shared_ptr<const TextImage> LabelImages::image(const std::string& text, int frameWidth, int frameHeight)
{
    if (text.empty()) return nullptr;
    const std::string key = std::to_string(frameWidth) + "x" + std::to_string(frameHeight) + ":" + text;
    {
        std::lock_guard guard(cacheLock);
        if (auto found = cache().find(key); found != cache().end()) return found->second;
    }
    // Drawn without the lock, so two threads may draw the same label at once; the later one
    // replaces the kept entry.
    auto made = drawtext_init(frameWidth, frameHeight, kLabelColour, text, defaultLabelFont(), kLabelFontSize);
    std::lock_guard guard(cacheLock);
    // At 128 kept labels the whole map is dropped, not just the oldest entry.
    if (cache().size() >= kKeptLabels) cache().clear();
    cache()[key] = made;
    return made;
}

void LabelImages::clear()
{
    std::lock_guard guard(cacheLock);
    cache().clear();
}

}  // namespace lumoro::videoengine
