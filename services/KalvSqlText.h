#pragma once
// Reading SQL text the way the servers do, for the few decisions the framework takes on a statement's text: where
// literals, quoted names and comments begin and end, whether a keyword stands in the statement itself, and the
// masking of passwords in every text that is traced or shown (RedactSqlSecrets). The trace of this layer and the
// data layer above it share these routines.

#include <cstddef>
#include <string>
#include <string_view>

// The servers whose readings of a text differ.
enum class TSqlDialect { PostgreSql, Oracle };

// The dialect of the server the program works with.
TSqlDialect CurrentSqlDialect();

enum class TSqlTokenKind {
  Blank,       // white space
  Word,        // a bare name or keyword
  QuotedName,  // "..." (PostgreSQL also U&"...")
  Literal,     // a string of any form the dialect knows, dollar-quoted and q-quoted ones included
  Comment,     // -- to the line's end, /* ... */ (nesting on PostgreSQL)
  Number,      // a numeric constant
  Parameter,   // $n on PostgreSQL
  Symbol,      // any other single character
};

// How a literal's body writes the quote that would otherwise close it.
enum class TSqlQuoting { Doubled, Backslash, None };

// One token of a text, as its server reads it.
struct TSqlToken {
  TSqlTokenKind Kind = TSqlTokenKind::Symbol;
  std::size_t Begin = 0, End = 0;          // the token is Text[Begin, End)
  std::size_t BodyBegin = 0, BodyEnd = 0;  // between the delimiters of a literal, quoted name or comment
  TSqlQuoting Quoting = TSqlQuoting::Doubled;
  bool Closed = true;   // false for a literal, quoted name or comment that runs to the text's end unclosed
  bool Unsure = false;  // the server may end the token elsewhere, or not read it as one token at all
};

// The token starting at Text[At] (At is where the previous token ended) as the dialect's server reads it.
// PostgreSQL: '...', E'...' (backslash escapes), B'...', X'...', N'...', U&'...', $tag$...$tag$, "..." and U&"...",
// -- and nesting /* */ comments, $n parameters. Oracle: '...', N'...', q'[...]' and Nq'[...]' (any case, any
// delimiter, [ ( { < closing with their pair), "...", -- and /* */ comments. A prefix letter opens a literal only at
// a token's start. Unsure: an unclosed literal, name or comment (it runs to the end); a backslash in a plain
// PostgreSQL literal (the session's standard_conforming_strings decides; read here as on); a number running into a
// name; a "$" that starts neither a parameter nor a dollar quote; an Oracle q-quote with a blank delimiter.
TSqlToken SqlTokenAt(std::string_view Text, std::size_t At, TSqlDialect Dialect);

// Whether the keyword (upper case) stands as a whole word in the statement itself, read in the dialect of the server
// in use: never inside a literal, a quoted name or a comment.
bool SqlHasKeyword(std::string_view s, std::string_view UpperWord);

// The text, read in the dialect of the server in use, with every password it carries masked as *****: the literal
// after PASSWORD ('...', E'...', "...", $$...$$), the literal or word after IDENTIFIED BY and IDENTIFIED BY VALUES,
// every quoted argument of the administration password procedure SET_KVZ_USERS_ADMIN_PASS(...), and the value of a
// parameter whose name holds PASS or PAROLA in a parameter trace ("P_PASS = value; ", "p_pass => 'x'"). A literal
// whose text reads as a statement carrying a password has it masked inside; other literals are copied unchanged.
// The statement sent to a server is never this text.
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
// expression (a filter condition, a list of extra columns). The text is read as the server it goes to reads it
// (PostgreSQL: plain literals with standard_conforming_strings on, E'...' with backslash escapes, U&'...', dollar
// quotes, nesting comments; Oracle: q'[...]' and its kin), so a quote hides a ";" or a comment only where that
// server takes it as quoted too. A blank fragment is safe (it adds nothing).
TSqlFragmentFault SqlFragmentFault(std::string_view Fragment, TSqlDialect Dialect = CurrentSqlDialect());

// Whether the fragment may enter a statement's text: SqlFragmentFault is None.
bool IsSafeSqlFragment(std::string_view Fragment, TSqlDialect Dialect = CurrentSqlDialect());

// A short English reason for a fault, for traces and messages ("" for None).
const char* SqlFragmentFaultText(TSqlFragmentFault Fault);
