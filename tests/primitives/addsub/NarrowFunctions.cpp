#include "tests/primitives/addsub/NarrowFunctions.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

#include "primitives/addsub/AddSubKernels.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace nrxtest {

namespace {

template <class T>
const T* P(const void* p) {
  return static_cast<const T*>(p);
}
template <class T>
T* Q(void* p) {
  return static_cast<T*>(p);
}
template <class T>
T K(nrx32sc v);
template <>
uint8_t K<uint8_t>(nrx32sc v) {
  return static_cast<uint8_t>(v.re);
}
template <>
int16_t K<int16_t>(nrx32sc v) {
  return static_cast<int16_t>(v.re);
}
template <>
nrx16sc K<nrx16sc>(nrx32sc v) {
  return nrx16sc{static_cast<int16_t>(v.re), static_cast<int16_t>(v.im)};
}

}  // namespace

const ScaledKind& NarrowShape::kind() const {
  if (type != Narrow::k8u) return kScaled16s;
  return op == IntOp::kAdd || op == IntOp::kAddC ? kScaled8uAdd : kScaled8uSub;
}

int32_t NarrowKernel::scaleFactor(int arg) const {
  switch (variant) {
    case Variant::kPlain:
      return 0;
    case Variant::kHalf:
      return 1;
    case Variant::kPos:
      return arg;
    case Variant::kNeg:
      return -arg;
    case Variant::kBound:
      return kind().boundLimit;
  }
  return 0;
}

std::vector<int> NarrowKernel::args() const {
  std::vector<int> v;
  if (variant == Variant::kPos) {
    for (int sf = 2; sf <= kind().zeroFillLimit; ++sf) v.push_back(sf);
  } else if (variant == Variant::kNeg) {
    for (int n = 1; n < -kind().boundLimit; ++n) v.push_back(n);
  } else {
    v.push_back(0);
  }
  return v;
}

