// Labels, text controls, check box, radio group, tree view and list box of the framework.
#include "forms/KalvActives.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "pf/rtl/classinfo.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"
#include "pf/ui/input_delivery.h"

namespace kvz {

using namespace pf::ui;

namespace {
// One measuring canvas for all words, alive while any word lives.
int g_LiveWords = 0;
// Created by MeasureCanvas on first use and released when the last TKalv_Word is destroyed. One
// pixel is enough, because only font metrics and text widths are read from its canvas.
std::unique_ptr<Bitmap> g_MeasureBitmap;

Canvas& MeasureCanvas() {
  if (!g_MeasureBitmap) g_MeasureBitmap = std::make_unique<Bitmap>(1, 1);
  return g_MeasureBitmap->canvas();
}

FontStyles BoldOr(bool v) { return v ? FontStyles(fsBold) : FontStyles(0); }

// Returns s without the characters listed in chars: Strip("12:30", ".:") gives "1230". A NUL byte
// inside s is dropped as well, since strchr also matches the terminator of chars.
std::string Strip(const std::string& s, const char* chars) {
  std::string o;
  for (char c : s)
    if (!std::strchr(chars, c)) o += c;
  return o;
}

// Checks shared by the text controls before they write a recorder line.
bool MayRecord(const Control* c) {
  // A control that is still loading records nothing, nor does one whose owner form is hidden or
  // has no recorder name. An owner that is null or not a Form passes the second test, because the
  // dynamic_cast then yields null.
  if (c->hasState(pf::rtl::csLoading)) return false;
  if (auto* f = dynamic_cast<const Form*>(c->owner()); f && !f->visible()) return false;
  if (!g_Recording) return false;
  return !RecorderFormName(c).empty();
}
}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
// Formatted text

TKalv_Word::TKalv_Word() {
  // The step from 0 to 1 creates the shared canvas, and the destructor's step back to 0 frees it.
  // The counter is a plain int without locking, so words have to be created and destroyed on one
  // thread.
  if (g_LiveWords++ == 0) MeasureCanvas();
}

TKalv_Word::~TKalv_Word() {
  if (--g_LiveWords == 0) g_MeasureBitmap.reset();
}

// Measures Word as it stands now, so Word has to be assigned first, as TKalv_Row::AddWord does.
// Changing Word afterwards leaves Width at the old value until SetFont runs again.
void TKalv_Word::SetFont(const pf::ui::Font& f) {
  FFont.assign(f);
  Canvas& c = MeasureCanvas();
  c.font().assign(FFont);
  FTextMetrics = c.textMetrics();
  // The overhang is added in proportion to the descent: ascent 12, descent 4 and overhang 3 give 4
  // * 3 / 12 = 1 extra pixel. The test on ascent prevents a division by zero.
  Width = c.textWidth(Word) + (FTextMetrics.ascent ? FTextMetrics.descent * FTextMetrics.overhang / FTextMetrics.ascent
                                                   : 0);
}

// Puts the word right behind the earlier ones: PozX takes the row's Width before the new word is
// added to it. In a new row, words of 30 and 20 pixels get PozX 0 and 30, and the row ends up 50
// wide.
void TKalv_Row::AddWord(const std::string& word, const pf::ui::Font& font, bool isShadow, bool isBlinking) {
  auto w = std::make_unique<TKalv_Word>();
  w->Word = word;
  w->SetFont(font);
  // The largest ascent is kept because DrawFormatted derives every word's vertical place from it,
  // which puts words of different sizes on one baseline.
  MaxAscent = std::max(MaxAscent, w->Ascent());
  Height = std::max(Height, w->Height());
  w->PozX = Width;
  w->IsShadow = isShadow;
  w->IsBlinking = isBlinking;
  Width += w->Width;
  FWords.push_back(std::move(w));
}

// An index out of range gives null instead of an error, so a caller may ask for a shortcut column
// that never received a word. The row keeps ownership of the word.
TKalv_Word* TKalv_Row::GetWord(int i) const { return i >= 0 && i < Count() ? FWords[size_t(i)].get() : nullptr; }

// The row's own Width leaves out the overhang of its last word, so it is added here. The text's
// Width only ever grows.
void TKalv_MultiLine::Widen(const TKalv_Row& row) {
  int w = row.Width + (row.Count() ? row.GetWord(row.Count() - 1)->Overhang() : 0);
  Width = std::max(Width, w);
}

// Appends to the last row and makes the first row if there is none. Height grows by the change in
// that row's height only: a row that goes from 13 to 16 pixels adds 3, and a smaller word adds
// nothing.
void TKalv_MultiLine::AddWord(const std::string& word, const pf::ui::Font& font, bool isShadow, bool isBlinking) {
  if (FRows.empty()) FRows.push_back(std::make_unique<TKalv_Row>());
  TKalv_Row& r = *FRows.back();
  int before = r.Height;
  r.AddWord(word, font, isShadow, isBlinking);
  Height += r.Height - before;
  Widen(r);
}

// The new row starts with a word already in it, which gives it a height at once. BuildText passes
// a single space, so an empty line still takes up room.
void TKalv_MultiLine::NewLine(const std::string& word, const pf::ui::Font& font, bool isShadow, bool isBlinking) {
  auto r = std::make_unique<TKalv_Row>();
  r->AddWord(word, font, isShadow, isBlinking);
  Height += r->Height;
  Widen(*r);
  FRows.push_back(std::move(r));
}

void TKalv_MultiLine::AddRow(std::unique_ptr<TKalv_Row> row) {
  Height = std::max(Height, row->Height);
  Widen(*row);
  FRows.push_back(std::move(row));
}

TKalv_Row* TKalv_MultiLine::GetRow(int i) const { return i >= 0 && i < Count() ? FRows[size_t(i)].get() : nullptr; }

// ---------------------------------------------------------------------------------------------------------------------
// Active label

TKalvActiveLabel::TKalvActiveLabel(pf::rtl::Component* owner) : Label(owner) {
  // The default height is meant for a label with its own font; one that follows its parent's font
  // is left alone.
  if (!parentFont()) font().setHeight(-11);
  setAutoSize(false);
  FBlinkingTimer = std::make_unique<Timer>(nullptr);
  // The timer starts switched off, so words marked as blinking stay visible until
  // SetBlinkingEnabled(true) is called. From then on each phase lasts one interval, 400 ms unless
  // changed.
  FBlinkingTimer->setEnabled(false);
  FBlinkingTimer->setInterval(400);
  // The callback captures this. The label owns the timer through a unique_ptr, so the timer does
  // not outlive the label it points to.
  FBlinkingTimer->onTimer = [this](pf::rtl::Component*) { BlinkTick(); };
  FBlinkingColor = color();
}

TKalvActiveLabel::~TKalvActiveLabel() = default;

int TKalvActiveLabel::BlinkingInterval() const { return FBlinkingTimer->interval(); }
void TKalvActiveLabel::SetBlinkingInterval(int ms) { FBlinkingTimer->setInterval(ms); }
bool TKalvActiveLabel::BlinkingEnabled() const { return FBlinkingTimer->enabled(); }
void TKalvActiveLabel::SetBlinkingEnabled(bool v) { FBlinkingTimer->setEnabled(v); }

// Only the flag changes here. Parsing is left to paint, which calls BuildText when no text has
// been built yet.
void TKalvActiveLabel::SetIsFormated(bool v) {
  if (v == FIsFormated) return;
  FIsFormated = v;
  invalidate();
}

// DrawFormatted reads the shadow colour at each paint, so words that are already built need only
// the repaint. BuildText runs here just for formatted text that has not been parsed yet; the
// shadow size and accelerator colour setters follow the same scheme.
void TKalvActiveLabel::SetShadowColor(TColor c) {
  if (c == FShadowColor) return;
  FShadowColor = c;
  if (FIsFormated && !TextIsDraw) BuildText();
  invalidate();
}

void TKalvActiveLabel::SetShadowSize(int v) {
  if (v == FShadowSize) return;
  FShadowSize = v;
  if (FIsFormated && !TextIsDraw) BuildText();
  invalidate();
}

void TKalvActiveLabel::SetAccelColor(TColor c) {
  if (c == FAccelColor) return;
  FAccelColor = c;
  if (FIsFormated && !TextIsDraw) BuildText();
  invalidate();
}

void TKalvActiveLabel::SetIsBold(bool v) {
  FIsBold = v;
  font().setStyle(BoldOr(v));
  invalidate();
}

// Turns the caption into rows of words. Plain characters collect in pending; a code first stores
// them as a word with the font and flags in force, then changes that state for what follows.
// "ab$1cd" gives the word ab in the label's font and cd in bold. The old words die with the old
// FText, so FBlinkingList, which points at them, is emptied first.
void TKalvActiveLabel::BuildText() {
  bool timer = FBlinkingTimer->enabled();
  FBlinkingTimer->setEnabled(false);
  TextIsDraw = true;
  FBlinkingList.clear();
  FText = std::make_unique<TKalv_MultiLine>();
  pf::ui::Font cur;
  cur.assign(font());
  bool shadow = false, blink = false;
  int row = 0;
  // Minus one means that the caption has no shortcut; wndProc and DrawFormatted both rely on it.
  FShortcutLine = FShortcutColumn = -1;
  std::string pending;
  const std::string& s = caption();
  const std::string codes = "\r$%&@^~";
  size_t i = 0, n = s.size();
  auto flush = [&] {
    if (!pending.empty()) {
      FText->AddWord(pending, cur, shadow, blink);
      pending.clear();
    }
  };
  while (i < n) {
    char ch = s[i];
    // The test i + 1 < n lets the cases below read s[i + 1]. A code that is the caption's very
    // last character is therefore kept as ordinary text.
    if (codes.find(ch) != std::string::npos && i + 1 < n) {
      // The space makes sure that a word, and with it a row, exists before NewLine adds the next
      // one. Without it a caption that starts with a line break would put its second line in row 0
      // while the counter already says 1.
      if (ch == '\r' && pending.empty()) pending = " ";
      flush();
      switch (ch) {
        case '\r':
          FText->NewLine(" ", cur, false, false);
          ++row;
          i += 1;
          break;
        case '$': {
          char d = s[i + 1];
          FontStyles st = cur.style();
          // The digits 1 to 4 add to the styles already on, so "$1$2" gives bold italic. Whatever
          // other character follows the dollar sign clears them all, and it is consumed as well.
          if (d == '1') st |= fsBold;
          else if (d == '2') st |= fsItalic;
          else if (d == '3') st |= fsUnderline;
          else if (d == '4') st |= fsStrikeOut;
          else st = 0;
          cur.setStyle(st);
          i += 2;
          break;
        }
        // Shadow, like blinking under '~' below, is a toggle: the first code turns it on and the
        // next one turns it off. Neither is reset by a line break, although the space that opens
        // the new row carries neither.
        case '%':
          shadow = !shadow;
          i += 1;
          break;
        case '&': {
          // The pending text has just been flushed, so the row's word count is the index the next
          // word will get. In "Na&me" that is row 0, column 1, the word "me", whose first letter
          // becomes the shortcut. A later & replaces an earlier one.
          FShortcutLine = row;
          TKalv_Row* r = FText->GetRow(row);
          FShortcutColumn = r ? r->Count() : 0;
          i += 1;
          break;
        }
        case '@': {
          size_t j = i + 1;
          // The number stops growing once it has reached 100000, which keeps it within a long. The
          // second loop still skips the digits left over, so they do not show up as text.
          long v = 0;
          while (j < n && std::isdigit(static_cast<unsigned char>(s[j])) && v < 100000) v = v * 10 + (s[j++] - '0');
          while (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
          auto& names = FrameworkColorNames();
          // A number outside the table leaves the colour as it was. An @ without digits counts as
          // 0 and selects the first entry.
          if (v >= 0 && v <= 204 && size_t(v) < names.size()) cur.setColor(names[size_t(v)].Value);
          i = j;
          break;
        }
        case '^': {
          size_t j = i + 1;
          // Unlike @, a caret without digits changes nothing and only disappears from the text.
          // "^14" sets size 14, and "^0" is ignored.
          if (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) {
            long v = 0;
            while (j < n && std::isdigit(static_cast<unsigned char>(s[j])) && v < 100000) v = v * 10 + (s[j++] - '0');
            while (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            if (v > 0) cur.setSize(int(v));
          }
          i = j;
          break;
        }
        case '~':
          blink = !blink;
          i += 1;
          break;
      }
      continue;
    }
    // A backslash makes the next character plain text, even a code: "\$" shows a dollar sign. As
    // the last character of the caption it is dropped.
    if (ch == '\\') {
      ++i;
      if (i >= n) break;
      ch = s[i];
    }
    pending += ch;
    ++i;
  }
  // Text after the last code has not been stored by any case above, so it becomes the final word
  // here.
  flush();
  FBlinkingTimer->setEnabled(timer);
}

// Blinking words are hidden by painting them in the background's colour. For a transparent label
// that is the colour of its owner; if the owner is not a WinControl, the previous colour stays in
// use.
void TKalvActiveLabel::UpdateBlinkingColor() {
  if (transparent()) {
    auto* o = dynamic_cast<Control*>(owner());
    if (auto* w = dynamic_cast<WinControl*>(o)) FBlinkingColor = w->color();
  } else {
    FBlinkingColor = color();
  }
}

// Draws the words BuildText has made, so FText must exist. Each word gets its final place here:
// XBase from the row's alignment, PozX from its place in the row and PozY from the baseline. The
// timer is paused meanwhile and then put back as it was.
void TKalvActiveLabel::DrawFormatted(Canvas& c, unsigned flags) {
  bool timer = FBlinkingTimer->enabled();
  FBlinkingTimer->setEnabled(false);
  // The label grows to hold its text but is never made smaller here. This has to come before the
  // rows are laid out, because right and centre alignment are computed from width().
  if (height() < FText->Height) setHeight(FText->Height);
  if (width() < FText->Width) setWidth(FText->Width);
  c.brush().setColor(color());
  if (!transparent()) c.fillRect(Rect(0, 0, width(), height()));
  c.brush().setStyle(bsClear);
  // Words carry the colours the text was written with; on this label's background each must still read. A
  // transparent label shows what is painted behind it, which may differ from its parent's flat colour.
  const TColor back = EffectiveBackColor(this);
  // Sampled before any word is drawn, at the right edge and halfway down. A negative result is
  // replaced by back wherever the sample is used.
  const TColor shown = transparent() ? c.pixel(std::max(0, width() - 1), height() / 2) : back;
  int y = 0;
  for (int ri = 0; ri < FText->Count(); ++ri) {
    TKalv_Row* row = FText->GetRow(ri);
    int x0 = alignment() == taRightJustify ? width() - row->Width
             : alignment() == taCenter     ? (width() - row->Width) / 2
                                           : 0;
    for (int wi = 0; wi < row->Count(); ++wi) {
      TKalv_Word* w = row->GetWord(wi);
      // Lines the words up on one baseline: in a row whose MaxAscent is 16, a word with ascent 11
      // starts 5 pixels lower than the tallest one.
      w->PozY = y + row->MaxAscent - w->Ascent();
      w->XBase = x0;
      c.font().assign(w->Font());
      c.font().setColor(ReadableOn(ReadableOn(c.font().color(), back, kMinPaintedTextContrast),
                                   shown < 0 ? back : shown, kMinPaintedTextContrast));
      // Each word starts at its own place: the label's alignment is already in x0, not in the word's drawing.
      auto draw = [&](const std::string& text, int x, int yy) {
        // The rectangle runs to the label's right and bottom edges and is kept at least one pixel
        // wide and high, even for a word that starts beyond them.
        Rect r(x, yy, std::max(width(), x + 1), std::max(height(), yy + 1));
        // DT_NOPREFIX makes an escaped & appear as a character; BuildText has already taken out
        // the ones that mark a shortcut.
        c.drawText(text, r, (flags & ~unsigned(DT_RIGHT | DT_CENTER)) | DT_NOPREFIX);
      };
      bool hidden = w->IsBlinking && FBlinkHidden;
      // The shadow is drawn first so that the word itself covers it. In the hidden phase it takes
      // the blinking colour too, otherwise it would stay visible without its word.
      if (w->IsShadow) {
        TColor keep = c.font().color();
        c.font().setColor(hidden ? FBlinkingColor : FShadowColor);
        draw(w->Word, w->XBase + w->PozX + FShadowSize, w->PozY + FShadowSize);
        c.font().setColor(keep);
      }
      if (hidden) c.font().setColor(FBlinkingColor);
      draw(w->Word, w->XBase + w->PozX, w->PozY);
      // The shortcut letter is drawn a second time, over the finished word, in the accelerator
      // colour and underlined. It starts at the same place as the word, so it covers the letter
      // already there.
      if (showAccelChar() && ri == FShortcutLine && wi == FShortcutColumn && !w->Word.empty()) {
        c.font().setColor(ReadableOn(ReadableOn(FAccelColor, back, kMinPaintedTextContrast), shown < 0 ? back : shown,
                                     kMinPaintedTextContrast));
        c.font().setStyle(c.font().style() | fsUnderline);
        draw(w->Word.substr(0, 1), w->XBase + w->PozX, w->PozY);
      }
      // The list is filled while painting, each word once. BlinkTick asks for repaints only when
      // it is not empty, so a text without blinking words is not redrawn on every tick.
      if (w->IsBlinking && std::find(FBlinkingList.begin(), FBlinkingList.end(), w) == FBlinkingList.end())
        FBlinkingList.push_back(w);
    }
    y += row->Height;
  }
  FCalculatedHeight = y;
  FBlinkingTimer->setEnabled(timer);
}

void TKalvActiveLabel::paint() {
  if (!FIsFormated) {
    Label::paint();
    return;
  }
  Canvas& c = canvas();
  c.brush().setStyle(bsClear);
  // Parsing happens at the first formatted paint only. Later changes of caption or font reach the
  // words through Rebuild.
  if (!TextIsDraw) BuildText();
  UpdateBlinkingColor();
  unsigned al = alignment() == taRightJustify ? DT_RIGHT : alignment() == taCenter ? DT_CENTER : DT_LEFT;
  DrawFormatted(c, DT_SINGLELINE | DT_EXPANDTABS | al);
}

// Does nothing before the text has been built. FBlinkHidden takes the present state and the state
// is then flipped, so successive ticks alternate between hidden and shown. FBlockTimer turns away
// a tick that arrives inside another one.
void TKalvActiveLabel::BlinkTick() {
  if (!TextIsDraw || FBlockTimer) return;
  FBlockTimer = true;
  // The blinking words are redrawn at the next paint in the phase's colour: hidden in BlinkingColor, else their own.
  if (!FBlinkingList.empty()) {
    FBlinkHidden = FBlinkingState;
    invalidate();
  }
  FBlinkingState = !FBlinkingState;
  FBlockTimer = false;
}

// Words carry their own fonts and measured widths, so a new caption or label font means parsing
// and measuring again, not just a repaint.
void TKalvActiveLabel::Rebuild() {
  if (FIsFormated) BuildText();
  invalidate();
}

void TKalvActiveLabel::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  if (TranslationPress(this, b)) return;
  Label::mouseDown(b, s, x, y);
}

void TKalvActiveLabel::click() {
  // A click handler may destroy the label. The watch is asked before focusControl() is read,
  // because no member may be touched after that.
  ControlWatch self(this);
  Label::click();
  if (!self.alive()) return;
  if (focusControl() && focusControl()->canFocus()) focusControl()->setFocus();
}

void TKalvActiveLabel::wndProc(Message& m) {
  switch (m.msg) {
    case CM_TEXTCHANGED:
      Label::wndProc(m);
      Rebuild();
      if (parent() && isPanel(parent())) parent()->invalidate();
      return;
    case CM_FONTCHANGED:
      Label::wndProc(m);
      Rebuild();
      return;
    case CM_DIALOGCHAR: {
      // First the accelerator of the plain caption is tried, then below the letter BuildText found
      // behind &. Either way click() passes the focus to the linked control, and result 1 reports
      // the key as handled.
      if (focusControl() && enabled() && showAccelChar() && isAccel(char32_t(m.wParam), caption()) &&
          focusControl()->canFocus()) {
        click();
        m.result = 1;
        return;
      }
      // For "Na&me" the letter is m, and upper and lower case both match. Only the low byte of the
      // key takes part in the comparison. Without a shortcut FShortcutLine is -1 and the block is
      // skipped.
      if (FIsFormated && focusControl() && enabled() && FShortcutLine >= 0 && FText) {
        TKalv_Row* r = FText->GetRow(FShortcutLine);
        TKalv_Word* w = r ? r->GetWord(FShortcutColumn) : nullptr;
        if (w && !w->Word.empty() &&
            std::toupper(static_cast<unsigned char>(w->Word[0])) == std::toupper(int(m.wParam) & 0xFF) &&
            focusControl()->canFocus()) {
          click();
          m.result = 1;
          return;
        }
      }
      break;
    }
    default:
      break;
  }
  Label::wndProc(m);
}

// ---------------------------------------------------------------------------------------------------------------------
// Marked-up info label

namespace {
// Indexed by the number after @ in Parse, which accepts 0 to 36. The length of the table and that
// limit have to change together.
const TColor FmtLabelColors[37] = {
    0x000000,   0x000080,   0x008000,   0x008080,   0x800000,   0x800080,   0x808000,   0x808080,
    0xC0C0C0,   0x0000FF,   0x00FF00,   0x00FFFF,   0xFF0000,   0xFF00FF,   0xFFFF00,   0xFFFFFF,
    TColor(0xFF000000), TColor(0xFF000001), TColor(0xFF000002), TColor(0xFF000003), TColor(0xFF000004),
    TColor(0xFF000005), TColor(0xFF000006), TColor(0xFF000007), TColor(0xFF000008), TColor(0xFF000009),
    TColor(0xFF00000A), TColor(0xFF00000B), TColor(0xFF00000C), TColor(0xFF00000D), TColor(0xFF00000E),
    TColor(0xFF00000F), TColor(0xFF000010), TColor(0xFF000011), TColor(0xFF000012), TColor(0xFF000013),
    TColor(0xFF000014)};
}

TKalvFmtLabel::TKalvFmtLabel(pf::rtl::Component* owner) : Label(owner) {
  if (!parentFont()) font().setHeight(-11);
  setAutoSize(false);
}

void TKalvFmtLabel::SetKAlign(TKalvAlign a) {
  if (a == FAlign) return;
  FAlign = a;
  invalidate();
}

void TKalvFmtLabel::SetShadowColor(TColor c) {
  if (c == FShadowColor) return;
  FShadowColor = c;
  invalidate();
}

// Splits the text into rows of runs, each with its own font and shadow flag. A row always gets one
// run at once, so rows.back().back() is valid throughout and an empty line still has a font to
// measure. Style, size, colour and shadow carry over a line break. "a$2b" gives the run a in the
// base font and b in bold.
TKalvFmtLabel::Rows TKalvFmtLabel::Parse(const std::string& s, const pf::ui::Font& base) {
  Rows rows;
  pf::ui::Font cur;
  cur.assign(base);
  bool shadow = false;
  auto newRun = [&] {
    Run r;
    r.Font.assign(cur);
    r.Shadow = shadow;
    rows.back().push_back(std::move(r));
  };
  rows.emplace_back();
  newRun();
  size_t i = 0, n = s.size();
  // The codes differ from those of TKalvActiveLabel: here & sets the font size, and there is no
  // code for blinking or a shortcut letter.
  auto isCode = [](char c) { return c == '$' || c == '%' || c == '&' || c == '@'; };
  while (i < n) {
    char ch = s[i];
    if (ch == '\r') {
      rows.emplace_back();
      newRun();
      ++i;
      continue;
    }
    // The backslash escapes only the four codes. Before any other character, or at the end, it is
    // ordinary text, so "C:\dir" is shown unchanged.
    if (ch == '\\') {
      if (i + 1 < n && isCode(s[i + 1])) {
        rows.back().back().Text += s[i + 1];
        i += 2;
      } else {
        rows.back().back().Text += '\\';
        ++i;
      }
      continue;
    }
    if (!isCode(ch)) {
      rows.back().back().Text += ch;
      ++i;
      continue;
    }
    ++i;
    bool effect = false;
    if (ch == '%') {
      shadow = !shadow;
      effect = true;
    } else {
      size_t j = i;
      unsigned long v = 0;
      while (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) {
        // The value stops growing at a million, so a long string of digits cannot overflow it; the
        // digits are still consumed.
        if (v < 1000000) v = v * 10 + unsigned(s[j] - '0');
        ++j;
      }
      // A $, & or @ without a number behind it vanishes from the text and changes nothing.
      bool digits = j > i;
      i = j;
      if (digits) {
        // Only the low 16 bits count, so $65537 acts like $1.
        unsigned num = unsigned(v) & 0xFFFF;
        if (ch == '$') {
          // Here 1 is italic and 2 is bold, while TKalvActiveLabel has them the other way round.
          // Higher numbers keep the current style.
          static const FontStyles st[4] = {0, fsItalic, fsBold, fsBold | fsItalic};
          if (num <= 3) cur.setStyle(st[num]);
          effect = true;
        } else if (ch == '&') {
          if (num > 0) cur.setSize(int(num));
          effect = true;
        } else if (ch == '@') {
          // Numbers beyond the 37-entry table change nothing.
          if (num < 37) {
            cur.setColor(FmtLabelColors[num]);
            effect = true;
          }
        }
      }
    }
    if (effect) {
      Run& last = rows.back().back();
      // A run that has no text yet takes over the new state, so codes in a row leave no empty runs
      // behind: "$2&12x" ends as a single run x, bold and of size 12.
      if (!last.Text.empty()) newRun();
      else {
        last.Font.assign(cur);
        last.Shadow = shadow;
      }
    }
  }
  return rows;
}

void TKalvFmtLabel::SetElide(bool v) {
  if (v == FElide) return;
  FElide = v;
  invalidate();
}

void TKalvFmtLabel::paint() {
  // FAcces is false while paint fills the background or changes the label's own bounds. A paint
  // triggered by those steps returns here instead of starting the layout again.
  if (!FAcces) return;
  Canvas& c = canvas();
  if (!transparent()) {
    FAcces = false;
    c.brush().setColor(color());
    c.fillRect(clientRect());
    FAcces = true;
  }
  if (caption().empty()) return;
  c.font().assign(font());
  c.brush().setStyle(bsClear);
  Rows rows = Parse(caption(), font());
  struct M {
    int width = 0, ascent = 0, height = 0;
  };
  std::vector<M> ms;
  int needH = 0, sumW = 0, maxW = 0;
  for (auto& row : rows) {
    M m;
    for (auto& run : row) {
      c.font().assign(run.Font);
      m.width += c.textWidth(run.Text);
      TextMetrics tm = c.textMetrics();
      m.ascent = std::max(m.ascent, tm.ascent);
      m.height = std::max(m.height, tm.height);
    }
    ms.push_back(m);
    needH += m.height;
    sumW += m.width;
    maxW = std::max(maxW, m.width);
  }
  int needW = alignment() == taCenter ? maxW : sumW;
  FAcces = false;
  if (needH > height()) setHeight(needH);
  if (needW > width() && !FElide) setWidth(needW);
  // The position is set after the size, because the bottom, right and centre cases depend on the
  // final height and width. With Elide on, the label keeps its place and its width.
  if (WinControl* p = parent(); p && !FElide) {
    int W = p->clientWidth(), H = p->clientHeight();
    switch (FAlign) {
      case alMTop: setTop(1); break;
      case alMBottom: setTop(H - height() - 1); break;
      case alMLeft: setLeft(1); break;
      case alMRight: setLeft(W - width() - 2); break;
      case alMCenter: setBounds((p->width() - width()) / 2, (H - height()) / 2, width(), height()); break;
      default: break;
    }
  }
  FAcces = true;
  int top = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    const M& m = ms[r];
    int x = alignment() == taRightJustify ? width() - m.width : alignment() == taCenter ? (width() - m.width) / 2 : 0;
    // Only a row wider than the label is shortened. It then starts at the left edge whatever the
    // alignment, since a centred or right-aligned start would be negative.
    const bool cut = FElide && m.width > width();
    if (cut) x = 0;
    for (auto& run : rows[r]) {
      c.font().assign(run.Font);
      TextMetrics tm = c.textMetrics();
      // Runs of different sizes share a baseline: with a row ascent of 16, a run with ascent 11 is
      // drawn 5 pixels lower.
      int y = top + m.ascent - tm.ascent;
      if (cut && x + c.textWidth(run.Text) > width()) {
        // The rest of the line does not fit: as much of this run as leaves room for the ellipsis.
        std::string t = run.Text;
        const std::string dots = "...";
        // Each round removes one whole UTF-8 character: first the continuation bytes, whose top
        // bits are 10, then the lead byte. This way no character is cut in half. If no text fits
        // beside the dots, t ends up empty and the dots are drawn alone.
        while (!t.empty() && x + c.textWidth(t + dots) > width()) {
          while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
          if (!t.empty()) t.pop_back();
        }
        c.textOut(x, y, t + dots);
        // The remaining runs of this row are left out, as they would lie behind the ellipsis.
        break;
      }
      if (run.Shadow) {
        TColor keep = c.font().color();
        c.font().setColor(FShadowColor);
        c.textOut(x + 1, y + 1, run.Text);
        c.font().setColor(keep);
      }
      c.textOut(x, y, run.Text);
      x += c.textWidth(run.Text);
    }
    top += m.ascent;
  }
}

// ---------------------------------------------------------------------------------------------------------------------
// Edit, memo and combo

const char* const RecorderPasswordMask = "********";

// Moves the free notification from the old label to the new one, so that notification() can clear
// FLabel when the label is destroyed before the field. Passing null only unlinks.
void TKalvLabelLink::LinkLabel(WinControl* self, TKalvActiveLabel* l) {
  if (FLabel) FLabel->removeFreeNotification(self);
  FLabel = l;
  if (l) {
    l->freeNotification(self);
    l->setFocusControl(self);
  }
}

void TKalvLabelLink::LabelFocusIn(bool addBold) {
  if (!FLabel) return;
  // The label's look is saved before it is changed. FSaved tells LabelFocusOut that there is
  // something to put back, so a focus-out without a matching focus-in leaves the label alone.
  FOldColor = FLabel->font().color();
  FOldStyle = FLabel->font().style();
  FSaved = true;
  // The focus colour (white) on a light form would hide the label: there it takes the form's contrast colour.
  const TColor back = ColorToRGB(FLabel->transparent() && FLabel->parent() ? FLabel->parent()->color() : FLabel->color());
  FLabel->font().setColor(GetContrastRatio(ColorToRGB(LabelColor), back) >= 3 ? LabelColor : GetTextColorFor(back));
  if (addBold) FLabel->font().setStyle(FOldStyle | fsBold);
}

void TKalvLabelLink::LabelFocusOut() {
  if (!FLabel || !FSaved) return;
  FLabel->font().setColor(FOldColor);
  FLabel->font().setStyle(FOldStyle);
  FSaved = false;
}

// Called for each component the control hears is being removed, so the pointer is compared before
// the link is cleared.
void TKalvLabelLink::LabelFreed(pf::rtl::Component* c) {
  if (c == FLabel) FLabel = nullptr;
}

// The hook is a static inside the function and is built at the first call, so another unit can
// install its keyboard even during static initialisation.
TFieldTouchKeys& FieldTouchKeysHook() {
  static TFieldTouchKeys hook;
  return hook;
}

namespace {
// The tint a memo or combo wears while the on-screen keyboard edits it.
constexpr TColor kTouchTint = 0x80C27C;

int OpenFieldTouchKeys(Control* target, bool password, bool numeric, std::string& text) {
  const TFieldTouchKeys& hook = FieldTouchKeysHook();
  // With no keyboard installed the answer is 0 and text stays as it was.
  return hook ? hook(target, password, numeric, text) : 0;
}

// The keyboard over a memo or a combo: the control wears the touch tint while it is open; the keyboard's answer
// is not used, it edits the control in place.
void TouchEditInPlace(Control* target) {
  const TColor old = target->color();
  target->setColor(kTouchTint);
  std::string text = target->text();
  try {
    OpenFieldTouchKeys(target, false, false, text);
  } catch (...) {
    // The colour is put back on the error path as well, and the exception goes on to the caller.
    target->setColor(old);
    throw;
  }
  target->setColor(old);
}
}  // namespace

TKalvActiveEdit::TKalvActiveEdit(pf::rtl::Component* owner) : MaskEdit(owner) {
  if (!parentFont()) font().setHeight(-11);
  setBorderStyle(bsSingle);
  AttachModernCorners(this, -1, false, mcAll, true);
}

void TKalvActiveEdit::SetIsBold(bool v) {
  FIsBold = v;
  font().setStyle(BoldOr(v));
  invalidate();
}

std::string TKalvActiveEdit::RecorderValue() const {
  // A password never reaches the script in clear: the line keeps its shape with a fixed mask.
  if (passwordChar() != 0) return RecorderPasswordMask;
  std::string mask = editMask();
  // Slashes become dots so that masks written as 99/99/9999 and 99.99.9999 pass the same test,
  // which looks at the beginning of the mask only. The value is then recorded without dots and
  // colons: 12.34.5678 becomes 12345678.
  std::replace(mask.begin(), mask.end(), '/', '.');
  if (mask.rfind("99.99.9999", 0) == 0) return Strip(text(), ".:");
  return text();
}

void TKalvActiveEdit::AddWiz() {
  if (!MayRecord(this)) return;
  // The line is identified by the caption of the linked label; a field without a label uses its
  // hint.
  std::string third = FLabel ? FLabel->caption() : hint();
  RecorderAddLine(this, RecorderValue(), RecorderLabel(third));
}

void TKalvActiveEdit::loaded() {
  MaskEdit::loaded();
  // Only fonts of size 8 are enlarged; a form that set another size keeps it.
  if (g_BigFonts && font().size() == 8) font().setSize(g_BigFontSize);
}

void TKalvActiveEdit::createWnd() {
  MaskEdit::createWnd();
  // A disabled edit keeps the enabled look in the dark theme.
  SendEnableForDarkTheme(handle());
}

void TKalvActiveEdit::setEnabled(bool v) {
  MaskEdit::setEnabled(v);
  // Before the window exists there is nothing to send the message to; createWnd does it once the
  // handle is there.
  if (handleAllocated()) SendEnableForDarkTheme(handle());
}

void TKalvActiveEdit::click() {
  if (g_TouchMode && !readOnly() && enabled() && !isAlphaKeyEditor) {
    const TColor oldColor = color();
    // The text from before the keyboard opened is kept, because any answer other than mrOk puts it
    // back. The colour is restored on every way out, including an exception from the hook.
    const std::string oldText = text();
    std::string typed = oldText;
    int answer = 0;
    try {
      answer = OpenFieldTouchKeys(this, passwordChar() != 0, Numeric, typed);
    } catch (...) {
      setColor(oldColor);
      throw;
    }
    // A confirmed keyboard is the user's Enter: the form moves on as it does for a typed one.
    if (answer == mrOk) sendKeyMessage(*this, WM_CHAR, 13);
    else setText(oldText);
    setColor(oldColor);
    if (canFocus()) setFocus();
  }
  MaskEdit::click();
}

void TKalvActiveEdit::InitDesigning() {
  setComponentState(pf::rtl::csDesigning);
  for (Control* c : controlList()) c->setComponentState(pf::rtl::csDesigning);
}

void TKalvActiveEdit::doEnter() {
  MaskEdit::doEnter();
  LabelFocusIn(false);
}

void TKalvActiveEdit::doExit() {
  MaskEdit::doExit();
  // The line is written on leaving the field, so the script gets the final value once and not
  // every keystroke.
  AddWiz();
  LabelFocusOut();
}

void TKalvActiveEdit::notification(pf::rtl::Component* c, pf::rtl::Operation op) {
  MaskEdit::notification(c, op);
  // Counterpart of freeNotification in LinkLabel. Without it FLabel would point at a destroyed
  // label, and the next focus change or recorder line would use it.
  if (op == pf::rtl::opRemove) LabelFreed(c);
}

TKalvActiveMemo::TKalvActiveMemo(pf::rtl::Component* owner) : Memo(owner) {
  if (!parentFont()) font().setHeight(-11);
  setBorderStyle(bsNone);
  AttachModernCorners(this, -1, false, mcAll, true);
}

void TKalvActiveMemo::SetCaption(const std::string& s) {
  FCaption = s;
  setText(s);
}

// Turns the memo into a plain read-only text block. The corner hooks are components owned by the
// memo, and they are deleted while walking a copy of the component list, because each deletion may
// change the original list.
void TKalvActiveMemo::SetLabelLook() {
  setReadOnly(true);
  setAlignment(taLeftJustify);
  setCtl3D(false);
  setBorderStyle(bsNone);
  setScrollBars(ssNone);
  // The memo's rounded frame and field face are what tell a field from a label.
  for (pf::rtl::Component* k : std::vector<pf::rtl::Component*>(componentList()))
    if (auto* h = dynamic_cast<TModernCornerHook*>(k)) delete h;
  invalidate();
}

void TKalvActiveMemo::SetIsBold(bool v) {
  FIsBold = v;
  font().setStyle(BoldOr(v));
  invalidate();
}

void TKalvActiveMemo::AddWiz() {
  // FaraAddWiz switches recording off for this one memo, whatever the recorder's own state.
  if (FaraAddWiz || !MayRecord(this)) return;
  RecorderAddLine(this, text(), RecorderLabel(FLabel ? FLabel->caption() : hint()));
}

void TKalvActiveMemo::loaded() {
  Memo::loaded();
  // The enlarged size is fixed at 9 here, while TKalvActiveEdit takes g_BigFontSize.
  if (g_BigFonts && font().size() == 8) font().setSize(9);
}

void TKalvActiveMemo::click() {
  if (g_TouchMode && !readOnly() && enabled()) TouchEditInPlace(this);
  Memo::click();
}

void TKalvActiveMemo::doEnter() {
  Memo::doEnter();
  LabelFocusIn(false);
}

void TKalvActiveMemo::doExit() {
  Memo::doExit();
  LabelFocusOut();
  AddWiz();
}

void TKalvActiveMemo::notification(pf::rtl::Component* c, pf::rtl::Operation op) {
  Memo::notification(c, op);
  if (op == pf::rtl::opRemove) LabelFreed(c);
}

TKalvActiveCombo::TKalvActiveCombo(pf::rtl::Component* owner) : ComboBox(owner) {
  if (!parentFont()) font().setHeight(-11);
  setCtl3D(false);
  AttachModernCorners(this, -1, false, mcAll, true);
}

void TKalvActiveCombo::SetIsBold(bool v) {
  FIsBold = v;
  font().setStyle(BoldOr(v));
  invalidate();
}

void TKalvActiveCombo::AddWiz() {
  if (!MayRecord(this)) return;
  // The script gets the item's index as the value. For the csDropDown style the text stays empty,
  // so what was typed there is not recorded.
  RecorderAddLine(this, std::to_string(itemIndex()), style() == csDropDown ? std::string() : text());
}

void TKalvActiveCombo::keyDown(int& key, ShiftState shift) {
  // The keys that open the list do nothing where it must stay shut.
  if (SkipDrop && (key == VK_F4 || (key == VK_SPACE && style() == csDropDownList) ||
                   ((shift & ssAlt) && (key == VK_DOWN || key == VK_UP)))) {
    // Setting the key to zero swallows it. The base class is not called at all, so its handling of
    // the key cannot open the list.
    key = 0;
    return;
  }
  // Read before the base class sees the key, because Esc may close the list in there and the
  // answer would then be lost.
  bool wasOpen = droppedDown();
  ComboBox::keyDown(key, shift);
  if (!inputGoesOn()) return;
  // True only right after an Esc that met an open list, and any other key clears it again.
  // keyPress applies the same rule to character 27.
  FWasDroppedDown = key == VK_ESCAPE && wasOpen;
}

void TKalvActiveCombo::keyPress(char32_t& ch) {
  bool open = droppedDown();
  ComboBox::keyPress(ch);
  if (!inputGoesOn()) return;
  FWasDroppedDown = ch == 27 && open;
}

void TKalvActiveCombo::click() {
  if (!g_DesignMode) ComboBox::click();
}

void TKalvActiveCombo::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  if (TranslationPress(this, b)) return;
  // In touch mode the press goes to the on-screen keyboard and never reaches the combo box itself.
  if (g_TouchMode && enabled()) {
    DoTouchScreen();
    return;
  }
  ComboBox::mouseDown(b, s, x, y);
}

