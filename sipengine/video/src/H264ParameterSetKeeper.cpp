/*
 * Remembers SPS and PPS units by id, learnt from the stream or from a comma-separated base64 list,
 * and puts them in front of pictures that need them. The caller passes a buffer through learn and
 * hands the resulting UnitInfo to prepare with the same buffer. feedNext_ links the calls: clear
 * sets it, and it stays set until a buffer brings both kinds of set or prepare has added the
 * stored ones.
 */
#include "sipengine/video/H264ParameterSetKeeper.h"

extern "C" {
#include <libavutil/base64.h>
}

#include <string>

#include "sipengine/video/H264Nal.h"
#include "sipengine/video/H264ParameterSets.h"

namespace lumoro::video {
namespace {

constexpr uint32_t kMaxSpsId = 31;
constexpr uint32_t kMaxPpsId = 255;
// Far above any real parameter set: a peer cannot make us keep more.
constexpr size_t kMaxSetBytes = 4096;

// The id an SPS (after profile, constraints and level) or a PPS starts with; -1 when unreadable.
int64_t setId(std::span<const uint8_t> unit, size_t skipBytes, uint32_t maxId)
{
    // The header, the skipped bytes and at least one byte for the id must be present: 5 bytes for
    // an SPS, 2 for a PPS.
    if (unit.size() <= skipBytes + 1 || unit.size() > kMaxSetBytes) return -1;
    BitReader reader;
    if (!reader.load(unit.data() + 1, unit.size() - 1)) return -1;
    reader.get_bits(int(skipBytes * 8));
    const uint32_t id = reader.ue();
    return id <= maxId && reader.bitPosition <= reader.bitLength ? int64_t(id) : -1;
}

bool isSlice(uint8_t header)
{
    const uint8_t type = h264::nalType(header);
    return type >= h264::kSlice && type <= h264::kIdr;
}

// Visits the units of an Annex-B buffer up to its first slice, which is
// visited with the rest of the buffer: parameter sets come before the
// pictures' slices, so the slice data itself is never scanned.
template <class Visit>
void unitsUpToFirstSlice(std::span<const uint8_t> buffer, Visit visit)
{
    const uint8_t* b = buffer.data();
    const size_t n = buffer.size();
    bool inUnit = false;
    size_t start = 0;
    for (size_t i = 0; i + 3 <= n;) {
        if (b[i] != 0 || b[i + 1] != 0 || b[i + 2] != 1) {
            ++i;
            continue;
        }
        if (inUnit) {
            size_t end = i;
            while (end > start && b[end - 1] == 0) --end;  // a four-byte start code's zero, trailing zeros
            if (end > start) visit(buffer.subspan(start, end - start));
        }
        i += 3;
        start = i;
        inUnit = true;
        // start equals n when the buffer ends in a start code, so it is tested before the header
        // is read.
        if (start < n && isSlice(b[start])) {
            visit(buffer.subspan(start));
            return;
        }
    }
    if (inUnit && start < n) visit(buffer.subspan(start));
}

void appendAll(std::vector<uint8_t>& out, const std::map<uint32_t, std::vector<uint8_t>>& sets)
{
    for (const auto& [id, unit] : sets) h264::appendUnit(out, unit);
}

}  // namespace

// Takes one unit without its start code. A unit with the top header bit set, another type or an
// unreadable id is refused; an accepted one replaces the stored set with the same id.
bool H264ParameterSetKeeper::learnUnit(std::span<const uint8_t> unit)
{
    if (unit.empty() || (unit[0] & 0x80)) return false;
    const uint8_t type = h264::nalType(unit[0]);
    if (type != h264::kSps && type != h264::kPps) return false;
    const bool sps = type == h264::kSps;
    const int64_t id = sps ? setId(unit, 3, kMaxSpsId) : setId(unit, 0, kMaxPpsId);
    if (id < 0) return false;
    (sps ? sps_ : pps_)[uint32_t(id)].assign(unit.begin(), unit.end());
    return true;
}

// The result tells which kinds of unit the buffer contains, even if learnUnit refused one of them.
// keyPicture depends on the first slice alone, as the walk ends there.
H264ParameterSetKeeper::UnitInfo H264ParameterSetKeeper::learn(std::span<const uint8_t> annexB)
{
    UnitInfo info;
    unitsUpToFirstSlice(annexB, [&](std::span<const uint8_t> unit) {
        const uint8_t type = h264::nalType(unit[0]);
        if (type == h264::kSps || type == h264::kPps) {
            learnUnit(unit);
            (type == h264::kSps ? info.sps : info.pps) = true;
        } else if (type == h264::kIdr) {
            info.keyPicture = true;
        }
    });
    return info;
}

bool H264ParameterSetKeeper::carriesSets(std::span<const uint8_t> data)
{
    auto isSet = [](uint8_t header) {
        const uint8_t type = h264::nalType(header);
        return type == h264::kSps || type == h264::kPps;
    };
    if (data.empty()) return false;
    // Without a start code the data is taken as one bare unit, whose first byte is the header.
    if (h264::startCodeLength(data.data(), data.size()) == 0) return isSet(data[0]);
    bool found = false;
    unitsUpToFirstSlice(data, [&](std::span<const uint8_t> unit) { found = found || isSet(unit[0]); });
    return found;
}

bool H264ParameterSetKeeper::learnSprop(std::string_view value)
{
    bool learnt = false;
    size_t from = 0;
    // For "ab,cd" from goes 0, 3, 6 and the loop ends; after a trailing comma it equals the size
    // once and yields an empty item, which is skipped.
    while (from <= value.size()) {
        size_t comma = value.find(',', from);
        if (comma == std::string_view::npos) comma = value.size();
        const std::string text(value.substr(from, comma - from));
        from = comma + 1;
        if (text.empty() || text.size() > kMaxSetBytes * 2) continue;
        // Base64 turns four characters into at most three bytes, so the text's length is enough
        // room.
        std::vector<uint8_t> unit(text.size());
        const int length = av_base64_decode(unit.data(), text.c_str(), int(unit.size()));
        if (length <= 0) continue;
        unit.resize(size_t(length));
        // learnUnit stands first so that it still runs once learnt is true.
        learnt = learnUnit(unit) || learnt;
    }
    return learnt;
}

// Returns either unit itself or a view of prepared_, which holds until the next call that rebuilds
// it or clear. The stored sets are written with start codes, so unit has to be Annex-B as well.
std::span<const uint8_t> H264ParameterSetKeeper::prepare(std::span<const uint8_t> unit, const UnitInfo& info)
{
    const bool carriesSets = info.sps && info.pps;
    const bool wanted = feedNext_ || (info.keyPicture && !carriesSets);
    // If sets are wanted but not yet complete, feedNext_ stays set, and a later buffer gets them,
    // key picture or not.
    if (!wanted || carriesSets || !complete()) {
        if (carriesSets) feedNext_ = false;
        return unit;
    }
    prepared_.clear();
    appendAll(prepared_, sps_);
    appendAll(prepared_, pps_);
    prepared_.insert(prepared_.end(), unit.begin(), unit.end());
    feedNext_ = false;
    ++feeds_;
    return prepared_;
}

void H264ParameterSetKeeper::clear()
{
    sps_.clear();
    pps_.clear();
    prepared_.clear();
    feedNext_ = true;
    feeds_ = 0;
}

}  // namespace lumoro::video
