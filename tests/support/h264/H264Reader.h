#ifndef QAST_TESTS_SUPPORT_H264_H264READER_H
#define QAST_TESTS_SUPPORT_H264_H264READER_H

// A reader of H.264 Annex B streams written from the standard, apart from
// any writer: NAL units, emulation prevention, the sequence and picture
// parameter sets, slice headers and, for streams of I_PCM and P_Skip
// macroblocks only, the slice data, so that such a stream can be decoded to
// pictures without an outside tool.

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace qast_test {
namespace h264 {

struct Nal {
  size_t offset = 0;           // of the start code in the stream
  size_t startCodeLength = 0;  // 3 or 4
  uint32_t forbiddenZero = 0;
  uint32_t refIdc = 0;
  uint32_t type = 0;
  std::vector<uint8_t> payload;  // the NAL unit after its header, as sent
  std::vector<uint8_t> rbsp;     // the same without emulation prevention
  size_t emulationBytes = 0;     // 0x03 bytes removed
};

// Splits a stream at its start codes.
std::vector<Nal> splitAnnexB(const uint8_t* data, size_t size);
inline std::vector<Nal> splitAnnexB(const std::vector<uint8_t>& s) {
  return splitAnnexB(s.data(), s.size());
}
// True when a NAL payload never holds 00 00 00, 00 00 01, 00 00 02, or
// 00 00 03 followed by anything but 00 to 03, and never ends in 00.
bool emulationPreventionValid(const std::vector<uint8_t>& payload);

class BitReader {
 public:
  explicit BitReader(const std::vector<uint8_t>& rbsp) : mData(rbsp) {}
  uint32_t u(uint32_t bits);
  uint32_t ue();
  int32_t se();
  bool byteAligned() const { return mPos % 8 == 0; }
  // Per the standard: more data unless only the stop bit and zero
  // alignment remain.
  bool moreRbspData() const;
  size_t position() const { return mPos; }
  bool overrun() const { return mOverrun; }
  size_t bitsLeft() const { return mPos >= mData.size() * 8 ? 0 : mData.size() * 8 - mPos; }

 private:
  const std::vector<uint8_t>& mData;
  size_t mPos = 0;
  bool mOverrun = false;
};

struct Sps {
  uint32_t profileIdc = 0;
  uint32_t constraintFlags = 0;  // the byte after profile_idc
  uint32_t levelIdc = 0;
  uint32_t id = 0;
  uint32_t chromaFormatIdc = 1;
  uint32_t log2MaxFrameNum = 0;
  uint32_t pocType = 0;
  uint32_t log2MaxPocLsb = 0;
  uint32_t maxNumRefFrames = 0;
  uint32_t gapsAllowed = 0;
  uint32_t mbWidth = 0;
  uint32_t mbHeight = 0;
  uint32_t frameMbsOnly = 0;
  uint32_t direct8x8 = 0;
  bool cropping = false;
  uint32_t cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;  // 2-pixel units
  uint32_t vuiPresent = 0;
  bool valid = false;

  uint32_t width() const { return mbWidth * 16 - 2 * (cropLeft + cropRight); }
  uint32_t height() const { return mbHeight * 16 - 2 * (cropTop + cropBottom); }
};

struct Pps {
  uint32_t id = 0;
  uint32_t spsId = 0;
  uint32_t entropyCodingMode = 0;
  uint32_t bottomFieldPicOrder = 0;
  uint32_t numSliceGroups = 0;
  uint32_t numRefIdxL0 = 0;
  uint32_t numRefIdxL1 = 0;
  uint32_t weightedPred = 0;
  uint32_t weightedBipred = 0;
  int32_t picInitQp = 0;
  int32_t picInitQs = 0;
  int32_t chromaQpOffset = 0;
  uint32_t deblockingControlPresent = 0;
  uint32_t constrainedIntraPred = 0;
  uint32_t redundantPicCntPresent = 0;
  bool valid = false;
};

struct SliceHeader {
  uint32_t firstMb = 0;
  uint32_t sliceType = 0;  // as coded, 0 to 9
  uint32_t ppsId = 0;
  uint32_t frameNum = 0;
  uint32_t idrPicId = 0;
  uint32_t pocLsb = 0;
  uint32_t numRefIdxOverride = 0;
  uint32_t refPicListModification = 0;
  uint32_t noOutputOfPriorPics = 0;
  uint32_t longTermReference = 0;
  uint32_t adaptiveRefPicMarking = 0;
  int32_t qpDelta = 0;
  uint32_t disableDeblocking = 0;
  bool valid = false;

  bool isIntra() const { return sliceType % 5 == 2; }
  bool isP() const { return sliceType % 5 == 0; }
};

Sps parseSps(const std::vector<uint8_t>& rbsp);
Pps parsePps(const std::vector<uint8_t>& rbsp);
// Reads the header and leaves the reader at the slice data.
SliceHeader parseSliceHeader(BitReader& r, const Nal& nal, const Sps& sps, const Pps& pps);

// A decoded picture, cropped to the SPS's visible size.
struct DecodedPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> y;   // width x height
  std::vector<uint8_t> cb;  // (width + 1) / 2 x (height + 1) / 2
  std::vector<uint8_t> cr;
  bool idr = false;
};

struct AccessUnitInfo {
  bool idr = false;
  bool hasSps = false;
  bool hasPps = false;
  bool hasAud = false;
  std::vector<uint32_t> nalTypes;
  std::vector<SliceHeader> slices;
  size_t skippedMbs = 0;
  size_t pcmMbs = 0;
};

// Decodes streams of I_PCM and P_Skip macroblocks, one access unit at a
// time; anything else is refused with a reason.
class PcmDecoder {
 public:
  bool decode(const std::vector<uint8_t>& accessUnit, DecodedPicture* picture,
              AccessUnitInfo* info);
  const std::string& error() const { return mError; }
  const Sps& sps() const { return mSps; }

 private:
  bool fail(const std::string& why);
  bool decodeSlice(const Nal& nal, AccessUnitInfo* info, std::vector<bool>* covered);

  Sps mSps;
  Pps mPps;
  std::vector<uint8_t> mY, mCb, mCr;  // the whole coded picture
  std::vector<uint8_t> mRefY, mRefCb, mRefCr;
  bool mHaveRef = false;
  std::string mError;
};

}  // namespace h264
}  // namespace qast_test

#endif
