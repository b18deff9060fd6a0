#ifndef QAST_TESTS_SUPPORT_TSCAPTURE_H
#define QAST_TESTS_SUPPORT_TSCAPTURE_H

#include <stddef.h>
#include <stdint.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <utils/String8.h>

#include "tests/support/TsReader.h"

namespace qast_test {

// Collects the transport stream that a writer sends while the capture lives;
// the writer's tests see the stream only through it. One capture at a time.
class TsCapture {
 public:
  TsCapture();
  ~TsCapture();
  TsCapture(const TsCapture&) = delete;
  TsCapture& operator=(const TsCapture&) = delete;

  // Where the writer must send for the capture to see the stream.
  android::String8 sinkIp() const;
  uint16_t rtpPort() const;

  // The TS packets so far, 188 bytes each, in order.
  std::vector<uint8_t> bytes() const;
  size_t packets() const;
  // Deliveries from the sender: one per batch sent.
  size_t batches() const;
  // False when fewer packets than count came in time.
  bool waitForPackets(size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  TsReport report() const { return readTransportStream(bytes()); }
  void clear();

  // Keeps the writer's mux thread inside the delivery that brings the
  // capture to at least count packets, until resume(); the writer is then
  // stopped between two TS packets of whatever it was writing.
  void holdAt(size_t count);
  bool waitHeld(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  void resume();

 private:
  void take(const uint8_t* packets, size_t count);

  mutable std::mutex mLock;
  mutable std::condition_variable mChanged;
  std::vector<uint8_t> mBytes;
  size_t mBatches = 0;
  size_t mHoldAt = 0;  // 0: no hold
  bool mHeld = false;
};

}  // namespace qast_test

#endif
