/*
 * Queries and XGETBV reads bump a relaxed counter, then jump through one atomic pointer to the
 * current table of three functions. That pointer starts at the hardware table and is never null,
 * so callers need no check. Each call loads it afresh, so a swap takes effect from the next call
 * on.
 */
#include "primitives/core/CpuidSeam.h"

#include <atomic>

namespace nrx {
namespace cpuid {
namespace {

int hardwarePresent() {
  // CPUID exists when the ID bit (21) of EFLAGS can be toggled. The stack
  // pointer steps over the red zone, where the compiler may keep locals.
  uint64_t before;
  uint64_t after;
  // The first push keeps the original flags; the second is flipped, loaded and read back into
  // after. The original is then popped into before and reloaded, so the flip does not outlast the
  // block. Outputs must be registers because the stack pointer moves.
  asm volatile(
      "add $-128, %%rsp\n\t"
      "pushfq\n\t"
      "pushfq\n\t"
      "xorq $0x200000, (%%rsp)\n\t"
      "popfq\n\t"
      "pushfq\n\t"
      "popq %1\n\t"
      "popq %0\n\t"
      "pushq %0\n\t"
      "popfq\n\t"
      "sub $-128, %%rsp"
      : "=&r"(before), "=&r"(after)
      :
      : "cc", "memory");
  return ((before ^ after) & 0x200000) != 0 ? 1 : 0;
}

void hardwareQuery(uint32_t leaf, uint32_t subleaf, Regs* out) {
  uint32_t a;
  uint32_t b;
  uint32_t c;
  uint32_t d;
  asm volatile("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(leaf), "c"(subleaf));
  *out = Regs{a, b, c, d};
}

// XGETBV faults unless the system has set OSXSAVE, so callers test that CPUID bit first.
uint64_t hardwareXgetbv(uint32_t index) {
  uint32_t lo;
  uint32_t hi;
  asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(index));
  return (static_cast<uint64_t>(hi) << 32) | lo;
}

const Backend kHardware = {hardwarePresent, hardwareQuery, hardwareXgetbv};

// Constant-initialized, so usable from other files' static constructors.
std::atomic<const Backend*> gBackend{&kHardware};
std::atomic<uint64_t> gCpuidCount{0};
std::atomic<uint64_t> gXgetbvCount{0};
std::atomic<uint64_t> gStreamingCount{0};

}  // namespace

const Backend& hardware() { return kHardware; }

void setBackend(const Backend* backend) {
  // Release pairs with the acquire loads below: a table filled before installation is seen
  // complete.
  gBackend.store(backend != nullptr ? backend : &kHardware, std::memory_order_release);
}

int present() { return gBackend.load(std::memory_order_acquire)->present(); }

Regs query(uint32_t leaf, uint32_t subleaf) {
  gCpuidCount.fetch_add(1, std::memory_order_relaxed);
  Regs r;
  gBackend.load(std::memory_order_acquire)->query(leaf, subleaf, &r);
  return r;
}

uint64_t xgetbv(uint32_t index) {
  gXgetbvCount.fetch_add(1, std::memory_order_relaxed);
  return gBackend.load(std::memory_order_acquire)->xgetbv(index);
}

void noteStreaming() { gStreamingCount.fetch_add(1, std::memory_order_relaxed); }

Counts counts() {
  // Three separate loads, not one snapshot, while other threads are counting.
  return Counts{gCpuidCount.load(std::memory_order_relaxed), gXgetbvCount.load(std::memory_order_relaxed),
                gStreamingCount.load(std::memory_order_relaxed)};
}

void resetCounts() {
  gCpuidCount.store(0, std::memory_order_relaxed);
  gXgetbvCount.store(0, std::memory_order_relaxed);
  gStreamingCount.store(0, std::memory_order_relaxed);
}

}  // namespace cpuid
}  // namespace nrx
