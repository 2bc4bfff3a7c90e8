/*
 * Stores layout settings as text records in a table file and reads them back by key and property.
 * The writer loads the whole file and changes its copy in memory; nothing reaches the disk before
 * Flush. The reader loads a copy of its own and keeps it while its path stays the same, so it does
 * not notice a later Flush. TKalvPersistenceConfig passes its calls to one shared state, which
 * creates reader and writer on first request and owns them.
 */
#include "services/KalvPersistent.h"

#include "pf/db/memtable.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/strings.h"
#include "services/KalvHolder.h"

namespace {

// These size the fields and also set lookupKey's cuts; the two uses must agree, or long names
// would be stored in one form and sought in another.
constexpr int keySize = 200, propSize = 50, valueSize = 250;

// The interface methods throw through this instead of being pure virtual, so a subclass may leave
// some out and fails only when one of those is called. Being noreturn lets ReadValue end without a
// return statement.
[[noreturn]] void abstractError() { throw pf::rtl::Exception("Abstract Error"); }

std::unique_ptr<pf::db::MemTable> newLayoutTable() {
  auto t = std::make_unique<pf::db::MemTable>();
  t->fieldDefs().add("Key", pf::db::ftString, keySize);
  t->fieldDefs().add("Property", pf::db::ftString, propSize);
  t->fieldDefs().add("Value", pf::db::ftString, valueSize);
  // The field order matters: lookupKey returns its values as key, then property, to match this
  // index.
  t->indexDefs().add("Unic", "Key;Property");
  t->createDataSet();
  t->setIndexName("Unic");
  t->setLogChanges(false);
  return t;
}

// Works on a local pointer, so an exception on the way frees the half-loaded table; both callers
// catch it and treat the file as damaged.
std::unique_ptr<pf::db::MemTable> loadLayoutTable(const std::string& path) {
  auto t = std::make_unique<pf::db::MemTable>();
  t->loadFromFile(path);
  t->fieldByName("Key");  // a file without the layout's fields counts as damaged
  t->fieldByName("Property");
  t->fieldByName("Value");
  if (t->indexDefs().indexOf("Unic") < 0) t->indexDefs().add("Unic", "Key;Property");
  t->setIndexName("Unic");
  t->setLogChanges(false);
  return t;
}

// Keys and property names are stored upper-cased and cut to their field sizes, so a lookup uses the same form.
std::vector<pf::rtl::Value> lookupKey(const std::string& key, const std::string& prop) {
  using namespace pf::rtl;
  // "MainForm" with "Width" becomes "MAINFORM" and "WIDTH". Names that differ only in case, or
  // only beyond the cut, therefore share one record.
  return {Value(utf8::truncate(ansiUpperCase(key), keySize)), Value(utf8::truncate(ansiUpperCase(prop), propSize))};
}

// A layout that cannot be loaded is read as empty; the user's file is kept beside it, replacing an older copy,
// so the settings can still be looked at or mended, and the trace says where it went and why.
void KeepDamagedLayout(const std::string& path, const std::exception& error) {
  // One copy is kept for layouts, unlike KeepDamagedFile, which numbers its copies.
  pf::rtl::deleteFile(path + ".damaged");
  if (!pf::rtl::renameFile(path, path + ".damaged")) pf::rtl::deleteFile(path);
  AddTraceLine(" Damaged settings file kept as " + path + ".damaged: ", error.what());
}

}  // namespace

std::string KeepDamagedFile(const std::string& Path) {
  // A copy kept before is the user's too: the next one takes the first free name after it.
  for (int n = 1; n <= 999; ++n) {
    const std::string kept = Path + ".damaged" + (n == 1 ? std::string() : "." + std::to_string(n));
    // A directory occupies the name just as a file does.
    if (pf::rtl::fileExists(kept) || pf::rtl::directoryExists(kept)) continue;
    // Only the first free name is tried: if the rename fails, the answer is empty and no higher
    // number follows.
    return pf::rtl::renameFile(Path, kept) ? kept : std::string();
  }
  // With all 999 names taken, the file stays where it is.
  return {};
}

// ---------------------------------------------------------------------------------------------------------------

