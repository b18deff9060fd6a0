#include "media/ConfigFile.h"

#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

namespace norla {
namespace qast {

using android::String8;

bool parseConfigLine(const char* line, size_t length, String8* key, String8* value) {
  if (length == 0 || line[0] == '#') return false;
  const char* equals = static_cast<const char*>(memchr(line, '=', length));
  if (equals == nullptr) return false;
  size_t keyLength = size_t(equals - line);
  size_t valueLength = length - keyLength - 1;
  const char* valueStart = equals + 1;
  while (valueLength > 0 &&
         (valueStart[valueLength - 1] == '\r' || valueStart[valueLength - 1] == '\n')) {
    --valueLength;
  }
  key->setTo(line, keyLength);
  value->setTo(valueStart, valueLength);
  return true;
}

void readConfigLines(FILE* file, android::KeyedVector<String8, String8>* config) {
  // Whole lines of any length, so that the tail of a long line never reads
  // as a line of its own.
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t length;
  while ((length = getline(&line, &capacity, file)) >= 0) {
    String8 key;
    String8 value;
    if (parseConfigLine(line, size_t(length), &key, &value)) config->add(key, value);
  }
  free(line);
}

}  // namespace qast
}  // namespace norla
