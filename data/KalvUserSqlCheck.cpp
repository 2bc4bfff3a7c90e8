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
      {"DBMS_AQ", kSignals},
      {"DBMS_SQL", kTextAsSql},
      {"DBMS_XMLGEN", kTextAsSql},
      {"DBMS_XMLQUERY", kTextAsSql},
      {"DBMS_XMLSTORE", kTextAsSql},
      {"UTL_FILE", kWritesFiles},
      {"BFILENAME", kReadsFiles},
      {"UTL_HTTP", kOtherHosts},
      {"UTL_TCP", kOtherHosts},
      {"UTL_SMTP", kOtherHosts},
      {"UTL_INADDR", kOtherHosts},
      {"HTTPURITYPE", kOtherHosts},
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

[[noreturn]] void Refuse(const std::string& Routine, const char* Reason) {
  const std::string Cause = "the text calls " + Routine + ", which " + Reason;
  DataTraceLine("Refused user text: ", Cause);
  throw EKalvUserSqlRefused(Cause);
}

// A server call of the check itself failed: the text is refused with the server's cause.
[[noreturn]] void RefuseForServerCause(const std::exception& E, const std::string& Sent) {
  const std::string Cause = UserSqlServerCause(E, Sent);
  DataTraceLine("Refused user text: ", Cause);
  throw EKalvUserSqlRefused(Cause);
}

bool IsPgNameStart(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x80 || std::isalpha(u) || c == '_';
}

bool IsPgNameChar(char c) {
  return IsPgNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$';
}

const std::size_t kUnsure = std::string::npos;

// The end of the '..' literal whose opening quote is at Text[i]; with Escapes (an E'..' literal) a backslash takes
// the next character. A backslash elsewhere is read one way or the other by the session's
// standard_conforming_strings, so the end is unsure.
std::size_t PgLiteralEnd(const std::string& Text, std::size_t i, bool Escapes) {
  for (std::size_t k = i + 1; k < Text.size(); ++k) {
    if (Text[k] == '\\') {
      if (!Escapes) return kUnsure;
      ++k;
    } else if (Text[k] == '\'') {
      if (k + 1 < Text.size() && Text[k + 1] == '\'') ++k;
      else return k + 1;
    }
  }
  return kUnsure;
}

// The end of the quoted run that starts at Text[i] as the server reads it (a literal of any form, a quoted name, a
// dollar-quoted string, a comment, block comments nesting); i itself when none starts there, kUnsure when it does not
// end or cannot be read with certainty. Text[i] starts a token: a name before it has been passed whole.
std::size_t PgQuotedEnd(const std::string& Text, std::size_t i) {
  const std::size_t n = Text.size();
  const auto At = [&](std::size_t k) { return k < n ? Text[k] : '\0'; };
  const char c = Text[i];
  if (c == '-' && At(i + 1) == '-') {
    const std::size_t e = Text.find_first_of("\r\n", i);
    return e == std::string::npos ? n : e;
  }
  if (c == '/' && At(i + 1) == '*') {
    int Depth = 0;
    for (std::size_t k = i; k + 1 < n; ++k) {
      if (Text[k] == '/' && Text[k + 1] == '*') {
        ++Depth;
        ++k;
      } else if (Text[k] == '*' && Text[k + 1] == '/') {
        ++k;
        if (--Depth == 0) return k + 1;
      }
    }
    return kUnsure;
  }
  if (c == '\'') return PgLiteralEnd(Text, i, false);
  if ((c == 'E' || c == 'e') && At(i + 1) == '\'') return PgLiteralEnd(Text, i + 1, true);
  if (std::string_view("BbXxNn").find(c) != std::string_view::npos && At(i + 1) == '\'')
    return PgLiteralEnd(Text, i + 1, false);
  const bool Unicode = (c == 'U' || c == 'u') && At(i + 1) == '&' && (At(i + 2) == '\'' || At(i + 2) == '"');
  if (Unicode && At(i + 2) == '\'') return PgLiteralEnd(Text, i + 2, false);
  if (c == '"' || Unicode) {
    for (std::size_t k = Text.find('"', i) + 1; k < n; ++k) {
      if (Text[k] != '"') continue;
      if (At(k + 1) != '"') return k + 1;
      ++k;
    }
    return kUnsure;
  }
  if (c == '$' && (At(i + 1) == '$' || IsPgNameStart(At(i + 1)))) {
    std::size_t k = i + 1;
    while (k < n && IsPgNameChar(Text[k]) && Text[k] != '$') ++k;
    if (At(k) != '$') return kUnsure;
    const std::string Tag = Text.substr(i, k + 1 - i);
    const std::size_t Close = Text.find(Tag, k + 1);
    return Close == std::string::npos ? kUnsure : Close + Tag.size();
  }
  return i;
}

