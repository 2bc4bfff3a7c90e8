#pragma once
// Hands links and documents to the desktop (xdg-open), always as a single argument.

#include <string>
#include <vector>

namespace pf::os {

class DesktopBridge {
public:
  virtual ~DesktopBridge() = default;

  // Opens a link (or a file) in the default browser; false when nothing could be started. A link
  // beginning with '-' is refused, as the opener would read it as an option.
  virtual bool openUrl(const std::string& url);
  // Opens a document with the program the desktop associates with it; false when nothing started.
  virtual bool openDocument(const std::string& path);
  // The program that opens links in the default browser; empty when there is none.
  virtual std::string defaultBrowserPath();
};

// The bridge in use: the xdg-open one unless a test installed its own.
DesktopBridge& desktop();
// Installs a bridge (not owned; it must outlive its use); nullptr restores the default.
void setDesktop(DesktopBridge* bridge);

// Records every request instead of opening anything; answers with `result`.
class RecordingDesktop : public DesktopBridge {
public:
  enum class Kind { Url, Document };
  struct Call {
    Kind kind;
    std::string target;
  };

  bool openUrl(const std::string& url) override;
  bool openDocument(const std::string& path) override;
  std::string defaultBrowserPath() override { return browserPath; }

  std::vector<Call> calls;
  bool result = true;
  std::string browserPath = "/usr/bin/xdg-open";
};

}  // namespace pf::os
