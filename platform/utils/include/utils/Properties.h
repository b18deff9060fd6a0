#ifndef ANDROID_UTILS_PROPERTIES_H
#define ANDROID_UTILS_PROPERTIES_H

// System properties: one process-wide store.

#define PROPERTY_KEY_MAX 32
#define PROPERTY_VALUE_MAX 92

namespace android {

// Copies at most PROPERTY_VALUE_MAX - 1 characters and a NUL into value and
// returns the length copied; an unset key yields the default (null gives "").
int property_get(const char* key, char* value, const char* default_value);
// 0, or -1 with nothing stored for a null or empty key or a value longer than
// PROPERTY_VALUE_MAX - 1 characters.
int property_set(const char* key, const char* value);

}  // namespace android

using android::property_get;
using android::property_set;

#endif
