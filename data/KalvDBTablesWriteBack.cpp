// The write-back of a document table's change log (the platform's row by row, or the array statements of the fast
// path), the table's clones and the snapshot test mode of a master's post. It belongs to the document-table unit
// (data/KalvDBTables.h).

#include "data/KalvDBTables.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvErrors.h"
#include "data/KalvSQLConnection.h"
#include "data/SqLiteDB.h"
#include "pf/db/field.h"
#include "pf/db/servererrors.h"
#include "pf/rtl/datetime.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/startup.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvStrUtils.h"

using namespace pf::rtl;
using pf::db::DataSet;
using pf::db::EDatabaseError;

using namespace DocTables;

// --- write-back

bool TKalvDBTable::FastApplyPath() {
  if (filtered()) setFiltered(false);
  cancelRange();
  disableControls();
  TFinally Enable{[this] { enableControls(); }};
  std::string Name = FTableName;
  RemoveFirst(Name, AdminName() + ".", true);
  return FastApplyUpdates(*this, Name, *KalvConnection(), false);
}

void TKalvDBTable::NetUpdateRecord() {
  if (changeCount() == 0) return;
  TTx Tx(connection(), Pg());
  bool Ok = false;
  const unsigned ShownBefore = RefusedRowsShown();
  std::string Cause;
  if (!updateOptions().keyFields.empty() && g_FastApplyUpdates && KalvConnection()) {
    try {
      Ok = FastApplyPath();
    } catch (const std::exception& E) {
      DataTraceLine("NetUpdateRecord", E.what());
      Cause = E.what();
      Ok = false;
    }
  } else {
    Ok = applyUpdates(-1) == 0;
  }
  if (!Ok) {
    Tx.Rollback();
    // The user has seen the refused row's box: the post fails as a whole, silently, with the row kept as typed.
    if (RefusedRowsShown() != ShownBefore) throw pf::rtl::EAbort();
    throw EDatabaseError(Cause.empty() ? "NetUpdateRecord error" : "NetUpdateRecord error\r\n" + Cause);
  }
  if (Pg()) {
    if (!DeferCommitUpdates) commitUpdates();
    Tx.Commit();
  } else if (g_OldCommitUpdate && !DeferCommitUpdates) {
    commitUpdates();
  }
  if (FClone && active()) FClone->resync();
  if (FClone1 && active()) FClone1->resync();
}

void TKalvDBTable::ApplyUpdatesError(DataSet*, EDatabaseError& E, pf::db::UpdateKind, pf::db::ReconcileAction& Action,
                                     const pf::db::CustomMemData::Change& Row) {
  // The refused row keeps what the user typed: the whole post fails, the user mends the row and saves again.
  Action = pf::db::ReconcileAction::raFail;
  const std::string Key = fieldCount() > 0 ? fields(0)->fieldName() : std::string();
  const std::string Val = fieldCount() > 0 ? changeNewValue(Row, *fields(0)).asString() : std::string();
  ShowRefusedRow(Key, Val, E.message());
}

