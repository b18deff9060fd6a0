/*
 * Defines the class's defaulted constructor and destructor out of line.
 */
#include <graphics/IGraphicBufferProducer.h>

namespace android {

IGraphicBufferProducer::IGraphicBufferProducer() = default;

IGraphicBufferProducer::~IGraphicBufferProducer() = default;

}  // namespace android
