// A fresh folder for one test, removed with everything in it afterwards, and a guard that
// runs a block in another working folder.
#pragma once

#include <filesystem>

namespace kps::tests {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class WorkingDir {
  public:
    explicit WorkingDir(const std::filesystem::path& path);
    ~WorkingDir();
    WorkingDir(const WorkingDir&) = delete;
    WorkingDir& operator=(const WorkingDir&) = delete;

  private:
    std::filesystem::path previous_;
};

}  // namespace kps::tests
