/*
 * Passes the arguments after argv[0] to runDemo, whose result becomes the exit status.
 */
#include <string>
#include <vector>

#include "tools/qast_demo/DemoRun.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return qast_demo::runDemo(args);
}
