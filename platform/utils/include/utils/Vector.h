/*
 * Wraps std::vector so that positions are returned as a signed ssize_t, with BAD_VALUE for an
 * index the insert and remove methods refuse. Element access by index, operator[] included, goes
 * through at() and throws std::out_of_range instead.
 */
#ifndef ANDROID_UTILS_VECTOR_H
#define ANDROID_UTILS_VECTOR_H

#include <stddef.h>
#include <sys/types.h>

#include <vector>

#include <utils/Errors.h>

namespace android {

// A minimal vector with the platform's names.
template <typename T>
class Vector {
 public:
  Vector() = default;

  size_t size() const { return mItems.size(); }
  bool isEmpty() const { return mItems.empty(); }
  void clear() { mItems.clear(); }

  // Returns the index of the new item, 0 for the first.
  ssize_t add(const T& item) {
    mItems.push_back(item);
    return ssize_t(mItems.size() - 1);
  }
  ssize_t add() { return add(T()); }
  void push_back(const T& item) { mItems.push_back(item); }
  ssize_t insertAt(const T& item, size_t index, size_t numItems = 1) {
    // An index equal to the size is allowed and appends.
    if (index > mItems.size()) return BAD_VALUE;
    mItems.insert(mItems.begin() + ptrdiff_t(index), numItems, item);
    return ssize_t(index);
  }
  ssize_t removeAt(size_t index) { return removeItemsAt(index, 1); }
  ssize_t removeItemsAt(size_t index, size_t count = 1) {
    if (index + count > mItems.size()) return BAD_VALUE;
    mItems.erase(mItems.begin() + ptrdiff_t(index), mItems.begin() + ptrdiff_t(index + count));
    return ssize_t(index);
  }

  const T& itemAt(size_t index) const { return mItems.at(index); }
  T& editItemAt(size_t index) { return mItems.at(index); }
  const T& operator[](size_t index) const { return mItems.at(index); }
  // The vector must not be empty: back() on an empty one is undefined.
  T& editTop() { return mItems.back(); }
  const T& top() const { return mItems.back(); }
  const T* array() const { return mItems.data(); }
  // Growth may move the items, so the pointer must not be kept across an add or insert.
  T* editArray() { return mItems.data(); }

  typedef typename std::vector<T>::const_iterator const_iterator;
  const_iterator begin() const { return mItems.begin(); }
  const_iterator end() const { return mItems.end(); }

 private:
  std::vector<T> mItems;
};

}  // namespace android

#endif
