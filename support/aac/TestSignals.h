// Test signals for the AAC encoder's decoder runs, each from a fixed seed so
// every run feeds the same samples, and a 16-bit WAV writer and reader.
// Samples are interleaved int16, frames of `channels` values.
#ifndef QAST_SUPPORT_AAC_TESTSIGNALS_H
#define QAST_SUPPORT_AAC_TESTSIGNALS_H

#include <cstdint>
#include <string>
#include <vector>

namespace aactest {

struct Pcm {
  int rate = 48000;
  int channels = 2;
  std::vector<int16_t> samples;  // interleaved
  size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

enum class Signal {
  Tone1k,        // 1 kHz at -6 dBFS
  LogSweep,      // 20 Hz to 20 kHz (or Nyquist), -6 dBFS
  WhiteNoise,    // about -12 dBFS RMS
  PinkNoise,     // about -20 dBFS RMS
  Clicks,        // single full-scale samples every 100 ms
  ToneBursts,    // 2 kHz bursts of 20 ms every 250 ms
  Castanets,     // sharp decaying noise bursts at irregular spacing
  Silence,       // digital zeros
  SilenceBurst,  // silence, a full-scale noise burst, silence
  Square,        // full-scale 1 kHz square wave
  Alternating,   // +32767, -32767, ...
  DcMin,         // every sample -32768
  Speech,        // glottal pulses through formants, syllables and pauses
  Music,         // plucked chords, a bass line, a soft pink bed
};

// How the channels of a multichannel signal relate.
enum class Channels {
  Independent,  // each channel from its own seed
  Identical,    // every channel the same
  AntiPhase,    // odd channels negated
};

const char* signalName(Signal s);
std::vector<Signal> allSignals();

// seconds of the signal at rate with channels, channel relation as given.
Pcm makeSignal(Signal s, int rate, int channels, double seconds, Channels relation = Channels::Independent,
               unsigned seed = 1);
// A sine of frequency hz at level dBFS in every channel.
Pcm makeTone(double hz, double dbfs, int rate, int channels, double seconds);

// 16-bit PCM WAV files. The reader walks the chunks (a LIST chunk may come
// before "data"); false when the file is no 16-bit PCM WAV.
bool writeWav(const std::string& path, const Pcm& pcm);
bool readWav(const std::string& path, Pcm* pcm);
// The same over bytes in memory.
std::vector<uint8_t> wavBytes(const Pcm& pcm);
bool parseWav(const std::vector<uint8_t>& bytes, Pcm* pcm);

// Single channels to build fixtures of other shapes from, in sample units
// before rounding (full scale 32767), and their interleaving into 16 bits.
// A logarithmic sweep from f0 to f1 Hz over n samples, peak at dbfs.
std::vector<double> sweepChannel(double f0, double f1, double dbfs, int rate, size_t n);
// Gaussian white noise from seed through the one-pole low-pass
// y += a (x - y), scaled to an RMS of dbfs.
std::vector<double> lowPassNoiseChannel(double a, double dbfs, size_t n, unsigned seed);
// One channel after another into interleaved samples, rounded and clipped;
// the channels are as long as the first.
Pcm interleaveChannels(const std::vector<std::vector<double>>& channels, int rate);

// Tonal signals, steady and periodic, for long-term prediction: the same
// signal in every channel, each channel after the first delayed by 7 samples
// more than the one before.
enum class Tonal {
  Sawtooth200,  // 200 Hz sawtooth at -6 dBFS (a period of 240 samples at 48 kHz)
  Vowel,        // 150 Hz pulse train (period 320 at 48 kHz) through three formants
  Chord,        // three harmonic notes
  TwoTones,     // 440 Hz and 880 Hz
};

const char* tonalName(Tonal t);
std::vector<Tonal> tonalSignals();
Pcm makeTonal(Tonal t, int rate, int channels, double seconds);

}  // namespace aactest

#endif
