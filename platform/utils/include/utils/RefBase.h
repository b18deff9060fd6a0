#ifndef ANDROID_UTILS_REFBASE_H
#define ANDROID_UTILS_REFBASE_H

#include <stdint.h>

#include <atomic>
#include <cstddef>

#include <utils/StrongPointer.h>

namespace android {

// Reference-counted base. The strong count lives in a small control block
// that the object creates with itself; weak references keep only that block
// alive, so a weak reference can be promoted safely after the object died.
// An object is deleted when its strong count falls from 1 to 0, on whichever
// thread drops that last reference. It may be a virtual base of several
// interfaces of one object.
class RefBase {
 public:
  void incStrong(const void* id) const;
  void decStrong(const void* id) const;
  // The strong count; 0 before the first strong reference and after the last.
  int32_t getStrongCount() const;

  class weakref_type {
   public:
    RefBase* refBase() const;
    void incWeak(const void* id);
    void decWeak(const void* id);
    // Takes a strong reference only while the strong count is above 0.
    bool attemptIncStrong(const void* id);
    int32_t getWeakCount() const;
  };

  weakref_type* createWeak(const void* id) const;
  weakref_type* getWeakRefs() const;

 protected:
  RefBase();
  virtual ~RefBase();

  // Called when the first strong reference is taken.
  virtual void onFirstRef();
  // Called when the last strong reference goes, just before the delete.
  virtual void onLastStrongRef(const void* id);

 private:
  friend class weakref_type;
  class weakref_impl;

  RefBase(const RefBase&) = delete;
  RefBase& operator=(const RefBase&) = delete;

  weakref_impl* const mRefs;
};

template <typename T>
class wp {
 public:
  typedef typename RefBase::weakref_type weakref_type;

  wp() : m_ptr(nullptr), m_refs(nullptr) {}
  wp(T* other) : m_ptr(other), m_refs(other ? other->createWeak(this) : nullptr) {}
  wp(const wp<T>& other) : m_ptr(other.m_ptr), m_refs(other.m_refs) {
    if (m_ptr) m_refs->incWeak(this);
  }
  wp(const sp<T>& other) : wp(other.get()) {}
  template <typename U>
  wp(U* other) : wp(static_cast<T*>(other)) {}
  template <typename U>
  wp(const sp<U>& other) : wp(static_cast<T*>(other.get())) {}
  template <typename U>
  wp(const wp<U>& other) : m_ptr(other.m_ptr), m_refs(other.m_refs) {
    if (m_ptr) m_refs->incWeak(this);
  }
  ~wp() {
    if (m_ptr) m_refs->decWeak(this);
  }

  wp& operator=(const wp<T>& other) {
    weakref_type* refs = other.m_ptr ? other.m_refs : nullptr;
    if (refs) refs->incWeak(this);
    if (m_ptr) m_refs->decWeak(this);
    m_ptr = other.m_ptr;
    m_refs = refs;
    return *this;
  }
  wp& operator=(T* other) {
    weakref_type* refs = other ? other->createWeak(this) : nullptr;
    if (m_ptr) m_refs->decWeak(this);
    m_ptr = other;
    m_refs = refs;
    return *this;
  }
  wp& operator=(const sp<T>& other) { return *this = other.get(); }
  template <typename U>
  wp& operator=(const sp<U>& other) {
    return *this = static_cast<T*>(other.get());
  }

  sp<T> promote() const {
    sp<T> result;
    if (m_ptr && m_refs->attemptIncStrong(&result)) {
      result.set_pointer(m_ptr);
    }
    return result;
  }

  void clear() {
    if (m_ptr) {
      m_refs->decWeak(this);
      m_ptr = nullptr;
      m_refs = nullptr;
    }
  }

  T* unsafe_get() const { return m_ptr; }
  weakref_type* get_refs() const { return m_refs; }

  bool operator==(const wp<T>& o) const { return m_ptr == o.m_ptr; }
  bool operator!=(const wp<T>& o) const { return m_ptr != o.m_ptr; }
  bool operator==(const T* o) const { return m_ptr == o; }
  bool operator!=(const T* o) const { return m_ptr != o; }
  bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }
  bool operator!=(std::nullptr_t) const { return m_ptr != nullptr; }
  bool operator<(const wp<T>& o) const { return m_ptr < o.m_ptr; }

 private:
  template <typename Y>
  friend class wp;

  T* m_ptr;
  weakref_type* m_refs;
};

}  // namespace android

#endif
