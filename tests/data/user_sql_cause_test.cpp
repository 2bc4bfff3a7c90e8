// What a refusal shows of the server's message, read against the server's format for its error: in the languages of
// the server's catalogues that the test server's one second language does not all exercise, in shapes that part a
// value into pieces, and in the messages that fit their format in more than one way.
#include <gtest/gtest.h>

#include "data/KalvUserSqlCause.h"
#include "pf/db/servererrors.h"

namespace {

TEST(UserSqlCause, ShowsTheFormatsWordsAndOnlyFillersTheStatementHoldsWhole) {
  const std::string Zone = "SELECT cod FROM kvzut.t WHERE TIMEZONE('MARS/BASE', NOW()) IS NOT NULL";
  const std::string Secret = "SELECT cod FROM kvzut.t WHERE TIMEZONE((SELECT X FROM KVZUT.S WHERE COD=2), NOW()) > 0";
  // every letter and digit typed, and the words of the server's lists
  const std::string Alphabet =
      "SELECT cod FROM kvzut.partener WHERE den IN ('S','e','s','a','m','7','z','q', 'integer', 'syntax', 'error') "
      "AND cod::text <> 'division by zero'";
  const struct {
    const char* Message;
    const char* Key;
    const std::string& Statement;
    const char* Shown;  // nullptr: fits no format
  } Cases[] = {
      // the server's catalogues, each quoting in its own style
      {"time zone \"MARS/BASE\" not recognized", "22023", Zone, "time zone \"MARS/BASE\" not recognized"},
      {"le fuseau horaire « MARS/BASE » n'est pas reconnu", "22023", Zone,
       "le fuseau horaire « MARS/BASE » n'est pas reconnu"},
      {"le fuseau horaire « Monitor 27\" Ultra » n'est pas reconnu", "22023", Secret,
       "le fuseau horaire « … » n'est pas reconnu"},
      {"Zeitzone »\"Ascuns9 Rx« nicht erkannt", "22023", Secret, "Zeitzone »…« nicht erkannt"},
      {"タイムゾーン\"MARS/BASE\"は不明です", "22023", Zone, "タイムゾーン\"MARS/BASE\"は不明です"},
      {"时区 \"Monitor 27\" Ultra\" 不被认可", "22023", Secret, "时区 \"…\" 不被认可"},
      {"time zone \"Monitor 27\" Ultra\" not recognized", "22023", Secret, "time zone \"…\" not recognized"},
      // a value cut into pieces, each piece typed: one "…"
      {"invalid input syntax for type integer: \"S, e, s, a, m, e, 7, z, q\"", "22P02", Alphabet,
       "invalid input syntax for type integer: \"…\""},
      {"invalid input syntax for type integer: \"S; e; s\na; m\"", "22P02", Alphabet,
       "invalid input syntax for type integer: \"…\""},
      {"S; e; s; a; m; e is not a valid encoding name", "22023", Alphabet, "… is not a valid encoding name"},
      {"S\" is not a valid encoding name", "42704", Alphabet, "… is not a valid encoding name"},
      // a value re-spelled in the server's own words, or equal to one of them
      {"invalid input syntax for type integer: \"syntax error syntax error division by zero\"", "22P02", Alphabet,
       "invalid input syntax for type integer: \"…\""},
      {"division by zero syntax error division by zero", "22012", Alphabet, nullptr},
      {"invalid input syntax for type integer: \"integer\"", "22P02", Zone, "invalid input syntax for type integer: \"…\""},
      {"unit \"timestamp with time zone\" not recognized for type timestamp with time zone", "22023", Zone,
       "unit \"…\" not recognized for type timestamp with time zone"},
      // a value held only inside a longer word
      {"column \"art\" does not exist", "42703", Alphabet, "column \"…\" does not exist"},
      {"relation \"kvzut.partener\" does not exist", "42P01", Alphabet, "relation \"kvzut.partener\" does not exist"},
      // a type's place shows a type's name, never a value
      {"operator does not exist: integer <=> integer", "42883", "SELECT 1 WHERE cod <=> 4",
       "operator does not exist: integer <=> integer"},
      {"operator does not exist: integer ## integer", "42883", "SELECT 1 WHERE cod ## 4",
       "operator does not exist: integer ## integer"},
      // an operator named alone (a name cast to an operator): its name shows only when typed
      {"operator does not exist: Sesame7zq", "42883", Secret, "operator does not exist: …"},
      {"operator does not exist: <=>", "42883", "SELECT 1 WHERE '<=>'::regoper IS NOT NULL",
       "operator does not exist: <=>"},
      // a modifier and the order of several types can be a value's characters or bits: shown only when typed
      {"invalid input syntax for type bit varying(77,97,114): \"x\"", "22P02", Alphabet,
       "invalid input syntax for type …: \"…\""},
      {"invalid input syntax for type character varying(40): \"x\"", "22P02", "SELECT 1 WHERE 'x'::varchar(40) IS NULL",
       "invalid input syntax for type …: \"x\""},
      {"function q(date, bigint, date) does not exist", "42883", "SELECT q(zi, cod, zi) FROM t",
       "function q(date, bigint, date) does not exist"},
      {"function q(date, bigint) does not exist", "42883", "SELECT q(zi::date, cod::bigint) FROM t",
       "function q(date, bigint) does not exist"},
      {"function q(date) does not exist", "42883", "SELECT q(zi) FROM t", "function q(date) does not exist"},
      {"operator does not exist: Q e z", "42883", Zone, "operator does not exist: …"},
      // fits in two ways: a character shows where both show it
      {"invalid input syntax for type integer: \"a: \"b\"", "22P02", "SELECT 'b'",
       "invalid input syntax for type …\""},
      // the routine's own text, or a message of another error's format
      {"Sesame7zq", "P0001", Alphabet, nullptr},
      {"time zone \"S\" not recognized", "P0001", Alphabet, nullptr},
      // passwords in a filler shown
      {"syntax error at or near \"'PASSWORD=S3CRETPW9'\"", "42601", "SELECT 1 'PASSWORD=S3CRETPW9'",
       "syntax error at or near \"'PASSWORD=*****'\""},
      // the local database and Oracle
      {"no such column: Sesame7zq", "SQLITE", Secret, "no such column: …"},
      {"\"COD2\": invalid identifier", "ORA-00904", "SELECT cod2 FROM t", "\"COD2\": invalid identifier"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Message);
    const std::optional<std::string> Shown = MaskedServerMessage(C.Message, C.Key, C.Statement);
    if (C.Shown) EXPECT_EQ(Shown.value_or("(fits no format)"), C.Shown);
    else EXPECT_FALSE(Shown) << *Shown;
  }
  // a cause fitting no format names the error, by its SQLSTATE's name and code
  pf::db::EServerError E("[FireDAC][Phys][PG][libpq] ERROR: Parola7zq");
  E.setPrimaryMessage("Parola7zq");
  E.setSqlState("P0001");
  EXPECT_EQ(UserSqlServerCause(E, Secret), "the server refused the text: raise exception (P0001)");
  E.setSqlState("0A000");
  EXPECT_EQ(UserSqlServerCause(E, Secret), "the server refused the text: feature not supported (0A000)");
  // a whole report, as the client library gives it when the server's fields are missing: its first line
  pf::db::EServerError Whole("[FireDAC][Phys][PG][libpq] ERROR:  new row for relation \"t\" violates check constraint "
                             "\"t_x_check\"\nDETAIL:  Failing row contains (2, Monitor 27\" Ultra).\n"
                             "CONTEXT:  SQL statement \"INSERT INTO kvzut.t VALUES (2, p)\"");
  Whole.setSqlState("23514");
  EXPECT_EQ(UserSqlServerCause(Whole, Secret), "new row for relation \"t\" violates check constraint \"…\"");
  // a code the server does not name shows only when the text holds it; a routine's RAISE writes any message under
  // any code, so only the code's name shows
  pf::db::EServerError Raised("[FireDAC][Phys][PG][libpq] ERROR: function q(date, bigint, date) does not exist");
  Raised.setPrimaryMessage("function q(date, bigint, date) does not exist");
  Raised.setSqlState("MARIA");
  EXPECT_EQ(UserSqlServerCause(Raised, Secret), "the server refused the text");
  EXPECT_EQ(UserSqlServerCause(Raised, "SELECT raise_with('x', 'maria')"), "the server refused the text (MARIA)");
  Raised.setSqlState("42883");
  Raised.setContext("PL/pgSQL function kvzut.raise_with(text,text) line 1 at RAISE");
  EXPECT_EQ(UserSqlServerCause(Raised, "SELECT q(zi::date, cod::bigint, zi::date)"),
            "the server refused the text: undefined function (42883)");
  pf::db::EServerError Application(std::string(pf::db::kOraErrorTag) + "ORA-20001: Client Parola7zq blocat");
  Application.setPrimaryMessage("Client Parola7zq blocat");
  Application.setNativeCode(20001);
  EXPECT_EQ(UserSqlServerCause(Application, Secret), "the server refused the text");
  // a message no data fills is the server's whole, as its catalogues write it
  pf::db::EServerError Fixed("[FireDAC][Phys][PG][libpq] ERROR: subquery has too many columns");
  Fixed.setPrimaryMessage("subquery has too many columns");
  Fixed.setSqlState("42601");
  EXPECT_EQ(UserSqlServerCause(Fixed, "SELECT 1 WHERE cod IN (SELECT cod, den FROM t)"), "subquery has too many columns");
  pf::db::EServerError Cancel("[FireDAC][Phys][PG][libpq] ERROR:  canceling statement due to user request");
  Cancel.setSqlState("57014");
  EXPECT_EQ(UserSqlServerCause(Cancel, Secret), "canceling statement due to user request");
}

// Who wrote a message is told by signs no language and no driver changes: a context line (libpq passes one for
// whatever ran inside a routine, worded in the routine's own language; ODBC passes none), the codes only a routine
// raises. A message the server wrote reading the statement shows the
// words it derived from the text whole; one a routine may have written shows only what the text holds whole.
TEST(UserSqlCause, WhoWroteTheMessageDecidesWhatShowsInEveryLanguageAndOverEveryDriver) {
  enum TDriver { Libpq, Odbc };
  const std::string Value = "SELECT 1 FROM t WHERE kvzut.raise_with((SELECT x FROM s), '42846')";
  const std::string Refused = "the server refused the text: ";
  const struct {
    TDriver Driver;
    const char* Context;  // libpq only
    const char* Message;
    const char* SqlState;
    std::string Text;
    std::string Shown;
  } Cases[] = {
      // a routine's text in a server template, its context line in English, translated, or missing (ODBC)
      {Libpq, "PL/pgSQL function kvzut.raise_with(text,text) line 1 at RAISE", "cannot cast type numeric to bigint",
       "42846", Value, Refused + "cannot coerce (42846)"},
      {Libpq, "PL/pgSQL işlevi kvzut.raise_with(text,text) satır 1, RAISE içinde", "cannot cast type numeric to bigint",
       "42846", Value, Refused + "cannot coerce (42846)"},
      {Libpq, "PL/pgSQL 函数 kvzut.raise_with(text,text) 在 RAISE 的第 1 行", "cannot cast type numeric to bigint",
       "42846", Value, Refused + "cannot coerce (42846)"},
      {Libpq, "PL/pgSQL ფუნქცია kvzut.raise_with(text,text) ხაზი 1 RAISE-სთან", "argument of OFFSET must be type "
       "bytea, not type bigint", "42804", Value, Refused + "datatype mismatch (42804)"},
      {Libpq, "SQL statement \"SELECT $1::bigint\"\nPL/pgSQL function kvzut.cast_it(numeric) line 1 at EXECUTE",
       "cannot cast type numeric to bigint", "42846", "SELECT kvzut.cast_it(val) FROM t", Refused + "cannot coerce (42846)"},
      {Odbc, "", "cannot cast type numeric to bigint", "42846", Value, "cannot cast type … to …"},
      {Odbc, "", "argument of OFFSET must be type bytea, not type bigint", "42804", Value,
       "argument of … must be type …, not type …"},
      // the codes only RAISE and ASSERT use, whatever their message, over either driver
      {Odbc, "", "division by zero", "P0004", Value, Refused + "assert failure (P0004)"},
      {Odbc, "", "division by zero", "P0001", Value, Refused + "raise exception (P0001)"},
      // the server's reading of the statement: the types, domains and constraints it derived from the text
      {Libpq, "", "function round(character varying, integer) does not exist", "42883",
       "SELECT 1 FROM t WHERE ROUND(DEN, 2) > 0", "function round(character varying, integer) does not exist"},
      {Odbc, "", "function round(character varying, integer) does not exist", "42883",
       "SELECT 1 FROM t WHERE ROUND(DEN, 2) > 0", "function round(…) does not exist"},
      {Libpq, "", "function substr(character varying, integer, integer, integer) does not exist", "42883",
       "SELECT 1 FROM t WHERE SUBSTR(COD, 1, 2, 3) = ''",
       "function substr(character varying, integer, integer, integer) does not exist"},
      {Libpq, "", "operator does not exist: character varying + numeric", "42883",
       "SELECT 1 FROM t WHERE DEN + COD > 0", "operator does not exist: character varying + numeric"},
      {Libpq, "", "value for domain d violates check constraint \"c\"", "23514", "SELECT 1 WHERE (-1)::d IS NULL",
       "value for domain d violates check constraint \"c\""},
      {Libpq, "", "domain dn does not allow null values", "23502", "SELECT 1 WHERE NULL::dn IS NULL",
       "domain dn does not allow null values"},
      {Libpq, "", "malformed range literal: \"[1,2\"", "22P02", "SELECT 1 WHERE '[1,2'::int4range IS NULL",
       "malformed range literal: \"[1,2\""},
      {Libpq, "", "syntax error at end of jsonpath input", "42601", "SELECT 1 WHERE '$.a ++'::jsonpath IS NULL",
       "syntax error at end of jsonpath input"},
      {Libpq, "", "unrecognized format() type specifier \"z\"", "22023", "SELECT 1 WHERE format('%z', 1) = ''",
       "unrecognized format() type specifier \"z\""},
      {Libpq, "", "unrecognized format() type specifier \"q\"", "22023", "SELECT 1 WHERE format(den, 1) = ''",
       "unrecognized format() type specifier \"…\""},
      {Libpq, "", "relation \"kvzrd.nutabela8\" does not exist", "42P01",
       "SELECT 1 WHERE 'KVZRD.NUTABELA8'::REGCLASS IS NULL", "relation \"kvzrd.nutabela8\" does not exist"},
      {Libpq, "", "schema \"kvzrd\" does not exist", "3F000", "SELECT 1 WHERE 'KVZRD.NUTABELA8'::REGCLASS IS NULL",
       "schema \"kvzrd\" does not exist"},
      {Libpq, "", "date field value out of range: 2025-02-30", "22008", "SELECT 1 WHERE make_date(2025, 2, 30) IS NULL",
       "date field value out of range: 2025-02-30"},
      {Libpq, "", "date field value out of range: 2025-40-01", "22008", "SELECT 1 WHERE make_date(2025, val, 1) IS NULL",
       "date field value out of range: 2025-…-01"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Driver == Libpq ? "libpq: " : "ODBC: ") + C.Message + " / " + C.Context);
    pf::db::EServerError E(std::string(C.Driver == Libpq ? pf::db::kPgErrorTag : "[FireDAC][Phys][ODBC] ") +
                           "ERROR: " + C.Message);
    E.setPrimaryMessage(C.Message);
    E.setSqlState(C.SqlState);
    if (C.Driver == Libpq) E.setContext(C.Context);
    EXPECT_EQ(UserSqlServerCause(E, C.Text), C.Shown);
  }
}

}  // namespace
