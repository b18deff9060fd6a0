/*
 * Checks the SBR encoder's time grid decisions stage by stage: transient detection, frame
 * splitting, and the frame generator that turns both into envelope and noise borders. Detector and
 * generator keep state in SbrChannelState, so most tests start from a fresh channel and make their
 * calls in stream order. Expected grids are written out as border lists and compared as integer
 * vectors. The last test instead walks the generator's state graph from the fresh state, feeding
 * 18 inputs to each state found and passing every resulting grid to the independent checker.
 */
#include "codec/aacenc/sbr/sbr_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "tests/support/aac/SbrGridChecker.h"

namespace {

using V = std::vector<int>;

// make_unique value-initializes the state, and each caller owns its own copy, so nothing carries
// over between tests or cases.
std::unique_ptr<SbrChannelState> freshChannel() { return std::make_unique<SbrChannelState>(); }

// n envelopes have n + 1 borders, both frame ends included, hence the extra element here and in
// noiseBorders; freqRes has one entry per envelope.
V envBorders(const SbrFrameGrid& g) { return V(g.envBorders, g.envBorders + g.numEnv + 1); }
V freqRes(const SbrFrameGrid& g) { return V(g.freqRes, g.freqRes + g.numEnv); }
V noiseBorders(const SbrFrameGrid& g) { return V(g.noiseBorders, g.noiseBorders + g.numNoiseEnv + 1); }

// One frame: a transient at t, or none (t < 0) with the split decision.
const SbrFrameGrid& frame(SbrChannelState* ch, int t, int split = 0) {
  ch->tranFlag = t >= 0 ? 1 : 0;
  // Without a transient, tranPos carries the split decision instead of a position.
  ch->tranPos = t >= 0 ? t : split;
  EXPECT_EQ(sbrencFrameGenerator(ch, split), 0);
  // The reference aliases ch->grid, which the next frame() on the same channel overwrites. Check a
  // grid before generating the following one.
  return ch->grid;
}

// nrgT of one call: band-major, 64 slots; slot s of the call is absolute
// QMF slot s + offset.
std::vector<float> stepEnergies(int offset, int stepSlot, float level) {
  std::vector<float> e(64 * 64);
  for (int k = 0; k < 64; ++k) {
    // With offset -32 and stepSlot 6, the first nonzero slot is s = 38; with offset 0 the same
    // step sits at s = 6. Two calls thus see one step from two overlapping windows.
    for (int s = 0; s < 64; ++s) e[static_cast<size_t>(64 * k + s)] = s + offset >= stepSlot ? level : 0.0f;
  }
  return e;
}

TEST(SbrTransientDetector, StepAtEachTimeSlot) {
  // q counts time slots of two QMF slots each, so the step lies at QMF slot 2 * q.
  for (int q = 0; q < 16; ++q) {
    SCOPED_TRACE(q);
    auto ch = freshChannel();
    int pos = -1, flag = -1;
    // Call 1 analyses absolute slots 0..31 as its current frame.
    std::vector<float> e1 = stepEnergies(-32, 2 * q, 1e9f);
    sbrencTransientDetector(e1.data(), ch->transThreshold, ch->transAcc, &pos, &flag);
    // Steps at q = 0..3 are already reported by the first call, at positions 12 to 15. Later ones
    // must wait for the second call, which reports q - 4: a step at q = 9 gives position 5.
    const bool first = q <= 3;
    EXPECT_EQ(flag, first ? 1 : 0);
    if (first) {
      EXPECT_EQ(pos, q <= 2 ? 12 + q : 15);
    }
    std::vector<float> e2 = stepEnergies(0, 2 * q, 1e9f);
    // The thresholds and accumulators written by the first call are input here, so the two calls
    // must share ch and keep this order.
    sbrencTransientDetector(e2.data(), ch->transThreshold, ch->transAcc, &pos, &flag);
    // q = 3 is the overlap: it is flagged by both calls, at position 15 in the first and 0 in the
    // second.
    const bool second = q >= 3;
    EXPECT_EQ(flag, second ? 1 : 0);
    if (second) {
      EXPECT_EQ(pos, q == 3 ? 0 : q - 4);
    }
  }
}

TEST(SbrTransientDetector, ConstantSilenceAndCarriedValues) {
  auto ch = freshChannel();
  int pos = -1, flag = -1;
  std::vector<float> silence(64 * 64, 0.0f);
  sbrencTransientDetector(silence.data(), ch->transThreshold, ch->transAcc, &pos, &flag);
  EXPECT_EQ(flag, 0);
  for (float t : ch->transThreshold) EXPECT_EQ(t, 128000.0f);
  std::vector<float> constant(64 * 64, 3e9f);
  // The first of these calls follows silence through the carried state and still must not flag;
  // the others see an unchanged level.
  for (int call = 0; call < 4; ++call) {
    sbrencTransientDetector(constant.data(), ch->transThreshold, ch->transAcc, &pos, &flag);
    EXPECT_EQ(flag, 0);
  }

  struct Case {
    float at8, at9;
    int flag, pos;
  };
  // The flag needs a value strictly above 203.125: the second literal rounds to the very next
  // float and already flags. In the third case both slots exceed that limit and the later one,
  // position 1, is reported.
  const Case cases[] = {{203.125f, 0.0f, 0, 0}, {203.12502f, 0.0f, 1, 0}, {300.0f, 270.0f, 1, 1}};
  for (const Case& c : cases) {
    auto fresh = freshChannel();
    // Planting values in the carried accumulator and then feeding silence isolates the decision
    // from the energy analysis. Index 32 + 8 yields position 0, and 32 + 9 yields position 1.
    fresh->transAcc[32 + 8] = c.at8;
    fresh->transAcc[32 + 9] = c.at9;
    sbrencTransientDetector(silence.data(), fresh->transThreshold, fresh->transAcc, &pos, &flag);
    EXPECT_EQ(flag, c.flag) << c.at8;
    EXPECT_EQ(pos, c.pos) << c.at8;
  }
}

// The splitter's sum in double precision.
double splitSum(const std::vector<float>& e0, const std::vector<float>& e1, double total) {
  double s = 0;
  for (size_t b = 0; b < e0.size(); ++b) {
    // The 8e6 offset keeps the logarithm finite when a half is empty, and 1.6e7 is that offset for
    // both halves. Equal halves give log(1) = 0, so such a band adds nothing whatever its energy.
    s += std::fabs(std::log((e1[b] + 8e6) / (e0[b] + 8e6))) * std::sqrt((e0[b] + e1[b] + 1.6e7) / total);
  }
  return s;
}

TEST(SbrFrameSplitter, Decisions) {
  // Borders of four bands: band b covers QMF bands high[b] up to but excluding high[b + 1].
  const int32_t high[5] = {16, 20, 26, 34, 44};
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(0.0f, 1e9f);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<float> nrg(64 * 64);
    for (float& v : nrg) v = u(rng);
    // Halves scaled apart in the high bands.
    const float scale = trial % 2 ? 1.0f : 1e-3f * static_cast<float>(trial % 7);
    for (int s = 16; s < 32; ++s) {
      for (int k = 16; k < 44; ++k) nrg[static_cast<size_t>(64 * s + k)] *= scale;
    }
    float prev = trial * 1e8f;
    float lowNrg = 0;
    // The low band energy is taken over slots 16..47, whereas the two halves compared below are
    // slots 0..15 and 16..31. Energies here are slot-major, unlike the detector's input.
    for (int s = 16; s < 48; ++s) {
      for (int k = 0; k < 16; ++k) lowNrg += nrg[static_cast<size_t>(64 * s + k)];
    }
    std::vector<float> e0(4), e1(4);
    double bandSum = 0;
    for (int b = 0; b < 4; ++b) {
      for (int k = high[b]; k < high[b + 1]; ++k) {
        for (int s = 0; s < 16; ++s) e0[static_cast<size_t>(b)] += nrg[static_cast<size_t>(64 * s + k)];
        for (int s = 16; s < 32; ++s) e1[static_cast<size_t>(b)] += nrg[static_cast<size_t>(64 * s + k)];
      }
      bandSum += e0[static_cast<size_t>(b)] + e1[static_cast<size_t>(b)];
    }
    // The low band part averages the previous call's energy with this one; the high band sum
    // enters in full.
    const double total = 0.5 * (prev + lowNrg) + bandSum + 2.0;
    const double sum = splitSum(e0, e1, total);
    // Half and twice the reference sum keep the threshold well away from the float rounding of the
    // tested code, so the decision is unambiguous.
    for (float threshold : {static_cast<float>(sum / 2), static_cast<float>(sum * 2)}) {
      // The splitter replaces *p with the new low band energy, so each threshold needs prev
      // restored.
      float p = prev;
      const int split = sbrencFrameSplitter(nrg.data(), high, 4, &p, threshold);
      EXPECT_EQ(split, threshold < sum ? 1 : 0) << trial;
      EXPECT_FLOAT_EQ(p, lowNrg);
      EXPECT_EQ(sbrencDecisionSplitFrame(e0.data(), e1.data(), 4, static_cast<float>(total), threshold), split);
    }
  }
  // Equal halves never split; no high band gives 0.
  std::vector<float> flat(64 * 64, 5e8f);
  float p = 0;
  EXPECT_EQ(sbrencFrameSplitter(flat.data(), high, 4, &p, 0.0f), 0);
  EXPECT_EQ(sbrencFrameSplitter(flat.data(), high, 0, &p, -1.0f), 1);  // sum 0 > -1
  EXPECT_EQ(sbrencFrameSplitter(flat.data(), high, 0, &p, 0.0f), 0);
}

