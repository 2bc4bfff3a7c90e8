#pragma once
// The routines a statement on the read-only road may not call: those whose effect outlives the transaction the road
// rolls back (signals to other connections, work through another connection, server files, server control, WAL and
// replication, statistics, session locks) and those that run a text as SQL, where no reading of the statement can
// see what they will call. The check reads the statement as the server does, before any of it runs.

#include <string>
#include <vector>

#include "pf/db/connection.h"
#include "pf/db/driver.h"

// One entry of the list: a routine name (a "*" stands for any run of characters, case ignored) and why it is refused.
struct TUserSqlForbiddenRoutine {
  const char* Name;
  const char* Reason;
};

// The lists, one per server kind.
const std::vector<TUserSqlForbiddenRoutine>& PgForbiddenRoutines();
const std::vector<TUserSqlForbiddenRoutine>& OracleForbiddenRoutines();

// A routine an extension owns that a text may call: one computing from its arguments alone. Name as above.
struct TUserSqlAllowedRoutine {
  const char* Extension;
  const char* Name;
  const char* Reason;
};

// The allow-list of extension routines on PostgreSQL: any other routine an extension owns is refused, whatever its
// declared volatility (a STABLE routine may still run a text as SQL).
const std::vector<TUserSqlAllowedRoutine>& PgAllowedExtensionRoutines();

// A built-in (a routine of pg_catalog no extension owns) that a text may call although the server marks it as one
// that may act outside the read: volatile, or taking a relation or a cursor. Name as above.
struct TUserSqlAllowedBuiltin {
  const char* Name;
  const char* Reason;
};

// The allow-list of such built-ins on PostgreSQL.
const std::vector<TUserSqlAllowedBuiltin>& PgAllowedBuiltinRoutines();

// Its entry for Name, or nullptr.
const TUserSqlAllowedBuiltin* FindAllowedBuiltinRoutine(const std::string& Name);

// Why a text may not call the built-in Name, given what the server records of it (volatile; a regclass or refcursor
// argument), or nullptr when it may. One on PgForbiddenRoutines is refused for that list's reason; a volatile one, or
// one taking a relation or a cursor, unless PgAllowedBuiltinRoutines holds it; any other immutable or stable one
// passes.
const char* PgBuiltinRefusal(const std::string& Name, bool Volatile, bool TakesRelation);

// A routine of a package or type the Oracle server holds in a schema other than the product's that a text may call:
// Routine of Package (owned by SYS), or the type's constructor when Routine is empty.
struct TUserSqlAllowedOracleRoutine {
  const char* Package;
  const char* Routine;
  const char* Reason;
};

const std::vector<TUserSqlAllowedOracleRoutine>& OracleAllowedRoutines();

// The allow-list's entry for Extension's routine Name, or nullptr.
const TUserSqlAllowedRoutine* FindAllowedExtensionRoutine(const std::string& Extension, const std::string& Name);

// The entry Name matches, or nullptr.
const TUserSqlForbiddenRoutine* FindForbiddenRoutine(const std::vector<TUserSqlForbiddenRoutine>& List,
                                                     const std::string& Name);

// The key a text that passed is remembered by. On PostgreSQL a plain integer literal the server reads as an int4 (at
// most nine digits) that stands as an operand of a comparison (=, <>, !=, <, >, <=, >=, a sign allowed between) is
// written as 0: there its value cannot change which routine a name resolves to, so a filter whose compared numbers
// alone change is read by the server once. Any other number stays: one standing as an output column's position
// (ORDER BY, GROUP BY, DISTINCT ON) picks whose operators the server uses. Everything else stays as written, the insides of
// strings, quoted names and comments included, and a text the reading is not sure of (an unterminated quote or
// comment, a backslash in a plain literal, a number glued to a name) is its own key. An Oracle text is its own key.
std::string PassedTextKey(const std::string& Text, bool OnPostgreSql);

// Raises EKalvUserSqlRefused, naming the routine and why, when Text (to be sent with Binds on Connection) calls a
// routine it may not; a text the server cannot read is refused with the server's cause. On PostgreSQL the server parses
// the statement into a temporary view that is rolled back at once, and the routines it resolved are read from the
// view's stored tree and dependencies, through the system and extension views it reads (so neither quoting, schema
// prefixes nor a view hide one): a routine an extension owns passes only on PgAllowedExtensionRoutines, a built-in as
// PgBuiltinRefusal judges it (a routine the lists name is refused before one refused for its marks), and the database's
// own routines pass. A call of set_config on lc_messages or client_encoding, or on a setting whose name is anything but
// one literal, is refused (text items mlTextulSchimbaSetareaS, mlTextulCalculeazaNumeleSetarii): the refusal of a text
// must be worded as the masking of its cause reads it. A foreign table the text reads (directly, through a view, or as a partition or child of a table it
// reads) is refused as dblink is: it is read through another connection. The parse waits for the locks of the tables it
// names as the read does (RunUserSqlRolledBack): an end by Esc or the limit raises EKalvUserSqlCancelled. A text passed
// is remembered for its server, database and schema path. On Oracle the text's names are read (the text cannot build a
// name it calls without a routine of the list): a name of a family of OracleForbiddenRoutines standing before "." or
// "(" is refused without asking the server, as is a database link ("@"); every other name standing before "." or "(",
// and every bare name, is resolved by the server through its synonyms and objects (a synonym of a synonym followed hop
// by hop to what it stands for; a chain that loops or a hop the session cannot resolve is refused), and a package, type
// or standalone routine (or a synonym of one) that a schema other than the session's CURRENT_SCHEMA owns is refused,
// naming owner and package, unless OracleAllowedRoutines holds it (a bare name is refused only when it names such a
// function); built-in SQL functions are no schema objects and pass. A resolution that fails is a refusal. Any routine
// of the schema that commits on its own (an autonomous transaction) is refused too. A local SQLite database is not
// checked. Nothing of Text runs; the connection's transaction is as it was.
void RefuseRoutinesActingOutside(pf::db::Connection& Connection, const std::string& Text,
                                 const std::vector<pf::db::BindValue>& Binds);
