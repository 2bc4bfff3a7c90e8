#include "services/KalvTranslate.h"

#include <filesystem>
#include <vector>

#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/os/folder_handle.h"
#include "pf/os/folders.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"

TKalvLexicon* g_LocalLexicon = nullptr;

namespace {

using pf::db::MemTable;
using pf::rtl::utf8::length;

int textLength(const std::string& s) { return static_cast<int>(length(s)); }

// A field size of 0: a working table takes texts of any length.
constexpr int kUnlimited = 0;

std::unique_ptr<MemTable> newTranslationTable(int keyLen, int valLen) {
  auto t = std::make_unique<MemTable>();
  t->fieldDefs().add("Obj", pf::db::ftString, keyLen);
  t->fieldDefs().add("Prop", pf::db::ftInteger);
  t->fieldDefs().add("Trad", pf::db::ftWideString, valLen);
  t->indexDefs().add("Unic", "Obj;Prop").caseInsFields = "Obj";
  t->createDataSet();
  t->setIndexName("Unic");
  t->setLogChanges(false);
  return t;
}

// A stored table with an index built on open (it is not relied on in the file).
std::unique_ptr<MemTable> loadIndexed(const std::string& path, const std::string& fields, const std::string& ci) {
  auto t = std::make_unique<MemTable>();
  t->loadFromFile(path);
  t->indexDefs().clear();
  t->indexDefs().add("Unic", fields).caseInsFields = ci;
  t->setIndexName("Unic");
  t->setLogChanges(false);
  return t;
}

std::unique_ptr<MemTable> newLexiconTable(int keyLen, int valLen) {
  auto t = std::make_unique<MemTable>();
  t->fieldDefs().add("Key", pf::db::ftString, keyLen);
  t->fieldDefs().add("Text", pf::db::ftWideString, valLen);
  t->indexDefs().add("Unic", "Key").caseInsFields = "Key";
  t->createDataSet();
  t->setIndexName("Unic");
  t->setLogChanges(false);
  return t;
}

bool placeholderText(const std::string& v) { return v.empty() || v == "..." || v == "=" || v == "%" || v == "-"; }

std::string langFolder(const std::string& lang) {
  return pf::rtl::includeTrailingPathDelimiter(MultilangFolder() + lang);
}

std::vector<std::string> storeFiles() { return pf::rtl::listFiles(langFolder("RO"), "*.FDS"); }

void showError(const std::string& text, TMsgDlgType kind) {
  ShowKalvMessage(text, "", kind, mbOKOnly, mbOK, 0, false, nullptr);
}

void showError(const TmlText& item, const std::string& arg, TMsgDlgType kind) {
  showError(pf::rtl::format(item.Text(), arg), kind);
}

// What a save has to tell once its folder is unlocked: a box must not keep the other programs of the folder waiting.
using TTellLater = std::function<void()>;

std::string folderInPlaceText() {
  return MLCtrl32 ? MLCtrl32->mlInLoculFisieruluiEsteUnDirector.Text() : std::string("a folder stands in its place");
}

// Runs Save with the folder of File locked against every program saving there, this one or another: the file is read
// again and written whole under one lock, so no program writes back a copy read before another's save went in. A
// folder standing in the file's place, or a failure, is told once the lock is given back; nothing is raised.
// The stamp of a file of the locked folder as it stands; none when missing. A link or another kind of file under the
// name has none either: it is written over as a missing file is.
using TStampNow = std::function<std::optional<pf::os::FileStamp>()>;

// Save is given what tells the file's stamp as it stands under the lock, and returns what it has to tell.
template <class Fn>
void SaveUnderFolderLock(const std::string& File, Fn&& Save) {
  TTellLater tell;
  try {
    const std::string dir = pf::rtl::extractFileDir(File), name = pf::rtl::extractFileName(File);
    pf::rtl::forceDirectories(dir);
    // The folder the path leads to, also through a link the user made there: the one every program locks.
    const pf::os::FolderHandle folder = pf::os::FolderHandle::open(std::filesystem::canonical(dir).string(), false);
    const pf::os::FolderLock locked = folder.lockExclusive();
    if (pf::rtl::directoryExists(File)) {
      tell = [File] { ReportFailedSave(File, folderInPlaceText()); };
    } else {
      tell = Save(TStampNow([&]() -> std::optional<pf::os::FileStamp> {
        try {
          return folder.fileStamp(name);
        } catch (const std::exception&) {
          return std::nullopt;
        }
      }));
    }
  } catch (const std::exception& E) {
    tell = [File, why = std::string(E.what())] { ReportFailedSave(File, why); };
  }
  if (tell) tell();
}

// The stamp of a store file as it stands, taken before it is read: the file is read again at a save only when
// another program has saved it since. None when it is missing or no regular file.
std::optional<pf::os::FileStamp> StampOf(const std::string& File) {
  try {
    std::error_code ec;
    const auto dir = std::filesystem::canonical(pf::rtl::extractFileDir(File), ec);
    if (ec) return std::nullopt;
    return pf::os::FolderHandle::open(dir.string(), false).fileStamp(pf::rtl::extractFileName(File));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A store file found unreadable when it is saved again (another program left it so since it was read): it goes
// aside, beside the copies kept before, and Kept names where; empty when it could not be moved, and nothing may be
// written over it then.
TTellLater KeepUnreadableAtSave(const std::string& File, const std::string& Why, std::string& Kept) {
  Kept = KeepDamagedFile(File);
  AddTraceLine(" Store unreadable at save, " + (Kept.empty() ? "left in place: " : "kept as " + Kept + ": "),
               File + ": " + Why);
  if (!MLCtrl32) return {};
  if (Kept.empty())
    return [File, Why] {
      showError(pf::rtl::format(MLCtrl32->mlFisierulDeTraduceriSNuSePoateCitiSNuSeSalveaza.Text(), File, Why),
                mtError);
    };
  return [File, Why, Kept] {
    showError(pf::rtl::format(MLCtrl32->mlFisierulDeTraduceriSNuSePoateCitiSPastratCaS.Text(), File, Why, Kept),
              mtWarning);
  };
}

// Merge reads the file again when another program saved it since Stamp (Now: its stamp under the lock) and puts
// this program's changes over it. One found unreadable is kept aside; false when it could not be moved, and nothing
// may be written over it then.
template <class Fn>
bool MergeSavedSince(const std::string& File, std::optional<pf::os::FileStamp>& Stamp,
                     const std::optional<pf::os::FileStamp>& Now, TTellLater& Tell, Fn&& Merge) {
  if (!Now || Now == Stamp || !pf::rtl::fileExists(File)) return true;
  try {
    Merge();
  } catch (const std::exception& e) {
    std::string kept;
    Tell = KeepUnreadableAtSave(File, e.what(), kept);
    if (kept.empty()) {
      Stamp.reset();
      return false;
    }
  }
  return true;
}

// A translation file's records in a table without a width limit.
std::unique_ptr<MemTable> readTranslationsWide(const std::string& Path) {
  MemTable old;
  old.loadFromFile(Path);
  auto t = newTranslationTable(kUnlimited, kUnlimited);
  for (old.first(); !old.eof(); old.next())
    t->appendRecord({old.fieldByName("Obj").asString(), old.fieldByName("Prop").asInteger(),
                     old.fieldByName("Trad").asString()});
  return t;
}

std::unique_ptr<MemTable> readLexiconWide(const std::string& Path) {
  MemTable old;
  old.loadFromFile(Path);
  auto t = newLexiconTable(kUnlimited, kUnlimited);
  for (old.first(); !old.eof(); old.next())
    t->appendRecord({old.fieldByName("Key").asString(), old.fieldByName("Text").asString()});
  return t;
}

// Replaces the text of the record found by Key or appends one.
void putRecord(MemTable& T, const std::vector<pf::rtl::Value>& Key, const char* TextField,
               const std::vector<pf::rtl::Value>& Record, const std::string& Text) {
  if (T.findKey(Key)) {
    T.edit();
    T.fieldByName(TextField).setAsString(Text);
    T.post();
  } else {
    T.appendRecord(Record);
  }
}

TKalvPersistenceState& tradState() {
  static TKalvPersistenceState state(KalvReaderClass<TKalvXMLControlReaderT>,
                                     KalvWriterClass<TKalvXMLControlWriterT>);
  return state;
}

}  // namespace

std::string MultilangFolder() { return pf::os::dataDir() + "Multilang/"; }

bool NeverStoredTranslation(const std::string& Value) {
  std::int64_t n = 0;
  return placeholderText(Value) || pf::rtl::tryStrToInt64(Value, n);
}

bool NeverStoredInLexicon(const std::string& Value) {
  double d = 0;
  return placeholderText(Value) || pf::rtl::tryStrToFloat(Value, d);
}

std::string LexiconKey(const std::string& Text) {
  static const std::string removed = " .,;[]()-_&*!'?\"#/\\|^@\n\r";
  std::string s;
  for (const char c : Text)
    if (removed.find(c) == std::string::npos) s += c;
  s = pf::rtl::ansiUpperCase(s);
  if (pf::rtl::startsStr("SHOWRECORDCODEFIELD=", s)) s.clear();
  return s;
}

// ---------------------------------------------------------------------------------------------------------------

TKalvXMLControlWriterT::~TKalvXMLControlWriterT() = default;

void TKalvXMLControlWriterT::SetFileName(const std::string& FileName) {
  if (FileName == FFileName && FOutput) return;
  FFileName = FileName;
  FRefused = false;
  FChanged.clear();
  // The working table takes texts of any length; the file is fitted to the longest only when it is written.
  FOutput = newTranslationTable(kUnlimited, kUnlimited);
  tdKeyLen = tdValLen = 0;
  FStamp = StampOf(FFileName);
  if (!pf::rtl::fileExists(FFileName)) return;
  try {
    MemTable old;
    old.loadFromFile(FFileName);
    for (old.first(); !old.eof(); old.next()) {
      const std::string obj = old.fieldByName("Obj").asString(), trad = old.fieldByName("Trad").asString();
      tdKeyLen = std::max(tdKeyLen, textLength(obj));
      tdValLen = std::max(tdValLen, textLength(trad));
      FOutput->appendRecord({obj, old.fieldByName("Prop").asInteger(), trad});
    }
  } catch (const std::exception& e) {
    FOutput = newTranslationTable(kUnlimited, kUnlimited);
    tdKeyLen = tdValLen = 0;
    AddTraceLine(" Writer: cannot read " + FFileName + ": ", e.what());
    SetAsideUnreadable(e.what());
  }
}

void TKalvXMLControlWriterT::SetAsideUnreadable(const std::string& Why) {
  // The user's earlier translations are never written over: the file goes aside first, and the user learns where.
  const std::string kept = KeepDamagedFile(FFileName);
  FRefused = kept.empty();
  if (!MLCtrl32) return;
  if (FRefused)
    showError(pf::rtl::format(MLCtrl32->mlFisierulDeTraduceriSNuSePoateCitiSNuSeSalveaza.Text(), FFileName, Why),
              mtError);
  else
    showError(pf::rtl::format(MLCtrl32->mlFisierulDeTraduceriSNuSePoateCitiSPastratCaS.Text(), FFileName, Why, kept),
              mtWarning);
}

void TKalvXMLControlWriterT::WriteProperty(const std::string& Key, int Prop, const std::string& Value) {
  if (NeverStoredTranslation(Value)) return;
  if (!FOutput) SetFileName(FFileName);
  tdKeyLen = std::max(tdKeyLen, textLength(Key));
  tdValLen = std::max(tdValLen, textLength(Value));
  std::optional<std::string> now;
  if (FOutput->findKey({Key, Prop})) now = FOutput->fieldByName("Trad").asString();
  const auto id = std::make_pair(pf::rtl::ansiUpperCase(Key), Prop);
  if (auto it = FChanged.find(id); it != FChanged.end()) {
    // Back to the text read: this program changed nothing there, and what another saved meanwhile stays.
    if (it->second.Read == Value) FChanged.erase(it);
    else it->second = {Key, Value, it->second.Read};
  } else if (now != Value) {
    FChanged[id] = {Key, Value, now};
  }
  putRecord(*FOutput, {Key, Prop}, "Trad", {Key, Prop, Value}, Value);
}

void TKalvXMLControlWriterT::WriteProperty(const std::string&, pf::rtl::Persistent*, const std::string&) {}
void TKalvXMLControlWriterT::WriteProperty(const std::string&, const std::string&, const std::string&) {}

void TKalvXMLControlWriterT::Flush() {
  if (!FOutput) SetFileName(FFileName);
  // Told when it was opened: the unreadable file that could not be moved aside stays as it is.
  if (FRefused) throw pf::rtl::EAbort();
  SaveUnderFolderLock(FFileName, [this](const TStampNow& StampNow) {
    TTellLater tell;
    // The file as the other programs of the folder left it, with this writer's texts over it; what this writer holds
    // when nobody saved it since it was read, when it is gone, or when it is unreadable and moved aside.
    const bool writable = MergeSavedSince(FFileName, FStamp, StampNow(), tell, [this] {
      auto current = readTranslationsWide(FFileName);
      for (const auto& [id, change] : FChanged)
        putRecord(*current, {change.Key, id.second}, "Trad", {change.Key, id.second, change.Value}, change.Value);
      FOutput = std::move(current);
    });
    if (!writable) return tell;
    // Fields exactly as wide as the longest key and text, even one that came in past the counts.
    tdKeyLen = tdValLen = 0;
    for (FOutput->first(); !FOutput->eof(); FOutput->next()) {
      tdKeyLen = std::max(tdKeyLen, textLength(FOutput->fieldByName("Obj").asString()));
      tdValLen = std::max(tdValLen, textLength(FOutput->fieldByName("Trad").asString()));
    }
    auto fitted = newTranslationTable(tdKeyLen, tdValLen);
    for (FOutput->first(); !FOutput->eof(); FOutput->next())
      fitted->appendRecord({FOutput->fieldByName("Obj").asString(), FOutput->fieldByName("Prop").asInteger(),
                            FOutput->fieldByName("Trad").asString()});
    fitted->saveToFile(FFileName);
    FStamp = StampNow();
    // The working table stays without a width limit, for the writes that may follow; what it holds is the file now.
    FChanged.clear();
    return tell;
  });
}

TKalvXMLControlReaderT::~TKalvXMLControlReaderT() { AddTraceLine("DESTROY reader ", FFileName); }

void TKalvXMLControlReaderT::SetFileName(const std::string& FileName) {
  if (FileName == FFileName && FInput) return;
  FFileName = FileName;
  AddTraceLine(" Reader: SetFilename ", FileName);
  FInput.reset();
  if (!pf::rtl::fileExists(FFileName)) return;
  try {
    FInput = loadIndexed(FFileName, "Obj;Prop", "Obj");
  } catch (const std::exception& e) {
    // an unreadable translation file reads as empty: every text keeps its Romanian form
    FInput.reset();
    AddTraceLine(" Reader: cannot read " + FFileName + ": ", e.what());
  }
}

std::string TKalvXMLControlReaderT::ReadValue(const std::string& Key, int Prop, const std::string& Value) {
  if (!FInput || !FInput->active() || !FInput->findKey({Key, Prop})) return Value;
  return FInput->fieldByName("Trad").asString();
}

void TKalvXMLControlReaderT::ReadProperty(const std::string&, pf::rtl::Persistent*, const std::string&) {}
void TKalvXMLControlReaderT::ReadProperty(const std::string&, const std::string&, std::string&) {}

// ---------------------------------------------------------------------------------------------------------------

void TKalvPersistenceTrad::SetPersistencePath(const std::string& FName) {
  std::string path = langFolder(g_Language) + FName;
  if (pf::rtl::pos(".FDS", path) == 0) path += ".FDS";
  tradState().Path = path;
}
std::string TKalvPersistenceTrad::GetPersistencePath() { return tradState().Path; }
IKalvReader* TKalvPersistenceTrad::GetReader() {
  bool created = false;
  IKalvReader* r = tradState().GetReader(created);
  if (created) AddTraceLine(" TKalvPersistenceTrad.GetReader ", "");
  return r;
}
IKalvWriter* TKalvPersistenceTrad::GetWriter() {
  bool created = false;
  IKalvWriter* w = tradState().GetWriter(created);
  if (created) AddTraceLine(" TKalvPersistenceTrad.GetWriter ", "");
  return w;
}
void TKalvPersistenceTrad::ReleaseReader() { tradState().ReleaseReader(); }
void TKalvPersistenceTrad::ReleaseWriter() { tradState().ReleaseWriter(); }
void TKalvPersistenceTrad::SetReaderClass(TKalvReaderClass C) { tradState().SetReaderClass(C); }
void TKalvPersistenceTrad::SetWriterClass(TKalvWriterClass C) { tradState().SetWriterClass(C); }
void TKalvPersistenceTrad::Reset() {
  tradState().Reset(KalvReaderClass<TKalvXMLControlReaderT>, KalvWriterClass<TKalvXMLControlWriterT>);
}

// ---------------------------------------------------------------------------------------------------------------

TKalvLexicon::TKalvLexicon(const std::string& aLang, const std::string& aFName, bool Restructure, bool LoadEmpty)
    : Lang(aLang), Path(langFolder(aLang)), FName(aFName + ".FDS") {
  const std::string file = Path + FName;
  // Opened empty over its file: a rebuild, whose save replaces the file.
  FReplacesFile = LoadEmpty && pf::rtl::fileExists(file);
  if (!LoadEmpty) FStamp = StampOf(file);
  if (LoadEmpty || !pf::rtl::fileExists(file)) {
    LexTbl = newLexiconTable(KeyLen, ValLen);
  } else if (Restructure) {
    MemTable scratch;
    scratch.loadFromFile(file);
    LexTbl = newLexiconTable(KeyLen, ValLen);
    for (scratch.first(); !scratch.eof(); scratch.next()) {
      const std::string k = scratch.fieldByName("Key").asString(), t = scratch.fieldByName("Text").asString();
      MaxKeyLen = std::max(MaxKeyLen, textLength(k));
      MaxValLen = std::max(MaxValLen, textLength(t));
      LexTbl->appendRecord({k, t});
    }
  } else {
    LexTbl = loadIndexed(file, "Key", "Key");
  }
}

TKalvLexicon::~TKalvLexicon() = default;

int TKalvLexicon::Count() const { return LexTbl->recordCount(); }

void TKalvLexicon::MakeRoomFor(int KeyChars, int TextChars) {
  // A lexicon read as its file stands has the file's fitted widths: a longer entry first moves it into a table
  // without a width limit.
  auto narrower = [](const pf::db::Field& F, int Chars) { return F.size() > 0 && Chars > F.size(); };
  if (!narrower(LexTbl->fieldByName("Key"), KeyChars) && !narrower(LexTbl->fieldByName("Text"), TextChars)) return;
  auto wide = newLexiconTable(kUnlimited, kUnlimited);
  for (LexTbl->first(); !LexTbl->eof(); LexTbl->next())
    wide->appendRecord({LexTbl->fieldByName("Key").asString(), LexTbl->fieldByName("Text").asString()});
  LexTbl = std::move(wide);
}

void TKalvLexicon::Write(const std::string& Key, const std::string& Value) {
  if (NeverStoredInLexicon(Value)) return;
  const std::string key = LexiconKey(Key);
  if (key.empty()) return;
  const int keyChars = textLength(key), textChars = textLength(Value);
  MaxKeyLen = std::max(MaxKeyLen, keyChars);
  MaxValLen = std::max(MaxValLen, textChars);
  MakeRoomFor(keyChars, textChars);
  std::optional<std::string> now;
  if (LexTbl->findKey({key})) now = LexTbl->fieldByName("Text").asString();
  if (auto it = FChanged.find(key); it != FChanged.end()) {
    if (it->second.Read == Value) FChanged.erase(it);
    else it->second.Value = Value;
  } else if (now != Value) {
    FChanged[key] = {Value, now};
  }
  putRecord(*LexTbl, {key}, "Text", {key, Value}, Value);
}

std::string TKalvLexicon::Find(const std::string& Key, const std::string& Value) {
  if (NeverStoredTranslation(Value)) return Value;
  const std::string key = LexiconKey(Key);
  if (key.empty() || !LexTbl->findKey({key})) return Value;
  return LexTbl->fieldByName("Text").asString();
}

void TKalvLexicon::Flush(bool Restructure) {
  SaveUnderFolderLock(Path + FName, [this, Restructure](const TStampNow& StampNow) {
    return SaveMerged(Restructure, StampNow);
  });
}

std::function<void()> TKalvLexicon::SaveMerged(bool Restructure, const TStampNow& StampNow) {
  const std::string file = Path + FName;
  TTellLater tell;
  // The file as the other programs of the folder left it, with this program's entries over it; it becomes the
  // lexicon in use. A rebuild replaces it; a file nobody saved since it was read is the lexicon in use already.
  const bool writable = FReplacesFile || MergeSavedSince(file, FStamp, StampNow(), tell, [this, &file] {
    auto current = readLexiconWide(file);
    for (const auto& [key, change] : FChanged) putRecord(*current, {key}, "Text", {key, change.Value}, change.Value);
    LexTbl = std::move(current);
  });
  if (!writable) return tell;
  if (!Restructure) {
    LexTbl->saveToFile(file);
  } else {
    // Fitted to the longest key and text it holds, also those read with the file and never measured.
    for (LexTbl->first(); !LexTbl->eof(); LexTbl->next()) {
      MaxKeyLen = std::max(MaxKeyLen, textLength(LexTbl->fieldByName("Key").asString()));
      MaxValLen = std::max(MaxValLen, textLength(LexTbl->fieldByName("Text").asString()));
    }
    auto fitted = newLexiconTable(MaxKeyLen, MaxValLen);
    for (LexTbl->first(); !LexTbl->eof(); LexTbl->next())
      fitted->appendRecord({LexTbl->fieldByName("Key").asString(), LexTbl->fieldByName("Text").asString()});
    fitted->saveToFile(file);
    // The lexicon in use keeps no width limit: it may still be written to.
  }
  FStamp = StampNow();
  FReplacesFile = false;
  FChanged.clear();
  return tell;
}

// ---------------------------------------------------------------------------------------------------------------

TKalvProgressHooks& KalvProgressHooks() {
  static TKalvProgressHooks hooks;
  return hooks;
}

namespace {

struct Progress {
  Progress(const std::string& title, const std::string& text, int max) {
    if (KalvProgressHooks().Start) KalvProgressHooks().Start(title, text, max);
  }
  ~Progress() {
    if (KalvProgressHooks().Stop) KalvProgressHooks().Stop();
  }
  bool step(const std::string& text) { return KalvProgressHooks().Step && KalvProgressHooks().Step(text); }
};

// One language file rebuilt from the Romanian one. The language file is read and the rebuilt one written under the
// lock of its folder, so a translation another program saved meanwhile is in what the rebuild starts from and stays.
// The new file replaces the old only once it is complete, so a failure keeps the earlier translations.
void rebuildTranslationFile(const std::string& file, TKalvLexicon& lexicon) {
  const std::string roPath = langFolder("RO") + file, langPath = langFolder(g_Language) + file;
  MemTable ro;
  ro.loadFromFile(roPath);
  UpdateSharedFile(langPath, [&] {
    std::unique_ptr<MemTable> old;
    if (pf::rtl::fileExists(langPath)) old = loadIndexed(langPath, "Obj", "Obj");
    struct Row {
      std::string obj;
      int prop;
      std::string trad;
    };
    std::vector<Row> rows;
    int keyLen = 0, valLen = 0;
    for (ro.first(); !ro.eof(); ro.next()) {
      Row r{ro.fieldByName("Obj").asString(), ro.fieldByName("Prop").asInteger(), ro.fieldByName("Trad").asString()};
      std::string tr = lexicon.Find(r.trad, r.trad);
      if (old && tr == r.trad && old->findKey({r.obj})) tr = old->fieldByName("Trad").asString();
      r.trad = tr;
      keyLen = std::max(keyLen, textLength(r.obj));
      valLen = std::max(valLen, textLength(r.trad));
      rows.push_back(std::move(r));
    }
    auto out = newTranslationTable(keyLen, valLen);
    for (const auto& r : rows) out->appendRecord({r.obj, r.prop, r.trad});
    out->saveToFile(langPath);  // written beside and renamed over the old file
  });
}

void addLexiconEntry(TKalvLexicon& lexicon, MemTable& current, const std::string& obj, const std::string& s) {
  static const char* const skipped[] = {"-", "!", "'", "?", "\"", "#", "%", "%=", "/", "\\", "|", "^", "||", "@",
                                        "~>", ">", "<", ">>", "<<"};
  if (obj.empty() || s.empty() || pf::rtl::pos("[SHOWRECORD]", s) > 0) return;
  for (const char* x : skipped)
    if (s == x) return;
  double d = 0;
  if (pf::rtl::tryStrToFloat(s, d)) return;
  if (!current.findKey({obj})) return;
  std::string tr = current.fieldByName("Trad").asString();
  if (pf::rtl::pos(".PickList", obj) > 0) {
    const auto ls = pf::rtl::splitLines(s), ld = pf::rtl::splitLines(tr);
    if (ls.size() != ld.size()) {
      tr = s;
    } else {
      for (std::size_t i = 0; i < ls.size(); ++i) {
        const std::size_t p = ls[i].find("==");
        if (p == std::string::npos) continue;
        if (ld[i].find("==") != p || ld[i].compare(0, p, ls[i], 0, p) != 0) {
          tr = s;
          break;
        }
      }
    }
  }
  lexicon.Write(s, tr);
}

}  // namespace

bool EnsureMultilangFolders() {
  const std::string m = pf::rtl::excludeTrailingPathDelimiter(MultilangFolder());
  const std::string folders[] = {m, m + "/RO", m + "/" + g_Language};
  for (int i = 0; i < 3; ++i) {
    if (pf::rtl::directoryExists(folders[i]) || pf::rtl::createDir(folders[i])) continue;
    if (MLCtrl32)
      showError(MLCtrl32->mlNuPotCreaDirectorulS, pf::rtl::stringReplace(folders[i], "\\", "\\\\"), mtInformation);
    if (i < 2) return false;
  }
  return pf::rtl::directoryExists(folders[2]);
}

bool TranslateTextModule(TTextModule* Module) {
  if (!Module) return false;
  const bool ctrl32 = Module == MLCtrl32;
  if (ctrl32) EnsureMultilangFolders();
  if (!g_TranslationOn) return false;
  TKalvPersistenceTrad::SetPersistencePath(Module->name());
  if (ctrl32 && !pf::rtl::fileExists(TKalvPersistenceTrad::GetPersistencePath()) && g_Language != "RO") {
    if (!UpdateTranslationsFromRO()) return true;
  }
  TKalvPersistenceTrad::ReleaseReader();  // the reader opens the path just set
  IKalvReader* reader = TKalvPersistenceTrad::GetReader();
  for (int i = 0; i < Module->ItemCount(); ++i) {
    TmlText* item = Module->Item(i);
    item->SetText(reader->ReadValue(item->name(), 3, item->Text()));
  }
  TKalvPersistenceTrad::ReleaseReader();
  if (ctrl32) LoadMessageCaptions();
  return true;
}

bool UpdateTranslationsFromRO() {
  if (g_Language == "RO") return false;
  const auto files = storeFiles();
  Progress progress("Multilanguage update...", "Wait a little bit!", static_cast<int>(files.size()));
  const std::string lang = g_Language;
  TKalvLexicon lexicon("RO", "Lexicon_" + lang, false, false);
  {
    TKalvLexicon local("RO", "LexiconLocal_" + lang, false, false);
    for (local.LexTbl->first(); !local.LexTbl->eof(); local.LexTbl->next())
      lexicon.Write(local.LexTbl->fieldByName("Key").asString(), local.LexTbl->fieldByName("Text").asString());
  }
  pf::rtl::forceDirectories(langFolder(lang));
  for (const auto& file : files) {
    if (progress.step(file)) return true;
    if (pf::rtl::startsStr("LEXICON", pf::rtl::ansiUpperCase(file))) continue;
    try {
      rebuildTranslationFile(file, lexicon);
    } catch (const std::exception&) {
      if (MLCtrl32) showError(MLCtrl32->mlEroareS, file, mtError);
    }
  }
  return true;
}

void GenerateLexicon() {
  if (g_Language == "RO" || !MLCtrl32) return;
  if (ShowKalvMessage(MLCtrl32->mlRefaciLexiconul.Text(), "", mtWarning, mbYesNo, mbNo, 0, false, nullptr) != 6)
    return;
  const auto files = storeFiles();
  Progress progress("Generare lexicon", "Parcurgere foldere", static_cast<int>(files.size()));
  TKalvLexicon lexicon("RO", "Lexicon_" + g_Language, true, true);
  for (const auto& file : files) {
    if (pf::rtl::startsStr("LEXICON", pf::rtl::ansiUpperCase(file))) continue;
    if (progress.step(file)) return;
    const std::string langPath = langFolder(g_Language) + file;
    if (!pf::rtl::fileExists(langPath)) continue;
    auto current = loadIndexed(langPath, "Obj", "Obj");
    MemTable ro;
    ro.loadFromFile(langFolder("RO") + file);
    for (ro.first(); !ro.eof(); ro.next())
      addLexiconEntry(lexicon, *current, ro.fieldByName("Obj").asString(), ro.fieldByName("Trad").asString());
  }
  lexicon.Flush(true);
}

void OpenLexiconTable(const std::function<void(pf::db::MemTable& Table)>& Handler) {
  if (!Handler) return;
  auto table = loadIndexed(langFolder("RO") + "Lexicon_" + g_Language + ".FDS", "Key", "Key");
  Handler(*table);
}

// ---------------------------------------------------------------------------------------------------------------

TObjectTranslationDialog g_ObjectTranslationDialog;

std::string TranslateObjectText(const std::string& StoreName, const std::string& ObjName, bool IsCombo, int Prop,
                                const std::string& Text, bool Save, const std::string& ItemName) {
  std::string result = Text;
  if (Text.empty() || StoreName.empty() || Prop < 1 || Prop > 3) return result;
  const std::string key =
      IsCombo && Prop == 3 ? ObjName + ".PickList" : !ItemName.empty() ? "Item." + ItemName : ObjName;
  auto readStore = [&](const std::string& language, const std::string& def) {
    const std::string saved = g_Language;
    g_Language = language;
    struct Restore {
      const std::string& saved;
      ~Restore() {
        g_Language = saved;
        TKalvPersistenceTrad::ReleaseReader();
      }
    } restore{saved};
    TKalvPersistenceTrad::SetPersistencePath(StoreName);
    TKalvPersistenceTrad::ReleaseReader();
    return TKalvPersistenceTrad::GetReader()->ReadValue(key, Prop, def);
  };
  const std::string romanian = readStore("RO", Text);
  const std::string current = IsCombo && Prop == 3 ? readStore(g_Language, romanian) : Text;
  std::string edited = current;
  if (!g_ObjectTranslationDialog || !g_ObjectTranslationDialog(key, Prop, romanian, edited)) return result;
  result = edited;
  if (Save) {
    TKalvPersistenceTrad::SetPersistencePath(StoreName);
    TKalvPersistenceTrad::ReleaseWriter();
    IKalvWriter* writer = TKalvPersistenceTrad::GetWriter();
    writer->WriteProperty(key, Prop, result);
    writer->Flush();
    TKalvPersistenceTrad::ReleaseWriter();
  }
  if (g_LocalLexicon && edited != current) g_LocalLexicon->Write(romanian, result);
  return result;
}
