#ifndef QAST_TESTS_SUPPORT_COMMAND_H
#define QAST_TESTS_SUPPORT_COMMAND_H

// Runs the outside tools of the interop tests through the shell.

#include <string>

namespace qast_test {

// The command's standard output, bytes as they come, in *out; its standard
// error is dropped. False when it could not run or exited with an error.
bool runCommand(const std::string& command, std::string* out);

// True when the tool runs with its version option ("-version" for ffmpeg
// and ffprobe, "--version" for sox).
bool haveTool(const std::string& tool, const std::string& versionOption = "-version");

// The path in single quotes, safe for the shell whatever it holds.
std::string shellQuote(const std::string& path);

}  // namespace qast_test

#endif