void TKalvActiveCombo::DoTouchScreen() {
  if (g_TouchMode && enabled()) TouchEditInPlace(this);
}

void TKalvActiveCombo::dropDown() {
  if (!SkipDrop) ComboBox::dropDown();
}

void TKalvActiveCombo::loaded() {
  ComboBox::loaded();
  // Repeated after loading, since the stored properties may have undone what the constructor set.
  // The style, too, is only certain at this point, which is why the corners of a csSimple combo
  // are attached here.
  setCtl3D(false);
  if (style() == csSimple) AttachComboCorners(this);
  if (g_BigFonts && font().size() == 8) font().setSize(9);
}

void TKalvActiveCombo::doEnter() {
  ComboBox::doEnter();
  LabelFocusIn(false);
}

void TKalvActiveCombo::doExit() {
  ComboBox::doExit();
  LabelFocusOut();
  AddWiz();
}

void TKalvActiveCombo::notification(pf::rtl::Component* c, pf::rtl::Operation op) {
  ComboBox::notification(c, op);
  if (op == pf::rtl::opRemove) LabelFreed(c);
}

// ---------------------------------------------------------------------------------------------------------------------
// Check box

TColor DisabledCaptionColor(TColor back, TColor fontColor, TColor disableColor) {
  // Only the dark theme with the modern look mixes the caption with the real background. Otherwise
  // the caller's colour comes back unchanged.
  if (ThemeMode == tmDark && IsModernLook()) return MixColorsPct(back, fontColor, 55);
  return disableColor;
}

