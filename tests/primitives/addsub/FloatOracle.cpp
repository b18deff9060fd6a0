/*
 * Computes one float or double sum or difference per call for the expected results.
 */
#include "tests/primitives/addsub/FloatOracle.h"

namespace nrxtest {

float oracleAdd(float a, float b) { return a + b; }
float oracleSub(float a, float b) { return a - b; }
double oracleAdd(double a, double b) { return a + b; }
double oracleSub(double a, double b) { return a - b; }

}  // namespace nrxtest