void IKalvWriter::WriteProperty(const std::string&, int, const std::string&) { abstractError(); }
void IKalvWriter::WriteProperty(const std::string&, pf::rtl::Persistent*, const std::string&) { abstractError(); }
void IKalvWriter::WriteProperty(const std::string&, const std::string&, const std::string&) { abstractError(); }
void IKalvWriter::Flush() { abstractError(); }
std::string IKalvReader::ReadValue(const std::string&, int, const std::string&) { abstractError(); }
void IKalvReader::ReadProperty(const std::string&, pf::rtl::Persistent*, const std::string&) { abstractError(); }
void IKalvReader::ReadProperty(const std::string&, const std::string&, std::string&) { abstractError(); }

// ---------------------------------------------------------------------------------------------------------------

TKalvXMLControlWriter::~TKalvXMLControlWriter() = default;

void TKalvXMLControlWriter::SetFileName(const std::string& FileName) {
  // Setting the same name again keeps the loaded table with its unflushed changes; another name
  // discards them.
  if (FileName == FFileName && FOutput) return;
  FFileName = FileName;
  FOutput.reset();
  if (pf::rtl::fileExists(FFileName)) {
    try {
      FOutput = loadLayoutTable(FFileName);
      return;
    } catch (const std::exception& e) {
      // A damaged layout is replaced by an empty one, which the next Flush writes.
      FOutput.reset();
      KeepDamagedLayout(FFileName, e);
    }
  }
  // Reached for a missing file as well as a damaged one, so the writer has a table whenever this
  // method returns.
  FOutput = newLayoutTable();
}

// Numbered properties are accepted and dropped here, where the base class would throw.
void TKalvXMLControlWriter::WriteProperty(const std::string&, int, const std::string&) {}

void TKalvXMLControlWriter::WriteProperty(const std::string& Key, pf::rtl::Persistent* Obj, const std::string& Prop) {
  if (!Obj) return;
  // An empty property text erases the stored record, by way of the overload below.
  WriteProperty(Key, Prop, pf::rtl::getPropText(*Obj, Prop));
}

void TKalvXMLControlWriter::WriteProperty(const std::string& Key, const std::string& Prop, const std::string& Value) {
  // With no table yet, SetFileName gets past its early return even though the name is unchanged.
  if (!FOutput) SetFileName(FFileName);
  const auto key = lookupKey(Key, Prop);
  // A match also makes the found record current, which remove and edit rely on. Writing "120" and
  // then "130" for one pair leaves a single record with "130"; an empty value then removes it, and
  // a second empty value changes nothing.
  if (FOutput->findKey(key)) {
    if (Value.empty()) {
      FOutput->remove();
    } else {
      FOutput->edit();
      FOutput->fieldByName("Value").setAsString(Value);
      FOutput->post();
    }
  } else if (!Value.empty()) {
    FOutput->append();
    // Stored from the converted key, not from the arguments, so that the next findKey matches this
    // record.
    FOutput->fieldByName("Key").setValue(key[0]);
    FOutput->fieldByName("Property").setValue(key[1]);
    FOutput->fieldByName("Value").setAsString(Value);
    FOutput->post();
  }
}

void TKalvXMLControlWriter::Flush() {
  if (!FOutput) SetFileName(FFileName);
  // Saves the whole table, not just the changes, so edits made to the file by others since it was
  // loaded are not merged in.
  FOutput->saveToFile(FFileName);
}

// ---------------------------------------------------------------------------------------------------------------

TKalvXMLControlReader::~TKalvXMLControlReader() = default;

void TKalvXMLControlReader::SetFileName(const std::string& FileName) {
  if (FileName == FFileName && FInput) return;
  FFileName = FileName;
  AddTraceLine(" Reader: SetFilename ", FileName);
  FInput.reset();
  // A missing file leaves FInput null, and each property then reads as empty; the reader creates
  // no file.
  if (!pf::rtl::fileExists(FFileName)) return;
  try {
    FInput = loadLayoutTable(FFileName);
  } catch (const std::exception& e) {
    FInput.reset();
    KeepDamagedLayout(FFileName, e);
  }
}

// The writer stores nothing under a number, so the caller's value comes back as its own default.
std::string TKalvXMLControlReader::ReadValue(const std::string&, int, const std::string& Value) { return Value; }

void TKalvXMLControlReader::ReadProperty(const std::string&, pf::rtl::Persistent*, const std::string&) {}

