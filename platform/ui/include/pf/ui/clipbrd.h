#pragma once
// The system clipboard (text only).

#include <string>

namespace pf::ui {

class Clipboard {
public:
  std::string asText() const;
  void setAsText(const std::string& s);
  bool hasText() const;
  void clear();
};

// The process's clipboard.
Clipboard& clipboard();

}  // namespace pf::ui
