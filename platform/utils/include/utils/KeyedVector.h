/*
 * Implements a map as one sorted vector of pairs: lookups use binary search, while insertions and
 * removals shift the later pairs. Keys need only operator<, and two keys count as equal when
 * neither is less than the other. Indexes and references should not be kept across an insertion or
 * removal.
 */
#ifndef ANDROID_UTILS_KEYEDVECTOR_H
#define ANDROID_UTILS_KEYEDVECTOR_H

#include <stddef.h>
#include <sys/types.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <utils/Check.h>
#include <utils/Errors.h>

namespace android {

// Key-value pairs kept in key order.
template <typename K, typename V>
class KeyedVector {
 public:
  size_t size() const { return mItems.size(); }
  bool isEmpty() const { return mItems.empty(); }
  void clear() { mItems.clear(); }

  // Adds the pair, or replaces the value of an existing key.
  ssize_t add(const K& key, const V& value) {
    auto it = lowerBound(key);
    // lowerBound gives the first key not less than this one, so one more test settles equality.
    // With keys 2, 5, 9, adding 5 replaces the value at index 1 and adding 7 inserts at index 2.
    if (it != mItems.end() && !(key < it->first)) {
      it->second = value;
    } else {
      it = mItems.insert(it, std::make_pair(key, value));
    }
    return ssize_t(it - mItems.begin());
  }
  ssize_t replaceValueFor(const K& key, const V& value) { return add(key, value); }
  ssize_t replaceValueAt(size_t index, const V& value) {
    if (index >= mItems.size()) return BAD_VALUE;
    mItems[index].second = value;
    return ssize_t(index);
  }
  // The index of the key, or NAME_NOT_FOUND.
  ssize_t indexOfKey(const K& key) const {
    auto it = std::lower_bound(mItems.begin(), mItems.end(), key,
                               [](const std::pair<K, V>& a, const K& k) { return a.first < k; });
    if (it != mItems.end() && !(key < it->first)) return ssize_t(it - mItems.begin());
    return NAME_NOT_FOUND;
  }
  // The key must be present; a missing one aborts through CHECK. Use indexOfKey first when it may
  // be absent.
  const V& valueFor(const K& key) const {
    ssize_t i = indexOfKey(key);
    CHECK(i >= 0);
    return mItems[size_t(i)].second;
  }
  // at() throws std::out_of_range for a bad index, unlike replaceValueAt, which returns BAD_VALUE.
  const K& keyAt(size_t index) const { return mItems.at(index).first; }
  const V& valueAt(size_t index) const { return mItems.at(index).second; }
  V& editValueAt(size_t index) { return mItems.at(index).second; }
  V& editValueFor(const K& key) {
    ssize_t i = indexOfKey(key);
    CHECK(i >= 0);
    return mItems[size_t(i)].second;
  }
  // Returns the index the pair had, or NAME_NOT_FOUND with nothing removed.
  ssize_t removeItem(const K& key) {
    ssize_t i = indexOfKey(key);
    if (i >= 0) mItems.erase(mItems.begin() + i);
    return i;
  }
  ssize_t removeItemsAt(size_t index, size_t count = 1) {
    if (index + count > mItems.size()) return BAD_VALUE;
    mItems.erase(mItems.begin() + ptrdiff_t(index), mItems.begin() + ptrdiff_t(index + count));
    return ssize_t(index);
  }

 private:
  typename std::vector<std::pair<K, V>>::iterator lowerBound(const K& key) {
    return std::lower_bound(mItems.begin(), mItems.end(), key,
                            [](const std::pair<K, V>& a, const K& k) { return a.first < k; });
  }

  std::vector<std::pair<K, V>> mItems;
};

}  // namespace android

#endif