// Texts the server has read and found calling nothing of the list, by their PassedTextKey. What a name resolves to
// does not depend on the session, so a text passed once passes again without asking the server.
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
  std::size_t i = 0;
  while (i < Text.size()) {
    const std::size_t e = SqlQuotedEnd(Text, i);
    if (e > i) {
      Out.append(Text, i, e - i);
      i = e;
      continue;
    }
    const bool AfterName =
        i > 0 && (std::isalnum(static_cast<unsigned char>(Text[i - 1])) || Text[i - 1] == '_' || Text[i - 1] == '$');
    if (Text[i] == '$' && !AfterName && i + 1 < Text.size() && std::isdigit(static_cast<unsigned char>(Text[i + 1]))) {
      i += 1;
      while (i < Text.size() && std::isdigit(static_cast<unsigned char>(Text[i]))) ++i;
      Out += "NULL";
      continue;
    }
    Out += Text[i++];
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

bool IsNameChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || c == '#';
}

// The names of an Oracle text as the server takes them: bare ones in upper case, quoted ones as written; each part
// of a dotted name apart.
std::vector<std::string> OracleNames(const std::string& Text) {
  std::vector<std::string> Names;
  std::size_t i = 0;
  while (i < Text.size()) {
    if (Text[i] == '"') {
      const std::size_t e = SqlQuotedEnd(Text, i);
      Names.push_back(Text.substr(i + 1, e - i - (e > i + 1 && Text[e - 1] == '"' ? 2 : 1)));
      i = e;
      continue;
    }
    const std::size_t e = SqlQuotedEnd(Text, i);
    if (e > i) {
      i = e;
      continue;
    }
    if (IsNameChar(Text[i]) && !std::isdigit(static_cast<unsigned char>(Text[i]))) {
      std::size_t k = i;
      while (k < Text.size() && IsNameChar(Text[k])) ++k;
      Names.push_back(pf::rtl::upperCase(Text.substr(i, k - i)));
      i = k;
      continue;
    }
    ++i;
  }
  return Names;
}

// The schema's routines (or packages) that commit on their own.
const char* const kAutonomousRoutines =
    "SELECT DISTINCT name FROM all_source WHERE type IN ('FUNCTION', 'PROCEDURE', 'PACKAGE BODY', 'TYPE BODY')"
    " AND UPPER(text) LIKE '%AUTONOMOUS_TRANSACTION%'";

void CheckOnOracle(pf::db::Connection& C, const std::string& Text) {
  const std::vector<std::string> Names = OracleNames(Text);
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
  const std::string Exact = "P" + Text;
  const auto Digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  std::string Key = "P";
  Key.reserve(Exact.size());
  const std::size_t n = Text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = Text[i];
    std::size_t k = PgQuotedEnd(Text, i);
    if (k == kUnsure) return Exact;
    if (k == i && IsPgNameStart(c)) {
      while (k < n && IsPgNameChar(Text[k])) ++k;
    } else if (k == i && c == '$') {
      // a parameter; a lone "$" is no token of the server's
      while (k + 1 < n && Digit(Text[k + 1])) ++k;
      if (k == i) return Exact;
      ++k;
    } else if (k == i && (Digit(c) || (c == '.' && i + 1 < n && Digit(Text[i + 1])))) {
      while (k < n && Digit(Text[k])) ++k;
      const bool Integer = k < n ? Text[k] != '.' && Text[k] != 'e' && Text[k] != 'E' : true;
      if (k < n && Text[k] == '.')
        for (++k; k < n && Digit(Text[k]);) ++k;
      if (k < n && (Text[k] == 'e' || Text[k] == 'E')) {
        std::size_t e = k + 1;
        if (e < n && (Text[e] == '+' || Text[e] == '-')) ++e;
        if (e < n && Digit(Text[e])) {
          while (e < n && Digit(Text[e])) ++e;
          k = e;
        }
      }
      // hex, octal, binary and underscored forms, junk after a number: not read here
      if (k < n && (IsPgNameChar(Text[k]) || Text[k] == '.')) return Exact;
      if (Integer && k - i <= 9) {
        Key += '0';
        i = k;
        continue;
      }
    } else if (k == i) {
      k = i + 1;
    }
    Key.append(Text, i, k - i);
    i = k;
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
