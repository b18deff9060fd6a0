/*
 * Builds the contexts and sine tables the FFT tests run on, and compares their results. A
 * BuiltContext first gets its sizes from getSizes, then allocates guarded memory and a scratch
 * buffer of those sizes, runs the matching Init and spoils the scratch. The comparison helpers
 * return a gtest result that names the first differing element, while getSizes and
 * expectThreadsAgree raise their expectations themselves.
 */
#include "tests/primitives/fft/FftTestUtil.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

#include "primitives/fft/FftTables.h"

namespace ffttest {

Sizes getSizes(Type type, int order, int flag) {
  Sizes s;
  // The sizes are asked for with hint 0, whatever hint Init later receives. A failed call is
  // reported without stopping the test.
  nrxStatus st = type == Type::kReal    ? nrxsFFTGetSize_R_32f(order, flag, 0, &s.context, &s.init, &s.work)
                 : type == Type::kSplit ? nrxsFFTGetSize_C_32f(order, flag, 0, &s.context, &s.init, &s.work)
                                        : nrxsFFTGetSize_C_32fc(order, flag, 0, &s.context, &s.init, &s.work);
  EXPECT_EQ(st, nrxStatusOk) << "order " << order << " flag " << flag;
  return s;
}

BuiltContext::BuiltContext(Type type, int order, int flag, size_t offset, int hint) : mOrder(order) {
  mSizes = getSizes(type, order, flag);
  mMem = std::make_unique<nrxtest::GuardedBytes>(static_cast<size_t>(mSizes.context), offset);
  // Filled before Init runs, so bytes Init leaves alone can still be recognised afterwards.
  mMem->fillSentinel();
  mInit.assign(static_cast<size_t>(mSizes.init), 0xEE);
  // An empty vector's data() need not be null, so a zero size is turned into an explicit nullptr.
  uint8_t* init = mSizes.init > 0 ? mInit.data() : nullptr;
  switch (type) {
    case Type::kComplex: {
      nrxsFFTContext_C_32fc* c = nullptr;
      // The status is stored, not checked, so a test can examine a failing Init; the context
      // pointer starts out null for that case.
      mStatus = nrxsFFTInit_C_32fc(&c, order, flag, hint, mMem->data(), init);
      mCtx = c;
      break;
    }
    case Type::kSplit: {
      nrxsFFTContext_C_32f* c = nullptr;
      mStatus = nrxsFFTInit_C_32f(&c, order, flag, hint, mMem->data(), init);
      mCtx = c;
      break;
    }
    case Type::kReal: {
      nrxsFFTContext_R_32f* c = nullptr;
      mStatus = nrxsFFTInit_R_32f(&c, order, flag, hint, mMem->data(), init);
      mCtx = c;
      break;
    }
  }
  // The init buffer is scratch for Init only: spoil it, so nothing that
  // still read it could pass.
  std::fill(mInit.begin(), mInit.end(), 0xFF);
}

std::vector<float> sineTableFor(int order, int* sineOrder) {
  // Up to order 10 the caller gets the full 257 entries and sineOrder 10, and must step through
  // them with a stride. Order 11 gets its own 513 entries.
  if (order <= 10) {
    *sineOrder = 10;
    return std::vector<float>(fft_fix_twiddle_table_32f, fft_fix_twiddle_table_32f + 257);
  }
  *sineOrder = order;
  const size_t entries = (static_cast<size_t>(1) << order) / 4 + 1;
  std::vector<float> t(entries);
  // The returned end is rounded up to 64 bytes and may lie past this exactly sized vector, so it
  // is ignored.
  nrxs_initTabTwdBase_32f(order, t.data());
  return t;
}

::testing::AssertionResult sameBits(const std::vector<Cf>& actual, const std::vector<Cf>& expected) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size();
  }
  for (size_t i = 0; i < actual.size(); ++i) {
    if (std::memcmp(&actual[i], &expected[i], sizeof(Cf)) != 0) {
      return ::testing::AssertionFailure() << "element " << i << " is (" << actual[i].re << ", " << actual[i].im
                                           << "), expected (" << expected[i].re << ", " << expected[i].im << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

namespace {
// A NaN is unequal even to itself, hence the second test; its sign and payload do not count.
bool sameValue(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
}  // namespace

::testing::AssertionResult sameValues(const std::vector<Cf>& actual, const std::vector<Cf>& expected) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size();
  }
  for (size_t i = 0; i < actual.size(); ++i) {
    if (!sameValue(actual[i].re, expected[i].re) || !sameValue(actual[i].im, expected[i].im)) {
      return ::testing::AssertionFailure() << "element " << i << " is (" << actual[i].re << ", " << actual[i].im
                                           << "), expected (" << expected[i].re << ", " << expected[i].im << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

void expectThreadsAgree(int threads, const std::function<bool(int thread)>& sameAsAlone) {
  std::vector<std::thread> pool;
  // One int per thread, because vector<bool> packs its flags into shared words and concurrent
  // writes would race.
  std::vector<int> ok(static_cast<size_t>(threads), 0);
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      bool good = true;
      // The call stands left of &&, so all four repetitions run even after one has failed.
      for (int rep = 0; rep < 4; ++rep) good = sameAsAlone(t) && good;
      ok[static_cast<size_t>(t)] = good ? 1 : 0;
    });
  }
  // The threads hold references to locals of this function, so they must be joined before the
  // flags are read and before it returns.
  for (auto& th : pool) th.join();
  for (int t = 0; t < threads; ++t) EXPECT_EQ(ok[static_cast<size_t>(t)], 1) << "thread " << t;
}

void SplitVectors::set(const std::vector<Cf>& v) {
  for (size_t i = 0; i < v.size(); ++i) {
    // Offsets are in bytes, and memcpy is used because the chosen offset may leave the floats
    // misaligned. The vector must not exceed the count the buffers were built with.
    std::memcpy(re.data() + 4 * i, &v[i].re, 4);
    std::memcpy(im.data() + 4 * i, &v[i].im, 4);
  }
}

std::vector<Cf> SplitVectors::get() const {
  std::vector<Cf> v(re.count());
  for (size_t i = 0; i < v.size(); ++i) {
    std::memcpy(&v[i].re, re.data() + 4 * i, 4);
    std::memcpy(&v[i].im, im.data() + 4 * i, 4);
  }
  return v;
}

void* inaccessiblePage(size_t bytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages: with 4096-byte pages, 5000 bytes become 8192.
  void* p = mmap(nullptr, (bytes + page - 1) / page * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

}  // namespace ffttest
