#pragma once
// A fresh folder that serves as the program and data folder for one test, removed afterwards. Header-only:
// the test links pf_os itself.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pf/os/folders.h"

// One made inside another (a test inside a test program's own folder) gives the program the outer folder back when
// it goes, so nothing the program writes "beside itself" afterwards lands beside the test executable.
class TempProgramFolder {
public:
  TempProgramFolder() : outer_(active()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvz-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
    pf::os::setProgramDir(path_);
    pf::os::setDataDir(path_);
    active() = this;
  }
  ~TempProgramFolder() {
    active() = outer_;
    pf::os::setProgramDir(outer_ ? outer_->path_ : std::string());
    pf::os::setDataDir(outer_ ? outer_->path_ : std::string());
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempProgramFolder(const TempProgramFolder&) = delete;
  TempProgramFolder& operator=(const TempProgramFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + name; }
  void write(const std::string& name, const std::string& content) const {
    std::ofstream(path_ + name, std::ios::binary) << content;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

private:
  static TempProgramFolder*& active() {
    static TempProgramFolder* folder = nullptr;
    return folder;
  }
  TempProgramFolder* outer_;
  std::string path_;
};
