// The one way the library asks the processor about itself.
//
// Every CPUID, XGETBV and CPUID-presence test of the primitives goes through
// the functions below, which count the executions and forward to a backend
// that runs the real instructions. A test installs another backend (a table
// of leaves, an XGETBV value, a presence flag) to reach the paths no real
// processor takes: a missing CPUID, the vendor match, other families, the
// streaming stores. Later families that need a feature test call query()
// instead of <cpuid.h>, so the same tests can steer them.
//
// The names live in a C++ namespace, so their symbols are mangled and never
// collide with the exported C names.
#ifndef NRX_CORE_CPUIDSEAM_H
#define NRX_CORE_CPUIDSEAM_H

#include <cstdint>

namespace nrx {
namespace cpuid {

struct Regs {
  uint32_t eax;
  uint32_t ebx;
  uint32_t ecx;
  uint32_t edx;
};

struct Backend {
  int (*present)();  // 1 when the CPUID instruction exists
  void (*query)(uint32_t leaf, uint32_t subleaf, Regs* out);
  uint64_t (*xgetbv)(uint32_t index);
};

// The backend that executes the instructions themselves.
const Backend& hardware();

// Installs a backend for every later call; null puts the hardware back.
// The backend must outlive its installation.
void setBackend(const Backend* backend);

int present();
Regs query(uint32_t leaf, uint32_t subleaf = 0);
uint64_t xgetbv(uint32_t index);

// Called by the copy and fill kernels each time they enter a streaming path.
void noteStreaming();

struct Counts {
  uint64_t cpuid;
  uint64_t xgetbv;
  uint64_t streaming;
};
Counts counts();
void resetCounts();

// Puts the dispatch index, the enabled and detected feature masks and the
// detection cache back to their values at load time.
void resetCpuState();

}  // namespace cpuid
}  // namespace nrx

#endif
