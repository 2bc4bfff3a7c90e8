#include <gtest/gtest.h>

#include "services/KalvCtrl32Global.h"
#include "services/KalvSqlText.h"

namespace {

enum class TReadBy { Both, PostgreSql, Oracle };

struct RedactCase {
  const char* In;
  const char* Out;
  TReadBy By = TReadBy::Both;
};

// Masks each case in the reading of every server it is meant for, as the trace does with the server in use.
void ExpectRedacted(const RedactCase& C) {
  const bool Saved = g_PostgreSQL;
  for (const bool Pg : {true, false}) {
    if ((Pg && C.By == TReadBy::Oracle) || (!Pg && C.By == TReadBy::PostgreSql)) continue;
    g_PostgreSQL = Pg;
    EXPECT_EQ(RedactSqlSecrets(C.In), C.Out) << C.In << (Pg ? " (PostgreSQL)" : " (Oracle)");
  }
  g_PostgreSQL = Saved;
}

TEST(RedactSqlSecrets, MasksPasswordsInEveryFormTheInstallerSends) {
  const RedactCase Cases[] = {
      // PostgreSQL user creation
      {"CREATE USER \"KVZAPPUSER\" WITH SUPERUSER INHERIT CREATEROLE NOCREATEDB NOREPLICATION NOBYPASSRLS PASSWORD "
       "'s3cr3t';",
       "CREATE USER \"KVZAPPUSER\" WITH SUPERUSER INHERIT CREATEROLE NOCREATEDB NOREPLICATION NOBYPASSRLS PASSWORD "
       "'*****';"},
      {"alter role x password 'it''s;still secret' valid until 'infinity'",
       "alter role x password '*****' valid until 'infinity'"},
      {"ALTER USER x ENCRYPTED PASSWORD\n  \"pw\"", "ALTER USER x ENCRYPTED PASSWORD\n  \"*****\""},
      // Oracle user creation, quoted and bare
      {"CREATE USER \"ZADAZIVUZ\" PROFILE \"DEFAULT\" IDENTIFIED BY \"Pa ss\"\"w\" DEFAULT TABLESPACE \"KVDATA\"",
       "CREATE USER \"ZADAZIVUZ\" PROFILE \"DEFAULT\" IDENTIFIED BY \"*****\" DEFAULT TABLESPACE \"KVDATA\""},
      {"alter user scott identified   by tiger account unlock", "alter user scott identified   by ***** account unlock"},
      {"ALTER USER A IDENTIFIED BY pw;", "ALTER USER A IDENTIFIED BY *****;"},
      // administration password procedure, both dialects
      {"CALL  ZADAZIVUZ.SET_KVZ_USERS_ADMIN_PASS('KVZAPPUSER','o~:0A1B2C3D4E')",
       "CALL  ZADAZIVUZ.SET_KVZ_USERS_ADMIN_PASS('*****','*****')"},
      {"BEGIN ZADAZIVUZ.set_kvz_users_admin_pass ( 'KVZAPPUSER' , 'x)y' ); END;",
       "BEGIN ZADAZIVUZ.set_kvz_users_admin_pass ( '*****' , '*****' ); END;"},
      {" DO LANGUAGE plpgsql $$ \rBEGIN  PERFORM  ZADAZIVUZ.SET_KVZ_USERS_ADMIN_PASS('U','P'); END;\r $$; ",
       " DO LANGUAGE plpgsql $$ \rBEGIN  PERFORM  ZADAZIVUZ.SET_KVZ_USERS_ADMIN_PASS('*****','*****'); END;\r $$; "},
      // unterminated literal: masked to the end
      {"CREATE USER u PASSWORD 'abc", "CREATE USER u PASSWORD '*****'"},
      // not secrets: profile limits, literals and identifiers that only contain the word
      {"ALTER PROFILE DEFAULT LIMIT PASSWORD_LIFE_TIME UNLIMITED", "ALTER PROFILE DEFAULT LIMIT PASSWORD_LIFE_TIME UNLIMITED"},
      {"SELECT 'PASSWORD' FROM dual", "SELECT 'PASSWORD' FROM dual"},
      {"SELECT 'it''s a password field' FROM t", "SELECT 'it''s a password field' FROM t"},
      // a literal that is itself a statement (run by EXECUTE) is read as one
      {"SELECT 'PASSWORD ''x''' FROM dual", "SELECT 'PASSWORD ''*****''' FROM dual"},
      {"EXECUTE 'ALTER ROLE u PASSWORD ''x'' LOGIN'", "EXECUTE 'ALTER ROLE u PASSWORD ''*****'' LOGIN'"},
      {"EXECUTE IMMEDIATE 'ALTER USER u IDENTIFIED BY \"p w\"'",
       "EXECUTE IMMEDIATE 'ALTER USER u IDENTIFIED BY \"*****\"'"},
      // the administration password procedure's parameter trace
      {"SET_KVZ_USERS_ADMIN_PASS(P_USER = KVZAPPUSER; P_PASS = 0A1B2C3D; )",
       "SET_KVZ_USERS_ADMIN_PASS(P_USER = KVZAPPUSER; P_PASS = *****; )"},
      {"SELECT user_password 'a' FROM t", "SELECT user_password 'a' FROM t"},
      {"GRANT CONNECT TO KVZAPPUSER", "GRANT CONNECT TO KVZAPPUSER"},
      {"", ""},
      // parameter traces and named arguments
      {"PKG_USERS.SET_PASS(P_USER = ion; P_PASS = my secret; P_X = 1; )",
       "PKG_USERS.SET_PASS(P_USER = ion; P_PASS = *****; P_X = 1; )"},
      {"CALL set_pass(p_user => 'ion', p_parola => 'x''y')", "CALL set_pass(p_user => 'ion', p_parola => '*****')"},
      {"v_pass := 'abc';", "v_pass := '*****';"},
      // PostgreSQL escape and dollar-quoted forms
      {"ALTER ROLE r PASSWORD E'a\\'b' LOGIN", "ALTER ROLE r PASSWORD E'*****' LOGIN", TReadBy::PostgreSql},
      {"ALTER ROLE r PASSWORD $$pw'x$$ LOGIN", "ALTER ROLE r PASSWORD $$*****$$ LOGIN", TReadBy::PostgreSql},
      {"ALTER ROLE r PASSWORD $t$pw$t$;", "ALTER ROLE r PASSWORD $t$*****$t$;", TReadBy::PostgreSql},
      // a prefixed literal is read as the statement it holds, and quoted again its own way
      {"SELECT E'it\\'s PASSWORD ''x''' FROM t", "SELECT E'it\\'s PASSWORD \\'*****\\'' FROM t", TReadBy::PostgreSql},
      {"SELECT E'ALTER USER u PASSWORD \\'x\\''", "SELECT E'ALTER USER u PASSWORD \\'*****\\''", TReadBy::PostgreSql},
      {"SELECT E'a\\\\b \\n PASSWORD \\'x\\''", "SELECT E'a\\\\b \\n PASSWORD \\'*****\\''", TReadBy::PostgreSql},
      {"EXECUTE IMMEDIATE q'[ALTER USER u IDENTIFIED BY x]'", "EXECUTE IMMEDIATE q'[ALTER USER u IDENTIFIED BY *****]'",
       TReadBy::Oracle},
      {"SELECT q'{ALTER USER u IDENTIFIED BY \"p w\"}' FROM dual",
       "SELECT q'{ALTER USER u IDENTIFIED BY \"*****\"}' FROM dual", TReadBy::Oracle},
      // a format that builds a password statement: the arguments its %L takes
      {"EXECUTE format('ALTER USER %I PASSWORD %L', u, 'x')", "EXECUTE format('ALTER USER %I PASSWORD %L', u, '*****')"},
      {"SELECT format('ALTER ROLE %2$I PASSWORD %1$L LOGIN', 'x', 'u'), format('%L', 'kept')",
       "SELECT format('ALTER ROLE %2$I PASSWORD %1$L LOGIN', '*****', 'u'), format('%L', 'kept')"},
      // a secret name before =, => or := wherever it stands, connection strings included
      {"SELECT dblink_connect('host=h password=x')", "SELECT dblink_connect('host=h password=*****')"},
      {"SELECT dblink_exec('dbname=d user=u password=x', 'delete from t')",
       "SELECT dblink_exec('dbname=d user=u password=*****', 'delete from t')"},
      {"CALL p(password => 'x')", "CALL p(password => '*****')"},
      {"CALL p(PASSWORD=>'x', b => 2)", "CALL p(PASSWORD=>'*****', b => 2)"},
      // Oracle hash form
      {"ALTER USER u IDENTIFIED BY VALUES 'S:ABCDEF;T:0123'", "ALTER USER u IDENTIFIED BY VALUES '*****'"},
      // national literals and q-quotes, any case: an apostrophe inside one hides nothing after it
      {"SELECT Nq'[it's]' FROM dual; ALTER USER u IDENTIFIED BY pw",
       "SELECT Nq'[it's]' FROM dual; ALTER USER u IDENTIFIED BY *****", TReadBy::Oracle},
      {"EXECUTE IMMEDIATE nQ'<ALTER USER u IDENTIFIED BY x>'",
       "EXECUTE IMMEDIATE nQ'<ALTER USER u IDENTIFIED BY *****>'", TReadBy::Oracle},
      {"ALTER USER u IDENTIFIED BY q'{a'b}' ACCOUNT UNLOCK", "ALTER USER u IDENTIFIED BY q'{*****}' ACCOUNT UNLOCK",
       TReadBy::Oracle},
      {"CALL p(p_pass => N'x''y')", "CALL p(p_pass => N'*****')"},
      // a dollar-quoted block is still read: the procedure's arguments inside are masked
      {"DO $$ BEGIN CALL x.SET_KVZ_USERS_ADMIN_PASS('a','b'); END $$",
       "DO $$ BEGIN CALL x.SET_KVZ_USERS_ADMIN_PASS('*****','*****'); END $$"},
  };
  for (const auto& C : Cases) ExpectRedacted(C);
}

}  // namespace

