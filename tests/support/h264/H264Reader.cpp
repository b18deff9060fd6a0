/*
 * Parses H.264 Annex B bytes and rebuilds pictures from streams made only of I_PCM and P_Skip
 * macroblocks. PcmDecoder::decode splits an access unit into NAL units, parses parameter sets into
 * its own state, and passes each slice to decodeSlice, which fills the shared planes. A complete
 * picture becomes the reference for the next unit, so units must be decoded in stream order. The
 * parsers report through a valid flag that is set only at the end, so every early return means the
 * syntax was refused.
 */
#include "tests/support/h264/H264Reader.h"

#include <string.h>

namespace qast_test {
namespace h264 {

namespace {

// Clause 7.4.1.2.1: the NAL types of coded slices and parameter sets.
enum { kNalSlice = 1, kNalIdr = 5, kNalSps = 7, kNalPps = 8, kNalAud = 9 };

// For these profile_idc values the SPS carries chroma format, bit depth and scaling fields. A
// wrong answer would shift every field after them; Baseline (66) and Main (77) have none.
bool highProfile(uint32_t p) {
  return p == 100 || p == 110 || p == 122 || p == 244 || p == 44 || p == 83 || p == 86 ||
         p == 118 || p == 128 || p == 138 || p == 139 || p == 134 || p == 135;
}

}  // namespace

std::vector<Nal> splitAnnexB(const uint8_t* data, size_t size) {
  // Positions of every 00 00 01 prefix (B.2).
  std::vector<size_t> prefixes;
  for (size_t i = 0; i + 2 < size; ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
      prefixes.push_back(i);
      // With the loop's own increment this steps past the whole prefix.
      i += 2;
    }
  }
  std::vector<Nal> nals;
  for (size_t k = 0; k < prefixes.size(); ++k) {
    size_t p = prefixes[k];
    Nal nal;
    // A zero just before the prefix makes the four-byte start code: 00 00 00 01 at the start of a
    // stream has its prefix at 1, offset 0 and length 4.
    bool four = p > 0 && data[p - 1] == 0;
    nal.offset = four ? p - 1 : p;
    nal.startCodeLength = four ? 4 : 3;
    size_t begin = p + 3;
    size_t end = k + 1 < prefixes.size() ? prefixes[k + 1] : size;
    // Zero bytes before the next prefix are trailing_zero_8bits or the next
    // start code's zero_byte.
    while (end > begin && data[end - 1] == 0) --end;
    // A start code with nothing but zeros after it gives no unit.
    if (begin >= end) continue;
    uint8_t header = data[begin];
    nal.forbiddenZero = header >> 7;
    nal.refIdc = (header >> 5) & 3;
    nal.type = header & 0x1F;
    nal.payload.assign(data + begin + 1, data + end);
    uint32_t zeros = 0;
    for (size_t i = 0; i < nal.payload.size(); ++i) {
      uint8_t b = nal.payload[i];
      // Only a 03 after two zeros is dropped, and the count restarts there, so 00 00 03 00 00 03
      // 01 becomes 00 00 00 00 01.
      if (zeros >= 2 && b == 3) {
        ++nal.emulationBytes;
        zeros = 0;
        continue;
      }
      nal.rbsp.push_back(b);
      zeros = b == 0 ? zeros + 1 : 0;
    }
    nals.push_back(std::move(nal));
  }
  return nals;
}

bool emulationPreventionValid(const std::vector<uint8_t>& p) {
  if (!p.empty() && p.back() == 0) return false;
  for (size_t i = 0; i + 2 < p.size(); ++i) {
    if (p[i] != 0 || p[i + 1] != 0) continue;
    if (p[i + 2] <= 2) return false;
    // A 00 00 03 that ends the payload is accepted, since no byte follows to be checked.
    if (p[i + 2] == 3 && i + 3 < p.size() && p[i + 3] > 3) return false;
  }
  return true;
}

// Reads the most significant bit first. Past the end it returns 0 and sets a flag that is never
// cleared, so a parser can read on and test overrun() once at the end.
uint32_t BitReader::u(uint32_t bits) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < bits; ++i) {
    if (mPos >= mData.size() * 8) {
      mOverrun = true;
      return 0;
    }
    v = (v << 1) | ((mData[mPos / 8] >> (7 - mPos % 8)) & 1);
    ++mPos;
  }
  return v;
}

