/*
 * Turns the SBR payloads of an ADTS stream into absolute envelope, noise and harmonic values, and
 * reports what breaks the syntax as fault strings. readSbrAdts first lets AacStreamReader walk the
 * whole stream while a hook copies the payloads, then walks the frames again and pairs the copies
 * with the fill elements in order. SbrPayloadReader::read parses one payload and keeps header,
 * tables and last values per key, so payloads must be read in stream order. A fault in read ends
 * that payload early and returns what was parsed so far.
 */
#include "tests/support/aac/SbrPayloadReader.h"

#include <cstdio>

namespace aactest {

namespace {

constexpr int kExtSbrData = 13;
constexpr int kIdSce = 0, kIdCpe = 1, kIdLfe = 3, kIdFil = 6;

// Both arguments are long to match %ld, so callers cast a size_t first. Text beyond 159 characters
// is cut.
std::string format(const char* fmt, long a = 0, long b = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

// Reads bits from the top of each byte down and holds only a reference, so the payload must
// outlive it. A read past the end sets over and returns the bits it got. Parsing then goes on, and
// read looks at over only near its end.
struct Reader {
  const std::vector<uint8_t>& d;
  size_t pos = 0;
  bool over = false;
  size_t limit() const { return 8 * d.size(); }
  int get(int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
      if (pos >= limit()) {
        over = true;
        return v;
      }
      v = v << 1 | ((d[pos / 8] >> (7 - pos % 8)) & 1);
      ++pos;
    }
    return v;
  }
};

// The smallest p with 2^p >= n: 2 gives 1, 3 gives 2, 5 gives 3. The grid code uses it as the
// pointer's width.
int ceilLog2(int n) {
  int p = 0;
  while ((1 << p) < n) ++p;
  return p;
}

}  // namespace

// The pointer leads into the map, whose nodes don't move, so it stays valid while the reader
// lives. The next header for the key overwrites what it points to.
const nrxtest::aac::SbrModelTables* SbrPayloadReader::tables(int key) const {
  const auto it = mElements.find(key);
  return it == mElements.end() || !it->second.haveHeader ? nullptr : &it->second.tables;
}

SbrPayloadRead SbrPayloadReader::read(const std::vector<uint8_t>& payload, int key, int channels) {
  SbrPayloadRead out;
  Reader r{payload};
  std::vector<uint8_t> padded(payload);
  padded.resize(payload.size() + 8, 0);  // the prefix decoder may look ahead
  // Returns a copy of out, so a caller also gets the channels and fields parsed before the fault.
  auto fault = [&](const std::string& s) {
    out.faults.push_back(s);
    return out;
  };
  // Creates the entry on a key's first payload, with haveHeader false, which the check after the
  // header turns into a fault.
  Element& el = mElements[key];

  out.extensionType = r.get(4);
  if (out.extensionType != kExtSbrData) return fault(format("extension type %ld", out.extensionType));
  out.hasHeader = r.get(1) != 0;
  if (out.hasHeader) {
    // A fresh struct per header: when an extra flag is 0, its fields go back to the defaults
    // instead of keeping the last header's values.
    SbrHeaderFields h;
    h.ampRes = r.get(1);
    h.startFreq = r.get(4);
    h.stopFreq = r.get(4);
    h.xoverBand = r.get(3);
    r.get(2);
    h.extra1 = r.get(1);
    h.extra2 = r.get(1);
    if (h.extra1) {
      h.freqScale = r.get(2);
      h.alterScale = r.get(1);
      h.noiseBands = r.get(2);
    }
    if (h.extra2) {
      h.limiterBands = r.get(2);
      h.limiterGains = r.get(2);
      h.interpolFreq = r.get(1);
      h.smoothingMode = r.get(1);
    }
    out.header = h;
    nrxtest::aac::SbrModelHeader m;
    m.rateIndex = mRateIndex;
    m.startFreq = h.startFreq;
    m.stopFreq = h.stopFreq;
    m.freqScale = h.freqScale;
    m.alterScale = h.alterScale;
    m.xoverBand = h.xoverBand;
    m.noiseBands = h.noiseBands;
    el.tables = nrxtest::aac::sbrModelTables(m);
    el.header = h;
    el.haveHeader = true;
    if (el.tables.refused != nrxtest::aac::SbrRefusal::kNone) return fault("header whose tables are refused");
  }
  if (!el.haveHeader) return fault("SBR data before any header");
  const auto& T = el.tables;
  // The tables hold borders, one more than there are bands.
  const int nHigh = static_cast<int>(T.high.size()) - 1;
  const int nLow = static_cast<int>(T.low.size()) - 1;
  const int nNoise = static_cast<int>(T.noise.size()) - 1;

  if (r.get(1)) r.get(4);  // bs_data_extra: bs_reserved
  // The coupling bit exists only for a pair, and the short circuit keeps it from being read for a
  // single channel.
  if (channels == 2 && r.get(1)) return fault("coupled channel pair");
  out.channels.resize(static_cast<size_t>(channels));

  // Grids.
  for (SbrChannelRead& ch : out.channels) {
    // The payload is ordered by kind of data, not by channel: all grids, then all delta flags,
    // then inverse filtering and so on. Hence the separate loops over the channels.
    ch.frameClass = r.get(2);
    std::vector<int> rel0, rel1;
    int abs0 = 0, abs1 = 16;
    std::vector<int> flags;
    switch (ch.frameClass) {
      case 0: {
        // Gives 1, 2, 4 or 8 envelopes; 8 is refused below.
        ch.numEnv = 1 << r.get(2);
        const int f = r.get(1);
        flags.assign(static_cast<size_t>(ch.numEnv), f);
        break;
      }
      case 1: {
        abs1 = r.get(2) + 16;
        const int n = r.get(2);
        for (int i = 0; i < n; ++i) rel1.push_back(2 * r.get(2) + 2);
        ch.numEnv = n + 1;
        // With n = 1 there are two envelopes and ceilLog2(3) = 2 pointer bits. These can also hold
        // 3, which the check on middle refuses.
        ch.pointer = r.get(ceilLog2(n + 2));
        flags.assign(static_cast<size_t>(ch.numEnv), 0);
        // The flags are coded last envelope first here, so they are stored from the back to end up
        // in time order.
        for (int i = 0; i < ch.numEnv; ++i) flags[static_cast<size_t>(ch.numEnv - 1 - i)] = r.get(1);
        break;
      }
      case 2: {
        abs0 = r.get(2);
        const int n = r.get(2);
        for (int i = 0; i < n; ++i) rel0.push_back(2 * r.get(2) + 2);
        ch.numEnv = n + 1;
        ch.pointer = r.get(ceilLog2(n + 2));
        for (int i = 0; i < ch.numEnv; ++i) flags.push_back(r.get(1));
        break;
      }
      default: {
        abs0 = r.get(2);
        abs1 = r.get(2) + 16;
        const int n0 = r.get(2);
        const int n1 = r.get(2);
        for (int i = 0; i < n0; ++i) rel0.push_back(2 * r.get(2) + 2);
        for (int i = 0; i < n1; ++i) rel1.push_back(2 * r.get(2) + 2);
        ch.numEnv = n0 + n1 + 1;
        ch.pointer = r.get(ceilLog2(n0 + n1 + 2));
        for (int i = 0; i < ch.numEnv; ++i) flags.push_back(r.get(1));
        break;
      }
    }
    // Catches 8 envelopes in class 0 and 6 or 7 in class 3, where n0 and n1 can both be 3.
    if (ch.numEnv > 5) return fault(format("%ld envelopes", ch.numEnv));
    ch.relBorders = rel0;
    ch.relBorders.insert(ch.relBorders.end(), rel1.begin(), rel1.end());
    ch.freqRes = flags;
    const int L = ch.numEnv;
    ch.borders.assign(static_cast<size_t>(L + 1), 0);
    if (ch.frameClass == 0) {
      for (int l = 0; l <= L; ++l) ch.borders[static_cast<size_t>(l)] = 16 * l / L;
    } else {
      ch.borders[0] = abs0;
      ch.borders[static_cast<size_t>(L)] = abs1;
      // Leading lengths add up from the first border, trailing ones count back from the last.
      // Together they number L - 1, so each inner border is set once. With abs0 = 0, abs1 = 18,
      // rel0 = {4} and rel1 = {6, 2} the borders are 0, 4, 10, 12, 18.
      for (size_t i = 0; i < rel0.size(); ++i) ch.borders[i + 1] = ch.borders[i] + rel0[i];
      for (size_t i = 0; i < rel1.size(); ++i) {
        ch.borders[static_cast<size_t>(L) - 1 - i] = ch.borders[static_cast<size_t>(L) - i] - rel1[i];
      }
    }
    // Coded lengths can make the two runs meet or cross, which would leave an empty or negative
    // envelope.
    for (int l = 0; l < L; ++l) {
      if (ch.borders[static_cast<size_t>(l)] >= ch.borders[static_cast<size_t>(l + 1)]) {
        return fault(format("border %ld does not increase (%ld)", l + 1, ch.borders[static_cast<size_t>(l + 1)]));
      }
    }
    ch.numNoise = L > 1 ? 2 : 1;
    ch.noiseBorders = {ch.borders[0]};
    if (L > 1) {
      // Index of the envelope border that separates the two noise floors. In class 1 with L = 4,
      // pointer 3 gives 4 + 1 - 3 = 2, while pointers 0 and 1 give the last inner border, 3.
      int middle = 0;
      if (ch.frameClass == 0) {
        middle = L / 2;
      } else if (ch.frameClass == 2) {
        middle = ch.pointer == 0 ? 1 : (ch.pointer == 1 ? L - 1 : ch.pointer - 1);
      } else {
        middle = ch.pointer > 1 ? L + 1 - ch.pointer : L - 1;
      }
      if (middle < 1 || middle >= L) return fault(format("pointer %ld of %ld envelopes", ch.pointer, L));
      ch.noiseBorders.push_back(ch.borders[static_cast<size_t>(middle)]);
    }
    ch.noiseBorders.push_back(ch.borders[static_cast<size_t>(L)]);
    // A single envelope in class 0 uses the fine step whatever the header says. Only this
    // channel's copy changes, so later frames still see the header's value.
    ch.ampRes = (ch.frameClass == 0 && L == 1) ? 0 : el.header.ampRes;
  }
  for (SbrChannelRead& ch : out.channels) {
    for (int l = 0; l < ch.numEnv; ++l) ch.dfEnv.push_back(r.get(1));
    for (int l = 0; l < ch.numNoise; ++l) ch.dfNoise.push_back(r.get(1));
  }
  for (SbrChannelRead& ch : out.channels) {
    for (int b = 0; b < nNoise; ++b) ch.invf.push_back(r.get(2));
  }

  auto code = [&](const char* name, int* v) {
    // The position is tested against the real payload, not the padded copy, so a code word
    // completed by padding zeros is a fault.
    if (!mTables.decodeSbr(name, padded.data(), &r.pos, v) || r.pos > r.limit()) {
      out.faults.push_back(format("undecodable code at bit %ld", static_cast<long>(r.pos)));
      return false;
    }
    return true;
  };
  // Envelopes.
  for (size_t c = 0; c < out.channels.size(); ++c) {
    SbrChannelRead& ch = out.channels[c];
    // A reference into the element's state: each envelope becomes the base of the next, and the
    // frame's last one the base for the next payload.
    Prev& prev = el.prev[c];
    const bool fine = ch.ampRes == 0;
    const char* tName = fine ? "t_env_1_5dB" : "t_env_3_0dB";
    const char* fName = fine ? "f_env_1_5dB" : "f_env_3_0dB";
    const int startBits = fine ? 7 : 6;
    for (int l = 0; l < ch.numEnv; ++l) {
      const int res = ch.freqRes[static_cast<size_t>(l)];
      const std::vector<int>& table = res ? T.high : T.low;
      const int n = res ? nHigh : nLow;
      std::vector<int> v(static_cast<size_t>(n));
      if (ch.dfEnv[static_cast<size_t>(l)] == 0) {
        // A frequency delta starts from an absolute value for the lowest band and adds each
        // difference to the band below.
        v[0] = r.get(startBits);
        for (int k = 1; k < n; ++k) {
          int d = 0;
          if (!code(fName, &d)) return out;
          v[static_cast<size_t>(k)] = v[static_cast<size_t>(k - 1)] + d;
        }
      } else {
        if (prev.envRes < 0) return fault(format("time delta with no previous envelope (envelope %ld)", l));
        // The previous envelope may have the other resolution, so bands are matched by start. With
        // previous borders {10, 12, 14}, a band starting at 13 takes index 1. The i + 2 bound
        // keeps the index on the last band.
        const std::vector<int>& pt = prev.envRes ? T.high : T.low;
        for (int k = 0; k < n; ++k) {
          int d = 0;
          if (!code(tName, &d)) return out;
          // The previous band that covers this band's start.
          size_t i = 0;
          while (i + 2 < pt.size() && pt[i + 1] <= table[static_cast<size_t>(k)]) ++i;
          v[static_cast<size_t>(k)] = prev.env[i] + d;
        }
      }
      ch.env.push_back(v);
      prev.env = v;
      prev.envRes = res;
    }
    // The last envelope at high-resolution positions.
    ch.lastEnvHigh.assign(static_cast<size_t>(nHigh), 0);
    // A grid has at least one envelope, so prev now holds this payload's last one, whichever
    // resolution it has.
    if (prev.envRes >= 0) {
      const std::vector<int>& pt = prev.envRes ? T.high : T.low;
      for (int k = 0; k < nHigh; ++k) {
        size_t i = 0;
        while (i + 2 < pt.size() && pt[i + 1] <= T.high[static_cast<size_t>(k)]) ++i;
        ch.lastEnvHigh[static_cast<size_t>(k)] = prev.env[i];
      }
    }
  }
  // Noise floors.
  for (size_t c = 0; c < out.channels.size(); ++c) {
    SbrChannelRead& ch = out.channels[c];
    Prev& prev = el.prev[c];
    for (int l = 0; l < ch.numNoise; ++l) {
      std::vector<int> v(static_cast<size_t>(nNoise));
      if (ch.dfNoise[static_cast<size_t>(l)] == 0) {
        v[0] = r.get(5);
        for (int k = 1; k < nNoise; ++k) {
          int d = 0;
          if (!code("f_env_3_0dB", &d)) return out;
          v[static_cast<size_t>(k)] = v[static_cast<size_t>(k - 1)] + d;
        }
      } else {
        // The size test covers both a channel with no noise floor yet and a header that changed
        // the number of noise bands.
        if (prev.noise.size() != static_cast<size_t>(nNoise)) return fault("time delta with no previous noise floor");
        for (int k = 0; k < nNoise; ++k) {
          int d = 0;
          if (!code("t_noise_3_0dB", &d)) return out;
          v[static_cast<size_t>(k)] = prev.noise[static_cast<size_t>(k)] + d;
        }
      }
      ch.noise.push_back(v);
      prev.noise = v;
    }
  }
  for (SbrChannelRead& ch : out.channels) {
    ch.addHarmonicFlag = r.get(1);
    ch.addHarmonic.assign(static_cast<size_t>(nHigh), 0);
    if (ch.addHarmonicFlag) {
      for (int k = 0; k < nHigh; ++k) ch.addHarmonic[static_cast<size_t>(k)] = r.get(1);
    }
  }
  if (r.get(1)) {  // bs_extended_data
    int size = r.get(4);
    // 15 is an escape: with 10 in the next eight bits the size is 25 bytes, so 200 bits are
    // skipped.
    if (size == 15) size += r.get(8);
    r.pos += 8 * static_cast<size_t>(size);
  }
  out.bits = static_cast<int>(r.pos);
  // The skip above moves pos without setting over, so both are tested. This must come before the
  // unsigned subtraction, which would wrap if pos were past the limit.
  if (r.over || r.pos > r.limit()) return fault("payload runs past its byte count");
  const size_t fill = r.limit() - r.pos;
  if (fill >= 8) return fault(format("%ld fill bits: the byte count does not match", static_cast<long>(fill)));
  if (r.get(static_cast<int>(fill)) != 0) return fault("fill bits not zero");
  return out;
}

// Looks only at direct neighbours. Of two fill elements after one SCE, the second is reported
// because it follows a fill element.
std::vector<std::string> checkSbrElementLayout(const ReadFrame& frame, bool sbr) {
  std::vector<std::string> faults;
  const auto& el = frame.elements;
  for (size_t i = 0; i < el.size(); ++i) {
    const int t = el[i].type;
    const bool nextIsFill = i + 1 < el.size() && el[i + 1].type == kIdFil;
    if (t == kIdSce || t == kIdCpe) {
      if (sbr && !nextIsFill) faults.push_back(format("element %ld has no fill element", static_cast<long>(i)));
    } else if (t == kIdLfe) {
      if (nextIsFill) faults.push_back(format("LFE element %ld is followed by a fill element", static_cast<long>(i)));
    } else if (t == kIdFil) {
      if (!sbr) faults.push_back(format("fill element %ld without SBR", static_cast<long>(i)));
      const bool afterChannels = i > 0 && (el[i - 1].type == kIdSce || el[i - 1].type == kIdCpe);
      if (sbr && !afterChannels) faults.push_back(format("fill element %ld follows no SCE or CPE", static_cast<long>(i)));
    }
  }
  return faults;
}

SbrStreamRead readSbrAdts(const AacTables& tables, const std::vector<uint8_t>& adts, int outputRateIndex, bool sbr) {
  SbrStreamRead out;
  std::vector<FillPayload> collected;
  AacStreamReader reader(tables);
  reader.setFillHook([&](const uint8_t* data, size_t bitPos, int bytes) {
    FillPayload p;
    for (int i = 0; i < bytes; ++i) {
      int v = 0;
      for (int b = 0; b < 8; ++b) {
        // The payload may start inside a byte, so its bytes are rebuilt bit by bit: with bitPos 3,
        // the first one takes bits 3 to 10.
        const size_t at = bitPos + 8 * static_cast<size_t>(i) + static_cast<size_t>(b);
        v = v << 1 | ((data[at / 8] >> (7 - at % 8)) & 1);
      }
      p.bytes.push_back(static_cast<uint8_t>(v));
    }
    collected.push_back(std::move(p));
  });
  out.stream = reader.readAdts(adts);
  for (const std::string& f : out.stream.allFaults()) out.faults.push_back(f);
  // One reader serves the whole stream, because headers and time deltas carry over from frame to
  // frame.
  SbrPayloadReader payloads(tables, outputRateIndex);
  size_t next = 0;
  for (size_t f = 0; f < out.stream.frames.size(); ++f) {
    const ReadFrame& frame = out.stream.frames[f];
    for (const std::string& s : checkSbrElementLayout(frame, sbr)) out.faults.push_back(format("frame %ld: ", static_cast<long>(f)) + s);
    std::vector<SbrPayloadRead> reads;
    for (size_t i = 0; i < frame.elements.size(); ++i) {
      if (frame.elements[i].type != kIdFil) continue;
      if (next >= collected.size()) break;
      // Taken before the tests below, so a payload that isn't parsed still uses up its place and
      // the later pairs stay in step.
      const FillPayload& p = collected[next++];
      // The i == 0 test also protects the look at elements[i - 1]. With SBR on, a default entry
      // keeps the frame's list aligned with its fill elements.
      if (!sbr || i == 0 || p.bytes.empty()) {
        if (sbr) reads.push_back(SbrPayloadRead{});
        continue;
      }
      const int channels = frame.elements[i - 1].type == kIdCpe ? 2 : 1;
      // The key is the fill element's own index in the frame, so state carries over only while the
      // frames keep the same element order.
      SbrPayloadRead read = payloads.read(p.bytes, static_cast<int>(i), channels);
      for (const std::string& s : read.faults) {
        out.faults.push_back(format("frame %ld element %ld: ", static_cast<long>(f), static_cast<long>(i)) + s);
      }
      reads.push_back(std::move(read));
    }
    out.payloads.push_back(std::move(reads));
  }
  return out;
}

}  // namespace aactest
