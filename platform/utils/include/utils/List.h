#ifndef ANDROID_UTILS_LIST_H
#define ANDROID_UTILS_LIST_H

#include <list>

namespace android {

// A doubly linked list with the semantics and iterators of std::list.
template <typename T>
class List : public std::list<T> {
 public:
  using std::list<T>::list;
};

}  // namespace android

#endif
