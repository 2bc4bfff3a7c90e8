/*
 * Feeds exceptions straight into the global exception handler and checks what the user would see
 * and what is traced. Box returns the captured message, and the tables pair raw server errors with
 * the expected text. g_PostgreSQL selects which server's error format is parsed, and
 * g_PostInProgress changes the wording for a locked record. Errors that are not recognised must
 * still be shown in their original form.
 */
#include "data_support.h"

#include "data/KalvErrors.h"
#include "pf/db/servererrors.h"
#include "pf/rtl/exceptions.h"
#include "services/KalvCtrl32Global.h"

namespace {

struct Handler : DataTest {
  std::string Box(const std::exception& E) {
    Messages.clear();
    g_KalvGlobalException->OnException(nullptr, E);
    if (Messages.empty()) return "<none>";
    EXPECT_EQ(Messages.size(), 1u);
    return Messages.back();
  }
};

TEST_F(Handler, OracleErrorsBecomeUserTexts) {
  g_PostgreSQL = false;
  struct Case {
    std::string Message;
    bool PostInProgress;
    std::string Shown;
  };
  // For ORA-01400 the driver tags are dropped, the code is shown as the number 1400 and the line
  // feed becomes a carriage return. For ORA-20999 only the text between the bars is shown,
  // trimmed, and the ORA-06512 line after it is discarded.
  const Case Cases[] = {
      {"[FireDAC][Phys][Ora] ORA-00054: resource busy and acquire with NOWAIT specified", false,
       "Eroare|Aceasta inregistrare este blocata si nu poate fi editata "},
      {"[FireDAC][Phys][Ora] ORA-00054: resource busy", true,
       "Eroare|Aceasta salvare incearca sa actualizeze unele documente care acum sunt blocate pentru editare"},
      {"[FireDAC][Phys][Ora] ORA-01400: cannot insert NULL\ninto (\"A\".\"B\")", false,
       "Eroare|Oracle Error: 1400 -  cannot insert NULL\rinto (\"A\".\"B\")"},
      {"[FireDAC][Phys][Ora] ORA-20999: | Stocul este insuficient|\nORA-06512: at line 1", false,
       "Eroare|Stocul este insuficient"},
      {"[FireDAC][Phys][Ora] ORA-02292: integrity constraint (SRC.FK_DOC_PART) violated - child record found", false,
       "Eroare|Exista referinte in baza de date la aceasta inregistrare !\r(SRC.FK_DOC_PART)"},
      {"[FireDAC][Phys][Ora] ORA-00060: deadlock detected while waiting for resource", false,
       "Eroare|A aparut un conflict cu o alta tranzactie la salvarea documentului.\rIncearca din nou"},
      {"[FireDAC][Phys][Ora] ORA-20200: voucher", false, "Eroare|Exista voucher generat! Nu se poate sterge documentul."},
      {"[FireDAC][Phys][Ora] ORA-00942: table or view does not exist", false,
       "Eroare|Oracle Error: 942 -  table or view does not exist"},
      // a code that is not a number: shown as it came instead of being lost
      {"[FireDAC][Phys][Ora] ORA-XYZ: odd", false, "Eroare|[FireDAC][Phys][Ora] ORA-XYZ: odd"},
      {"Field 'CODX' not found", false, "Eroare|Field 'CODX' not found"},
  };
  for (const auto& C : Cases) {
    g_PostInProgress = C.PostInProgress;
    EXPECT_EQ(Box(pf::db::EServerError(C.Message)), C.Shown) << C.Message;
    // The handler itself has to clear the flag after a lock error; otherwise a later lock error
    // while editing would get the text meant for saving.
    EXPECT_FALSE(g_PostInProgress && C.Message.find("00054") != std::string::npos);
  }
  g_PostInProgress = false;
}

// The box strips the bracketed driver tags, but the trace must keep them for diagnosis.
TEST_F(Handler, TheTraceLineKeepsTheTags) {
  Traces.clear();
  Box(pf::db::EServerError("[FireDAC][Phys][Ora] ORA-00054: resource busy"));
  ASSERT_EQ(Traces.size(), 1u);
  const std::string& L = Traces[0];
  EXPECT_NE(L.find(" Eroare SERVER  |[FireDAC][Phys][Ora] ORA-00054: resource busy"), std::string::npos) << L;
}

TEST_F(Handler, PostgreSqlErrorsBecomeUserTexts) {
  g_PostgreSQL = true;
  // Text between bars is trimmed and shown alone, but an empty pair "||" falls back to the whole
  // message, so the box is never blank. In the foreign key row the constraint name is picked out
  // from among the quoted table names and put in upper case, fk_b_a giving FK_B_A.
  const std::pair<std::string, std::string> Cases[] = {
      {"[FireDAC][Phys][PG][libpq] ERROR:   | Documentul este blocat |", "Eroare|Documentul este blocat"},
      {"[FireDAC][Phys][PG][libpq] ERROR: update or delete on table \"a\" violates foreign key constraint \"fk_b_a\" "
       "on table \"b\"",
       "Eroare|Exista referinte in baza de date la aceasta inregistrare !\r(FK_B_A)"},
      {"[FireDAC][Phys][PG][libpq] ERROR: division by zero", "Eroare|[FireDAC][Phys][PG][libpq] ERROR: division by zero"},
      {"[FireDAC][Phys][PG][libpq] ERROR: ||", "Eroare|[FireDAC][Phys][PG][libpq] ERROR: ||"},
      {"Invalid conversion", "Eroare|Invalid conversion"},
  };
  for (const auto& [In, Out] : Cases) EXPECT_EQ(Box(pf::db::EServerError(In)), Out) << In;
}

TEST_F(Handler, SilentExceptionsShowNothing) { EXPECT_EQ(Box(pf::rtl::EAbort()), "<none>"); }

TEST_F(Handler, PasswordsNeverReachTheBox) {
  g_PostgreSQL = true;
  const std::string Shown =
      Box(pf::db::EServerError("ERROR: syntax error in CREATE USER \"X\" WITH PASSWORD 'hunter2';"));
  EXPECT_EQ(Shown.find("hunter2"), std::string::npos) << Shown;
  // The trace is a second way out for the same text, so it is checked as well as the box.
  for (const auto& L : Traces) EXPECT_EQ(L.find("hunter2"), std::string::npos) << L;
}

TEST_F(Handler, PostGuardClearsTheFlagOnEveryWayOut) {
  try {
    // The constructor raises the flag. Unwinding destroys Guard before the catch block is entered,
    // so the flag is already down when it is checked after the try.
    TPostInProgressGuard Guard;
    EXPECT_TRUE(g_PostInProgress);
    throw std::runtime_error("post failed");
  } catch (const std::exception&) {
  }
  EXPECT_FALSE(g_PostInProgress);
}

}  // namespace