namespace {
// The radio's accelerator is white; on a light form white is invisible, so it takes the form's contrast colour.
TColor AccelColorOn(TColor back) {
  return GetContrastRatio(clWhite, back) >= 3 ? TColor(clWhite) : GetTextColorFor(back);
}

// Box, caption and accelerator of a check or radio box on a canvas.
void PaintCheckLike(ButtonControl& b, Canvas& c, TColor back, Alignment al, int boxW, int boxH, int mark, bool circular,
                    TColor fill, TColor edge, TColor markColor, TColor& disableColor, TColor accel) {
  // With taRightJustify the caption stands to the right of the box, so the box keeps the left
  // edge. In the other case the box moves to the right edge and the caption gets the space before
  // it.
  Rect box(0, 0, boxW, boxH);
  Rect text = b.clientRect();
  if (al == taRightJustify) text.left += boxW;
  else {
    text.right -= boxW;
    box = box.offset(b.width() - boxW, 0);
  }
  c.font().assign(b.font());
  // Whichever is lower, box or text line, is centred on the other. A box of 16 and text of 12 move
  // the text down by 2; a box of 13 and text of 17 move the box down by 2.
  int d = boxH - c.textHeight("Wg");
  if (d > 0) text = text.offset(0, d / 2);
  else box = box.offset(0, (-d) / 2);
  // The mark needs a square, so the shorter side counts: a cell of 18 x 16 gives a square of 16
  // that starts at x 1, and the inflate takes one pixel off each side, leaving 14.
  int S = std::min(box.width(), boxH);
  Rect sq = Rect::fromBounds(box.left + (box.width() - S) / 2, box.top + (box.height() - S) / 2, S, S).inflate(-1, -1);
  SmoothCheckMark(c, sq, fill, edge, back, circular ? 0 : 3, mark, markColor, circular);
  TColor captionColor = b.font().color();
  if (!b.enabled()) {
    // Minus one means not computed yet. The result goes back through the reference into the
    // control's own field, so later paints reuse it.
    if (disableColor == -1) disableColor = DarkenColor(b.color(), 3);
    captionColor = DisabledCaptionColor(back, b.font().color(), disableColor);
    accel = pf::rtl::clGrayText;
  } else {
    accel = ReadableOn(accel, back, kMinPaintedTextContrast);  // the letter is text
  }
  c.font().setColor(captionColor);
  // The underlined caption is what shows the focus; no focus rectangle is drawn here.
  if (b.enabled() && b.focused()) c.font().setStyle(c.font().style() | fsUnderline);
  c.brush().setStyle(bsClear);
  DrawAccelText(c, b.caption(), text, al == taLeftJustify && circular ? unsigned(DT_RIGHT) : 0u, accel);
}
}  // namespace

