// Every header the boundary builder accepts, against the model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/codec/aacenc/sbr/SbrBuilt.h"
#include "tests/support/aac/SbrTableModel.h"

namespace {

using nrxtest::aac::SbrModelHeader;
using nrxtest::aac::SbrRefusal;

// Also serves as the key in the lists of known differences below, so a change of wording here has
// to be made in the expected string too.
std::string name(const SbrModelHeader& h) {
  return "rate " + std::to_string(h.rateIndex) + " start " + std::to_string(h.startFreq) + " stop " +
         std::to_string(h.stopFreq) + " scale " + std::to_string(h.freqScale) + " alter " +
         std::to_string(h.alterScale) + " xover " + std::to_string(h.xoverBand) + " noise " +
         std::to_string(h.noiseBands);
}

// Takes each header through boundary, master and derived tables and goes on to the next stage only
// when the previous one agrees. Known differences are collected rather than asserted, so the sweep
// runs to its end and the exact lists are checked there; an unexpected mismatch elsewhere stops it
// at once.
TEST(SbrFreqTablesSweep, EveryAcceptedHeaderMatchesTheModel) {
  int accepted = 0;
  std::vector<std::string> masterDiffers, acceptanceDiffers;
  long derivedCompared = 0;
  for (int rate = 0; rate <= 8; ++rate) {
    for (int start = 0; start <= 15; ++start) {
      for (int stop = 0; stop <= 15; ++stop) {
        for (int scale = 0; scale <= 3; ++scale) {
          for (int alter = 0; alter <= 1; ++alter) {
            SbrModelHeader h;
            h.rateIndex = rate;
            h.startFreq = start;
            h.stopFreq = stop;
            h.freqScale = scale;
            h.alterScale = alter;
            int32_t k0 = 0, k2 = 0;
            if (sbrCalcMasterFreqBoundary(start, stop, rate, &k0, &k2) != 0) continue;
            ++accepted;
            int mk0 = 0, mk2 = 0;
            if (!nrxtest::aac::sbrModelBoundary(rate, start, stop, &mk0, &mk2)) {
              acceptanceDiffers.push_back(name(h));
              continue;
            }
            ASSERT_EQ(k0, mk0) << name(h);
            ASSERT_EQ(k2, mk2) << name(h);
            int32_t master[64], nMaster = 0;
            const int status = sbrCalcMasterFreqBandTab(k0, k2, scale, alter, master, &nMaster);
            const std::vector<int> model = nrxtest::aac::sbrModelMaster(k0, k2, scale, alter);
            // An empty model table stands for a refusal, so builder and model must accept or
            // refuse together.
            ASSERT_EQ(status == 0, !model.empty()) << name(h);
            if (status != 0) continue;
            // The name is taken before the inner loops set xoverBand and noiseBands, so it shows
            // the header's defaults for both.
            if (sbrtest::borders(master, nMaster) != model) {
              masterDiffers.push_back(name(h));
              continue;
            }
            // A crossover band beyond the number of master bands leaves no high table, so the
            // range ends at nMaster.
            for (int xover = 0; xover <= 7 && xover <= nMaster; ++xover) {
              for (int noise = 0; noise <= 3; ++noise) {
                h.xoverBand = xover;
                h.noiseBands = noise;
                const sbrtest::BuiltTables b = sbrtest::buildTables(h);
                const nrxtest::aac::SbrModelTables m = nrxtest::aac::sbrModelTables(h);
                // Contents are compared where both sides yield a complete set; the count checked
                // at the end keeps this from passing on a handful of headers.
                if (b.status != 0 || m.refused != SbrRefusal::kNone) continue;
                ++derivedCompared;
                ASSERT_EQ(b.high, m.high) << name(h);
                ASSERT_EQ(b.low, m.low) << name(h);
                ASSERT_EQ(b.noise, m.noise) << name(h);
                ASSERT_EQ(b.patchNumSubbands, m.patchNumSubbands) << name(h);
                ASSERT_EQ(b.patchStartSubband, m.patchStartSubband) << name(h);
                // buildTables() fills the source index for crossover band 0 only.
                if (xover == 0) {
                  ASSERT_EQ(b.sourceSubband, m.sourceSubband) << name(h);
                }
              }
            }
          }
        }
      }
    }
  }
  // The boundary does not depend on scale or alter, so the count is 8 times the 1910 accepted
  // combinations of rate, start and stop.
  EXPECT_EQ(accepted, 15280);
  EXPECT_GT(derivedCompared, 100000);
  // The Q14 factor 50412 (4/1.3 truncated) gives 14 bands where 4/1.3
  // gives 16.
  EXPECT_EQ(masterDiffers, (std::vector<std::string>{"rate 5 start 0 stop 6 scale 3 alter 1 xover 0 noise 2"}));
  // 32 kHz output has no width limit in the builder; the standard's is 48.
  std::vector<std::string> expected;
  // Pairs of start and stop at rate index 5. With 4 scales and 2 alter values they make 48 names,
  // built in the order of the sweep because the comparison of the lists depends on order.
  const int widthRefused[][2] = {{0, 12}, {0, 13}, {1, 12}, {1, 13}, {2, 13}, {3, 13}};
  for (const auto& c : widthRefused) {
    for (int scale = 0; scale <= 3; ++scale) {
      for (int alter = 0; alter <= 1; ++alter) {
        SbrModelHeader h;
        h.rateIndex = 5;
        h.startFreq = c[0];
        h.stopFreq = c[1];
        h.freqScale = scale;
        h.alterScale = alter;
        expected.push_back(name(h));
      }
    }
  }
  EXPECT_EQ(acceptanceDiffers, expected);
}

}  // namespace
