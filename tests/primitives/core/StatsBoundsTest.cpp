// Every statistics, dot-product and sorting kernel reads and writes only
// its vectors: each operand sits against an inaccessible page, after its
// end or before its start, so one element too far faults the test.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/primitives/PageGuard.h"

namespace {

using nrxtest::PageGuarded;
using nrxtest::PageSide;

// Puts n elements against one guard page and fills them, so an instance can serve as a source, an
// in-place operand or a destination.
template <typename T>
struct Guarded {
  Guarded(size_t n, PageSide side) : buf(n, side) {
    for (size_t i = 0; i < n; ++i) {
      // Small distinct values of every type, so sorts and searches do work.
      const T v = static_cast<T>((i * 7 + 3) % 23);
      std::memcpy(buf.ptr() + i, &v, sizeof v);
    }
  }
  T* p() { return buf.ptr(); }
  PageGuarded<T> buf;
};

// Leaves the elements as PageGuarded hands them over: the test looks at which addresses are
// touched, not at the results.
template <typename C>
struct GuardedComplex {
  GuardedComplex(size_t n, PageSide side) : buf(n, side) {}
  C* p() { return buf.ptr(); }
  PageGuarded<C> buf;
};

// Lengths up to 70 give each remainder that blocks of up to 64 can leave. The longer ones lie
// around 2048 and 4096, with 2055 = 2048 + 7 and 4111 = 4096 + 15.
std::vector<size_t> boundLengths() {
  std::vector<size_t> v;
  for (size_t n = 1; n <= 70; ++n) v.push_back(n);
  for (size_t n : {2047u, 2049u, 2055u, 4097u, 4111u}) v.push_back(n);
  return v;
}

// Runs kernels that take one source vector. Status codes and results are dropped, because a stray
// access shows itself as a fault and not as a wrong value. The results go to plain locals, so just
// the vectors are guarded.
void sumsAndExtremes(size_t n, PageSide side) {
  const int len = static_cast<int>(n);
  Guarded<float> f(n, side);
  Guarded<double> d(n, side);
  Guarded<int16_t> s(n, side);
  Guarded<int32_t> w(n, side);
  GuardedComplex<nrx32fc> fc(n, side);
  GuardedComplex<nrx64fc> dc(n, side);
  GuardedComplex<nrx16sc> sc(n, side);
  float rf;
  double rd;
  int16_t rs;
  int32_t rw;
  int i;
  nrx32fc rfc;
  nrx64fc rdc;
  nrx32sc rsc;
  nrx16sc rhc;
  for (nrxHintAlgorithm hint : {0, 1}) {
    nrxsSum_32f(f.p(), len, &rf, hint);
    nrxsSum_32fc(fc.p(), len, &rfc, hint);
    nrxsStdDev_32f(f.p(), len, &rf, hint);
  }
  nrxsSum_64f(d.p(), len, &rd);
  nrxsSum_64fc(dc.p(), len, &rdc);
  nrxsSum_16s32s_Sfs(s.p(), len, &rw, 0);
  nrxsSum_16s_Sfs(s.p(), len, &rs, 0);
  nrxsSum_16sc32sc_Sfs(sc.p(), len, &rsc, 0);
  nrxsSum_16sc_Sfs(sc.p(), len, &rhc, 0);
  nrxsStdDev_64f(d.p(), len, &rd);
  nrxsStdDev_16s32s_Sfs(s.p(), len, &rw, 0);
  nrxsStdDev_16s_Sfs(s.p(), len, &rs, 0);

  nrxsMin_16s(s.p(), len, &rs);
  nrxsMax_16s(s.p(), len, &rs);
  nrxsMin_32s(w.p(), len, &rw);
  nrxsMax_32s(w.p(), len, &rw);
  nrxsMin_32f(f.p(), len, &rf);
  nrxsMax_32f(f.p(), len, &rf);
  nrxsMin_64f(d.p(), len, &rd);
  nrxsMax_64f(d.p(), len, &rd);
  nrxsMinIndx_16s(s.p(), len, &rs, &i);
  nrxsMaxIndx_16s(s.p(), len, &rs, &i);
  nrxsMinIndx_32s(w.p(), len, &rw, &i);
  nrxsMaxIndx_32s(w.p(), len, &rw, &i);
  nrxsMinIndx_32f(f.p(), len, &rf, &i);
  nrxsMaxIndx_32f(f.p(), len, &rf, &i);
  nrxsMinIndx_64f(d.p(), len, &rd, &i);
  nrxsMaxIndx_64f(d.p(), len, &rd, &i);
  nrxsMinAbs_16s(s.p(), len, &rs);
  nrxsMaxAbs_16s(s.p(), len, &rs);
  nrxsMinAbs_32s(w.p(), len, &rw);
  nrxsMaxAbs_32s(w.p(), len, &rw);
  nrxsMinAbsIndx_16s(s.p(), len, &rs, &i);
  nrxsMaxAbsIndx_16s(s.p(), len, &rs, &i);
  nrxsMinAbsIndx_32s(w.p(), len, &rw, &i);
  nrxsMaxAbsIndx_32s(w.p(), len, &rw, &i);
}

// Runs the kernels with two or more vector operands, and the sorts. The operands of a call have
// the same length and lie on the same side of their pages, so an overrun in any of them faults,
// the destination and the index vector included.
void everyDotAndSort(size_t n, PageSide side) {
  const int len = static_cast<int>(n);
  const uint32_t ulen = static_cast<uint32_t>(n);
  // The third vector of a type serves as the destination of the three-operand forms.
  Guarded<uint8_t> b1(n, side), b2(n, side), b3(n, side);
  Guarded<uint16_t> u1(n, side), u2(n, side), u3(n, side);
  Guarded<int16_t> s1(n, side), s2(n, side);
  Guarded<int32_t> w1(n, side), w2(n, side);
  Guarded<float> f1(n, side), f2(n, side), f3(n, side);
  Guarded<double> d1(n, side), d2(n, side), d3(n, side);
  Guarded<int> idx(n, side);
  // Two Guarded vectors of one type start out equal, since the fill depends on the position alone,
  // so the first calls compare ties throughout.
  nrxsMinEvery_8u_I(b1.p(), b2.p(), len);
  nrxsMaxEvery_8u_I(b1.p(), b2.p(), len);
  nrxsMinEvery_16u_I(u1.p(), u2.p(), len);
  nrxsMaxEvery_16u_I(u1.p(), u2.p(), len);
  nrxsMinEvery_16s_I(s1.p(), s2.p(), len);
  nrxsMaxEvery_16s_I(s1.p(), s2.p(), len);
  nrxsMinEvery_32s_I(w1.p(), w2.p(), len);
  nrxsMaxEvery_32s_I(w1.p(), w2.p(), len);
  nrxsMinEvery_32f_I(f1.p(), f2.p(), len);
  nrxsMaxEvery_32f_I(f1.p(), f2.p(), len);
  nrxsMaxEvery_64f_I(d1.p(), d2.p(), len);
  nrxsMinEvery_8u(b1.p(), b2.p(), b3.p(), ulen);
  nrxsMaxEvery_8u(b1.p(), b2.p(), b3.p(), ulen);
  nrxsMinEvery_16u(u1.p(), u2.p(), u3.p(), ulen);
  nrxsMaxEvery_16u(u1.p(), u2.p(), u3.p(), ulen);
  nrxsMinEvery_32f(f1.p(), f2.p(), f3.p(), ulen);
  nrxsMaxEvery_32f(f1.p(), f2.p(), f3.p(), ulen);
  nrxsMinEvery_64f(d1.p(), d2.p(), d3.p(), ulen);
  nrxsMaxEvery_64f(d1.p(), d2.p(), d3.p(), ulen);

  GuardedComplex<nrx32fc> c1(n, side), c2(n, side);
  GuardedComplex<nrx64fc> z1(n, side), z2(n, side);
  GuardedComplex<nrx16sc> h1(n, side), h2(n, side);
  float rf;
  double rd;
  int64_t rl;
  int16_t rs;
  nrx32fc rc;
  nrx64fc rz;
  nrx64sc rlc;
  nrx16sc rhc;
  nrxsDotProd_32f(f1.p(), f2.p(), len, &rf);
  nrxsDotProd_32fc(c1.p(), c2.p(), len, &rc);
  nrxsDotProd_32f32fc(f1.p(), c2.p(), len, &rc);
  nrxsDotProd_64f(d1.p(), d2.p(), len, &rd);
  nrxsDotProd_64fc(z1.p(), z2.p(), len, &rz);
  nrxsDotProd_64f64fc(d1.p(), z2.p(), len, &rz);
  nrxsDotProd_16s64s(s1.p(), s2.p(), len, &rl);
  nrxsDotProd_16sc64sc(h1.p(), h2.p(), len, &rlc);
  nrxsDotProd_16s16sc64sc(s1.p(), h2.p(), len, &rlc);
  nrxsDotProd_16s_Sfs(s1.p(), s2.p(), len, &rs, 3);
  nrxsDotProd_16sc_Sfs(h1.p(), h2.p(), len, &rhc, 3);
  nrxsDotProd_16s16sc_Sfs(s1.p(), h2.p(), len, &rhc, 3);
  nrxsDotProd_16s32f(s1.p(), s2.p(), len, &rf);
  nrxsDotProd_16s16sc32fc(s1.p(), h2.p(), len, &rc);
  nrxsDotProd_16sc32fc(h1.p(), h2.p(), len, &rc);

  // Each vector goes through one sort, so no sort is handed keys that another has already put in
  // order. The sorts come last, as they rearrange vectors that the calls above read.
  nrxsSortAscend_8u_I(b1.p(), len);
  nrxsSortDescend_8u_I(b2.p(), len);
  nrxsSortAscend_16s_I(s1.p(), len);
  nrxsSortDescend_16u_I(u1.p(), len);
  nrxsSortAscend_32s_I(w1.p(), len);
  nrxsSortDescend_32f_I(f1.p(), len);
  nrxsSortAscend_64f_I(d1.p(), len);
  nrxsSortIndexAscend_8u_I(b3.p(), idx.p(), len);
  nrxsSortIndexDescend_16s_I(s2.p(), idx.p(), len);
  nrxsSortIndexAscend_16u_I(u2.p(), idx.p(), len);
  nrxsSortIndexDescend_32s_I(w2.p(), idx.p(), len);
  nrxsSortIndexAscend_32f_I(f2.p(), idx.p(), len);
  nrxsSortIndexDescend_64f_I(d2.p(), idx.p(), len);
}

// Each length runs twice: against a page after the vector's end, which catches an access too far,
// and against a page before its start, which catches an access below element 0.
TEST(StatsBounds, NoKernelTouchesMemoryPastEitherEnd) {
  for (PageSide side : {PageSide::kAfter, PageSide::kBefore}) {
    for (size_t n : boundLengths()) {
      // The trace says where the vector lies, not the page: with kAfter the page follows, so the
      // vector is before it.
      SCOPED_TRACE(::testing::Message() << "len " << n << (side == PageSide::kAfter ? " before" : " after")
                                        << " the guard page");
      sumsAndExtremes(n, side);
      everyDotAndSort(n, side);
    }
  }
}

}  // namespace
