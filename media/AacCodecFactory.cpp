#include "media/AacCodecFactory.h"

#include "codec/base/AACEncoder.h"
#include "media/ReplaceableCall.h"

namespace norla {
namespace qast {

namespace {

ReplaceableCall<KVR::BaseCodec*()> gCreateAacCodec(KVR::CreateAACEncoder);

}  // namespace

KVR::BaseCodec* createAacCodec() { return gCreateAacCodec(); }

void setAacCodecFactory(AacCodecFactoryFunction function) {
  gCreateAacCodec.replace(std::move(function));
}

}  // namespace qast
}  // namespace norla
