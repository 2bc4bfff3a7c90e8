#include "data/KalvUserSqlCheck.h"

#include <cctype>
#include <mutex>
#include <set>
#include <string_view>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvSQLConnection.h"
#include "pf/db/servererrors.h"
#include "pf/rtl/strings.h"
#include "services/KalvSqlText.h"

namespace {

const char* const kSignals = "signals another connection of the server";
const char* const kOtherConnection = "works through another connection, outside this transaction";
const char* const kTextAsSql = "runs a text as SQL, which no reading of the statement can see into";
const char* const kReadsFiles = "reads the server's files";
const char* const kWritesFiles = "writes the server's files";
const char* const kControl = "controls the server";
const char* const kWal = "acts on the server's WAL, backups or replication, which no rollback undoes";
const char* const kStatistics = "resets the server's statistics, which no rollback undoes";
const char* const kSessionLock = "takes or gives back a session lock, which outlives the transaction";
const char* const kOtherHosts = "reaches other hosts";
const char* const kJobs = "runs work in another session";
const char* const kNotAllowedExtension =
    "is not among the extension routines known to compute from their arguments alone";
const char* const kFromArguments = "computes from its arguments alone";
const char* const kQueues = "puts messages on or administers queues other sessions read";
const char* const kUtilities = "is a utility package of the server: these reach files, mail and other hosts";
const char* const kUris = "reads what a URI names: other hosts, or any table of the database by its path";
const char* const kJava = "runs Java inside the server, which reaches its files, hosts and operating system";

const char* const kViewName = "kvz_user_text_check";

}  // namespace

const std::vector<TUserSqlForbiddenRoutine>& PgForbiddenRoutines() {
  static const std::vector<TUserSqlForbiddenRoutine> L = {
      {"pg_cancel_backend", kSignals},
      {"pg_terminate_backend", kSignals},
      {"pg_log_backend_memory_contexts", kSignals},
      {"dblink*", kOtherConnection},
      {"pg_background*", kOtherConnection},
      {"query_to_xml*", kTextAsSql},
      {"ts_stat", kTextAsSql},
      {"ts_rewrite", kTextAsSql},
      {"pg_read_*file*", kReadsFiles},
      {"pg_ls_*dir", kReadsFiles},
      {"pg_logdir_ls", kReadsFiles},
      {"pg_stat_file", kReadsFiles},
      {"pg_show_all_file_settings", kReadsFiles},
      {"pg_hba_file_rules", kReadsFiles},
      {"pg_ident_file_mappings", kReadsFiles},
      {"lo_import", kReadsFiles},
      {"lo_export", kWritesFiles},
      {"pg_file_*", kWritesFiles},
      {"pg_reload_conf", kControl},
      {"pg_rotate_logfile*", kControl},
      {"pg_promote", kControl},
      {"pg_switch_wal", kWal},
      {"pg_create_restore_point", kWal},
      {"pg_backup_*", kWal},
      {"pg_start_backup", kWal},
      {"pg_stop_backup", kWal},
      {"pg_*replication_slot*", kWal},
      {"pg_replication_origin_*", kWal},
      {"pg_wal_replay_*", kWal},
      {"pg_logical_*", kWal},
      {"pg_stat_reset*", kStatistics},
      {"pg_stat_statements_reset", kStatistics},
      {"pg_advisory_lock*", kSessionLock},
      {"pg_try_advisory_lock*", kSessionLock},
      {"pg_advisory_unlock*", kSessionLock},
  };
  return L;
}

const std::vector<TUserSqlAllowedRoutine>& PgAllowedExtensionRoutines() {
  static const std::vector<TUserSqlAllowedRoutine> L = {
      {"unaccent", "unaccent", "takes the accents off its text"},
      {"pg_trgm", "similarity*", kFromArguments},
      {"pg_trgm", "word_similarity*", kFromArguments},
      {"pg_trgm", "strict_word_similarity*", kFromArguments},
      {"pg_trgm", "show_trgm", kFromArguments},
      {"fuzzystrmatch", "*", "sound and edit-distance matching of its arguments"},
      {"citext", "*", "the case-insensitive text type, its casts, operators and functions"},
      {"pgcrypto", "digest", "a hash of its argument"},
      {"pgcrypto", "hmac", "a keyed hash of its arguments"},
  };
  return L;
}

