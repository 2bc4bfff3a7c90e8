#include "data/KalvUserSqlCheck.h"

#include <cctype>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvSQLConnection.h"
#include "pf/db/servererrors.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "services/KalvSqlText.h"
#include "services/Texte.h"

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

const char* const kXmlOfNamedTables =
    "writes every table of a schema or of the database it is given by name, which no reading of the statement can see";
const char* const kTypeByName = "runs the input routine of a type named only when it runs";
const char* const kVolatile =
    "is a volatile built-in: it may act where no rollback reaches, and it is not among those known to act within the "
    "read";
const char* const kTakesRelation =
    "takes a relation or a cursor and acts on it where no reading of the statement can see, and it is not among "
    "those known to read only the catalog";
const char* const kRandom = "draws a random value";
const char* const kClock = "reads the clock";
const char* const kSleep = "waits, bounded by the read's time limit";
const char* const kSetting = "changes a setting of the read's own transaction, which its rollback undoes";
const char* const kSizes = "reads the size of a relation's, database's or tablespace's files, not what they hold";
const char* const kCatalogOnly = "reads only the catalog";
const char* const kNameOfRelation = "writes a relation's name";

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
      {"schema_to_xml*", kXmlOfNamedTables},
      {"database_to_xml*", kXmlOfNamedTables},
      {"pg_input_is_valid", kTypeByName},
      {"pg_input_error_info", kTypeByName},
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
      {"intarray", "*", "operators, functions and index support on integer arrays, computed from their arguments"},
  };
  return L;
}

const std::vector<TUserSqlAllowedBuiltin>& PgAllowedBuiltinRoutines() {
  static const std::vector<TUserSqlAllowedBuiltin> L = {
      {"random", kRandom},
      {"gen_random_uuid", kRandom},
      {"clock_timestamp", kClock},
      {"timeofday", kClock},
      {"pg_sleep*", kSleep},
      {"set_config", kSetting},
      {"pg_relation_size", kSizes},
      {"pg_total_relation_size", kSizes},
      {"pg_table_size", kSizes},
      {"pg_indexes_size", kSizes},
      {"pg_database_size", kSizes},
      {"pg_tablespace_size", kSizes},
      {"pg_index_has_property", kCatalogOnly},
      {"pg_index_column_has_property", kCatalogOnly},
      {"pg_relation_is_updatable", kCatalogOnly},
      {"pg_column_is_updatable", kCatalogOnly},
      {"pg_relation_is_publishable", kCatalogOnly},
      {"pg_get_replica_identity_index", kCatalogOnly},
      {"pg_partition_tree", kCatalogOnly},
      {"pg_partition_ancestors", kCatalogOnly},
      {"pg_partition_root", kCatalogOnly},
      {"regclassout", kNameOfRelation},
      {"regclasssend", kNameOfRelation},
  };
  return L;
}

