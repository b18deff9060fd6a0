// The element writers' output read back by the reader written from the
// standard's syntax: records round trip through ADTS, ADIF and raw framing,
// the search's counts are the bits the reader measures, and a damaged frame
// is reported.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codec/aacenc/aacenc_core.h"
#include "codec/aacenc/channel_elements.h"
#include "codec/aacenc/stream_headers.h"
#include "tests/support/aac/AacStreamReader.h"
#include "tests/support/aac/AacTestFramer.h"
#include "tests/support/aac/CodebookModel.h"
#include "tests/support/aac/RandomChannels.h"
#include "tests/support/primitives/AllocHook.h"

namespace {

using aactest::ReadChannel;
using aactest::ReadElement;
using aactest::ReadFrame;
using aactest::ReadStream;
using aactest::TestChannel;

// A function-local static reads the tables from the shared data directory on the first call; later
// calls return the same object.
const aactest::AacTables& tables() {
  static const aactest::AacTables t(QAST_SHARED_DATA_DIR);
  return t;
}

// Calling tables() here makes sure the tables are built before the reader that takes them,
// whichever helper a test uses first.
const aactest::AacStreamReader& reader() {
  static const aactest::AacStreamReader r(tables());
  return r;
}

// Joins what allFaults() lists, each followed by "; ", for failure messages and substring
// searches. A stream without faults gives an empty string.
std::string faultsOf(const ReadStream& s) {
  std::string all;
  for (const std::string& f : s.allFaults()) all += f + "; ";
  return all;
}

// The sections the band codebooks make: runs of equal codebooks.
std::vector<std::vector<std::pair<int, int>>> sectionsOf(const IcsRecord& ics) {
  // One list per window group, each entry a codebook and its run length. Books 1 1 1 0 0 5 give
  // {1,3}, {0,2}, {5,1}. With maxSfb 0 the lists stay empty.
  std::vector<std::vector<std::pair<int, int>>> out(static_cast<size_t>(ics.numWindowGroups));
  for (int g = 0; g < ics.numWindowGroups; ++g) {
    for (int b = 0; b < ics.maxSfb;) {
      // Bands are packed with maxSfb entries per group, so a run stops at the end of its group
      // even if the next group starts with the same codebook.
      const int book = ics.bandCodebook[g * ics.maxSfb + b];
      // The first comparison is of a band with itself, so e ends at least one past b and the outer
      // loop always advances.
      int e = b;
      while (e < ics.maxSfb && ics.bandCodebook[g * ics.maxSfb + e] == book) ++e;
      out[static_cast<size_t>(g)].push_back({book, e - b});
      b = e;
    }
  }
  return out;
}

// The reader's channel against the record it was written from.
void expectChannel(const ReadChannel& r, const TestChannel& ch, const std::string& where) {
  const IcsRecord& ics = ch.ics;
  SCOPED_TRACE(where);
  EXPECT_EQ(r.windowSequence, ics.windowSequence);
  EXPECT_EQ(r.windowShape, ics.windowShape);
  EXPECT_EQ(r.maxSfb, ics.maxSfb);
  EXPECT_EQ(r.groupLengths, ch.shape.groupLengths);
  EXPECT_EQ(r.globalGain, ics.globalGain);
  EXPECT_EQ(r.sections, sectionsOf(ics));
  const size_t n = static_cast<size_t>(ics.numWindowGroups * ics.maxSfb);
  // The loop below indexes by n, so a wrong size has to end this function first. The ASSERT
  // returns from this helper only; the calling test goes on.
  ASSERT_EQ(r.bandCodebook.size(), n);
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(r.bandCodebook[i], ics.bandCodebook[i]) << "band " << i;
    // Codebook 0 marks an all-zero band, for which no scale factor is sent, so there is nothing to
    // compare.
    if (ics.bandCodebook[i] != 0) {
      EXPECT_EQ(r.scaleFactor[i], ics.scaleFactor[i]) << "band " << i;
    }
  }
  EXPECT_EQ(r.spectrum, ch.window);
  // With eight short windows ics_info carries the window grouping and has no predictor flag.
  if (ics.windowSequence != AACENC_EIGHT_SHORT) {
    EXPECT_EQ(r.predictorDataPresent, ics.predictorDataPresent);
  }
}

