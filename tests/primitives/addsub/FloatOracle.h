#ifndef QAST_TESTS_PRIMITIVES_ADDSUB_FLOATORACLE_H
#define QAST_TESTS_PRIMITIVES_ADDSUB_FLOATORACLE_H

namespace nrxtest {

// One IEEE addition or subtraction, a + b or a - b in that operand order,
// in the operands' own precision under the current MXCSR. Out of line on
// purpose: the compiler sees neither the values nor the mode.
float oracleAdd(float a, float b);
float oracleSub(float a, float b);
double oracleAdd(double a, double b);
double oracleSub(double a, double b);

}  // namespace nrxtest

#endif
