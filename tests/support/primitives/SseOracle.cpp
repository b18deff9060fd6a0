/*
 * Wraps one arithmetic or conversion instruction per scalar function, and builds the two complex
 * products out of those functions, so a product makes six separately rounded steps: four
 * multiplications, one subtraction and one addition.
 */
#include "tests/support/primitives/SseOracle.h"

namespace nrxtest {

float sseMul(float a, float b) {
  // The "+x" constraint makes a both first operand and destination. The order shows when both
  // inputs are NaN: the processor then returns a's payload, made quiet.
  asm volatile("mulss %1, %0" : "+x"(a) : "x"(b));
  return a;
}

double sseMul(double a, double b) {
  asm volatile("mulsd %1, %0" : "+x"(a) : "x"(b));
  return a;
}

float sseAdd(float a, float b) {
  asm volatile("addss %1, %0" : "+x"(a) : "x"(b));
  return a;
}

double sseAdd(double a, double b) {
  asm volatile("addsd %1, %0" : "+x"(a) : "x"(b));
  return a;
}

float sseSub(float a, float b) {
  asm volatile("subss %1, %0" : "+x"(a) : "x"(b));
  return a;
}

double sseSub(double a, double b) {
  asm volatile("subsd %1, %0" : "+x"(a) : "x"(b));
  return a;
}

double sseWiden(float a) {
  double r;
  asm volatile("cvtss2sd %1, %0" : "=x"(r) : "x"(a));
  return r;
}

float sseNarrow(double a) {
  float r;
  asm volatile("cvtsd2ss %1, %0" : "=x"(r) : "x"(a));
  return r;
}

int32_t sseToInt32(float a) {
  int32_t r;
  // Under round to nearest 2.5 gives 2; a NaN or an out-of-range value gives INT32_MIN.
  asm volatile("cvtss2si %1, %0" : "=r"(r) : "x"(a));
  return r;
}

float sseFromInt32(int32_t a) {
  float r;
  // cvtsi2ss leaves the upper lanes of its destination as they were.
  asm volatile("xorps %0, %0\n\tcvtsi2ss %1, %0" : "=&x"(r) : "r"(a));
  return r;
}

nrx32fc sseComplexMul(nrx32fc x, nrx32fc y) {
  return nrx32fc{sseSub(sseMul(x.re, y.re), sseMul(x.im, y.im)), sseAdd(sseMul(x.re, y.im), sseMul(x.im, y.re))};
}

nrx64fc sseComplexMul(nrx64fc x, nrx64fc y) {
  return nrx64fc{sseSub(sseMul(x.re, y.re), sseMul(x.im, y.im)), sseAdd(sseMul(x.re, y.im), sseMul(x.im, y.re))};
}

}  // namespace nrxtest
