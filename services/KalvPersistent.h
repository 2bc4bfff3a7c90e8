#pragma once
// Key/property/value persistence of layouts (sizes, positions, column widths, window states): an abstract
// writer and reader, their file-based pair over a one-table memory-table file (fields Key 200, Property 50,
// Value 250, index "Unic" on "Key;Property", one record per pair, an empty value deletes), and the class-level
// configuration that hands out one current reader and writer for one current file.

#include <memory>
#include <string>

namespace pf::rtl {
class Persistent;
}
namespace pf::db {
class MemTable;
}

class IKalvWriter {
public:
  virtual ~IKalvWriter() = default;
  virtual void WriteProperty(const std::string& Key, int Prop, const std::string& Value);
  virtual void WriteProperty(const std::string& Key, pf::rtl::Persistent* Obj, const std::string& Prop);
  virtual void WriteProperty(const std::string& Key, const std::string& Prop, const std::string& Value);
  virtual void Flush();
};

class IKalvReader {
public:
  virtual ~IKalvReader() = default;
  virtual std::string ReadValue(const std::string& Key, int Prop, const std::string& Value);
  virtual void ReadProperty(const std::string& Key, pf::rtl::Persistent* Obj, const std::string& Prop);
  virtual void ReadProperty(const std::string& Key, const std::string& Prop, std::string& Value);
};

class TKalvFileWriter : public IKalvWriter {
public:
  virtual void SetFileName(const std::string& FileName) { FFileName = FileName; }
  const std::string& FileName() const { return FFileName; }

protected:
  std::string FFileName;
};

class TKalvFileReader : public IKalvReader {
public:
  virtual void SetFileName(const std::string& FileName) { FFileName = FileName; }
  const std::string& FileName() const { return FFileName; }

protected:
  std::string FFileName;
};

class TKalvXMLControlWriter : public TKalvFileWriter {
public:
  ~TKalvXMLControlWriter() override;
  void SetFileName(const std::string& FileName) override;
  void WriteProperty(const std::string& Key, int Prop, const std::string& Value) override;
  void WriteProperty(const std::string& Key, pf::rtl::Persistent* Obj, const std::string& Prop) override;
  void WriteProperty(const std::string& Key, const std::string& Prop, const std::string& Value) override;
  void Flush() override;

private:
  std::unique_ptr<pf::db::MemTable> FOutput;
};

class TKalvXMLControlReader : public TKalvFileReader {
public:
  ~TKalvXMLControlReader() override;
  void SetFileName(const std::string& FileName) override;
  std::string ReadValue(const std::string& Key, int Prop, const std::string& Value) override;
  void ReadProperty(const std::string& Key, pf::rtl::Persistent* Obj, const std::string& Prop) override;
  void ReadProperty(const std::string& Key, const std::string& Prop, std::string& Value) override;

private:
  std::unique_ptr<pf::db::MemTable> FInput;
};

// Moves a file that cannot be read out of the way of a new one: beside it, as Path + ".damaged", or when a copy kept
// before has that name, the first free one of Path + ".damaged.2", ".damaged.3"...; there it can still be looked at
// or mended. The name it is kept under; empty when it could not be moved.
std::string KeepDamagedFile(const std::string& Path);

// Class references: a routine that creates an object of the class (compare them to tell classes apart).
using TKalvWriterClass = IKalvWriter* (*)();
using TKalvReaderClass = IKalvReader* (*)();
template <class T>
IKalvWriter* KalvWriterClass() {
  return new T();
}
template <class T>
IKalvReader* KalvReaderClass() {
  return new T();
}

// The current path, reader and writer of one store (layouts here, translations in KalvTranslate).
class TKalvPersistenceState {
public:
  TKalvPersistenceState(TKalvReaderClass Reader, TKalvWriterClass Writer) : FReaderClass(Reader), FWriterClass(Writer) {}
  std::string Path;
  // The current reader or writer, created from the class and given the current path when there is none;
  // EKalvPersistence "Unknown persistence class!" for a class that is not file-based (the object stays current).
  IKalvReader* GetReader(bool& Created);
  IKalvWriter* GetWriter(bool& Created);
  void ReleaseReader() { FReader.reset(); }
  void ReleaseWriter() { FWriter.reset(); }
  void SetReaderClass(TKalvReaderClass C);
  void SetWriterClass(TKalvWriterClass C);
  void Reset(TKalvReaderClass Reader, TKalvWriterClass Writer);

private:
  TKalvReaderClass FReaderClass;
  TKalvWriterClass FWriterClass;
  std::unique_ptr<IKalvReader> FReader;
  std::unique_ptr<IKalvWriter> FWriter;
};

class TKalvPersistenceConfig {
public:
  // Another path frees the current reader and writer; the same path keeps them.
  static void SetPersistencePath(const std::string& Path);
  static std::string GetPersistencePath();
  static IKalvReader* GetReader();
  static IKalvWriter* GetWriter();
  // Releasing the writer does not flush it.
  static void ReleaseReader();
  static void ReleaseWriter();
  static void SetReaderClass(TKalvReaderClass ReaderClass);
  static void SetWriterClass(TKalvWriterClass WriterClass);
  // Back to the start state: no path, the file-based classes, no reader or writer (also the unit's end).
  static void Reset();
};

// What persistent controls implement.
class IKalvPersistent {
public:
  virtual ~IKalvPersistent() = default;
  virtual void WriteObj(IKalvWriter* Writer) = 0;
  virtual void ReadObj(IKalvReader* Reader) = 0;
  virtual void WriteChildObj(const std::string& ParentKey, IKalvWriter* Writer) = 0;
  virtual void ReadChildObj(const std::string& ParentKey, IKalvReader* Reader) = 0;
};

// A layout value read as a whole number; false (Value unchanged) when missing, empty or not a number.
bool ReadLayoutInt(IKalvReader& Reader, const std::string& Key, const std::string& Prop, int& Value);
