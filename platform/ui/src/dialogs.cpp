// Dialog components, filters and message boxes; the provider seam and the scripted provider.

#include <pf/rtl/files.h>
#include <pf/rtl/strings.h>
#include <pf/ui/application.h>
#include <pf/ui/dialogs.h>

#include <cstdio>
#include <stdexcept>

namespace pf::ui {

// Routes file, colour, font and message dialogs through one replaceable provider, so the same
// component code runs against real dialogs or a script. The components pack their properties into
// a request or working copies, call the provider between the show and close events, and copy
// results back after acceptance. The installed provider is a file-level pointer, with the system
// provider standing in while it is null. The scripted provider installs itself on construction,
// logs what was shown and consumes queued answers in order, so answers must be queued before the
// dialog runs. Filter parsing and wildcard matching are separate helpers without shared state.
IDialogProvider& systemDialogProvider();  // dialogs_qt.cpp

namespace {
// Not owned: nothing here deletes it, so an installed provider must outlive its use or be replaced
// first.
IDialogProvider* g_provider = nullptr;

// Strips spaces but not tabs or line breaks; a string of nothing but spaces becomes empty.
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// Folds ASCII letters only, so 'A' (65) becomes 97, while accented capitals stay distinct from
// their small forms.
char32_t fold(char32_t c) { return (c >= U'A' && c <= U'Z') ? c + 32 : c; }

// Matches s from i against p from j, recursing at a star. With "a.txt" and "*.txt", the star first
// tries to cover nothing and fails on 'a', then covers "a" and the remaining ".txt" matches.
bool wildMatch(const std::u32string& s, size_t i, const std::u32string& p, size_t j) {
  while (j < p.size()) {
    if (p[j] == U'*') {
      while (j < p.size() && p[j] == U'*') ++j;
      // A trailing star accepts whatever is left, including nothing.
      if (j == p.size()) return true;
      for (size_t k = i; k <= s.size(); ++k)
        if (wildMatch(s, k, p, j)) return true;
      return false;
    }
    if (i >= s.size()) return false;
    if (p[j] != U'?' && fold(p[j]) != fold(s[i])) return false;
    ++i;
    ++j;
  }
  // The pattern is used up, so leftover characters in the name mean no match: "*.c" must not
  // accept "a.cpp".
  return i == s.size();
}

// The caption of a message box of the kind, in the program's language (the toolkit's texts speak it).
std::string typeCaption(MsgDlgType t) {
  const char* kind = nullptr;
  switch (t) {
    case mtWarning: kind = "Warning"; break;
    case mtError: kind = "Error"; break;
    case mtInformation: kind = "Information"; break;
    case mtConfirmation: kind = "Confirm"; break;
    // Other kinds, such as the mtCustom used by showMessagePos, take the application title, or an
    // empty caption when no application exists.
    default: return Application::exists() ? Application::instance().title() : std::string();
  }
  return Application::exists() ? Application::toolkitText("QMessageBox", kind) : std::string(kind);
}
}  // namespace

// ---- message boxes -------------------------------------------------------------------------------

void showMessage(const std::string& text) { showMessagePos(text, -1, -1); }

void showMessagePos(const std::string& text, int x, int y) {
  MessageRequest r;
  r.text = text;
  r.caption = Application::exists() ? Application::instance().title() : std::string();
  r.type = mtCustom;
  r.buttons = mbOK;
  r.x = x;
  r.y = y;
  Dialogs::provider().messageBox(r);
}

int messageDlg(const std::string& text, MsgDlgType type, MsgDlgButtons buttons, int helpContext) {
  return messageDlgPos(text, type, buttons, helpContext, -1, -1);
}

int messageDlgPos(const std::string& text, MsgDlgType type, MsgDlgButtons buttons, int, int x, int y) {
  MessageRequest r;
  r.text = text;
  r.caption = typeCaption(type);
  r.type = type;
  // An empty button set becomes OK, so the request names at least one button.
  r.buttons = buttons ? buttons : mbOK;
  r.x = x;
  r.y = y;
  return Dialogs::provider().messageBox(r);
}

// ---- filters -------------------------------------------------------------------------------------

std::vector<FileFilter> parseFilter(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= lets a trailing '|' yield a final empty part; substr at exactly the string's length is
  // valid.
  while (start <= filter.size()) {
    size_t p = filter.find('|', start);
    parts.push_back(filter.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  std::vector<FileFilter> out;
  // Parts are read in pairs of description and patterns: "Text|*.txt;*.log|All|*" gives four parts
  // and two filters. An unpaired last part is dropped, so an empty string gives no filters.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    FileFilter f;
    f.description = trim(parts[i]);
    const std::string& pat = parts[i + 1];
    size_t s = 0;
    while (s <= pat.size()) {
      size_t p = pat.find(';', s);
      std::string one = trim(pat.substr(s, p == std::string::npos ? std::string::npos : p - s));
      // Empty pieces are skipped, so "*.c;;*.h" gives two patterns.
      if (!one.empty()) f.patterns.push_back(one);
      if (p == std::string::npos) break;
      s = p + 1;
    }
    out.push_back(std::move(f));
  }
  return out;
}

bool matchesPattern(const std::string& fileName, const std::string& pattern) {
  // "*.*" has to be handled here because wildMatch would demand a dot and reject a name like
  // "Makefile".
  if (pattern == "*.*" || pattern == "*") return true;
  // Matching on UTF-32 makes '?' stand for one code point instead of one byte.
  return wildMatch(rtl::utf8::toUtf32(fileName), 0, rtl::utf8::toUtf32(pattern), 0);
}

// One matching pattern is enough; a filter without patterns matches nothing.
bool matchesFilter(const std::string& fileName, const FileFilter& filter) {
  for (auto& p : filter.patterns)
    if (matchesPattern(fileName, p)) return true;
  return false;
}

// ---- provider ------------------------------------------------------------------------------------

IDialogProvider& Dialogs::provider() { return g_provider ? *g_provider : systemDialogProvider(); }

// Returns the previous pointer, possibly null, so the caller can put it back. Passing null brings
// back the system provider.
IDialogProvider* Dialogs::setProvider(IDialogProvider* p) {
  IDialogProvider* old = g_provider;
  g_provider = p;
  return old;
}

// ---- components ----------------------------------------------------------------------------------

OpenDialog::OpenDialog(rtl::Component* owner) : CommonDialog(owner) {}

bool OpenDialog::execute() {
  // The request is filled before onShow runs, so properties changed by that handler do not reach
  // this request.
  FileDialogRequest r;
  r.save = save_;
  r.title = title_;
  r.filter = filter_;
  // Filter indexes count from 1, so anything lower selects the first filter.
  r.filterIndex = filterIndex_ < 1 ? 1 : filterIndex_;
  r.initialDir = initialDir_;
  r.fileName = fileName_;
  r.defaultExt = defaultExt_;
  r.options = options_;
  FileDialogResult result;
  { auto h = onShow; h(this); }
  bool ok = Dialogs::provider().executeFileDialog(r, result);
  { auto h = onClose; h(this); }
  // Leaves the dialog's own result fields untouched on cancel, and guarantees that files_[0]
  // exists below.
  if (!ok || result.files.empty()) return false;
  std::string ext = defaultExt_;
  // Accepts the default extension with or without its dot: both "txt" and ".txt" turn "notes" into
  // "notes.txt".
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  files_.clear();
  for (std::string f : result.files) {
    // A name typed without extension takes the default one.
    if (!ext.empty() && rtl::extractFileExt(f).empty() && !rtl::directoryExists(f)) f += "." + ext;
    files_.add(f);
  }
  fileName_ = files_[0];
  // Zero or less means the provider reported no filter, so the earlier choice stays.
  if (result.filterIndex > 0) filterIndex_ = result.filterIndex;
  return true;
}

SaveDialog::SaveDialog(rtl::Component* owner) : OpenDialog(owner) { save_ = true; }

bool ColorDialog::execute() {
  // Sixteen slots start as 0x00FFFFFF, which remains wherever a stored entry is missing or does
  // not parse.
  std::vector<Color> custom(16, 0x00FFFFFF);
  for (int i = 0; i < 16; ++i) {
    std::string name = std::string("Color") + static_cast<char>('A' + i);
    // Entries are keyed ColorA to ColorP and hold hex digits without a prefix; the "$" added below
    // marks them as hexadecimal for the parser.
    std::string v = customColors_.values(name);
    int value = 0;
    if (!v.empty() && rtl::tryStrToInt("$" + v, value)) custom[static_cast<size_t>(i)] = static_cast<Color>(value);
  }
  { auto h = onShow; h(this); }
  Color c = color_;
  bool ok = Dialogs::provider().executeColorDialog(c, custom, options_);
  { auto h = onClose; h(this); }
  // On cancel, changes the provider made to the colour or the custom table are discarded with the
  // local copies.
  if (!ok) return false;
  color_ = c;
  customColors_.clear();
  // Rewrites the full table in the form read above, masked to 24 bits: 255 in slot 0 becomes
  // "ColorA=0000FF". The provider must leave at least 16 entries in the vector.
  for (int i = 0; i < 16; ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Color%c=%.6X", 'A' + i, static_cast<unsigned>(custom[static_cast<size_t>(i)]) & 0xFFFFFFu);
    customColors_.add(buf);
  }
  return true;
}

bool FontDialog::execute() {
  // The provider edits a copy, so cancelling leaves font_ as it was.
  Font f;
  f.assign(font_);
  { auto h = onShow; h(this); }
  bool ok = Dialogs::provider().executeFontDialog(f, options_);
  { auto h = onClose; h(this); }
  if (ok) font_.assign(f);
  return ok;
}

// ---- ScriptedDialogs -----------------------------------------------------------------------------

ScriptedDialogs::ScriptedDialogs() { previous_ = Dialogs::setProvider(this); }
// Restores whatever was installed at construction, so nested instances must be destroyed in
// reverse order.
ScriptedDialogs::~ScriptedDialogs() { Dialogs::setProvider(previous_); }

void ScriptedDialogs::chooseFile(const std::string& path, int filterIndex) { chooseFiles({path}, filterIndex); }

// An empty list still counts as accepted here, but OpenDialog::execute then returns false.
void ScriptedDialogs::chooseFiles(const std::vector<std::string>& paths, int filterIndex) {
  Answer a;
  a.kind = Kind::File;
  a.files.files = paths;
  a.files.filterIndex = filterIndex;
  answers_.push_back(a);
}

void ScriptedDialogs::cancelFile() {
  Answer a;
  a.kind = Kind::File;
  a.accept = false;
  answers_.push_back(a);
}

void ScriptedDialogs::chooseColor(Color c) {
  Answer a;
  a.kind = Kind::Color;
  a.color = c;
  answers_.push_back(a);
}

void ScriptedDialogs::cancelColor() {
  Answer a;
  a.kind = Kind::Color;
  a.accept = false;
  answers_.push_back(a);
}

// Saves four attributes instead of the Font itself; executeFontDialog sets them on the caller's
// font.
void ScriptedDialogs::chooseFont(const Font& f) {
  Answer a;
  a.kind = Kind::Font;
  a.fontName = f.name();
  a.fontHeight = f.height();
  a.fontStyle = f.style();
  a.fontColor = f.color();
  answers_.push_back(a);
}

void ScriptedDialogs::cancelFont() {
  Answer a;
  a.kind = Kind::Font;
  a.accept = false;
  answers_.push_back(a);
}

void ScriptedDialogs::answerMessage(int modalResult) {
  Answer a;
  a.kind = Kind::Message;
  a.result = modalResult;
  answers_.push_back(a);
}

std::vector<MessageRequest> ScriptedDialogs::messages() const {
  std::vector<MessageRequest> out;
  for (auto& s : shown_)
    if (s.kind == Kind::Message) out.push_back(s.message);
  return out;
}

// Takes the next answer if it is of the wanted kind. An empty queue returns false, which the
// callers other than messageBox treat as a cancel; a mismatch throws and leaves the answer queued.
bool ScriptedDialogs::take(Kind kind, Answer& a) {
  if (answers_.empty()) return false;
  if (answers_.front().kind != kind) {
    // Indexed by the numeric value of Kind, so the order must follow that enumeration.
    static const char* names[] = {"file dialog", "colour dialog", "font dialog", "message box", "print dialog"};
    throw std::logic_error(std::string("scripted answer is for a ") + names[static_cast<int>(answers_.front().kind)] +
                           " but a " + names[static_cast<int>(kind)] + " was shown");
  }
  a = answers_.front();
  answers_.pop_front();
  return true;
}

bool ScriptedDialogs::executeFileDialog(const FileDialogRequest& request, FileDialogResult& out) {
  Shown s;
  s.kind = Kind::File;
  s.file = request;
  // Logged before take, so the request is on record even when the script has no answer or take
  // throws.
  shown_.push_back(s);
  Answer a;
  if (!take(Kind::File, a) || !a.accept) return false;
  out = a.files;
  return true;
}

bool ScriptedDialogs::executeColorDialog(Color& color, std::vector<Color>& custom, ColorDialogOptions) {
  Shown s;
  s.kind = Kind::Color;
  // Records the custom colours as passed in; the script does not alter them.
  s.customColors = custom;
  shown_.push_back(s);
  Answer a;
  if (!take(Kind::Color, a) || !a.accept) return false;
  color = a.color;
  return true;
}

bool ScriptedDialogs::executeFontDialog(Font& font, FontDialogOptions) {
  Shown s;
  s.kind = Kind::Font;
  shown_.push_back(s);
  Answer a;
  if (!take(Kind::Font, a) || !a.accept) return false;
  font.setName(a.fontName);
  font.setHeight(a.fontHeight);
  font.setStyle(a.fontStyle);
  font.setColor(a.fontColor);
  return true;
}

// The copy count travels in the result field that message answers use for their modal result.
void ScriptedDialogs::confirmPrint(int copies) {
  Answer a;
  a.kind = Kind::Print;
  a.result = copies;
  answers_.push_back(a);
}

void ScriptedDialogs::confirmPrintToFile(const std::string& path, int copies) {
  Answer a;
  a.kind = Kind::Print;
  a.result = copies;
  a.printFile = path;
  answers_.push_back(a);
}

void ScriptedDialogs::cancelPrint() {
  Answer a;
  a.kind = Kind::Print;
  a.accept = false;
  answers_.push_back(a);
}

bool ScriptedDialogs::executePrintDialog(PrintRequest& request) {
  Shown s;
  s.kind = Kind::Print;
  s.print = request;
  shown_.push_back(s);
  Answer a;
  if (!take(Kind::Print, a) || !a.accept) return false;
  // A scripted count of zero or less becomes one copy.
  request.copies = a.result > 0 ? a.result : 1;
  request.fileName = a.printFile;
  return true;
}

int ScriptedDialogs::messageBox(const MessageRequest& request) {
  Shown s;
  s.kind = Kind::Message;
  s.message = request;
  shown_.push_back(s);
  // Message boxes nobody scripted get their default answer, even with answers for other dialogs queued.
  Answer a;
  // The kind is checked before calling take, which would throw on a queued answer for another
  // dialog.
  if (!answers_.empty() && answers_.front().kind == Kind::Message && take(Kind::Message, a)) return a.result;
  MsgDlgButtons b = request.buttons;
  // The first match in this order wins, so a Yes and Cancel box answers mrYes.
  if (b & mbOK) return mrOk;
  if (b & mbYes) return mrYes;
  if (b & mbRetry) return mrRetry;
  if (b & mbAbort) return mrAbort;
  if (b & mbClose) return mrClose;
  return mrCancel;
}

}  // namespace pf::ui
