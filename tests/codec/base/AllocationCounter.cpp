/*
 * Wraps the C allocation calls and the global new and delete operators: while one flag is set, a
 * call adds one to a shared atomic counter, then goes on to glibc's __libc_ functions. start() and
 * stop() bracket the measured code. Flag and counter are process-wide, so calls from other threads
 * count too and two measurements cannot overlap. The operators reach the __libc_ functions
 * directly rather than through malloc, so one new counts as one call, not two.
 */
#include "tests/codec/base/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QAST_COUNT_ALLOCATIONS 0
#else
#define QAST_COUNT_ALLOCATIONS 1
#endif

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gCalls{0};

// Runs inside malloc itself, so it must not allocate: that would recurse. Relaxed order is enough
// because the counter guards no other data.
inline void counted() {
  if (gCounting.load(std::memory_order_relaxed)) gCalls.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

namespace codectest {

bool AllocationCounter::available() { return QAST_COUNT_ALLOCATIONS != 0; }

void AllocationCounter::start() {
  // Zero first, then switch on, so that no call counted after the switch is wiped out.
  gCalls.store(0);
  gCounting.store(true);
}

long AllocationCounter::stop() {
  gCounting.store(false);
  return gCalls.load();
}

}  // namespace codectest

#if QAST_COUNT_ALLOCATIONS

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
  counted();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t m) {
  counted();
  return __libc_calloc(n, m);
}
void* realloc(void* p, size_t n) {
  counted();
  return __libc_realloc(p, n);
}
void free(void* p) {
  // Freeing null releases nothing and is not counted: malloc, free of the block and free(nullptr)
  // give 2.
  if (p != nullptr) counted();
  __libc_free(p);
}
void* memalign(size_t a, size_t n) {
  counted();
  return __libc_memalign(a, n);
}
void* aligned_alloc(size_t a, size_t n) {
  counted();
  return __libc_memalign(a, n);
}
int posix_memalign(void** out, size_t a, size_t n) {
  counted();
  // A power of two shares no bit with its predecessor: 16 & 15 is 0, but 24 & 23 is 16 and is
  // refused. The size test also catches 0. On failure *out stays untouched.
  if (a < sizeof(void*) || (a & (a - 1)) != 0) return EINVAL;
  void* p = __libc_memalign(a, n);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
}

namespace {

void* newOf(size_t n) {
  counted();
  // new must return a non-null pointer even for size 0, which malloc(0) does not promise, so at
  // least one byte is requested.
  void* p = __libc_malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* newAligned(size_t n, std::align_val_t a) {
  counted();
  void* p = __libc_memalign(static_cast<size_t>(a), n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void deleteOf(void* p) {
  if (p != nullptr) counted();
  __libc_free(p);
}

}  // namespace

void* operator new(size_t n) { return newOf(n); }
void* operator new[](size_t n) { return newOf(n); }
// Does not go through newOf: a bad_alloc leaving a noexcept function would terminate, and this
// form reports failure by returning null.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  counted();
  return __libc_malloc(n == 0 ? 1 : n);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  counted();
  return __libc_malloc(n == 0 ? 1 : n);
}
void* operator new(size_t n, std::align_val_t a) { return newAligned(n, a); }
void* operator new[](size_t n, std::align_val_t a) { return newAligned(n, a); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  counted();
  return __libc_memalign(static_cast<size_t>(a), n == 0 ? 1 : n);
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  counted();
  return __libc_memalign(static_cast<size_t>(a), n == 0 ? 1 : n);
}
void operator delete(void* p) noexcept { deleteOf(p); }
void operator delete[](void* p) noexcept { deleteOf(p); }
void operator delete(void* p, size_t) noexcept { deleteOf(p); }
void operator delete[](void* p, size_t) noexcept { deleteOf(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { deleteOf(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { deleteOf(p); }
void operator delete(void* p, std::align_val_t) noexcept { deleteOf(p); }
void operator delete[](void* p, std::align_val_t) noexcept { deleteOf(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { deleteOf(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { deleteOf(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { deleteOf(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { deleteOf(p); }

#endif
