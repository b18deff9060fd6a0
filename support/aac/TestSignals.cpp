/*
 * Synthesises repeatable 16-bit test audio and converts it to and from WAV. Waveforms are first
 * computed one channel at a time as doubles in sample units, and clip rounds them into the
 * interleaved Pcm as the last step, so layers can be summed before any limiting. Random signals
 * build their own generator from a seed on every call, so no state is shared between calls and
 * equal arguments give equal samples within one build. wavBytes and parseWav do the format work in
 * memory; writeWav and readWav add the file access around them.
 */
#include "support/aac/TestSignals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace aactest {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds before limiting, so the cast always gets a value that fits: 32767.6 becomes 32768 and
// then 32767.
int16_t clip(double v) {
  const double r = std::nearbyint(v);
  return static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, r)));
}

// Amplitude in sample units for a level relative to 32767, so -6 gives about 16422. Sines use it
// as their peak, noise as its standard deviation.
double dbToAmp(double db) { return 32767.0 * std::pow(10.0, db / 20.0); }

// Paul Kellet's economy pink filter over white noise of unit variance.
struct Pink {
  double b0 = 0, b1 = 0, b2 = 0;
  // Sums three one-pole low-passes with staggered poles and a little of the direct input. The
  // state carries over from call to call, so samples must be fed in order and each independent
  // stream needs its own Pink.
  double next(double w) {
    b0 = 0.99765 * b0 + w * 0.0990460;
    b1 = 0.96300 * b1 + w * 0.2965164;
    b2 = 0.57000 * b2 + w * 1.0526913;
    return (b0 + b1 + b2 + w * 0.1848) * 0.25;
  }
};

