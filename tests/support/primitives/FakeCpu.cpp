/*
 * Presents a table-driven processor to the CPUID seam. Construction hands the seam three static
 * callbacks, which find the live object through sCurrent, so values set later show up in the next
 * query. Destruction passes the seam a null backend, and the fixture does the same around each
 * test.
 */
#include "tests/support/primitives/FakeCpu.h"

#include <cstdlib>
#include <cstring>

namespace nrxtest {

FakeCpu* FakeCpu::sCurrent = nullptr;

FakeCpu::FakeCpu() : mBackend{&FakeCpu::present, &FakeCpu::query, &FakeCpu::xgetbv} {
  // The callbacks carry no object pointer, so two live objects could not be told apart; a second
  // one ends the process.
  if (sCurrent != nullptr) std::abort();
  sCurrent = this;
  nrx::cpuid::setBackend(&mBackend);
}

FakeCpu::~FakeCpu() {
  nrx::cpuid::setBackend(nullptr);
  sCurrent = nullptr;
}

FakeCpu& FakeCpu::setPresent(bool present) {
  mPresent = present;
  return *this;
}

FakeCpu& FakeCpu::setLeaf(uint32_t leaf, uint32_t subleaf, CpuidRegs regs) {
  mLeaves[{leaf, subleaf}] = regs;
  return *this;
}

FakeCpu& FakeCpu::setVendor(const char* vendor, uint32_t maxLeaf) {
  uint32_t words[3] = {0, 0, 0};
  // Copies exactly twelve bytes, so vendor must hold at least that many.
  std::memcpy(words, vendor, 12);
  // The string runs through EBX, EDX, ECX.
  return setLeaf(0, 0, CpuidRegs{maxLeaf, words[0], words[2], words[1]});
}

FakeCpu& FakeCpu::setCacheDescriptors(std::initializer_list<uint8_t> descriptors) {
  // Byte 0 is AL and unset bytes stay 0. Descriptors 0x2C and 0x30 give EAX = 0x00302C01;
  // descriptors after the fifteenth are dropped.
  uint8_t bytes[16] = {1};
  size_t pos = 1;
  for (uint8_t d : descriptors) {
    if (pos < sizeof bytes) bytes[pos++] = d;
  }
  uint32_t words[4];
  std::memcpy(words, bytes, sizeof words);
  return setLeaf(2, 0, CpuidRegs{words[0], words[1], words[2], words[3]});
}

FakeCpu& FakeCpu::setXgetbv(uint64_t xcr0) {
  mXcr0 = xcr0;
  return *this;
}

CpuidRegs FakeCpu::leaf(uint32_t leaf, uint32_t subleaf) const {
  auto it = mLeaves.find({leaf, subleaf});
  return it == mLeaves.end() ? CpuidRegs{0, 0, 0, 0} : it->second;
}

int FakeCpu::present() { return sCurrent->mPresent ? 1 : 0; }

void FakeCpu::query(uint32_t leaf, uint32_t subleaf, CpuidRegs* out) { *out = sCurrent->leaf(leaf, subleaf); }

uint64_t FakeCpu::xgetbv(uint32_t index) { return index == 0 ? sCurrent->mXcr0 : 0; }

void CpuStateTest::SetUp() {
  nrx::cpuid::setBackend(nullptr);
  nrx::cpuid::resetCpuState();
  nrx::cpuid::resetCounts();
}

void CpuStateTest::TearDown() {
  nrx::cpuid::setBackend(nullptr);
  nrx::cpuid::resetCpuState();
  nrx::cpuid::resetCounts();
}

}  // namespace nrxtest