uint32_t BitReader::ue() {
  // 9.1: leading zeros, a one, and as many info bits.
  uint32_t zeros = 0;
  while (u(1) == 0) {
    // Past the end u(1) keeps returning 0, so without the overrun test this loop would not stop
    // there. The limit of 31 keeps the result within 32 bits.
    if (mOverrun || ++zeros > 31) {
      mOverrun = true;
      return 0;
    }
  }
  // For the bits 00101 there are two zeros and the info bits 01, giving 4 - 1 + 1 = 4.
  return uint32_t((uint64_t(1) << zeros) - 1 + u(zeros));
}

// Codes 1, 2, 3, 4 map to 1, -1, 2, -2.
int32_t BitReader::se() {
  uint32_t k = ue();
  // 9.1.1: odd codes are positive.
  return k % 2 == 1 ? int32_t((k + 1) / 2) : -int32_t(k / 2);
}

bool BitReader::moreRbspData() const {
  size_t total = mData.size() * 8;
  if (mPos >= total) return false;
  // The last 1 bit of the payload is rbsp_stop_one_bit.
  size_t last = total;
  // Searches backwards for the lowest set bit of the last nonzero byte. If that byte is the first
  // one and holds 0xA8, the stop bit is at position 4, so there is more data only while mPos is
  // below 4. With no set bit at all, the answer is false.
  for (size_t i = mData.size(); i > 0; --i) {
    uint8_t b = mData[i - 1];
    if (b == 0) continue;
    int bit = 0;
    while (((b >> bit) & 1) == 0) ++bit;
    last = (i - 1) * 8 + size_t(7 - bit);
    break;
  }
  return last != total && mPos < last;
}

Sps parseSps(const std::vector<uint8_t>& rbsp) {
  Sps s;
  BitReader r(rbsp);
  s.profileIdc = r.u(8);
  s.constraintFlags = r.u(8);
  s.levelIdc = r.u(8);
  s.id = r.ue();
  if (highProfile(s.profileIdc)) {
    s.chromaFormatIdc = r.ue();
    if (s.chromaFormatIdc == 3) r.u(1);
    r.ue();  // bit_depth_luma_minus8
    r.ue();  // bit_depth_chroma_minus8
    r.u(1);  // qpprime_y_zero_transform_bypass_flag
    if (r.u(1) != 0) return s;  // scaling matrices: not read here
  }
  s.log2MaxFrameNum = r.ue() + 4;
  s.pocType = r.ue();
  if (s.pocType == 0) {
    s.log2MaxPocLsb = r.ue() + 4;
  } else if (s.pocType == 1) {
    return s;
  }
  s.maxNumRefFrames = r.ue();
  s.gapsAllowed = r.u(1);
  // Sizes are coded minus one in macroblocks: a width of 176 is coded as 10 and stored as 11.
  s.mbWidth = r.ue() + 1;
  s.mbHeight = r.ue() + 1;
  s.frameMbsOnly = r.u(1);
  if (!s.frameMbsOnly) r.u(1);
  s.direct8x8 = r.u(1);
  s.cropping = r.u(1) != 0;
  if (s.cropping) {
    s.cropLeft = r.ue();
    s.cropRight = r.ue();
    s.cropTop = r.ue();
    s.cropBottom = r.ue();
  }
  s.vuiPresent = r.u(1);
  // The height above counts macroblock rows only for frame-only streams, and the 2-pixel crop
  // units and 8x8 chroma blocks need 4:2:0, hence both conditions. VUI contents are not read.
  s.valid = !r.overrun() && s.frameMbsOnly && s.chromaFormatIdc == 1;
  return s;
}

