#pragma once
// Reading SQL text the way the servers do, for the few decisions the framework takes on a statement's text: where
// literals, quoted names and comments begin and end, whether a keyword stands in the statement itself, and the
// masking of passwords in every text that is traced or shown (RedactSqlSecrets). The trace of this layer and the
// data layer above it share these routines.

#include <cstddef>
#include <string>
#include <string_view>

// The end (one past) of the literal, quoted name, comment or dollar-quoted string that opens at s[i]; i itself when
// nothing opens there. Understood: '...' with doubled quotes, E'...' with backslash escapes, Oracle q'[...]',
// "..." names, -- and /* */ comments, $tag$...$tag$. An unterminated one runs to the end of the text.
std::size_t SqlQuotedEnd(std::string_view s, std::size_t i);

// Whether the keyword (upper case) stands as a whole word in the statement itself: never inside a literal, a quoted
// name, a comment or a dollar-quoted string.
bool SqlHasKeyword(std::string_view s, std::string_view UpperWord);

// The text with every password it carries masked as *****: the literal after PASSWORD ('...', E'...', "...",
// $$...$$), the literal or word after IDENTIFIED BY and IDENTIFIED BY VALUES, every quoted argument of the
// administration password procedure SET_KVZ_USERS_ADMIN_PASS(...), and the value of a parameter whose name holds
// PASS or PAROLA in a parameter trace ("P_PASS = value; ", "p_pass => 'x'"). Quoted literals elsewhere are copied
// unchanged. The statement sent to a server is never this text.
std::string RedactSqlSecrets(std::string_view s);

// Why a filter or extra-columns fragment from outside the program cannot enter a statement's text.
enum class TSqlFragmentFault {
  None,          // safe
  Semicolon,     // a ";" outside quotes: a second statement could follow
  Comment,       // "--" or "/*" outside quotes: the rest of the statement could be cut off
  OpenQuote,     // a literal or quoted name that never closes
  CloseParen,    // a ")" closing more than the fragment opened: it could leave the condition it is placed in
  OpenParen,     // a "(" never closed
  NulChar,       // a NUL byte, which the client library would cut the text at
};

// The first fault of a fragment written by a user or read from a file before it is pasted into a statement as one
// expression (a filter condition, a list of extra columns). The text is read as every server we talk to would read
// it (PostgreSQL with and without backslash escapes in plain literals, dollar quotes and E'...'; Oracle q'[...]';
// SQLite [name] and `name`), and must be sound under each reading, so a quote one server takes differently cannot
// hide a ";" or a comment from this check. A blank fragment is safe (it adds nothing).
TSqlFragmentFault SqlFragmentFault(std::string_view Fragment);

// Whether the fragment may enter a statement's text: SqlFragmentFault is None.
bool IsSafeSqlFragment(std::string_view Fragment);

// A short English reason for a fault, for traces and messages ("" for None).
const char* SqlFragmentFaultText(TSqlFragmentFault Fault);