TKalvCustomCheckBox::TKalvCustomCheckBox(pf::rtl::Component* owner) : ButtonControl(owner) {
  setBounds(0, 0, 97, 18);
  setTabStop(true);
  setControlStyle((controlStyle() & ~csDoubleClicks) | csClickEvents | csSetCaption);
  if (!parentFont()) font().setHeight(-11);
}

// A change made by code raises the click event from here. click() sets FDoNotGenerateOnClick
// around its Toggle and raises the event itself, so the user's click does not raise it twice.
void TKalvCustomCheckBox::SetState(CheckBoxState s) {
  if (s == FState) return;
  FState = s;
  invalidate();
  if (!FDoNotGenerateOnClick) Control::click();
}

void TKalvCustomCheckBox::SetAlignment(pf::ui::Alignment a) {
  if (a == FAlignment) return;
  FAlignment = a;
  invalidate();
}

void TKalvCustomCheckBox::SetTransparent(bool v) {
  if (v == FTransparent) return;
  FTransparent = v;
  invalidate();
}

void TKalvCustomCheckBox::SetIsBold(bool v) {
  FIsBold = v;
  font().setStyle(BoldOr(v));
  invalidate();
}

void TKalvCustomCheckBox::Toggle() {
  // Unchecked goes to grayed if that is allowed, else straight to checked; grayed goes to checked,
  // and checked to unchecked. OnChanging can refuse the step by clearing allow. The recorder then
  // notes whichever state is in force.
  CheckBoxState next = FState == cbUnchecked ? (FAllowGrayed ? cbGrayed : cbChecked)
                       : FState == cbChecked ? cbUnchecked
                                             : cbChecked;
  bool allow = true;
  if (OnChanging) OnChanging(this, FState, next, allow);
  if (allow) SetState(next);
  AddWiz();
}

