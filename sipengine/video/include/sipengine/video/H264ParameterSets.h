#pragma once
// A small reader of H.264 sequence and picture parameter sets: finds them in
// an Annex-B buffer, removes emulation-prevention bytes, decodes their syntax
// into fixed records and answers the picture size, the frame/field format
// and a frame-rate code. The codec wrapper uses it to hand parameter sets to
// a hardware decoder.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumoro::video {

// Reads bits most significant first from its own copy of a payload.
struct BitReader {
    std::vector<uint8_t> bytes;
    size_t length = 0;      // bytes
    size_t bitPosition = 0;
    size_t bitLength = 0;
    int bitOffset = 0;      // within the current byte

    // Copies the payload and removes every 00 00 03's 03.
    bool load(const uint8_t* data, size_t size);
    uint32_t get_bits(int n);
    uint32_t ue();
    int32_t se();
    // The next bit is the payload's stop bit (its last 1 bit).
    bool atStopBit() const;
};

struct h264_scan_t {
    const uint8_t* buffer = nullptr;
    int32_t length = 0;
    int32_t position = 0;
    int32_t sps_start = 0, sps_length = 0;
    int32_t pps_start = 0, pps_length = 0;
    int32_t state = 0;
    int32_t state2 = 0;
};

struct h264_sps_t {
    int32_t profile_idc, constraint_set0_flag, constraint_set1_flag, constraint_set2_flag, constraint_set3_flag;
    int32_t reserved_zero_4bits, level_idc, seq_parameter_set_id, chroma_format_idc, separate_colour_plane_flag;
    int32_t bit_depth_luma_minus8, bit_depth_chroma_minus8, qpprime_y_zero_transform_bypass_flag;
    int32_t seq_scaling_matrix_present_flag;
    int32_t seq_scaling_list_present_flag[12];
    int32_t UseDefaultScalingMatrix[12];
    int32_t ScalingList4x4[6][16];
    int32_t ScalingList8x8[6][64];
    int32_t log2_max_frame_num_minus4, pic_order_cnt_type, log2_max_pic_order_cnt_lsb_minus4;
    int32_t delta_pic_order_always_zero_flag, offset_for_non_ref_pic, offset_for_top_to_bottom_field;
    int32_t num_ref_frames_in_pic_order_cnt_cycle;
    int32_t offset_for_ref_frame[16];
    int32_t max_num_ref_frames, gaps_in_frame_num_value_allowed_flag;
    int32_t pic_width_in_mbs_minus1, pic_height_in_map_units_minus1, frame_mbs_only_flag;
    int32_t mb_adaptive_frame_field_flag, direct_8x8_inference_flag, frame_cropping_flag;
    int32_t frame_crop_left_offset, frame_crop_right_offset, frame_crop_top_offset, frame_crop_bottom_offset;
    int32_t vui_parameters_present_flag;
    // Room for the VUI, which is not read; timing_info_present_flag,
    // num_units_in_tick and time_scale are its 17th to 19th values.
    int32_t vui[87];
};

struct h264_pps_t {
    int32_t pic_parameter_set_id, seq_parameter_set_id, entropy_coding_mode_flag;
    int32_t bottom_field_pic_order_in_frame_present_flag, num_slice_groups_minus1, slice_group_map_type;
    int32_t run_length_minus1[32], top_left[32], bottom_right[32];
    int32_t slice_group_change_direction_flag, slice_group_change_rate_minus1, pic_size_in_map_units_minus1;
    int32_t slice_group_id[32];
    int32_t num_ref_idx_l0_default_active_minus1, num_ref_idx_l1_default_active_minus1, weighted_pred_flag;
    int32_t weighted_bipred_idc, pic_init_qp_minus26, pic_init_qs_minus26, chroma_qp_index_offset;
    int32_t deblocking_filter_control_present_flag, constrained_intra_pred_flag, redundant_pic_cnt_present_flag;
    int32_t transform_8x8_mode_flag, pic_scaling_matrix_present_flag;
    int32_t pic_scaling_list_present_flag[8];
    int32_t second_chroma_qp_index_offset;
    int32_t UseDefaultScalingMatrix[12];
    int32_t ScalingList4x4[6][16];
    int32_t ScalingList8x8[2][64];
};

inline constexpr int32_t kScanNotFound = -100;

// Finds SPS and PPS (with their start codes) followed by a slice; >= 0 when found.
int32_t h264get_sps_and_pps(h264_scan_t* scan, const uint8_t* buffer, int32_t length);
int h264dec_seq_parameter_set(BitReader* reader, h264_sps_t* sps);
int h264dec_picture_parameter_set(BitReader* reader, h264_pps_t* pps);
int h264_get_width(const h264_sps_t* sps);
int h264_get_height(const h264_sps_t* sps);
int h264_get_format(const h264_sps_t* sps);
int h264_get_framerate(float* rate, const h264_sps_t* sps);
// Copies with the byte order of every 4-byte group reversed (room for the
// length rounded up to 4 is needed at the destination).
void memcpy_sps_data(uint8_t* destination, const uint8_t* source, int length);
void sps_info_print(const h264_sps_t* sps);

}  // namespace lumoro::video
