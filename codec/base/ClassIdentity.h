// Class identity without run-time type information. A class is known by
// the address of its static GetClassName function (strong identity) and by
// the string that function returns (weak identity); casting a pointer tries
// the first and then the second.
#ifndef QAST_CODEC_BASE_CLASSIDENTITY_H
#define QAST_CODEC_BASE_CLASSIDENTITY_H

#include <string.h>

namespace KVR {

typedef const char* (*ClassNameFunction)();

// The chain end of the root classes: no function and no name belong to it.
struct NoClassIdentity {
  static bool HasClassNameFunction(ClassNameFunction) { return false; }
  static bool HasClassName(const char*) { return false; }
};

}  // namespace KVR

// Opens a class body (before any other virtual member, so the casting pair
// leads the virtual table) and declares the class's identity, with Base the
// class whose identity it extends. The class defines GetClassName itself,
// out of line, so the function has one address in the library and in every
// program using it. A class without an identity of its own answers as its
// nearest base.
#define KVR_CLASS_IDENTITY(Class, Base) KVR_CLASS_IDENTITY_MEMBERS(Class, Base, override)

// The same for a class that starts a chain.
#define KVR_ROOT_CLASS_IDENTITY(Class) KVR_CLASS_IDENTITY_MEMBERS(Class, ::KVR::NoClassIdentity, )

#define KVR_CLASS_IDENTITY_MEMBERS(Class, Base, Override)                        \
 public:                                                                         \
  static const char* GetClassName();                                             \
  static bool HasClassNameFunction(::KVR::ClassNameFunction f) {                 \
    return f == &Class::GetClassName || Base::HasClassNameFunction(f);           \
  }                                                                              \
  static bool HasClassName(const char* name) {                                   \
    return strcmp(name, Class::GetClassName()) == 0 || Base::HasClassName(name); \
  }                                                                              \
  virtual bool TryStrongCasting(::KVR::ClassNameFunction f) const Override {     \
    return f != nullptr && HasClassNameFunction(f);                              \
  }                                                                              \
  /* The function is called once; a null function or name matches nothing. */  \
  virtual bool TryWeakCasting(::KVR::ClassNameFunction f) const Override {       \
    if (f == nullptr) return false;                                              \
    const char* name = f();                                                      \
    return name != nullptr && HasClassName(name);                                \
  }

namespace KVR {

// p as an X when its strong or, failing that, its weak identity test
// accepts X's GetClassName; null otherwise (and for a null p). The only type
// test of the layer.
template <class X, class T>
X* CastTo(T* p) {
  if (p == nullptr) return nullptr;
  if (p->TryStrongCasting(&X::GetClassName) || p->TryWeakCasting(&X::GetClassName)) return static_cast<X*>(p);
  return nullptr;
}

template <class X, class T>
const X* CastTo(const T* p) {
  if (p == nullptr) return nullptr;
  if (p->TryStrongCasting(&X::GetClassName) || p->TryWeakCasting(&X::GetClassName)) return static_cast<const X*>(p);
  return nullptr;
}

}  // namespace KVR

#endif
