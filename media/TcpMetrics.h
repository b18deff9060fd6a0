#ifndef QAST_MEDIA_TCPMETRICS_H
#define QAST_MEDIA_TCPMETRICS_H

#include <netinet/tcp.h>

namespace norla {
namespace qast {

// Samples the TCP information of one socket for a listener.
class TcpMetrics {
 public:
  // Hears each sample on the sampler's thread.
  class ITcpMetricsListener {
   public:
    virtual ~ITcpMetricsListener() {}
    virtual void onReportAvailable(const tcp_info& info) = 0;
  };

  // Reports a sample; nothing is printed for now.
  static void dump(const tcp_info& info);
};

}  // namespace qast
}  // namespace norla

#endif