const std::vector<TUserSqlAllowedOracleRoutine>& OracleAllowedRoutines() {
  static const std::vector<TUserSqlAllowedOracleRoutine> L = {
      {"DBMS_LOB", "GETLENGTH", "reads a LOB's length"},
      {"DBMS_LOB", "SUBSTR", "reads part of a LOB"},
      {"DBMS_LOB", "INSTR", "searches a LOB"},
      {"DBMS_LOB", "COMPARE", "compares two LOBs"},
      {"DBMS_RANDOM", "VALUE", "draws a random number"},
      {"DBMS_RANDOM", "NORMAL", "draws a random number"},
      {"DBMS_RANDOM", "STRING", "draws a random text"},
      {"ODCIVARCHAR2LIST", "", "holds its arguments as a collection"},
      {"ODCINUMBERLIST", "", "holds its arguments as a collection"},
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
// with its schema, the extension owning it, and what the server records of it: whether it is volatile, and whether
// it takes a relation or a cursor (a regclass or refcursor argument), whose reading no stored tree shows.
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
    " SELECT DISTINCT p.proname::text, n.nspname::text, e.extname::text, (p.provolatile = 'v')::text,"
    " ('pg_catalog.regclass'::pg_catalog.regtype = ANY (p.proargtypes::pg_catalog.oid[])"
    "  OR 'pg_catalog.refcursor'::pg_catalog.regtype = ANY (p.proargtypes::pg_catalog.oid[]))::text FROM called f"
    " JOIN pg_catalog.pg_proc p ON p.oid = f.fn JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace"
    " LEFT JOIN pg_catalog.pg_depend d ON d.classid = 'pg_catalog.pg_proc'::regclass AND d.objid = p.oid"
    "  AND d.deptype = 'e'"
    " LEFT JOIN pg_catalog.pg_extension e ON e.oid = d.refobjid AND d.refclassid = 'pg_catalog.pg_extension'::regclass"
    " ORDER BY 1, 2, 3";

// Every foreign table the check view reads: the relations its rule depends on, those of every view it reads down to
// the last, and the partitions and inheritance children of each, since a read of the parent reads them too. Columns:
// schema, name, the foreign server.
const char* const kForeignTablesRead =
    "WITH RECURSIVE rels(rel) AS ("
    " SELECT d.refobjid FROM pg_catalog.pg_rewrite r JOIN pg_catalog.pg_depend d"
    "  ON d.classid = 'pg_catalog.pg_rewrite'::regclass AND d.objid = r.oid"
    "  AND d.refclassid = 'pg_catalog.pg_class'::regclass"
    " WHERE r.ev_class = 'pg_temp.kvz_user_text_check'::regclass"
    " UNION"
    " SELECT x.rel FROM rels s CROSS JOIN LATERAL ("
    "  SELECT d.refobjid AS rel FROM pg_catalog.pg_class c JOIN pg_catalog.pg_rewrite r ON r.ev_class = c.oid"
    "  JOIN pg_catalog.pg_depend d ON d.classid = 'pg_catalog.pg_rewrite'::regclass AND d.objid = r.oid"
    "  AND d.refclassid = 'pg_catalog.pg_class'::regclass WHERE c.oid = s.rel AND c.relkind = 'v'"
    "  UNION SELECT i.inhrelid FROM pg_catalog.pg_inherits i WHERE i.inhparent = s.rel) x)"
    " SELECT DISTINCT n.nspname::text, c.relname::text, coalesce(v.srvname::text, '') FROM rels s"
    " JOIN pg_catalog.pg_class c ON c.oid = s.rel AND c.relkind = 'f'"
    " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
    " LEFT JOIN pg_catalog.pg_foreign_table f ON f.ftrelid = c.oid"
    " LEFT JOIN pg_catalog.pg_foreign_server v ON v.oid = f.ftserver"
    " ORDER BY 1, 2";

struct TCalledRoutine {
  std::string Name, Schema, Extension;
  bool Volatile = false, TakesRelation = false;
};

// A foreign table the text reads, named as the server holds it.
struct TForeignTable {
  std::string Name, Server;
};

// What the server read of a text: the routines it calls, the foreign tables it reads, and the settings its calls of
// set_config name (nullopt: a name the text computes).
struct TPgReading {
  std::vector<TCalledRoutine> Called;
  std::vector<TForeignTable> ForeignTables;
  std::vector<std::optional<std::string>> SettingsSet;
};

bool CallsSetConfig(const std::vector<TCalledRoutine>& Called) {
  for (const TCalledRoutine& R : Called)
    if (R.Name == "set_config" && R.Schema == "pg_catalog") return true;
  return false;
}

// The settings each call of set_config in Definition (the check view's text as the server writes it back: each
// constant a literal with its type after it) names by its first argument, in lower case as the server compares
// setting names; nullopt when that argument is anything but one plain literal.
std::vector<std::optional<std::string>> SettingsSetIn(const std::string& Definition) {
  std::vector<TSqlToken> Tokens;
  for (std::size_t i = 0; i < Definition.size();) {
    const TSqlToken T = SqlTokenAt(Definition, i, TSqlDialect::PostgreSql);
    if (T.Kind != TSqlTokenKind::Blank && T.Kind != TSqlTokenKind::Comment) Tokens.push_back(T);
    i = T.End > i ? T.End : i + 1;
  }
  const auto Is = [&](std::size_t k, char C) {
    return k < Tokens.size() && Tokens[k].Kind == TSqlTokenKind::Symbol && Definition[Tokens[k].Begin] == C;
  };
  const auto IsWord = [&](std::size_t k) { return k < Tokens.size() && Tokens[k].Kind == TSqlTokenKind::Word; };
  const auto NameAt = [&](std::size_t k) -> std::optional<std::string> {
    if (k >= Tokens.size()) return std::nullopt;
    const TSqlToken& T = Tokens[k];
    if (T.Kind != TSqlTokenKind::Literal || T.Quoting != TSqlQuoting::Doubled || !T.Closed || T.Unsure ||
        Definition[T.Begin] != '\'')
      return std::nullopt;
    // the literal alone, or with its type, up to the comma that ends the argument
    const std::size_t End = Is(k + 1, ':') && Is(k + 2, ':') && IsWord(k + 3) ? k + 4 : k + 1;
    if (!Is(End, ',')) return std::nullopt;
    return pf::rtl::lowerCase(pf::rtl::stringReplace(Definition.substr(T.BodyBegin, T.BodyEnd - T.BodyBegin), "''",
                                                     "'", pf::rtl::rfReplaceAll));
  };
  std::vector<std::optional<std::string>> Names;
  for (std::size_t k = 0; k + 1 < Tokens.size(); ++k)
    if (IsWord(k) && pf::rtl::sameText(Definition.substr(Tokens[k].Begin, Tokens[k].End - Tokens[k].Begin),
                                       "set_config") &&
        Is(k + 1, '('))
      Names.push_back(NameAt(k + 2));
  return Names;
}

TPgReading ReadOnPostgreSql(pf::db::Connection& C, const std::string& Text,
                            const std::vector<pf::db::BindValue>& Binds) {
  // The text becomes the body of a sub-select: its column names need not be unique there, and a text of more than
  // one statement cannot be sent as one.
  std::string Body = WithoutTrailingSemicolons(Text);
  if (!Binds.empty()) Body = WithoutParameters(Body);
  const std::string Create =
      std::string("CREATE TEMPORARY VIEW ") + kViewName + " AS SELECT 1 FROM (\n" + Body + "\n) kvz_user_text";
  TPgReading Read;
  std::vector<TCalledRoutine>& Called = Read.Called;
  // Reading the text takes the locks of the tables it names: the check waits for them as the read itself would,
  // bounded by the same limit, with the window served and Esc heard.
  const std::string Limit = "SET LOCAL statement_timeout = " + std::to_string(UserSqlTimeoutSeconds() * 1000);
  // A refusal is read against the text as typed: the view around it is the program's, and none of its words may
  // stand for what the server found in the text.
  RunUserSqlRolledBack(C, Text, Limit, [&] {
    pf::db::ResultSet Foreign;
    const pf::db::ResultSet R = C.guarded([&](pf::db::Driver& D) {
      D.executeSingle(Create, {});
      Foreign = D.executeSingle(kForeignTablesRead, {});
      return D.executeSingle(kCalledRoutines, {});
    });
    for (const auto& Row : R.rows) {
      if (Row.size() != 5 || !Row[0] || !Row[1]) continue;
      // A mark the server left unsaid counts against the routine.
      const auto Marked = [](const std::optional<std::string>& V) { return !V || *V != "false"; };
      Called.push_back({*Row[0], *Row[1], Row[2] ? *Row[2] : "", Marked(Row[3]), Marked(Row[4])});
    }
    for (const auto& Row : Foreign.rows) {
      const auto At = [&](std::size_t i) { return i < Row.size() && Row[i] ? *Row[i] : std::string("?"); };
      Read.ForeignTables.push_back({At(0) + "." + At(1), At(2)});
    }
    // The settings the text sets are read from its own text as the server writes it back: a system view it reads
    // (pg_settings) calls set_config in a rule of its own, on names it takes from its rows.
    if (!CallsSetConfig(Called)) return;
    const pf::db::ResultSet Definition = C.guarded([&](pf::db::Driver& D) {
      return D.executeSingle(std::string("SELECT pg_catalog.pg_get_viewdef('pg_temp.") + kViewName + "'::regclass)",
                             {});
    });
    if (Definition.rows.empty() || Definition.rows[0].empty() || !Definition.rows[0][0])
      Read.SettingsSet.push_back(std::nullopt);
    else
      Read.SettingsSet = SettingsSetIn(*Definition.rows[0][0]);
  });
  return Read;
}

// A foreign table is read through a connection of its own to its server, which outlives the read's transaction and
// acts where its rollback does not reach, as dblink's do.
void RefuseForeignTable(const TForeignTable& T) {
  RefuseFor("the text reads the foreign table " + T.Name + " of the server " + T.Server + ", which " +
            kOtherConnection);
}

// Refuses a routine the text may not call by name: one an extension owns unless it is on the extension allow-list, a
// built-in on the list of those reaching outside the transaction. Any other routine outside pg_catalog is the
// database's own, the product's code: it runs inside the read's transaction and goes with its rollback, and what it
// calls is its design, so it is not looked into.
void RefuseIfNamedActingOutside(const TCalledRoutine& R) {
  if (!R.Extension.empty()) {
    if (!FindAllowedExtensionRoutine(R.Extension, R.Name))
      Refuse(R.Name + " of the extension " + R.Extension, kNotAllowedExtension);
    return;
  }
  if (R.Schema != "pg_catalog") return;
  if (const TUserSqlForbiddenRoutine* F = FindForbiddenRoutine(PgForbiddenRoutines(), R.Name)) Refuse(R.Name, F->Reason);
}

// Whether Setting decides the language or the encoding of the server's messages: a text changing it would have its
// refusal worded in a way the masking of the cause cannot read.
bool WordsServerMessages(const std::string& Setting) { return Setting == "lc_messages" || Setting == "client_encoding"; }

// Refuses a call of set_config on such a setting, or on a setting whose name the text computes.
void RefuseSettingOfMessages(const std::optional<std::string>& Setting) {
  if (!Setting)
    RefuseFor(MLCtrl32 ? MLCtrl32->mlTextulCalculeazaNumeleSetarii.Text()
                       : std::string("Textul da lui set_config un nume de setare calculat: ar putea schimba limba sau "
                                     "codificarea mesajelor serverului"));
  if (!WordsServerMessages(*Setting)) return;
  const std::string Text = MLCtrl32 ? MLCtrl32->mlTextulSchimbaSetareaS.Text()
                                    : std::string("Textul schimba setarea %s, care da limba sau codificarea "
                                                  "mesajelor serverului");
  RefuseFor(pf::rtl::format(Text, *Setting));
}

// Refuses a built-in no list names by what the server records of it.
void RefuseIfMarkedActingOutside(const TCalledRoutine& R) {
  if (!R.Extension.empty() || R.Schema != "pg_catalog") return;
  if (const char* Reason = PgBuiltinRefusal(R.Name, R.Volatile, R.TakesRelation)) Refuse(R.Name, Reason);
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

// What a name resolves to on Oracle depends on the server, its user and the product's schema the session works in.
std::string OracleResolutionContext(pf::db::Connection& C) {
  const pf::db::ConnectionParams& P = C.params();
  const auto* K = dynamic_cast<const TKalvSQLConnection*>(&C);
  return P.value(pf::db::kParamServer) + ":" + P.value(pf::db::kParamPort) + "/" + P.value(pf::db::kParamDatabase) +
         " " + P.value(pf::db::kParamUserName) + " " + (K ? K->Admin() : std::string());
}

// A dotted name of an Oracle text as the server takes it: its parts (bare ones in upper case, quoted ones as
// written) and whether a "(" follows it. Blanks and comments may stand around each ".".
struct TOracleName {
  std::vector<std::string> Parts;
  bool Called = false;
};

// The dotted names of an Oracle text. False when the text cannot be read for certain (a name could hide where it is
// unsure), or when it names a database link ("@" outside quotes), which reaches another database.
bool OracleNames(const std::string& Text, std::vector<TOracleName>& Names, bool& DatabaseLink) {
  std::vector<TSqlToken> Tokens;
  for (std::size_t i = 0; i < Text.size();) {
    const TSqlToken T = SqlTokenAt(Text, i, TSqlDialect::Oracle);
    if (T.Unsure) return false;
    if (T.Kind != TSqlTokenKind::Blank && T.Kind != TSqlTokenKind::Comment) Tokens.push_back(T);
    i = T.End;
  }
  const auto IsSymbol = [&](std::size_t k, char C) {
    return k < Tokens.size() && Tokens[k].Kind == TSqlTokenKind::Symbol && Text[Tokens[k].Begin] == C;
  };
  const auto IsName = [&](std::size_t k) {
    return k < Tokens.size() && (Tokens[k].Kind == TSqlTokenKind::Word || Tokens[k].Kind == TSqlTokenKind::QuotedName);
  };
  const auto NameAt = [&](std::size_t k) {
    const TSqlToken& T = Tokens[k];
    return T.Kind == TSqlTokenKind::Word ? pf::rtl::upperCase(Text.substr(T.Begin, T.End - T.Begin))
                                         : Text.substr(T.BodyBegin, T.BodyEnd - T.BodyBegin);
  };
  DatabaseLink = false;
  for (std::size_t k = 0; k < Tokens.size();) {
    if (IsSymbol(k, '@')) DatabaseLink = true;
    if (!IsName(k)) {
      ++k;
      continue;
    }
    TOracleName N;
    N.Parts.push_back(NameAt(k++));
    while (IsSymbol(k, '.') && IsName(k + 1)) {
      N.Parts.push_back(NameAt(k + 1));
      k += 2;
    }
    N.Called = IsSymbol(k, '(');
    Names.push_back(std::move(N));
  }
  return true;
}

// The kinds of objects a name of a text may resolve to.
const char* const kOracleKinds = "'PACKAGE', 'TYPE', 'FUNCTION', 'PROCEDURE', 'OPERATOR', 'INDEXTYPE', 'LIBRARY',"
                                 " 'JAVA CLASS', 'JAVA SOURCE', 'JAVA RESOURCE', 'TABLE', 'VIEW',"
                                 " 'MATERIALIZED VIEW', 'SEQUENCE'";

// Synonyms with the object each stands for (itself a synonym, when the chain goes on), up to their condition.
const std::string kOracleSynonyms =
    std::string("SELECT 'SYNONYM', s.owner, s.synonym_name, t.object_type, s.table_owner, s.table_name, s.db_link"
                " FROM all_synonyms s LEFT JOIN all_objects t ON t.owner = s.table_owner"
                " AND t.object_name = s.table_name AND t.object_type IN (") +
    kOracleKinds + ", 'SYNONYM') WHERE ";

// What the server holds under the text's names: the session's CURRENT_SCHEMA first, then every object of code or
// data and every synonym of such a name the session sees, in any schema, a synonym with the object it stands for.
// Columns: kind, owner, name, the type of the object (of a synonym: of its target, empty when the session sees
// none), the target's owner and name, a synonym's database link.
std::string OracleResolutionQuery(const std::set<std::string>& Names) {
  // The list is written for each column, never patched afterwards: a name may hold any text.
  const auto InFor = [&](const std::string& Column) {
    std::string In;
    std::size_t Count = 0;
    for (const std::string& N : Names) {
      // an IN list holds at most 1000 values
      if (Count % 1000 == 0) In += Count == 0 ? Column + " IN (" : ") OR " + Column + " IN (";
      else In += ", ";
      In += "'" + pf::rtl::stringReplace(N, "'", "''", pf::rtl::rfReplaceAll) + "'";
      ++Count;
    }
    return "(" + In + "))";
  };
  return "SELECT 'SCHEMA', SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA'), NULL, NULL, NULL, NULL, NULL FROM dual"
         " UNION ALL"
         " SELECT 'OBJECT', o.owner, o.object_name, o.object_type, o.owner, o.object_name, NULL FROM all_objects o"
         " WHERE o.object_type IN (" + std::string(kOracleKinds) + ") AND " + InFor("o.object_name") +
         " UNION ALL " + kOracleSynonyms + InFor("s.synonym_name");
}

// The synonym Owner.Name, read as the resolution query reads synonyms.
std::string OracleSynonymQuery(const std::string& Owner, const std::string& Name) {
  const auto Quoted = [](const std::string& S) {
    return "'" + pf::rtl::stringReplace(S, "'", "''", pf::rtl::rfReplaceAll) + "'";
  };
  return kOracleSynonyms + ("s.owner = " + Quoted(Owner) + " AND s.synonym_name = " + Quoted(Name));
}

struct TOracleObject {
  std::string Kind, Owner, Name, Type, TargetOwner, TargetName, DbLink;
};

// The schema and objects the server resolved the names to, and the synonyms it was asked for since.
class TOracleCatalog {
public:
  explicit TOracleCatalog(std::function<pf::db::ResultSet(const std::string&)> Ask) : FAsk(std::move(Ask)) {}

  void Read(const pf::db::ResultSet& R) {
    for (const auto& Row : R.rows) {
      if (Row.size() != 7 || !Row[0]) continue;
      const auto At = [&](std::size_t i) { return Row[i] ? *Row[i] : std::string(); };
      if (*Row[0] == "SCHEMA") FSchema = At(1);
      else FObjects.push_back({At(0), At(1), At(2), At(3), At(4), At(5), At(6)});
    }
  }
  const std::string& Schema() const { return FSchema; }

  // What Owner holds under Name (objects and synonyms).
  std::vector<const TOracleObject*> Held(const std::string& Owner, const std::string& Name) const {
    std::vector<const TOracleObject*> Out;
    for (const TOracleObject& O : FObjects)
      if (O.Owner == Owner && O.Name == Name) Out.push_back(&O);
    return Out;
  }

  // The synonym Owner.Name, asked of the server when not held yet; nullptr when the session sees none.
  const TOracleObject* Synonym(const std::string& Owner, const std::string& Name) {
    for (bool Asked : {false, true}) {
      for (const TOracleObject& O : FObjects)
        if (O.Kind == "SYNONYM" && O.Owner == Owner && O.Name == Name) return &O;
      if (!Asked) Read(FAsk(OracleSynonymQuery(Owner, Name)));
    }
    return nullptr;
  }

private:
  std::function<pf::db::ResultSet(const std::string&)> FAsk;
  std::string FSchema;
  std::deque<TOracleObject> FObjects;  // what was handed out stays where it is as synonyms are added
};

bool IsDataObject(const std::string& Type) {
  return Type == "TABLE" || Type == "VIEW" || Type == "MATERIALIZED VIEW" || Type == "SEQUENCE";
}

const TUserSqlAllowedOracleRoutine* FindAllowedOracleRoutine(const std::string& Owner, const std::string& Package,
                                                             const std::string& Routine) {
  if (Owner != "SYS") return nullptr;
  for (const TUserSqlAllowedOracleRoutine& A : OracleAllowedRoutines())
    if (Package == A.Package && Routine == A.Routine) return &A;
  return nullptr;
}

std::string WithArticle(const std::string& Noun) {
  return (!Noun.empty() && std::string_view("aeiou").find(Noun[0]) != std::string_view::npos ? "an " : "a ") + Noun;
}

// Where a name resolved to O ends: O itself when it is an object or a synonym of one, else the last synonym of its
// chain, every hop asked of the server (the product's schema may hold a synonym of another's, and that one of
// anything). Through names the synonyms passed; Fault says why the chain ends nowhere.
struct TOracleChainEnd {
  const TOracleObject* Last;
  std::string Through, Fault;
};

TOracleChainEnd FollowSynonyms(TOracleCatalog& Catalog, const TOracleObject& O) {
  TOracleChainEnd End{&O, "", ""};
  if (O.Kind != "SYNONYM") return End;
  std::string Names = O.Owner + "." + O.Name;
  int Count = 1;
  std::set<std::string> Seen{Names};
  while (End.Last->Type == "SYNONYM" && End.Last->DbLink.empty()) {
    const std::string Target = End.Last->TargetOwner + "." + End.Last->TargetName;
    if (!Seen.insert(Target).second) {
      End.Fault = "loops back to " + Target;
      break;
    }
    const TOracleObject* Next = Catalog.Synonym(End.Last->TargetOwner, End.Last->TargetName);
    if (!Next) {
      End.Fault = "stands at " + Target + " for what the session cannot resolve";
      break;
    }
    End.Last = Next;
    Names += ", " + Target;
    ++Count;
  }
  End.Through = std::string(" (through the synonym") + (Count > 1 ? "s " : " ") + Names + ")";
  return End;
}

// Refuses what the text reaches through First (an object or a synonym the name resolved to) when another schema than
// the session's holds it and it is code: a package, type, routine, operator, or a synonym whose target the session
// cannot see, or whose chain of synonyms loops or breaks off. Member is the name after it (a package's routine),
// empty for a type's constructor or a standalone routine; Bare: the name stands alone, where only a function without
// arguments is called.
void RefuseIfForeignCode(TOracleCatalog& Catalog, const TOracleObject& First, const std::string& Said,
                         const std::string& Member, bool Bare) {
  const TOracleChainEnd End = FollowSynonyms(Catalog, First);
  const TOracleObject& O = *End.Last;
  const std::string& Through = End.Through;
  if (!O.DbLink.empty()) RefuseFor("the text names " + Said + Through + ", which reaches another database");
  // A bare name the session can call nothing through is a column's.
  if (!End.Fault.empty()) {
    if (Bare) return;
    RefuseFor("the text names " + Said + Through + ", a chain of synonyms that " + End.Fault);
  }
  if (O.TargetOwner == Catalog.Schema()) return;
  if (Bare && O.Type != "FUNCTION") return;
  if (O.Type.empty())
    RefuseFor("the text names " + Said + Through + ", which stands for " + O.TargetOwner + "." + O.TargetName +
              " that the session cannot resolve");
  if (IsDataObject(O.Type)) return;
  if (FindAllowedOracleRoutine(O.TargetOwner, O.TargetName, Member)) return;
  RefuseFor("the text calls " + O.TargetOwner + "." + O.TargetName + (Member.empty() ? "" : "." + Member) + Through +
            ", which is " + WithArticle(pf::rtl::lowerCase(O.Type)) + " of the schema " + O.TargetOwner +
            ", not of the product's schema " + Catalog.Schema() +
            ", and not among the routines known to act within the read");
}

void RefuseIfResolvedToForeignCode(TOracleCatalog& Catalog, const TOracleName& N) {
  const std::vector<std::string>& P = N.Parts;
  const bool Bare = P.size() == 1 && !N.Called;
  // As a name of the session's schema, or of a private or public synonym.
  const std::string Member = P.size() > 1 ? P[1] : "";
  bool Own = false;
  for (const TOracleObject* O : Catalog.Held(Catalog.Schema(), P[0]))
    if (O->Kind == "OBJECT") Own = true;
  if (!Own) {
    std::vector<const TOracleObject*> Synonyms = Catalog.Held(Catalog.Schema(), P[0]);
    if (Synonyms.empty()) Synonyms = Catalog.Held("PUBLIC", P[0]);
    for (const TOracleObject* O : Synonyms) RefuseIfForeignCode(Catalog, *O, P[0], Member, Bare);
  }
  // As a schema's object: the server may take the first part for a schema.
  if (P.size() < 2) return;
  const std::string SchemaMember = P.size() > 2 ? P[2] : "";
  const bool SchemaBare = P.size() == 2 && !N.Called;
  for (const TOracleObject* O : Catalog.Held(P[0], P[1]))
    RefuseIfForeignCode(Catalog, *O, P[0] + "." + P[1], SchemaMember, SchemaBare);
}

// The schema's routines (or packages) that commit on their own.
const char* const kAutonomousRoutines =
    "SELECT DISTINCT name FROM all_source WHERE type IN ('FUNCTION', 'PROCEDURE', 'PACKAGE BODY', 'TYPE BODY')"
    " AND UPPER(text) LIKE '%AUTONOMOUS_TRANSACTION%'";

pf::db::ResultSet AskOracle(pf::db::Connection& C, const std::string& Sql) {
  try {
    return C.guarded([&](pf::db::Driver& D) { return D.executeSingle(Sql, {}); });
  } catch (const std::exception& E) {
    RefuseForServerCause(E, Sql);
  }
}

void CheckOnOracle(pf::db::Connection& C, const std::string& Text) {
  std::vector<TOracleName> Names;
  bool DatabaseLink = false;
  if (!OracleNames(Text, Names, DatabaseLink))
    RefuseFor("the text cannot be read for certain: a quote or comment is never closed, or a number runs into a name");
  // What a family of the list is known for is refused without asking the server.
  for (const TOracleName& N : Names)
    for (std::size_t i = 0; i < N.Parts.size(); ++i)
      if (i + 1 < N.Parts.size() || N.Called)
        if (const TUserSqlForbiddenRoutine* F = FindForbiddenRoutine(OracleForbiddenRoutines(), N.Parts[i]))
          Refuse(N.Parts[i], F->Reason);
  if (DatabaseLink) RefuseFor("the text names a database link (\"@\"), which reaches another database");
  std::set<std::string> Said;
  for (const TOracleName& N : Names) Said.insert(N.Parts.begin(), N.Parts.end());
  if (!Said.empty()) {
    TOracleCatalog Catalog([&C](const std::string& Sql) { return AskOracle(C, Sql); });
    Catalog.Read(AskOracle(C, OracleResolutionQuery(Said)));
    if (Catalog.Schema().empty()) RefuseFor("the server did not say which schema the session works in");
    for (const TOracleName& N : Names) RefuseIfResolvedToForeignCode(Catalog, N);
  }
  const pf::db::ResultSet R = AskOracle(C, kAutonomousRoutines);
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

const TUserSqlAllowedBuiltin* FindAllowedBuiltinRoutine(const std::string& Name) {
  for (const TUserSqlAllowedBuiltin& A : PgAllowedBuiltinRoutines())
    if (GlobMatches(A.Name, Name)) return &A;
  return nullptr;
}

const char* PgBuiltinRefusal(const std::string& Name, bool Volatile, bool TakesRelation) {
  if (const TUserSqlForbiddenRoutine* F = FindForbiddenRoutine(PgForbiddenRoutines(), Name)) return F->Reason;
  if (!Volatile && !TakesRelation) return nullptr;
  if (FindAllowedBuiltinRoutine(Name)) return nullptr;
  return TakesRelation ? kTakesRelation : kVolatile;
}

const TUserSqlAllowedRoutine* FindAllowedExtensionRoutine(const std::string& Extension, const std::string& Name) {
  for (const TUserSqlAllowedRoutine& A : PgAllowedExtensionRoutines())
    if (Extension == A.Extension && GlobMatches(A.Name, Name)) return &A;
  return nullptr;
}

namespace {

bool IsCheckOperatorChar(char C) { return std::string_view("+-*/<>=~!@#%^&|`?").find(C) != std::string_view::npos; }

bool IsComparison(std::string_view Op) {
  return Op == "=" || Op == "<>" || Op == "!=" || Op == "<" || Op == ">" || Op == "<=" || Op == ">=";
}

bool IsBlankOrComment(const TSqlToken& T) {
  return T.Kind == TSqlTokenKind::Blank || T.Kind == TSqlTokenKind::Comment;
}

// Whether the operator written by the symbols Tokens[First, Last] is a comparison. A run the server reads as an
// operator followed by a sign ("=-" is "=" then "-") is taken without that sign, as the server takes it.
bool RunIsComparison(const std::string& Text, const std::vector<TSqlToken>& Tokens, std::size_t First,
                     std::size_t Last) {
  std::string Op;
  for (std::size_t k = First; k <= Last; ++k) Op += Text[Tokens[k].Begin];
  if (Op.find_first_of("~!@#%^&|`?") == std::string::npos)
    while (Op.size() > 1 && (Op.back() == '-' || Op.back() == '+')) Op.pop_back();
  return IsComparison(Op);
}

bool IsOperatorToken(const std::string& Text, const TSqlToken& T) {
  return T.Kind == TSqlTokenKind::Symbol && T.End == T.Begin + 1 && IsCheckOperatorChar(Text[T.Begin]);
}

// Whether the number Tokens[At] stands as an operand of a comparison: after one (a sign between them allowed) or
// before one.
bool IsComparisonOperand(const std::string& Text, const std::vector<TSqlToken>& Tokens, std::size_t At) {
  // before it
  std::size_t k = At;
  const auto Back = [&] {
    while (k > 0 && IsBlankOrComment(Tokens[k - 1])) --k;
  };
  Back();
  if (k > 0 && IsOperatorToken(Text, Tokens[k - 1])) {
    std::size_t Last = k - 1, First = Last;
    while (First > 0 && IsOperatorToken(Text, Tokens[First - 1])) --First;
    if (RunIsComparison(Text, Tokens, First, Last)) return true;
    // a lone sign, apart from the comparison before it
    const char Sign = Text[Tokens[Last].Begin];
    if (First == Last && (Sign == '-' || Sign == '+')) {
      k = First;
      Back();
      if (k > 0 && IsOperatorToken(Text, Tokens[k - 1])) {
        std::size_t L2 = k - 1, F2 = L2;
        while (F2 > 0 && IsOperatorToken(Text, Tokens[F2 - 1])) --F2;
        if (RunIsComparison(Text, Tokens, F2, L2)) return true;
      }
    }
  }
  // after it
  std::size_t j = At + 1;
  while (j < Tokens.size() && IsBlankOrComment(Tokens[j])) ++j;
  if (j < Tokens.size() && IsOperatorToken(Text, Tokens[j])) {
    std::size_t Last = j;
    while (Last + 1 < Tokens.size() && IsOperatorToken(Text, Tokens[Last + 1])) ++Last;
    if (RunIsComparison(Text, Tokens, j, Last)) return true;
  }
  return false;
}

}  // namespace

std::string PassedTextKey(const std::string& Text, bool OnPostgreSql) {
  if (!OnPostgreSql) return "O" + Text;
  std::vector<TSqlToken> Tokens;
  for (std::size_t i = 0; i < Text.size();) {
    const TSqlToken T = SqlTokenAt(Text, i, TSqlDialect::PostgreSql);
    if (T.Unsure) return "P" + Text;
    Tokens.push_back(T);
    i = T.End;
  }
  std::string Key = "P";
  Key.reserve(Text.size() + 1);
  for (std::size_t k = 0; k < Tokens.size(); ++k) {
    const TSqlToken& T = Tokens[k];
    const std::string_view Token = std::string_view(Text).substr(T.Begin, T.End - T.Begin);
    const bool Int4 = T.Kind == TSqlTokenKind::Number && Token.size() <= 9 &&
                      Token.find_first_not_of("0123456789") == std::string_view::npos;
    if (Int4 && IsComparisonOperand(Text, Tokens, k)) Key += '0';
    else Key.append(Token);
  }
  return Key;
}

void RefuseRoutinesActingOutside(pf::db::Connection& Connection, const std::string& Text,
                                 const std::vector<pf::db::BindValue>& Binds) {
  if (pf::rtl::sameText(Connection.driver().driverId(), "SQLite")) return;
  const bool Pg = g_PostgreSQL;
  const std::string Key =
      (Pg ? PgResolutionContext(Connection) : OracleResolutionContext(Connection)) + "\n" + PassedTextKey(Text, Pg);
  if (PassedTexts().Holds(Key)) return;
  if (Pg) {
    // A routine a list names is refused for its own reason before one refused for its marks alone.
    const TPgReading Read = ReadOnPostgreSql(Connection, Text, Binds);
    for (const TCalledRoutine& R : Read.Called) RefuseIfNamedActingOutside(R);
    for (const TForeignTable& T : Read.ForeignTables) RefuseForeignTable(T);
    for (const std::optional<std::string>& Setting : Read.SettingsSet) RefuseSettingOfMessages(Setting);
    for (const TCalledRoutine& R : Read.Called) RefuseIfMarkedActingOutside(R);
  } else {
    CheckOnOracle(Connection, Text);
  }
  PassedTexts().Add(Key);
}
