/*
 * Reads H.264 parameter sets bit by bit into plain structs and locates them in a byte stream.
 * BitReader holds a private copy of the payload and a bit position; the SPS and PPS parsers pull
 * fields from it strictly in bitstream order, so a field read wrongly or left out shifts those
 * after it. The scanner works apart from the reader, on raw bytes, and keeps its progress in a
 * caller-owned struct. The small getters derive picture size and frame rate from a parsed SPS.
 */
#include "sipengine/video/H264ParameterSets.h"

#include <cstdio>
#include <cstring>

namespace lumoro::video {
namespace {

void nullError(int line, const char* what) { std::fprintf(stderr, "%s:%d [err]: %s\n", __FILE__, line, what); }

// Values are coded as differences from the previous one, starting at 8. Once a value comes out as
// 0, no more bits are read and the rest repeats the last scale. A first difference of -8 gives (8
// - 8 + 256) % 256 = 0, which sets useDefault and fills the list with 8.
void scalingList(BitReader& reader, int32_t* list, int size, int32_t* useDefault)
{
    int32_t lastScale = 8, nextScale = 8;
    for (int j = 0; j < size; ++j) {
        if (nextScale != 0) {
            const int32_t delta = reader.se();
            nextScale = (lastScale + delta + 256) % 256;
            *useDefault = (j == 0 && nextScale == 0) ? 1 : 0;
        }
        list[j] = nextScale == 0 ? lastScale : nextScale;
        lastScale = list[j];
    }
}

// Lists the profiles whose SPS carries the chroma format, bit depth and scaling fields; for others
// those fields keep the zero from memset.
bool highProfile(int32_t profile)
{
    for (int32_t p : {100, 110, 122, 244, 44, 83, 86, 118, 128})
        if (profile == p) return true;
    return false;
}

}  // namespace

bool BitReader::load(const uint8_t* data, size_t size)
{
    if (!data) {
        nullError(__LINE__, "NULL pointer");
        return false;
    }
    bytes.assign(data, data + size);
    // Drops the 03 that an encoder inserts after two zero bytes to avoid a false start code: 00 00
    // 03 01 becomes 00 00 01. Fields would be misread if it stayed, as it is not payload.
    for (size_t i = 0; i + 3 <= bytes.size(); ++i) {
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 3) bytes.erase(bytes.begin() + long(i) + 2);
    }
    length = bytes.size();
    bitLength = length * 8;
    bitPosition = 0;
    bitOffset = 0;
    return true;
}

// Reads from the most significant bit, 32 bits at most. At the end of the data it stops without an
// error and returns the bits it got: asking for 8 with 3 left gives a 3-bit value, and with none
// left 0. Loops whose count comes from the stream therefore also test bitPosition.
uint32_t BitReader::get_bits(int n)
{
    uint32_t value = 0;
    for (int i = 0; i < n && i < 32 && bitPosition < bitLength; ++i) {
        const uint8_t byte = bytes[bitPosition / 8];
        value = (value << 1) | ((byte >> (7 - bitPosition % 8)) & 1);
        ++bitPosition;
    }
    bitOffset = int(bitPosition % 8);
    return value;
}

// Unsigned Exp-Golomb: the loop counts leading zeros and also consumes the 1 that ends them. For
// 00101 zeros is 2 and the last two bits are 01, so the result is 4 - 1 + 1 = 4. Exhausted data
// gives 0, the same as a single 1 bit.
uint32_t BitReader::ue()
{
    int zeros = 0;
    while (bitPosition < bitLength && get_bits(1) == 0 && zeros < 32) ++zeros;
    if (zeros == 0) return 0;
    // The 64-bit shift stays defined for a count of 32.
    return static_cast<uint32_t>((uint64_t(1) << zeros) - 1 + get_bits(zeros));
}

// Odd codes are positive and even ones negative: 1, 2, 3, 4 become 1, -1, 2, -2.
int32_t BitReader::se()
{
    const uint32_t k = ue();
    return (k & 1) ? int32_t((k + 1) / 2) : -int32_t(k / 2);
}

// Tells whether the optional tail of a payload is absent: if the next bit is the last 1 in the
// data, only the stop bit remains. With 10100000 left, the first bit is not the last 1, so more
// fields follow.
bool BitReader::atStopBit() const
{
    if (bitPosition >= bitLength) return true;
    // The stop bit is the last 1 bit of the payload.
    size_t last = bitLength;
    while (last > 0) {
        --last;
        if ((bytes[last / 8] >> (7 - last % 8)) & 1) break;
    }
    return bitPosition == last;
}