bool FastApplyUpdates(TKalvDBTable& T, const std::string& TableName, TKalvSQLConnection& Conn, bool Autonomous) {
  using namespace pf::db;
  std::vector<Field*> Fs;
  for (int i = 0; i < T.fieldCount(); ++i)
    if (T.fields(i)->fieldKind() == fkData) Fs.push_back(T.fields(i));
  if (Fs.empty()) return true;
  const int N = static_cast<int>(Fs.size());
  const std::string K = Fs[0]->fieldName();
  const bool Pg = g_PostgreSQL;
  const std::string CR = "\r";
  std::string Name = TableName;
  const std::string QName = Conn.Admin() + "." + TableName;
  std::string Cols = "  (  ", Params;
  for (int i = 0; i < N; ++i) {
    Cols += (i ? "," : "") + Fs[i]->fieldName();
    Params += std::string(i ? "," : "") + ":P" + std::to_string(i);
  }
  Cols += ")";
  const int Batch = FastApplyBatchSize();
  bool Ok = true;
  const RowTypes Stages[3] = {rtDeleted, rtInserted, rtModified};
  TFinally Restore{[&T] { T.setFilterChanges(rtModified | rtInserted | rtUnmodified); }};
  for (int s = 0; s < 3 && Ok; ++s) {
    const RowTypes Kind = Stages[s];
    std::string Sql;
    if (Kind == rtDeleted) {
      const std::string Del = "DELETE FROM " + (Pg ? Name : QName) + " WHERE " + K + " = :P0";
      Sql = (!Pg && Autonomous) ? "DECLARE PRAGMA AUTONOMOUS_TRANSACTION;" + CR + "BEGIN" + CR + "  " + Del + ";" + CR +
                                      "  COMMIT;" + CR + "END; "
                                : Del;
    } else if (Kind == rtInserted) {
      const std::string Ins = "INSERT INTO " + (Pg ? Name : QName) + " VALUES (" + Params + ")";
      Sql = (!Pg && Autonomous) ? "DECLARE PRAGMA AUTONOMOUS_TRANSACTION;" + CR + "BEGIN" + CR + "  " + Ins + "; " + CR +
                                      "  COMMIT;" + CR + "END; "
                                : Ins;
    } else {
      if (!Pg && pos(".", Name) == 0) Name = Conn.Admin() + "." + Name;
      const std::string Tail = Pg ? " )" : " FROM DUAL)";
      if (!Pg && Autonomous)
        Sql = "DECLARE PRAGMA AUTONOMOUS_TRANSACTION;" + CR + "BEGIN" + CR + "  UPDATE " + Name + " SET " + Cols +
              " = (SELECT " + Params + Tail + CR + "  WHERE " + CR + K + "=:P" + std::to_string(N) + "; " + CR +
              " COMMIT;" + CR + "END; ";
      else
        Sql = "UPDATE " + Name + " SET " + Cols + " = (SELECT " + Params + Tail + CR + "WHERE " + CR + K + "=:P" +
              std::to_string(N);
    }
    T.setFilterChanges(Kind);
    const int Count = T.recordCount();
    for (int First = 1; First <= Count; First += Batch) {
      const int Last = std::min(First + Batch - 1, Count);
      const int Rows = Last - First + 1;
      try {
        TKalvDBSQLTable Q(nullptr);
        Q.setConnection(&Conn);
        Q.KeepOracleSyntax = true;
        Q.setSql(Sql);
        Q.params().setArraySize(static_cast<std::size_t>(Rows));
        const int NP = Kind == rtDeleted ? 1 : (Kind == rtModified ? N + 1 : N);
        for (int i = 0; i < NP && i < static_cast<int>(Q.params().count()); ++i)
          Q.params()[i].setDataType(i < N ? Fs[i]->dataType() : Fs[0]->dataType());
        T.first();
        if (First > 1) T.moveBy(First - 1);
        int j = 0;
        while (T.recNo() <= Last && !T.eof() && j < Rows) {
          for (int i = 0; i < NP && i < static_cast<int>(Q.params().count()); ++i)
            Q.params()[i].setValue(static_cast<std::size_t>(j), (i < N ? Fs[i] : Fs[0])->value());
          ++j;
          T.next();
        }
        DataTraceSql("FastApplyUpdates " + std::to_string(j) + " rows: " + Sql);
        TTx Tx(&Conn, Pg && Kind == rtInserted);
        Q.execute(j);
        Tx.Commit();
      } catch (const std::exception& E) {
        // The first refusal names its row (the array statement tells which one failed); later batches of a
        // stage that already failed are traced only.
        const auto* Server = dynamic_cast<const pf::db::EServerError*>(&E);
        if (Server && Server->rowIndex() >= 0) {
          T.first();
          T.moveBy(First - 1 + static_cast<int>(Server->rowIndex()));
        }
        if (Ok) ShowRefusedRow(K, Fs[0]->asString(), E.what());
        Ok = false;
        DataTraceLine(K + " : " + Fs[0]->asString() + "..." + E.what(), "Eroare Apply updates");
      }
    }
  }
  return Ok;
}

// --- clones

pf::db::MemTable* TKalvDBTable::MakeClone(bool WithInsertHook) {
  auto C = std::make_unique<pf::db::MemTable>();
  C->cloneCursor(*this, false, true);
  C->setLogChanges(true);
  if (WithInsertHook) C->afterInsert = [this](DataSet* D) { CloneAfterInsert(D); };
  return C.release();
}

pf::db::MemTable* TKalvDBTable::Clone() {
  if (!FClone && active()) FClone.reset(MakeClone(true));
  return FClone.get();
}
pf::db::MemTable* TKalvDBTable::Clone1() {
  if (!FClone1 && active()) FClone1.reset(MakeClone(false));
  return FClone1.get();
}

void TKalvDBTable::SaveStateClone() {
  FCloneAlocat = FClone != nullptr;
  if (FClone) {
    FCloneIndexname = FClone->indexName();
    FCloneFilter = FClone->filter();
    FCloneFiltered = FClone->filtered();
  }
  FClone1Alocat = FClone1 != nullptr;
  if (FClone1) {
    FClone1Indexname = FClone1->indexName();
    FClone1Filter = FClone1->filter();
    FClone1Filtered = FClone1->filtered();
  }
}

void TKalvDBTable::ReleaseClone() {
  FClone.reset();
  FClone1.reset();
}

void TKalvDBTable::RealocaClone() {
  if (FCloneAlocat) Clone();
  if (FClone1Alocat) Clone1();
}

void TKalvDBTable::RestoreStateClone() {
  if (FClone) {
    FClone->setIndexName(FCloneIndexname);
    FClone->setFilter(FCloneFilter);
    FClone->setFiltered(FCloneFiltered);
  }
  if (FClone1) {
    FClone1->setIndexName(FClone1Indexname);
    FClone1->setFilter(FClone1Filter);
    FClone1->setFiltered(FClone1Filtered);
  }
}

