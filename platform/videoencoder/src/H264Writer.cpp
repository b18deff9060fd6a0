/*
 * Codes macroblock pictures into an H.264 byte stream without transform or quantisation: a
 * macroblock goes out as raw samples or, in a P picture, as a skip. writeIdr emits both parameter
 * sets and restarts the frame counter, writeP advances it, and both end in writeSlices. There each
 * slice gathers its bits in its own BitWriter, and appendNal wraps the finished bytes and appends
 * them to the caller's vector, which is not cleared first. The frame counter and IDR number live
 * in the writer between calls, so one stream needs one writer and its pictures in coding order.
 */
#include "H264Writer.h"

#include <string.h>

namespace android {
namespace h264 {

namespace {

// log2_max_frame_num_minus4 = 0: frame_num counts modulo 16.
const uint32_t kLog2MaxFrameNum = 4;

enum NalType { kNalSlice = 1, kNalIdr = 5, kNalSps = 7, kNalPps = 8 };

// Collects bits most significant first. data() shows whole bytes only, so up to seven bits stay
// hidden in mCurrent until trailing() or alignZero() pushes them out.
class BitWriter {
 public:
  void u(uint32_t bits, uint32_t value) {
    for (uint32_t i = bits; i > 0; --i) bit((value >> (i - 1)) & 1);
  }
  // Exp-Golomb code: value + 1 in binary, preceded by one zero fewer than its digits. For 3, v is
  // 4 and len is 2, giving 00 then 100. The 64-bit v keeps the largest value from wrapping to 0.
  void ue(uint32_t value) {
    uint64_t v = uint64_t(value) + 1;
    uint32_t len = 0;
    while ((v >> len) > 1) ++len;
    u(len, 0);
    for (uint32_t i = len + 1; i > 0; --i) bit(uint32_t(v >> (i - 1)) & 1);
  }
  // Interleaves the signs onto unsigned codes: 0, 1, -1, 2 become 0, 1, 2, 3.
  void se(int32_t value) {
    ue(value > 0 ? uint32_t(2 * int64_t(value) - 1) : uint32_t(-2 * int64_t(value)));
  }
  void alignZero() {
    while (mBits != 0) bit(0);
  }
  // Whole bytes, only at a byte boundary.
  void bytes(const uint8_t* data, size_t n) { mBytes.insert(mBytes.end(), data, data + n); }
  // The stop bit is written even at a byte boundary, where it makes a further byte 0x80.
  void trailing() {
    bit(1);
    alignZero();
  }
  const std::vector<uint8_t>& data() const { return mBytes; }

 private:
  void bit(uint32_t b) {
    mCurrent = uint8_t((mCurrent << 1) | b);
    if (++mBits == 8) {
      mBytes.push_back(mCurrent);
      mCurrent = 0;
      mBits = 0;
    }
  }