const std::vector<TUserSqlForbiddenRoutine>& OracleForbiddenRoutines() {
  static const std::vector<TUserSqlForbiddenRoutine> L = {
      {"DBMS_LOCK", kSessionLock},
      {"DBMS_PIPE", kSignals},
      {"DBMS_ALERT", kSignals},
      {"DBMS_AQ*", kQueues},
      {"DBMS_SQL", kTextAsSql},
      {"DBMS_XMLGEN", kTextAsSql},
      {"DBMS_XMLQUERY", kTextAsSql},
      {"DBMS_XMLSTORE", kTextAsSql},
      {"UTL_FILE", kWritesFiles},
      {"UTL_*", kUtilities},
      {"BFILENAME", kReadsFiles},
      {"DBMS_LDAP*", kOtherHosts},
      {"*URITYPE", kUris},
      {"URIFACTORY", kUris},
      {"DBMS_JAVA*", kJava},
      {"DBMS_JOB", kJobs},
      {"DBMS_SCHEDULER", kJobs},
      {"DBMS_SYSTEM", kWritesFiles},
  };
  return L;
}

namespace {

bool GlobMatches(const char* Pattern, const std::string& Name, std::size_t At = 0) {
  for (; *Pattern; ++Pattern) {
    if (*Pattern == '*') {
      for (std::size_t k = At; k <= Name.size(); ++k)
        if (GlobMatches(Pattern + 1, Name, k)) return true;
      return false;
    }
    if (At >= Name.size() || std::tolower(static_cast<unsigned char>(*Pattern)) !=
                                 std::tolower(static_cast<unsigned char>(Name[At])))
      return false;
    ++At;
  }
  return At == Name.size();
}

[[noreturn]] void RefuseFor(const std::string& Cause) {
  DataTraceLine("Refused user text: ", Cause);
  throw EKalvUserSqlRefused(Cause);
}

// A server call of the check itself failed: the text is refused with the server's cause.
[[noreturn]] void RefuseForServerCause(const std::exception& E, const std::string& Sent) {
  RefuseFor(UserSqlServerCause(E, Sent));
}

[[noreturn]] void Refuse(const std::string& Routine, const char* Reason) {
  RefuseFor("the text calls " + Routine + ", which " + Reason);
}

// Texts the server has read and found calling nothing refused, by where their names were resolved and their
// PassedTextKey: such a text passes again without asking the server.
class TPassedTexts {
public:
  bool Holds(const std::string& Key) {
    std::lock_guard<std::mutex> G(FLock);
    return FTexts.count(Key) > 0;
  }
  void Add(const std::string& Key) {
    std::lock_guard<std::mutex> G(FLock);
    if (FTexts.size() >= 512) FTexts.clear();
    FTexts.insert(Key);
  }

private:
  std::mutex FLock;
  std::set<std::string> FTexts;
};

TPassedTexts& PassedTexts() {
  static TPassedTexts P;
  return P;
}

// The text with each "$n" parameter made a NULL: a view takes no parameters, and what a parameter holds calls
// nothing.
std::string WithoutParameters(const std::string& Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size();) {
    const TSqlToken T = SqlTokenAt(Text, i, TSqlDialect::PostgreSql);
    if (T.Kind == TSqlTokenKind::Parameter) Out += "NULL";
    else Out.append(Text, T.Begin, T.End - T.Begin);
    i = T.End;
  }
  return Out;
}

std::string WithoutTrailingSemicolons(std::string Text) {
  for (;;) {
    Text = pf::rtl::trim(Text);
    if (Text.empty() || Text.back() != ';') return Text;
    Text.pop_back();
  }
}