// A byte-wise state machine that can resume. State 7 means no zero seen, 2 one zero, 1 two zeros,
// 0 three or more; 4 and 5 mean that a three- or four-byte start code has just ended, so the
// current byte is a unit header. The SPS, the PPS and then a slice must turn up before it reports
// a find.
int32_t h264get_sps_and_pps(h264_scan_t* scan, const uint8_t* buffer, int32_t length)
{
    if (!scan || !buffer) {
        nullError(__LINE__, "ERR null pointer");
        return -1;
    }
    // Progress belongs to the buffer's address: the same pointer with a larger length continues, a
    // different one starts over. A growing buffer must therefore stay where it is.
    if (scan->buffer != buffer) {
        *scan = h264_scan_t{};
        scan->buffer = buffer;
        scan->state = 7;
    }
    scan->length = length;
    int32_t state = scan->state >= 14 ? 7 : scan->state;
    for (int32_t i = scan->position; i < length; ++i) {
        const uint8_t byte = buffer[i];
        switch (state) {
        case 7:
            if (byte == 0) state = 2;
            break;
        case 2:
        case 1:
        case 0:
            if (byte == 0) state = state > 0 ? state / 2 : 0;
            else if (byte == 1) state = state == 1 ? 4 : state == 0 ? 5 : 7;
            else state = 7;
            break;
        case 4:
        case 5: {
            const int32_t start = i - (state == 4 ? 3 : 4);
            const int type = byte & 0x1f;
            if (type == 7) {
                scan->sps_start = start;
            } else if (type == 8) {
                scan->pps_start = start;
                // Lengths run from start code to start code. With the SPS at 0, the PPS at 20 and
                // the slice at 28, they are 20 and 8, start codes included.
                scan->sps_length = start - scan->sps_start;
            } else if ((type == 1 || type == 2 || type == 5) && scan->sps_length > 0) {
                scan->pps_length = start - scan->pps_start;
                scan->position = i;
                scan->state = 7;
                scan->state2 = 1;
                return i - (state == 4 ? 4 : 5);
            }
            state = 7;
            break;
        }
        default: state = 7; break;
        }
    }
    // Saving the state lets a start code be recognised even when it is split between two calls.
    scan->state = state;
    scan->state2 = 0;
    scan->position = length;
    return kScanNotFound;
}

