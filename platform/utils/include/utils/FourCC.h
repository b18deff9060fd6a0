#ifndef ANDROID_UTILS_FOURCC_H
#define ANDROID_UTILS_FOURCC_H

#include <stdint.h>

// A four-character code, first character in the most significant byte
// ('svcn' is 0x7376636E), without multi-character literals.
constexpr uint32_t FOURCC(unsigned char a, unsigned char b, unsigned char c,
                          unsigned char d) {
  return (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d);
}

#endif
