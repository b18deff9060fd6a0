// Stores typed values under 32-bit keys, one value per key. The setters go through set, and the
// finders through findAs, which also checks the stored type. No lock is taken here, so threads
// that share an object must arrange their own.
#define LOG_TAG "MetaData"

#include <mediafw/MetaData.h>

#include <utils/Check.h>

namespace android {

MetaData::MetaData() = default;

// RefBase is not copyable: the copy gets its own counts and only the items.
MetaData::MetaData(const MetaData& from) : RefBase(), mItems(from.mItems) {}

MetaData::~MetaData() = default;

// The result tells whether the key was present before, not whether the call succeeded.
bool MetaData::set(uint32_t key, const Value& value) {
  bool existed = mItems.indexOfKey(key) >= 0;
  mItems.add(key, value);
  return existed;
}

// Gives null both for an absent key and for a value of another type: a key stored by setInt32 is
// not found by findInt64.
template <typename T>
const T* MetaData::findAs(uint32_t key) const {
  ssize_t index = mItems.indexOfKey(key);
  return index < 0 ? nullptr : std::get_if<T>(&mItems.valueAt(size_t(index)));
}

namespace {
template <typename T>
bool copyFound(const T* found, T* value) {
  if (found == nullptr) return false;
  *value = *found;
  return true;
}
}  // namespace

bool MetaData::setInt32(uint32_t key, int32_t value) { return set(key, Value(value)); }

bool MetaData::setInt64(uint32_t key, int64_t value) { return set(key, Value(value)); }

bool MetaData::setCString(uint32_t key, const char* value) {
  CHECK(value != nullptr);
  return set(key, Value(std::string(value)));
}

bool MetaData::setPointer(uint32_t key, void* value) { return set(key, Value(value)); }

bool MetaData::findInt32(uint32_t key, int32_t* value) const {
  return copyFound(findAs<int32_t>(key), value);
}

bool MetaData::findInt64(uint32_t key, int64_t* value) const {
  return copyFound(findAs<int64_t>(key), value);
}

// The pointer leads into the stored string, which this object owns. Copy the text before changing
// the items, since replacing, removing or moving them can end its life.
bool MetaData::findCString(uint32_t key, const char** value) const {
  const std::string* s = findAs<std::string>(key);
  if (s == nullptr) return false;
  *value = s->c_str();
  return true;
}

bool MetaData::findPointer(uint32_t key, void** value) const {
  return copyFound(findAs<void*>(key), value);
}

bool MetaData::remove(uint32_t key) { return mItems.removeItem(key) >= 0; }

void MetaData::clear() { mItems.clear(); }

}  // namespace android