// --- snapshot test mode

namespace {
std::string SnapshotFolder() { return ExeSubFolder("NetPOST"); }

void AppendRow(pf::db::MemTable& M, TKalvDBTable& T) {
  for (int i = 0; i < T.fieldCount(); ++i)
    M.appendRecord({T.fields(i)->fieldName(), T.fields(i)->asString().substr(0, 500)});
}

bool SameSnapshotValue(const std::string& A, const std::string& B) {
  if (A == B) return true;
  return (A.empty() && (B == "0" || B == "?")) || (B.empty() && (A == "0" || A == "?"));
}
}  // namespace

void TKalvDBMasterTable::SaveNetPostSnapshot() {
  const std::string Folder = SnapshotFolder();
  {
    auto M = std::make_unique<pf::db::MemTable>();
    M->fieldDefs().add("FN", pf::db::ftString, 50);
    M->fieldDefs().add("FV", pf::db::ftString, 500);
    M->createDataSet();
    AppendRow(*M, *this);
    M->saveToFile(Folder + AfterTmp(TableName()) + ".FDS");
  }
  for (auto* D : FDetails) {
    if (!D || !D->active()) continue;
    pf::db::MemTable M;
    M.fieldDefs().add("FN", pf::db::ftString, 50);
    M.fieldDefs().add("FV", pf::db::ftString, 500);
    M.createDataSet();
    const pf::db::Bookmark B = D->getBookmark();
    D->first();
    while (!D->eof()) {
      AppendRow(M, *D);
      D->next();
    }
    if (!B.empty() && D->bookmarkValid(B)) D->gotoBookmark(B);
    M.saveToFile(Folder + AfterTmp(D->TableName()) + ".FDS");
  }
}

void TKalvDBMasterTable::CompareTable(TKalvDBTable& T, int Kind, pf::db::MemTable& Snap, pf::rtl::StringList& Ignore) {
  const std::string Name = AfterTmp(T.TableName());
  if (T.isEmpty() || Ignore.indexOf(Name + ".IGNORE") >= 0) return;
  Snap.first();
  auto CompareRow = [&] {
    for (int i = 0; i < T.fieldCount(); ++i) {
      if (Snap.eof()) return;
      const std::string Old = Snap.fieldByName("FV").asString();
      Snap.next();
      const std::string Key = Name + "." + T.fields(i)->fieldName();
      if (i < Kind || Ignore.indexOf(Key) >= 0) continue;
      const std::string New = T.fields(i)->asString();
      if (SameSnapshotValue(Old, New)) continue;
      const std::string Text = Key + "#: [" + Old + "] <> [" + New + "]...##IGNORE field?#";
      const auto R = AskUser(Text, mbYesNoCancel);
      if (R == kMrYes) Ignore.add(Key);
      else AddTraceLineForced("ErrValue: " + Key, ": [" + Old + "] <> [" + New + "]");
    }
  };
  if (Kind == 1) {
    CompareRow();
    return;
  }
  T.first();
  while (!T.eof()) {
    CompareRow();
    T.next();
  }
}

void TKalvDBMasterTable::CompareNetPostSnapshot() {
  const std::string Folder = SnapshotFolder();
  const std::string IgnoreFile = Folder + AfterTmp(TableName()) + "_IGNORE.TXT";
  pf::rtl::StringList Ignore;
  Ignore.setSorted(true);
  Ignore.setCaseSensitive(false);
  Ignore.setDuplicates(pf::rtl::Duplicates::Ignore);
  if (std::filesystem::exists(IgnoreFile)) Ignore.loadFromFile(IgnoreFile);
  const int Before = Ignore.count();
  {
    pf::db::MemTable Snap;
    Snap.loadFromFile(Folder + AfterTmp(TableName()) + ".FDS");
    CompareTable(*this, 1, Snap, Ignore);
  }
  for (auto* D : FDetails) {
    if (!D) continue;
    const std::string N = AfterTmp(D->TableName());
    if (N.empty() || pos("INITIAL", N) > 0) continue;
    pf::db::MemTable Snap;
    Snap.loadFromFile(Folder + N + ".FDS");
    CompareTable(*D, 2, Snap, Ignore);
  }
  if (Ignore.count() <= Before) return;
  // Programs comparing the same table share the list: its lines as they stand now, with the ones found here added,
  // read and written under the folder's lock.
  UpdateSharedFile(IgnoreFile, [&] {
    pf::rtl::StringList Now;
    Now.setSorted(true);
    Now.setCaseSensitive(false);
    Now.setDuplicates(pf::rtl::Duplicates::Ignore);
    if (std::filesystem::exists(IgnoreFile)) Now.loadFromFile(IgnoreFile);
    for (int i = 0; i < Ignore.count(); ++i) Now.add(Ignore[i]);
    Now.saveToFile(IgnoreFile);
  });
}