// The reader must stand just after the unit's header byte. The result is -1 only for a null
// argument; fields beyond the end of the data read as zero.
int h264dec_seq_parameter_set(BitReader* reader, h264_sps_t* sps)
{
    if (!reader || !sps) {
        nullError(__LINE__, "ERR null pointer");
        if (sps) std::memset(sps, 0, sizeof *sps);
        return -1;
    }
    std::memset(sps, 0, sizeof *sps);
    BitReader& r = *reader;
    sps->profile_idc = int32_t(r.get_bits(8));
    sps->constraint_set0_flag = int32_t(r.get_bits(1));
    sps->constraint_set1_flag = int32_t(r.get_bits(1));
    sps->constraint_set2_flag = int32_t(r.get_bits(1));
    sps->constraint_set3_flag = int32_t(r.get_bits(1));
    sps->reserved_zero_4bits = int32_t(r.get_bits(4));
    sps->level_idc = int32_t(r.get_bits(8));
    sps->seq_parameter_set_id = int32_t(r.ue());
    if (highProfile(sps->profile_idc)) {
        sps->chroma_format_idc = int32_t(r.ue());
        if (sps->chroma_format_idc == 3) sps->separate_colour_plane_flag = int32_t(r.get_bits(1));
        sps->bit_depth_luma_minus8 = int32_t(r.ue());
        sps->bit_depth_chroma_minus8 = int32_t(r.ue());
        sps->qpprime_y_zero_transform_bypass_flag = int32_t(r.get_bits(1));
        sps->seq_scaling_matrix_present_flag = int32_t(r.get_bits(1));
        if (sps->seq_scaling_matrix_present_flag) {
            // Six 4x4 lists come first, then 8x8 lists: six for 4:4:4 (chroma_format_idc 3), two
            // otherwise. Hence the index i - 6 below.
            const int lists = sps->chroma_format_idc == 3 ? 12 : 8;
            for (int i = 0; i < lists; ++i) {
                sps->seq_scaling_list_present_flag[i] = int32_t(r.get_bits(1));
                if (!sps->seq_scaling_list_present_flag[i]) continue;
                if (i < 6) scalingList(r, sps->ScalingList4x4[i], 16, &sps->UseDefaultScalingMatrix[i]);
                else scalingList(r, sps->ScalingList8x8[i - 6], 64, &sps->UseDefaultScalingMatrix[i]);
            }
        }
    }
    sps->log2_max_frame_num_minus4 = int32_t(r.ue());
    sps->pic_order_cnt_type = int32_t(r.ue());
    if (sps->pic_order_cnt_type == 0) {
        sps->log2_max_pic_order_cnt_lsb_minus4 = int32_t(r.ue());
    } else if (sps->pic_order_cnt_type == 1) {
        sps->delta_pic_order_always_zero_flag = int32_t(r.get_bits(1));
        sps->offset_for_non_ref_pic = r.se();
        sps->offset_for_top_to_bottom_field = r.se();
        sps->num_ref_frames_in_pic_order_cnt_cycle = int32_t(r.ue());
        // The count comes from the stream, so the loop also ends with the data. Offsets beyond the
        // 16 stored are still read, or the next fields would start at the wrong bit.
        for (uint32_t i = 0; i < uint32_t(sps->num_ref_frames_in_pic_order_cnt_cycle) && r.bitPosition < r.bitLength; ++i) {
            const int32_t offset = r.se();
            if (i < 16) sps->offset_for_ref_frame[i] = offset;
        }
    }
    sps->max_num_ref_frames = int32_t(r.ue());
    sps->gaps_in_frame_num_value_allowed_flag = int32_t(r.get_bits(1));
    sps->pic_width_in_mbs_minus1 = int32_t(r.ue());
    sps->pic_height_in_map_units_minus1 = int32_t(r.ue());
    sps->frame_mbs_only_flag = int32_t(r.get_bits(1));
    if (!sps->frame_mbs_only_flag) sps->mb_adaptive_frame_field_flag = int32_t(r.get_bits(1));
    sps->direct_8x8_inference_flag = int32_t(r.get_bits(1));
    sps->frame_cropping_flag = int32_t(r.get_bits(1));
    if (sps->frame_cropping_flag) {
        sps->frame_crop_left_offset = int32_t(r.ue());
        sps->frame_crop_right_offset = int32_t(r.ue());
        sps->frame_crop_top_offset = int32_t(r.ue());
        sps->frame_crop_bottom_offset = int32_t(r.ue());
    }
    sps->vui_parameters_present_flag = int32_t(r.get_bits(1));
    return 0;
}