const std::vector<NarrowKernel>& narrowKernels() {
  static const std::vector<NarrowKernel> kernels{
      NarrowKernel{{{"ownsAdd_16s", IntOp::kAdd, false, false}, Narrow::k16s},
                   Variant::kPlain,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int) {
                     ownsAdd_16s(P<int16_t>(a), P<int16_t>(b), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAdd_16s_1Sfs", IntOp::kAdd, false, false}, Narrow::k16s},
                   Variant::kHalf,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int) {
                     ownsAdd_16s_1Sfs(P<int16_t>(a), P<int16_t>(b), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAdd_16s_PosSfs", IntOp::kAdd, false, false}, Narrow::k16s},
                   Variant::kPos,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int arg) {
                     ownsAdd_16s_PosSfs(P<int16_t>(a), P<int16_t>(b), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAdd_16s_I", IntOp::kAdd, false, true}, Narrow::k16s},
                   Variant::kPlain,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int) {
                     ownsAdd_16s_I(P<int16_t>(a), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAdd_16s_I_1Sfs", IntOp::kAdd, false, true}, Narrow::k16s},
                   Variant::kHalf,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int) {
                     ownsAdd_16s_I_1Sfs(P<int16_t>(a), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAdd_16s_I_PosSfs", IntOp::kAdd, false, true}, Narrow::k16s},
                   Variant::kPos,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int arg) {
                     ownsAdd_16s_I_PosSfs(P<int16_t>(a), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSub_16s", IntOp::kSub, false, false}, Narrow::k16s},
                   Variant::kPlain,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int) {
                     ownsSub_16s(P<int16_t>(a), P<int16_t>(b), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSub_16s_1Sfs", IntOp::kSub, false, false}, Narrow::k16s},
                   Variant::kHalf,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int) {
                     ownsSub_16s_1Sfs(P<int16_t>(a), P<int16_t>(b), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSub_16s_PosSfs", IntOp::kSub, false, false}, Narrow::k16s},
                   Variant::kPos,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int arg) {
                     ownsSub_16s_PosSfs(P<int16_t>(a), P<int16_t>(b), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSub_16s_I", IntOp::kSub, false, true}, Narrow::k16s},
                   Variant::kPlain,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int) {
                     ownsSub_16s_I(P<int16_t>(a), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSub_16s_I_1Sfs", IntOp::kSub, false, true}, Narrow::k16s},
                   Variant::kHalf,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int) {
                     ownsSub_16s_I_1Sfs(P<int16_t>(a), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSub_16s_I_PosSfs", IntOp::kSub, false, true}, Narrow::k16s},
                   Variant::kPos,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int arg) {
                     ownsSub_16s_I_PosSfs(P<int16_t>(a), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAddC_16s", IntOp::kAddC, false, false}, Narrow::k16s},
                   Variant::kPlain,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int) {
                     ownsAddC_16s(P<int16_t>(a), K<int16_t>(v), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAddC_16s_1Sfs", IntOp::kAddC, false, false}, Narrow::k16s},
                   Variant::kHalf,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int) {
                     ownsAddC_16s_1Sfs(P<int16_t>(a), K<int16_t>(v), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAddC_16s_PosSfs", IntOp::kAddC, false, false}, Narrow::k16s},
                   Variant::kPos,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsAddC_16s_PosSfs(P<int16_t>(a), K<int16_t>(v), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAddC_16s_I", IntOp::kAddC, false, true}, Narrow::k16s},
                   Variant::kPlain,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsAddC_16s_I(K<int16_t>(v), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAddC_16s_I_1Sfs", IntOp::kAddC, false, true}, Narrow::k16s},
                   Variant::kHalf,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsAddC_16s_I_1Sfs(K<int16_t>(v), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAddC_16s_I_PosSfs", IntOp::kAddC, false, true}, Narrow::k16s},
                   Variant::kPos,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsAddC_16s_I_PosSfs(K<int16_t>(v), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSubC_16s", IntOp::kSubC, false, false}, Narrow::k16s},
                   Variant::kPlain,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubC_16s(P<int16_t>(a), K<int16_t>(v), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSubC_16s_1Sfs", IntOp::kSubC, false, false}, Narrow::k16s},
                   Variant::kHalf,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubC_16s_1Sfs(P<int16_t>(a), K<int16_t>(v), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSubC_16s_PosSfs", IntOp::kSubC, false, false}, Narrow::k16s},
                   Variant::kPos,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsSubC_16s_PosSfs(P<int16_t>(a), K<int16_t>(v), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSubC_16s_I", IntOp::kSubC, false, true}, Narrow::k16s},
                   Variant::kPlain,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubC_16s_I(K<int16_t>(v), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSubC_16s_I_1Sfs", IntOp::kSubC, false, true}, Narrow::k16s},
                   Variant::kHalf,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubC_16s_I_1Sfs(K<int16_t>(v), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSubC_16s_I_PosSfs", IntOp::kSubC, false, true}, Narrow::k16s},
                   Variant::kPos,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsSubC_16s_I_PosSfs(K<int16_t>(v), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSubCRev_16s_I", IntOp::kSubCRev, false, true}, Narrow::k16s},
                   Variant::kPlain,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubCRev_16s_I(K<int16_t>(v), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSubCRev_16s_I_1Sfs", IntOp::kSubCRev, false, true}, Narrow::k16s},
                   Variant::kHalf,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubCRev_16s_I_1Sfs(K<int16_t>(v), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSubCRev_16s_I_PosSfs", IntOp::kSubCRev, false, true}, Narrow::k16s},
                   Variant::kPos,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsSubCRev_16s_I_PosSfs(K<int16_t>(v), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAdd_16s_NegSfs", IntOp::kAdd, false, false}, Narrow::k16s},
                   Variant::kNeg,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int arg) {
                     ownsAdd_16s_NegSfs(P<int16_t>(a), P<int16_t>(b), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAdd_16s_Bound", IntOp::kAdd, false, false}, Narrow::k16s},
                   Variant::kBound,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int) {
                     ownsAdd_16s_Bound(P<int16_t>(a), P<int16_t>(b), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAdd_16s_I_NegSfs", IntOp::kAdd, false, true}, Narrow::k16s},
                   Variant::kNeg,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int arg) {
                     ownsAdd_16s_I_NegSfs(P<int16_t>(a), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAdd_16s_I_Bound", IntOp::kAdd, false, true}, Narrow::k16s},
                   Variant::kBound,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int) {
                     ownsAdd_16s_I_Bound(P<int16_t>(a), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSub_16s_NegSfs", IntOp::kSub, false, false}, Narrow::k16s},
                   Variant::kNeg,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int arg) {
                     ownsSub_16s_NegSfs(P<int16_t>(a), P<int16_t>(b), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSub_16s_Bound", IntOp::kSub, false, false}, Narrow::k16s},
                   Variant::kBound,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int) {
                     ownsSub_16s_Bound(P<int16_t>(a), P<int16_t>(b), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSub_16s_I_NegSfs", IntOp::kSub, false, true}, Narrow::k16s},
                   Variant::kNeg,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int arg) {
                     ownsSub_16s_I_NegSfs(P<int16_t>(a), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSub_16s_I_Bound", IntOp::kSub, false, true}, Narrow::k16s},
                   Variant::kBound,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int) {
                     ownsSub_16s_I_Bound(P<int16_t>(a), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAddC_16s_NegSfs", IntOp::kAddC, false, false}, Narrow::k16s},
                   Variant::kNeg,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsAddC_16s_NegSfs(P<int16_t>(a), K<int16_t>(v), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAddC_16s_Bound", IntOp::kAddC, false, false}, Narrow::k16s},
                   Variant::kBound,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int) {
                     ownsAddC_16s_Bound(P<int16_t>(a), K<int16_t>(v), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAddC_16s_I_NegSfs", IntOp::kAddC, false, true}, Narrow::k16s},
                   Variant::kNeg,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsAddC_16s_I_NegSfs(K<int16_t>(v), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAddC_16s_I_Bound", IntOp::kAddC, false, true}, Narrow::k16s},
                   Variant::kBound,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsAddC_16s_I_Bound(K<int16_t>(v), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSubC_16s_NegSfs", IntOp::kSubC, false, false}, Narrow::k16s},
                   Variant::kNeg,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsSubC_16s_NegSfs(P<int16_t>(a), K<int16_t>(v), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSubC_16s_Bound", IntOp::kSubC, false, false}, Narrow::k16s},
                   Variant::kBound,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubC_16s_Bound(P<int16_t>(a), K<int16_t>(v), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSubC_16s_I_NegSfs", IntOp::kSubC, false, true}, Narrow::k16s},
                   Variant::kNeg,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsSubC_16s_I_NegSfs(K<int16_t>(v), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSubC_16s_I_Bound", IntOp::kSubC, false, true}, Narrow::k16s},
                   Variant::kBound,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubC_16s_I_Bound(K<int16_t>(v), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSubCRev_16s_I_NegSfs", IntOp::kSubCRev, false, true}, Narrow::k16s},
                   Variant::kNeg,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsSubCRev_16s_I_NegSfs(K<int16_t>(v), Q<int16_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSubCRev_16s_I_Bound", IntOp::kSubCRev, false, true}, Narrow::k16s},
                   Variant::kBound,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubCRev_16s_I_Bound(K<int16_t>(v), Q<int16_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAddC_16sc_I", IntOp::kAddC, true, true}, Narrow::k16sc},
                   Variant::kPlain,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsAddC_16sc_I(K<nrx16sc>(v), Q<nrx16sc>(d), n);
                   }},
      NarrowKernel{{{"ownsAddC_16sc_I_1Sfs", IntOp::kAddC, true, true}, Narrow::k16sc},
                   Variant::kHalf,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsAddC_16sc_I_1Sfs(K<nrx16sc>(v), Q<nrx16sc>(d), n);
                   }},
      NarrowKernel{{{"ownsAddC_16sc_I_PosSfs", IntOp::kAddC, true, true}, Narrow::k16sc},
                   Variant::kPos,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsAddC_16sc_I_PosSfs(K<nrx16sc>(v), Q<nrx16sc>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAddC_16sc_I_NegSfs", IntOp::kAddC, true, true}, Narrow::k16sc},
                   Variant::kNeg,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsAddC_16sc_I_NegSfs(K<nrx16sc>(v), Q<nrx16sc>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAddC_16sc_I_Bound", IntOp::kAddC, true, true}, Narrow::k16sc},
                   Variant::kBound,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsAddC_16sc_I_Bound(K<nrx16sc>(v), Q<nrx16sc>(d), n);
                   }},
      NarrowKernel{{{"ownsAddC_16sc", IntOp::kAddC, true, false}, Narrow::k16sc},
                   Variant::kPlain,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int) {
                     ownsAddC_16sc(P<nrx16sc>(a), K<nrx16sc>(v), Q<nrx16sc>(d), n);
                   }},
      NarrowKernel{{{"ownsAddC_16sc_1Sfs", IntOp::kAddC, true, false}, Narrow::k16sc},
                   Variant::kHalf,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int) {
                     ownsAddC_16sc_1Sfs(P<nrx16sc>(a), K<nrx16sc>(v), Q<nrx16sc>(d), n);
                   }},
      NarrowKernel{{{"ownsAddC_16sc_PosSfs", IntOp::kAddC, true, false}, Narrow::k16sc},
                   Variant::kPos,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsAddC_16sc_PosSfs(P<nrx16sc>(a), K<nrx16sc>(v), Q<nrx16sc>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAddC_16sc_NegSfs", IntOp::kAddC, true, false}, Narrow::k16sc},
                   Variant::kNeg,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsAddC_16sc_NegSfs(P<nrx16sc>(a), K<nrx16sc>(v), Q<nrx16sc>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAddC_16sc_Bound", IntOp::kAddC, true, false}, Narrow::k16sc},
                   Variant::kBound,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int) {
                     ownsAddC_16sc_Bound(P<nrx16sc>(a), K<nrx16sc>(v), Q<nrx16sc>(d), n);
                   }},
      NarrowKernel{{{"ownsSubC_16sc_I", IntOp::kSubC, true, true}, Narrow::k16sc},
                   Variant::kPlain,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubC_16sc_I(K<nrx16sc>(v), Q<nrx16sc>(d), n);
                   }},
      NarrowKernel{{{"ownsSubC_16sc_I_1Sfs", IntOp::kSubC, true, true}, Narrow::k16sc},
                   Variant::kHalf,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubC_16sc_I_1Sfs(K<nrx16sc>(v), Q<nrx16sc>(d), n);
                   }},
      NarrowKernel{{{"ownsSubC_16sc_I_PosSfs", IntOp::kSubC, true, true}, Narrow::k16sc},
                   Variant::kPos,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsSubC_16sc_I_PosSfs(K<nrx16sc>(v), Q<nrx16sc>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSubC_16sc_I_NegSfs", IntOp::kSubC, true, true}, Narrow::k16sc},
                   Variant::kNeg,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsSubC_16sc_I_NegSfs(K<nrx16sc>(v), Q<nrx16sc>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSubC_16sc_I_Bound", IntOp::kSubC, true, true}, Narrow::k16sc},
                   Variant::kBound,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubC_16sc_I_Bound(K<nrx16sc>(v), Q<nrx16sc>(d), n);
                   }},
      NarrowKernel{{{"ownsSubCRev_16sc_I", IntOp::kSubCRev, true, true}, Narrow::k16sc},
                   Variant::kPlain,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubCRev_16sc_I(K<nrx16sc>(v), Q<nrx16sc>(d), n);
                   }},
      NarrowKernel{{{"ownsSubCRev_16sc_I_1Sfs", IntOp::kSubCRev, true, true}, Narrow::k16sc},
                   Variant::kHalf,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubCRev_16sc_I_1Sfs(K<nrx16sc>(v), Q<nrx16sc>(d), n);
                   }},
      NarrowKernel{{{"ownsSubCRev_16sc_I_PosSfs", IntOp::kSubCRev, true, true}, Narrow::k16sc},
                   Variant::kPos,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsSubCRev_16sc_I_PosSfs(K<nrx16sc>(v), Q<nrx16sc>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSubCRev_16sc_I_NegSfs", IntOp::kSubCRev, true, true}, Narrow::k16sc},
                   Variant::kNeg,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsSubCRev_16sc_I_NegSfs(K<nrx16sc>(v), Q<nrx16sc>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSubCRev_16sc_I_Bound", IntOp::kSubCRev, true, true}, Narrow::k16sc},
                   Variant::kBound,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubCRev_16sc_I_Bound(K<nrx16sc>(v), Q<nrx16sc>(d), n);
                   }},
      NarrowKernel{{{"ownsAddC_8u_I", IntOp::kAddC, false, true}, Narrow::k8u},
                   Variant::kPlain,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsAddC_8u_I(K<uint8_t>(v), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAddC_8u_I_1Sfs", IntOp::kAddC, false, true}, Narrow::k8u},
                   Variant::kHalf,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsAddC_8u_I_1Sfs(K<uint8_t>(v), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAddC_8u_I_PosSfs", IntOp::kAddC, false, true}, Narrow::k8u},
                   Variant::kPos,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsAddC_8u_I_PosSfs(K<uint8_t>(v), Q<uint8_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAddC_8u_I_NegSfs", IntOp::kAddC, false, true}, Narrow::k8u},
                   Variant::kNeg,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsAddC_8u_I_NegSfs(K<uint8_t>(v), Q<uint8_t>(d), n, arg);
                   }},
      NarrowKernel{
          {{"ownsAddC_8u_I_Bound", IntOp::kAddC, false, true}, Narrow::k8u},
          Variant::kBound,
          false,
          [](const void*, const void*, void* d, int n, nrx32sc, int) { ownsAddC_8u_I_Bound(Q<uint8_t>(d), n); }},
      NarrowKernel{{{"ownsAddC_8u", IntOp::kAddC, false, false}, Narrow::k8u},
                   Variant::kPlain,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int) {
                     ownsAddC_8u(P<uint8_t>(a), K<uint8_t>(v), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAddC_8u_1Sfs", IntOp::kAddC, false, false}, Narrow::k8u},
                   Variant::kHalf,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int) {
                     ownsAddC_8u_1Sfs(P<uint8_t>(a), K<uint8_t>(v), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAddC_8u_PosSfs", IntOp::kAddC, false, false}, Narrow::k8u},
                   Variant::kPos,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsAddC_8u_PosSfs(P<uint8_t>(a), K<uint8_t>(v), Q<uint8_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAddC_8u_NegSfs", IntOp::kAddC, false, false}, Narrow::k8u},
                   Variant::kNeg,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsAddC_8u_NegSfs(P<uint8_t>(a), K<uint8_t>(v), Q<uint8_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAddC_8u_Bound", IntOp::kAddC, false, false}, Narrow::k8u},
                   Variant::kBound,
                   false,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int) {
                     ownsAddC_8u_Bound(P<uint8_t>(a), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAdd_8u_I", IntOp::kAdd, false, true}, Narrow::k8u},
                   Variant::kPlain,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int) {
                     ownsAdd_8u_I(P<uint8_t>(a), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAdd_8u_I_1Sfs", IntOp::kAdd, false, true}, Narrow::k8u},
                   Variant::kHalf,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int) {
                     ownsAdd_8u_I_1Sfs(P<uint8_t>(a), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAdd_8u_I_PosSfs", IntOp::kAdd, false, true}, Narrow::k8u},
                   Variant::kPos,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int arg) {
                     ownsAdd_8u_I_PosSfs(P<uint8_t>(a), Q<uint8_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAdd_8u_I_NegSfs", IntOp::kAdd, false, true}, Narrow::k8u},
                   Variant::kNeg,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int arg) {
                     ownsAdd_8u_I_NegSfs(P<uint8_t>(a), Q<uint8_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAdd_8u_I_Bound", IntOp::kAdd, false, true}, Narrow::k8u},
                   Variant::kBound,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int) {
                     ownsAdd_8u_I_Bound(P<uint8_t>(a), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAdd_8u", IntOp::kAdd, false, false}, Narrow::k8u},
                   Variant::kPlain,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int) {
                     ownsAdd_8u(P<uint8_t>(a), P<uint8_t>(b), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAdd_8u_1Sfs", IntOp::kAdd, false, false}, Narrow::k8u},
                   Variant::kHalf,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int) {
                     ownsAdd_8u_1Sfs(P<uint8_t>(a), P<uint8_t>(b), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsAdd_8u_PosSfs", IntOp::kAdd, false, false}, Narrow::k8u},
                   Variant::kPos,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int arg) {
                     ownsAdd_8u_PosSfs(P<uint8_t>(a), P<uint8_t>(b), Q<uint8_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAdd_8u_NegSfs", IntOp::kAdd, false, false}, Narrow::k8u},
                   Variant::kNeg,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int arg) {
                     ownsAdd_8u_NegSfs(P<uint8_t>(a), P<uint8_t>(b), Q<uint8_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsAdd_8u_Bound", IntOp::kAdd, false, false}, Narrow::k8u},
                   Variant::kBound,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int) {
                     ownsAdd_8u_Bound(P<uint8_t>(a), P<uint8_t>(b), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSubC_8u_I", IntOp::kSubC, false, true}, Narrow::k8u},
                   Variant::kPlain,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubC_8u_I(K<uint8_t>(v), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSubC_8u_I_1Sfs", IntOp::kSubC, false, true}, Narrow::k8u},
                   Variant::kHalf,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubC_8u_I_1Sfs(K<uint8_t>(v), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSubC_8u_I_PosSfs", IntOp::kSubC, false, true}, Narrow::k8u},
                   Variant::kPos,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsSubC_8u_I_PosSfs(K<uint8_t>(v), Q<uint8_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSubC_8u_I_NegSfs", IntOp::kSubC, false, true}, Narrow::k8u},
                   Variant::kNeg,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsSubC_8u_I_NegSfs(K<uint8_t>(v), Q<uint8_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSubC_8u_I_Bound", IntOp::kSubC, false, true}, Narrow::k8u},
                   Variant::kBound,
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubC_8u_I_Bound(K<uint8_t>(v), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSubC_8u", IntOp::kSubC, false, false}, Narrow::k8u},
                   Variant::kPlain,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubC_8u(P<uint8_t>(a), K<uint8_t>(v), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSubC_8u_1Sfs", IntOp::kSubC, false, false}, Narrow::k8u},
                   Variant::kHalf,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubC_8u_1Sfs(P<uint8_t>(a), K<uint8_t>(v), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSubC_8u_PosSfs", IntOp::kSubC, false, false}, Narrow::k8u},
                   Variant::kPos,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsSubC_8u_PosSfs(P<uint8_t>(a), K<uint8_t>(v), Q<uint8_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSubC_8u_NegSfs", IntOp::kSubC, false, false}, Narrow::k8u},
                   Variant::kNeg,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int arg) {
                     ownsSubC_8u_NegSfs(P<uint8_t>(a), K<uint8_t>(v), Q<uint8_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSubC_8u_Bound", IntOp::kSubC, false, false}, Narrow::k8u},
                   Variant::kBound,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int) {
                     ownsSubC_8u_Bound(P<uint8_t>(a), K<uint8_t>(v), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSub_8u_I", IntOp::kSub, false, true}, Narrow::k8u},
                   Variant::kPlain,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int) {
                     ownsSub_8u_I(P<uint8_t>(a), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSub_8u_I_1Sfs", IntOp::kSub, false, true}, Narrow::k8u},
                   Variant::kHalf,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int) {
                     ownsSub_8u_I_1Sfs(P<uint8_t>(a), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSub_8u_I_PosSfs", IntOp::kSub, false, true}, Narrow::k8u},
                   Variant::kPos,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int arg) {
                     ownsSub_8u_I_PosSfs(P<uint8_t>(a), Q<uint8_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSub_8u_I_NegSfs", IntOp::kSub, false, true}, Narrow::k8u},
                   Variant::kNeg,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int arg) {
                     ownsSub_8u_I_NegSfs(P<uint8_t>(a), Q<uint8_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSub_8u_I_Bound", IntOp::kSub, false, true}, Narrow::k8u},
                   Variant::kBound,
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int) {
                     ownsSub_8u_I_Bound(P<uint8_t>(a), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSub_8u", IntOp::kSub, false, false}, Narrow::k8u},
                   Variant::kPlain,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int) {
                     ownsSub_8u(P<uint8_t>(a), P<uint8_t>(b), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSub_8u_1Sfs", IntOp::kSub, false, false}, Narrow::k8u},
                   Variant::kHalf,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int) {
                     ownsSub_8u_1Sfs(P<uint8_t>(a), P<uint8_t>(b), Q<uint8_t>(d), n);
                   }},
      NarrowKernel{{{"ownsSub_8u_PosSfs", IntOp::kSub, false, false}, Narrow::k8u},
                   Variant::kPos,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int arg) {
                     ownsSub_8u_PosSfs(P<uint8_t>(a), P<uint8_t>(b), Q<uint8_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSub_8u_NegSfs", IntOp::kSub, false, false}, Narrow::k8u},
                   Variant::kNeg,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int arg) {
                     ownsSub_8u_NegSfs(P<uint8_t>(a), P<uint8_t>(b), Q<uint8_t>(d), n, arg);
                   }},
      NarrowKernel{{{"ownsSub_8u_Bound", IntOp::kSub, false, false}, Narrow::k8u},
                   Variant::kBound,
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int) {
                     ownsSub_8u_Bound(P<uint8_t>(a), P<uint8_t>(b), Q<uint8_t>(d), n);
                   }},
  };
  return kernels;
}

const std::vector<NarrowPublic>& narrowPublics() {
  static const std::vector<NarrowPublic> fns{
      NarrowPublic{{{"nrxsAdd_8u_Sfs", IntOp::kAdd, false, false}, Narrow::k8u},
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int sf) {
                     return nrxsAdd_8u_Sfs(P<uint8_t>(a), P<uint8_t>(b), Q<uint8_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsAdd_8u_ISfs", IntOp::kAdd, false, true}, Narrow::k8u},
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int sf) {
                     return nrxsAdd_8u_ISfs(P<uint8_t>(a), Q<uint8_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSub_8u_Sfs", IntOp::kSub, false, false}, Narrow::k8u},
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int sf) {
                     return nrxsSub_8u_Sfs(P<uint8_t>(a), P<uint8_t>(b), Q<uint8_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSub_8u_ISfs", IntOp::kSub, false, true}, Narrow::k8u},
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int sf) {
                     return nrxsSub_8u_ISfs(P<uint8_t>(a), Q<uint8_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsAddC_8u_Sfs", IntOp::kAddC, false, false}, Narrow::k8u},
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsAddC_8u_Sfs(P<uint8_t>(a), K<uint8_t>(v), Q<uint8_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsAddC_8u_ISfs", IntOp::kAddC, false, true}, Narrow::k8u},
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsAddC_8u_ISfs(K<uint8_t>(v), Q<uint8_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSubC_8u_Sfs", IntOp::kSubC, false, false}, Narrow::k8u},
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsSubC_8u_Sfs(P<uint8_t>(a), K<uint8_t>(v), Q<uint8_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSubC_8u_ISfs", IntOp::kSubC, false, true}, Narrow::k8u},
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsSubC_8u_ISfs(K<uint8_t>(v), Q<uint8_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSubCRev_8u_Sfs", IntOp::kSubCRev, false, false}, Narrow::k8u},
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsSubCRev_8u_Sfs(P<uint8_t>(a), K<uint8_t>(v), Q<uint8_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSubCRev_8u_ISfs", IntOp::kSubCRev, false, true}, Narrow::k8u},
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsSubCRev_8u_ISfs(K<uint8_t>(v), Q<uint8_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsAdd_16s_Sfs", IntOp::kAdd, false, false}, Narrow::k16s},
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int sf) {
                     return nrxsAdd_16s_Sfs(P<int16_t>(a), P<int16_t>(b), Q<int16_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsAdd_16s_ISfs", IntOp::kAdd, false, true}, Narrow::k16s},
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int sf) {
                     return nrxsAdd_16s_ISfs(P<int16_t>(a), Q<int16_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSub_16s_Sfs", IntOp::kSub, false, false}, Narrow::k16s},
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int sf) {
                     return nrxsSub_16s_Sfs(P<int16_t>(a), P<int16_t>(b), Q<int16_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSub_16s_ISfs", IntOp::kSub, false, true}, Narrow::k16s},
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int sf) {
                     return nrxsSub_16s_ISfs(P<int16_t>(a), Q<int16_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsAddC_16s_Sfs", IntOp::kAddC, false, false}, Narrow::k16s},
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsAddC_16s_Sfs(P<int16_t>(a), K<int16_t>(v), Q<int16_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsAddC_16s_ISfs", IntOp::kAddC, false, true}, Narrow::k16s},
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsAddC_16s_ISfs(K<int16_t>(v), Q<int16_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSubC_16s_Sfs", IntOp::kSubC, false, false}, Narrow::k16s},
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsSubC_16s_Sfs(P<int16_t>(a), K<int16_t>(v), Q<int16_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSubC_16s_ISfs", IntOp::kSubC, false, true}, Narrow::k16s},
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsSubC_16s_ISfs(K<int16_t>(v), Q<int16_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSubCRev_16s_Sfs", IntOp::kSubCRev, false, false}, Narrow::k16s},
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsSubCRev_16s_Sfs(P<int16_t>(a), K<int16_t>(v), Q<int16_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSubCRev_16s_ISfs", IntOp::kSubCRev, false, true}, Narrow::k16s},
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsSubCRev_16s_ISfs(K<int16_t>(v), Q<int16_t>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsAdd_16s", IntOp::kAdd, false, false}, Narrow::k16s},
                   false,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int) {
                     return nrxsAdd_16s(P<int16_t>(a), P<int16_t>(b), Q<int16_t>(d), n);
                   }},
      NarrowPublic{{{"nrxsAdd_16s_I", IntOp::kAdd, false, true}, Narrow::k16s},
                   false,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int) {
                     return nrxsAdd_16s_I(P<int16_t>(a), Q<int16_t>(d), n);
                   }},
      NarrowPublic{{{"nrxsSub_16s", IntOp::kSub, false, false}, Narrow::k16s},
                   false,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int) {
                     return nrxsSub_16s(P<int16_t>(a), P<int16_t>(b), Q<int16_t>(d), n);
                   }},
      NarrowPublic{{{"nrxsSub_16s_I", IntOp::kSub, false, true}, Narrow::k16s},
                   false,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int) {
                     return nrxsSub_16s_I(P<int16_t>(a), Q<int16_t>(d), n);
                   }},
      NarrowPublic{{{"nrxsAddC_16s_I", IntOp::kAddC, false, true}, Narrow::k16s},
                   false,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     return nrxsAddC_16s_I(K<int16_t>(v), Q<int16_t>(d), n);
                   }},
      NarrowPublic{{{"nrxsSubC_16s_I", IntOp::kSubC, false, true}, Narrow::k16s},
                   false,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int) {
                     return nrxsSubC_16s_I(K<int16_t>(v), Q<int16_t>(d), n);
                   }},
      NarrowPublic{{{"nrxsAdd_16sc_Sfs", IntOp::kAdd, true, false}, Narrow::k16sc},
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int sf) {
                     return nrxsAdd_16sc_Sfs(P<nrx16sc>(a), P<nrx16sc>(b), Q<nrx16sc>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsAdd_16sc_ISfs", IntOp::kAdd, true, true}, Narrow::k16sc},
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int sf) {
                     return nrxsAdd_16sc_ISfs(P<nrx16sc>(a), Q<nrx16sc>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSub_16sc_Sfs", IntOp::kSub, true, false}, Narrow::k16sc},
                   true,
                   [](const void* a, const void* b, void* d, int n, nrx32sc, int sf) {
                     return nrxsSub_16sc_Sfs(P<nrx16sc>(a), P<nrx16sc>(b), Q<nrx16sc>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSub_16sc_ISfs", IntOp::kSub, true, true}, Narrow::k16sc},
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc, int sf) {
                     return nrxsSub_16sc_ISfs(P<nrx16sc>(a), Q<nrx16sc>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsAddC_16sc_Sfs", IntOp::kAddC, true, false}, Narrow::k16sc},
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsAddC_16sc_Sfs(P<nrx16sc>(a), K<nrx16sc>(v), Q<nrx16sc>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsAddC_16sc_ISfs", IntOp::kAddC, true, true}, Narrow::k16sc},
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsAddC_16sc_ISfs(K<nrx16sc>(v), Q<nrx16sc>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSubC_16sc_Sfs", IntOp::kSubC, true, false}, Narrow::k16sc},
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsSubC_16sc_Sfs(P<nrx16sc>(a), K<nrx16sc>(v), Q<nrx16sc>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSubC_16sc_ISfs", IntOp::kSubC, true, true}, Narrow::k16sc},
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsSubC_16sc_ISfs(K<nrx16sc>(v), Q<nrx16sc>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSubCRev_16sc_Sfs", IntOp::kSubCRev, true, false}, Narrow::k16sc},
                   true,
                   [](const void* a, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsSubCRev_16sc_Sfs(P<nrx16sc>(a), K<nrx16sc>(v), Q<nrx16sc>(d), n, sf);
                   }},
      NarrowPublic{{{"nrxsSubCRev_16sc_ISfs", IntOp::kSubCRev, true, true}, Narrow::k16sc},
                   true,
                   [](const void*, const void*, void* d, int n, nrx32sc v, int sf) {
                     return nrxsSubCRev_16sc_ISfs(K<nrx16sc>(v), Q<nrx16sc>(d), n, sf);
                   }},
  };
  return fns;
}

const NarrowKernel& narrowKernel(const char* name) {
  for (const NarrowKernel& k : narrowKernels()) {
    if (std::string(k.name) == name) return k;
  }
  throw std::invalid_argument(name);
}

const NarrowPublic& narrowPublic(const char* name) {
  for (const NarrowPublic& f : narrowPublics()) {
    if (std::string(f.name) == name) return f;
  }
  throw std::invalid_argument(name);
}

std::vector<NarrowKernel> kernelsOfType(Narrow type) {
  std::vector<NarrowKernel> v;
  for (const NarrowKernel& k : narrowKernels()) {
    if (k.type == type) v.push_back(k);
  }
  return v;
}

const std::vector<int32_t>& edges16s() {
  static const std::vector<int32_t> v{-32768, -32767, -16385, -16384, -2, -1, 0, 1, 2, 16383, 16384, 32766, 32767};
  return v;
}

::testing::AssertionResult edgeLineHolds(const EdgeLine& e, int reps) {
  const NarrowKernel& k = narrowKernel(e.kernel);
  for (int times : {1, reps}) {
    std::vector<int32_t> first;
    std::vector<int32_t> second;
    std::vector<int32_t> want;
    for (int r = 0; r < times; ++r) {
      first.insert(first.end(), e.first.begin(), e.first.end());
      second.insert(second.end(), e.second.begin(), e.second.end());
      want.insert(want.end(), e.want.begin(), e.want.end());
    }
    const size_t bytes = first.size() * k.scalarBytes();
    std::vector<uint8_t> a(bytes + 1);
    std::vector<uint8_t> b(bytes + 1);
    std::vector<uint8_t> d(bytes + 1, 0x5A);
    storeScalars(k, first, a.data());
    storeScalars(k, second, b.data());
    if (k.inPlace) storeScalars(k, k.twoSources() ? second : first, d.data());
    k.call(a.data(), b.data(), d.data(), static_cast<int>(first.size()) / k.parts(), nrx32sc{e.val, e.val}, e.arg);
    const std::vector<int32_t> got = loadScalars(k, d.data(), first.size());
    for (size_t j = 0; j < got.size(); ++j) {
      if (got[j] != want[j]) {
        return ::testing::AssertionFailure() << e.kernel << " arg " << e.arg << " val " << e.val << ", repeated "
                                             << times << ": scalar " << j << " is " << got[j] << ", want " << want[j];
      }
    }
    if (d.back() != 0x5A) return ::testing::AssertionFailure() << e.kernel << " wrote past len";
  }
  return ::testing::AssertionSuccess();
}

int32_t scaledA(const ScaledKind& kind, int64_t r, int32_t sf) {
  if (sf < -40 || sf > 40) return static_cast<int32_t>(scaledOracleA(r, sf, kind));
  static std::map<std::pair<const ScaledKind*, int32_t>, std::vector<int32_t>> tables;
  std::vector<int32_t>& t = tables[{&kind, sf}];
  if (t.empty()) {
    t.resize(static_cast<size_t>(kind.rMax - kind.rMin + 1));
    for (int64_t x = kind.rMin; x <= kind.rMax; ++x) {
      t[static_cast<size_t>(x - kind.rMin)] = static_cast<int32_t>(scaledOracleA(x, sf, kind));
    }
  }
  if (r < kind.rMin || r > kind.rMax) throw std::out_of_range("exact result outside the kind's range");
  return t[static_cast<size_t>(r - kind.rMin)];
}

std::vector<int32_t> narrowExpected(const NarrowShape& f, const std::vector<int32_t>& first,
                                    const std::vector<int32_t>& second, nrx32sc val, int32_t sf) {
  std::vector<int32_t> out(first.size());
  const ScaledKind& k = f.kind();
  for (size_t j = 0; j < first.size(); ++j) {
    const int32_t c = f.complex && (j & 1) ? val.im : val.re;
    const int32_t s = second.empty() ? 0 : second[j];
    out[j] = scaledA(k, int32Exact(f, first[j], s, c), sf);
  }
  return out;
}

void storeScalars(const NarrowShape& f, const std::vector<int32_t>& v, uint8_t* p) {
  for (size_t j = 0; j < v.size(); ++j) {
    if (f.type == Narrow::k8u) {
      p[j] = static_cast<uint8_t>(v[j]);
    } else {
      const int16_t x = static_cast<int16_t>(v[j]);
      std::memcpy(p + 2 * j, &x, 2);
    }
  }
}

std::vector<int32_t> loadScalars(const NarrowShape& f, const uint8_t* p, size_t count) {
  std::vector<int32_t> v(count);
  for (size_t j = 0; j < count; ++j) {
    if (f.type == Narrow::k8u) {
      v[j] = p[j];
    } else {
      int16_t x;
      std::memcpy(&x, p + 2 * j, 2);
      v[j] = x;
    }
  }
  return v;
}

int32_t randomScalar(const NarrowShape& f, uint32_t random) {
  const int32_t lo = static_cast<int32_t>(f.kind().lo);
  const int32_t hi = static_cast<int32_t>(f.kind().hi);
  const uint32_t span = static_cast<uint32_t>(hi - lo) + 1;
  // One in four from the three values at either end of the range.
  if ((random & 3) == 0) {
    const int32_t e = static_cast<int32_t>((random >> 2) % 6);
    return e < 3 ? lo + e : hi - (e - 3);
  }
  return lo + static_cast<int32_t>((random >> 2) % span);
}

namespace {

// Runs call(a, b, d, len) over the whole vectors and then in short calls;
// want is the expected result of every scalar.
template <class Call>
::testing::AssertionResult matchesInWholeAndInParts(const NarrowShape& f, const char* what,
                                                    const std::vector<int32_t>& first,
                                                    const std::vector<int32_t>& second,
                                                    const std::vector<int32_t>& want, Call call) {
  const size_t scalars = first.size();
  const int len = static_cast<int>(scalars / static_cast<size_t>(f.parts()));
  std::vector<uint8_t> a(scalars * f.scalarBytes() + 1);
  std::vector<uint8_t> b(a.size());
  std::vector<uint8_t> d(a.size());
  storeScalars(f, first, a.data());
  if (!second.empty()) storeScalars(f, second, b.data());
  static const int kChunks[] = {1, 3, 6, 7, 8, 13, 15, 22, 23, 30, 31, 47, 64, 79, 100, 129};
  for (bool chunked : {false, true}) {
    std::fill(d.begin(), d.end(), 0x5A);
    if (f.inPlace) storeScalars(f, f.twoSources() ? second : first, d.data());
    if (!chunked) {
      if (const ::testing::AssertionResult r = call(a.data(), b.data(), d.data(), len); !r) return r;
    } else {
      const size_t eb = f.elementBytes();
      for (int at = 0, c = 0; at < len; c = (c + 1) % 16) {
        const int n = std::min(kChunks[c], len - at);
        const size_t o = static_cast<size_t>(at) * eb;
        if (const ::testing::AssertionResult r = call(a.data() + o, b.data() + o, d.data() + o, n); !r) return r;
        at += n;
      }
    }
    const std::vector<int32_t> got = loadScalars(f, d.data(), scalars);
    for (size_t j = 0; j < scalars; ++j) {
      if (got[j] != want[j]) {
        return ::testing::AssertionFailure()
               << f.name << (chunked ? " in short calls" : "") << " " << what << ": scalar " << j << " of " << first[j]
               << " and " << (second.empty() ? 0 : second[j]) << " gives " << got[j] << ", want " << want[j];
      }
    }
    if (d.back() != 0x5A) return ::testing::AssertionFailure() << f.name << " wrote past len";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult kernelMatchesOracle(const NarrowKernel& k, const std::vector<int32_t>& first,
                                               const std::vector<int32_t>& second, nrx32sc val, int arg) {
  const std::vector<int32_t> want =
      narrowExpected(k, first, second, k.takesConstant ? val : nrx32sc{0, 0}, k.scaleFactor(arg));
  const std::string what =
      "arg " + std::to_string(arg) + " val (" + std::to_string(val.re) + ", " + std::to_string(val.im) + ")";
  return matchesInWholeAndInParts(k, what.c_str(), first, second, want,
                                  [&](const uint8_t* a, const uint8_t* b, uint8_t* d, int n) {
                                    k.call(a, b, d, n, val, arg);
                                    return ::testing::AssertionSuccess();
                                  });
}

::testing::AssertionResult publicMatchesOracle(const NarrowPublic& f, const std::vector<int32_t>& first,
                                               const std::vector<int32_t>& second, nrx32sc val, int32_t sf) {
  const std::vector<int32_t> want = narrowExpected(f, first, second, val, f.scaled ? sf : 0);
  const std::string what =
      "sf " + std::to_string(sf) + " val (" + std::to_string(val.re) + ", " + std::to_string(val.im) + ")";
  return matchesInWholeAndInParts(
      f, what.c_str(), first, second, want,
      [&](const uint8_t* a, const uint8_t* b, uint8_t* d, int n) -> ::testing::AssertionResult {
        const nrxStatus st = f.call(a, b, d, n, val, sf);
        if (st != nrxStatusOk) {
          return ::testing::AssertionFailure() << f.name << " returned " << st;
        }
        return ::testing::AssertionSuccess();
      });
}

std::vector<Layout> layoutsOf(const NarrowShape& f) {
  if (f.inPlace)
    return f.twoSources() ? std::vector<Layout>{Layout::kSeparate, Layout::kDstIsB}
                          : std::vector<Layout>{Layout::kSeparate};
  if (!f.twoSources()) return {Layout::kSeparate, Layout::kDstIsA};
  return {Layout::kSeparate, Layout::kDstIsA, Layout::kDstIsB, Layout::kOverlap};
}

::testing::AssertionResult walkMatches(const NarrowKernel& k, size_t len, const Placement& p, int arg, uint32_t seed) {
  std::mt19937 rng(seed);
  const size_t sb = k.scalarBytes();
  const size_t scalars = len * static_cast<size_t>(k.parts());
  const size_t room = static_cast<size_t>(p.k < 0 ? -p.k : p.k);
  GuardedBytes A((scalars + room) * sb, p.offA);
  GuardedBytes B(scalars * sb, p.offB);
  GuardedBytes D(scalars * sb, p.offD);
  std::vector<int32_t> x(scalars + room);
  std::vector<int32_t> y(scalars);
  std::vector<int32_t> z(scalars);
  for (int32_t& v : x) v = randomScalar(k, rng());
  for (int32_t& v : y) v = randomScalar(k, rng());
  for (int32_t& v : z) v = randomScalar(k, rng());
  storeScalars(k, x, A.data());
  storeScalars(k, y, B.data());
  storeScalars(k, z, D.data());
  const nrx32sc val{randomScalar(k, rng()), randomScalar(k, rng())};
  uint8_t* pa = A.data();
  uint8_t* pb = B.data();
  uint8_t* pd = D.data();
  if (p.layout == Layout::kDstIsA) pd = pa;
  if (p.layout == Layout::kDstIsB) {
    if (k.inPlace) {
      pa = pd;
    } else {
      pd = pb;
    }
  }
  if (p.layout == Layout::kOverlap) {
    pa = A.data() + (p.k < 0 ? room * sb : 0);
    pb = pa + static_cast<ptrdiff_t>(p.k) * static_cast<ptrdiff_t>(sb);
  }
  const std::vector<int32_t> va = loadScalars(k, pa, scalars);
  const std::vector<int32_t> vb = loadScalars(k, pb, scalars);
  const std::vector<int32_t> vd = loadScalars(k, pd, scalars);
  std::vector<int32_t> first;
  std::vector<int32_t> second;
  if (k.twoSources()) {
    first = va;
    second = k.inPlace ? vd : vb;
  } else {
    first = k.inPlace ? vd : va;
  }
  const std::vector<uint8_t> beforeA = A.snapshot();
  const std::vector<uint8_t> beforeB = B.snapshot();
  k.call(pa, pb, pd, static_cast<int>(len), val, arg);
  const std::vector<int32_t> want =
      narrowExpected(k, first, second, k.takesConstant ? val : nrx32sc{0, 0}, k.scaleFactor(arg));
  const std::vector<int32_t> got = loadScalars(k, pd, scalars);
  for (size_t j = 0; j < scalars; ++j) {
    if (got[j] != want[j]) {
      return ::testing::AssertionFailure()
             << k.name << " len " << len << " offsets " << p.offA << "/" << p.offB << "/" << p.offD << " layout "
             << static_cast<int>(p.layout) << " k " << p.k << " arg " << arg << ": scalar " << j << " is " << got[j]
             << ", want " << want[j];
    }
  }
  for (GuardedBytes* g : {&A, &B, &D}) {
    ::testing::AssertionResult r = g->guardsIntact();
    if (!r) return r << " (" << k.name << " len " << len << ")";
  }
  // Sources are only read.
  if (pd != A.data()) {
    ::testing::AssertionResult r = A.unchangedSince(beforeA);
    if (!r) return r << " (" << k.name << " changed pSrc1 or pSrc, len " << len << ")";
  }
  if (pd != B.data()) {
    ::testing::AssertionResult r = B.unchangedSince(beforeB);
    if (!r) return r << " (" << k.name << " changed pSrc2, len " << len << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace nrxtest