void TKalvXMLControlReader::ReadProperty(const std::string& Key, const std::string& Prop, std::string& Value) {
  // Cleared first, so a missing record gives an empty text and not the caller's old value.
  Value.clear();
  if (FInput && FInput->active() && FInput->findKey(lookupKey(Key, Prop)))
    Value = FInput->fieldByName("Value").asString();
}

// ---------------------------------------------------------------------------------------------------------------

IKalvReader* TKalvPersistenceState::GetReader(bool& Created) {
  Created = false;
  if (!FReader) {
    FReader.reset(FReaderClass());
    Created = true;
    auto* file = dynamic_cast<TKalvFileReader*>(FReader.get());
    if (!file) throw pf::rtl::Exception("Unknown persistence class!");
    // The path is handed over only at creation. Changing Path later does not reach an existing
    // reader, which is why SetPersistencePath releases both objects.
    file->SetFileName(Path);
  }
  // The state keeps ownership: the pointer is dead after a release, a change of class or path, or
  // a Reset.
  return FReader.get();
}

IKalvWriter* TKalvPersistenceState::GetWriter(bool& Created) {
  Created = false;
  if (!FWriter) {
    FWriter.reset(FWriterClass());
    Created = true;
    auto* file = dynamic_cast<TKalvFileWriter*>(FWriter.get());
    if (!file) throw pf::rtl::Exception("Unknown persistence class!");
    file->SetFileName(Path);
  }
  return FWriter.get();
}

void TKalvPersistenceState::SetReaderClass(TKalvReaderClass C) {
  // Each class has its own creating function, so comparing the pointers compares the classes; the
  // same class keeps the current reader.
  if (C == FReaderClass) return;
  FReader.reset();
  FReaderClass = C;
}

void TKalvPersistenceState::SetWriterClass(TKalvWriterClass C) {
  if (C == FWriterClass) return;
  // Changes not yet flushed are lost with the old writer.
  FWriter.reset();
  FWriterClass = C;
}

void TKalvPersistenceState::Reset(TKalvReaderClass Reader, TKalvWriterClass Writer) {
  FReader.reset();
  FWriter.reset();
  Path.clear();
  FReaderClass = Reader;
  FWriterClass = Writer;
}

namespace {
TKalvPersistenceState& layoutState() {
  // Built on the first call, so it is ready even for code that runs during static initialisation.
  static TKalvPersistenceState state(KalvReaderClass<TKalvXMLControlReader>, KalvWriterClass<TKalvXMLControlWriter>);
  return state;
}
}  // namespace

void TKalvPersistenceConfig::SetPersistencePath(const std::string& Path) {
  auto& s = layoutState();
  if (Path == s.Path) return;
  s.ReleaseReader();
  // Call Flush before changing the path, or the old file misses the pending changes.
  s.ReleaseWriter();
  s.Path = Path;
}
std::string TKalvPersistenceConfig::GetPersistencePath() { return layoutState().Path; }
IKalvReader* TKalvPersistenceConfig::GetReader() {
  bool created = false;
  return layoutState().GetReader(created);
}
IKalvWriter* TKalvPersistenceConfig::GetWriter() {
  bool created = false;
  return layoutState().GetWriter(created);
}
void TKalvPersistenceConfig::ReleaseReader() { layoutState().ReleaseReader(); }
void TKalvPersistenceConfig::ReleaseWriter() { layoutState().ReleaseWriter(); }
void TKalvPersistenceConfig::SetReaderClass(TKalvReaderClass ReaderClass) { layoutState().SetReaderClass(ReaderClass); }
void TKalvPersistenceConfig::SetWriterClass(TKalvWriterClass WriterClass) { layoutState().SetWriterClass(WriterClass); }
void TKalvPersistenceConfig::Reset() {
  layoutState().Reset(KalvReaderClass<TKalvXMLControlReader>, KalvWriterClass<TKalvXMLControlWriter>);
}

bool ReadLayoutInt(IKalvReader& Reader, const std::string& Key, const std::string& Prop, int& Value) {
  std::string text;
  Reader.ReadProperty(Key, Prop, text);
  int v = 0;
  // Parsed into a separate variable, so a caller can preset Value with its default: "120" replaces
  // it, while "12a" leaves it alone.
  if (text.empty() || !pf::rtl::tryStrToInt(text, v)) return false;
  Value = v;
  return true;
}
