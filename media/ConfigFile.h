#ifndef NORLA_QAST_MEDIA_CONFIGFILE_H
#define NORLA_QAST_MEDIA_CONFIGFILE_H

#include <stddef.h>
#include <stdio.h>

#include <utils/KeyedVector.h>
#include <utils/String8.h>

namespace norla {
namespace qast {

// One line of the configuration file: false for a comment or a line without
// '='; otherwise the key before the first '=' and the value after it without
// its line end.
bool parseConfigLine(const char* line, size_t length, android::String8* key,
                     android::String8* value);

// Every line of an open configuration file, whole whatever its length, into
// the table (a key given again is added again, as the table's add does).
void readConfigLines(FILE* file, android::KeyedVector<android::String8, android::String8>* config);

}  // namespace qast
}  // namespace norla

#endif
