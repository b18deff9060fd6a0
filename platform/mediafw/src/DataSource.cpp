/*
 * Supplies the base class defaults; getSize fails without touching its output argument.
 */
#include <mediafw/DataSource.h>

#include <mediafw/MediaErrors.h>

namespace android {

DataSource::DataSource() = default;

DataSource::~DataSource() = default;

status_t DataSource::getSize(off64_t*) { return ERROR_UNSUPPORTED; }

}  // namespace android