// One channel of the signal, n samples at rate.
std::vector<double> channel(Signal s, int rate, size_t n, unsigned seed) {
  std::vector<double> x(n, 0.0);
  // Mixing in the signal number gives different signals different random streams for the same
  // seed; unsigned wrap-around is harmless here. Both distributions below draw from this one
  // generator, so adding, removing or reordering a draw changes every later random sample of that
  // signal.
  std::mt19937 rng(seed * 7919u + static_cast<unsigned>(s) * 104729u + 17u);
  std::normal_distribution<double> g(0.0, 1.0);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const double fs = rate;
  switch (s) {
    case Signal::Tone1k:
      for (size_t i = 0; i < n; ++i) x[i] = dbToAmp(-6) * std::sin(2 * kPi * 1000.0 * i / fs);
      break;
    case Signal::LogSweep:
      // The upper end stays below half the rate: 48000 Hz allows the full 20000, while 32000 Hz
      // stops at 14400.
      x = sweepChannel(20.0, std::min(20000.0, 0.45 * fs), -6, rate, n);
      break;
    case Signal::WhiteNoise:
      for (size_t i = 0; i < n; ++i) x[i] = dbToAmp(-12) * g(rng);
      break;
    case Signal::PinkNoise: {
      Pink p;
      for (size_t i = 0; i < n; ++i) x[i] = dbToAmp(-20) * p.next(g(rng));
      break;
    }
    case Signal::Clicks:
      // The first click comes after 50 ms, then one every 100 ms: frames 2400, 7200, 12000 at 48
      // kHz.
      for (size_t i = rate / 20; i < n; i += rate / 10) x[i] = 32767.0;
      break;
    case Signal::ToneBursts:
      for (size_t i = 0; i < n; ++i) {
        // Position within the 250 ms cycle; at 48 kHz the first 960 of every 12000 frames sound.
        // The sine runs on the absolute index, and 250 ms holds 500 whole cycles, so each burst
        // starts at phase zero.
        const size_t in = i % (rate / 4);
        if (in < static_cast<size_t>(rate / 50)) x[i] = dbToAmp(-6) * std::sin(2 * kPi * 2000.0 * i / fs);
      }
      break;
    case Signal::Castanets: {
      size_t at = rate / 20;
      while (at < n) {
        const double amp = dbToAmp(-3 - 6 * u(rng));
        const double tau = fs * (0.002 + 0.004 * u(rng));
        const double f = 1500.0 + 2500.0 * u(rng);
        // Cutting off at 8 time constants leaves a tail of e^-8, about -69 dB. With tau at most 6
        // ms a hit lasts at most 48 ms, less than the shortest spacing of 60 ms, so hits do not
        // overlap.
        for (size_t i = at; i < n && i < at + static_cast<size_t>(8 * tau); ++i) {
          const double t = static_cast<double>(i - at);
          x[i] += amp * std::exp(-t / tau) * (0.6 * g(rng) * 0.5 + 0.4 * std::sin(2 * kPi * f * t / fs));
        }
        at += static_cast<size_t>(fs * (0.06 + 0.19 * u(rng)));
      }
      break;
    }
    case Signal::Silence:
      break;
    case Signal::SilenceBurst:
      // Only the middle third is filled. Limiting the noise to -1..1 makes many samples sit at
      // full scale, which a plain Gaussian at a lower level would rarely do.
      for (size_t i = n / 3; i < 2 * n / 3; ++i) x[i] = 32767.0 * std::max(-1.0, std::min(1.0, 0.6 * g(rng)));
      break;
    case Signal::Square:
      for (size_t i = 0; i < n; ++i) x[i] = std::fmod(i * 1000.0 / fs, 1.0) < 0.5 ? 32767.0 : -32768.0;
      break;
    case Signal::Alternating:
      for (size_t i = 0; i < n; ++i) x[i] = (i & 1) ? -32767.0 : 32767.0;
      break;
    case Signal::DcMin:
      std::fill(x.begin(), x.end(), -32768.0);
      break;
    case Signal::Speech: {
      // Syllables of 150 to 250 ms with pauses; a pulse train at 100 to 220 Hz
      // with jitter through four resonators.
      const double formants[4][2] = {{700, 130}, {1220, 70}, {2600, 160}, {3400, 250}};
      // Resonator memory is kept across syllables but not advanced during pauses. The envelope is
      // zero at the start of a syllable, which hides the ringing left from the one before.
      double y1[4] = {0}, y2[4] = {0};
      size_t at = 0;
      while (at < n) {
        const size_t len = static_cast<size_t>(fs * (0.15 + 0.1 * u(rng)));
        const size_t pause = static_cast<size_t>(fs * (0.05 + 0.15 * u(rng)));
        const double f0 = 100.0 + 120.0 * u(rng);
        const double shift = 0.8 + 0.4 * u(rng);
        // Kept as a fraction so that rounding to whole samples does not accumulate: at 220 Hz and
        // 48 kHz the pulses are about 218.18 samples apart, each landing on the first index at or
        // after its time.
        double nextPulse = static_cast<double>(at);
        for (size_t i = at; i < n && i < at + len; ++i) {
          double e = 0.0;
          if (i >= nextPulse) {
            e = 1.0;
            // Jitter is drawn anew for each period, with a standard deviation of 2 % of the pitch.
            nextPulse += fs / (f0 * (1.0 + 0.02 * g(rng)));
          }
          // Half a sine over the syllable, rising from 0 to 1 and back, so that it neither starts
          // nor stops with a click.
          const double env = std::sin(kPi * (i - at) / len);
          double out = 0.0;
          for (int k = 0; k < 4; ++k) {
            const double f = formants[k][0] * shift, bw = formants[k][1];
            // The pole radius follows from the bandwidth: 130 Hz at 48 kHz gives about 0.9915. A
            // narrower band moves it closer to 1 and rings longer; the factor 1 - r on the input
            // offsets the higher gain that comes with it.
            const double r = std::exp(-kPi * bw / fs);
            const double a1 = 2 * r * std::cos(2 * kPi * f / fs), a2 = -r * r;
            const double y = e * (1 - r) + a1 * y1[k] + a2 * y2[k];
            y2[k] = y1[k];
            y1[k] = y;
            out += y;
          }
          x[i] = env * out * 9000.0;
        }
        at += len + pause;
      }
      break;
    }
    case Signal::Music: {
      // Karplus-Strong chords every second, a bass line, a pink bed.
      const double chord[4] = {261.63, 329.63, 392.0, 523.25};
      const double bass[4] = {65.41, 87.31, 98.0, 55.0};
      // c counts the seconds: odd ones raise the chord by a factor of 1.122, about two semitones,
      // and the bass walks through its four notes before repeating.
      for (size_t start = 0, c = 0; start < n; start += rate, ++c) {
        for (int k = 0; k < 4; ++k) {
          const double f = chord[k] * (c % 2 ? 1.122 : 1.0);
          // The delay line needs a whole number of samples, so the pitch is only approximate:
          // 48000 / 261.63 = 183.46 becomes 183.
          const size_t period = static_cast<size_t>(fs / f);
          std::vector<double> line(period);
          for (double& v : line) v = u(rng) * 2 - 1;
          for (size_t i = 0; i < static_cast<size_t>(rate) && start + i < n; ++i) {
            const size_t j = i % period;
            const double v = line[j];
            // The slot just played is replaced by the average of itself and the next sample, which
            // damps high frequencies faster than low ones; the two factors of 0.4985 add up to
            // 0.997, so the string slowly dies away. At the last slot the index wraps to slot 0,
            // already renewed in this pass and therefore indeed the next sample to play.
            line[j] = 0.4985 * (v + line[(j + 1) % period]);
            x[start + i] += dbToAmp(-16) * v;
          }
        }
        for (size_t i = 0; i < static_cast<size_t>(rate) && start + i < n; ++i) {
          const double t = i / fs;
          x[start + i] += dbToAmp(-14) * std::exp(-2.0 * t) * std::sin(2 * kPi * bass[c % 4] * t);
        }
      }
      Pink p;
      for (size_t i = 0; i < n; ++i) x[i] += dbToAmp(-40) * p.next(g(rng));
      break;
    }
  }
  return x;
}

