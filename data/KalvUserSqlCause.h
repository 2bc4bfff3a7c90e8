#pragma once
// What a refusal of a text typed by a user or read from a design may show of the server's message. The server
// quotes what it met, a value of any table the text reached among it, so the message is read against the server's
// own format for its error: the format's words show, and what filled a place of it shows only when the statement
// holds it whole.

#include <exception>
#include <optional>
#include <string>

// Where a server's message was written, as far as its driver tells.
enum class TServerMessageOrigin {
  Statement,  // the server's own reading of the statement: the types and clauses it names are its own words
  Unknown,    // the driver does not tell (ODBC, the client library): a routine may have written any of it
};

// Message read against the formats the server writes for Key (a PostgreSQL SQLSTATE such as "22P02", an Oracle
// error "ORA-01722" with the message after its "ORA-01722: ", "SQLITE" for the local database, "" for a message of
// the client library), in English and in each language whose catalogue of the server's messages this machine holds.
// What fills a place of the format shows only when it equals one run of Statement whole: a token as written, the
// value of a literal or quoted name (and each dotted part of it), a name folded to lower case as the server folds it
// (a dotted name too), a number of the same value as one typed. Where the server read the statement itself (Origin
// Statement), a place it fills with a type's name, a list of type names or a clause's name may also show one of its
// own names for those, and the name of a domain's constraint shows. Any other filler becomes one "…". Where the
// message fits in several ways, a character shows only when every way shows it. A filler shown has its passwords
// masked as in a statement (RedactSqlSecrets). Nothing when the message fits no format (a routine's own text, a
// language whose catalogue is missing) or fits in too many ways to be read.
std::optional<std::string> MaskedServerMessage(const std::string& Message, const std::string& Key,
                                               const std::string& Statement,
                                               TServerMessageOrigin Origin = TServerMessageOrigin::Statement);

// The name of a PostgreSQL SQLSTATE, in words ("raise exception" for P0001); "" for a code the server does not list.
std::string SqlStateText(const std::string& SqlState);

// The cause of a failed statement Text on the road of user texts, as it may be shown and traced: the server's
// primary message (of a whole report without the driver's tag, its first line) as MaskedServerMessage shows it for
// the error's SQLSTATE (Oracle: its ORA- number). A message written inside a routine shows none of its words: on
// libpq one that carries a context line (the server's reading of the statement itself carries none), on any driver
// one of the codes only a routine raises (P0001, P0004, ORA-20000 to ORA-20999). Where the driver does not pass the
// server's context (ODBC), the message is read with Origin Unknown. When it fits no format, or
// shows no word: "the server refused the text: <the SQLSTATE's name> (<SQLSTATE>)", or "the server refused the text
// (<ORA- number>)". Never empty.
std::string UserSqlServerCause(const std::exception& E, const std::string& Text);
