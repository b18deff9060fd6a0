#ifndef ANDROID_GRAPHICS_IGRAPHICBUFFERPRODUCER_H
#define ANDROID_GRAPHICS_IGRAPHICBUFFERPRODUCER_H

#include <utils/RefBase.h>

namespace android {

// The producer side of a surface, into which the platform renders. Here it
// carries only its identity: whoever receives it can tell which surface it is.
class IGraphicBufferProducer : public virtual RefBase {
 public:
  IGraphicBufferProducer();

 protected:
  ~IGraphicBufferProducer() override;

 private:
  IGraphicBufferProducer(const IGraphicBufferProducer&) = delete;
  IGraphicBufferProducer& operator=(const IGraphicBufferProducer&) = delete;
};

}  // namespace android

#endif