void put16(std::vector<uint8_t>* b, uint32_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>* b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// Bytes are least significant first, so 80 BB 00 00 reads as 48000. The top byte is widened to
// unsigned before the shift because a byte of 0x80 or more would otherwise reach the sign bit of
// an int.
uint32_t get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

const char* signalName(Signal s) {
  switch (s) {
    case Signal::Tone1k: return "tone1k";
    case Signal::LogSweep: return "sweep";
    case Signal::WhiteNoise: return "white";
    case Signal::PinkNoise: return "pink";
    case Signal::Clicks: return "clicks";
    case Signal::ToneBursts: return "bursts";
    case Signal::Castanets: return "castanets";
    case Signal::Silence: return "silence";
    case Signal::SilenceBurst: return "silence-burst";
    case Signal::Square: return "square";
    case Signal::Alternating: return "alternating";
    case Signal::DcMin: return "dc-min";
    case Signal::Speech: return "speech";
    case Signal::Music: return "music";
  }
  return "?";
}

// Kept by hand: a new enumerator needs an entry here, a name in signalName and a case in channel,
// without which it comes out as silence.
std::vector<Signal> allSignals() {
  return {Signal::Tone1k,  Signal::LogSweep,     Signal::WhiteNoise, Signal::PinkNoise,   Signal::Clicks,
          Signal::ToneBursts, Signal::Castanets, Signal::Silence,    Signal::SilenceBurst, Signal::Square,
          Signal::Alternating, Signal::DcMin,    Signal::Speech,     Signal::Music};
}

// Independent channels are generated from seed, seed + 1 and so on. For the other relations
// channel 0 is generated once and reused, so the channels match sample for sample apart from the
// sign.
Pcm makeSignal(Signal s, int rate, int channels, double seconds, Channels relation, unsigned seed) {
  Pcm pcm;
  pcm.rate = rate;
  pcm.channels = channels;
  const size_t n = static_cast<size_t>(std::llround(seconds * rate));
  pcm.samples.assign(n * static_cast<size_t>(channels), 0);
  std::vector<double> first;
  for (int c = 0; c < channels; ++c) {
    std::vector<double> x;
    if (relation == Channels::Independent || c == 0) {
      x = channel(s, rate, n, seed + static_cast<unsigned>(c) * (relation == Channels::Independent ? 1u : 0u));
      if (c == 0) first = x;
    } else {
      x = first;
    }
    // The sign is applied before clip, so a negated -32768 becomes 32767 instead of overflowing.
    const double sign = (relation == Channels::AntiPhase && (c & 1)) ? -1.0 : 1.0;
    for (size_t i = 0; i < n; ++i) pcm.samples[i * channels + c] = clip(sign * x[i]);
  }
  return pcm;
}

Pcm makeTone(double hz, double dbfs, int rate, int channels, double seconds) {
  Pcm pcm;
  pcm.rate = rate;
  pcm.channels = channels;
  const size_t n = static_cast<size_t>(std::llround(seconds * rate));
  pcm.samples.resize(n * static_cast<size_t>(channels));
  for (size_t i = 0; i < n; ++i) {
    const int16_t v = clip(dbToAmp(dbfs) * std::sin(2 * kPi * hz * i / rate));
    for (int c = 0; c < channels; ++c) pcm.samples[i * channels + c] = v;
  }
  return pcm;
}

// Writes the 44-byte header and then the samples, low byte first. The RIFF size leaves out its own
// 8 bytes: 4 for WAVE, 24 for the fmt chunk, 8 for the data header and the data. One stereo frame
// has 4 data bytes, a RIFF size of 40 and 48 bytes in total.
std::vector<uint8_t> wavBytes(const Pcm& pcm) {
  std::vector<uint8_t> b;
  const uint32_t data = static_cast<uint32_t>(pcm.samples.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put32(&b, 36 + data);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(&b, 16);
  put16(&b, 1);
  put16(&b, static_cast<uint32_t>(pcm.channels));
  put32(&b, static_cast<uint32_t>(pcm.rate));
  put32(&b, static_cast<uint32_t>(pcm.rate * pcm.channels * 2));
  put16(&b, static_cast<uint32_t>(pcm.channels * 2));
  put16(&b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(&b, data);
  for (int16_t v : pcm.samples) put16(&b, static_cast<uint16_t>(v));
  return b;
}

// Walks the chunks until the first data chunk, which must follow a fmt chunk, and ignores whatever
// comes after it. On false, channels and rate may already have been overwritten, so the caller
// should not use pcm then.
bool parseWav(const std::vector<uint8_t>& b, Pcm* pcm) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return false;
  bool haveFmt = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const uint32_t size = get32(b.data() + at + 4);
    const size_t body = at + 8;
    // Cannot wrap below zero, since the loop condition guarantees the 8 header bytes.
    const size_t avail = b.size() - body;
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
      if (size < 16 || avail < 16) return false;
      const uint16_t format = get16(b.data() + body);
      const uint16_t bits = get16(b.data() + body + 14);
      if ((format != 1 && format != 0xFFFE) || bits != 16) return false;
      pcm->channels = get16(b.data() + body + 2);
      pcm->rate = static_cast<int>(get32(b.data() + body + 4));
      // A channel count of 0 does not count as a format, which keeps the division in the data
      // branch from dividing by zero.
      haveFmt = pcm->channels > 0;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      if (!haveFmt) return false;
      // A size of 0 or past the end (a stream's placeholder) means to the end.
      const size_t bytes = (size == 0 || size > avail) ? avail : size;
      // Drops an incomplete last frame: 11 bytes of stereo give 5 samples, cut to 4.
      const size_t count = bytes / 2 / pcm->channels * pcm->channels;
      pcm->samples.resize(count);
      for (size_t i = 0; i < count; ++i) pcm->samples[i] = static_cast<int16_t>(get16(b.data() + body + 2 * i));
      return true;
    }
    if (size > avail) return false;
    // Chunks are padded to even length, so a size of 5 advances by 6. If the pad byte is absent at
    // the end, the position lands one past it and the loop condition stops the walk.
    at = body + size + (size & 1);
  }
  return false;
}

