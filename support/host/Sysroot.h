#ifndef QAST_SUPPORT_HOST_SYSROOT_H
#define QAST_SUPPORT_HOST_SYSROOT_H

#include <string>

namespace qast_test {

// A temporary folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return mPath; }
  // Writes a file below the folder, creating the folders on the way.
  void writeFile(const std::string& relative, const std::string& contents) const;
  std::string readFile(const std::string& relative) const;

 private:
  std::string mPath;
};

// A temporary folder set as QAST_SYSROOT for as long as the object lives, so
// system paths such as /etc/qast/qast.conf resolve inside it.
class ScopedSysroot : public TempDir {
 public:
  ScopedSysroot();
  ~ScopedSysroot();

 private:
  bool mHadOld = false;
  std::string mOld;
};

}  // namespace qast_test

#endif
