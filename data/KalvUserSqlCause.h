#pragma once
// What a refusal of a text typed by a user or read from a design may show of the server's message. The server
// quotes what it met, a value of any table the text reached among it, so the message is shown only as far as the
// statement itself or the server's own words account for it.

#include <exception>
#include <string>

// Message (one line, or a whole report: DETAIL, HINT and CONTEXT lines, the statement's line and its caret) cut into
// runs: the server's own words for Key (a PostgreSQL SQLSTATE such as "22P02", an Oracle error "ORA-01722", "SQLITE"
// for the local database, "" for a message of the client library), each standing as a whole word, and between them
// runs that are quoted, in any style ("..", '..', «..», »..«, „..“, 「..」; from the first opening quote to the last
// closing one before the next word of the server, so quotes inside a value stay inside its run), or not quoted
// (parted at ": ", ", " and "; "). A run stays as written when Statement holds it, or holds what its quotes enclose:
// as written, in lower case as the server folds names, or as the value of one of its literals ('O''Hara' holds
// O'Hara); a run stays whole or not at all. Every other run is shown as "…" inside the quotes it stood in, and such
// runs that stand side by side become one "…". Passwords in the runs shown are masked as in a statement
// (RedactSqlSecrets). Words missing from the list are masked, so a message in any language shows no more than the
// statement and the list hold.
std::string MaskedServerMessage(const std::string& Message, const std::string& Key, const std::string& Statement);

// The cause of a failed statement Text on the road of user texts, as it may be shown and traced: the server's
// primary message, or the whole report without the driver's tag when the driver gave none, masked as
// MaskedServerMessage does with the words of the error's SQLSTATE (Oracle: its ORA- number). When no word is left:
// "the server refused the text (<SQLSTATE or ORA- number>)". Never empty.
std::string UserSqlServerCause(const std::exception& E, const std::string& Text);
