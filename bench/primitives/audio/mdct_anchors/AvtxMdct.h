// Anchor (b) of the MDCT benchmark: libavutil's float MDCT.
#ifndef QAST_BENCH_PRIMITIVES_MDCT_AVTXMDCT_H
#define QAST_BENCH_PRIMITIVES_MDCT_AVTXMDCT_H

namespace mdctbench {

// The float MDCT of libavutil's transform API on a window of N samples
// (transform length N/2). The inverse gives all N outputs; its scale and
// sign conventions are its own, so results match ours only up to one factor.
class AvtxMdct {
 public:
  AvtxMdct(int n, bool forward);
  ~AvtxMdct();
  AvtxMdct(const AvtxMdct&) = delete;
  AvtxMdct& operator=(const AvtxMdct&) = delete;

  void run(const float* src, float* dst);

 private:
  void* mContext = nullptr;
  void* mFunction = nullptr;
};

}  // namespace mdctbench

#endif
