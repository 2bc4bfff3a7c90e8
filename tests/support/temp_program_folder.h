#pragma once
// A fresh folder that serves as the program and data folder for one test, removed afterwards. Header-only:
// the test links pf_os itself.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pf/os/folders.h"

class TempProgramFolder {
public:
  TempProgramFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvz-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
    pf::os::setProgramDir(path_);
    pf::os::setDataDir(path_);
  }
  ~TempProgramFolder() {
    pf::os::setProgramDir({});
    pf::os::setDataDir({});
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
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
  std::string path_;
};