// Every routine the check view calls as the server resolved it: the function ids of its stored tree (functions,
// aggregates, window functions, the functions under its operators, a TABLESAMPLE method's handler) and the routines
// and operators its rule depends on (pg_depend records an extension's operators of row comparisons and ORDER BY,
// which the tree names by operator only; the tree names the pinned built-ins, which pg_depend leaves out). A system
// or extension view the text reads is read the same way, down to the routines it calls itself. Each routine comes
// with its schema and the extension owning it.
const char* const kCalledRoutines =
    "WITH RECURSIVE rules(rule) AS ("
    " SELECT r.oid FROM pg_catalog.pg_rewrite r WHERE r.ev_class = 'pg_temp.kvz_user_text_check'::regclass"
    " UNION"
    " SELECT w.oid FROM rules s JOIN pg_catalog.pg_rewrite r ON r.oid = s.rule"
    " CROSS JOIN LATERAL (SELECT m[1]::oid AS rel"
    "  FROM pg_catalog.regexp_matches(r.ev_action::text, ':relid ([0-9]+)', 'g') m"
    "  UNION SELECT d.refobjid FROM pg_catalog.pg_depend d WHERE d.classid = 'pg_catalog.pg_rewrite'::regclass"
    "  AND d.objid = r.oid AND d.refclassid = 'pg_catalog.pg_class'::regclass) x"
    " JOIN pg_catalog.pg_class c ON c.oid = x.rel AND c.relkind = 'v'"
    " JOIN pg_catalog.pg_rewrite w ON w.ev_class = c.oid"
    " WHERE c.relnamespace IN ('pg_catalog'::regnamespace, 'information_schema'::regnamespace)"
    " OR EXISTS (SELECT 1 FROM pg_catalog.pg_depend e WHERE e.classid = 'pg_catalog.pg_class'::regclass"
    "  AND e.objid = c.oid AND e.deptype = 'e')),"
    " called(fn) AS ("
    " SELECT m[1]::oid FROM rules s JOIN pg_catalog.pg_rewrite r ON r.oid = s.rule"
    " CROSS JOIN LATERAL pg_catalog.regexp_matches(r.ev_action::text,"
    "  ':(?:funcid|opfuncid|aggfnoid|winfnoid|hashfuncid|negfuncid|tsmhandler) ([0-9]+)', 'g') m"
    " UNION"
    " SELECT CASE WHEN d.refclassid = 'pg_catalog.pg_proc'::regclass THEN d.refobjid ELSE o.oprcode::oid END"
    " FROM rules s JOIN pg_catalog.pg_depend d ON d.classid = 'pg_catalog.pg_rewrite'::regclass AND d.objid = s.rule"
    " LEFT JOIN pg_catalog.pg_operator o ON d.refclassid = 'pg_catalog.pg_operator'::regclass AND o.oid = d.refobjid"
    " WHERE d.refclassid IN ('pg_catalog.pg_proc'::regclass, 'pg_catalog.pg_operator'::regclass))"
    " SELECT DISTINCT p.proname::text, n.nspname::text, e.extname::text FROM called f"
    " JOIN pg_catalog.pg_proc p ON p.oid = f.fn JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace"
    " LEFT JOIN pg_catalog.pg_depend d ON d.classid = 'pg_catalog.pg_proc'::regclass AND d.objid = p.oid"
    "  AND d.deptype = 'e'"
    " LEFT JOIN pg_catalog.pg_extension e ON e.oid = d.refobjid AND d.refclassid = 'pg_catalog.pg_extension'::regclass"
    " ORDER BY 1, 2, 3";

struct TCalledRoutine {
  std::string Name, Schema, Extension;
};

std::vector<TCalledRoutine> RoutinesCalledOnPostgreSql(pf::db::Connection& C, const std::string& Text,
                                                       const std::vector<pf::db::BindValue>& Binds) {
  // The text becomes the body of a sub-select: its column names need not be unique there, and a text of more than
  // one statement cannot be sent as one.
  std::string Body = WithoutTrailingSemicolons(Text);
  if (!Binds.empty()) Body = WithoutParameters(Body);
  const std::string Create =
      std::string("CREATE TEMPORARY VIEW ") + kViewName + " AS SELECT 1 FROM (\n" + Body + "\n) kvz_user_text";
  std::vector<TCalledRoutine> Called;
  // Reading the text takes the locks of the tables it names: the check waits for them as the read itself would,
  // bounded by the same limit, with the window served and Esc heard.
  const std::string Limit = "SET LOCAL statement_timeout = " + std::to_string(UserSqlTimeoutSeconds() * 1000);
  RunUserSqlRolledBack(C, Create, Limit, [&] {
    const pf::db::ResultSet R = C.guarded([&](pf::db::Driver& D) {
      D.executeSingle(Create, {});
      return D.executeSingle(kCalledRoutines, {});
    });
    for (const auto& Row : R.rows)
      if (Row.size() == 3 && Row[0] && Row[1]) Called.push_back({*Row[0], *Row[1], Row[2] ? *Row[2] : ""});
  });
  return Called;
}

// Refuses a routine the text may not call: one an extension owns unless it is on the extension allow-list, a
// built-in on the list of those reaching outside the transaction. Any other routine is the database's own, the
// product's code: it runs inside the read's transaction and goes with its rollback, and what it calls is its
// design, so it is not looked into.
void RefuseIfActingOutside(const TCalledRoutine& R) {
  if (!R.Extension.empty()) {
    if (!FindAllowedExtensionRoutine(R.Extension, R.Name))
      Refuse(R.Name + " of the extension " + R.Extension, kNotAllowedExtension);
    return;
  }
  if (R.Schema != "pg_catalog") return;
  if (const TUserSqlForbiddenRoutine* F = FindForbiddenRoutine(PgForbiddenRoutines(), R.Name)) Refuse(R.Name, F->Reason);
}

// What a name in a text resolves to depends on the server, its database and the session's schema path: a text
// passed on one is remembered for that one alone.
std::string PgResolutionContext(pf::db::Connection& C) {
  const std::string Where = C.params().value(pf::db::kParamServer) + ":" + C.params().value(pf::db::kParamPort);
  try {
    const pf::db::ResultSet R = C.guarded([](pf::db::Driver& D) {
      return D.executeSingle(
          "SELECT pg_catalog.current_database() || ' ' || pg_catalog.current_schemas(true)::text", {});
    });
    if (!R.rows.empty() && !R.rows[0].empty() && R.rows[0][0]) return Where + " " + *R.rows[0][0];
  } catch (const std::exception& E) {
    RefuseForServerCause(E, "");
  }
  return Where;
}

