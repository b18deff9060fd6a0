#include "media/TcpMetrics.h"

namespace norla {
namespace qast {

void TcpMetrics::dump(const tcp_info&) {}

}  // namespace qast
}  // namespace norla
