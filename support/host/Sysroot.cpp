/*
 * Gives a test a throwaway folder and, in the derived class, points QAST_SYSROOT at it. The base
 * constructor makes the folder before the variable is set. On the way out the variable is put back
 * first, then the base destructor removes the folder.
 */
#include "support/host/Sysroot.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qast_test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "qast-test-XXXXXX").string();
  // mkdtemp overwrites the X characters in place, so it needs a writable buffer, which then holds
  // the real path.
  if (mkdtemp(&tmpl[0]) == nullptr) throw std::runtime_error("mkdtemp failed");
  mPath = tmpl;
}

TempDir::~TempDir() {
  // Taking an error_code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(mPath, ec);
}

void TempDir::writeFile(const std::string& relative, const std::string& contents) const {
  std::filesystem::path p = std::filesystem::path(mPath) / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << contents;
}

std::string TempDir::readFile(const std::string& relative) const {
  std::ifstream in(std::filesystem::path(mPath) / relative, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

ScopedSysroot::ScopedSysroot() {
  const char* old = getenv("QAST_SYSROOT");
  if (old) {
    // Tells a variable that was unset from one set to an empty string.
    mHadOld = true;
    mOld = old;
  }
  setenv("QAST_SYSROOT", path().c_str(), 1);
}

ScopedSysroot::~ScopedSysroot() {
  if (mHadOld) {
    setenv("QAST_SYSROOT", mOld.c_str(), 1);
  } else {
    unsetenv("QAST_SYSROOT");
  }
}

}  // namespace qast_test
