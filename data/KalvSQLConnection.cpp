/*
 * Opens and configures database sessions on Oracle or PostgreSQL and runs SQL on them. Connecting
 * with a schema name in FAdmin leads to InitVariabileSesiune, which sets the schema, fills the
 * session record VS and then sends the session settings. Commands pass through ExecuteDirect,
 * which adapts placeholders and Oracle blocks to the server, and RunExecution, which can move the
 * call to a worker thread while the window keeps serving messages. User-written queries take a
 * separate path with a time limit and a closing rollback. The pool clones g_CurrentConnection when
 * no connection is free.
 */
#include "data/KalvSQLConnection.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBSQLTable.h"
#include "data/KalvErrors.h"
#include "data/KalvUserSqlCheck.h"
#include "services/KalvSqlText.h"
#include "pf/db/errors.h"
#include "pf/db/params.h"
#include "pf/db/query.h"
#include "pf/db/servererrors.h"
#include "pf/os/process.h"
#include "pf/os/thread.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"
#include "services/ProcTimeContor.h"

using namespace pf::rtl;

TKalvSQLConnection* g_CurrentConnection = nullptr;
// Below 0 until SetRolFirma has read the setting from the database; 0 means company roles are off.
// ExecuteDirect compares with exactly 1 before it drops a SET ROLE DBA.
std::int32_t g_RoleSecuring = -1;
std::string g_SessionKey;
// Counts the live clones of all threads together, while t_ThreadCloneCount counts those made on
// the current thread.
std::atomic<std::int32_t> g_CloneCount{0};
// While this is set, a worker thread that makes its first clone waits in CloneProperties, for
// about five seconds at most.
std::atomic<bool> g_CloneHold{false};
bool g_RestServerMode = false;
bool g_RestQueryWarningOff = false;

namespace {

thread_local std::int32_t t_ThreadCloneCount = 0;

const char* const kRestWarning = "Atentie, apel din RestServer pe conexiunea principala";
// Raised by the company-role block when the server swallowed a missing or invalid role package, so the client
// does not record the role as set.
constexpr std::int32_t kRoleSkippedCode = 20998;

std::string ReplaceText(const std::string& S, const std::string& Old, const std::string& New) {
  return stringReplace(S, Old, New, rfReplaceAll | rfIgnoreCase);
}

// The command as compared by the two skips: semicolons removed, trimmed, upper case.
std::string NormalisedCommand(const std::string& Command) {
  return upperCase(trim(stringReplace(Command, ";", "")));
}

// Times a scope: the destructor stops the counter also when the call raises. Without
// g_ProcCounters nothing is timed.
class ProcTimer {
public:
  explicit ProcTimer(const char* Name) : FName(Name) {
    if (g_ProcCounters) ProcTimeStart(*g_ProcCounters, FName);
  }
  ~ProcTimer() {
    if (g_ProcCounters) ProcTimeStop(*g_ProcCounters, FName);
  }

private:
  std::string FName;
};

std::string SqlText(const std::string& S) { return quotedStr(S); }

}  // namespace

std::int32_t ThreadCloneCount() { return t_ThreadCloneCount; }

// ---------------------------------------------------------------------------------------------------------------

TKalvSQLConnection::TKalvSQLConnection(Component* AOwner) : pf::db::Connection(AOwner) {
  KV_DocNestIndex = 0;
  FKV_Params = std::make_unique<StringList>();
  FKV_Params->setCaseSensitive(false);
  // VS only borrows this list; FKV_Params owns it. Copying a whole VS from another connection
  // would bring in that connection's pointer, which is why CloneVariabileSesiune copies field by
  // field.
  VS.KV_Params = FKV_Params.get();
  params().set(pf::db::kParamCharacterSet, g_ClientCharset);
}

TKalvSQLConnection::~TKalvSQLConnection() {
  ReleaseCloneCount();
  VS.KV_Params = nullptr;
  // The global pointers must not outlive the object they point at. Later code then finds null,
  // which GetaFreeConnection and CurrentCompanyCode test for.
  if (g_CurrentConnection == this) g_CurrentConnection = nullptr;
  if (g_DefaultConnection == this) g_DefaultConnection = nullptr;
  try {
    // A destructor must not let an exception out, so a failing disconnect is dropped.
    close();
  } catch (...) {
  }
}

void TKalvSQLConnection::doConnect() {
  // The application name is a connection parameter, so it has to be in place before the base class
  // connects. It is the file name of the running program.
  if (g_PostgreSQL && !connected())
    params().set(pf::db::kParamApplicationName, extractFileName(pf::os::executablePath()));
  FKV_Params->clear();
  pf::db::Connection::doConnect();
}

void TKalvSQLConnection::setConnected(bool Value) {
  pf::db::Connection::setConnected(Value);
  // The session is set up after the base class has connected, and only when a schema name is
  // known. Setting true again on an open connection repeats the setup.
  if (connected() && Value && !FAdmin.empty()) InitVariabileSesiune();
}

namespace {
// The schema name is concatenated into session statements that take no bind parameters, so a name
// that would need quoting is refused with an exception instead of being sent.
void RequirePlainSchemaName(const std::string& Value) {
  if (!IsPlainSchemaName(Value))
    throw pf::db::EDatabaseError("The schema name \"" + Value + "\" is not a plain identifier; the session is not set up");
}
}  // namespace

// --- session ---------------------------------------------------------------------------------------------------

void TKalvSQLConnection::InitVariabileSesiune() {
  // The order matters: the name is checked before it enters any SQL, the schema is set before
  // company data is read, and VS is filled before SetSessionSetings, because SetPlanCacheMode and
  // SetCursor_Tuple_Fraction send nothing while VS.g_sUser is empty.
  RequirePlainSchemaName(FAdmin);
  if (g_PostgreSQL) {
    ExecuteDirect("SET SEARCH_PATH TO PUBLIC, " + FAdmin + ",ZadaZivuz", true);
    if (SkipCreateTemps) {
      const std::string Text = "do language plpgsql $$ BEGIN  PERFORM set_config('kv_pgtt.schema'," +
                               SqlText(lowerCase(FAdmin)) + ",false); END;$$;";
      // This goes to the driver directly because the text is already a complete DO block;
      // ExecuteDirect without SkipTranslation would see its BEGIN and wrap it a second time. The
      // false passed to set_config keeps the value for the whole session, not just the
      // transaction.
      guarded([&](pf::db::Driver& D) { D.executeDirect(Text); });
    } else {
      CreateTemps();
    }
  } else {
    ExecuteDirect("ALTER SESSION SET CURRENT_SCHEMA = " + FAdmin);
    SetRolFirma(FAdmin, false);
  }
  SetSesiuneVal();
  if (g_InteractiveUI && g_CurrentConnection) {
    // With a user interface the new session takes over the values of the current connection
    // instead of reading the company again. The copy is taken first because the current connection
    // may be this one.
    const TVariabileSesiune Snapshot = g_CurrentConnection->VS;
    CloneVariabileSesiune(Snapshot);
  } else {
    GetDateSkema();
  }
  SetSessionSetings();
}

void TKalvSQLConnection::CreateTemps() {
  // Decided once, so the busy cursor is switched off exactly when it was switched on, on the
  // normal way out as well as before the rethrow.
  const bool Cursor = g_InteractiveUI && g_DataServices.SetBusyCursor;
  if (Cursor) g_DataServices.SetBusyCursor(true);
  try {
    ExecuteDirect("CALL " + FAdmin + ".CREATE_KV_TEMPS()");
  } catch (...) {
    if (Cursor) g_DataServices.SetBusyCursor(false);
    throw;
  }
  if (Cursor) g_DataServices.SetBusyCursor(false);
}

// Accepts 1 to 9 digits and returns anything else as empty: "12" stays "12", "12a" becomes "". The
// caller treats empty as no trace at all.
std::string SafeTraceLevel(const std::string& Value) {
  if (Value.empty() || Value.size() > 9) return {};
  for (char c : Value)
    if (c < '0' || c > '9') return {};
  return Value;
}

// Accepts 1 to 64 ASCII letters, digits or underscores. The value ends up between quotes in an
// ALTER SESSION statement, so a quote or a blank makes the whole value empty and the caller falls
// back to "kvz".
std::string SafeTraceIdentifier(const std::string& Value) {
  if (Value.empty() || Value.size() > 64) return {};
  for (char c : Value) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!ok) return {};
  }
  return Value;
}