void expectLtp(const ReadChannel& r, const IcsRecord& ics) {
  EXPECT_EQ(r.ltp.dataPresent, ics.ltpDataPresent);
  // With the flag clear, no lag, coefficient or band flags follow in the stream.
  if (!ics.ltpDataPresent) return;
  EXPECT_EQ(r.ltp.lag, ics.ltpLag);
  EXPECT_EQ(r.ltp.coef, ics.ltpCoef);
  // The band flags stop at 40: maxSfb 49 gives 40 flags, maxSfb 30 gives 30.
  ASSERT_EQ(r.ltp.longUsed.size(), static_cast<size_t>(std::min(ics.maxSfb, 40)));
  for (size_t b = 0; b < r.ltp.longUsed.size(); ++b) EXPECT_EQ(r.ltp.longUsed[b], ics.ltpLongUsed[b]);
}

// The tests cast 0 to 3 to this type to step through the kinds, so the values must stay contiguous
// from 0.
enum Kind { kSingle, kLfe, kPairSeparate, kPairCommon };

// One random element with its channels and expectations.
struct RandomElement {
  Kind kind = kSingle;
  int tag = 0;
  int objectType = 2;
  int sfIndex = 3;
  // cpe points at a.ics and b.ics inside this object, and framed() hands out pointers to sce and
  // cpe. An element must therefore stay in place while its records are in use; a copy's cpe would
  // still point into the source.
  TestChannel a, b;
  SceRecord sce{};
  CpeRecord cpe{};
  // Section plus spectral bits counted by the search, one entry per channel in the order a, b.
  std::vector<int> searchBits;

  RandomElement(std::mt19937& rng, int sf, int object, Kind k) : kind(k), objectType(object), sfIndex(sf) {
    tag = static_cast<int>(rng() % 16);
    const bool pair = kind == kPairSeparate || kind == kPairCommon;
    // An LFE element may use long windows only, so its window sequence is fixed here; the other
    // kinds pass -1.
    const aactest::ChannelShape shapeA =
        aactest::randomShape(tables(), rng, sf, object, kind == kLfe ? AACENC_ONLY_LONG : -1);
    make(rng, &a, shapeA);
    // A common window means one ics_info for both channels, so the second must have the first
    // one's shape. Separate channels draw their own.
    if (pair) make(rng, &b, kind == kPairCommon ? shapeA : aactest::randomShape(tables(), rng, sf, object));
    if (object == 4 && kind != kLfe) {
      ltp(rng, &a.ics);
      if (pair) ltp(rng, &b.ics);
      if (kind == kPairCommon && a.ics.windowSequence != AACENC_EIGHT_SHORT) {
        // The first channel's flag covers both channels' LTP data.
        a.ics.predictorDataPresent = a.ics.ltpDataPresent || b.ics.ltpDataPresent || rng() % 4 == 0;
        // With the shared flag off, neither channel can send LTP data. The first channel's is
        // already off, since it would have set the flag, so only the second is cleared. The flag
        // is then copied so that the second record also agrees with what is read back.
        if (!a.ics.predictorDataPresent) b.ics.ltpDataPresent = 0;
        b.ics.predictorDataPresent = a.ics.predictorDataPresent;
      }
    }
    if (pair) {
      cpe.commonWindow = kind == kPairCommon;
      // Mid/side coding needs a common window. 0 is off, 1 sends one flag per band and 2 means all
      // bands, so the msUsed values drawn below reach the stream only for 1.
      cpe.msMaskPresent = cpe.commonWindow ? static_cast<int>(rng() % 3) : 0;
      for (int i = 0; i < a.ics.numWindowGroups * a.ics.maxSfb; ++i) cpe.msUsed[i] = static_cast<int32_t>(rng() % 2);
      cpe.first = &a.ics;
      cpe.second = &b.ics;
    }
  }

  void make(std::mt19937& rng, TestChannel* ch, const aactest::ChannelShape& shape) {
    ch->setShape(tables(), shape);
    aactest::randomSpectrum(tables(), rng, ch);
    searchBits.push_back(ch->groupAndSearch());
    // The argument lies between 40 and 219, inside the 0..255 range the reader accepts for scale
    // factors.
    ch->walkScaleFactors(rng, 40 + static_cast<int>(rng() % 180));
  }

  static void ltp(std::mt19937& rng, IcsRecord* ics) {
    if (ics->windowSequence == AACENC_EIGHT_SHORT) return;
    ics->predictorDataPresent = static_cast<int>(rng() % 2);
    // The last argument can be true only with the predictor flag set, because that flag gates LTP
    // data in the stream; it is then true for two remainders out of three.
    aactest::randomLtp(rng, ics, ics->predictorDataPresent && rng() % 3 != 0);
  }

