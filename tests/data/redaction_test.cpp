#include <gtest/gtest.h>

#include "data/KalvErrors.h"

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
  };
  for (const auto& C : Cases) EXPECT_EQ(RedactSqlSecrets(C.In), C.Out) << C.In;
}

}  // namespace
