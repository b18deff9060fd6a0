// The configuration file's reader over any bytes, read as the pipeline
// reads its file: every entry must have a key without '=' and a value
// without a line end, and each line must also parse alone.
#include <stdio.h>
#include <string.h>

#include <cstddef>
#include <cstdint>

#include "media/ConfigFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (file == nullptr) return 0;
  android::KeyedVector<android::String8, android::String8> config;
  norla::qast::readConfigLines(file, &config);
  fclose(file);
  size_t lines = 0;
  for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  if (config.size() > lines + 1) __builtin_trap();
  for (size_t i = 0; i < config.size(); ++i) {
    const android::String8& key = config.keyAt(i);
    const android::String8& value = config.valueAt(i);
    if (memchr(key.string(), '=', key.length()) != nullptr) __builtin_trap();
    if (key.length() != 0 && key.string()[0] == '#') __builtin_trap();
    if (value.length() != 0 &&
        (value.string()[value.length() - 1] == '\n' || value.string()[value.length() - 1] == '\r')) {
      __builtin_trap();
    }
  }
  // The whole input as one line, which need not end in a line end.
  android::String8 key;
  android::String8 value;
  if (norla::qast::parseConfigLine(reinterpret_cast<const char*>(data), size, &key, &value) &&
      key.length() + 1 + value.length() > size) {
    __builtin_trap();
  }
  return 0;
}