void TKalvCustomCheckBox::AddWiz() {
  if (!MayRecord(this)) return;
  RecorderAddLine(this, Checked() ? "True" : "False", RecorderLabel(caption()));
}

// The state is settled first, then AfterChange and finally the click event run, so both handlers
// read the new state. They are called even if OnChanging refused the change.
void TKalvCustomCheckBox::click() {
  FDoNotGenerateOnClick = true;
  Toggle();
  FDoNotGenerateOnClick = false;
  if (AfterChange) AfterChange(this);
  Control::click();
}

void TKalvCustomCheckBox::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  if (TranslationPress(this, b)) return;
  ButtonControl::mouseDown(b, s, x, y);
}

void TKalvCustomCheckBox::loaded() {
  ButtonControl::loaded();
  if (height() < 16) setHeight(16);
  if (g_BigFonts && font().size() == 8) font().setSize(9);
}

void TKalvCustomCheckBox::wndProc(Message& m) {
  // When DesignBefore returns true the message has been dealt with and nothing else may run. The
  // size messages below also pass through DesignAfter once the base class is done.
  if (DesignBefore(this, m)) return;
  if (m.msg == WM_SIZE || m.msg == WM_WINDOWPOSCHANGED) {
    ButtonControl::wndProc(m);
    DesignAfter(this, m);
    return;
  }
  if (m.msg == CM_DIALOGCHAR && enabled() && isAccel(char32_t(m.wParam), caption()) && canFocus()) {
    setFocus();
    // The box toggles only if the focus really arrived, as the control being left may hold on to
    // it. Toggle is called directly here, so the click event comes from SetState, and only if the
    // state changes.
    if (focused()) Toggle();
    m.result = 1;
    return;
  }
  ButtonControl::wndProc(m);
}

void TKalvCustomCheckBox::paint() {
  Canvas& c = canvas();
  if (FTransparent) PaintParentBackground(this, c, color());
  else {
    c.brush().setColor(color());
    c.fillRect(clientRect());
  }
  // The library's check glyph is 54 x 16: three frames of 18 x 16.
  const int W3 = 18, H = 16;
  TColor back = color();
  // On a transparent box the colours are blended against what is actually painted behind it, read
  // from one pixel in the corner of the box's area. clNone means there was no pixel to read, and
  // color() is used instead.
  if (FTransparent) {
    int bx = FAlignment == taLeftJustify ? width() - W3 : 0;
    TColor p = c.pixel(bx, 0);
    if (p != clNone) back = p;
  }
  back = ColorToRGB(back);
  TColor fore = enabled() ? font().color() : MixColorsPct(back, font().color(), 35);
  TColor fill, edge;
  // Mark 0 draws an empty box, 1 the checked and 2 the grayed state; the radio button passes 3 for
  // its dot.
  int mark;
  if (FState == cbUnchecked) fill = MixColorsPct(back, fore, 5), edge = MixColorsPct(back, fore, 55), mark = 0;
  else if (FState == cbGrayed) fill = edge = MixColorsPct(back, fore, 45), mark = 2;
  else fill = edge = MixColorsPct(back, fore, 85), mark = 1;
  PaintCheckLike(*this, c, back, FAlignment, W3, H, mark, false, fill, edge, back, FDisableColor, pf::rtl::clRed);
}

// ---------------------------------------------------------------------------------------------------------------------
// Radio buttons

TKalvRadioButton::TKalvRadioButton(pf::rtl::Component* owner) : ButtonControl(owner) {
  if (!parentFont()) font().setHeight(-11);
  setBounds(0, 0, 113, 17);
  setTabStop(false);
  setControlStyle((controlStyle() & ~csDoubleClicks) | csClickEvents);
}

// Checking one button unchecks the other radio buttons of the same parent. Those inner calls pass
// false, so they do not loop any further. The tab stop moves along with the check. No click event
// is raised here; that is left to ChooseByUser.
void TKalvRadioButton::SetChecked(bool v) {
  if (v == FChecked) return;
  FChecked = v;
  setTabStop(v);
  invalidate();
  if (v && parent())
    for (Control* c : std::vector<Control*>(parent()->controlList()))
      if (auto* r = dynamic_cast<TKalvRadioButton*>(c); r && r != this) r->SetChecked(false);
}

void TKalvRadioButton::SetAlignment(pf::ui::Alignment a) {
  if (a == FAlignment) return;
  FAlignment = a;
  invalidate();
}

void TKalvRadioButton::click() { ChooseByUser(false); }

// The way a user's choice takes, by mouse or arrow key. UserClickAllowed is asked first, and a
// refusal changes neither focus nor check. SetChecked comes before the click event, so a handler
// such as the group's ButtonClick finds the button already checked.
bool TKalvRadioButton::ChooseByUser(bool takeFocus) {
  if (!UserClickAllowed()) return false;
  if (takeFocus && canFocus()) setFocus();
  SetChecked(true);
  Control::click();
  return true;
}

