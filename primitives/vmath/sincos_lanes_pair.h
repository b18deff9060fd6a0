// Two vectors of a lane policy as one, for the main paths: every operation
// of LanePair<L> runs L's on both halves, one after the other, so a main
// path written once for a vector computes two blocks with their operations
// interleaved. Each lane gets exactly the operations it gets in L. Included
// by the frame; it instantiates only under the flags of the source that
// uses it.
#ifndef NRX_VMATH_SINCOS_LANES_PAIR_H
#define NRX_VMATH_SINCOS_LANES_PAIR_H

#include <cstdint>

namespace nrx {
namespace vmath {
namespace {

template <class L>
struct LanePair {
  struct F {
    typename L::F a;
    typename L::F b;
  };
  struct I {
    typename L::I a;
    typename L::I b;
  };
  struct D {
    typename L::D a;
    typename L::D b;
  };

  static constexpr bool kFma = L::kFma;
  static constexpr int kLanes = 2 * L::kLanes;

  // ---- Floats ----
  static F bitsF(uint32_t b) { return {L::bitsF(b), L::bitsF(b)}; }
  static F add(F x, F y) { return {L::add(x.a, y.a), L::add(x.b, y.b)}; }
  static F sub(F x, F y) { return {L::sub(x.a, y.a), L::sub(x.b, y.b)}; }
  static F mul(F x, F y) { return {L::mul(x.a, y.a), L::mul(x.b, y.b)}; }
  static F andF(F x, F y) { return {L::andF(x.a, y.a), L::andF(x.b, y.b)}; }
  static F orF(F x, F y) { return {L::orF(x.a, y.a), L::orF(x.b, y.b)}; }
  static F xorF(F x, F y) { return {L::xorF(x.a, y.a), L::xorF(x.b, y.b)}; }
  static F fmadd(F x, F y, F z) { return {L::fmadd(x.a, y.a, z.a), L::fmadd(x.b, y.b, z.b)}; }
  static F fnmadd(F x, F y, F z) { return {L::fnmadd(x.a, y.a, z.a), L::fnmadd(x.b, y.b, z.b)}; }
  static I asI(F x) { return {L::asI(x.a), L::asI(x.b)}; }
  static F asF(I x) { return {L::asF(x.a), L::asF(x.b)}; }

  // ---- Integers ----
  static I bitsI(uint32_t b) { return {L::bitsI(b), L::bitsI(b)}; }
  static I andI(I x, I y) { return {L::andI(x.a, y.a), L::andI(x.b, y.b)}; }
  static I orI(I x, I y) { return {L::orI(x.a, y.a), L::orI(x.b, y.b)}; }
  static I srl32(I x, int n) { return {L::srl32(x.a, n), L::srl32(x.b, n)}; }
  static I sll32(I x, int n) { return {L::sll32(x.a, n), L::sll32(x.b, n)}; }

  // ---- Doubles: lanes 0 to 3 or 4 to 7 of each half ----
  static D toDoubleLo(F x) { return {L::toDoubleLo(x.a), L::toDoubleLo(x.b)}; }
  static D toDoubleHi(F x) { return {L::toDoubleHi(x.a), L::toDoubleHi(x.b)}; }
  static F fromDoubles(D lo, D hi) { return {L::fromDoubles(lo.a, hi.a), L::fromDoubles(lo.b, hi.b)}; }
  static D bitsD(uint64_t b) { return {L::bitsD(b), L::bitsD(b)}; }
  static D addD(D x, D y) { return {L::addD(x.a, y.a), L::addD(x.b, y.b)}; }
  static D subD(D x, D y) { return {L::subD(x.a, y.a), L::subD(x.b, y.b)}; }
  static D mulD(D x, D y) { return {L::mulD(x.a, y.a), L::mulD(x.b, y.b)}; }
  static D fmaddD(D x, D y, D z) { return {L::fmaddD(x.a, y.a, z.a), L::fmaddD(x.b, y.b, z.b)}; }
  static D fnmaddD(D x, D y, D z) { return {L::fnmaddD(x.a, y.a, z.a), L::fnmaddD(x.b, y.b, z.b)}; }
};

}  // namespace
}  // namespace vmath
}  // namespace nrx

#endif
