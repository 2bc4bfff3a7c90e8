/*
 * Hands URLs and documents to xdg-open, looked up on PATH and started detached. Callers reach it
 * through desktop(), which returns the bridge given to setDesktop or else a built-in one.
 * RecordingDesktop starts nothing: it notes the call and returns a preset result.
 */
#include "pf/os/desktop.h"

#include <unistd.h>

#include <atomic>

#include "pf/os/env.h"
#include "pf/os/process.h"

namespace pf::os {
namespace {

std::atomic<DesktopBridge*> g_installed{nullptr};

std::string findOnPath(const std::string& program) {
  std::string path = getEnv("PATH");
  if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // For "/a:/b" (size 5) start goes 0, 3, 6 and the loop ends. Empty entries, which a shell takes
  // for the current directory, are skipped.
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    start = end + 1;
    if (dir.empty()) continue;
    std::string candidate = (dir.back() == '/' ? dir : dir + "/") + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace

bool DesktopBridge::openUrl(const std::string& url) {
  // A leading '-' would be read as an option by the opener.
  if (url.empty() || url[0] == '-') return false;
  std::string browser = defaultBrowserPath();
  return !browser.empty() && spawnDetached(browser, {url});
}

bool DesktopBridge::openDocument(const std::string& path) {
  if (path.empty()) return false;
  std::string opener = findOnPath("xdg-open");
  // A relative name beginning with '-' would be read as an option.
  return !opener.empty() && spawnDetached(opener, {path[0] == '-' ? "./" + path : path});
}

std::string DesktopBridge::defaultBrowserPath() { return findOnPath("xdg-open"); }

DesktopBridge& desktop() {
  static DesktopBridge standard;
  DesktopBridge* installed = g_installed.load();
  return installed ? *installed : standard;
}

// Only the pointer is kept, so the bridge must outlive its use; null brings the built-in one back.
void setDesktop(DesktopBridge* bridge) { g_installed = bridge; }

bool RecordingDesktop::openUrl(const std::string& url) {
  calls.push_back({Kind::Url, url});
  return result;
}

bool RecordingDesktop::openDocument(const std::string& path) {
  calls.push_back({Kind::Document, path});
  return result;
}

}  // namespace pf::os
