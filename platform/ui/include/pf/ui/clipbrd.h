#pragma once
// The system clipboard: text and pictures.

#include <pf/ui/imaging.h>

#include <string>

namespace pf::ui {

class Clipboard {
public:
  std::string asText() const;
  void setAsText(const std::string& s);
  bool hasText() const;
  void clear();
  // A picture: put on the clipboard, read back (false when there is none).
  void assignBitmap(const Bitmap& b);
  bool hasPicture() const;
  bool getBitmap(Bitmap& out) const;
};

// The process's clipboard.
Clipboard& clipboard();

}  // namespace pf::ui
