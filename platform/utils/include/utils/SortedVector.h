/*
 * Keeps the items of one vector sorted and free of equal entries, so lookups are binary searches.
 * Order and equality both come from operator<, and items are handed out only as const, since
 * changing one in place could break the order.
 */
#ifndef ANDROID_UTILS_SORTEDVECTOR_H
#define ANDROID_UTILS_SORTEDVECTOR_H

#include <stddef.h>
#include <sys/types.h>

#include <algorithm>
#include <vector>

#include <utils/Errors.h>

namespace android {

// A vector kept in ascending order; add replaces an equal item.
template <typename T>
class SortedVector {
 public:
  size_t size() const { return mItems.size(); }
  bool isEmpty() const { return mItems.empty(); }
  void clear() { mItems.clear(); }

  // Returns the item's index: adding 4 to 1, 3, 7 inserts it at 2, and adding 3 again replaces
  // index 1.
  ssize_t add(const T& item) {
    auto it = std::lower_bound(mItems.begin(), mItems.end(), item);
    if (it != mItems.end() && !(item < *it)) {
      *it = item;
    } else {
      it = mItems.insert(it, item);
    }
    return ssize_t(it - mItems.begin());
  }
  ssize_t indexOf(const T& item) const {
    auto it = std::lower_bound(mItems.begin(), mItems.end(), item);
    if (it != mItems.end() && !(item < *it)) return ssize_t(it - mItems.begin());
    return NAME_NOT_FOUND;
  }
  const T& itemAt(size_t index) const { return mItems.at(index); }
  const T& operator[](size_t index) const { return mItems.at(index); }
  // Later items move down one place, so indexes past the returned one change.
  ssize_t remove(const T& item) {
    ssize_t i = indexOf(item);
    if (i >= 0) mItems.erase(mItems.begin() + i);
    return i;
  }
  ssize_t removeAt(size_t index) {
    if (index >= mItems.size()) return BAD_VALUE;
    mItems.erase(mItems.begin() + ptrdiff_t(index));
    return ssize_t(index);
  }

 private:
  std::vector<T> mItems;
};

}  // namespace android

#endif
