/*
 * Counts references through the object itself: a non-null sp holds one strong reference, taken
 * with incStrong or adopted, and gives it back with decStrong when it is cleared, reassigned or
 * destroyed. Moves hand the reference over without touching the count. Since the count belongs to
 * the object, several sp may be built from the same raw pointer.
 */
#ifndef ANDROID_UTILS_STRONGPOINTER_H
#define ANDROID_UTILS_STRONGPOINTER_H

#include <cstddef>

namespace android {

// Declared here because sp names wp as a friend, while wp is defined in a header that includes
// this one.
template <typename T>
class wp;

// A strong reference to an object with incStrong and decStrong.
template <typename T>
class sp {
 public:
  sp() : m_ptr(nullptr) {}
  sp(std::nullptr_t) : m_ptr(nullptr) {}
  sp(T* other) : m_ptr(other) {
    if (other) other->incStrong(this);
  }
  sp(const sp<T>& other) : m_ptr(other.m_ptr) {
    if (m_ptr) m_ptr->incStrong(this);
  }
  // The source gives up its reference and is left null, so its destructor releases nothing.
  sp(sp<T>&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
  template <typename U>
  sp(U* other) : m_ptr(other) {
    if (other) static_cast<T*>(other)->incStrong(this);
  }
  template <typename U>
  sp(const sp<U>& other) : m_ptr(other.m_ptr) {
    if (m_ptr) m_ptr->incStrong(this);
  }
  template <typename U>
  sp(sp<U>&& other) noexcept : m_ptr(other.m_ptr) {
    other.m_ptr = nullptr;
  }
  ~sp() {
    if (m_ptr) m_ptr->decStrong(this);
  }

  sp& operator=(const sp<T>& other) {
    T* p = other.m_ptr;
    // The new reference is taken before the old one is dropped, so assigning an sp to itself
    // cannot bring the count to 0 in between.
    if (p) p->incStrong(this);
    T* old = m_ptr;
    m_ptr = p;
    if (old) old->decStrong(this);
    return *this;
  }
  sp& operator=(sp<T>&& other) noexcept {
    // Without this test a move onto itself would leave the sp null and drop its reference.
    if (this != &other) {
      T* old = m_ptr;
      m_ptr = other.m_ptr;
      other.m_ptr = nullptr;
      if (old) old->decStrong(this);
    }
    return *this;
  }
  sp& operator=(T* other) {
    if (other) other->incStrong(this);
    T* old = m_ptr;
    m_ptr = other;
    if (old) old->decStrong(this);
    return *this;
  }
  sp& operator=(std::nullptr_t) {
    clear();
    return *this;
  }
  template <typename U>
  sp& operator=(const sp<U>& other) {
    return *this = static_cast<T*>(other.get());
  }
  template <typename U>
  sp& operator=(U* other) {
    return *this = static_cast<T*>(other);
  }

  void clear() {
    // m_ptr is null before decStrong runs, since that may delete the object and its destructor may
    // reach this sp again.
    T* old = m_ptr;
    m_ptr = nullptr;
    if (old) old->decStrong(this);
  }

  T& operator*() const { return *m_ptr; }
  T* operator->() const { return m_ptr; }
  T* get() const { return m_ptr; }

  template <typename U>
  bool operator==(const sp<U>& o) const { return m_ptr == o.get(); }
  template <typename U>
  bool operator!=(const sp<U>& o) const { return m_ptr != o.get(); }
  template <typename U>
  bool operator==(const U* o) const { return m_ptr == o; }
  template <typename U>
  bool operator!=(const U* o) const { return m_ptr != o; }
  bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }
  bool operator!=(std::nullptr_t) const { return m_ptr != nullptr; }
  template <typename U>
  bool operator<(const sp<U>& o) const { return m_ptr < o.get(); }

 private:
  template <typename Y>
  friend class sp;
  template <typename Y>
  friend class wp;

  // Adopts a pointer whose strong reference was already taken (promote).
  void set_pointer(T* ptr) { m_ptr = ptr; }

  T* m_ptr;
};

// These let a raw pointer or nullptr stand on the left by swapping the operands.
template <typename T, typename U>
bool operator==(const U* a, const sp<T>& b) { return b == a; }
template <typename T, typename U>
bool operator!=(const U* a, const sp<T>& b) { return b != a; }
template <typename T>
bool operator==(std::nullptr_t, const sp<T>& b) { return b == nullptr; }
template <typename T>
bool operator!=(std::nullptr_t, const sp<T>& b) { return b != nullptr; }

}  // namespace android

#endif
