#ifndef QAST_TESTS_MEDIA_INTEROP_ENCODEDUNITS_H
#define QAST_TESTS_MEDIA_INTEROP_ENCODEDUNITS_H

// The video encoder's output as a test collects it, one unit per read.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <mediafw/MediaBuffer.h>

#include "media/MetaDataKeys.h"

namespace norla {
namespace qast {

// Reads the encoder's next access unit, waiting out NOT_ENOUGH_DATA, checks
// that it carries the time stamp ptsUs and appends its bytes to units. Call
// it under ASSERT_NO_FATAL_FAILURE.
template <typename Encoder>
void readUnit(Encoder& encoder, int64_t ptsUs, std::vector<std::vector<uint8_t>>* units) {
  android::MediaBuffer* b = nullptr;
  android::status_t s;
  while ((s = encoder.read(&b)) == android::NOT_ENOUGH_DATA) {
  }
  ASSERT_EQ(s, android::OK);
  int64_t pts = -1;
  b->meta_data()->findInt64(kKeyTime, &pts);
  EXPECT_EQ(pts, ptsUs);
  const uint8_t* d = static_cast<const uint8_t*>(b->data()) + b->range_offset();
  units->emplace_back(d, d + b->range_length());
  b->release();
}

}  // namespace qast
}  // namespace norla

#endif