bool TKalvRadioButton::isTabStop() const {
  // The callback sorts the siblings for radioTabStop: 1 for a checked radio button, 0 for an
  // unchecked one and -1 for a control that is no radio button.
  return tabStop() || pf::ui::radioTabStop(*this, FChecked, [](const Control& c) {
           auto* r = dynamic_cast<const TKalvRadioButton*>(&c);
           return r ? int(r->Checked()) : -1;
         });
}

void TKalvRadioButton::MoveByArrow(int key) {
  if (!parent()) return;
  std::vector<TKalvRadioButton*> set;
  // The button itself is taken in even if it cannot get the focus, because its position is the
  // starting point. Others that cannot take the focus are skipped.
  for (Control* c : parent()->controlList())
    if (auto* r = dynamic_cast<TKalvRadioButton*>(c); r && (r == this || r->canFocus())) set.push_back(r);
  auto it = std::find(set.begin(), set.end(), this);
  if (set.size() < 2 || it == set.end()) return;
  const size_t i = size_t(it - set.begin());
  const bool forward = key == VK_RIGHT || key == VK_DOWN;
  // The move wraps around at both ends: with three buttons, index 2 forward gives 3 % 3 = 0, and
  // index 0 backward gives (0 + 3 - 1) % 3 = 2. Adding the size first keeps the unsigned value
  // from going below zero.
  TKalvRadioButton* target = set[forward ? (i + 1) % set.size() : (i + set.size() - 1) % set.size()];
  target->ChooseByUser(true);
}

void TKalvRadioButton::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  if (TranslationPress(this, b)) return;
  ButtonControl::mouseDown(b, s, x, y);
}

void TKalvRadioButton::wndProc(Message& m) {
  if (m.msg == CM_DIALOGCHAR && enabled() && isAccel(char32_t(m.wParam), caption()) && canFocus()) {
    setFocus();
    m.result = 1;
    return;
  }
  // The codes of left, up, right and down follow one another, so the range covers exactly these
  // four. With Ctrl or Alt held the key stays with the base class.
  if (m.msg == CM_DIALOGKEY && m.wParam >= VK_LEFT && m.wParam <= VK_DOWN && !(m.lParam & (ssCtrl | ssAlt)) &&
      focused()) {
    m.result = 1;
    MoveByArrow(int(m.wParam));
    return;
  }
  ButtonControl::wndProc(m);
}

void TKalvRadioButton::paint() {
  Canvas& c = canvas();
  // The button is composed off screen and copied in one step, which avoids flicker. The bitmap is
  // at least 1 x 1, even if the control has no size yet.
  Bitmap bmp(std::max(1, width()), std::max(1, height()));
  Canvas& b = bmp.canvas();
  b.brush().setColor(color());
  b.fillRect(Rect(0, 0, width(), height()));
  // The library's radio glyph is 32 x 13: two frames of 16 x 13.
  const int W2 = 16, H = 13;
  TColor back = ColorToRGB(color());
  TColor fore = enabled() ? font().color() : MixColorsPct(back, font().color(), 35);
  TColor edge = MixColorsPct(back, fore, FChecked ? 85 : 55);
  PaintCheckLike(*this, b, back, FAlignment, W2, H, FChecked ? 3 : 0, true, MixColorsPct(back, fore, 5), edge,
                 FChecked ? MixColorsPct(back, fore, 85) : back, FDisableColor, AccelColorOn(back));
  c.copyRect(Rect(0, 0, width(), height()), b, Rect(0, 0, width(), height()));
}

TKalvGroupButton::TKalvGroupButton(TKalvCustomRadioGroup* group) : TKalvRadioButton(group), FGroup(group) {
  if (!parentFont()) font().setHeight(-11);
  // The button enters itself in the group's list, and its destructor takes it out again. The group
  // therefore only creates or deletes buttons and never edits the list itself.
  group->FButtons.push_back(this);
  // It stays hidden until ArrangeButtons has given it a place.
  setVisible(false);
  setEnabled(group->enabled());
  setParentShowHint(false);
  onClick = [group](pf::rtl::Component* s) { group->ButtonClick(s); };
  setParent(group);
  // The list already contains this button, so numbering starts at 1: the third button of a group
  // named Kind is called Kind3.
  if (!group->name().empty()) setName(group->name() + std::to_string(group->FButtons.size()));
}

TKalvGroupButton::~TKalvGroupButton() {
  auto& v = FGroup->FButtons;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

bool TKalvGroupButton::UserClickAllowed() { return FGroup->CanModify(); }

void TKalvGroupButton::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  if (TranslationMode() && b == mbRight) return;  // the release opens the group's translation
  TKalvRadioButton::mouseDown(b, s, x, y);
}

void TKalvGroupButton::mouseUp(MouseButton b, ShiftState s, int x, int y) {
  if (TranslationPress(FGroup, b)) return;
  TKalvRadioButton::mouseUp(b, s, x, y);
}

void TKalvGroupButton::keyDown(int& key, ShiftState shift) {
  TKalvRadioButton::keyDown(key, shift);
  if (!inputGoesOn()) return;
  // The group's handler is called with the group as sender, so a form deals with the group as one
  // control.
  if (FGroup->onKeyDown) FGroup->onKeyDown(FGroup, key, shift);
}

void TKalvGroupButton::keyPress(char32_t& ch) {
  TKalvRadioButton::keyPress(ch);
  if (!inputGoesOn()) return;
  // Esc is the group's own key, whichever button has the focus: a data-aware group puts back the choice its field
  // holds (a choice the field refused included).
  if (ch == 27) {
    FGroup->keyPress(ch);
    return;
  }
  if (FGroup->onKeyPress) FGroup->onKeyPress(FGroup, ch);
  if (!inputGoesOn()) return;
  // Backspace and space are swallowed while the group may not be modified, so neither can lead to
  // a choice.
  if ((ch == 8 || ch == 32) && !FGroup->CanModify()) ch = 0;
}

TKalvCustomRadioGroup::TKalvCustomRadioGroup(pf::rtl::Component* owner) : CustomControl(owner) {
  setControlStyle(controlStyle() & ~csDoubleClicks);
  FItems.onItemsChanged = [this] { ItemsChanged(); };
}

TKalvCustomRadioGroup::~TKalvCustomRadioGroup() {
  // The callback is detached first, so that nothing done to FItems from here on can call into a
  // group being torn down. Each delete shortens FButtons through the button's destructor, which is
  // what ends the loop.
  FItems.onItemsChanged = nullptr;
  while (!FButtons.empty()) delete FButtons.back();
}

void TKalvCustomRadioGroup::SetItems(const pf::rtl::StringList& s) { FItems.assign(&s); }

bool TKalvCustomRadioGroup::CanModify() {
  bool allow = true;
  if (OnModify) OnModify(this, allow);
  return allow;
}

void TKalvCustomRadioGroup::SetColumns(int v) {
  // At least one column is needed because ArrangeButtons divides by this number.
  v = std::clamp(v, 1, 16);
  if (v == FColumns) return;
  FColumns = v;
  ArrangeButtons();
}

// While FReading is set the value is stored as it comes. Otherwise it is limited to the buttons
// present: with three buttons 7 becomes 2 and -5 becomes -1, which means no choice. The old button
// is unchecked before the new one is checked, and AfterChange follows only on a real change.
void TKalvCustomRadioGroup::SetItemIndex(int v) {
  if (FReading) {
    FItemIndex = v;
    return;
  }
  v = std::max(v, -1);
  if (v >= int(FButtons.size())) v = int(FButtons.size()) - 1;
  if (v == FItemIndex) return;
  if (FItemIndex >= 0 && FItemIndex < int(FButtons.size())) FButtons[size_t(FItemIndex)]->SetChecked(false);
  FItemIndex = v;
  if (v >= 0) FButtons[size_t(v)]->SetChecked(true);
  if (AfterChange) AfterChange(this);
}

void TKalvCustomRadioGroup::SetIsBold(bool v) {
  FIsBold = v;
  font().setStyle(BoldOr(v));
  for (auto* b : FButtons) b->font().setStyle(BoldOr(v));
  ArrangeButtons();
}

void TKalvCustomRadioGroup::ItemsChanged() {
  if (FReading) return;
  // After items were removed, an index beyond the end moves to the last item, or to -1 when the
  // list is empty. AfterChange is not raised for this.
  if (FItemIndex >= FItems.count()) FItemIndex = FItems.count() - 1;
  UpdateButtons();
}

// Adds or removes buttons at the end until there is one per item. The result of new is not stored,
// because the constructor puts the button into FButtons and makes the group its owner. Buttons
// that stay only get new captions.
void TKalvCustomRadioGroup::UpdateButtons() {
  while (int(FButtons.size()) < FItems.count()) new TKalvGroupButton(this);
  while (int(FButtons.size()) > FItems.count()) delete FButtons.back();
  for (size_t i = 0; i < FButtons.size(); ++i) FButtons[i]->setCaption(FItems.strings(int(i)));
  if (FItemIndex >= 0 && FItemIndex < int(FButtons.size())) {
    // While FUpdating is set ButtonClick ignores clicks, so showing the current choice again is
    // not taken for one made by the user.
    FUpdating = true;
    FButtons[size_t(FItemIndex)]->SetChecked(true);
    FUpdating = false;
  }
  ArrangeButtons();
}

void TKalvCustomRadioGroup::ArrangeButtons() {
  if (FReading || FButtons.empty()) return;
  int N = int(FButtons.size()), C = FColumns;
  // Rows are rounded up and the items run down the columns. Five items in two columns give (5 + 1)
  // / 2 = 3 rows; item 3 then lands in column 3 / 3 = 1, row 3 % 3 = 0. The early return for an
  // empty list also keeps R from being zero in the division below.
  int R = (N + C - 1) / C;
  int W = width() / C, H = height() / R;
  for (int i = 0; i < N; ++i) {
    FButtons[size_t(i)]->setBounds(W * (i / R), H * (i % R), W, H);
    FButtons[size_t(i)]->setVisible(true);
  }
}

// The index is set before the group's own click, so its handler reads the new choice, and the
// recorder line comes last. A sender that is not in the list is ignored.
void TKalvCustomRadioGroup::ButtonClick(pf::rtl::Component* sender) {
  if (FUpdating) return;
  auto it = std::find(FButtons.begin(), FButtons.end(), sender);
  if (it == FButtons.end()) return;
  SetItemIndex(int(it - FButtons.begin()));
  click();
  AddWiz();
}

