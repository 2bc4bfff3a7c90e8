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
      {"SELECT 'PASSWORD ''x''' FROM dual", "SELECT 'PASSWORD ''x''' FROM dual"},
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
      {"SELECT E'it\\'s PASSWORD ''x''' FROM t", "SELECT E'it\\'s PASSWORD ''x''' FROM t"},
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
