#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_VMATHREPLICA_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_VMATHREPLICA_H

// A model of the generic sine and cosine kernels written in plain double
// arithmetic (SSE2, the compiler's own rounding, no x87), with its own copy
// of the constant tables recomputed from their rules by VmathReference. The
// kernels must match it bit for bit; it is a second writing of the same
// recipe, not a shared implementation.

#include <cstdint>

namespace nrxtest {

struct ReplicaReduction {
  int q;
  double head;
  double tail;
};

// The reduction modulo pi/2 for finite |x| >= 2^17, run under the caller's
// MXCSR.
ReplicaReduction replicaReduce(double x);

// One element of the generic kernels, special values included. The main
// path runs under the caller's MXCSR, so call it with round to nearest.
float replicaSin(float x);
float replicaCos(float x);

}  // namespace nrxtest

#endif