void TKalvCustomRadioGroup::AddWiz() {
  if (!MayRecord(this)) return;
  // The chosen item's text describes the line. With nothing chosen the group's caption stands in,
  // or its hint if the caption is empty.
  std::string v = FItemIndex != -1 ? FItems.strings(FItemIndex) : (caption().empty() ? hint() : caption());
  RecorderAddLine(this, RecorderLabel(v), std::to_string(FItemIndex));
}

void TKalvCustomRadioGroup::setEnabled(bool v) {
  CustomControl::setEnabled(v);
  for (auto* b : FButtons) b->setEnabled(v);
}

void TKalvCustomRadioGroup::setBounds(int l, int t, int w, int h) {
  CustomControl::setBounds(l, t, w, h);
  ArrangeButtons();
}

void TKalvCustomRadioGroup::EndReading() {
  FReading = false;
  SetItemIndex(FItemIndex);
  UpdateButtons();
}

void TKalvCustomRadioGroup::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  if (TranslationPress(this, b)) return;
  CustomControl::mouseDown(b, s, x, y);
}

void TKalvCustomRadioGroup::loaded() {
  CustomControl::loaded();
  if (g_BigFonts && font().size() == 8) font().setSize(9);
}

// ---------------------------------------------------------------------------------------------------------------------
// Tree view

TKalvTreeView::TKalvTreeView(pf::rtl::Component* owner) : TreeView(owner) {
  if (!parentFont()) font().setHeight(-11);
  setReadOnly(true);
  if (ImageSource) setImages(&ImageSource->BulineImgList());
  setShowButtons(false);
  AttachModernCorners(this, -1, false, mcAll, true);
}

void TKalvTreeView::SetExpandButtonSize(int v) {
  if (v == FExpandButtonSize) return;
  FExpandButtonSize = v;
  invalidate();
}

void TKalvTreeView::SetHasButton(bool v) {
  if (v == FHasButton) return;
  FHasButton = v;
  if (v) {
    // The tree owns the button, which stays hidden until drawNode lays it over the selected node.
    // Its callback looks up OnImplaceBtnClick at the moment of the click, so that handler may be
    // set or changed later.
    FImplaceButton = new TKalvGlassButton(this);
    if (!name().empty()) FImplaceButton->setName(name() + "_Btn");
    FImplaceButton->setParent(this);
    FImplaceButton->setBounds(0, 0, 15, 15);
    FImplaceButton->setVisible(false);
    FImplaceButton->SetTipBulina(1);
    FImplaceButton->onClick = [this](pf::rtl::Component* s) {
      if (OnImplaceBtnClick) OnImplaceBtnClick(s);
    };
  } else {
    delete FImplaceButton;
    FImplaceButton = nullptr;
  }
}

// Repeats the horizontal steps of drawNode, measured from the row's left edge, so the two have to
// change together. Without scrolling or images, a margin of 4, level 2, an indent of 19 and a
// button size of 5 give 4 + 19 + 5 + 19 = 47.
int TKalvTreeView::NodeTextLeft(TreeNode* n) const {
  int l = -FOx + FLeftMargin + (n->level() - 1) * indent() + FExpandButtonSize + indent();
  if (images()) l += images()->width();
  return l;
}

// Draws the connecting lines of one row and returns the square for the expand button. For a node
// without children that rectangle stays as constructed, and drawNode then draws no button.
Rect TKalvTreeView::DrawLines(Canvas& c, const Rect& r, TreeNode* n) {
  Rect b;
  int X = r.left + indent() / 2 + 5, Y = r.top + r.height() / 2;
  c.pen().setColor(IsModernLook() ? MixColorsPct(color(), font().color(), 28) : pf::rtl::clGray);
  c.pen().setWidth(1);
  c.moveTo(X, Y);
  c.lineTo(r.left + indent() + FExpandButtonSize, Y);
  c.moveTo(X, Y);
  c.lineTo(X, r.top - 1);
  TreeNode* nv = n->getNextVisible();
  // The vertical line goes on below the node only if something at its own level still follows.
  if ((nv && nv->level() == n->level()) || n->getNextSibling()) {
    c.moveTo(X, Y);
    c.lineTo(X, r.bottom + 1);
  }
  if (n->hasChildren()) {
    int S = FExpandButtonSize;
    c.moveTo(X - S + 2, Y);
    c.lineTo(X + S - 2, Y);
    // The horizontal stroke alone is a minus; a collapsed node gets the vertical stroke too, which
    // makes it a plus.
    if (!n->expanded()) {
      c.moveTo(X, Y - S + 2);
      c.lineTo(X, Y + S - 2);
    }
    b = Rect(X - S, Y - S, X + S, Y + S);
  }
  // Each ancestor lies one indent further left. Where one has a later sibling, its vertical line
  // must run through this row, or it would be broken between the two.
  for (TreeNode* a = n->parent(); a; a = a->parent()) {
    X -= indent();
    if (a->getNextSibling()) {
      c.moveTo(X, r.top);
      c.lineTo(X, r.bottom);
    }
  }
  return b;
}

void TKalvTreeView::DrawExpandButton(Canvas& c, const Rect& b, TreeNode* n) {
  if (OnCustomDrawExpandButton) {
    OnCustomDrawExpandButton(b, n);
    return;
  }
  if (ExpandButtonStyle == ebsBitmap) {
    int idx = 0;
    if (OnGetExpandBtnImageIndex) OnGetExpandBtnImageIndex(n, idx);
    if (images() && idx >= 0 && idx < images()->count())
      images()->draw(c, b.left + (b.width() - images()->width()) / 2, b.top + (b.height() - images()->height()) / 2,
                     idx);
    return;
  }
  DrawChevron(c, b, MixColorsPct(color(), font().color(), 60), color(), n->expanded() ? 0 : 3, 1.5);
}

void TKalvTreeView::DrawImage(Canvas& c, const Rect& r, int index) {
  if (!images() || index < 0 || index >= images()->count()) return;
  images()->draw(c, r.left, r.top + (r.height() - images()->height()) / 2, index);
}

void TKalvTreeView::drawNode(Canvas& c, TreeNode* n, const Rect& row, CustomDrawState, bool) {
  c.brush().setColor(color());
  c.fillRect(row);
  c.font().assign(font());
  Rect R = row;
  R.left = row.left - FOx + FLeftMargin + (n->level() - 1) * indent();
  Rect B = DrawLines(c, R, n);
  R.left += FExpandButtonSize + indent();
  // Without an image of its own a node gets 0 if it has children and 1 if it has none. A selected
  // node always uses its selectedIndex.
  int img = n->selected() ? n->selectedIndex() : (n->hasChildren() ? 0 : 1);
  if (n->imageIndex() >= 0 && !n->selected()) img = n->imageIndex();
  DrawImage(c, R, img);
  int iw = images() ? images()->width() : 0;
  R.left += iw;
  int tw = c.textWidth(n->text()), th = c.textHeight(n->text());
  // The button is moved, captioned and enabled anew each time the selected node is drawn, so it
  // follows the selection and the scrolling.
  if (n->selected() && FHasButton && FImplaceButton) {
    FImplaceButton->setBounds(R.left - 2, R.top, tw + 15, R.height());
    FImplaceButton->setCaption(n->text());
    FImplaceButton->font().setColor(pf::rtl::clRed);
    bool en = true;
    if (OnGetImplaceButtonState) OnGetImplaceButtonState(n, en);
    FImplaceButton->setEnabled(en);
    FImplaceButton->setVisible(true);
    FImplaceButton->invalidate();
  }
  if (BeforeDrawText) BeforeDrawText(n);
  if (IsModernLook() && n->selected()) {
    // If the brush still has the tree's own colour at this point, the highlight colour is used; a
    // brush colour set in the meantime is respected.
    TColor fill = c.brush().color() == color() ? pf::rtl::clHighlight : c.brush().color();
    SmoothRoundRect(c, Rect(R.left - 3, R.top, R.left + tw + 4, R.bottom), ColorToRGB(fill), ColorToRGB(color()), 5,
                    true, 1);
    // The rounded highlight begins 3 pixels left of the text and so reaches into the image, which
    // is therefore drawn again on top.
    DrawImage(c, Rect(R.left - iw, R.top, R.left, R.bottom), img);
    c.font().setColor(pf::rtl::clHighlightText);
  }
  c.brush().setStyle(bsClear);
  c.textOut(R.left, R.top + (R.height() - th) / 2, n->text());
  if (AfterNodeDrawn) AfterNodeDrawn(n, Rect::fromBounds(R.left, R.top, tw, th));
  if (n->hasChildren() && showButtons() && !B.isEmpty()) DrawExpandButton(c, B, n);
}

void TKalvTreeView::HideImplaceButton() {
  if (FImplaceButton) FImplaceButton->setVisible(false);
}

void TKalvTreeView::wndProc(Message& m) {
  // A node out of sight must not keep a button that runs it; a horizontal scroll keeps the rows in place.
  if (m.msg == WM_VSCROLL) HideImplaceButton();
  if (DesignBefore(this, m)) return;
  TreeView::wndProc(m);
  DesignAfter(this, m);
}

bool TKalvTreeView::canExpand(TreeNode* n) {
  // Expanding shifts the rows below, so the button might end up over another node; drawNode shows
  // it again at the right place. The same holds for collapsing.
  HideImplaceButton();
  return TreeView::canExpand(n);
}

bool TKalvTreeView::canCollapse(TreeNode* n) {
  HideImplaceButton();
  return TreeView::canCollapse(n);
}

bool TKalvTreeView::mouseWheel(ShiftState s, int delta, Point mousePos) {
  bool r = TreeView::mouseWheel(s, delta, mousePos);
  if (!inputGoesOn()) return r;
  // The wheel also moves the selection by one visible node, down for a negative delta. At either
  // end, or with nothing selected, it stays where it is.
  if (TreeNode* sel = selected()) {
    TreeNode* next = delta < 0 ? sel->getNextVisible() : sel->getPrevVisible();
    if (next) setSelected(next);
  }
  return r;
}

void TKalvTreeView::mouseUp(MouseButton b, ShiftState s, int x, int y) {
  if (b == mbRight) {
    TColor c = SelColorDialogGuarded(color());
    if (c != color()) setColor(c);
  }
  TreeView::mouseUp(b, s, x, y);
}