// A failed open leaves the stream in a failed state, in which write does nothing and the result is
// false.
bool writeWav(const std::string& path, const Pcm& pcm) {
  const std::vector<uint8_t> b = wavBytes(pcm);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(out);
}

bool readWav(const std::string& path, Pcm* pcm) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // The extra parentheses around the first iterator are needed; without them this line would
  // declare a function.
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parseWav(b, pcm);
}

// The phase is the integral of a frequency growing as f0 * exp(k t / T), so equal times cover
// equal ratios: a sweep from 20 to 20000 Hz passes about 632 Hz halfway. Both frequencies must be
// positive and different, because k is a divisor.
std::vector<double> sweepChannel(double f0, double f1, double dbfs, int rate, size_t n) {
  std::vector<double> x(n);
  const double fs = rate;
  const double T = n / fs, k = std::log(f1 / f0);
  for (size_t i = 0; i < n; ++i) {
    const double t = i / fs;
    x[i] = dbToAmp(dbfs) * std::sin(2 * kPi * f0 * T / k * (std::exp(t / T * k) - 1.0));
  }
  return x;
}

// Needs a above 0 and below 2 for a steady result. With a = 0.1 the filter leaves a variance of
// 0.1 / 1.9, so the output is raised by sqrt(19), about 4.36.
std::vector<double> lowPassNoiseChannel(double a, double dbfs, size_t n, unsigned seed) {
  std::vector<double> x(n);
  std::mt19937 rng(seed);
  std::normal_distribution<double> g(0.0, 1.0);
  // Unit white noise leaves a variance of a / (2 - a) after the filter.
  const double scale = dbToAmp(dbfs) * std::sqrt((2.0 - a) / a);
  // The filter starts from rest, so the first samples lie below the target level, for longer the
  // smaller a is.
  double y = 0.0;
  for (size_t i = 0; i < n; ++i) {
    y += a * (g(rng) - y);
    x[i] = scale * y;
  }
  return x;
}

