/*
 * Puts a sample document on a PostgreSQL server and opens sessions on it. Create builds the schema
 * from the installer's lock objects, the package script and fixed rows, and returns the connection
 * that did it; Session opens a further connection with its own temporary tables; Drop removes the
 * schema. Separately, TStructureTable offers field rules in memory through a process-wide hook for
 * as long as it lives.
 */
#include "doc_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "kvz_build_paths.h"
#include "pf/rtl/strings.h"
#include "pf/rtl/value.h"
#include "services/KalvCtrl32Global.h"

namespace {
std::string ReadText(const std::string& Path) {
  // Binary mode keeps the line ends of the script exactly as stored.
  std::ifstream In(Path, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + Path);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

// A user's session closed just before may still be ending on the server, dropping its temporary tables, whose
// triggers call the schema's functions: the end and the drop can deadlock, and the server then undoes one of them.
// The drop is tried again until the session has gone.
void DropSchema(TKalvSQLConnection& Admin, const std::string& Schema) {
  // The loop has no bound of its own: it ends by the return or by the rethrow below.
  for (int Attempt = 1;; ++Attempt) {
    try {
      Admin.executeDirect("DROP SCHEMA IF EXISTS " + Schema + " CASCADE");
      return;
    } catch (const std::exception& E) {
      // Deadlocks on attempts 1 to 19 lead to another try; the twentieth, and an error of another
      // kind at once, goes to the caller.
      if (Attempt == 20 || std::string(E.what()).find("deadlock detected") == std::string::npos) throw;
    }
  }
}
}  // namespace

std::string PgConnInfoFromEnv() {
  auto Env = [](const char* Name, const char* Def) {
    const char* V = std::getenv(Name);
    // A variable set to an empty text counts as unset and gives the default.
    return std::string(V && *V ? V : Def);
  };
  return "host=" + Env("PF_TEST_PG_HOST", "localhost") + " port=" + Env("PF_TEST_PG_PORT", "5432") + " user=" +
         Env("PF_TEST_PG_USER", "postgres") + " password=" + Env("PF_TEST_PG_PASSWORD", "") +
         " dbname=" + Env("PF_TEST_PG_DATABASE", "postgres");
}

// Switches the whole process to PostgreSQL mode and leaves it so. The admin name is empty while
// connecting and during the session settings, and becomes Schema only afterwards.
std::unique_ptr<TKalvSQLConnection> ConnectPgSession(const std::string& Host, const std::string& Port,
                                                     const std::string& User, const std::string& Password,
                                                     const std::string& Database, const std::string& Schema,
                                                     const std::string& SearchPath) {
  g_PostgreSQL = true;
  auto C = std::make_unique<TKalvSQLConnection>();
  C->setParams({{"DriverID", "PG"},
                {"Database", Database},
                {"Server", Host},
                {"Port", Port},
                {"User_Name", User},
                {"Password", Password}});
  C->SetAdmin("");
  C->setConnected(true);
  C->SetSessionSetings();
  C->SetAdmin(Schema);
  // Taken as a ready list, for example "kvz_rules_t, public"; when empty, the server's own path
  // stays.
  if (!SearchPath.empty()) C->executeDirect("SET search_path TO " + SearchPath);
  return C;
}

std::string AdminObjectDdl(const std::string& Name) {
  const std::string X = ReadText(std::string(KVZ_SOURCE_DIR) + "/installer/archive/objects.xml");
  // Both quotes belong to the search, so lockdoceditat does not match inside unlockdoceditat.
  const std::size_t O = X.find("name=\"" + Name + "\"");
  if (O == std::string::npos) throw std::runtime_error("no object " + Name);
  const std::size_t B = X.find("<![CDATA[", O);
  const std::size_t E = X.find("]]>", B);
  // The opening mark has 9 characters. With B at 100 and E at 150 the text starts at 109 and is 41
  // long.
  return X.substr(B + 9, E - B - 9);
}

std::string DocPackageScript(const std::string& Schema) {
  const std::string S = ReadText(std::string(KVZ_SOURCE_DIR) + "/tests/data/fixtures/doc_package_pg.sql");
  // The script names its schema by a marker, so one script serves whichever schema a test picks.
  return pf::rtl::stringReplace(S, "<owner>", Schema, pf::rtl::rfReplaceAll);
}

std::unique_ptr<TKalvSQLConnection> TSampleDocument::Connect() const {
  return ConnectPgSession(Host, Port, User, Password, Database, Schema, Schema + ", public");
}

std::unique_ptr<TKalvSQLConnection> TSampleDocument::Session() const {
  auto C = Connect();
  // PostgreSQL temporary tables belong to one session, so every new session has to make its own.
  C->executeDirect("CALL " + Schema + ".create_kv_temps()");
  return C;
}

// The order matters: the old schema goes first, and the rows come after the script because they
// need its tables and sequences.
std::unique_ptr<TKalvSQLConnection> TSampleDocument::Create() const {
  auto Admin = Connect();
  DropSchema(*Admin, Schema);
  Admin->executeDirect("CREATE SCHEMA " + Schema);
  for (const char* Name : {"doc_lock", "lockdoceditat", "unlockdoceditat"}) Admin->executeDirect(AdminObjectDdl(Name));
  Admin->executeDirect(DocPackageScript(Schema));
  // The sequences are moved past the fixed codes 1 and 101 to 103, so that codes drawn later do
  // not collide with these rows.
  Admin->executeDirect(
      "INSERT INTO doc VALUES (1, 'D1', '2026-01-05', 'Client', 10);"
      "INSERT INTO docl VALUES (101, 1, 1, 'A', 1, 5), (102, 1, 2, 'B', 2, 6), (103, 1, 3, 'C', 3, 7);"
      "SELECT setval('seq_doc', 100); SELECT setval('seq_docl', 1000);");
  return Admin;
}

void TSampleDocument::Drop(TKalvSQLConnection& Admin) const {
  DropSchema(Admin, Schema);
}

// Returns the refusal's text, or an empty text when the edit was allowed; in that case the header
// stays in edit and the caller has to end it.
std::string EditRefusal(TDocTables& D) {
  try {
    D.Master.NetEdit();
  } catch (const std::exception& E) {
    return E.what();
  }
  return "";
}

// Makes 25 fields of which only five have real names; the others just hold their positions, since
// Rule fills a row by position.
TStructureTable::TStructureTable() {
  for (int i = 0; i < 25; ++i) {
    std::string N = "X" + std::to_string(i);
    if (i == 0) N = "TABELA";
    if (i == 1) N = "CAMP";
    if (i == 3) N = "TIPDOC";
    if (i == 21) N = "TOBEUPD";
    if (i == 24) N = "SQLCHANGE";
    S.fieldDefs().add(N, i == 3 || i == 21 ? pf::db::ftInteger : pf::db::ftString, 200);
  }
  S.indexDefs().add("TBL_FLD", "TABELA;CAMP");
  S.indexDefs().add("Master", "TABELA");
  S.indexDefs().add("TipMasterFld", "TIPDOC;TABELA;CAMP");
  S.createDataSet();
  S.setIndexName("TBL_FLD");
  // The hook keeps the address of this object, so it must stay where it is until the destructor
  // clears the hook.
  g_HostStructureTableHook = [this](int) { return &S; };
}

TStructureTable::~TStructureTable() { g_HostStructureTableHook = nullptr; }

void TStructureTable::Rule(const std::string& Table, const std::string& Field, int Kind, int ToBeUpdated,
                           const std::string& Sql) {
  // Fields not set below stay null.
  std::vector<pf::rtl::Value> Row(25, pf::rtl::Value::null());
  Row[0] = Table;
  Row[1] = Field;
  Row[3] = Kind;
  Row[21] = ToBeUpdated;
  Row[24] = Sql;
  S.appendRecord(Row);
}
