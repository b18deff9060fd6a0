#include "bench/primitives/audio/mdct_anchors/AvtxMdct.h"

#include <cstdlib>

extern "C" {
#include <libavutil/tx.h>
}

namespace mdctbench {

AvtxMdct::AvtxMdct(int n, bool forward) {
  AVTXContext* context = nullptr;
  av_tx_fn function = nullptr;
  const float scale = 1.0f;
  const uint64_t flags = forward ? 0 : static_cast<uint64_t>(AV_TX_FULL_IMDCT);
  if (av_tx_init(&context, &function, AV_TX_FLOAT_MDCT, forward ? 0 : 1, n / 2, &scale, flags) < 0) {
    std::abort();
  }
  mContext = context;
  mFunction = reinterpret_cast<void*>(function);
}

AvtxMdct::~AvtxMdct() {
  AVTXContext* context = static_cast<AVTXContext*>(mContext);
  av_tx_uninit(&context);
}

void AvtxMdct::run(const float* src, float* dst) {
  const av_tx_fn function = reinterpret_cast<av_tx_fn>(mFunction);
  // The stride is in bytes and applies to the output of the forward
  // transform and the input of the inverse: contiguous floats here.
  function(static_cast<AVTXContext*>(mContext), dst, const_cast<float*>(src), sizeof(float));
}

}  // namespace mdctbench
