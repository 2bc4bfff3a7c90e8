#pragma once
// A rich text editor over the toolkit's rich text widget: plain text and lines like the memo, character attributes
// for the selection and for appended paragraphs, and text search.

#include <pf/ui/stdctrls.h>

#include <memory>
#include <string>

namespace pf::ui {

class RichEdit;

// The editor's lines: reading sees the current plain text, changes replace the text (attributes are lost).
class RichEditLines : public rtl::StringList {
public:
  explicit RichEditLines(RichEdit& edit) : edit_(edit) {}
  void changed() override;

private:
  friend class RichEdit;
  RichEdit& edit_;
  bool syncing_ = false;
};

// Character attributes; a colour of clNone, an empty name or a size of 0 keeps what the text has.
struct TextAttributes {
  Color color = rtl::clNone;
  Color backColor = rtl::clNone;
  std::string name;
  int size = 0;  // points
  FontStyles style = 0;
};

// Options of findText.
enum SearchType : unsigned { stMatchCase = 1, stWholeWord = 2 };
using SearchTypes = unsigned;

class RichEdit : public WinControl {
public:
  explicit RichEdit(rtl::Component* owner);
  ~RichEdit() override;
  std::string className() const override { return "TRichEdit"; }

  // Plain text (lines joined by "\n"); setting it drops every attribute.
  void setText(const std::string& s) override;
  rtl::StringList& lines();
  void clear() { setText(""); }

  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool v);
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool v);
  ScrollStyle scrollBars() const { return scrollBars_; }
  void setScrollBars(ScrollStyle s);
  BorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(BorderStyle b);

  // Selection and caret in characters of the plain text.
  int selStart() const;
  void setSelStart(int v);
  int selLength() const;
  void setSelLength(int v);
  std::string selText() const;
  // Replaces the selection, the inserted text taking the selection's attributes.
  void setSelText(const std::string& s);
  Point caretPos() const;
  void setCaretPos(Point p);
  void selectAll();
  void copyToClipboard();

  // The attributes at the caret (of the selection's start) and applying attributes to the selection.
  TextAttributes selAttributes() const;
  void setSelAttributes(const TextAttributes& a);
  // Appends a paragraph in the given attributes and leaves the caret at the end.
  void addParagraph(const std::string& text, const TextAttributes& a = {});
  // The attributes of the character at a position (0-based, in characters).
  TextAttributes attributesAt(int pos) const;

  // The first position at or after start, within length characters (-1: to the end), where text occurs; -1 when
  // it does not. Without stMatchCase case is ignored; stWholeWord takes only whole words.
  int findText(const std::string& text, int start, int length, SearchTypes options = 0) const;
  // Shows the caret's line.
  void scrollToCaret();

  NotifyEvent onChange;

protected:
  void wndProc(Message& m) override;
  virtual void change();

private:
  friend class RichEditLines;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  RichEditLines lines_;
  bool readOnly_ = false;
  bool wordWrap_ = true;
  ScrollStyle scrollBars_ = ssNone;
  BorderStyle borderStyle_ = bsSingle;
};

}  // namespace pf::ui