// The names of an Oracle text as the server takes them: bare ones in upper case, quoted ones as written; each part
// of a dotted name apart. False when the text cannot be read for certain: a name could hide where it is unsure.
bool OracleNames(const std::string& Text, std::vector<std::string>& Names) {
  for (std::size_t i = 0; i < Text.size();) {
    const TSqlToken T = SqlTokenAt(Text, i, TSqlDialect::Oracle);
    if (T.Unsure) return false;
    if (T.Kind == TSqlTokenKind::Word) Names.push_back(pf::rtl::upperCase(Text.substr(T.Begin, T.End - T.Begin)));
    if (T.Kind == TSqlTokenKind::QuotedName) Names.push_back(Text.substr(T.BodyBegin, T.BodyEnd - T.BodyBegin));
    i = T.End;
  }
  return true;
}

// The schema's routines (or packages) that commit on their own.
const char* const kAutonomousRoutines =
    "SELECT DISTINCT name FROM all_source WHERE type IN ('FUNCTION', 'PROCEDURE', 'PACKAGE BODY', 'TYPE BODY')"
    " AND UPPER(text) LIKE '%AUTONOMOUS_TRANSACTION%'";

void CheckOnOracle(pf::db::Connection& C, const std::string& Text) {
  std::vector<std::string> Names;
  if (!OracleNames(Text, Names))
    RefuseFor("the text cannot be read for certain: a quote or comment is never closed, or a number runs into a name");
  for (const std::string& N : Names)
    if (const TUserSqlForbiddenRoutine* F = FindForbiddenRoutine(OracleForbiddenRoutines(), N)) Refuse(N, F->Reason);
  pf::db::ResultSet R;
  try {
    R = C.guarded([&](pf::db::Driver& D) { return D.executeSingle(kAutonomousRoutines, {}); });
  } catch (const std::exception& E) {
    RefuseForServerCause(E, kAutonomousRoutines);
  }
  const std::set<std::string> Said(Names.begin(), Names.end());
  for (const auto& Row : R.rows)
    if (!Row.empty() && Row[0] && Said.count(*Row[0]))
      Refuse(*Row[0], "commits its own transaction (an autonomous transaction), which no rollback undoes");
}

}  // namespace

const TUserSqlForbiddenRoutine* FindForbiddenRoutine(const std::vector<TUserSqlForbiddenRoutine>& List,
                                                     const std::string& Name) {
  for (const TUserSqlForbiddenRoutine& F : List)
    if (GlobMatches(F.Name, Name)) return &F;
  return nullptr;
}

const TUserSqlAllowedRoutine* FindAllowedExtensionRoutine(const std::string& Extension, const std::string& Name) {
  for (const TUserSqlAllowedRoutine& A : PgAllowedExtensionRoutines())
    if (Extension == A.Extension && GlobMatches(A.Name, Name)) return &A;
  return nullptr;
}

std::string PassedTextKey(const std::string& Text, bool OnPostgreSql) {
  if (!OnPostgreSql) return "O" + Text;
  std::string Key = "P";
  Key.reserve(Text.size() + 1);
  for (std::size_t i = 0; i < Text.size();) {
    const TSqlToken T = SqlTokenAt(Text, i, TSqlDialect::PostgreSql);
    if (T.Unsure) return "P" + Text;
    const std::string_view Token = std::string_view(Text).substr(T.Begin, T.End - T.Begin);
    const bool Int4 = T.Kind == TSqlTokenKind::Number && Token.size() <= 9 &&
                      Token.find_first_not_of("0123456789") == std::string_view::npos;
    if (Int4) Key += '0';
    else Key.append(Token);
    i = T.End;
  }
  return Key;
}

void RefuseRoutinesActingOutside(pf::db::Connection& Connection, const std::string& Text,
                                 const std::vector<pf::db::BindValue>& Binds) {
  if (pf::rtl::sameText(Connection.driver().driverId(), "SQLite")) return;
  const bool Pg = g_PostgreSQL;
  const std::string Key = (Pg ? PgResolutionContext(Connection) + "\n" : std::string()) + PassedTextKey(Text, Pg);
  if (PassedTexts().Holds(Key)) return;
  if (Pg) {
    for (const TCalledRoutine& R : RoutinesCalledOnPostgreSql(Connection, Text, Binds)) RefuseIfActingOutside(R);
  } else {
    CheckOnOracle(Connection, Text);
  }
  PassedTexts().Add(Key);
}
