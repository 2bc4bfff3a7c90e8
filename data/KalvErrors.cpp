/*
 * Turns an exception that reached the application into one trace line and one error box.
 * OnException lets EAbort pass silently and otherwise calls BoxText, which runs PrepareMessage
 * (trace, driver tags off, Oracle code extracted) and then MapMessage (known Oracle and PostgreSQL
 * errors to user texts). MapMessage parses the "Oracle Error: code - text" form that
 * PrepareMessage builds, so the two must change together. The shared flag g_PostInProgress picks
 * the wording for a locked record.
 */
#include "data/KalvErrors.h"

#include "data/KalvDBCtrl32Global.h"
#include "pf/rtl/datetime.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "data/KalvDBTables.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"

using namespace pf::rtl;

bool g_PostInProgress = false;
TKalvGlobalException* g_KalvGlobalException = nullptr;

namespace {

const char* const kReferenceText = "Exista referinte in baza de date la aceasta inregistrare !";

void DeleteFirst(std::string& S, const std::string& Tag) {
  const std::size_t P = pos(Tag, S);
  if (P > 0) deleteStr(S, static_cast<std::ptrdiff_t>(P), static_cast<std::ptrdiff_t>(Tag.size()));
}

}  // namespace

std::string TKalvGlobalException::PrepareMessage(const std::exception& E) {
  const std::string Message = E.what();
  std::string Result = Message;
  DataTraceLine(formatDateTime("hh nn:ss:zzz", now()) + " Eroare SERVER  ", Message);
  std::string Clean = Message;
  DeleteFirst(Clean, "[FireDAC]");
  DeleteFirst(Clean, "[Phys]");
  DeleteFirst(Clean, "[Ora] ");
  if (upperCase(leftStr(Clean, 4)) != "ORA-") return Result;
  const std::string R = Clean.substr(4);
  std::int64_t Code = -1;
  std::string T = R;
  const std::size_t Colon = pos(":", R);
  if (Colon > 0) {
    // A code that is not a number leaves the message as it came rather than losing it.
    if (!tryStrToInt64(R.substr(0, Colon - 1), Code)) return Result;
    // For "ORA-00054: busy", R is "00054: busy" and Colon is 6, so the first 5 characters parse as
    // 54 and T keeps " busy".
    T = R.substr(Colon);
  }
  Result = "Oracle Error: " + std::to_string(Code) + " - " + T;
  if (Code == 54) {
    Result = g_PostInProgress
                 ? "Aceasta salvare incearca sa actualizeze unele documente care acum sunt blocate pentru editare"
                 : "Aceasta inregistrare este blocata si nu poate fi editata ";
    g_PostInProgress = false;
  } else if (Code == 20999) {
    const std::size_t Bar = pos("|", Clean);
    if (Bar > 0) {
      std::string U = Clean;
      // "ORA-20999: ||Stoc||" has its first bar at 12; removing 13 characters leaves "Stoc||", and
      // the cut at the next bar leaves "Stoc".
      deleteStr(U, 1, static_cast<std::ptrdiff_t>(Bar + 1));
      const std::size_t Bar2 = pos("|", U);
      if (Bar2 > 0) deleteStr(U, static_cast<std::ptrdiff_t>(Bar2), PTRDIFF_MAX);
      Result = U;
    }
  }
  return Result;
}

std::string TKalvGlobalException::MapMessage(const std::string& M) {
  if (g_PostgreSQL && pos("ERROR", upperCase(M)) > 0) {
    if (pos("update or delete", lowerCase(M)) > 0) {
      std::string Text = kReferenceText;
      const std::size_t Fk = pos("\"fk_", M);
      if (Fk > 0) {
        const std::size_t End = pos("\" on table", M, Fk + 1);
        // Fk counts from 1 at the opening quote, so as a 0-based index it is already the f of fk_;
        // the length stops before the closing quote.
        if (End > Fk + 1) Text += "\r(" + upperCase(M.substr(Fk, End - Fk - 1)) + ")";
      }
      return Text;
    }
    const std::size_t E = posText("ERROR:", M);
    if (E > 0) {
      const std::string After = trimLeft(M.substr(E + 5));
      if (!After.empty() && After[0] == '|') {
        const std::size_t Bar2 = pos("|", After, 2);
        // At least 3 means there is something between the bars: for "|abc|" Bar2 is 5 and
        // substr(1, 3) gives "abc".
        if (Bar2 >= 3) {
          const std::string Text = trim(After.substr(1, Bar2 - 2));
          if (!Text.empty()) return Text;
        }
      }
    }
    return M;
  }
  if (startsText("ORACLE ERROR:", M)) {
    const std::size_t Dash = pos("-", M);
    // The prefix takes 13 characters. In "Oracle Error: 2292 - x" the dash is at 20, so 6
    // characters are taken and trimmed to "2292".
    const std::string CodeText = trim(Dash > 14 ? M.substr(13, Dash - 14) : M.substr(13));
    std::int64_t Code = 0;
    if (!tryStrToInt64(CodeText, Code)) Code = 0;
    if (Code == 2292) {
      std::string Text = kReferenceText;
      const std::size_t Open = pos("(", M);
      const std::size_t Close = pos(")", M);
      if (Open > 0 && Close > Open) Text += "\r" + M.substr(Open - 1, Close - Open + 1);
      return Text;
    }
    if (Code == 60) return "A aparut un conflict cu o alta tranzactie la salvarea documentului.\rIncearca din nou";
    if (Code == 20200) return "Exista voucher generat! Nu se poate sterge documentul.";
  }
  return M;
}

std::string TKalvGlobalException::BoxText(const std::exception& E) {
  // Points at the caller's exception and is valid only while that is being handled; OnException
  // clears it after the box.
  FExcept = &E;
  // A lock conflict is worded as one of a post only when the post itself raised it.
  if (dynamic_cast<const EKalvPostError*>(&E)) g_PostInProgress = true;
  FMessage = PrepareMessage(E);
  FMessage = stringReplace(FMessage, "\n", "\r");
  FMessage = MapMessage(FMessage);
  g_PostInProgress = false;
  return FMessage;
}

void TKalvGlobalException::OnException(void* Sender, const std::exception& E) {
  (void)Sender;
  if (dynamic_cast<const EAbort*>(&E)) return;  // silent by design
  const std::string Text = RedactSqlSecrets(BoxText(E));
  const std::string Caption = MLCtrl32 ? MLCtrl32->mlEroare.Text() : std::string("Eroare");
  DataShowMessage(Text, Caption, mtError);
  FExcept = nullptr;
}