// The first channel sets the frame count and the others are indexed up to it, so none may be
// shorter. An empty list gives a Pcm with 0 channels and no samples.
Pcm interleaveChannels(const std::vector<std::vector<double>>& channels, int rate) {
  Pcm pcm;
  pcm.rate = rate;
  pcm.channels = static_cast<int>(channels.size());
  const size_t n = channels.empty() ? 0 : channels[0].size();
  pcm.samples.resize(n * channels.size());
  for (size_t c = 0; c < channels.size(); ++c) {
    for (size_t i = 0; i < n; ++i) pcm.samples[i * channels.size() + c] = clip(channels[c][i]);
  }
  return pcm;
}

// ---------------------------------------------------------------------------
// Tonal signals

const char* tonalName(Tonal t) {
  switch (t) {
    case Tonal::Sawtooth200: return "Sawtooth200";
    case Tonal::Vowel: return "Vowel";
    case Tonal::Chord: return "Chord";
    case Tonal::TwoTones: return "TwoTones";
  }
  return "?";
}

std::vector<Tonal> tonalSignals() { return {Tonal::Sawtooth200, Tonal::Vowel, Tonal::Chord, Tonal::TwoTones}; }

namespace {

// One channel of a tonal signal, n samples.
std::vector<double> tonalChannel(Tonal t, int rate, size_t n) {
  std::vector<double> x(n, 0.0);
  switch (t) {
    case Tonal::Sawtooth200:
      for (size_t i = 0; i < n; ++i) {
        const double phase = std::fmod(200.0 * static_cast<double>(i) / rate, 1.0);
        x[i] = dbToAmp(-6.0) * (2.0 * phase - 1.0);
      }
      break;
    case Tonal::Vowel: {
      // A pulse every rate / 150 samples through three two-pole resonators.
      const double period = static_cast<double>(rate) / 150.0;
      std::vector<double> pulses(n, 0.0);
      // The position stays fractional and is cut only for indexing, which keeps the average pitch
      // right at rates not divisible by 150: at 32 kHz the first pulses fall on 0, 213 and 426.
      for (double at = 0.0; at < static_cast<double>(n); at += period) pulses[static_cast<size_t>(at)] = 1.0;
      const double formants[3][2] = {{700.0, 110.0}, {1220.0, 120.0}, {2600.0, 160.0}};
      // The resonators work in parallel: each filters the same pulses from rest and adds its
      // output to x.
      for (const auto& f : formants) {
        const double r = std::exp(-kPi * f[1] / rate);
        const double a1 = 2.0 * r * std::cos(2.0 * kPi * f[0] / rate);
        const double a2 = -r * r;
        double y1 = 0.0, y2 = 0.0;
        for (size_t i = 0; i < n; ++i) {
          const double y = pulses[i] + a1 * y1 + a2 * y2;
          y2 = y1;
          y1 = y;
          x[i] += y;
        }
      }
      // Resonator gain varies with the rate, so the sum is scaled by its own largest sample to
      // peak at -6 dB. The small starting value keeps the divisor above zero.
      double peak = 1e-9;
      for (double v : x) peak = std::max(peak, std::fabs(v));
      for (double& v : x) v *= dbToAmp(-6.0) / peak;
      break;
    }
    case Tonal::Chord:
      // Six harmonics per note with amplitudes falling as 1/k, each offset by k radians so they do
      // not all start at zero together. Even if every partial peaked at once, 3 * 2.45 * 0.126 is
      // about 0.93 of full scale, so clip never limits it.
      for (double f0 : {261.63, 329.63, 392.0}) {
        for (int k = 1; k <= 6; ++k) {
          for (size_t i = 0; i < n; ++i) {
            x[i] += dbToAmp(-18.0) / k * std::sin(2.0 * kPi * f0 * k * static_cast<double>(i) / rate + k);
          }
        }
      }
      break;
    case Tonal::TwoTones:
      for (size_t i = 0; i < n; ++i) {
        x[i] = dbToAmp(-12.0) * (std::sin(2.0 * kPi * 440.0 * static_cast<double>(i) / rate) +
                                 std::sin(2.0 * kPi * 880.0 * static_cast<double>(i) / rate + 0.5));
      }
      break;
  }
  return x;
}

}  // namespace

Pcm makeTonal(Tonal t, int rate, int channels, double seconds) {
  Pcm pcm;
  pcm.rate = rate;
  pcm.channels = channels;
  const size_t n = static_cast<size_t>(std::llround(seconds * rate));
  // Extra samples in front let delayed channels begin with real signal instead of zeros. For
  // stereo the lead is 14: channel 0 reads x[i + 14] and channel 1 reads x[i + 7], so frame 7 of
  // channel 1 equals frame 0 of channel 0. The smallest offset is 7, so the index never goes
  // negative.
  const size_t lead = 7 * static_cast<size_t>(channels);
  const std::vector<double> x = tonalChannel(t, rate, n + lead);
  pcm.samples.resize(n * static_cast<size_t>(channels));
  for (size_t i = 0; i < n; ++i) {
    for (int c = 0; c < channels; ++c) pcm.samples[i * channels + c] = clip(x[i + lead - 7 * static_cast<size_t>(c)]);
  }
  return pcm;
}

}  // namespace aactest