Pps parsePps(const std::vector<uint8_t>& rbsp) {
  Pps p;
  BitReader r(rbsp);
  p.id = r.ue();
  p.spsId = r.ue();
  p.entropyCodingMode = r.u(1);
  p.bottomFieldPicOrder = r.u(1);
  p.numSliceGroups = r.ue() + 1;
  // With several slice groups a map would follow here and macroblocks would not run in raster
  // order.
  if (p.numSliceGroups != 1) return p;
  p.numRefIdxL0 = r.ue() + 1;
  p.numRefIdxL1 = r.ue() + 1;
  p.weightedPred = r.u(1);
  p.weightedBipred = r.u(2);
  p.picInitQp = 26 + r.se();
  p.picInitQs = 26 + r.se();
  p.chromaQpOffset = r.se();
  p.deblockingControlPresent = r.u(1);
  p.constrainedIntraPred = r.u(1);
  p.redundantPicCntPresent = r.u(1);
  // Later fields, such as the High profile extension, stay unread.
  p.valid = !r.overrun();
  return p;
}

// Field widths and presence depend on the parameter sets, so both must already be valid. A header
// that returns early has valid false and leaves the reader partway through.
SliceHeader parseSliceHeader(BitReader& r, const Nal& nal, const Sps& sps, const Pps& pps) {
  SliceHeader h;
  h.firstMb = r.ue();
  h.sliceType = r.ue();
  h.ppsId = r.ue();
  h.frameNum = r.u(sps.log2MaxFrameNum);
  if (nal.type == kNalIdr) h.idrPicId = r.ue();
  if (sps.pocType == 0) {
    h.pocLsb = r.u(sps.log2MaxPocLsb);
    if (pps.bottomFieldPicOrder) r.se();
  }
  if (pps.redundantPicCntPresent) r.ue();
  uint32_t type = h.sliceType % 5;
  if (type == 1) return h;  // B slices are not read here
  if (type == 0 || type == 3) {
    h.numRefIdxOverride = r.u(1);
    if (h.numRefIdxOverride) r.ue();
    h.refPicListModification = r.u(1);
    if (h.refPicListModification) {
      for (;;) {
        uint32_t idc = r.ue();
        // The list ends with 3. The overrun test is needed because a reader past its end returns 0
        // forever.
        if (idc == 3 || r.overrun()) break;
        r.ue();
      }
    }
    if (pps.weightedPred) return h;
  }
  // Reference marking is present only in NAL units with a nonzero nal_ref_idc, and its form
  // differs for IDR.
  if (nal.refIdc != 0) {
    if (nal.type == kNalIdr) {
      h.noOutputOfPriorPics = r.u(1);
      h.longTermReference = r.u(1);
    } else {
      h.adaptiveRefPicMarking = r.u(1);
      if (h.adaptiveRefPicMarking) return h;
    }
  }
  if (pps.entropyCodingMode) return h;
  h.qpDelta = r.se();
  if (type == 3 || type == 4) return h;
  if (pps.deblockingControlPresent) {
    h.disableDeblocking = r.ue();
    // The two filter offsets are sent unless the filter is switched off with 1.
    if (h.disableDeblocking != 1) {
      r.se();
      r.se();
    }
  }
  h.valid = !r.overrun();
  return h;
}

// Returning false lets callers record the reason and leave in one statement. A later success does
// not clear the text.
bool PcmDecoder::fail(const std::string& why) {
  mError = why;
  return false;
}

