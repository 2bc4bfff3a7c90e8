#include <gtest/gtest.h>

#include "services/KalvSqlText.h"

namespace {

struct RedactCase {
  const char* In;
  const char* Out;
};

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
      {"ALTER ROLE r PASSWORD E'a\\'b' LOGIN", "ALTER ROLE r PASSWORD E'*****' LOGIN"},
      {"ALTER ROLE r PASSWORD $$pw'x$$ LOGIN", "ALTER ROLE r PASSWORD $$*****$$ LOGIN"},
      {"ALTER ROLE r PASSWORD $t$pw$t$;", "ALTER ROLE r PASSWORD $t$*****$t$;"},
      // a prefixed literal is read as the statement it holds, and quoted again its own way
      {"SELECT E'it\\'s PASSWORD ''x''' FROM t", "SELECT E'it\\'s PASSWORD \\'*****\\'' FROM t"},
      {"SELECT E'ALTER USER u PASSWORD \\'x\\''", "SELECT E'ALTER USER u PASSWORD \\'*****\\''"},
      {"SELECT E'a\\\\b \\n PASSWORD \\'x\\''", "SELECT E'a\\\\b \\n PASSWORD \\'*****\\''"},
      {"EXECUTE IMMEDIATE q'[ALTER USER u IDENTIFIED BY x]'", "EXECUTE IMMEDIATE q'[ALTER USER u IDENTIFIED BY *****]'"},
      {"SELECT q'{ALTER USER u IDENTIFIED BY \"p w\"}' FROM dual",
       "SELECT q'{ALTER USER u IDENTIFIED BY \"*****\"}' FROM dual"},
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
      // a dollar-quoted block is still read: the procedure's arguments inside are masked
      {"DO $$ BEGIN CALL x.SET_KVZ_USERS_ADMIN_PASS('a','b'); END $$",
       "DO $$ BEGIN CALL x.SET_KVZ_USERS_ADMIN_PASS('*****','*****'); END $$"},
  };
  for (const auto& C : Cases) EXPECT_EQ(RedactSqlSecrets(C.In), C.Out) << C.In;
}

}  // namespace

namespace {

TEST(SqlHasKeyword, SeesOnlyTheStatementsOwnWords) {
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
}

TEST(SqlQuotedEnd, UnterminatedRunsToTheEnd) {
  EXPECT_EQ(SqlQuotedEnd("'abc", 0), 4u);
  EXPECT_EQ(SqlQuotedEnd("$a$ x", 0), 5u);
  EXPECT_EQ(SqlQuotedEnd("abc", 1), 1u);
  EXPECT_EQ(SqlQuotedEnd("q'[a]'b", 0), 6u);
}

}  // namespace

namespace {

struct FragmentCase {
  const char* Text;
  TSqlFragmentFault Fault;
};

TEST(SqlFragmentFault, AcceptsOneExpressionAndRefusesWhatCouldLeaveIt) {
  using F = TSqlFragmentFault;
  const FragmentCase Cases[] = {
      // sound filters and column lists
      {"", F::None},
      {"   ", F::None},
      {"COD = 5", F::None},
      {"DEN LIKE 'a;b' AND (X > 1 OR (Y < 2))", F::None},
      {"DEN = 'it''s -- not a comment /* nor this */'", F::None},
      {"\"Odd;Name\" = 1", F::None},
      {"A.DEN, B.COD AS \"Cod ()\", NVL(C.X, 0)", F::None},
      {"DATA >= DATE '2020-01-01'", F::None},
      {"X = E'a\\nb'", F::None},
      {"Y = q'[it]'", F::None},
      {"A - -1 > 0", F::None},
      {"A / B * 2 > 1", F::None},
      {"P = $1", F::None},
      // a second statement
      {"1=1; drop table t", F::Semicolon},
      {"1=1;", F::Semicolon},
      // comments that would cut the rest of the statement off
      {"1=1 -- x", F::Comment},
      {"1=1 /* x */", F::Comment},
      {"1=1 --", F::Comment},
      // leaving the parentheses the fragment is placed in
      {"1=1) union select * from pg_user where (1=1", F::CloseParen},
      {")(", F::CloseParen},
      {"(1=1", F::OpenParen},
      {"((A)", F::OpenParen},
      // quotes never closed
      {"DEN = 'abc", F::OpenQuote},
      {"\"DEN = 1", F::OpenQuote},
      {"X = E'abc\\'", F::OpenQuote},
      {"'", F::OpenQuote},
      // sound for one server but read apart by another: refused rather than guessed
      {"X = E'a\\'b'", F::OpenQuote},
      {"Y = q'[it's]'", F::OpenQuote},
      // quotes one server reads differently from another must not hide a separator
      {"X = '\\'' ; drop table t; --'", F::Semicolon},      // backslash escapes in plain literals
      {"$$'$$;drop table t;select $$'$$", F::Semicolon},  // dollar quotes
      {"$a$ ; $a$", F::Semicolon},
      {"q'[ '; drop table t; select ' ]'", F::Semicolon},  // q-quotes are Oracle's alone
      {"E'a\\' ; drop table t; select '", F::Semicolon},    // E'' is PostgreSQL's alone
      {"`'` ; drop table t; `'`", F::Semicolon},           // SQLite names
      {"[a;b] = 1", F::Semicolon},
  };
  for (const FragmentCase& c : Cases) {
    EXPECT_EQ(SqlFragmentFault(c.Text), c.Fault) << c.Text;
    EXPECT_EQ(IsSafeSqlFragment(c.Text), c.Fault == F::None) << c.Text;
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
