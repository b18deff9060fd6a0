#define LOG_TAG "RefBase"

#include <utils/RefBase.h>

#include <utils/Check.h>

namespace android {

namespace {
// The strong count before the first strong reference is taken.
constexpr int32_t kInitialStrongValue = 1 << 28;
}  // namespace

// The control block. The object itself holds one weak reference from its
// construction to its destruction, so the block outlives every pointer that
// can still reach it.
class RefBase::weakref_impl : public RefBase::weakref_type {
 public:
  explicit weakref_impl(RefBase* base) : mStrong(kInitialStrongValue), mWeak(1), mBase(base) {}

  std::atomic<int32_t> mStrong;
  std::atomic<int32_t> mWeak;
  RefBase* const mBase;
};

RefBase::RefBase() : mRefs(new weakref_impl(this)) {}

RefBase::~RefBase() {
  int32_t strong = mRefs->mStrong.load(std::memory_order_relaxed);
  // Deleting an object that strong references still point to is a fault of
  // the owner; a never-referenced object may be destroyed directly.
  if (strong != kInitialStrongValue && strong != 0) {
    ALOGE("RefBase %p destroyed with %d strong references", static_cast<void*>(this), strong);
  }
  mRefs->decWeak(this);
}

void RefBase::onFirstRef() {}

void RefBase::onLastStrongRef(const void*) {}

// Strong references take no weak reference of their own: the object's weak
// reference keeps the control block alive for as long as anyone can reach it
// through a strong pointer.
void RefBase::incStrong(const void*) const {
  int32_t c = mRefs->mStrong.fetch_add(1, std::memory_order_relaxed);
  if (c == kInitialStrongValue) {
    mRefs->mStrong.fetch_sub(kInitialStrongValue, std::memory_order_relaxed);
    const_cast<RefBase*>(this)->onFirstRef();
  }
}

void RefBase::decStrong(const void* id) const {
  int32_t c = mRefs->mStrong.fetch_sub(1, std::memory_order_acq_rel);
  CHECK(c >= 1);
  if (c == 1) {
    const_cast<RefBase*>(this)->onLastStrongRef(id);
    delete this;
  }
}

int32_t RefBase::getStrongCount() const {
  int32_t c = mRefs->mStrong.load(std::memory_order_relaxed);
  return c >= kInitialStrongValue ? c - kInitialStrongValue : c;
}

RefBase::weakref_type* RefBase::createWeak(const void* id) const {
  mRefs->incWeak(id);
  return mRefs;
}

RefBase::weakref_type* RefBase::getWeakRefs() const { return mRefs; }

RefBase* RefBase::weakref_type::refBase() const {
  return static_cast<const weakref_impl*>(this)->mBase;
}

void RefBase::weakref_type::incWeak(const void*) {
  static_cast<weakref_impl*>(this)->mWeak.fetch_add(1, std::memory_order_relaxed);
}

void RefBase::weakref_type::decWeak(const void*) {
  weakref_impl* impl = static_cast<weakref_impl*>(this);
  int32_t c = impl->mWeak.fetch_sub(1, std::memory_order_acq_rel);
  CHECK(c >= 1);
  if (c == 1) {
    delete impl;
  }
}

bool RefBase::weakref_type::attemptIncStrong(const void*) {
  weakref_impl* impl = static_cast<weakref_impl*>(this);
  int32_t c = impl->mStrong.load(std::memory_order_relaxed);
  // Only a living object can be promoted: never one that died, and never one
  // that has not had its first strong reference yet.
  while (c > 0 && c < kInitialStrongValue) {
    if (impl->mStrong.compare_exchange_weak(c, c + 1, std::memory_order_relaxed)) {
      return true;
    }
  }
  return false;
}

int32_t RefBase::weakref_type::getWeakCount() const {
  return static_cast<const weakref_impl*>(this)->mWeak.load(std::memory_order_relaxed);
}

}  // namespace android