// Either pointer may be null. On failure *picture and the reference planes are unchanged, while
// *info holds what was read up to that point.
bool PcmDecoder::decode(const std::vector<uint8_t>& au, DecodedPicture* picture,
                        AccessUnitInfo* info) {
  AccessUnitInfo local;
  AccessUnitInfo* in = info != nullptr ? info : &local;
  *in = AccessUnitInfo();
  std::vector<Nal> nals = splitAnnexB(au);
  std::vector<bool> covered;
  bool sawSlice = false;
  for (const Nal& nal : nals) {
    in->nalTypes.push_back(nal.type);
    if (nal.forbiddenZero != 0) return fail("forbidden_zero_bit set");
    switch (nal.type) {
      case kNalSps:
        mSps = parseSps(nal.rbsp);
        if (!mSps.valid) return fail("unreadable SPS");
        in->hasSps = true;
        break;
      case kNalPps:
        mPps = parsePps(nal.rbsp);
        if (!mPps.valid) return fail("unreadable PPS");
        in->hasPps = true;
        break;
      case kNalAud:
        in->hasAud = true;
        break;
      case kNalSlice:
      case kNalIdr: {
        // Parameter sets persist between calls, so a unit may rely on those sent earlier.
        if (!mSps.valid || !mPps.valid) return fail("slice before parameter sets");
        // The first slice sizes the planes for the whole picture: 11 x 9 macroblocks give 25344
        // luma and twice 6336 chroma samples. Later slices add to them.
        if (!sawSlice) {
          size_t n = size_t(mSps.mbWidth) * mSps.mbHeight;
          covered.assign(n, false);
          mY.assign(n * 256, 0);
          mCb.assign(n * 64, 0);
          mCr.assign(n * 64, 0);
          in->idr = nal.type == kNalIdr;
          sawSlice = true;
        }
        if ((nal.type == kNalIdr) != in->idr) return fail("IDR and non-IDR slices mixed");
        if (!decodeSlice(nal, in, &covered)) return false;
        break;
      }
      default:
        break;
    }
  }
  if (!sawSlice) return fail("no slice");
  // This check means no zero-filled gap can reach the output or the reference.
  for (bool c : covered) {
    if (!c) return fail("a macroblock is in no slice");
  }
  // The whole uncropped picture is kept, because skipped macroblocks copy by coded position.
  mRefY = mY;
  mRefCb = mCb;
  mRefCr = mCr;
  mHaveRef = true;
  if (picture != nullptr) {
    uint32_t lumaW = mSps.mbWidth * 16;
    picture->width = mSps.width();
    picture->height = mSps.height();
    picture->idr = in->idr;
    picture->y.resize(size_t(picture->width) * picture->height);
    for (uint32_t y = 0; y < picture->height; ++y) {
      memcpy(&picture->y[size_t(y) * picture->width],
             &mY[size_t(y + 2 * mSps.cropTop) * lumaW + 2 * mSps.cropLeft], picture->width);
    }
    uint32_t cw = (picture->width + 1) / 2;
    uint32_t ch = (picture->height + 1) / 2;
    uint32_t chromaW = mSps.mbWidth * 8;
    picture->cb.resize(size_t(cw) * ch);
    picture->cr.resize(size_t(cw) * ch);
    for (uint32_t y = 0; y < ch; ++y) {
      // A crop unit is two luma pixels but one chroma sample, so a cropLeft of 8 skips 16 luma and
      // 8 chroma samples.
      size_t from = size_t(y + mSps.cropTop) * chromaW + mSps.cropLeft;
      memcpy(&picture->cb[size_t(y) * cw], &mCb[from], cw);
      memcpy(&picture->cr[size_t(y) * cw], &mCr[from], cw);
    }
  }
  return true;
}

