/*
 * Parses AAC raw data blocks bit by bit, from ADTS, ADIF or bare framing, into frames with their
 * elements, channels, spectra and faults. Each reader wraps its input in a bounded bit cursor,
 * which the block parser advances through elements and channel streams down to single code words.
 * The cursor remembers an overrun, so most reads go unchecked and a later test of ok() turns it
 * into a fault. Faults that leave the next position unknown stop the block, while milder ones are
 * recorded and reading goes on. The parser also notes the bit ranges that the ADTS checksum
 * covers, for the ADTS reader to verify afterwards.
 */
#include "tests/support/aac/AacStreamReader.h"

#include <algorithm>
#include <cstdio>

#include "tests/support/aac/AdtsCrc.h"

namespace aactest {

namespace {

constexpr int kEightShort = 2;
constexpr int kLtpObject = 4;
constexpr int kMaxLtpLongSfb = 40;

enum ElementId { kSce = 0, kCpe = 1, kCce = 2, kLfe = 3, kDse = 4, kPce = 5, kFil = 6, kEnd = 7 };

// Every conversion in fmt must take a long. Surplus arguments are ignored, and text beyond 159
// characters is cut.
std::string format(const char* fmt, long a = 0, long b = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

// MSB-first reads over a copy padded with zero bytes, so that the prefix
// decoders may look past the end; a read past the limit is an overrun.
class Bits {
 public:
  // The limit stays at the real size; the 8 added bytes exist just for decoders that look ahead.
  Bits(const uint8_t* data, size_t size) : mBuf(data, data + size), mLimit(size * 8) { mBuf.resize(size + 8, 0); }

  uint32_t get(int n) {
    // An overrun is permanent: the position is pinned to the limit and 0 is returned, so later
    // reads of one bit or more fail as well.
    if (mPos + static_cast<size_t>(n) > mLimit) {
      mOverrun = true;
      mPos = mLimit;
      return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++mPos) v = (v << 1) | ((mBuf[mPos / 8] >> (7 - mPos % 8)) & 1u);
    return v;
  }
  // After a prefix decode that moved pos.
  void checkLimit() {
    // The table decoders move the position through posRef() without testing the limit, so this has
    // to follow each such decode.
    if (mPos > mLimit) {
      mOverrun = true;
      mPos = mLimit;
    }
  }
  size_t pos() const { return mPos; }
  size_t& posRef() { return mPos; }
  size_t limit() const { return mLimit; }
  bool ok() const { return !mOverrun; }
  const uint8_t* data() const { return mBuf.data(); }

 private:
  std::vector<uint8_t> mBuf;
  size_t mLimit;
  size_t mPos = 0;
  bool mOverrun = false;
};

// A stretch of the block that enters the checksum: protectedBits real bits from bit position
// start, followed by zeroBits zeros that fill it up to its fixed length.
struct CrcRegion {
  size_t start;
  int protectedBits;
  int zeroBits;
};

// One raw data block's parse.
class BlockParser {
 public:
  // The tables, hook, cursor and frame are held by reference or pointer and must outlive the
  // parser.
  BlockParser(const AacTables& tables, const FillHook& fill, Bits& bits, int sfIndex, int objectType, ReadFrame* frame)
      : mTables(tables), mFill(fill), mBits(bits), mSfIndex(sfIndex), mObjectType(objectType), mFrame(frame) {}

  // Elements up to END and the alignment after it; false on a fault that
  // stops the parse.
  bool parse() {
    if (mSfIndex < 0 || mSfIndex > 11) return fault("sampling frequency index %ld has no band tables", mSfIndex);
    for (;;) {
      // Taken before the id is read, so an element's bit count includes its 3 id bits.
      const size_t idStart = mBits.pos();
      const int id = static_cast<int>(mBits.get(3));
      if (!mBits.ok()) return fault("the block ends before its END element");
      if (id == kEnd) break;
      ReadElement e;
      e.type = id;
      bool good = true;
      switch (id) {
        case kSce:
        case kLfe:
          good = singleChannel(&e);
          break;
        case kCpe:
          good = channelPair(&e);
          break;
        case kFil:
          good = fill(&e);
          break;
        default:
          return fault("element id %ld is not one this reader takes", id);
      }
      e.bits = static_cast<int>(mBits.pos() - idStart);
      // Stored before the result is looked at, so a faulty frame still shows how far its last
      // element got.
      mFrame->elements.push_back(e);
      if (!good) return false;
      if (!mBits.ok()) return fault("element %ld runs past the end", id);
    }
    // At bit 13 this gives 3, and on a byte boundary 0. Non-zero padding is recorded but does not
    // stop the parse, since the position is still known.
    const size_t pad = (8 - mBits.pos() % 8) % 8;
    if (mBits.get(static_cast<int>(pad)) != 0) fault("non-zero byte alignment bits");
    if (!mBits.ok()) return fault("the alignment runs past the end");
    return true;
  }

  const std::vector<CrcRegion>& regions() const { return mRegions; }

 private:
  bool fault(const char* fmt, long a = 0, long b = 0) {
    mFrame->faults.push_back(format(fmt, a, b));
    return false;
  }

  const std::vector<int>& longBands() const { return mTables.longOffsets()[static_cast<size_t>(mSfIndex)]; }
  const std::vector<int>& shortBands() const { return mTables.shortOffsets()[static_cast<size_t>(mSfIndex)]; }

  void region(size_t start, size_t end, int room) {
    // With room for 192, a 150-bit element gives 150 protected bits and 42 zeros, and a 500-bit
    // one gives its first 192 bits and no zeros.
    const int length = static_cast<int>(std::min<size_t>(end - start, static_cast<size_t>(room)));
    mRegions.push_back({start, length, room - length});
  }

  bool singleChannel(ReadElement* e) {
    // The checksum region starts at the instance tag, after the element id.
    const size_t tagStart = mBits.pos();
    e->tag = static_cast<int>(mBits.get(4));
    e->channels.push_back(static_cast<int>(mFrame->channels.size()));
    mFrame->channels.emplace_back();
    const bool good = channelStream(&mFrame->channels.back(), false);
    region(tagStart, mBits.pos(), 192);
    return good;
  }

  bool channelPair(ReadElement* e) {
    const size_t tagStart = mBits.pos();
    e->tag = static_cast<int>(mBits.get(4));
    e->commonWindow = static_cast<int>(mBits.get(1));
    const size_t first = mFrame->channels.size();
    e->channels = {static_cast<int>(first), static_cast<int>(first) + 1};
    // Both channels are added before any pointer is taken, because growing the vector could move
    // them.
    mFrame->channels.resize(first + 2);
    ReadChannel* a = &mFrame->channels[first];
    ReadChannel* b = &mFrame->channels[first + 1];
    if (e->commonWindow) {
      // With a common window ics_info comes once, ahead of both channel streams, and fills the
      // first channel. The second gets its own LTP fields straight from this call.
      if (!icsInfo(a, b)) return false;
      e->msMaskPresent = static_cast<int>(mBits.get(2));
      if (e->msMaskPresent == 3) return fault("ms_mask_present 3 is reserved");
      if (e->msMaskPresent == 1) {
        // One flag per band of each window group: 3 groups with a max_sfb of 10 make 30 bits.
        const size_t n = a->groupLengths.size() * static_cast<size_t>(a->maxSfb);
        for (size_t i = 0; i < n; ++i) e->msUsed.push_back(static_cast<int>(mBits.get(1)));
      }
      // Must precede the second channel's stream, which then reads no ics_info and relies on the
      // copied window fields. LTP fields are left out, as they belong to one channel.
      copyWindow(*a, b);
    }
    if (!channelStream(a, e->commonWindow != 0)) return false;
    const size_t secondStart = mBits.pos();
    const bool good = channelStream(b, e->commonWindow != 0);
    // A pair adds two regions, one from its tag and one from its second channel stream. The
    // checksum runs through them in the order in which they are added here.
    region(tagStart, mBits.pos(), 192);
    region(secondStart, mBits.pos(), 128);
    return good;
  }

  static void copyWindow(const ReadChannel& from, ReadChannel* to) {
    to->windowSequence = from.windowSequence;
    to->windowShape = from.windowShape;
    to->maxSfb = from.maxSfb;
    to->groupingBits = from.groupingBits;
    to->groupLengths = from.groupLengths;
    to->predictorDataPresent = from.predictorDataPresent;
  }

  bool fill(ReadElement* e) {
    int count = static_cast<int>(mBits.get(4));
    // 15 is an escape: the next 8 bits less 1 are added, so a following 1 gives 15 bytes and a
    // following 255 gives 269.
    if (count == 15) count += static_cast<int>(mBits.get(8)) - 1;
    e->fillCount = count;
    const size_t payload = mBits.pos();
    // Tested before the hook runs, so the hook is not given a payload that reaches past the data.
    // The payload position is in bits and need not fall on a byte boundary.
    if (payload + 8 * static_cast<size_t>(count) > mBits.limit()) return fault("fill element of %ld bytes runs past the end", count);
    if (mFill) mFill(mBits.data(), payload, count);
    for (int i = 0; i < count; ++i) mBits.get(8);
    return true;
  }

  // ics_info; second is the pair's other channel when the window is common.
  bool icsInfo(ReadChannel* ch, ReadChannel* second) {
    if (mBits.get(1) != 0) fault("ics_reserved_bit set");
    ch->windowSequence = static_cast<int>(mBits.get(2));
    ch->windowShape = static_cast<int>(mBits.get(1));
    if (ch->windowSequence == kEightShort) {
      ch->maxSfb = static_cast<int>(mBits.get(4));
      ch->groupingBits = static_cast<int>(mBits.get(7));
      // Each grouping bit, highest first, tells whether windows 1 to 7 join the window before
      // them. Bits 1100000 give lengths 3, 1, 1, 1, 1, 1; the lengths add up to 8.
      ch->groupLengths = {1};
      for (int w = 1; w < 8; ++w) {
        if ((ch->groupingBits >> (7 - w)) & 1) {
          ++ch->groupLengths.back();
        } else {
          ch->groupLengths.push_back(1);
        }
      }
      // The offset table has one entry more than there are bands. This bound keeps the later
      // look-ups at max_sfb inside the table.
      if (ch->maxSfb > static_cast<int>(shortBands().size()) - 1) {
        return fault("max_sfb %ld above the short band count %ld", ch->maxSfb, static_cast<long>(shortBands().size()) - 1);
      }
    } else {
      ch->maxSfb = static_cast<int>(mBits.get(6));
      // A long window is treated as one group of one window, so the code after this needs few
      // special cases.
      ch->groupLengths = {1};
      if (ch->maxSfb > static_cast<int>(longBands().size()) - 1) {
        return fault("max_sfb %ld above the long band count %ld", ch->maxSfb, static_cast<long>(longBands().size()) - 1);
      }
      ch->predictorDataPresent = static_cast<int>(mBits.get(1));
      if (ch->predictorDataPresent) {
        // In other object types the bit announces data that this parser has no reading for, so it
        // cannot go on.
        if (mObjectType != kLtpObject) return fault("predictor_data_present in object type %ld", mObjectType);
        ch->ltp.dataPresent = static_cast<int>(mBits.get(1));
        if (ch->ltp.dataPresent) ltpData(ch->maxSfb, &ch->ltp);
        // The second channel's LTP data follows within the same ics_info and uses the shared
        // max_sfb.
        if (second != nullptr) {
          second->ltp.dataPresent = static_cast<int>(mBits.get(1));
          if (second->ltp.dataPresent) ltpData(ch->maxSfb, &second->ltp);
        }
      }
    }
    // fault() returns false, so this both records the overrun and reports failure.
    return mBits.ok() || fault("ics_info runs past the end");
  }

  void ltpData(int maxSfb, LtpFields* ltp) {
    ltp->lag = static_cast<int>(mBits.get(11));
    ltp->coef = static_cast<int>(mBits.get(3));
    // Flags are sent for at most 40 bands, even when max_sfb is higher.
    for (int b = 0; b < std::min(maxSfb, kMaxLtpLongSfb); ++b) ltp->longUsed.push_back(static_cast<int>(mBits.get(1)));
  }

  bool channelStream(ReadChannel* ch, bool commonWindow) {
    const size_t start = mBits.pos();
    ch->globalGain = static_cast<int>(mBits.get(8));
    // With a common window the pair has already read ics_info and filled in this channel's window
    // fields.
    if (!commonWindow && !icsInfo(ch, nullptr)) return false;
    size_t at = mBits.pos();
    if (!sectionData(ch)) return false;
    ch->sectionBits = static_cast<int>(mBits.pos() - at);
    at = mBits.pos();
    if (!scaleFactorData(ch)) return false;
    ch->scaleFactorBits = static_cast<int>(mBits.pos() - at);
    static const char* const kFlags[3] = {"pulse_data_present", "tns_data_present", "gain_control_data_present"};
    // A set flag means that extra data follows which is not parsed here, so the rest of the
    // channel could not be located.
    for (const char* flag : kFlags) {
      if (mBits.get(1) != 0) {
        mFrame->faults.push_back(std::string(flag) + " set");
        return false;
      }
    }
    at = mBits.pos();
    if (!spectralData(ch)) return false;
    ch->spectralBits = static_cast<int>(mBits.pos() - at);
    ch->streamBits = static_cast<int>(mBits.pos() - start);
    return mBits.ok() || fault("individual_channel_stream runs past the end");
  }

  bool sectionData(ReadChannel* ch) {
    const bool isShort = ch->windowSequence == kEightShort;
    const int lenBits = isShort ? 3 : 5;
    // The largest length value, 7 or 31, means that another length follows and is added. A long
    // section of 40 bands is sent as 31 then 9, and one of exactly 31 as 31 then 0.
    const int escape = (1 << lenBits) - 1;
    ch->sections.assign(ch->groupLengths.size(), {});
    ch->bandCodebook.assign(ch->groupLengths.size() * static_cast<size_t>(ch->maxSfb), 0);
    for (size_t g = 0; g < ch->groupLengths.size(); ++g) {
      int k = 0;
      while (k < ch->maxSfb) {
        const int book = static_cast<int>(mBits.get(4));
        int length = 0;
        int step = 0;
        do {
          step = static_cast<int>(mBits.get(lenBits));
          length += step;
        } while (step == escape && mBits.ok());
        if (!mBits.ok()) return fault("section data runs past the end");
        if (book == 12) return fault("reserved codebook 12 in group %ld", static_cast<long>(g));
        if (book > 12) return fault("codebook %ld (noise or intensity) is not one this reader takes", book);
        if (length == 0) return fault("empty section in group %ld", static_cast<long>(g));
        // Keeps the writes to bandCodebook in range, and with them the band sums that spectralData
        // takes from these sections.
        if (k + length > ch->maxSfb) {
          return fault("sections of group %ld cover more than max_sfb %ld bands", static_cast<long>(g), ch->maxSfb);
        }
        ch->sections[g].push_back({book, length});
        // The array is flat, with max_sfb entries per group: band 2 of group 1 with a max_sfb of
        // 10 is entry 12.
        for (int b = k; b < k + length; ++b) ch->bandCodebook[g * static_cast<size_t>(ch->maxSfb) + static_cast<size_t>(b)] = book;
        k += length;
      }
    }
    return true;
  }

  bool scaleFactorData(ReadChannel* ch) {
    // Scale factors are coded as differences, starting from the global gain: a gain of 100 with
    // differences 0, -3 and 5 gives 100, 97 and 102.
    int previous = ch->globalGain;
    ch->scaleFactor.assign(ch->bandCodebook.size(), 0);
    for (size_t i = 0; i < ch->bandCodebook.size(); ++i) {
      // A band of codebook 0 has no code in the stream, keeps 0 and leaves the running value as it
      // was.
      if (ch->bandCodebook[i] == 0) continue;
      int difference = 0;
      if (!mTables.decodeScalefactor(mBits.data(), &mBits.posRef(), &difference)) {
        return fault("no scale-factor code (difference outside -60..60) at band %ld", static_cast<long>(i));
      }
      mBits.checkLimit();
      if (!mBits.ok()) return fault("scale-factor data runs past the end");
      previous += difference;
      if (previous < 0 || previous > 255) return fault("scale factor %ld outside 0..255 at band %ld", previous, static_cast<long>(i));
      ch->scaleFactor[i] = previous;
    }
    return true;
  }

  // One code word with its sign bits and escapes into out.
  bool tuple(int book, int* out) {
    const SpectrumBook& sb = mTables.spectrum(book);
    int index = 0;
    if (!mTables.decodeSpectrumIndex(book, mBits.data(), &mBits.posRef(), &index)) {
      return fault("no code word of codebook %ld", book);
    }
    mBits.checkLimit();
    sb.valuesOf(index, out);
    // Unsigned books code magnitudes, and a sign bit follows for each non-zero value, in order.
    // Zeros have none, so reading one for them would shift all that comes after.
    if (!sb.isSigned) {
      for (int i = 0; i < sb.dimension; ++i) {
        if (out[i] != 0 && mBits.get(1) != 0) out[i] = -out[i];
      }
    }
    // In book 11 a magnitude of 16 marks an escape. Escapes follow the sign bits of the whole
    // tuple, so the sign is already applied and -16 has to match too.
    if (book == 11) {
      for (int i = 0; i < sb.dimension; ++i) {
        if (out[i] != 16 && out[i] != -16) continue;
        int n = 0;
        while (mBits.get(1) == 1 && mBits.ok()) {
          if (++n > 8) return fault("escape prefix longer than 8 one-bits");
        }
        // The n one-bits before the zero set the width: 110 gives n = 2, then 6 bits are added to
        // 64, so a value of 5 there makes 69. The limit of 8 caps the magnitude at 8191.
        const int magnitude = (1 << (n + 4)) + static_cast<int>(mBits.get(n + 4));
        out[i] = out[i] < 0 ? -magnitude : magnitude;
      }
    }
    return mBits.ok() || fault("spectral data runs past the end");
  }

  bool spectralData(ReadChannel* ch) {
    const bool isShort = ch->windowSequence == kEightShort;
    const std::vector<int>& bands = isShort ? shortBands() : longBands();
    ch->spectrum.assign(1024, 0);
    int window = 0;
    for (size_t g = 0; g < ch->groupLengths.size(); ++g) {
      const int len = ch->groupLengths[g];
      // The group's coefficients, band after band, each band's windows in turn.
      std::vector<int> grouped(static_cast<size_t>(bands[static_cast<size_t>(ch->maxSfb)] * len), 0);
      int band = 0;
      for (const auto& [book, length] : ch->sections[g]) {
        // Offsets are per window, so they scale with the group's length: a band at 4 to 8 in a
        // group of 3 windows fills 12 to 24.
        const int begin = bands[static_cast<size_t>(band)] * len;
        const int end = bands[static_cast<size_t>(band + length)] * len;
        // Advanced before the test for codebook 0, so a silent section still moves the band
        // position; its coefficients stay 0.
        band += length;
        if (book == 0) continue;
        const int dim = mTables.spectrum(book).dimension;
        // A tuple writes dim values from k on, so a section's width must be a multiple of dim for
        // the last one to stay inside it.
        for (int k = begin; k < end; k += dim) {
          if (!tuple(book, &grouped[static_cast<size_t>(k)])) return false;
        }
      }
      // Undoes the interleaving, giving each short window its own 128 coefficients. With window =
      // 3, w = 1 and k = 5 the value lands at 4 * 128 + 5 = 517. For a long window this is a plain
      // copy.
      size_t at = 0;
      for (int b = 0; b < ch->maxSfb; ++b) {
        const int lo = bands[static_cast<size_t>(b)];
        const int hi = bands[static_cast<size_t>(b) + 1];
        for (int w = 0; w < len; ++w) {
          for (int k = lo; k < hi; ++k) ch->spectrum[static_cast<size_t>((window + w) * 128 + k)] = grouped[at++];
        }
      }
      window += len;
    }
    return true;
  }

  const AacTables& mTables;
  const FillHook& mFill;
  Bits& mBits;
  int mSfIndex;
  int mObjectType;
  ReadFrame* mFrame;
  std::vector<CrcRegion> mRegions;
};

// The standard's element layouts of channel configurations 1 to 7.
const std::vector<int>* configurationLayout(int configuration) {
  static const std::vector<int> kLayouts[8] = {{},
                                               {kSce},
                                               {kCpe},
                                               {kSce, kCpe},
                                               {kSce, kCpe, kSce},
                                               {kSce, kCpe, kCpe},
                                               {kSce, kCpe, kCpe, kLfe},
                                               {kSce, kCpe, kCpe, kCpe, kLfe}};
  // Other configurations have no fixed layout here; the null result makes the caller skip the
  // comparison.
  return configuration >= 1 && configuration <= 7 ? &kLayouts[configuration] : nullptr;
}

int channelCount(const ReadFrame& f) { return static_cast<int>(f.channels.size()); }

// All the counts come before the lists they size, so they are read first and the lists then follow
// in fixed order.
void parsePce(Bits& b, PceFields* p) {
  p->elementInstanceTag = static_cast<int>(b.get(4));
  p->objectType = static_cast<int>(b.get(2));
  p->samplingFrequencyIndex = static_cast<int>(b.get(4));
  const int front = static_cast<int>(b.get(4));
  const int side = static_cast<int>(b.get(4));
  const int back = static_cast<int>(b.get(4));
  const int lfe = static_cast<int>(b.get(2));
  const int assoc = static_cast<int>(b.get(3));
  const int cc = static_cast<int>(b.get(4));
  p->monoMixdownPresent = static_cast<int>(b.get(1));
  if (p->monoMixdownPresent) p->monoMixdownElementNumber = static_cast<int>(b.get(4));
  p->stereoMixdownPresent = static_cast<int>(b.get(1));
  if (p->stereoMixdownPresent) p->stereoMixdownElementNumber = static_cast<int>(b.get(4));
  p->matrixMixdownIdxPresent = static_cast<int>(b.get(1));
  if (p->matrixMixdownIdxPresent) {
    p->matrixMixdownIdx = static_cast<int>(b.get(2));
    p->pseudoSurroundEnable = static_cast<int>(b.get(1));
  }
  const auto pairs = [&b](int n, std::vector<std::pair<int, int>>* out) {
    for (int i = 0; i < n; ++i) {
      const int flag = static_cast<int>(b.get(1));
      out->push_back({flag, static_cast<int>(b.get(4))});
    }
  };
  pairs(front, &p->front);
  pairs(side, &p->side);
  pairs(back, &p->back);
  for (int i = 0; i < lfe; ++i) p->lfe.push_back(static_cast<int>(b.get(4)));
  for (int i = 0; i < assoc; ++i) p->assocData.push_back(static_cast<int>(b.get(4)));
  pairs(cc, &p->cc);
  // Aligns relative to where the cursor's data starts, which is the start of the ADIF header, not
  // of this element.
  b.get(static_cast<int>((8 - b.pos() % 8) % 8));
  const int comment = static_cast<int>(b.get(8));
  for (int i = 0; i < comment; ++i) p->comment.push_back(static_cast<uint8_t>(b.get(8)));
}

// Coupling and associated data elements are not counted as output channels.
int pceChannels(const PceFields& p) {
  int n = static_cast<int>(p.lfe.size());
  for (const auto* list : {&p.front, &p.side, &p.back}) {
    for (const auto& [isCpe, tag] : *list) n += isCpe ? 2 : 1;
  }
  return n;
}

// Raw data blocks from the current position to the end of bits.
void readBlocks(const AacTables& tables, const FillHook& hook, Bits& bits, int sfIndex, int objectType, int channels,
                ReadStream* out) {
  // Blocks carry no length here: the next one starts where the last one's alignment ended. After a
  // faulty block that place is unknown, so reading stops.
  while (bits.pos() < bits.limit()) {
    ReadFrame f;
    f.startByte = bits.pos() / 8;
    BlockParser parser(tables, hook, bits, sfIndex, objectType, &f);
    const bool good = parser.parse();
    // Rounded up, since a fault can stop the parse in the middle of a byte.
    f.bytes = (bits.pos() + 7) / 8 - f.startByte;
    // A negative channel count turns this check off.
    if (good && channels >= 0 && channelCount(f) != channels) {
      f.faults.push_back(format("%ld channels in the block, %ld configured", channelCount(f), channels));
    }
    out->frames.push_back(std::move(f));
    if (!good) {
      out->faults.push_back("the stream is not read past a faulty block");
      return;
    }
  }
}

}  // namespace

std::vector<std::string> ReadStream::allFaults() const {
  std::vector<std::string> all = faults;
  for (size_t i = 0; i < frames.size(); ++i) {
    for (const std::string& f : frames[i].faults) all.push_back("frame " + std::to_string(i) + ": " + f);
  }
  return all;
}

// Unlike the other two readers, this one steps by the declared frame length, so a fault inside a
// block costs that frame and the following ones are still read.
ReadStream AacStreamReader::readAdts(const uint8_t* data, size_t size) const {
  ReadStream out;
  size_t at = 0;
  while (at < size) {
    if (size - at < 7) {
      out.faults.push_back(format("%ld bytes left, less than an ADTS header", static_cast<long>(size - at)));
      break;
    }
    ReadFrame f;
    f.startByte = at;
    AdtsHeaderFields& h = f.adts;
    {
      // The fields below add up to exactly 56 bits, the 7 bytes present with or without a
      // checksum.
      Bits head(data + at, 7);
      h.syncword = static_cast<int>(head.get(12));
      h.id = static_cast<int>(head.get(1));
      h.layer = static_cast<int>(head.get(2));
      h.protectionAbsent = static_cast<int>(head.get(1));
      h.profile = static_cast<int>(head.get(2));
      h.samplingFrequencyIndex = static_cast<int>(head.get(4));
      h.privateBit = static_cast<int>(head.get(1));
      h.channelConfiguration = static_cast<int>(head.get(3));
      h.originalCopy = static_cast<int>(head.get(1));
      h.home = static_cast<int>(head.get(1));
      h.copyrightIdentificationBit = static_cast<int>(head.get(1));
      h.copyrightIdentificationStart = static_cast<int>(head.get(1));
      h.frameLength = static_cast<int>(head.get(13));
      h.bufferFullness = static_cast<int>(head.get(11));
      h.numRawDataBlocks = static_cast<int>(head.get(2));
    }
    const int headerBytes = h.protectionAbsent ? 7 : 9;
    bool stop = false;
    // The header checks all run before the stop takes effect, so one bad header can report several
    // faults. A non-zero layer is recorded without stopping.
    if (h.syncword != 0xFFF) f.faults.push_back(format("syncword 0x%lx", h.syncword)), stop = true;
    if (h.layer != 0) f.faults.push_back(format("layer %ld", h.layer));
    if (h.samplingFrequencyIndex > 11) f.faults.push_back(format("sampling frequency index %ld", h.samplingFrequencyIndex)), stop = true;
    if (h.numRawDataBlocks != 0) f.faults.push_back(format("%ld raw data blocks, not one", h.numRawDataBlocks + 1)), stop = true;
    if (h.frameLength < headerBytes) f.faults.push_back(format("frame length %ld", h.frameLength)), stop = true;
    if (!stop && at + static_cast<size_t>(h.frameLength) > size) {
      f.faults.push_back(format("frame length %ld runs past the end of the data (%ld bytes left)", h.frameLength,
                                static_cast<long>(size - at)));
      stop = true;
    }
    if (stop) {
      out.frames.push_back(std::move(f));
      out.faults.push_back("the stream is not read past a faulty header");
      break;
    }
    // Bounded to this frame, so a damaged block overruns here instead of reading into the next
    // frame.
    Bits bits(data + at, static_cast<size_t>(h.frameLength));
    bits.get(56);
    if (!h.protectionAbsent) h.crc = static_cast<int>(bits.get(16));
    // The profile field is the object type less 1, so profile 3 is object type 4, the one that may
    // carry LTP data.
    BlockParser parser(mTables, mFill, bits, h.samplingFrequencyIndex, h.profile + 1, &f);
    const bool good = parser.parse();
    // A block that parsed cleanly must also use up the whole frame; bytes left over are a fault.
    if (good && bits.pos() != bits.limit()) {
      f.faults.push_back(format("END and alignment end at byte %ld of a %ld-byte frame", static_cast<long>(bits.pos() / 8),
                                h.frameLength));
    }
    if (good) {
      if (const std::vector<int>* layout = configurationLayout(h.channelConfiguration)) {
        std::vector<int> types;
        for (const ReadElement& e : f.elements) {
          // Fill elements may stand between the others and are no part of the layout.
          if (e.type != kFil) types.push_back(e.type);
        }
        if (types != *layout) f.faults.push_back(format("elements do not match channel configuration %ld", h.channelConfiguration));
      }
    }
    if (!h.protectionAbsent && good) {
      // One running checksum covers the 56 header bits and then each region in order, leaving out
      // the checksum field itself. Region starts count from the frame's first bit, because the
      // parser's cursor began there.
      uint16_t crc = adtsCrc(data + at, 0, 56);
      for (const CrcRegion& r : parser.regions()) {
        crc = adtsCrc(data + at, r.start, static_cast<size_t>(r.protectedBits), crc);
        for (int i = 0; i < r.zeroBits; ++i) crc = adtsCrcBit(crc, 0);
      }
      f.computedCrc = crc;
      if (crc != h.crc) f.faults.push_back(format("CRC 0x%04lx, computed 0x%04lx", h.crc, crc));
    }
    f.bytes = static_cast<size_t>(h.frameLength);
    // The length was checked to be at least the header's size, so the loop moves forward each
    // time.
    at += f.bytes;
    out.frames.push_back(std::move(f));
  }
  return out;
}

ReadStream AacStreamReader::readAdif(const uint8_t* data, size_t size) const {
  ReadStream out;
  Bits bits(data, size);
  AdifHeaderFields& h = out.adif;
  h.adifId = bits.get(32);
  // A wrong id does not stop the header from being read, but the test after the header then keeps
  // the blocks from being parsed.
  if (h.adifId != 0x41444946u) out.faults.push_back("adif_id is not \"ADIF\"");
  h.copyrightIdPresent = static_cast<int>(bits.get(1));
  if (h.copyrightIdPresent) {
    for (int i = 0; i < 9; ++i) h.copyrightId.push_back(static_cast<int>(bits.get(8)));
  }
  h.originalCopy = static_cast<int>(bits.get(1));
  h.home = static_cast<int>(bits.get(1));
  h.bitstreamType = static_cast<int>(bits.get(1));
  h.bitrate = static_cast<int>(bits.get(23));
  // The field holds the number of program config elements less 1, so at least one is read and
  // front() below is valid.
  const int count = static_cast<int>(bits.get(4)) + 1;
  for (int i = 0; i < count; ++i) {
    // A fullness value precedes each config element when the bitstream type is 0, and is absent
    // otherwise.
    if (h.bitstreamType == 0) h.bufferFullness.push_back(static_cast<int>(bits.get(20)));
    h.pce.emplace_back();
    parsePce(bits, &h.pce.back());
  }
  bits.get(static_cast<int>((8 - bits.pos() % 8) % 8));
  h.bytes = bits.pos() / 8;
  if (!bits.ok()) {
    out.faults.push_back("the ADIF header runs past the end");
    return out;
  }
  if (!out.faults.empty()) return out;
  // The first config element sets the sampling rate, object type and channel count for all blocks.
  const PceFields& p = h.pce.front();
  readBlocks(mTables, mFill, bits, p.samplingFrequencyIndex, p.objectType + 1, pceChannels(p), &out);
  return out;
}

// Bare blocks describe nothing of themselves, so the caller's config supplies what a header would;
// wrong values there show up as faults or misread data.
ReadStream AacStreamReader::readRaw(const uint8_t* data, size_t size, const RawConfig& config) const {
  ReadStream out;
  Bits bits(data, size);
  readBlocks(mTables, mFill, bits, config.samplingFrequencyIndex, config.objectType, config.channels, &out);
  return out;
}

}  // namespace aactest