namespace {

TEST(SqlHasKeyword, SeesOnlyTheStatementsOwnWords) {
  g_PostgreSQL = true;  // the word is looked for in statements sent to PostgreSQL
  const struct {
    const char* Sql;
    bool Has;
  } Cases[] = {
      {"BEGIN x.p; END;", true},
      {"  begin\n null; end;", true},
      {"CREATE USER u PASSWORD 'Begin12'", false},
      {"CREATE USER \"BEGIN\" PASSWORD 'x'", false},
      {"SELECT 1 -- begin\n", false},
      {"SELECT 1 /* BEGIN */", false},
      {"SELECT E'\\' BEGIN' ", false},
      {"DO $$ BEGIN NULL; END $$", false},
      {"SELECT begindate FROM t", false},
      {"INSERT INTO t VALUES ('x''BEGIN')", false},
  };
  for (const auto& C : Cases) EXPECT_EQ(SqlHasKeyword(C.Sql, "BEGIN"), C.Has) << C.Sql;
  g_PostgreSQL = false;
}

// Each server's reading of the token at a token start: where it ends, what it is, and whether the reading is sure.
TEST(SqlTokenAt, ReadsEachServersTokensAndSaysWhenItIsUnsure) {
  using K = TSqlTokenKind;
  const TSqlDialect Pg = TSqlDialect::PostgreSql, Ora = TSqlDialect::Oracle;
  const struct {
    TSqlDialect By;
    const char* Text;
    std::size_t At;
    K Kind;
    std::size_t End;
    bool Unsure = false;
  } Cases[] = {
      // literals of every form each server knows
      {Pg, "'it''s' x", 0, K::Literal, 7},
      {Pg, "E'a\\'b' x", 0, K::Literal, 7},
      {Pg, "b'101' x", 0, K::Literal, 6},
      {Pg, "X'1F' x", 0, K::Literal, 5},
      {Pg, "n'a' x", 0, K::Literal, 4},
      {Pg, "U&'d\\0061t' x", 0, K::Literal, 11, true},
      {Pg, "$$a'b$$ x", 0, K::Literal, 7},
      {Pg, "$t$ $$ $t$ x", 0, K::Literal, 10},
      {Pg, "Nq'[a']' x", 0, K::Word, 2},  // no q-quote on PostgreSQL
      {Ora, "'it''s' x", 0, K::Literal, 7},
      {Ora, "N'a''b' x", 0, K::Literal, 7},
      {Ora, "q'[a']' x", 0, K::Literal, 7},
      {Ora, "Nq'[a']' || x", 0, K::Literal, 8},
      {Ora, "nQ'(a')' x", 0, K::Literal, 8},
      {Ora, "NQ'{a'}' x", 0, K::Literal, 8},
      {Ora, "q'<a'>' x", 0, K::Literal, 7},
      {Ora, "q'!a'b!' x", 0, K::Literal, 8},
      {Ora, "E'a\\'b' x", 0, K::Word, 1},  // no backslash escapes on Oracle
      {Ora, "$$a$$", 0, K::Symbol, 1},
      // a prefix letter inside a word opens nothing: the word goes on
      {Ora, "xNq'[a']'", 0, K::Word, 3},
      {Ora, "Nqx'a'", 0, K::Word, 3},
      {Pg, "ae'a'", 0, K::Word, 2},
      // names
      {Pg, "\"a\"\"b\" x", 0, K::QuotedName, 6},
      {Pg, "U&\"a\" x", 0, K::QuotedName, 5},
      {Ora, "\"a b\".c", 0, K::QuotedName, 5},
      {Ora, "\"a\"\"b\" x", 0, K::QuotedName, 6, true},
      {Pg, "caf\xc3\xa9$1 x", 0, K::Word, 7},
      {Ora, "a#b$c x", 0, K::Word, 5},
      // comments: nesting on PostgreSQL only
      {Pg, "/* /* */ */ x", 0, K::Comment, 11},
      {Ora, "/* /* */ */ x", 0, K::Comment, 8},
      {Pg, "-- a\r\nb", 0, K::Comment, 4},
      // numbers and parameters
      {Pg, "12 x", 0, K::Number, 2},
      {Pg, "1.5e+3 x", 0, K::Number, 6},
      {Pg, ".5 x", 0, K::Number, 2},
      {Pg, "$12 x", 0, K::Parameter, 3},
      {Ora, "1.5d x", 0, K::Number, 4},
      // unsure readings
      {Pg, "'a\\' b'", 0, K::Literal, 4, true},  // standard_conforming_strings decides
      {Pg, "'abc", 0, K::Literal, 4, true},
      {Pg, "$a$ x", 0, K::Literal, 5, true},
      {Pg, "/* /* */ x", 0, K::Comment, 10, true},
      {Pg, "$ x", 0, K::Symbol, 1, true},
      {Pg, "1abc", 0, K::Number, 1, true},
      {Pg, "0x1F", 0, K::Number, 1, true},
      {Ora, "q'[abc", 0, K::Literal, 6, true},
      {Ora, "q' a ' x", 0, K::Literal, 6, true},
      {Ora, "\"abc", 0, K::QuotedName, 4, true},
      {Ora, "1dbms_lock", 0, K::Number, 2, true},
      // at a later token start
      {Ora, "a || Nq'[x]'", 5, K::Literal, 12},
      {Pg, "abc", 3, K::Blank, 3},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Text) + (C.By == Pg ? " (PostgreSQL)" : " (Oracle)"));
    const TSqlToken T = SqlTokenAt(C.Text, C.At, C.By);
    EXPECT_EQ(T.Kind, C.Kind);
    EXPECT_EQ(T.Begin, C.At);
    EXPECT_EQ(T.End, C.End);
    EXPECT_EQ(T.Unsure, C.Unsure);
  }
}

}  // namespace