TEST(SbrFrameGenerator, TransientsFromAFreshState) {
  struct Case {
    int t;
    V env, freq;
    int absBord;
    V rel;
    int pointer, tranEnv;
    V noise, follow, freqFollow;
    int fillFollow;
  };
  // The transient border is t + 4, so t = 5 gives border 9, which is also the inner noise border.
  // Relative borders count back from absBord: for t = 0, 16 - 6 = 10, 10 - 4 = 6, 6 - 2 = 4. The
  // pointer equals numEnv + 1 - tranEnv. From t = 12 on, t + 4 is the trailing border itself, and
  // the short envelopes move to the follow list. That list is relative to the next frame: absBord
  // 19 becomes a first entry of 3.
  const Case cases[] = {
      {0, {0, 4, 6, 10, 16}, {1, 0, 0, 1}, 16, {6, 4, 2}, 4, 1, {0, 4, 16}, {0, 6}, {1, 1}, 0},
      {1, {0, 5, 7, 11, 17}, {1, 0, 0, 1}, 17, {6, 4, 2}, 4, 1, {0, 5, 17}, {1, 7}, {1, 1}, 0},
      {5, {0, 9, 11, 15, 19}, {1, 0, 0, 1}, 19, {4, 4, 2}, 4, 1, {0, 9, 19}, {3, 7}, {1, 1}, 0},
      {6, {0, 10, 12, 16}, {1, 0, 0}, 16, {4, 2}, 3, 1, {0, 10, 16}, {0, 8}, {1, 1}, 1},
      {9, {0, 7, 13, 15, 19}, {1, 1, 0, 0}, 19, {4, 2, 6}, 3, 2, {0, 13, 19}, {3, 9}, {1, 1}, 1},
      {10, {0, 8, 14, 16}, {1, 1, 0}, 16, {2, 6}, 2, 2, {0, 14, 16}, {0, 4}, {0, 1}, 2},
      {12, {0, 16}, {1}, 16, {}, 1, 1, {0, 16}, {0, 2, 6}, {0, 0, 1}, 3},
      {15, {0, 19}, {1}, 19, {}, 1, 1, {0, 19}, {3, 5, 9}, {0, 0, 1}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    auto ch = freshChannel();
    const SbrFrameGrid& g = frame(ch.get(), c.t);
    EXPECT_EQ(g.frameClass, sbrFixVar);
    EXPECT_EQ(envBorders(g), c.env);
    EXPECT_EQ(freqRes(g), c.freq);
    EXPECT_EQ(g.absBord, c.absBord);
    EXPECT_EQ(V(g.relBord, g.relBord + g.numRel), c.rel);
    EXPECT_EQ(g.pointer, c.pointer);
    EXPECT_EQ(g.tranEnv, c.tranEnv);
    EXPECT_EQ(noiseBorders(g), c.noise);
    EXPECT_EQ(V(ch->bordFollow, ch->bordFollow + ch->nBordFollow), c.follow);
    EXPECT_EQ(V(ch->freqFollow, ch->freqFollow + ch->nFreqFollow), c.freqFollow);
    EXPECT_EQ(ch->fillFollow, c.fillFollow);
  }
}

TEST(SbrFrameGenerator, Sequences) {
  {
    auto ch = freshChannel();
    frame(ch.get(), 1);
    const SbrFrameGrid& g = frame(ch.get(), -1);
    EXPECT_EQ(g.frameClass, sbrVarFix);
    // Borders 1 and 7 are the follow list left by the transient at 1; the fixed end 16 closes the
    // frame.
    EXPECT_EQ(envBorders(g), (V{1, 7, 16}));
    EXPECT_EQ(freqRes(g), (V{1, 1}));
    EXPECT_EQ(g.pointer, 1);
  }
  {
    auto ch = freshChannel();
    frame(ch.get(), 12);
    const SbrFrameGrid& g = frame(ch.get(), -1);
    EXPECT_EQ(g.frameClass, sbrVarFix);
    EXPECT_EQ(envBorders(g), (V{0, 2, 6, 16}));
    EXPECT_EQ(freqRes(g), (V{0, 0, 1}));
    EXPECT_EQ(noiseBorders(g), (V{0, 6, 16}));
  }
  {
    auto ch = freshChannel();
    frame(ch.get(), 1);
    const SbrFrameGrid& g = frame(ch.get(), 9);
    EXPECT_EQ(g.frameClass, sbrVarVar);
    // The leading side counts forward, 1 + 6 = 7, and the trailing side backward, 19 - 4 = 15 and
    // 15 - 2 = 13. The transient envelope starts at 9 + 4 = 13.
    EXPECT_EQ(envBorders(g), (V{1, 7, 13, 15, 19}));
    EXPECT_EQ(V(g.relBord0, g.relBord0 + g.numRel0), (V{6}));
    EXPECT_EQ(V(g.relBord1, g.relBord1 + g.numRel1), (V{4, 2}));
    EXPECT_EQ(g.pointer, 3);
    EXPECT_EQ(noiseBorders(g), (V{1, 13, 19}));
  }
  {
    auto ch = freshChannel();
    frame(ch.get(), 6);
    const SbrFrameGrid& g = frame(ch.get(), 0);
    // The first frame left follow borders 0 and 8, but the new transient at 4 comes before 8, so
    // only the 0 survives.
    EXPECT_EQ(envBorders(g), (V{0, 4, 6, 10, 16}));
    EXPECT_EQ(g.numRel0, 0);
    EXPECT_EQ(V(g.relBord1, g.relBord1 + g.numRel1), (V{6, 4, 2}));
  }
  {
    auto ch = freshChannel();
    frame(ch.get(), 0);
    const SbrFrameGrid& g = frame(ch.get(), 3);
    // The follow border 6 gives way to the transient border 3 + 4 = 7, which makes the leading
    // relative border an odd 7.
    EXPECT_EQ(envBorders(g), (V{0, 7, 9, 13, 19}));
    EXPECT_EQ(V(g.relBord0, g.relBord0 + g.numRel0), (V{7}));
  }
  {
    auto ch = freshChannel();
    const SbrFrameGrid& g = frame(ch.get(), -1, 1);
    EXPECT_EQ(g.frameClass, sbrFixFix);
    EXPECT_EQ(envBorders(g), (V{0, 8, 16}));
    EXPECT_EQ(g.numNoiseEnv, 2);
    EXPECT_EQ(noiseBorders(g), (V{0, 8, 16}));
    const SbrFrameGrid& one = frame(ch.get(), -1, 0);
    EXPECT_EQ(envBorders(one), (V{0, 16}));
    EXPECT_EQ(noiseBorders(one), (V{0, 16}));
  }
}

// The builder's state between frames.
struct GridState {
  int prevClass;
  V follow, freqFollow;
  int fillFollow;
  // Lexicographic order over all four members; a member left out would make std::set merge
  // distinct states and cut the search short.
  bool operator<(const GridState& o) const {
    return std::tie(prevClass, follow, freqFollow, fillFollow) <
           std::tie(o.prevClass, o.follow, o.freqFollow, o.fillFollow);
  }
};

GridState stateOf(const SbrChannelState& ch) {
  return {ch.prevFrameClass, V(ch.bordFollow, ch.bordFollow + ch.nBordFollow),
          V(ch.freqFollow, ch.freqFollow + ch.nFreqFollow), ch.fillFollow};
}

// Entries past the stored counts keep old values, so only the counted part of each list defines
// the state.
void load(SbrChannelState* ch, const GridState& s) {
  ch->prevFrameClass = s.prevClass;
  ch->nBordFollow = static_cast<int32_t>(s.follow.size());
  ch->nFreqFollow = static_cast<int32_t>(s.freqFollow.size());
  for (size_t i = 0; i < s.follow.size(); ++i) ch->bordFollow[i] = s.follow[i];
  for (size_t i = 0; i < s.freqFollow.size(); ++i) ch->freqFollow[i] = s.freqFollow[i];
  ch->fillFollow = s.fillFollow;
}

TEST(SbrFrameGenerator, EveryReachableState) {
  auto ch = freshChannel();
  std::set<GridState> seen{stateOf(*ch)};
  std::vector<GridState> todo{stateOf(*ch)};
  std::set<V> oddFrames;
  long frames = 0;
  // Depth-first search: a state is queued only when first inserted into seen, so each is expanded
  // once and the loop ends when no new state appears.
  while (!todo.empty()) {
    const GridState s = todo.back();
    todo.pop_back();
    for (int input = 0; input < 18; ++input) {
      load(ch.get(), s);
      // nBordVec is not part of GridState, so it is cleared by hand to give every input the same
      // start.
      ch->nBordVec = 0;
      // Inputs 0..15 are transient positions, 16 is no transient without a split, and 17 is no
      // transient with one.
      const int t = input < 16 ? input : -1;
      const SbrFrameGrid& g = frame(ch.get(), t, input == 17 ? 1 : 0);
      ++frames;
      const std::string where = "class " + std::to_string(s.prevClass) + " input " + std::to_string(input);
      EXPECT_LE(ch->nBordVec, 7) << where;
      EXPECT_LE(ch->nBordFollow, 7) << where;
      EXPECT_LE(g.numEnv, 5) << where;
      // A frame with a variable trailing border must be followed by one with a variable leading
      // border, or the two would not join.
      if (s.prevClass == sbrFixVar) {
        EXPECT_TRUE(g.frameClass == sbrVarFix || g.frameClass == sbrVarVar) << where;
      }
      const nrxtest::aac::SbrGridCheck c = nrxtest::aac::checkSbrGrid(g);
      for (const std::string& e : c.errors) ADD_FAILURE() << where << ": " << e;
      // Odd relative borders are tolerated only as the last leading one of a VARVAR frame. Such
      // frames skip the comparison with the decoded borders and are collected for the check after
      // the loop.
      if (c.oddRelative) {
        EXPECT_EQ(g.frameClass, sbrVarVar) << where;
        EXPECT_TRUE(c.oddRelativeOnlyLastOfRelBord0) << where;
        const int last = g.relBord0[g.numRel0 - 1];
        EXPECT_TRUE(last == 3 || last == 5 || last == 7 || last == 9) << where;
        oddFrames.insert(envBorders(g));
      } else {
        EXPECT_EQ(c.decodedBorders, envBorders(g)) << where;
      }
      const GridState next = stateOf(*ch);
      if (seen.insert(next).second) todo.push_back(next);
    }
  }
  // The fresh state alone accounts for 18 frames, so more proves that the search reached further
  // states.
  EXPECT_GT(frames, 18);
  // The transient-after-transient cases of a close follow border.
  EXPECT_FALSE(oddFrames.empty());
  // This is the grid of a transient at 0 followed by one at 3, found here by the search itself.
  EXPECT_EQ(oddFrames.count(V{0, 7, 9, 13, 19}), 1u);
}

}  // namespace
