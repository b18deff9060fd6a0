#ifndef QAST_MEDIA_AACCODECFACTORY_H
#define QAST_MEDIA_AACCODECFACTORY_H

#include <functional>

#include "codec/base/BaseCodec.h"

namespace norla {
namespace qast {

// Creates the AAC encoder that NorlaAACEncoder drives; null on failure.
typedef std::function<KVR::BaseCodec*()> AacCodecFactoryFunction;

// Every AAC encoder of the media engine is made here; by default by
// KVR::CreateAACEncoder.
KVR::BaseCodec* createAacCodec();

// Replaces the function for the whole process; an empty one restores the
// default. Returns once no call of the function it replaced is running, so
// its owner may go. A replacement must not call createAacCodec itself.
void setAacCodecFactory(AacCodecFactoryFunction function);

}  // namespace qast
}  // namespace norla

#endif
