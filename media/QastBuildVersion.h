#ifndef QAST_MEDIA_QASTBUILDVERSION_H
#define QAST_MEDIA_QASTBUILDVERSION_H

namespace norla {
namespace qast {

// The output of `git describe --always --dirty` when the build was configured,
// or "unknown" outside a git checkout.
const char* buildVersion();

}  // namespace qast
}  // namespace norla

#endif