// Requires 1 to 128 characters, starting with an ASCII letter or underscore; digits, $ and # may
// follow. "KV_2024" passes, while "2024_KV", "KV.A" and a name with a blank do not.
bool IsPlainSchemaName(const std::string& Value) {
  if (Value.empty() || Value.size() > 128) return false;
  const auto Letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!Letter(Value[0])) return false;
  for (char c : Value)
    if (!Letter(c) && !(c >= '0' && c <= '9') && c != '$' && c != '#') return false;
  return true;
}

namespace {

// What the session's database orders its texts by (PgTextOrder); byte order when the server does not say.
std::string ServerTextOrder(pf::db::Connection& C) {
  // The catalogue's columns differ between server versions: read as a whole row, a missing one is null.
  static const char* const Sql =
      "SELECT d.datcollate, j->>'datlocprovider', coalesce(j->>'datlocale', j->>'daticulocale'), j->>'daticurules', "
      "CASE WHEN j->>'datlocprovider' = 'i' THEN pg_database_collation_actual_version(d.oid) END "
      "FROM pg_database d CROSS JOIN LATERAL to_jsonb(d) j WHERE d.datname = current_database()";
  try {
    pf::db::Query Q;
    Q.setConnection(&C);
    Q.setSql(Sql);
    Q.open();
    if (Q.eof()) return {};
    // The columns are passed out of query order: PgTextOrder wants the provider (column 1) before
    // the collation (column 0), and the version (column 4) before the rules (column 3).
    return PgTextOrder(Q.fields(1)->asString(), Q.fields(0)->asString(), Q.fields(2)->asString(),
                       Q.fields(4)->asString(), Q.fields(3)->asString());
  } catch (const std::exception&) {
  }
  // a server before version 15 knows its C library collations only
  try {
    // An empty provider makes PgTextOrder treat the name as a C library collation. If this query
    // fails too, the empty result stands for byte order.
    return PgTextOrder("", C.execScalar("SELECT datcollate FROM pg_database WHERE datname = current_database()")
                               .asString(), "", "", "");
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

namespace {

bool TextKind(pf::db::FieldType T) {
  return T == pf::db::ftString || T == pf::db::ftWideString || T == pf::db::ftFixedChar ||
         T == pf::db::ftMemo || T == pf::db::ftWideMemo;
}

// The orders of the text fields of the rows a PostgreSQL query read, asked of the server by the collation of each
// result column (pg_collation_for), with the statement run for no row. A field of the database's own collation keeps
// the rows' order; one the server could not describe is marked unknown.
std::map<std::string, std::string> ReadFieldTextOrders(pf::db::SqlDataSet& Rows) {
  std::map<std::string, std::string> Orders;
  std::vector<std::pair<std::string, int>> Texts;  // field, result column
  int Last = -1;
  // Fields without a result column get no entry in the map, so FieldTextOrder gives them the order
  // of the rows. Last remembers the highest column needed, since the alias list below has to reach
  // that far.
  for (int i = 0; i < Rows.fieldCount(); ++i) {
    const pf::db::Field* F = Rows.fields(i);
    const int Column = Rows.resultColumnOf(F->fieldName());
    if (!TextKind(F->dataType()) || Column < 0) continue;
    Texts.emplace_back(F->fieldName(), Column);
    Last = std::max(Last, Column);
  }
  if (Texts.empty()) return Orders;
  auto* Source = dynamic_cast<pf::db::Query*>(&Rows);
  pf::db::Connection* C = Rows.connection();
  const bool Pg = C && C->connected() && sameText(Rows.textCollationDriver(), "PG");
  if (!Pg) {
    // Other servers order as their session says; rows of no session order by bytes.
    return Orders;
  }
  try {
    // Raised only to reach the handler below: rows that do not come from a Query have no statement
    // to ask about, so their text fields are marked unknown.
    if (!Source) throw Exception("no statement");
    std::string Names, Values;
    // The columns are renamed by position because the statement may return duplicate or unnamed
    // columns. PostgreSQL accepts an alias list shorter than the column list, so columns after
    // Last need no name.
    for (int k = 0; k <= Last; ++k) Names += (k ? ", " : "") + std::string("kvz_col_") + std::to_string(k);
    for (const auto& [Name, Column] : Texts)
      Values += std::string(Values.empty() ? "" : ", ") + "(" + std::to_string(Column) +
                ", pg_collation_for(q.kvz_col_" + std::to_string(Column) + "))";
    pf::db::Query Q;
    Q.setConnection(C);
    // LIMIT 0 fetches no row, and the left join from (SELECT 1) still yields one row of nulls on
    // which pg_collation_for can report each column's collation. The line breaks around the
    // statement keep a trailing "--" comment in it from swallowing the closing bracket.
    Q.setSql("SELECT v.n, c.collprovider, j->>'collcollate', coalesce(j->>'colllocale', j->>'colliculocale'), "
             "CASE WHEN c.collprovider = 'i' THEN pg_collation_actual_version(c.oid) END, j->>'collicurules', "
             "j->>'collctype' "
             "FROM (SELECT 1) o LEFT JOIN (SELECT * FROM (\n" + Source->statementText() + "\n) s(" + Names +
             ") LIMIT 0) q ON true CROSS JOIN LATERAL (VALUES " + Values +
             ") v(n, coll) LEFT JOIN pg_collation c ON c.oid = v.coll::regcollation "
             "LEFT JOIN LATERAL to_jsonb(c) j ON true");
    // The wrapped statement still contains its parameters, so their types and values are copied by
    // name from the original query.
    for (std::size_t i = 0; i < Q.params().count(); ++i)
      if (const pf::db::Param* P = Source->params().findParam(Q.params()[i].name())) {
        Q.params()[i].setDataType(P->dataType());
        Q.params()[i].setValue(P->value());
      }
    Q.open();
    for (; !Q.eof(); Q.next()) {
      const int Column = Q.fields(0)->asInteger();
      const std::string Provider = Q.fields(1)->asString();
      const auto Plain = [](const std::string& Locale) { return Locale == "C" || Locale == "POSIX"; };
      // Both "C" and the empty string mean byte order, but "C" also says that case changes touch a
      // to z only. A C library collation with collate "C" and ctype "C" gives "C"; with ctype
      // "ro_RO.UTF-8" it goes through PgTextOrder and gives "". A leading "?" marks an order that
      // cannot be reproduced here.
      std::string Order;
      if (Provider == "d" || Q.fields(1)->isNull())
        Order = Rows.textCollation();
      else if ((Provider == "c" && Plain(Q.fields(6)->asString())) || (Provider == "b" && Plain(Q.fields(3)->asString())))
        // Bytes, and only a to z change case (upper, lower).
        Order = Provider == "b" || Plain(Q.fields(2)->asString()) ? "C" : "?" + Q.fields(2)->asString();
      else
        Order = PgTextOrder(Provider, Q.fields(2)->asString(), Q.fields(3)->asString(), Q.fields(4)->asString(),
                            Q.fields(5)->asString());
      for (const auto& [Name, At] : Texts)
        if (At == Column) Orders[Name] = Order;
    }
  } catch (const std::exception&) {
    // One failure marks all the text fields, including those already resolved, so no field is
    // sorted by a half-read answer.
    for (const auto& [Name, Column] : Texts) Orders[Name] = "?" + Rows.textCollation();
  }
  return Orders;
}

}  // namespace

// Works out the orders at the first question about a data set and stores them there, so later
// calls cost a map lookup. The reference can point into that stored map: do not keep it longer
// than the data set.
const std::string& FieldTextOrder(const pf::db::Field& F) {
  static const std::string Bytes;
  auto* Rows = dynamic_cast<pf::db::SqlDataSet*>(F.dataSet());
  if (!Rows) return Bytes;
  if (!Rows->fieldTextCollations()) {
    if (sameText(Rows->textCollationDriver(), "PG") && (!Rows->connection() || !Rows->connection()->connected())) {
      // The server the rows came from can no longer be asked: a text field's own collation is not known.
      std::map<std::string, std::string> Unknown;
      for (int i = 0; i < Rows->fieldCount(); ++i)
        if (TextKind(Rows->fields(i)->dataType()))
          Unknown[Rows->fields(i)->fieldName()] = "?" + Rows->textCollation();
      Rows->setFieldTextCollations(std::move(Unknown));
    } else {
      Rows->setFieldTextCollations(ReadFieldTextOrders(*Rows));
    }
  }
  const std::map<std::string, std::string>& Orders = *Rows->fieldTextCollations();
  const auto It = Orders.find(F.fieldName());
  // A missing entry is a normal case, for example a field that is not text or a server other than
  // PostgreSQL; the order of the rows then applies.
  return It != Orders.end() ? It->second : Rows->textCollation();
}

void TKalvSQLConnection::SetSessionSetings() {
  if (g_PostgreSQL) {
    // The first group uses Windows locale names. On a server that does not know them the exception
    // handler runs the same settings with the Linux names.
    const char* const Lines[] = {"DO $$ ",
                                 "BEGIN ",
                                 "  SET LC_MESSAGES=\"Romanian_Romania.1250\"; ",
                                 "  SET LC_NUMERIC =\"Romanian_Romania.1250\"; ",
                                 "  SET LC_TIME    =\"Romanian_Romania.1250\"; ",
                                 "  SET LC_MONETARY=\"Romanian_Romania.1250\"; ",
                                 "EXCEPTION WHEN OTHERS THEN ",
                                 "  SET LC_MESSAGES=\"ro_RO.UTF-8\"; ",
                                 "  SET LC_NUMERIC =\"ro_RO.UTF-8\"; ",
                                 "  SET LC_TIME    =\"ro_RO.UTF-8\"; ",
                                 "  SET LC_MONETARY=\"ro_RO.UTF-8\"; ",
                                 "END$$;"};
    std::string Block;
    for (const char* L : Lines) {
      if (!Block.empty()) Block += '\n';
      Block += L;
    }
    // Translation is skipped because the text brings its own DO block, and its BEGIN would
    // otherwise be wrapped once more.
    ExecuteDirect(Block, true);
    ExecuteDirect("SET datestyle TO GERMAN");
    // Filter values reach statements as literals with their quotes doubled: a backslash must stay a plain
    // character whatever the server's default is.
    ExecuteDirect("SET standard_conforming_strings TO on");
    // Rows read from this session and filtered on the client order texts as this server does.
    setTextCollation(ServerTextOrder(*this));
    SetPlanCacheMode();
    SetCursor_Tuple_Fraction();
    return;
  }
  ExecuteDirect("ALTER SESSION SET NLS_TERRITORY          = \"ROMANIA\"");
  ExecuteDirect("ALTER SESSION SET NLS_LANGUAGE           = \"ROMANIAN\"");
  ExecuteDirect("ALTER SESSION SET NLS_DATE_LANGUAGE      = \"ROMANIAN\"");
  ExecuteDirect("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = \".,\"");
  ExecuteDirect("ALTER SESSION SET NLS_DATE_FORMAT        = \"DD.MM.YYYY\"");
  ExecuteDirect("ALTER SESSION SET NLS_SORT               = \"BINARY\"");
  // An empty collation is byte order, which matches the BINARY sort just set on the server.
  setTextCollation("");
  const std::string Level = ReadIniBesideExe("ORACLE", "TRACE_SQL", "?", g_ConnIniName);
  // "?" is the default handed to the ini read, so it means that no trace level is configured.
  if (Level == "?") return;
  // The ini values go into session statements: only a number and a plain identifier are accepted.
  const std::string SafeLevel = SafeTraceLevel(Level);
  if (SafeLevel.empty()) return;
  std::string Ext = SafeTraceIdentifier(ReadIniBesideExe("ORACLE", "TRACEFILE_EXT", "kvz", g_ConnIniName));
  if (Ext.empty()) Ext = "kvz";
  ExecuteDirect("ALTER SESSION SET TRACEFILE_IDENTIFIER = '" + Ext + "'");
  ExecuteDirect("ALTER SESSION SET TIMED_STATISTICS = TRUE ");
  ExecuteDirect("ALTER SESSION SET EVENTS ' 10046 trace name context forever, level " + SafeLevel + "'");
}

void TKalvSQLConnection::SetRolFirma(const std::string& aSkema, bool aForce) {
  if (g_PostgreSQL) return;
  // The name is compared with FRolFirma in trimmed upper case, so " kv1" and "KV1" count as the
  // same role and cause no second round trip.
  const std::string S = upperCase(trim(aSkema));
  if (S.empty() || (S == FRolFirma && !aForce)) return;
  if (g_RoleSecuring == 0) {
    // With company roles off there is nothing to switch to, but a forced call still enables all
    // granted roles; the block itself swallows a refusal.
    if (aForce) ExecuteDirect("BEGIN DBMS_SESSION.SET_ROLE('ALL'); EXCEPTION WHEN OTHERS THEN NULL; END;", true);
    return;
  }
  if (g_RoleSecuring < 0) {
    // A failed read leaves the setting unread, so the next call asks again instead of switching roles off for
    // the rest of the run.
    std::int32_t Setting = -1;
    try {
      const pf::rtl::Value V = execScalar(
          "SELECT NVL(MAX(TO_NUMBER(TRIM(VALOARE))), 0) FROM ZADAZIVUZ.KV_SETARI WHERE CHEIE = 'SECURIZARE_ROLURI'");
      // A missing or null setting counts as 0, so roles stay off unless the table says otherwise.
      Setting = V.isNull() ? 0 : static_cast<std::int32_t>(V.asInt64());
    } catch (const std::exception& E) {
      DataTraceLine("SetRolFirma: ", E.what());
      return;
    }
    g_RoleSecuring = Setting;
    if (g_RoleSecuring == 0) return;
  }
  const std::string Block =
      "BEGIN   IF SYS_CONTEXT('USERENV', 'SESSION_USER') NOT IN ('SYS', 'SYSTEM') THEN     EXECUTE IMMEDIATE "
      "q'[BEGIN ZADAZIVUZ.PKG_KV_ROLES.SET_FIRMA_ROLE('" +
      S +
      "'); END;]'; "
      "  END IF; "
      "EXCEPTION WHEN OTHERS THEN "
      "  IF SQLCODE IN (-6550, -201, -4068, -942, -6598) THEN RAISE_APPLICATION_ERROR(-" +
      std::to_string(kRoleSkippedCode) +
      ", 'KVZ_ROLE_SKIPPED'); ELSE RAISE; END IF; "
      "END;";
  try {
    // Translation is skipped so that the block arrives exactly as built. For SYS and SYSTEM it
    // does nothing and succeeds, and the name is recorded below all the same.
    ExecuteDirect(Block, true);
  } catch (const pf::db::EServerError& E) {
    // Returning before the assignment leaves FRolFirma unchanged, so the next call for this
    // company tries again.
    if (E.nativeCode() == kRoleSkippedCode) return;  // role package missing or invalid: role not set
    throw;
  }
  FRolFirma = S;
}

void TKalvSQLConnection::SetSesiuneVal() {
  // Without a key or an open session there is nothing to register. The key travels as a bound
  // parameter and so stays out of the SQL text.
  if (g_SessionKey.empty() || !connected()) return;
  try {
    pf::db::Query Q;
    Q.setConnection(this);
    if (g_PostgreSQL) {
      Q.setSql("SELECT zadazivuz.pkg_kv_val_setsesiune(:K)");
      Q.paramByName("K").setAsString(g_SessionKey);
      Q.open();
    } else {
      Q.setSql("BEGIN ZADAZIVUZ.PKG_KV_VAL.SetSesiune(:K); END;");
      Q.paramByName("K").setAsString(g_SessionKey);
      Q.execSQL();
    }
  } catch (const std::exception& E) {
    // A failure here is traced and not raised, so the session stays usable without the registered
    // key.
    DataTraceLine("SetSesiuneVal: ", E.what());
  }
}

namespace {

// A column missing from the result reads as empty text, so a query may leave out columns that a
// caller asks for.
std::string FieldText(pf::db::DataSet& D, const char* Name) {
  pf::db::Field* F = D.findField(Name);
  return F ? F->asString() : std::string();
}

// A missing column and a null both read as 0, so callers cannot tell them from a stored 0.
std::int64_t FieldInt(pf::db::DataSet& D, const char* Name) {
  pf::db::Field* F = D.findField(Name);
  return (F && !F->isNull()) ? F->asLargeInt() : 0;
}

// "Bucuresti" with sector "3" becomes "BUCURESTI SECTOR 3". Other towns, and an empty sector,
// leave the text as it is.
void ApplyBucharestSector(std::string& City, const std::string& Sector) {
  if (!Sector.empty() && upperCase(trim(City)) == "BUCURESTI") City = "BUCURESTI SECTOR " + Sector;
}

}  // namespace

void TKalvSQLConnection::GetDateSkema() {
  // For the shared schema, or when the caller asked to skip, VS keeps the values it had.
  if (upperCase(FAdmin) == "ZADAZIVUZ" || SkipGetDateSkema) return;
  TKalvDBSQLTable T;
  T.setConnection(this);
  T.setSql("SELECT F.CODFIRMA, F.DENFIRMA, F.SKEMAFIRMA, F.EMAIL, F.NUMEADMIN || ' ' || F.Prenumeadmin as "
           "Administrator, F.CODFISCAL, F.NRJ AS NRREGCOM, " +
           SqlAddressCall("f.sector,f.strada,f.nr1,f.nr2,f.bloc,f.scara,f.etaj,f.ap, null", "ZadaZIVUZ") +
           " AS ADRESA, l.den_localit AS ORAS, j.SimbAuto AS JUDET, f.capitals, f.telefon1, f.telefon2, f.fax, "
           "F.IDFIRMA, F.Version, F.ISKVRETAIL, F.CODPOSTAL, F.SECTOR, F.TIPREPREZENTANT, F.CODREPREZENTANT, "
           "T.SimbAuto, f.ADRESAWEB FROM ZADAZIVUZ.FIRMA F LEFT JOIN nlocalit l ON l.CODlocalit = f.CODlocalit "
           "LEFT JOIN ntari T ON T.codtara = l.codTara LEFT JOIN njudet j ON j.codjudet = l.codjudet "
           "WHERE UPPER(F.SKEMAFIRMA) = " +
           SqlText(upperCase(FAdmin)));
  T.open();
  std::string P = FieldText(T, "CodPostal");
  // Pads the postal code with leading zeros to six digits, so "12345" becomes "012345". An empty
  // code stays empty and adds no suffix to the address.
  if (!P.empty() && P.size() < 6) P = std::string(6 - P.size(), '0') + P;
  const std::string Suffix = P.empty() ? std::string() : " CP." + P;
  const std::int64_t CodFirma = FieldInt(T, "CodFirma");
  // Rereading the same company on the current connection must not log the user out, so user and
  // subunit are kept. This has to be worked out before VS.g_FirmaCurenta is overwritten below.
  const bool KeepUser = this == g_CurrentConnection && CodFirma == VS.g_FirmaCurenta && !VS.g_sUser.empty() &&
                        VS.g_sUser != "?";
  if (!KeepUser) {
    // Clearing the remembered subunit makes GetDateSubunitH read again, even when the new company
    // uses the same subunit number.
    VS.Old_g_Subunitate = 0;
    VS.Old_g_FirmaCurenta = 0;
    VS.g_Subunitate = 1;
    VS.g_sUser = "?";
  }
  VS.g_FirmaCurenta = CodFirma;
  VS.g_DenFirmaPresc = FieldText(T, "SkemaFirma");
  VS.SysNumeFirma = FieldText(T, "DenFirma");
  VS.SysCodFiscal = FieldText(T, "CodFiscal");
  VS.SysNrRegCom = FieldText(T, "NrRegCom");
  VS.SysAdresa = FieldText(T, "Adresa") + Suffix;
  VS.SysTara = FieldText(T, "SimbAuto");
  if (VS.SysTara.empty()) VS.SysTara = "RO";
  VS.SysOras = FieldText(T, "Oras");
  VS.SysJudet = FieldText(T, "Judet");
  VS.SysIDFirma = FieldText(T, "IDFirma");
  VS.SysAdmin = FieldText(T, "Administrator");
  VS.SysAdresaEmail = FieldText(T, "EMAIL");
  VS.SysCodPostal = P;
  pf::db::Field* Cap = T.findField("CAPITALS");
  VS.SysCapitalSocial = (Cap && !Cap->isNull()) ? formatFloat("#,##0.##", Cap->asFloat()) : formatFloat("#,##0.##", 0);
  VS.SysTelefon1 = FieldText(T, "Telefon1");
  VS.SysTelefon2 = FieldText(T, "Telefon2");
  VS.SysFax = FieldText(T, "Fax");
  VS.SysUserMail.clear();
  VS.SysAdresaWeb = FieldText(T, "ADRESAWEB");
  ApplyBucharestSector(VS.SysOras, FieldText(T, "SECTOR"));
  VS.SysTipReprezentant = FieldInt(T, "TIPREPREZENTANT");
  VS.SysCodReprezentant = FieldInt(T, "CODREPREZENTANT");
  // The query above returns no bank columns; these resets keep the accounts of a previously loaded
  // company from remaining in VS.
  VS.SysContBanca = VS.SysBanca = VS.SysDenBanca = "?";
  VS.SysContBanca2.clear();
  VS.SysDenBanca2.clear();
  VS.SysBanca2.clear();
  VS.SysContBanca3.clear();
  VS.SysDenBanca3.clear();
  VS.SysBanca3.clear();
  VS.SysContBancaTrez.clear();
  VS.SysDenBancaTrez.clear();
  VS.SysBancaTrez.clear();
}

void TKalvSQLConnection::GetDateSubunitH(std::int64_t aSubunit, bool Holding, bool MesajCF) {
  // Subunits up to 1 are not loaded, and a subunit that is already loaded is not read again; in
  // both cases no message is shown either.
  if (aSubunit <= 1 || aSubunit == VS.Old_g_Subunitate) return;
  TKalvDBSQLTable T;
  T.setConnection(this);
  T.setSql("SELECT s.den_subunit AS DENFIRMA, A.EMAIL, s.cif CODFISCAL, S.RegCom NRREGCOM, A.GLN, BC.NRCONT, "
           "BCT.NRCONT NRCONTTREZ, Bk.Denumire DenBanca, Bk.CodSwift, BkT.Denumire DenTREZ, BkT.CodSwift "
           "CodSwiftTrez, " +
           SqlAddressCall("a.sector" + SqlVarcharCast() + ",a.strada,a.nr1 " + SqlVarcharCast() +
                              ",a.nr2,a.bloc,a.scara,a.etaj,a.Apart, null",
                          "ZadaZIVUZ") +
           " AS ADRESA, a.sector, l.den_localit AS ORAS, j.SimbAuto AS JUDET, a.telefon telefon1, eFact, "
           "s.numepresc as subNumePresc, T.SimbAuto, T.STATCOMUNITAR FROM NSubunit S "
           "LEFT JOIN NAgenda a ON a.CodSubunit = S.CODSUBUNIT LEFT JOIN nlocalit l ON l.CODlocalit = a.CODlocalit "
           "LEFT JOIN ntari T ON T.codtara = l.codTara LEFT JOIN njudet j ON j.codjudet = l.codjudet "
           "LEFT JOIN NBANKCONT BC ON BC.CODBANKCONT = S.CODBANKCONT "
           "LEFT JOIN NBANKCONT BCT ON BCT.CODBANKCONT = S.CODBANKCONTTREZ "
           "LEFT JOIN NBANK Bk ON Bk.CODBANK = BC.CODBANK LEFT JOIN NBANK BkT ON BkT.CODBANK = BCT.CODBANK "
           "WHERE S.CodSubunit = " +
           std::to_string(aSubunit));
  T.open();
  // Recorded only after the query has opened, so a failed read is tried again at the next call.
  VS.Old_g_Subunitate = aSubunit;
  VS.SysNumeFirmaH = FieldText(T, "DenFirma");
  VS.SysSubNumePrescH = FieldText(T, "subNumePresc");
  VS.SysAdresaEmailH = FieldText(T, "eMail");
  VS.SysCodFiscalH = FieldText(T, "CodFiscal");
  VS.SysNrRegComH = FieldText(T, "NrRegCom");
  VS.SysGLNH = FieldText(T, "GLN");
  VS.SysAdresaH = FieldText(T, "Adresa");
  VS.SysOrasH = FieldText(T, "Oras");
  VS.SysTaraH = FieldText(T, "SimbAuto");
  VS.SysJudetH = FieldText(T, "Judet");
  VS.SysTelefon1H = FieldText(T, "Telefon1");
  VS.SysContBancaH = FieldText(T, "NRCONT");
  VS.SysContBancaHTrez = FieldText(T, "NRCONTTrez");
  VS.SysDenBancaH = FieldText(T, "DenBanca");
  VS.SysCodSwiftH = FieldText(T, "CodSwift");
  VS.SysSTATCOMUNITARH = FieldInt(T, "STATCOMUNITAR") == 1;
  VS.SysDenBancaHTrez = FieldText(T, "DenTrez");
  VS.SysCodSwiftHTrez = FieldText(T, "CodSwiftTrez");
  VS.SysSubunitEFact = FieldInt(T, "eFact") == 1;
  if (VS.SysTaraH.empty()) VS.SysTaraH = "RO";
  ApplyBucharestSector(VS.SysOrasH, FieldText(T, "SECTOR"));
  if (Holding && MesajCF) {
    DataShowMessage("Nume firma:  " + VS.SysNumeFirmaH + "#" + "_______________________________________________###" +
                        "Cod fiscal:  " + VS.SysCodFiscalH + "###" + "Nr. registrul comertului:  " + VS.SysNrRegComH +
                        "##" + "Adresa:  " + VS.SysAdresaH + "  " + VS.SysOrasH + "  " + VS.SysJudetH + "  " +
                        VS.SysTaraH + "####(" + VS.g_DenFirmaPresc + ")",
                    "HOLDING - Date firma curenta:", mtInformation);
  }
}

// --- clones ----------------------------------------------------------------------------------------------------

void TKalvSQLConnection::CloneVariabileSesiune(const TVariabileSesiune& Source) {
  // Only the listed fields are taken over. KV_Params must stay this connection's own list, and the
  // KV_ document fields and the subunit fields ending in H keep their values. A new field in the
  // record that clones need has to be added here.
  const TVariabileSesiune S = Source;  // the source may be this connection's own record
  VS.g_UserID = S.g_UserID;
  VS.g_sUser = S.g_sUser;
  VS.g_Subunitate = S.g_Subunitate;
  VS.g_FirmaCurenta = S.g_FirmaCurenta;
  VS.g_DenFirmaPresc = S.g_DenFirmaPresc;
  VS.SysNumeFirma = S.SysNumeFirma;
  VS.SysCodFiscal = S.SysCodFiscal;
  VS.SysNrRegCom = S.SysNrRegCom;
  VS.SysAdresa = S.SysAdresa;
  VS.SysOras = S.SysOras;
  VS.SysJudet = S.SysJudet;
  VS.SysTara = S.SysTara;
  VS.SysIDFirma = S.SysIDFirma;
  VS.SysAdmin = S.SysAdmin;
  VS.SysAdresaEmail = S.SysAdresaEmail;
  VS.SysCapitalSocial = S.SysCapitalSocial;
  VS.SysTelefon1 = S.SysTelefon1;
  VS.SysTelefon2 = S.SysTelefon2;
  VS.SysFax = S.SysFax;
  VS.SysContBancaTrez = S.SysContBancaTrez;
  VS.SysContBanca = S.SysContBanca;
  VS.SysDenBanca = S.SysDenBanca;
  VS.SysBanca = S.SysBanca;
  VS.SysContBanca2 = S.SysContBanca2;
  VS.SysDenBanca2 = S.SysDenBanca2;
  VS.SysBanca2 = S.SysBanca2;
  VS.SysContBanca3 = S.SysContBanca3;
  VS.SysDenBanca3 = S.SysDenBanca3;
  VS.SysBanca3 = S.SysBanca3;
  VS.SysDenBancaTrez = S.SysDenBancaTrez;
  VS.SysBancaTrez = S.SysBancaTrez;
  VS.SysUserMail = S.SysUserMail;
  VS.SysAdresaWeb = S.SysAdresaWeb;
}

void TKalvSQLConnection::CloneProperties(const TKalvSQLConnection& Source) {
  FAdmin = Source.FAdmin;
  FAssigned = Source.FAssigned;
  FIsInPool = Source.FIsInPool;
  setLoginPrompt(Source.loginPrompt());
  setParams(Source.params());  // the driver name travels with the parameters
  CloneVariabileSesiune(Source.VS);
  // A connection is counted once, however often properties are copied onto it.
  if (FNumarataClona) return;
  // The clone is counted first and the hold is checked afterwards. While the thread waits, its
  // count is taken back in steps of 10 ms, so g_CloneCount can fall during the hold. After 500
  // rounds it goes on even if the hold is still set.
  g_CloneCount.fetch_add(1);
  if (!pf::os::isMainThread() && t_ThreadCloneCount == 0) {
    int Waited = 0;
    while (g_CloneHold.load() && Waited < 5000) {
      g_CloneCount.fetch_sub(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      g_CloneCount.fetch_add(1);
      Waited += 10;
    }
  }
  FNumarataClona = true;
  // Remembered because a thread's own counter can be changed only from that thread.
  FFirClona = std::this_thread::get_id();
  ++t_ThreadCloneCount;
}

void TKalvSQLConnection::ReleaseCloneCount() {
  if (!FNumarataClona) return;
  g_CloneCount.fetch_sub(1);
  // When the clone is released on another thread, only the shared count goes down; the counter of
  // the creating thread is out of reach from here.
  if (std::this_thread::get_id() == FFirClona && t_ThreadCloneCount > 0) --t_ThreadCloneCount;
}

void TKalvSQLConnection::NuNumaraCaCerere() {
  ReleaseCloneCount();
  // ReleaseCloneCount leaves the flag set, so it must be cleared here or the destructor would
  // subtract the same clone a second time.
  FNumarataClona = false;
}

// --- switches --------------------------------------------------------------------------------------------------

void TKalvSQLConnection::SetMacrosProps(bool Flag) {
  resourceOptions().escapeExpand = Flag;
  resourceOptions().macroCreate = Flag;
  resourceOptions().macroExpand = Flag;
}

void TKalvSQLConnection::SetPlanCacheMode() {
  // An empty user means VS has not been filled yet, so nothing is sent. The three setters below
  // follow the same rule.
  if (!g_PostgreSQL || VS.g_sUser.empty()) return;
  ExecuteDirect("SET plan_cache_mode TO auto");
}

void TKalvSQLConnection::SetCursor_Tuple_Fraction() {
  if (!g_PostgreSQL || VS.g_sUser.empty()) return;
  // 1.0 tells the planner to plan cursors for fetching all rows rather than for a quick first
  // part.
  ExecuteDirect("SET cursor_tuple_fraction =  1.0");
}

void TKalvSQLConnection::SetEnable_MergeJoin(bool Flag) {
  if (!g_PostgreSQL || VS.g_sUser.empty()) return;
  ExecuteDirect(Flag ? "SET ENABLE_MERGEJOIN TO TRUE" : "SET ENABLE_MERGEJOIN TO FALSE");
}

void TKalvSQLConnection::SetNestedLoop(bool Flag) {
  if (!g_PostgreSQL || VS.g_sUser.empty()) return;
  ExecuteDirect(Flag ? "SET ENABLE_NESTLOOP TO TRUE" : "SET ENABLE_NESTLOOP TO FALSE");
}


// Returns the name of an order that the client can reproduce, or that name with "?" in front when
// it cannot. Empty means byte order. Collate "C" gives "", an ICU locale "ro-RO" gives "icu:ro-RO"
// when the versions agree and "?icu:ro-RO" when they differ.
std::string PgTextOrder(const std::string& Provider, const std::string& Collate, const std::string& Locale,
                        const std::string& IcuVersion, const std::string& IcuRules) {
  if (Provider == "i") {
    const std::string Icu = "icu:" + Locale;
    // Custom rules rule out a match, and so does a locale for which the local ICU reports no
    // version. A server that reports no version is taken as agreeing.
    const bool Alike = IcuRules.empty() && !pf::rtl::icuCollationVersion(Locale).empty() &&
                       (IcuVersion.empty() || IcuVersion == pf::rtl::icuCollationVersion(Locale));
    return Alike ? Icu : "?" + Icu;
  }
  // The built-in provider orders by code points, as UTF-8 bytes compare.
  if (Provider == "b") return {};
  if (!Provider.empty() && Provider != "c") return "?" + Provider + ":" + Locale;
  if (Collate.empty() || Collate == "C" || Collate == "POSIX") return {};
  return pf::rtl::collationAvailable(Collate) ? Collate : "?" + Collate;
}

bool TKalvSQLConnection::GetNestedLoop() {
  // Other servers have no such setting, so nested loops count as enabled there.
  if (!g_PostgreSQL) return true;
  TKalvDBSQLTable T;
  T.setConnection(this);
  // The setting is text already; a to_char over text does not exist on a plain server.
  T.setSql("SELECT Upper(setting) FROM pg_settings where name = 'enable_nestloop'");
  T.open();
  return T.fieldCount() > 0 && T.fields(0)->asString() == "ON";
}

// --- direct execution ------------------------------------------------------------------------------------------

namespace {

// Runs one server call on its own thread and lets the window thread wait for it in short steps.
class TServerCallThread : public pf::os::Thread {
public:
  explicit TServerCallThread(const std::function<void()>& Call) : FCall(Call) {}
  // Joins the thread before the lock and the condition are destroyed, since the end of execute
  // still uses them.
  ~TServerCallThread() override { waitFor(); }

  // Waits at most Step for the call to end; true once it has.
  bool WaitForCall(std::chrono::microseconds Step) {
    std::unique_lock<std::mutex> G(FLock);
    // The predicate covers spurious wake-ups and a call that ended before the wait began.
    return FEnded.wait_for(G, Step, [this] { return FCallEnded; });
  }

protected:
  void execute() override {
    // The waiting thread is woken as soon as the call ends, also when it raised.
    struct Ending {
      TServerCallThread& T;
      ~Ending() {
        // The flag changes under the same lock the waiter holds while testing it, so the wake-up
        // cannot fall between its test and its sleep.
        std::lock_guard<std::mutex> G(T.FLock);
        T.FCallEnded = true;
        T.FEnded.notify_all();
      }
    } Wake{*this};
    FCall();
  }

private:
  // Held by reference, not copied: the caller's function must live until the thread has ended,
  // which the destructor's wait ensures for a local object.
  const std::function<void()>& FCall;
  std::mutex FLock;
  std::condition_variable FEnded;
  bool FCallEnded = false;
};

// Time the window thread waited for server calls since it last served its messages there.
std::chrono::microseconds g_WaitedUnserved{0};

std::mutex g_RunningCallsLock;
std::vector<pf::db::Connection*> g_RunningCalls;

// Keeps Connection listed for CancelRunningCalls() while its call runs; a nested wait lists it once more.
class TRunningCallEntry {
public:
  explicit TRunningCallEntry(pf::db::Connection& C) : FConnection(&C) {
    std::lock_guard<std::mutex> G(g_RunningCallsLock);
    g_RunningCalls.push_back(FConnection);
  }
  ~TRunningCallEntry() {
    std::lock_guard<std::mutex> G(g_RunningCallsLock);
    // Erases a single entry, so when a nested call on the same connection ends, the outer call
    // stays listed.
    auto It = std::find(g_RunningCalls.begin(), g_RunningCalls.end(), FConnection);
    if (It != g_RunningCalls.end()) g_RunningCalls.erase(It);
  }
  TRunningCallEntry(const TRunningCallEntry&) = delete;
  TRunningCallEntry& operator=(const TRunningCallEntry&) = delete;

private:
  pf::db::Connection* FConnection;
};

}  // namespace

void RunCallServingMessages(pf::db::Connection& Connection, const std::function<void()>& Call) {
  RunCallServingMessages(Connection, Call, 0);
}

void RunCallServingMessages(pf::db::Connection& Connection, const std::function<void()>& Call,
                            int CancelAfterSeconds) {
  // Off the window thread there are no messages to serve. The call runs directly, and neither the
  // time limit nor CancelRunningCalls applies to it.
  if (!pf::os::isMainThread()) {
    Call();
    return;
  }
  // Declared before the worker, so it is destroyed after it: the connection stays listed until the
  // thread has been joined, also when a message handler raises.
  TRunningCallEntry Entry(Connection);
  TServerCallThread Worker(Call);
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(CancelAfterSeconds);
  bool CancelAsked = false;
  Worker.start();
  // The wait ends as soon as the call does. The window is served every 10 ms of waiting, counted over consecutive
  // calls too, so a run of short calls keeps it served while a single short read does not paint it once more.
  constexpr auto Step = std::chrono::milliseconds(10);
  for (;;) {
    const auto StepStart = std::chrono::steady_clock::now();
    // Waits only for what is missing from 10 ms. If earlier calls left 7 ms unserved, this waits
    // up to 3 ms, then serves the window and starts again at zero.
    const bool Ended = Worker.WaitForCall(Step - g_WaitedUnserved);
    g_WaitedUnserved += std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - StepStart);
    if (g_WaitedUnserved >= Step) {
      g_WaitedUnserved = {};
      DataProcessMessages();
    }
    if (Ended) break;
    // Past the deadline the server is asked to cancel, and asked again in the next round if the
    // request was not accepted. The loop still runs until the call itself has ended.
    if (CancelAfterSeconds > 0 && !CancelAsked && std::chrono::steady_clock::now() >= Deadline)
      CancelAsked = Connection.cancelRunning();
  }
  Worker.waitFor();
  // An exception from the worker is raised again here, so callers handle it as if they had made
  // the call themselves.
  if (std::exception_ptr E = Worker.fatalException()) std::rethrow_exception(E);
}

namespace {

// Whether a read on the road can stay on the window thread: the driver serves it from inside its own wait.
bool WaitsInPlace(pf::db::Connection& C) { return pf::os::isMainThread() && C.driver().servesWhileWaiting(); }

// Runs Call on this (the window) thread, which then alone receives the rows, with the driver serving the window from
// inside its wait; meanwhile the session refuses calls from the messages' handlers, and CancelRunningCalls() ends
// the call. A handler's failure cancels the call and is raised once it has ended.
void RunCallWaitingInPlace(pf::db::Connection& C, const std::function<void()>& Call) {
  TRunningCallEntry Entry(C);
  pf::db::Driver& D = C.driver();
  std::exception_ptr HandlerError;
  D.onWait = [&] {
    // The handlers run on the thread that is in the middle of the call, and a second command from
    // them would go to the same busy session. The default thread id further down lifts the
    // refusal.
    C.refuseCallsFrom(std::this_thread::get_id());
    try {
      DataProcessMessages();
    } catch (...) {
      // The exception is kept instead of being thrown through the driver's wait. The first one
      // wins, and the cancel ends the call early.
      if (!HandlerError) HandlerError = std::current_exception();
      C.cancelRunning();
    }
    C.refuseCallsFrom(std::thread::id());
  };
  // The callback refers to local variables, so it has to be removed from the driver on every way
  // out.
  TFinally Clear{[&D] { D.onWait = nullptr; }};
  Call();
  if (HandlerError) std::rethrow_exception(HandlerError);
}

}  // namespace

bool CancelRunningCalls() {
  // Holding the lock keeps an entry from being removed, and its connection from going away, while
  // it is being asked to cancel.
  std::lock_guard<std::mutex> G(g_RunningCallsLock);
  bool Asked = false;
  // cancelRunning stands to the left of || so that it runs for each connection; the other way
  // round, the first success would skip the rest.
  for (pf::db::Connection* C : g_RunningCalls) Asked = C->cancelRunning() || Asked;
  return Asked;
}

// --- the read-only road of user and design texts ----------------------------------------------------------------

int UserSqlTimeoutSeconds() {
  // Read once per settings file, not at every open of a list.
  static std::mutex Lock;
  static std::string ReadFrom;
  static int Seconds = 30;
  std::lock_guard<std::mutex> G(Lock);
  // The cached value is used while the settings file name stays the same. With an empty name the
  // setting is read at each call.
  if (ReadFrom == g_ConnIniName && !ReadFrom.empty()) return Seconds;
  const std::string Text = pf::rtl::trim(ReadIniBesideExe("DB", "UserSqlTimeout", "30", g_ConnIniName));
  ReadFrom = g_ConnIniName;
  // Text that is not a number, or a negative one, falls back to 30. 0 is kept and means no limit,
  // both for statement_timeout and for RunCallServingMessages.
  if (!pf::rtl::tryStrToInt(Text, Seconds) || Seconds < 0) Seconds = 30;
  // 2,000,000 seconds make 2,000,000,000 ms, which still fits below 2,147,483,647.
  Seconds = std::min(Seconds, 2000000);  // the server takes milliseconds in a 32-bit number
  return Seconds;
}

namespace {

// Whether the statement ended by a cancel (Esc or the time limit) rather than by the server's refusal.
bool EndedByCancel(const std::exception& E) {
  // 57014 is PostgreSQL's state for a cancelled query, which its statement timeout also raises;
  // 1013 is Oracle's number for a cancel requested by the user.
  const auto* S = dynamic_cast<const pf::db::EServerError*>(&E);
  return S && (S->sqlState() == "57014" || S->nativeCode() == 1013);
}

// Calls from the window thread are refused while the worker holds the session.
class TSessionLentToWorker {
public:
  explicit TSessionLentToWorker(pf::db::Connection& C) : FConnection(C) {
    // Off the window thread the call runs on the calling thread itself, which must not be refused.
    if (pf::os::isMainThread()) FConnection.refuseCallsFrom(std::this_thread::get_id());
  }
  ~TSessionLentToWorker() { FConnection.refuseCallsFrom(std::thread::id()); }
  TSessionLentToWorker(const TSessionLentToWorker&) = delete;
  TSessionLentToWorker& operator=(const TSessionLentToWorker&) = delete;

private:
  pf::db::Connection& FConnection;
};

// What makes the transaction (inside one: the savepoint) of a read on the road read-only and bounded.
std::string ReadOnlySettings(bool Local, bool Pg, bool Nested, int Seconds) {
  // For PostgreSQL inside a transaction with 30 seconds this gives "SET LOCAL
  // transaction_read_only = on; SET LOCAL statement_timeout = 30000". Oracle outside one gets "SET
  // TRANSACTION READ ONLY", and inside one an empty text.
  std::string Settings;
  if (Local) Settings = "PRAGMA query_only = 1";
  else if (!Nested) Settings = "SET TRANSACTION READ ONLY";
  else if (Pg) Settings = "SET LOCAL transaction_read_only = on";
  if (Pg) Settings += "; SET LOCAL statement_timeout = " + std::to_string(Seconds * 1000);
  return Settings;
}

// A counter and not a flag, since reads can overlap on several threads.
std::atomic<int> g_UserSqlWaits{0};

}  // namespace

bool UserSqlRunning() { return g_UserSqlWaits.load() > 0; }

void RunUserSqlRolledBack(pf::db::Connection& C, const std::string& Text, const std::string& Settings,
                          const std::function<void()>& Call) {
  const bool Local = pf::rtl::sameText(C.driver().driverId(), "SQLite");
  const bool Pg = g_PostgreSQL && !Local;
  // The failure is the exception's: a cause the server left without words still ends the call as refused.
  std::optional<std::string> Cause;
  bool Cancelled = false;
  try {
    // The transaction and its settings go to the server in one round trip.
    C.startTransactionWith(Settings);
  } catch (const std::exception& E) {
    // The transaction did not start, so there is nothing to roll back and the error can leave at
    // once.
    throw EKalvUserSqlRefused(UserSqlServerCause(E, Text));
  }
  try {
    ++g_UserSqlWaits;
    try {
      if (Pg && WaitsInPlace(C)) {
        RunCallWaitingInPlace(C, Call);
      } else {
        TSessionLentToWorker Lent(C);
        // PostgreSQL gets 0 because statement_timeout already limits the call on the server; for
        // the others the client sends the cancel when the time is up.
        RunCallServingMessages(C, Call, Pg ? 0 : UserSqlTimeoutSeconds());
      }
    } catch (...) {
      --g_UserSqlWaits;
      throw;
    }
    --g_UserSqlWaits;
  } catch (const std::exception& E) {
    Cause = UserSqlServerCause(E, Text);
    Cancelled = EndedByCancel(E);
  } catch (...) {
    Cause = "the server call failed";
  }
  // Whatever the text did goes with the rollback.
  try {
    // This runs after success as well as after failure, so the transaction is closed before any
    // error is raised to the caller.
    C.rollback();
  } catch (const std::exception& E) {
    if (!Cause) Cause = UserSqlServerCause(E, Text);
  }
  // A local database's query_only is no part of its transaction.
  if (Local) {
    try {
      C.executeDirect("PRAGMA query_only = 0");
    } catch (const std::exception& E) {
      if (!Cause) Cause = UserSqlServerCause(E, Text);
    }
  }
  if (!Cause) return;
  DataTraceLine("Refused user text: ", *Cause);
  // A separate type lets callers tell a cancelled read from one the server refused.
  if (Cancelled) throw EKalvUserSqlCancelled(*Cause);
  throw EKalvUserSqlRefused(*Cause);
}

void RunUserSqlReadOnly(pf::db::Connection& C, const std::string& Text, const std::vector<pf::db::BindValue>& Binds,
                        const std::function<void()>& ServerCall) {
  // The text is checked before a transaction is opened, so a refusal here needs no clean-up.
  RefuseRoutinesActingOutside(C, Text, Binds);
  // The local database of the document tables reads through the same road, made read-only its own way.
  const bool Local = pf::rtl::sameText(C.driver().driverId(), "SQLite");
  const bool Pg = g_PostgreSQL && !Local;
  // inTransaction is asked before the new transaction starts; afterwards it could no longer show
  // whether this read is nested in another.
  RunUserSqlRolledBack(C, Text, ReadOnlySettings(Local, Pg, C.inTransaction(), UserSqlTimeoutSeconds()), ServerCall);
}

void TKalvSQLConnection::RunExecution(const std::string& Command, bool WithTransaction) {
  DataTraceSql(Command);
  if (WithTransaction) startTransaction();
  try {
    // The lambda refers to the caller's Command, which is sound because RunCallServingMessages
    // does not return before the call has ended.
    if (RunOnThread) RunCallServingMessages(*this, [&] { executeDirect(Command); });
    else executeDirect(Command);
    if (WithTransaction) commit();
  } catch (...) {
    if (WithTransaction && inTransaction()) {
      // A failing rollback is swallowed so that the caller gets the error that caused it.
      try {
        rollback();
      } catch (...) {
      }
    }
    throw;
  }
  DataTraceSqlTime("");
}

pf::db::ResultSet TKalvSQLConnection::ExecuteSingle(const std::string& Command, const pf::db::Params* Binds) {
  ProcTimer Timer("TKalvSQLConnection.Execute");
  const std::string Cmd = ReplaceText(Command, "<owner>", FAdmin);
  try {
    DataTraceSql(Cmd);
    pf::db::ResultSet R;
    // R is filled through the reference, possibly on the worker thread, and is read only after the
    // call has been joined.
    auto Call = [&] { R = Binds ? executeSingle(Cmd, *Binds) : executeSingle(Cmd); };
    if (RunOnThread) RunCallServingMessages(*this, Call);
    else Call();
    DataTraceSqlTime("");
    return R;
  } catch (const std::exception& E) {
    DataTraceLine(E.what(), "ExecuteDirect ");
    throw;
  }
}

// Rewrites the command for the current server and runs it. The result is always 0, not a row
// count. Errors are traced and raised again.
std::int32_t TKalvSQLConnection::ExecuteDirect(const std::string& Command, bool SkipTranslation) {
  ProcTimer Timer("TKalvSQLConnection.Execute");
  if (g_RestServerMode && this == g_CurrentConnection) DataTraceLine(kRestWarning, "");
  std::string Cmd = ReplaceText(Command, "<owner>", FAdmin);
  // With company roles on, a switch to the DBA role would undo SetRolFirma, so it is dropped and
  // reported as done. Case, semicolons and surrounding blanks do not matter.
  if (!g_PostgreSQL && g_RoleSecuring == 1 && NormalisedCommand(Cmd) == "SET ROLE DBA") return 0;
  // A COMMIT outside a transaction has nothing to end in PostgreSQL and is skipped.
  if (g_PostgreSQL && !inTransaction() && NormalisedCommand(Cmd) == "COMMIT") return 0;
  try {
    if (g_PostgreSQL) {
      resourceOptions().cmdExecMode = pf::db::amBlocking;
      if (_Ora_Syntax) {
        RunExecution(Cmd, false);
        return 0;
      }
      if (!SkipTranslation) {
        // With these markers one text serves both servers: "BEGIN <PERFORM>
        // KV.PKG_KV_X.Run(<NULL>5); END;" calls KV.PKG_KV_X_Run(Null,5) with PERFORM on
        // PostgreSQL, and KV.PKG_KV_X.Run(5) on Oracle.
        Cmd = ReplaceText(Cmd, "<PERFORM>", " PERFORM ");
        Cmd = ReplaceText(Cmd, "<NULL>", "Null,");
        // Only a BEGIN of the statement itself makes a block: the word inside a literal, a quoted name or a
        // comment (a password "Begin12") is data.
        if (SqlHasKeyword(Cmd, "BEGIN"))
          Cmd = " DO LANGUAGE plpgsql $$ \r" + PgPackageMemberNames(Cmd) + "\r $$; ";
      }
      const bool Pragma = CutAutonomousPragma(Cmd);
      RunExecution(Cmd, Pragma);
    } else {
      if (!SkipTranslation) {
        Cmd = ReplaceText(Cmd, "<PERFORM>", "");
        Cmd = ReplaceText(Cmd, "<NULL>", "");
      }
      RunExecution(Cmd, false);
    }
  } catch (const std::exception& E) {
    DataTraceLine(E.what(), "ExecuteDirect ");
    throw;
  }
  return 0;
}

// --- dialect ---------------------------------------------------------------------------------------------------

std::string PgPackageMemberNames(const std::string& Text) {
  std::string Rest = stringReplace(Text, "pkg_", "PKG_", rfIgnoreCase);
  std::string Result;
  std::size_t P;
  while ((P = pos("PKG_", Rest)) > 0) {
    const std::size_t Take = std::min(Rest.size(), P + 4);  // up to and including the character after PKG_
    Result += Rest.substr(0, Take);
    Rest.erase(0, Take);
    // The next dot separates package and member. "zadazivuz.PKG_KV_VAL.SetSesiune(1)" becomes
    // "zadazivuz.PKG_KV_VAL_SetSesiune(1)"; the dot after the schema has already been passed and
    // stays.
    const std::size_t Dot = Rest.find('.');
    if (Dot != std::string::npos) {
      Rest[Dot] = '_';
      Result += Rest.substr(0, Dot + 1);
      Rest.erase(0, Dot + 1);
    }
  }
  return Result + Rest;
}

bool CutAutonomousPragma(std::string& Command) {
  // Searches run on the upper-case copy and cuts are made in both texts, so positions found in U
  // stay valid in C, which keeps the original spelling.
  std::string U = upperCase(Command);
  std::string C = Command;
  auto Cut = [&](std::size_t From, std::size_t Count) {  // 1-based, on both texts
    U.erase(From - 1, Count);
    C.erase(From - 1, Count);
  };
  const std::size_t P = pos("AUTONOMOUS_TRANSACTION", U);
  if (P == 0) return false;
  Cut(P, 22);
  const std::size_t Semi = pos(";", U, P);
  if (Semi == 0) throw ERangeError();
  Cut(P, Semi - P + 1);
  const std::size_t Q = pos("PRAGMA", U);
  if (Q < 2 || Q > P) throw ERangeError();
  Cut(Q, P - Q);
  std::size_t K = Q - 1;
  while (K > 1 && U[K - 1] != ' ') --K;
  while (K >= 1 && U[K - 1] == ' ') --K;
  if (K >= 7 && U.compare(K - 7, 7, "DECLARE") == 0) Cut(K - 6, Q - (K - 6));
  const std::size_t Commit = pos("COMMIT", U);
  if (Commit == 0) throw ERangeError();
  Cut(Commit, 6);
  const std::size_t Semi2 = pos(";", U, Commit);
  if (Semi2 == 0) throw ERangeError();
  Cut(Commit, Semi2 - Commit + 1);
  // Assigned only at the end, so a text that raises ERangeError on the way leaves the caller's
  // command unchanged.
  Command = C;
  return true;
}

std::string SqlNowFunc() { return g_PostgreSQL ? "CURRENT_TIMESTAMP" : "SysDate"; }
std::string SqlVarcharCast() { return g_PostgreSQL ? "::varchar" : ""; }
std::string SqlToDateFunc() { return g_PostgreSQL ? "TO_TIMESTAMP" : "TO_DATE"; }
// The PostgreSQL function takes an additional leading Null and returns its text in the column
// KVZ_Result, hence the subselect; Oracle calls the function in place.
std::string SqlAddressCall(const std::string& Arguments, const std::string& Schema) {
  if (g_PostgreSQL) return "(Select GetAdresa.KVZ_Result from  " + Schema + ".GetAdresa (Null," + Arguments + "))";
  return Schema + ".GetAdresa (" + Arguments + ")";
}

std::int64_t CurrentCompanyCode(const TKalvSQLConnection* Connection) {
  // Without a connection argument the current one answers, and with neither the result is 0.
  const TKalvSQLConnection* C = Connection ? Connection : g_CurrentConnection;
  return C ? C->VS.g_FirmaCurenta : 0;
}

std::string CurrentCompanyShortName(const TKalvSQLConnection* Connection) {
  const TKalvSQLConnection* C = Connection ? Connection : g_CurrentConnection;
  return C ? C->VS.g_DenFirmaPresc : std::string();
}

// --- connection pool -------------------------------------------------------------------------------------------

TConnectionList* g_ConnectionPool = nullptr;
StringList* g_RecentAdded = nullptr;
StringList* g_RecentEdited = nullptr;
TKalvSQLConnection* g_DefaultConnection = nullptr;

TConnectionList::~TConnectionList() { Emptylist(); }

TConnectionInstance* TConnectionList::GetaFreeConnection(bool IsMultiDocument) {
  for (auto& C : FConnectionList) {
    // The first idle connection is reused. SetRolFirma costs no round trip when the role is
    // already the right one.
    if (C->Busy) continue;
    C->Busy = true;
    C->MultiDocument = IsMultiDocument;
    if (IsMultiDocument) g_CurrentConnection = C.get();
    C->SetRolFirma(C->Admin(), false);
    if (OnGetAFreeConnection) OnGetAFreeConnection(C.get());
    return C.get();
  }
  // A new connection copies its settings from the current one, so there has to be one.
  if (!g_CurrentConnection) throw pf::db::EDatabaseError("No current connection to clone");
  auto Owned = std::make_unique<TConnectionInstance>(nullptr);
  TConnectionInstance* C = Owned.get();
  C->CloneProperties(*g_CurrentConnection);
  C->params().set(pf::db::kParamUserName, g_CurrentConnection->params().value(pf::db::kParamUserName));
  C->params().set(pf::db::kParamPassword, g_CurrentConnection->params().value(pf::db::kParamPassword));
  C->Busy = true;
  C->MultiDocument = IsMultiDocument;
  // A new connection has seen none of the current values, so all four are marked as changed.
  C->FirmaChanged = C->LunaChanged = C->SubunitChanged = C->UserChanged = true;
  // The list takes ownership before the connection is opened. C stays valid because the move
  // transfers the pointer, not the object.
  FConnectionList.push_back(std::move(Owned));
  C->KV_ConnectionIndex = static_cast<std::int32_t>(FConnectionList.size()) - 1;
  if (IsMultiDocument) {
    // The number only counts up and is not reused after a release, which keeps the connection
    // names distinct.
    C->KV_DocNestIndex = ++FIndexUnicConn;
    // A document connection gets no automatic commit, and on PostgreSQL no automatic start or stop
    // either, so several commands can belong to one transaction.
    C->txOptions().autoCommit = false;
    if (g_PostgreSQL) {
      C->txOptions().autoStart = false;
      C->txOptions().autoStop = false;
    }
    C->setName("KalvConn_" + std::to_string(C->KV_DocNestIndex));
    g_CurrentConnection = C;
  }
  if (OnNewConnectioAdded) OnNewConnectioAdded(C);
  // The connection connects on its first command.
  if (!C->connected()) C->open();
  C->SetSessionSetings();
  // The name is checked before it is joined into the statements below.
  RequirePlainSchemaName(C->Admin());
  if (g_PostgreSQL) {
    C->ExecuteDirect("SET SEARCH_PATH TO PUBLIC, " + C->Admin() + ", ZADAZIVUZ", true);
  } else {
    C->ExecuteDirect("ALTER SESSION SET CURRENT_SCHEMA = " + C->Admin());
    C->SetRolFirma(C->Admin(), false);
  }
  return C;
}

// Closes and destroys the connection instead of marking it idle, so the caller's pointer is
// invalid afterwards. A pointer that is not in the list raises ERangeError.
void TConnectionList::ReleaseConection(TConnectionInstance* aConnection) {
  for (std::size_t i = FConnectionList.size(); i-- > 0;) {
    if (FConnectionList[i].get() != aConnection) continue;
    try {
      aConnection->close();
    } catch (...) {
    }
    FConnectionList.erase(FConnectionList.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
  throw ERangeError("List index out of bounds (-1)");
}

void TConnectionList::Emptylist() {
  for (auto& C : FConnectionList) {
    // Each close is guarded separately, so one failure does not stop the others; the list's
    // destructor also comes through here and must not raise.
    try {
      C->close();
    } catch (...) {
    }
  }
  FConnectionList.clear();
}

// Despite the name, these set the flags to true: each pooled connection is marked as still having
// to take over the new value.
void TConnectionList::ResetUserChanged() {
  for (auto& C : FConnectionList) C->UserChanged = true;
}
void TConnectionList::ResetFirmaChanged() {
  for (auto& C : FConnectionList) C->FirmaChanged = true;
}
void TConnectionList::ResetLunaChanged() {
  for (auto& C : FConnectionList) C->LunaChanged = true;
}
void TConnectionList::ResetSubunitChanged() {
  for (auto& C : FConnectionList) C->SubunitChanged = true;
}
void TConnectionList::ResetAllChanged() {
  ResetUserChanged();
  ResetFirmaChanged();
  ResetLunaChanged();
  ResetSubunitChanged();
}

// Empties the document fields only; company, user and subunit in VS stay as they are.
void TKalvSQLConnection::ClearDocumentContext() {
  VS.KV_Proiect.clear();
  VS.KV_Beneficiar.clear();
  VS.KV_Domeniu.clear();
  VS.KV_Tip.clear();
  VS.KV_Executant.clear();
  VS.KV_Problema.clear();
  VS.KV_Termen = 0;
  VS.KV_CodDoc = VS.KV_TipDoc = VS.KV_AGENDA = VS.KV_Part = VS.KV_Subunit = VS.KV_Gest = VS.KV_Contact = VS.KV_Pers = 0;
}

std::string AdminOf(const pf::db::Connection* C) {
  // The cast gives null for a null pointer as well as for another kind of connection, and both
  // return an empty name.
  const auto* K = dynamic_cast<const TKalvSQLConnection*>(C);
  return K ? K->Admin() : std::string();
}