namespace {

struct FragmentCase {
  const char* Text;
  TSqlFragmentFault Fault;        // read as PostgreSQL reads it
  TSqlFragmentFault OracleFault;  // read as Oracle reads it
};

TEST(SqlFragmentFault, AcceptsOneExpressionAndRefusesWhatCouldLeaveItAsItsServerReadsIt) {
  using F = TSqlFragmentFault;
  const FragmentCase Cases[] = {
      // sound filters and column lists
      {"", F::None, F::None},
      {"   ", F::None, F::None},
      {"COD = 5", F::None, F::None},
      {"DEN LIKE 'a;b' AND (X > 1 OR (Y < 2))", F::None, F::None},
      {"DEN = 'it''s -- not a comment /* nor this */'", F::None, F::None},
      {"\"Odd;Name\" = 1", F::None, F::None},
      {"A.DEN, B.COD AS \"Cod ()\", NVL(C.X, 0)", F::None, F::None},
      {"DATA >= DATE '2020-01-01'", F::None, F::None},
      {"X = E'a\\nb'", F::None, F::None},
      {"A - -1 > 0", F::None, F::None},
      {"A / B * 2 > 1", F::None, F::None},
      {"P = $1", F::None, F::None},
      // a second statement
      {"1=1; drop table t", F::Semicolon, F::Semicolon},
      {"1=1;", F::Semicolon, F::Semicolon},
      // comments that would cut the rest of the statement off
      {"1=1 -- x", F::Comment, F::Comment},
      {"1=1 /* x */", F::Comment, F::Comment},
      {"1=1 --", F::Comment, F::Comment},
      // leaving the parentheses the fragment is placed in
      {"1=1) union select * from pg_user where (1=1", F::CloseParen, F::CloseParen},
      {")(", F::CloseParen, F::CloseParen},
      {"(1=1", F::OpenParen, F::OpenParen},
      {"((A)", F::OpenParen, F::OpenParen},
      // quotes never closed
      {"DEN = 'abc", F::OpenQuote, F::OpenQuote},
      {"\"DEN = 1", F::OpenQuote, F::OpenQuote},
      {"'", F::OpenQuote, F::OpenQuote},
      // each server's own quotes: E'...' with its escapes, U&'...', dollar quotes; Oracle's q-quotes
      {"DEN <> E'O\\'Brien'", F::None, F::OpenQuote},
      {"X = E'abc\\'", F::OpenQuote, F::None},
      {"DEN <> $$a;b$$", F::None, F::Semicolon},
      {"DEN <> $t$a) -- b$t$", F::None, F::CloseParen},
      {"DEN <> U&'d\\0061t;a'", F::None, F::None},
      {"Y = q'[it]'", F::None, F::None},
      {"Y = q'[it's]'", F::OpenQuote, F::None},
      // a quote one server reads apart from another hides nothing from the one the text goes to
      {"X = '\\'' ; drop table t; --'", F::None, F::None},
      {"$$'$$;drop table t;select $$'$$", F::Semicolon, F::None},
      {"$a$ ; $a$", F::None, F::Semicolon},
      {"q'[ '; drop table t; select ' ]'", F::Semicolon, F::None},
      {"E'a\\' ; drop table t; select '", F::None, F::Semicolon},
      {"[a;b] = 1", F::Semicolon, F::Semicolon},
      // a dollar quote's tag never starts with a digit: "$3" is a parameter, and the "$Q$" after it opens a quote
      {"COD = $3$Q$3$", F::OpenQuote, F::None},
      {"DEN = $1$X$1$", F::OpenQuote, F::None},
      {"DEN = $1 OR DEN = $a$x$a$", F::None, F::None},
  };
  for (const FragmentCase& c : Cases) {
    EXPECT_EQ(SqlFragmentFault(c.Text, TSqlDialect::PostgreSql), c.Fault) << c.Text;
    EXPECT_EQ(IsSafeSqlFragment(c.Text, TSqlDialect::PostgreSql), c.Fault == F::None) << c.Text;
    EXPECT_EQ(SqlFragmentFault(c.Text, TSqlDialect::Oracle), c.OracleFault) << c.Text;
  }
  EXPECT_EQ(SqlFragmentFault(std::string_view("A = 1\0 OR 1=1", 13)), F::NulChar);
}

TEST(SqlFragmentFault, EveryFaultHasAReason) {
  EXPECT_STREQ(SqlFragmentFaultText(TSqlFragmentFault::None), "");
  for (TSqlFragmentFault f : {TSqlFragmentFault::Semicolon, TSqlFragmentFault::Comment, TSqlFragmentFault::OpenQuote,
                              TSqlFragmentFault::CloseParen, TSqlFragmentFault::OpenParen, TSqlFragmentFault::NulChar})
    EXPECT_STRNE(SqlFragmentFaultText(f), "");
}

}  // namespace
