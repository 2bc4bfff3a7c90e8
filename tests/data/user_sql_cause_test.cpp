// What a refusal shows of the server's message in the quoting styles of the server's other catalogues, which the test
// server's one second language does not all write, and of a whole report with its DETAIL and CONTEXT lines.
#include <gtest/gtest.h>

#include "data/KalvUserSqlCause.h"
#include "pf/db/servererrors.h"
#include "services/KalvCtrl32Global.h"

namespace {

TEST(UserSqlCause, ShowsWhatTheStatementHoldsInAnyQuotingAndMasksTheRest) {
  g_PostgreSQL = true;
  const std::string Zone = "SELECT cod FROM kvzut.t WHERE TIMEZONE('MARS/BASE', NOW()) IS NOT NULL";
  const std::string Secret = "SELECT cod FROM kvzut.t WHERE TIMEZONE((SELECT X FROM KVZUT.S WHERE COD=2), NOW()) > 0";
  const struct {
    const char* Message;
    const char* Key;
    const std::string& Statement;
    const char* Shown;
  } Cases[] = {
      {"le fuseau horaire « MARS/BASE » n'est pas reconnu", "22023", Zone, "… « MARS/BASE » …"},
      {"le fuseau horaire « Monitor 27\" Ultra » n'est pas reconnu", "22023", Secret, "…"},
      {"Zeitzone »MARS/BASE« nicht erkannt", "22023", Zone, "… »MARS/BASE« …"},
      {"Zeitzone »\"Ascuns9 Rx« nicht erkannt", "22023", Secret, "…"},
      {"タイムゾーン\"MARS/BASE\"は不明です", "22023", Zone, "…\"MARS/BASE\"…"},
      {"时区 „Monitor 27\" Ultra“ 不被认可", "22023", Secret, "…"},
      {"time zone \"Monitor 27\" Ultra\" not recognized", "22023", Secret, "time zone \"…\" not recognized"},
      // a whole report, as the client library gives it when the server's fields are missing
      {"ERROR:  new row for relation \"t\" violates check constraint \"t_x_check\"\n"
       "DETAIL:  Failing row contains (2, Monitor 27\" Ultra).\n"
       "CONTEXT:  SQL statement \"INSERT INTO kvzut.t VALUES (2, p)\"",
       "23514", Secret,
       "ERROR:  new row for relation \"t\" violates check constraint \"…\"\n"
       "DETAIL:  … row …\n"
       "CONTEXT:  …"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Message);
    EXPECT_EQ(MaskedServerMessage(C.Message, C.Key, C.Statement), C.Shown);
  }
  // a cause left without a word of the server's names the error instead
  pf::db::EServerError E("[FireDAC][Phys][PG][libpq] ERROR: Parola7zq");
  E.setPrimaryMessage("Parola7zq");
  E.setSqlState("P0001");
  EXPECT_EQ(UserSqlServerCause(E, Secret), "the server refused the text (P0001)");
  pf::db::EServerError Whole("[FireDAC][Phys][PG][libpq] ERROR:  canceling statement due to user request");
  Whole.setSqlState("57014");
  EXPECT_EQ(UserSqlServerCause(Whole, Secret), "canceling statement due to user request");
}

}  // namespace
