/*
 * Starts tools through popen, so every command is a shell string and paths need quoting first.
 */
#include "tests/support/Command.h"

#include <stdio.h>

namespace qast_test {

bool runCommand(const std::string& command, std::string* out) {
  out->clear();
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return false;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0) out->append(chunk, n);
  // A nonzero exit status gives false, yet *out keeps what was read.
  return pclose(pipe) == 0;
}

bool haveTool(const std::string& tool, const std::string& versionOption) {
  std::string out;
  return runCommand(tool + " " + versionOption + " < /dev/null", &out);
}

std::string shellQuote(const std::string& path) {
  std::string out = "'";
  for (char c : path) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and reopens them: a'b becomes 'a'\''b'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace qast_test