  std::vector<uint8_t> mBytes;
  uint8_t mCurrent = 0;
  uint32_t mBits = 0;
};

// A start code, the NAL header and the payload with emulation prevention.
void appendNal(uint32_t refIdc, uint32_t type, const std::vector<uint8_t>& rbsp,
               std::vector<uint8_t>* out) {
  static const uint8_t kStartCode[4] = {0, 0, 0, 1};
  out->insert(out->end(), kStartCode, kStartCode + 4);
  out->push_back(uint8_t((refIdc << 5) | type));
  uint32_t zeros = 0;
  for (uint8_t b : rbsp) {
    // Two zeros followed by a byte of 0 to 3 could look like a start code, so a 3 goes between: 00
    // 00 01 becomes 00 00 03 01.
    if (zeros >= 2 && b <= 3) {
      out->push_back(3);
      zeros = 0;
    }
    out->push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
}

void writeSps(const StreamSettings& s, std::vector<uint8_t>* out) {
  BitWriter w;
  w.u(8, s.profileIdc);
  w.u(8, s.constrainedBaseline ? 0xC0 : 0);  // constraint_set0..5 and 2 reserved bits
  w.u(8, s.levelIdc);
  w.ue(0);  // seq_parameter_set_id
  // The profiles listed here carry the chroma and bit depth fields. A decoder parses by
  // profile_idc, so writing them for 66 or leaving them out for 100 would shift all later fields.
  if (s.profileIdc == 100 || s.profileIdc == 110 || s.profileIdc == 122 ||
      s.profileIdc == 244 || s.profileIdc == 44 || s.profileIdc == 83 ||
      s.profileIdc == 86 || s.profileIdc == 118 || s.profileIdc == 128) {
    w.ue(1);   // chroma_format_idc: 4:2:0
    w.ue(0);   // bit_depth_luma_minus8
    w.ue(0);   // bit_depth_chroma_minus8
    w.u(1, 0); // qpprime_y_zero_transform_bypass_flag
    w.u(1, 0); // seq_scaling_matrix_present_flag
  }
  w.ue(kLog2MaxFrameNum - 4);
  w.ue(2);    // pic_order_cnt_type: output order is decoding order
  w.ue(1);    // max_num_ref_frames
  w.u(1, 0);  // gaps_in_frame_num_value_allowed_flag
  // Sizes are coded minus one, so both must be at least 1 or the subtraction wraps.
  w.ue(s.mbWidth - 1);
  w.ue(s.mbHeight - 1);
  w.u(1, 1);  // frame_mbs_only_flag
  w.u(1, 1);  // direct_8x8_inference_flag
  bool crop = s.cropRight != 0 || s.cropBottom != 0;
  w.u(1, crop ? 1 : 0);
  // Offsets go left, right, top, bottom in units of two pixels. A height of 1080 takes 68 rows,
  // 1088 lines, so cropBottom is 4.
  if (crop) {
    w.ue(0);
    w.ue(s.cropRight);
    w.ue(0);
    w.ue(s.cropBottom);
  }
  w.u(1, 0);  // vui_parameters_present_flag
  w.trailing();
  appendNal(3, kNalSps, w.data(), out);
}

void writePps(std::vector<uint8_t>* out) {
  BitWriter w;
  w.ue(0);    // pic_parameter_set_id
  w.ue(0);    // seq_parameter_set_id
  w.u(1, 0);  // entropy_coding_mode_flag: CAVLC
  w.u(1, 0);  // bottom_field_pic_order_in_frame_present_flag
  w.ue(0);    // num_slice_groups_minus1
  w.ue(0);    // num_ref_idx_l0_default_active_minus1
  w.ue(0);    // num_ref_idx_l1_default_active_minus1
  w.u(1, 0);  // weighted_pred_flag
  w.u(2, 0);  // weighted_bipred_idc
  w.se(0);    // pic_init_qp_minus26
  w.se(0);    // pic_init_qs_minus26
  w.se(0);    // chroma_qp_index_offset
  // Must stay 1, because writeSlices puts the deblocking fields into each slice header.
  w.u(1, 1);  // deblocking_filter_control_present_flag
  w.u(1, 0);  // constrained_intra_pred_flag
  w.u(1, 0);  // redundant_pic_cnt_present_flag
  w.trailing();
  appendNal(3, kNalPps, w.data(), out);
}

void writePcm(const Picture& p, uint32_t mbX, uint32_t mbY, BitWriter* w) {
  w->alignZero();  // pcm_alignment_zero_bit
  uint32_t lumaWidth = p.mbWidth * 16;
  for (uint32_t row = 0; row < 16; ++row) {
    w->bytes(&p.y[size_t(mbY * 16 + row) * lumaWidth + mbX * 16], 16);
  }
  uint32_t chromaWidth = p.mbWidth * 8;
  for (const std::vector<uint8_t>* plane : {&p.cb, &p.cr}) {
    for (uint32_t row = 0; row < 8; ++row) {
      w->bytes(&(*plane)[size_t(mbY * 8 + row) * chromaWidth + mbX * 8], 8);
    }
  }
}

}  // namespace

void Picture::resize(uint32_t mbW, uint32_t mbH) {
  mbWidth = mbW;
  mbHeight = mbH;
  y.assign(size_t(mbW) * mbH * 256, 0);
  cb.assign(size_t(mbW) * mbH * 64, 0);
  cr.assign(size_t(mbW) * mbH * 64, 0);
}

// Offsets come from this picture's width alone, so both pictures must have the same dimensions.
bool Picture::sameMacroblock(const Picture& o, uint32_t mbX, uint32_t mbY) const {
  uint32_t lumaWidth = mbWidth * 16;
  for (uint32_t row = 0; row < 16; ++row) {
    size_t at = size_t(mbY * 16 + row) * lumaWidth + mbX * 16;
    if (memcmp(&y[at], &o.y[at], 16) != 0) return false;
  }
  uint32_t chromaWidth = mbWidth * 8;
  for (uint32_t row = 0; row < 8; ++row) {
    size_t at = size_t(mbY * 8 + row) * chromaWidth + mbX * 8;
    if (memcmp(&cb[at], &o.cb[at], 8) != 0 || memcmp(&cr[at], &o.cr[at], 8) != 0) return false;
  }
  return true;
}

size_t H264Writer::maxAccessUnitSize(uint32_t mbCount) {
  // 2 bytes of skip run, macroblock type and alignment before 384 samples;
  // emulation prevention adds at most one byte for every two.
  return size_t(mbCount) * 386 * 3 / 2 + 4096;
}

void H264Writer::writeIdr(const StreamSettings& s, const Picture& picture,
                          std::vector<uint8_t>* out) {
  writeSps(s, out);
  writePps(out);
  mFrameNum = 0;
  writeSlices(s, picture, nullptr, out);
  // Two IDR pictures in a row must differ in idr_pic_id.
  mIdrPicId = (mIdrPicId + 1) & 0xFFFF;
}

void H264Writer::writeP(const StreamSettings& s, const Picture& picture, const Picture& ref,
                        std::vector<uint8_t>* out) {
  // The first P picture after an IDR gets 1, and 15 is followed by 0.
  mFrameNum = (mFrameNum + 1) % (1u << kLog2MaxFrameNum);
  writeSlices(s, picture, &ref, out);
}

// A null ref selects an IDR picture.
void H264Writer::writeSlices(const StreamSettings& s, const Picture& picture,
                             const Picture* ref, std::vector<uint8_t>* out) {
  bool idr = ref == nullptr;
  uint32_t slices = s.sliceCount == 0 ? 1 : s.sliceCount;
  if (slices > s.mbHeight) slices = s.mbHeight;
  for (uint32_t i = 0; i < slices; ++i) {
    // Each slice starts where the one before ended. With 30 rows and 4 slices the bounds are 0, 7,
    // 15, 22 and 30; the cap above gives each slice at least one row.
    uint32_t firstRow = i * s.mbHeight / slices;
    uint32_t endRow = (i + 1) * s.mbHeight / slices;
    BitWriter w;
    w.ue(firstRow * s.mbWidth);  // first_mb_in_slice
    uint32_t sliceType = idr ? 2 : 0;
    // Adding 5 declares that the picture's slices share one type.
    w.ue(s.allSliceTypes ? sliceType : sliceType + 5);
    w.ue(0);  // pic_parameter_set_id
    w.u(kLog2MaxFrameNum, mFrameNum);
    if (idr) w.ue(mIdrPicId);
    if (!idr) {
      w.u(1, 0);  // num_ref_idx_active_override_flag
      w.u(1, 0);  // ref_pic_list_modification_flag_l0
    }
    if (idr) {
      w.u(1, 0);  // no_output_of_prior_pics_flag
      w.u(1, 0);  // long_term_reference_flag
    } else {
      w.u(1, 0);  // adaptive_ref_pic_marking_mode_flag
    }
    w.se(0);  // slice_qp_delta
    w.ue(1);  // disable_deblocking_filter_idc: off
    uint32_t skipRun = 0;
    for (uint32_t mbY = firstRow; mbY < endRow; ++mbY) {
      for (uint32_t mbX = 0; mbX < s.mbWidth; ++mbX) {
        if (idr) {
          w.ue(25);  // mb_type I_PCM in an I slice
          writePcm(picture, mbX, mbY, &w);
          continue;
        }
        // With every motion vector zero, a skipped macroblock is an exact
        // copy of the reference.
        if (picture.sameMacroblock(*ref, mbX, mbY)) {
          ++skipRun;
          continue;
        }
        // A P slice needs a run before each coded macroblock, even a run of 0.
        w.ue(skipRun);  // mb_skip_run
        skipRun = 0;
        w.ue(30);  // mb_type I_PCM in a P slice
        writePcm(picture, mbX, mbY, &w);
      }
    }
    // Skips at the end of a slice have no macroblock after them to carry their count.
    if (skipRun > 0) w.ue(skipRun);
    w.trailing();
    // Both reference values are nonzero since the next P picture predicts from this one.
    appendNal(idr ? 3 : 2, idr ? kNalIdr : kNalSlice, w.data(), out);
  }
}

}  // namespace h264
}  // namespace android
