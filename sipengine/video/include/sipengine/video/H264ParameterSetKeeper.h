#pragma once
// The parameter sets (SPS and PPS) of one received H.264 stream, kept for
// its decoder. They are learnt from every access unit that carries them (in
// band) and from the stream's description (the SDP's
// "sprop-parameter-sets", a demuxer's extradata); the newest of each id is
// kept. The kept sets go in front of the next access unit after the decoder
// was opened or reset or failed a picture, and in front of every key
// picture that comes without its own: a stream joined late, or whose
// parameter sets were lost, decodes from its first key picture.
//
// One thread at a time (the thread that drives the decoder).

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <vector>

namespace lumoro::video {

class H264ParameterSetKeeper {
public:
    // What one access unit holds.
    struct UnitInfo {
        bool sps = false;
        bool pps = false;
        bool keyPicture = false;  // an IDR slice
    };

    // Keeps the SPS and PPS of an Annex-B buffer and says what it holds
    // (read up to its first slice: the sets come before the pictures).
    UnitInfo learn(std::span<const uint8_t> annexB);
    // Keeps one unit given without a start code when it is a readable SPS or PPS.
    bool learnUnit(std::span<const uint8_t> unit);
    // Whether a unit (bare, or Annex-B read up to its first slice) carries an
    // SPS or a PPS. Keeps nothing: any thread may ask.
    static bool carriesSets(std::span<const uint8_t> data);
    // A "sprop-parameter-sets" value: base64 units separated by commas.
    // False when it held no usable SPS or PPS.
    bool learnSprop(std::string_view value);

    // At least one SPS and one PPS are kept.
    bool complete() const { return !sps_.empty() && !pps_.empty(); }
    // A key picture can be decoded from: it carries its parameter sets, or they are kept.
    bool canStartFrom(const UnitInfo& info) const { return info.keyPicture && (complete() || (info.sps && info.pps)); }

    // The decoder was opened, reset or failed: the next access unit gets the kept sets in front.
    void decoderNeedsSets() { feedNext_ = true; }
    // The access unit to hand to the decoder (learnt with `learn` first):
    // `unit` itself, or a copy held here with the kept sets in front.
    std::span<const uint8_t> prepare(std::span<const uint8_t> unit, const UnitInfo& info);

    void clear();
    // Times the kept sets were put in front of a unit.
    uint64_t feeds() const { return feeds_; }

private:
    std::map<uint32_t, std::vector<uint8_t>> sps_;  // by id, each unit without its start code
    std::map<uint32_t, std::vector<uint8_t>> pps_;
    std::vector<uint8_t> prepared_;
    bool feedNext_ = true;
    uint64_t feeds_ = 0;
};

}  // namespace lumoro::video