bool PcmDecoder::decodeSlice(const Nal& nal, AccessUnitInfo* info, std::vector<bool>* covered) {
  BitReader r(nal.rbsp);
  SliceHeader h = parseSliceHeader(r, nal, mSps, mPps);
  if (!h.valid) return fail("unreadable slice header");
  info->slices.push_back(h);
  if (!h.isIntra() && !h.isP()) return fail("slice type not I or P");
  if (h.isP() && !mHaveRef) return fail("P slice without a reference");
  const uint32_t mbW = mSps.mbWidth;
  const size_t total = covered->size();
  size_t mb = h.firstMb;
  // Handles the next macroblock in raster order. The range and duplicate checks come before any
  // plane is touched, so a bad first_mb or skip run cannot write outside the picture.
  auto place = [&](bool pcm) -> bool {
    if (mb >= total) return fail("macroblock beyond the picture");
    if ((*covered)[mb]) return fail("macroblock coded twice");
    (*covered)[mb] = true;
    uint32_t mbX = uint32_t(mb % mbW);
    uint32_t mbY = uint32_t(mb / mbW);
    if (pcm) {
      // 7.3.5: pcm_alignment_zero_bit, then 256 luma and 2 x 64 chroma
      // samples of 8 bits.
      while (!r.byteAligned()) {
        if (r.u(1) != 0) return fail("pcm_alignment_zero_bit is 1");
      }
      for (uint32_t row = 0; row < 16; ++row) {
        for (uint32_t x = 0; x < 16; ++x) {
          // With 11 macroblocks per row, mb 13 is column 2 of row 1, and its first luma sample
          // lands at 16 * 176 + 32 = 2848.
          mY[size_t(mbY * 16 + row) * mbW * 16 + mbX * 16 + x] = uint8_t(r.u(8));
        }
      }
      for (std::vector<uint8_t>* plane : {&mCb, &mCr}) {
        for (uint32_t row = 0; row < 8; ++row) {
          for (uint32_t x = 0; x < 8; ++x) {
            (*plane)[size_t(mbY * 8 + row) * mbW * 8 + mbX * 8 + x] = uint8_t(r.u(8));
          }
        }
      }
      ++info->pcmMbs;
    } else {
      // Every neighbour is intra or a zero-motion skip, so the predicted
      // motion of P_Skip is zero (8.4.1.1): a copy of the reference.
      for (uint32_t row = 0; row < 16; ++row) {
        size_t at = size_t(mbY * 16 + row) * mbW * 16 + mbX * 16;
        memcpy(&mY[at], &mRefY[at], 16);
      }
      for (uint32_t row = 0; row < 8; ++row) {
        size_t at = size_t(mbY * 8 + row) * mbW * 8 + mbX * 8;
        memcpy(&mCb[at], &mRefCb[at], 8);
        memcpy(&mCr[at], &mRefCr[at], 8);
      }
      ++info->skippedMbs;
    }
    ++mb;
    // Samples read past the end were stored as zeros, so the overrun has to fail the slice here.
    return !r.overrun() || fail("slice data ends early");
  };
  // 7.3.4, CAVLC without MBAFF.
  bool more = true;
  do {
    if (!h.isIntra()) {
      uint32_t run = r.ue();
      if (r.overrun()) return fail("unreadable mb_skip_run");
      for (uint32_t i = 0; i < run; ++i) {
        if (!place(false)) return false;
      }
      // After a nonzero run the slice may simply end: a fully skipped 99-macroblock picture is one
      // run of 99 and no macroblock type. After a run of 0 a macroblock must follow, so more stays
      // true.
      if (run > 0) more = r.moreRbspData();
    }
    if (more) {
      uint32_t mbType = r.ue();
      uint32_t pcmType = h.isIntra() ? 25 : 30;
      if (mbType != pcmType) return fail("macroblock type other than I_PCM");
      if (!place(true)) return false;
    }
    more = r.moreRbspData();
  } while (more);
  // rbsp_slice_trailing_bits: a one, then zeros.
  if (r.u(1) != 1) return fail("no rbsp_stop_one_bit");
  while (!r.byteAligned()) {
    if (r.u(1) != 0) return fail("rbsp_alignment_zero_bit is 1");
  }
  // The stop bit must lie in the last byte, so even extra zero bytes are refused.
  if (r.bitsLeft() != 0) return fail("bytes after the slice's trailing bits");
  return true;
}

}  // namespace h264
}  // namespace qast_test
