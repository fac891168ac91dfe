#include "videoengine/FrameSizeTable.h"

#include <array>
#include <mutex>

namespace lumoro::videoengine {
namespace {

struct Entry {
    uint32_t size;
    int width;
    int height;
};

constexpr Entry kTable[] = {
    {28800, 160, 120},    {30720, 160, 128},    {86400, 320, 180},    {92160, 320, 192},    {115200, 320, 240},
    {230400, 480, 320},   {337920, 640, 352},   {345600, 640, 360},   {3686400, 640, 360},  {353280, 640, 368},
    {460800, 640, 480},   {516096, 768, 448},   {608256, 704, 576},   {760320, 960, 528},   {777600, 960, 540},
    {8294400, 960, 540},  {783360, 960, 544},   {884736, 1024, 576},  {1382400, 1280, 720}, {1843200, 1280, 960},
    {4915200, 1280, 960}, {1990656, 1536, 864}, {2005401, 1536, 870}, {3110400, 1920, 1080},
    {3123360, 1928, 1080}, {3133440, 1920, 1088}, {8355840, 1920, 1088},
};

constexpr size_t kMaxSpecial = 16;

struct Specials {
    std::mutex lock;
    std::array<SpecialSize, kMaxSpecial> entries{};
    size_t count = 0;
};

Specials& specials()
{
    static Specials s;
    return s;
}

int evenHeight(uint32_t size, uint32_t perRow) { return int(size / perRow) & ~1; }

}  // namespace

void get_video_width_height_from_yuvsize(uint32_t size, int* width, int* height)
{
    int w = 0, h = 0;
    for (const Entry& e : kTable) {
        if (e.size == size) {
            w = e.width;
            h = e.height;
            break;
        }
    }
    if (w == 0) {
        if (size >= 288001 && size <= 460800) w = 640, h = evenHeight(size, 960);
        else if (size >= 72001 && size <= 115200) w = 320, h = evenHeight(size, 480);
        else if (size >= 1152001 && size <= 1382400) w = 1280, h = evenHeight(size, 1920);
    }
    if (w == 0) {
        Specials& s = specials();
        std::lock_guard guard(s.lock);
        for (size_t i = 0; i < s.count; ++i) {
            if (s.entries[i].size == size) {
                w = s.entries[i].width;
                h = s.entries[i].height;
                break;
            }
        }
    }
    if (width) *width = w;
    if (height) *height = h;
}

bool add_vid_special_size(const SpecialSize& entry)
{
    Specials& s = specials();
    std::lock_guard guard(s.lock);
    if (s.count == kMaxSpecial) return false;
    s.entries[s.count++] = entry;
    return true;
}

void clear_vid_special_sizes()
{
    Specials& s = specials();
    std::lock_guard guard(s.lock);
    s.count = 0;
}

}  // namespace lumoro::videoengine