// Like the SPS parser, it expects the reader just after the header byte and reports -1 only for
// null arguments.
int h264dec_picture_parameter_set(BitReader* reader, h264_pps_t* pps)
{
    if (!reader || !pps) {
        nullError(__LINE__, "ERR null pointer");
        if (pps) std::memset(pps, 0, sizeof *pps);
        return -1;
    }
    std::memset(pps, 0, sizeof *pps);
    BitReader& r = *reader;
    pps->pic_parameter_set_id = int32_t(r.ue());
    pps->seq_parameter_set_id = int32_t(r.ue());
    pps->entropy_coding_mode_flag = int32_t(r.get_bits(1));
    pps->bottom_field_pic_order_in_frame_present_flag = int32_t(r.get_bits(1));
    pps->num_slice_groups_minus1 = int32_t(r.ue());
    if (pps->num_slice_groups_minus1 > 0) {
        const uint32_t groups = uint32_t(pps->num_slice_groups_minus1);
        pps->slice_group_map_type = int32_t(r.ue());
        const int type = pps->slice_group_map_type;
        if (type == 0) {
            // The field holds the number of groups minus one, so the loop includes groups itself.
            // Entries past 32 are read to keep the position but not stored.
            for (uint32_t i = 0; i <= groups && r.bitPosition < r.bitLength; ++i) {
                const int32_t v = int32_t(r.ue());
                if (i < 32) pps->run_length_minus1[i] = v;
            }
        } else if (type == 2) {
            // One rectangle fewer than there are groups: the last group takes whatever the others
            // leave uncovered.
            for (uint32_t i = 0; i < groups && r.bitPosition < r.bitLength; ++i) {
                const int32_t tl = int32_t(r.ue()), br = int32_t(r.ue());
                if (i < 32) {
                    pps->top_left[i] = tl;
                    pps->bottom_right[i] = br;
                }
            }
        } else if (type >= 3 && type <= 5) {
            pps->slice_group_change_direction_flag = int32_t(r.get_bits(1));
            pps->slice_group_change_rate_minus1 = int32_t(r.ue());
        } else if (type == 6) {
            pps->pic_size_in_map_units_minus1 = int32_t(r.ue());
            // Finds the smallest width that can number the groups: a minus1 value of 2 means 3
            // groups and gives 2 bits, as 1 << 2 is the first power not below 3.
            int bits = 0;
            while ((uint64_t(1) << bits) < uint64_t(groups) + 1) ++bits;
            for (uint32_t i = 0; i <= uint32_t(pps->pic_size_in_map_units_minus1) && r.bitPosition < r.bitLength; ++i) {
                const int32_t id = int32_t(r.get_bits(bits));
                if (i < 32) pps->slice_group_id[i] = id;
            }
        }
    }
    pps->num_ref_idx_l0_default_active_minus1 = int32_t(r.ue());
    pps->num_ref_idx_l1_default_active_minus1 = int32_t(r.ue());
    pps->weighted_pred_flag = int32_t(r.get_bits(1));
    pps->weighted_bipred_idc = int32_t(r.get_bits(2));
    pps->pic_init_qp_minus26 = r.se();
    pps->pic_init_qs_minus26 = r.se();
    pps->chroma_qp_index_offset = r.se();
    pps->deblocking_filter_control_present_flag = int32_t(r.get_bits(1));
    pps->constrained_intra_pred_flag = int32_t(r.get_bits(1));
    pps->redundant_pic_cnt_present_flag = int32_t(r.get_bits(1));
    // The fields below are an optional tail. A PPS without it ends here, and they keep the zero
    // from memset.
    if (r.atStopBit()) return 0;
    pps->transform_8x8_mode_flag = int32_t(r.get_bits(1));
    pps->pic_scaling_matrix_present_flag = int32_t(r.get_bits(1));
    if (pps->pic_scaling_matrix_present_flag) {
        for (int i = 0; i < 6 + 2 * pps->transform_8x8_mode_flag; ++i) {
            pps->pic_scaling_list_present_flag[i] = int32_t(r.get_bits(1));
            if (!pps->pic_scaling_list_present_flag[i]) continue;
            if (i < 6) scalingList(r, pps->ScalingList4x4[i], 16, &pps->UseDefaultScalingMatrix[i]);
            else scalingList(r, pps->ScalingList8x8[i - 6], 64, &pps->UseDefaultScalingMatrix[i]);
        }
    }
    pps->second_chroma_qp_index_offset = r.se();
    return 0;
}

// Coded width in whole 16-pixel macroblocks, without cropping: a field value of 119 gives 1920.
int h264_get_width(const h264_sps_t* sps) { return (sps->pic_width_in_mbs_minus1 + 1) * 16; }
int h264_get_height(const h264_sps_t* sps)
{
    // Without frame_mbs_only_flag a map unit covers two macroblock rows, hence the factor 2.
    // Cropping is not applied: 67 with the flag set gives 1088, the coded height of a 1080-line
    // picture.
    return (2 - sps->frame_mbs_only_flag) * (sps->pic_height_in_map_units_minus1 + 1) * 16;
}
int h264_get_format(const h264_sps_t* sps) { return sps->frame_mbs_only_flag; }

int h264_get_framerate(float* rate, const h264_sps_t* sps)
{
    const int32_t timing = sps->vui[16], units = sps->vui[17], scale = sps->vui[18];
    // The test for zero units protects both divisions below.
    if (!timing || units == 0) return 0;
    float value = float(scale) / float(units);
    if (!sps->frame_mbs_only_flag) value /= 2;
    if (rate) *rate = value;
    // Integer division picks the code: 60000 / 1001 is 59, halved to 29, so 4 is returned. An
    // unlisted quotient returns 0, though rate has already been written.
    switch ((scale / units) / 2) {
    case 6: return 10;
    case 8: return 11;
    case 10: return 14;
    case 12: return 12;
    case 15: return 13;
    case 23: return 1;
    case 24: return 2;
    case 25: return 3;
    case 29: return 4;
    case 30: return 5;
    case 50: return 6;
    case 59: return 7;
    case 60: return 8;
    default: return 0;
    }
}

// Reverses the bytes within each group of four: source 0, 1, 2, 3 go to 3, 2, 1, 0. A length of 5
// writes index 7, so destination needs room up to the next multiple of four, and it must not
// overlap source.
void memcpy_sps_data(uint8_t* destination, const uint8_t* source, int length)
{
    for (int i = 0; i < length; ++i) destination[(i & ~3) + 3 - (i & 3)] = source[i];
}

void sps_info_print(const h264_sps_t*) {}

}  // namespace lumoro::video
