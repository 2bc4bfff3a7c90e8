#pragma once
// Local SQL over datasets that live only in memory: each dataset is copied into a memory table under the name the
// SQL uses for it, and the statement runs on an in-memory SQLite database (nothing is written to disk).

#include <memory>
#include <string>
#include <vector>

#include "pf/db/localsql.h"
#include "pf/db/memtable.h"

class TLocalSQLMod {
public:
  TLocalSQLMod();
  ~TLocalSQLMod();
  TLocalSQLMod(const TLocalSQLMod&) = delete;
  TLocalSQLMod& operator=(const TLocalSQLMod&) = delete;

  // A memory table named NumeTabla holding a copy of all the source's rows.
  void AddCursor(pf::db::DataSet* Source, const std::string& NumeTabla);
  // A one-row memory table named NumeTabla holding the source's current row (fields by position).
  void CloneCursor(pf::db::DataSet* Source, const std::string& NumeTabla);
  void ClearCursors();
  int CursorCount() const { return static_cast<int>(FCursors.size()); }
  pf::db::MemTable* Cursor(int Index) const { return FCursors.at(static_cast<std::size_t>(Index)).get(); }

  // Runs the text with every "Coalesce" (any case) made "Nvl": as a command, or as a query whose rows are then in
  // Query(). Errors of the engine reach the caller.
  void RunSql(const std::string& aSql, bool asCmd);
  // Runs the query (one statement) with its ":name" parameters taken from Binds by name; the rows are in Query().
  void RunQuery(const std::string& aSql, const pf::db::Params& Binds);
  pf::db::Query& Query() { return FLocal->query(); }

private:
  // Registers the cursors for the next statement; the text as the engine takes it.
  std::string Prepare(const std::string& aSql);
  std::unique_ptr<pf::db::LocalSql> FLocal;
  std::vector<std::unique_ptr<pf::db::MemTable>> FCursors;
};
