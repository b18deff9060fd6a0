#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_PAGEGUARD_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_PAGEGUARD_H

#include <cstddef>
#include <cstdint>

namespace nrxtest {

// Where the inaccessible page lies relative to the vector.
enum class PageSide {
  kAfter,   // the vector ends exactly where a PROT_NONE page begins
  kBefore,  // the vector begins exactly where a PROT_NONE page ends
};

// Bytes placed against a PROT_NONE page, so a read or write one byte past
// that end faults. Run the call under test inside a death test.
class PageGuardedBytes {
 public:
  PageGuardedBytes(size_t bytes, PageSide side);
  ~PageGuardedBytes();
  PageGuardedBytes(const PageGuardedBytes&) = delete;
  PageGuardedBytes& operator=(const PageGuardedBytes&) = delete;

  uint8_t* data() { return mData; }
  size_t bytes() const { return mBytes; }

 private:
  void* mMap = nullptr;
  size_t mMapBytes = 0;
  uint8_t* mData = nullptr;
  size_t mBytes;
};

template <typename T>
class PageGuarded : public PageGuardedBytes {
 public:
  PageGuarded(size_t count, PageSide side) : PageGuardedBytes(count * sizeof(T), side) {}
  T* ptr() { return reinterpret_cast<T*>(data()); }
};

}  // namespace nrxtest

#endif