std::function<void(TKalvTreeView* Tree, bool Repeat)>& TreeFindHook() {
  static std::function<void(TKalvTreeView*, bool)> hook;
  return hook;
}

void TKalvTreeView::keyDown(int& key, ShiftState shift) {
  // The key is recorded before the base class runs, because it is passed by reference and may be
  // changed or cleared there.
  if (!hasState(pf::rtl::csLoading) && visible()) RecorderKeyName(key, shift, FKeysBuffer);
  TreeView::keyDown(key, shift);
  if (!inputGoesOn()) return;
  if (key == VK_F4 || key == VK_F5) {
    // Find and find next belong to the search dialog.
    const bool repeat = key == VK_F5;
    // The key is cleared even if no search dialog is installed. F4 starts a search and F5 repeats
    // it.
    key = 0;
    if (const auto& hook = TreeFindHook()) hook(this, repeat);
  }
}

void TKalvTreeView::keyPress(char32_t& ch) {
  TreeView::keyPress(ch);
  if (!inputGoesOn()) return;
  // Characters below 32 are left out, since keyDown has already handed their keys to the recorder
  // under a name.
  if (!hasState(pf::rtl::csLoading) && visible() && ch >= 32) RecorderKeyChar(ch, 0, FKeysBuffer);
}

void TKalvTreeView::WriteKeysLine() {
  if (hasState(pf::rtl::csLoading) || FKeysBuffer.empty()) return;
  if (g_Recording && !RecorderFormName(this).empty()) RecorderAddLine(this, FKeysBuffer, RecorderLabel(hint()));
  // The buffer is emptied even when nothing was recorded, so keys pressed before a recording
  // started do not turn up in a later line.
  FKeysBuffer.clear();
}

void TKalvTreeView::doExit() {
  TreeView::doExit();
  WriteKeysLine();
}

void TKalvTreeView::setEnabled(bool v) {
  TreeView::setEnabled(v);
  font().setColor(v ? clBlack : TColor(pf::rtl::clGray));
}

// ---------------------------------------------------------------------------------------------------------------------
// Movable list box

TKalvActiveListBox::TKalvActiveListBox(pf::rtl::Component* owner) : ListBox(owner) {
  if (!parentFont()) font().setHeight(-11);
  setBorderStyle(bsNone);
  AttachModernCorners(this, -1, false, mcAll, true);
}

void TKalvActiveListBox::loaded() {
  ListBox::loaded();
  if (g_BigFonts && font().size() == 8) font().setSize(9);
}

// Moves the item at FDragIndex, which the caller has to set beforehand. FDragIndex is updated
// last, because OnItemMove needs the old position. With AllowMove off or an index out of range
// nothing happens.
void TKalvActiveListBox::MoveItem(int newIndex) {
  if (!AllowMove || FDragIndex < 0 || FDragIndex >= items().count() || newIndex < 0 || newIndex >= items().count())
    return;
  items().move(FDragIndex, newIndex);
  setItemIndex(newIndex);
  FOldItemIndex = newIndex;
  if (OnItemMove) OnItemMove(this, FDragIndex, newIndex);
  FDragIndex = newIndex;
}

void TKalvActiveListBox::AddWiz() {
  if (!MayRecord(this)) return;
  std::string t = itemIndex() >= 0 ? items().strings(itemIndex()) : (caption().empty() ? hint() : caption());
  RecorderAddLine(this, std::to_string(itemIndex()), RecorderLabel(t));
}

void TKalvActiveListBox::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  if (b != mbLeft) {
    ListBox::mouseDown(b, s, x, y);
    return;
  }
  FOldItemIndex = itemIndex();
  // The timer keeps DragTick running while the button is down, so the list goes on moving when the
  // pointer rests outside it and sends no more mouse moves.
  setTimer(1, 50);
  FLeftDown = true;
  FLastMouseY = y;
  ListBox::mouseDown(b, s, x, y);
  if (!inputGoesOn()) return;
  // Taken after the base class has handled the press, because only then does itemIndex() give the
  // item under the pointer.
  FDragIndex = itemIndex();
  if (itemIndex() != FOldItemIndex && OnChange) OnChange(this);
}

void TKalvActiveListBox::mouseMove(ShiftState s, int x, int y) {
  FLastMouseY = y;
  if (FLeftDown) {
    int i = itemAtPos({x, y}, true);
    if (i >= 0 && i != FDragIndex) MoveItem(i);
    return;  // the selection follows the moved item, not the pointer
  }
  ListBox::mouseMove(s, x, y);
}

void TKalvActiveListBox::mouseUp(MouseButton b, ShiftState s, int x, int y) {
  if (b == mbLeft) {
    killTimer(1);
    FLeftDown = false;
  }
  ListBox::mouseUp(b, s, x, y);
}

void TKalvActiveListBox::DragTick() {
  if (!FLeftDown) return;
  // Above or below the list the selection scrolls one item per tick and carries the dragged item along.
  int n = items().count();
  // An x of 1 is used so that only the pointer's height decides whether it is over an item, not
  // how far it has strayed sideways.
  if (itemAtPos({1, FLastMouseY}, true) >= 0 || n == 0) return;
  // In a list of 10 with item 4 dragged, a pointer above the list leads to 3 and one below to 5.
  // The limits stop it at 0 and 9.
  int target = FLastMouseY < 0 ? std::max(0, FDragIndex - 1) : std::min(n - 1, FDragIndex + 1);
  if (target != FDragIndex) {
    MoveItem(target);
    if (AllowMove) setItemIndex(FDragIndex);
  }
}

void TKalvActiveListBox::keyDown(int& key, ShiftState shift) {
  // Shift with an arrow moves the item itself, by setting FDragIndex and using the same MoveItem
  // as the mouse. The key is swallowed even at the ends of the list, so the base class does not
  // move the selection on top of that.
  if ((shift & ssShift) && (key == VK_UP || key == VK_DOWN)) {
    int i = itemIndex();
    bool moved = false;
    if (key == VK_UP && i > 0 && i < items().count()) {
      FDragIndex = i;
      MoveItem(i - 1);
      moved = true;
    } else if (key == VK_DOWN && i >= 0 && i < items().count() - 1) {
      FDragIndex = i;
      MoveItem(i + 1);
      moved = true;
    }
    FOldItemIndex = itemIndex();
    if (moved) setItemIndex(FDragIndex);
    key = 0;
    return;
  }
  FOldItemIndex = itemIndex();
  ListBox::keyDown(key, shift);
  if (!inputGoesOn()) return;
  // OnChange is raised only if the key really led to another item.
  if (itemIndex() != FOldItemIndex && OnChange) OnChange(this);
}

void TKalvActiveListBox::doEnter() {
  ListBox::doEnter();
  LabelFocusIn(true);
}

void TKalvActiveListBox::doExit() {
  ListBox::doExit();
  LabelFocusOut();
  AddWiz();
}

void TKalvActiveListBox::wndProc(Message& m) {
  if (m.msg == WM_TIMER && m.wParam == 1) {
    DragTick();
    return;
  }
  // The system can end a drag without a button release. Timer and flag are cleared here, or
  // DragTick would go on moving items; those already moved keep their new places.
  if (m.msg == WM_CANCELMODE) {
    killTimer(1);
    FLeftDown = false;
  }
  if (DesignBefore(this, m)) return;
  ListBox::wndProc(m);
  DesignAfter(this, m);
}

void TKalvActiveListBox::notification(pf::rtl::Component* c, pf::rtl::Operation op) {
  ListBox::notification(c, op);
  if (op == pf::rtl::opRemove) LabelFreed(c);
}

void RegisterActivesUnit() {
  static bool done = false;
  if (done) return;
  // Set before the first attempt, so a class that fails to register is not tried again by a later
  // call.
  done = true;
  try {
    PF_CLASS(TKalvFmtLabel, pf::ui::Label);
  } catch (...) {
    // Without the platform's label in the registry the info label is created in code only.
  }
  // The designer names these classes in its kinds table; each is registered on its own so that a missing
  // platform parent leaves only that class out.
  const std::function<void()> classes[] = {
      [] { PF_CLASS(TKalvActiveLabel, pf::ui::Label); },
      [] { PF_CLASS(TKalvActiveEdit, pf::ui::MaskEdit); },
      [] { PF_CLASS(TKalvActiveMemo, pf::ui::Memo); },
      [] { PF_CLASS(TKalvActiveCombo, pf::ui::ComboBox); },
      [] { PF_CLASS(TKalvCustomCheckBox, pf::ui::ButtonControl); },
      [] { PF_CLASS(TKalvActiveCheckBox, TKalvCustomCheckBox); },
      [] { PF_CLASS(TKalvCustomRadioGroup, pf::ui::CustomControl); },
      [] { PF_CLASS(TKalvRadioGroup, TKalvCustomRadioGroup); },
  };
  // The order matters: TKalvCustomCheckBox and TKalvCustomRadioGroup come before the classes that
  // name them as parent.
  for (const auto& c : classes) try {
      c();
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------------------------------------
// The designer's messages of the plain controls

void TKalvActiveEdit::wndProc(Message& m) {
  if (DesignBefore(this, m)) return;
  MaskEdit::wndProc(m);
  // The colours the field is drawn in: in the dark theme its text is lifted until it reads on the edit's colour.
  if ((m.msg == CN_CTLCOLOREDIT || m.msg == CN_CTLCOLORSTATIC) && m.wParam) {
    // wParam carries the address of the colours, hence the test for zero above. This runs after
    // the base class, so the text colour set here is the one that stays.
    auto* colors = reinterpret_cast<pf::ui::CtlColors*>(m.wParam);
    SetContrastTextColor(colors->textColor, font().color(), color());
  }
  DesignAfter(this, m);
}

void TKalvActiveMemo::wndProc(Message& m) {
  if (DesignBefore(this, m)) return;
  Memo::wndProc(m);
  DesignAfter(this, m);
}

void TKalvActiveCombo::wndProc(Message& m) {
  if (DesignBefore(this, m)) return;
  if (g_DesignMode && SkipDrop && DesignComboMouse(this, m)) return;
  ComboBox::wndProc(m);
  DesignAfter(this, m);
}

void TKalvCustomRadioGroup::wndProc(Message& m) {
  if (DesignBefore(this, m)) return;
  CustomControl::wndProc(m);
  DesignAfter(this, m);
}

}  // namespace kvz