  // These are the standard's element ids: 0 single channel, 1 channel pair, 3 LFE.
  int type() const { return kind == kLfe ? 3 : (kind == kSingle ? 0 : 1); }
  int channels() const { return type() == 1 ? 2 : 1; }

  std::vector<aactest::FramedElement> framed() {
    if (type() == 1) return {{1, tag, nullptr, &cpe}};
    // Each call takes a fresh copy of the channel record, so calling again discards the global
    // gain an earlier write left in sce.
    sce.ics = a.ics;
    return {{type(), tag, &sce, nullptr}};
  }
  // The single channel element's record was copied in: the writer's global
  // gain lands there.
  const IcsRecord& firstWritten() const { return type() == 1 ? a.ics : sce.ics; }

  // Side information the writer counts.
  int countingBits() {
    // A null bit buffer with write flag 0 counts without writing. The result includes the four-bit
    // tag but not the three-bit element id.
    if (type() == 1) return enc_channel_pair_element(&cpe, tag, nullptr, 0, nullptr);
    return enc_single_channel_element(&sce, tag, nullptr, 0, nullptr);
  }

  void expectFrame(const ReadFrame& f, const std::string& where) {
    SCOPED_TRACE(where);
    ASSERT_TRUE(f.faults.empty()) << f.faults.front();
    ASSERT_EQ(f.elements.size(), 1u);
    const ReadElement& e = f.elements[0];
    EXPECT_EQ(e.type, type());
    EXPECT_EQ(e.tag, tag);
    ASSERT_EQ(f.channels.size(), static_cast<size_t>(channels()));
    // expectChannel() compares with a, so the gain the writer stored is brought over first. For a
    // pair this assigns a's gain to itself.
    a.ics.globalGain = firstWritten().globalGain;
    expectChannel(f.channels[0], a, "first channel");
    if (objectType == 4) expectLtp(f.channels[0], a.ics);
    int coded = f.channels[0].sectionBits + f.channels[0].scaleFactorBits + f.channels[0].spectralBits;
    // The search counts no scale factor bits, so they are in coded but not in this comparison.
    EXPECT_EQ(searchBits[0], f.channels[0].sectionBits + f.channels[0].spectralBits);
    if (type() == 1) {
      expectChannel(f.channels[1], b, "second channel");
      if (objectType == 4) expectLtp(f.channels[1], b.ics);
      EXPECT_EQ(e.commonWindow, cpe.commonWindow);
      EXPECT_EQ(e.msMaskPresent, cpe.msMaskPresent);
      // Mask value 1 sends one flag per band of each group. They are added to coded below because
      // the counting result leaves them out.
      const size_t flags = cpe.msMaskPresent == 1 ? static_cast<size_t>(a.ics.numWindowGroups * a.ics.maxSfb) : 0;
      ASSERT_EQ(e.msUsed.size(), flags);
      for (size_t i = 0; i < flags; ++i) EXPECT_EQ(e.msUsed[i], cpe.msUsed[i]);
      coded += f.channels[1].sectionBits + f.channels[1].scaleFactorBits + f.channels[1].spectralBits +
               static_cast<int>(flags);
      EXPECT_EQ(searchBits[1], f.channels[1].sectionBits + f.channels[1].spectralBits);
    }
    // The element's bits after its id: the counting result plus what the
    // search and the quantiser count.
    EXPECT_EQ(e.bits - 3, countingBits() + coded);
  }
};

ProgramConfig pceFor(const RandomElement& el) {
  ProgramConfig pce{};
  // The field holds the object type less one: 2 becomes 1 and 4 becomes 3.
  pce.objectType = el.objectType - 1;
  pce.samplingFrequencyIndex = el.sfIndex;
  if (el.type() == 3) {
    pce.numLfeChannelElements = 1;
    pce.lfeElementTagSelect[0] = el.tag;
  } else {
    pce.numFrontChannelElements = 1;
    pce.frontElementIsCpe[0] = el.type() == 1;
    pce.frontElementTagSelect[0] = el.tag;
  }
  return pce;
}

