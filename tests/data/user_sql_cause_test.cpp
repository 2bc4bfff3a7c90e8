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
       "function q(…) does not exist"},
      {"function q(date, bigint) does not exist", "42883", "SELECT q(zi::date, cod::bigint) FROM t",
       "function q(date, bigint) does not exist"},
      {"function q(date) does not exist", "42883", "SELECT q(zi) FROM t", "function q(date) does not exist"},
      {"operator does not exist: Q e z", "42883", Zone, "operator does not exist: … … …"},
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

}  // namespace
