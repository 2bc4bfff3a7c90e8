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

// The allow-list's entry for Extension's routine Name, or nullptr.
const TUserSqlAllowedRoutine* FindAllowedExtensionRoutine(const std::string& Extension, const std::string& Name);

// The entry Name matches, or nullptr.
const TUserSqlForbiddenRoutine* FindForbiddenRoutine(const std::vector<TUserSqlForbiddenRoutine>& List,
                                                     const std::string& Name);

// The key a text that passed is remembered by. On PostgreSQL every plain integer literal the server reads as an
// int4 (at most nine digits) is written as 0: an int4's value cannot change which routine a name resolves to, so a
// filter whose numbers alone change is read by the server once. Everything else stays as written, the insides of
// strings, quoted names and comments included, and a text the reading is not sure of (an unterminated quote or
// comment, a backslash in a plain literal, a number glued to a name) is its own key. An Oracle text is its own key.
std::string PassedTextKey(const std::string& Text, bool OnPostgreSql);

// Raises EKalvUserSqlRefused, naming the routine and why, when Text (to be sent with Binds on Connection) calls a
// routine it may not; a text the server cannot read is refused with the server's cause. On PostgreSQL the server
// parses the statement into a temporary view that is rolled back at once, and the routines it resolved are read from
// the view's stored tree and dependencies, through the system and extension views it reads (so neither quoting,
// schema prefixes nor a view hide one): a routine an extension owns passes only on PgAllowedExtensionRoutines, a
// built-in unless on PgForbiddenRoutines, and the database's own routines pass. The parse waits for the locks of the
// tables it names as the read does (RunUserSqlRolledBack): an end by Esc or the limit raises EKalvUserSqlCancelled.
// A text passed is remembered for its server, database and schema path. On Oracle the text's names are read (the
// text cannot build a name it calls without a routine of the list) and any routine of the schema that commits on its
// own (an autonomous transaction) is refused too. A local SQLite database is not checked. Nothing of Text runs; the
// connection's transaction is as it was.
void RefuseRoutinesActingOutside(pf::db::Connection& Connection, const std::string& Text,
                                 const std::vector<pf::db::BindValue>& Binds);
