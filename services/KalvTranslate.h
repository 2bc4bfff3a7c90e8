#pragma once
// The translation store below the folder Multilang: one file per form or text module and language (records
// Obj, Prop, Trad; index "Unic" on "Obj;Prop" with Obj compared ignoring case), the lexicons that map Romanian
// texts to translations, and the routines that translate a text module, rebuild a language from the Romanian
// store and rebuild the lexicon.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "pf/os/folder_handle.h"
#include "services/KalvPersistent.h"

class TTextModule;
namespace pf::db {
class MemTable;
}

// Translation files: only the numbered forms read and write (Prop 1 caption, 2 hint, 3 text).
class TKalvXMLControlWriterT : public TKalvFileWriter {
public:
  ~TKalvXMLControlWriterT() override;
  void SetFileName(const std::string& FileName) override;
  void WriteProperty(const std::string& Key, int Prop, const std::string& Value) override;
  void WriteProperty(const std::string& Key, pf::rtl::Persistent* Obj, const std::string& Prop) override;
  void WriteProperty(const std::string& Key, const std::string& Prop, const std::string& Value) override;
  // Saves the texts this writer changed into the file as it stands now, which other programs of the same folder may
  // have saved since it was read: with the folder locked, the file is read again, this writer's new and changed
  // texts go over it, and it is written whole, its fields exactly as wide as its longest key and text. A failed save
  // is told, never raised.
  void Flush() override;
  int tdKeyLen = 0, tdValLen = 0;

private:
  // The file could not be read: it is moved aside and the user told; when it cannot be moved, nothing is saved.
  void SetAsideUnreadable(const std::string& Why);
  std::unique_ptr<pf::db::MemTable> FOutput;
  bool FRefused = false;
  // The texts written since the file was read, by upper-cased key and property, with the text read then (none for a
  // new one): only these go over what other programs saved meanwhile.
  struct TChange {
    std::string Key, Value;
    std::optional<std::string> Read;
  };
  std::map<std::pair<std::string, int>, TChange> FChanged;
  // The file as it was read or last saved here; none when there was none.
  std::optional<pf::os::FileStamp> FStamp;
};

class TKalvXMLControlReaderT : public TKalvFileReader {
public:
  ~TKalvXMLControlReaderT() override;
  void SetFileName(const std::string& FileName) override;
  std::string ReadValue(const std::string& Key, int Prop, const std::string& Value) override;
  void ReadProperty(const std::string& Key, pf::rtl::Persistent* Obj, const std::string& Prop) override;
  void ReadProperty(const std::string& Key, const std::string& Prop, std::string& Value) override;

private:
  std::unique_ptr<pf::db::MemTable> FInput;
};

class TKalvPersistenceTrad {
public:
  // Multilang/<g_Language>/FName, with ".FDS" appended unless the result holds it; the current reader and
  // writer are kept (their users release them after use).
  static void SetPersistencePath(const std::string& FName);
  static std::string GetPersistencePath();
  static IKalvReader* GetReader();
  static IKalvWriter* GetWriter();
  static void ReleaseReader();
  static void ReleaseWriter();
  static void SetReaderClass(TKalvReaderClass ReaderClass);
  static void SetWriterClass(TKalvWriterClass WriterClass);
  static void Reset();
};

// The folder of the store with a trailing delimiter: beside the program, "Multilang/".
std::string MultilangFolder();

class TKalvLexicon {
public:
  // Opens Multilang/<aLang>/<aFName>.FDS: empty when LoadEmpty or when the file is missing; Restructure copies the
  // records into a table without a width limit while measuring the longest key and text. A file that cannot be
  // read raises.
  TKalvLexicon(const std::string& aLang, const std::string& aFName, bool Restructure, bool LoadEmpty);
  // Closes without saving.
  ~TKalvLexicon();
  TKalvLexicon(const TKalvLexicon&) = delete;
  TKalvLexicon& operator=(const TKalvLexicon&) = delete;

  // Key is a Romanian text (normalised here).
  void Write(const std::string& Key, const std::string& Value);
  std::string Find(const std::string& Key, const std::string& Value);
  // Saves; with Restructure the fields are first fitted to the longest key and text. A lexicon read from its file
  // saves only its new and changed entries over the file as it stands now (other programs of the folder may have
  // saved theirs since): with the folder locked, the file is read again, these entries go over it, and it is written
  // whole and becomes the lexicon in use. One opened empty on purpose (LoadEmpty, a rebuild) replaces the file. A
  // failed save is told, never raised.
  void Flush(bool Restructure);
  int Count() const;

  // The widths of a new working table: 0, no limit (the file is fitted to the longest when flushed with Restructure).
  int KeyLen = 0, ValLen = 0, MaxKeyLen = 0, MaxValLen = 0;
  std::string Lang, Path, FName;
  std::unique_ptr<pf::db::MemTable> LexTbl;

private:
  void MakeRoomFor(int KeyChars, int TextChars);
  // Under the folder's lock; what it has to tell once the lock is given back.
  std::function<void()> SaveMerged(bool Restructure,
                                   const std::function<std::optional<pf::os::FileStamp>()>& StampNow);
  // The entries written since the file was read, by key, with the text read then (none for a new one).
  struct TChange {
    std::string Value;
    std::optional<std::string> Read;
  };
  std::map<std::string, TChange> FChanged;
  bool FReplacesFile = false;
  // The file as it was read or last saved here; none when there was none.
  std::optional<pf::os::FileStamp> FStamp;
};

extern TKalvLexicon* g_LocalLexicon;

// Blanks and the punctuation " .,;[]()-_&*!'?\"#/\\|^@" and line breaks removed, upper-cased; empty for a text
// whose normalised form begins with SHOWRECORDCODEFIELD=.
std::string LexiconKey(const std::string& Text);
// Values never written to a translation file (empty, "...", "=", "%", "-", whole numbers) or a lexicon (the same
// texts and decimal numbers).
bool NeverStoredTranslation(const std::string& Value);
bool NeverStoredInLexicon(const std::string& Value);

// The progress window of long runs (the dialogs unit installs it). Step returns true when the user stopped.
struct TKalvProgressHooks {
  std::function<void(const std::string& Title, const std::string& Text, int Max)> Start;
  std::function<bool(const std::string& Text)> Step;
  std::function<void()> Stop;
};
TKalvProgressHooks& KalvProgressHooks();

bool TranslateTextModule(TTextModule* Module);
bool EnsureMultilangFolders();
bool UpdateTranslationsFromRO();
void GenerateLexicon();
// Loads Multilang/RO/Lexicon_<LANG>.FDS indexed on Key and hands it to Handler; nothing without a handler.
void OpenLexiconTable(const std::function<void(pf::db::MemTable& Table)>& Handler);

// The object translation dialog (the translation editors install it): shows the Romanian text and the current
// translation; true with the edited translation on OK.
using TObjectTranslationDialog =
    std::function<bool(const std::string& Key, int Prop, const std::string& Romanian, std::string& Translation)>;
extern TObjectTranslationDialog g_ObjectTranslationDialog;

// Edits one text of one object of the store StoreName (its form's or module's name) and returns the text to
// show. The key is ObjName + ".PickList" for the items of a combo box (Prop 3), "Item." + ItemName for a free
// item, else ObjName. The Romanian text comes from the Romanian store; with Save the result is written to the
// current language's store, and a changed translation also goes into the local lexicon.
std::string TranslateObjectText(const std::string& StoreName, const std::string& ObjName, bool IsCombo, int Prop,
                                const std::string& Text, bool Save, const std::string& ItemName = "");