TEST(StreamReader, RecordsRoundTripThroughEveryFraming) {
  std::mt19937 rng(36);
  for (int trial = 0; trial < 288; ++trial) {
    // Twelve rates, two object types and four kinds make 96 combinations, so 288 trials cover each
    // one three times.
    const int sfIndex = trial % 12;
    const int objectType = (trial / 12) % 2 ? 4 : 2;
    const Kind kind = static_cast<Kind>((trial / 24) % 4);
    // Adding trial / 12 shifts the lead on each pass over the rates; trial % 4 alone would tie it
    // to the rate. For rate index 0, trials 0, 12, 24 and 36 give leads 0, 1, 2 and 3.
    const int lead = (trial + trial / 12) % 4;
    RandomElement el(rng, sfIndex, objectType, kind);
    const std::string where = "trial " + std::to_string(trial);
    const std::vector<aactest::FramedElement> elements = el.framed();
    // No standard channel configuration describes a lone LFE, so its header says 0, which leaves
    // the layout unspecified.
    const int config = el.type() == 3 ? 0 : el.channels();
    // ID 0 marks MPEG-4 and 1 marks MPEG-2. Object type 4 needs ID 0, since profile 3 is reserved
    // in MPEG-2.
    const AdtsFixedHeader fixed{objectType == 4 ? 0 : 1, 0, 0, objectType - 1, sfIndex, 0, config, 0, 0};
    const std::vector<uint8_t> adts = aactest::adtsFrame(fixed, elements, lead);
    const std::vector<uint8_t> raw = aactest::rawDataBlock(elements, lead);
    // Seven header bytes and two CRC bytes come before the raw data block.
    ASSERT_EQ(std::vector<uint8_t>(adts.begin() + 9, adts.end()), raw) << where;

    const ReadStream fromAdts = reader().readAdts(adts);
    ASSERT_EQ(fromAdts.frames.size(), 1u) << where << faultsOf(fromAdts);
    EXPECT_TRUE(fromAdts.faults.empty()) << faultsOf(fromAdts);
    const ReadFrame& f = fromAdts.frames[0];
    EXPECT_EQ(f.computedCrc, f.adts.crc) << where;
    EXPECT_EQ(f.adts.frameLength, static_cast<int>(adts.size()));
    EXPECT_EQ(f.adts.profile, objectType - 1);
    EXPECT_EQ(f.adts.samplingFrequencyIndex, sfIndex);
    el.expectFrame(f, where + " ADTS");

    // Raw framing carries no header, so rate index, channel count and object type have to be
    // passed in.
    const ReadStream fromRaw = reader().readRaw(raw, {sfIndex, el.channels(), objectType});
    ASSERT_EQ(fromRaw.frames.size(), 1u) << where << faultsOf(fromRaw);
    el.expectFrame(fromRaw.frames[0], where + " raw");

    AdifHeader adif{};
    adif.adifId = static_cast<int32_t>(AACENC_ADIF_ID);
    adif.bitstreamType = 1;
    adif.bitrate = 64000 + trial;
    adif.pce[0] = pceFor(el);
    std::vector<uint8_t> stream = aactest::adifHeader(adif, lead);
    // A program configuration ends on a byte boundary, so the raw block's bytes can follow the
    // header directly.
    stream.insert(stream.end(), raw.begin(), raw.end());
    const ReadStream fromAdif = reader().readAdif(stream);
    ASSERT_EQ(fromAdif.frames.size(), 1u) << where << faultsOf(fromAdif);
    EXPECT_EQ(fromAdif.adif.bitrate, 64000 + trial);
    el.expectFrame(fromAdif.frames[0], where + " ADIF");
    // A failed ASSERT inside expectFrame() leaves only that helper, so the loop stops here after
    // the first bad trial.
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(StreamReader, SearchCountsAreTheWrittenSectionAndSpectralBits) {
  std::mt19937 rng(1000);
  for (int trial = 0; trial < 1000; ++trial) {
    RandomElement el(rng, static_cast<int>(rng() % 12), 2, kSingle);
    const std::vector<uint8_t> raw = aactest::rawDataBlock(el.framed(), 0);
    const ReadStream s = reader().readRaw(raw, {el.sfIndex, 1, 2});
    ASSERT_EQ(s.frames.size(), 1u) << faultsOf(s);
    ASSERT_TRUE(s.frames[0].faults.empty()) << faultsOf(s);
    const ReadChannel& r = s.frames[0].channels.at(0);
    ASSERT_EQ(el.searchBits[0], r.sectionBits + r.spectralBits) << "trial " << trial;
  }
}

TEST(StreamReader, WritingAndSearchingCallNoAllocationHook) {
  std::mt19937 rng(12);
  // Held by pointer because the elements contain addresses of their own members; growing the
  // vector must not move them.
  std::vector<std::unique_ptr<RandomElement>> frames;
  for (int i = 0; i < 100; ++i) {
    // The parity ties object type to kind: singles and separate pairs get 2, LFEs and
    // common-window pairs get 4.
    frames.push_back(std::make_unique<RandomElement>(rng, 3, i % 2 ? 4 : 2, static_cast<Kind>(i % 4)));
  }
  std::vector<std::vector<aactest::FramedElement>> elements;
  for (auto& f : frames) elements.push_back(f->framed());
  size_t written = 0;
  int searched = 0;
  {
    // The frames returned as vectors in this scope use ordinary heap memory, so the zero counts
    // below concern the allocation hook and not operator new.
    const nrxtest::CountingAllocator counter;
    for (size_t i = 0; i < frames.size(); ++i) {
      const RandomElement& f = *frames[i];
      const AdtsFixedHeader fixed{f.objectType == 4 ? 0 : 1, 0, 0, f.objectType - 1, 3, 0, f.channels(), 0, 0};
      written += aactest::adtsFrame(fixed, elements[i], static_cast<int>(i % 4)).size();
    }
    // A thousand searches over 100 elements run each element's first channel ten times.
    for (int i = 0; i < 1000; ++i) searched += frames[static_cast<size_t>(i) % frames.size()]->a.groupAndSearch();
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(counter.releases(), 0);
  }
  // Each frame has nine bytes of header and CRC before any element data, so the total must exceed
  // 900.
  EXPECT_GT(written, 100u * 9);
  EXPECT_GT(searched, 0);
}

// A silent mono frame at 44.1 kHz: every band codebook 0, max_sfb 49.
struct SilentMono {
  IcsRecord ics{};
  std::vector<int32_t> offsets;
  SceRecord sce{};
  SilentMono() {
    // Sampling frequency index 4 is 44.1 kHz, the index frame() also puts in the header.
    const std::vector<int>& bands = tables().longOffsets()[4];
    offsets.assign(bands.begin(), bands.end());
    ics.objectType = 2;
    ics.globalGain = 100;
    ics.windowShape = 1;
    ics.maxSfb = 49;
    ics.numWindowGroups = 1;
    ics.windowGroupLength[0] = 1;
    // Points into this object's own vector, so a copied SilentMono would still refer to the
    // source's offsets.
    ics.bandOffsets = offsets.data();
    ics.vlcContexts = aactest::builtContexts().table();
    // Frames are written from this copy, so later changes must go to sce.ics; changing ics has no
    // effect on them.
    sce.ics = ics;
  }
  std::vector<uint8_t> frame() {
    return aactest::adtsFrame(AdtsFixedHeader{1, 0, 0, 1, 4, 0, 1, 0, 0}, {{0, 0, &sce, nullptr}}, 0);
  }
};

TEST(StreamReader, ReportsDamagedFrames) {
  SilentMono mono;
  const std::vector<uint8_t> good = mono.frame();
  const ReadStream clean = reader().readAdts(good);
  ASSERT_TRUE(clean.allFaults().empty()) << faultsOf(clean);
  // Bit offsets: the raw data block starts at 72; the tag at 75, global
  // gain 79, ics_info 87 (max_sfb 91), section 98, flags 112, END 115.
  const auto flip = [](std::vector<uint8_t> f, size_t bit) {
    // Bit 0 is the most significant bit of byte 0: bit 14 is mask 0x02 in byte 1. The vector comes
    // in by value, so the good frame stays intact.
    f[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
    return f;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> frame;
    const char* fault;
  };
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  {
    // Frame length one byte longer, a zero byte appended.
    const int length = static_cast<int>(good.size()) + 1;
    // The 13-bit length spans the low two bits of byte 3, byte 4 and the top three bits of byte 5.
    // Here 15 becomes 16, so byte 4 goes from 1 to 2 and the top bits of byte 5 from 7 to 0.
    longer[3] = static_cast<uint8_t>((longer[3] & 0xFC) | ((length >> 11) & 3));
    longer[4] = static_cast<uint8_t>((length >> 3) & 0xFF);
    longer[5] = static_cast<uint8_t>((longer[5] & 0x1F) | ((length & 7) << 5));
  }
  // The header still states 15 bytes while only 14 remain.
  const std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
  // Bit 96 is the lowest bit of max_sfb, so 49 becomes 48 while the section still covers 49 bands.
  // Bit 119 is the last padding bit, after END.
  for (const Case& c : {Case{"syncword", flip(good, 3), "syncword"}, Case{"layer", flip(good, 14), "layer"},
                        Case{"CRC", flip(good, 60), "CRC"}, Case{"CRC region", flip(good, 80), "CRC"},
                        Case{"max_sfb 48", flip(good, 96), "cover more than max_sfb"},
                        Case{"pulse flag", flip(good, 112), "pulse_data_present"},
                        Case{"TNS flag", flip(good, 113), "tns_data_present"},
                        Case{"gain control flag", flip(good, 114), "gain_control_data_present"},
                        Case{"alignment", flip(good, 72 + 47), "alignment"},
                        Case{"longer frame", longer, "END and alignment end"},
                        Case{"truncated", truncated, "runs past the end"}}) {
    const std::vector<std::string> faults = reader().readAdts(c.frame).allFaults();
    bool found = false;
    // One flipped bit can raise several faults, for example a TNS flag inside the CRC region also
    // upsets the CRC, so it is enough that one of them matches.
    for (const std::string& f : faults) found = found || f.find(c.fault) != std::string::npos;
    EXPECT_TRUE(found) << c.what << ": " << faultsOf(reader().readAdts(c.frame));
  }

  // A scale factor pushed above 255 by a difference of 60.
  SilentMono loud;
  loud.sce.ics.maxSfb = 2;
  // Both bands need a nonzero codebook, or no scale factors would be sent.
  loud.sce.ics.bandCodebook[0] = loud.sce.ics.bandCodebook[1] = 1;
  // The writer takes the first coded band's 250 as global gain. The second band then needs a
  // difference of 60, the largest the scale factor code can express, and decodes to 310.
  loud.sce.ics.scaleFactor[0] = 250;
  loud.sce.ics.scaleFactor[1] = 310;
  const std::string faults = faultsOf(reader().readAdts(loud.frame()));
  EXPECT_NE(faults.find("outside 0..255"), std::string::npos) << faults;
}

TEST(StreamReader, ProgramConfigurationsParseBack) {
  struct Case {
    int channels;
    std::vector<std::pair<int, int>> front;
    std::vector<int> lfe;
  };
  // Front entries are {is pair, tag}. Tags count separately per element type, so the first single
  // and the first pair both have tag 0. Eight channels are 1 + 2 + 2 + 2 plus the LFE.
  for (const Case& c : {Case{1, {{0, 0}}, {}}, Case{2, {{1, 0}}, {}}, Case{6, {{0, 0}, {1, 0}, {1, 1}}, {0}},
                        Case{8, {{0, 0}, {1, 0}, {1, 1}, {1, 2}}, {0}}}) {
    int size = 0;
    const int bitrate = 64000 * c.channels;
    // The call with a null state only reports the size needed; the second call sets up the state
    // inside a block of that size.
    ASSERT_EQ(aacencInit(nullptr, 48000, c.channels, bitrate, 2, 0, 1, 0, &size), 0);
    std::vector<uint8_t> block(static_cast<size_t>(size));
    auto* s = reinterpret_cast<aacencState*>(block.data());
    ASSERT_EQ(aacencInit(s, 48000, c.channels, bitrate, 2, 0, 1, 0, &size), 0);
    AdifHeader adif{};
    adif.adifId = static_cast<int32_t>(AACENC_ADIF_ID);
    adif.bitstreamType = 1;
    adif.bitrate = bitrate;
    ASSERT_EQ(aacencFillProgramConfigElement(&adif.pce[0], 0, s), 0);
    // The program configuration is already filled in, so the state can be closed before the header
    // is written.
    aacencClose(s);
    const ReadStream r = reader().readAdif(aactest::adifHeader(adif, c.channels % 4));
    ASSERT_TRUE(r.allFaults().empty()) << faultsOf(r);
    ASSERT_EQ(r.adif.pce.size(), 1u);
    const aactest::PceFields& p = r.adif.pce[0];
    EXPECT_EQ(r.adif.bitrate, bitrate);
    EXPECT_EQ(p.objectType, 1);
    EXPECT_EQ(p.samplingFrequencyIndex, 3);
    EXPECT_EQ(p.front, c.front) << c.channels;
    EXPECT_TRUE(p.side.empty());
    EXPECT_TRUE(p.back.empty());
    EXPECT_EQ(p.lfe, c.lfe) << c.channels;
    EXPECT_TRUE(p.comment.empty());
  }
}

}  // namespace
