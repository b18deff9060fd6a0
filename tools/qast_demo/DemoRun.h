#ifndef QAST_TOOLS_QAST_DEMO_DEMORUN_H
#define QAST_TOOLS_QAST_DEMO_DEMORUN_H

#include <string>
#include <vector>

namespace qast_demo {

// One whole run of the demo with the command line's arguments (without the
// program name); returns the exit code.
int runDemo(const std::vector<std::string>& args);

}  // namespace qast_demo

#endif
