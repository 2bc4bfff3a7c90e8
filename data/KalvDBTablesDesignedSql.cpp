// The designed SQL of a master table: the field markers of a designed text, the mandatory and range checks, the
// extension checks and the designed actions. It belongs to the document-table unit (data/KalvDBTables.h).

#include "data/KalvDBTables.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvErrors.h"
#include "data/KalvSQLConnection.h"
#include "data/SqLiteDB.h"
#include "pf/db/field.h"
#include "pf/db/servererrors.h"
#include "pf/rtl/datetime.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/startup.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvStrUtils.h"

using namespace pf::rtl;
using pf::db::DataSet;
using pf::db::EDatabaseError;

using namespace DocTables;

// --- designed SQL actions and checks ------------------------------------------------------------------------------

namespace {

// These two type tests split fields into numbers, dates and everything else. A type listed in
// neither is written as quoted text by SqlValueText and bound as ftString by BindFieldValue, so a
// new numeric type has to be added here to get number handling.
bool IsNumberType(pf::db::FieldType T) {
  using namespace pf::db;
  switch (T) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return true;
    default: return false;
  }
}

bool IsDateType(pf::db::FieldType T) {
  return T == pf::db::ftDate || T == pf::db::ftDateTime || T == pf::db::ftTimeStamp;
}

// The spaces at both ends keep the call apart from whatever the designed text has right next to
// the marker.
const char* const kNullDate = " to_date ('01.01.1900','dd.mm.yyyy') ";

std::string NumberText(const pf::db::Field& F) {
  std::string V = F.value().asString();
  // A decimal comma would read as a list separator in SQL, so "12,5" becomes "12.5". Only the
  // first comma is changed.
  if (const std::size_t P = V.find(','); P != std::string::npos) V[P] = '.';
  return V;
}

std::string DateText(pf::rtl::DateTime D) {
  int Y, M, Dd, H, N, S, Ms;
  pf::rtl::decodeDateTime(D, Y, M, Dd, H, N, S, Ms);
  char Buf[32];
  // The layout has to match the 'DD.MM.YYYY hh24:mi' mask in SqlValueText: 5 March 2024 14:07:30
  // gives "05.03.2024 14:07". Seconds are dropped.
  std::snprintf(Buf, sizeof Buf, "%02d.%02d.%04d %02d:%02d", Dd, M, Y, H, N);
  return Buf;
}

// Replaces every occurrence of What (any case) in S by With.
std::string ReplaceAllText(const std::string& S, const std::string& What, const std::string& With) {
  return stringReplace(S, What, With, rfReplaceAll | rfIgnoreCase);
}

bool LessText(const std::string& A, const std::string& B) { return compareText(A, B) < 0; }

}  // namespace

// Gives the value as literal SQL text, for statements that carry no parameters. A null number
// becomes 0 and a null date becomes 01.01.1900, the same substitutes BindFieldValue uses, so both
// routes compare alike.
std::string SqlValueText(const pf::db::Field& F) {
  if (IsNumberType(F.dataType())) return F.isNull() ? std::string("0") : NumberText(F);
  if (IsDateType(F.dataType()))
    return F.isNull() ? std::string(kNullDate)
                      : " " + SqlToDateFunc() + "('" + DateText(F.asDateTime()) + "', 'DD.MM.YYYY hh24:mi') ";
  return quotedStr(F.asString());
}

// Adds one parameter to Bound and returns its placeholder, for example ":KVZ_P0", to be put into
// the text. Null numbers and dates get the substitutes 0 and 1900-01-01. Null text stays null
// unless NullTextEmpty asks for an empty string.
std::string BindFieldValue(pf::db::Params& Bound, const std::string& Name, const pf::db::Field& F, bool NullTextEmpty) {
  const bool Number = IsNumberType(F.dataType()), Date = IsDateType(F.dataType());
  pf::db::Param& P = Bound.add(Name, Number || Date ? F.dataType() : pf::db::ftString);
  if (Number && F.isNull()) P.setValue(0);
  else if (Date && F.isNull()) P.setValue(pf::rtl::encodeDate(1900, 1, 1));
  else if (!Number && !Date && (NullTextEmpty || !F.isNull())) P.setAsString(F.asString());
  else P.setValue(F.value());
  return ":" + Name;
}

// Copies by name and skips names that Into lacks. Bound usually holds more than the statement
// needs: ExpandMarkers binds every listed field, even one absent from this text, and a parameter
// used only inside a bracket is gone once the bracket has become a number.
void CopyBoundValues(const pf::db::Params& Bound, pf::db::Params& Into) {
  for (const auto& P : Bound)
    if (pf::db::Param* Q = Into.findParam(P.name())) {
      Q->setDataType(P.dataType());
      Q->setValue(P.value());
    }
}

// Only the two user markers are filled here, in any letter case. Field markers such as
// <TABLE.FIELD> are left for ExpandMarkers.
std::string TKalvDBMasterTable::ExpandUserPlaceholders(const std::string& Text) {
  std::string R = TrimBoth(Text);
  R = ReplaceAllText(R, "<USER_ID>", std::to_string(g_UserCode));
  return ReplaceAllText(R, "<USER_GROUP>", std::to_string(g_UserGroup));
}

void TKalvDBMasterTable::ResetReplaceFldList() { FReplaceFldList.reset(); }

// Built on first use from the SQL of this document type's kind 2 actions, then reused until
// ResetReplaceFldList. An empty list is kept too. The entries hold plain pointers to this table
// and its details and do not own them.
const std::map<std::string, TKalvDBMasterTable::TReplaceEntry>& TKalvDBMasterTable::ReplaceFldList() {
  if (FReplaceFldList) return *FReplaceFldList;
  FReplaceFldList = std::make_unique<std::map<std::string, TReplaceEntry>>();
  TKalvDBSQLTable* Actions = GetHostActionsTable(0);
  pf::db::MemTable* A = Actions && Actions->active() ? Actions->Clone() : nullptr;
  if (!A) return *FReplaceFldList;
  A->setRange({TipDocTbl, 2}, {TipDocTbl, 2});
  // The range is cancelled on every way out, including an exception thrown while a row is parsed.
  TFinally Cancel{[A] { A->cancelRange(); }};
  for (A->first(); !A->eof(); A->next()) FilterFieldsToReplaceFldList(ExpandUserPlaceholders(A->fields(5)->asString()));
  return *FReplaceFldList;
}

// Collects the table and field pairs named by markers in SQL and merges them into the list. It
// reads no values; ExpandMarkers does that later, from the rows that are current at that moment.
void TKalvDBMasterTable::FilterFieldsToReplaceFldList(const std::string& SQL) {
  if (!FReplaceFldList) FReplaceFldList = std::make_unique<std::map<std::string, TReplaceEntry>>();
  std::string S = upperCase(SQL);
  // The not-equal operator would look like an empty marker and end the loop below at once, so the
  // first one is masked. S is a scratch copy, and the statement itself is not changed.
  if (const std::size_t P = S.find("<>"); P != std::string::npos) S.replace(P, 2, "{!}");
  markStart = "<";
  markStop = ">";
  // One "<<" anywhere switches the whole text to doubled markers, which lets single < and > stand
  // as comparison operators.
  if (S.find("<<") != std::string::npos) {
    markStart = "<<";
    markStop = ">>";
  }
  for (;;) {
    const std::string T = CutBetween(S, markStart, markStop);
    if (T.empty()) break;
    const std::size_t Dot = T.find('.');
    if (Dot == std::string::npos) continue;
    // "DOC.NR" splits into table DOC and field NR. The text was upper-cased above, so a table is
    // matched only if its NumeTabla() is upper case as well.
    const std::string Table = T.substr(0, Dot);
    const std::string Field = T.substr(Dot + 1, 255);
    if (Table.empty() || Field.empty()) continue;
    TKalvDBTable* Found = nullptr;
    if (Table == NumeTabla()) Found = this;
    else
      for (auto* D : FDetails)
        if (D && D->NumeTabla() == Table) {
          Found = D;
          break;
        }
    if (!Found) continue;
    // The table's address is the key, so each table has one entry however many markers or actions
    // name it.
    TReplaceEntry& E = (*FReplaceFldList)[std::to_string(reinterpret_cast<std::uintptr_t>(Found))];
    E.Table = Found;
    // Fields stay sorted without regard to case, which the binary search relies on, and a repeated
    // marker adds nothing.
    auto It = std::lower_bound(E.Fields.begin(), E.Fields.end(), Field, LessText);
    if (It == E.Fields.end() || !sameText(*It, Field)) E.Fields.insert(It, Field);
  }
}

// Fills the field markers first and then runs each bracketed local query, so a bracket can use
// document values. With Bound the values become parameters; without it they are written in as
// literals.
std::string TKalvDBMasterTable::ExpandMarkers(const std::string& Text, pf::db::Params* Bound) {
  std::string R = Text;
  for (const auto& [Key, E] : ReplaceFldList()) {
    try {
      const std::string Prefix = "<" + E.Table->NumeTabla() + ".";
      for (const auto& F : E.Fields) {
        const std::string M = Prefix + F + ">";
        const pf::db::Field& Fl = E.Table->fieldByName(F);
        std::string V;
        if (Bound) {
          // The running count makes each name unique: KVZ_P0, then KVZ_P1. The names are already
          // upper case, so they stay the same in the upper-cased copy used for the brackets.
          V = BindFieldValue(*Bound, "KVZ_P" + std::to_string(Bound->count()), Fl, false);
        } else {
          V = SqlValueText(Fl);
        }
        // The doubled form must go first. For <<DOC.NR>> with value 7 this gives 7, while
        // replacing the single form first would leave <7>.
        R = ReplaceAllText(R, "<" + M + ">", V);
        R = ReplaceAllText(R, M, V);
      }
    } catch (const std::exception&) {
      // a table whose field is missing keeps its markers
    }
  }
  std::string U = upperCase(R);
  for (;;) {
    const std::size_t Open = U.find('['), Close = U.find(']');
    if (Open == std::string::npos || Close == std::string::npos) break;
    // A "]" standing before the "[" gives an empty query as well, and so raises the error below.
    const std::string Q = Close > Open ? U.substr(Open + 1, Close - Open - 1) : std::string();
    if (Q.empty()) throw EDatabaseError("Empty local query");
    // A bracket is a local query: the markers in it are bound there, as in the statement around it.
    if (Bound) LocalSQLMod()->RunQuery(Q, *Bound);
    else LocalSQLMod()->RunSql(Q, false);
    pf::db::Query& Res = LocalSQLMod()->Query();
    // Only the first column of the first row counts, and no row or a null gives 0. With a result
    // of 41, "NR = [SELECT MAX(NR) FROM T] + 1" becomes "NR = 41 + 1".
    const std::int64_t V = Res.isEmpty() || Res.fields(0)->isNull() ? 0 : Res.fields(0)->asLargeInt();
    // Each pass removes one bracket pair, so the loop comes to an end.
    U.replace(U.find("[" + Q + "]"), Q.size() + 2, std::to_string(V));
    R = U;
  }
  return R;
}

std::string TKalvDBMasterTable::ExpandFieldMarkers(const std::string& Text) { return ExpandMarkers(Text, nullptr); }

// Returns true when nothing is missing, and also when T is null, so a document without an
// extension table passes. Otherwise the captions of the empty fields are shown in one message.
bool TKalvDBMasterTable::CheckMandatory(TKalvDBTable* T, const std::string& Label, pf::db::DataSet& Structure,
                                        pf::rtl::StringList& Messages) {
  if (!T) return true;
  Messages.clear();
  const std::string Name = AfterTmp(T->TableName());
  auto* Index = dynamic_cast<pf::db::CustomMemData*>(&Structure);
  auto CheckRow = [&] {
    // The first two fields are never checked.
    for (int i = 2; i < T->fieldCount(); ++i) {
      pf::db::Field* F = T->fields(i);
      // A memory dataset is searched by key, so its active index must run over table name and then
      // field name. Other datasets are searched through their first two fields.
      const bool Found = Index ? Index->findKey({Name, upperCase(F->fieldName())})
                               : Structure.locate(Structure.fields(0)->fieldName() + ";" +
                                                      Structure.fields(1)->fieldName(),
                                                  {Name, upperCase(F->fieldName())});
      if (!Found || Structure.fieldByName("Obligatoriu").asInteger() != 1) continue;
      const std::string Caption = Structure.fieldByName("Caption").asString();
      // A date counts as missing when it is null or 0; other fields are tested by their text.
      if (Structure.fieldByName("Tip").asString() == "D") {
        if (F->isNull() || F->asFloat() == 0) Messages.add(Caption);
      } else if (F->asString().empty()) {
        Messages.add(Caption);
      }
    }
  };
  // The master is checked on its current row only. A detail is checked on all its rows, after a
  // pending edit is posted so that the walk includes it.
  if (T == this) {
    CheckRow();
  } else {
    if (T->state() == pf::db::dsEdit || T->state() == pf::db::dsInsert) T->post();
    for (T->first(); !T->eof(); T->next()) CheckRow();
  }
  if (Messages.count() == 0) return true;
  std::string Text = Label + "( " + Name + " ) " + "``Nu ai completat campurile:" + "\r\n";
  for (int i = 0; i < Messages.count(); ++i) Text += Messages[i] + (i + 1 < Messages.count() ? "\r\n" : "");
  DataShowInfoVer(Text, "Error: ExtensionValidate", "", 0, 0);
  return false;
}

// Runs the designed checks of one kind and step. Each row a query returns is one complaint, so a
// check passes by returning nothing. The result is true when the document may go on.
bool TKalvDBMasterTable::RunCheckRange(int Kind, int Step, pf::rtl::StringList& Messages) {
  Messages.clear();
  TKalvDBSQLTable* Actions = GetHostActionsTable(0);
  pf::db::MemTable* A = Actions && Actions->active() ? Actions->Clone() : nullptr;
  if (!A) return true;
  auto AddRows = [&](pf::db::DataSet& Res, const std::string& Template) {
    for (Res.first(); !Res.eof(); Res.next()) {
      std::string M = Template;
      // Column markers in the message are filled from the row: "Lipsa <COD>" with COD = 12 gives
      // "Lipsa 12".
      for (int c = 0; c < Res.fieldCount(); ++c)
        M = ReplaceAllText(M, "<" + Res.fields(c)->fieldName() + ">", Res.fields(c)->asString());
      Messages.add(M);
    }
  };
  auto RunRange = [&] {
    A->setRange({TipDocTbl, Kind, Step}, {TipDocTbl, Kind, Step});
    TFinally Cancel{[A] { A->cancelRange(); }};
    for (A->first(); !A->eof(); A->next()) {
      const std::string Sql = ExpandUserPlaceholders(A->fields(5)->asString());
      if (Sql.empty()) continue;
      const std::string Template = A->fields(6)->asString();
      if (Kind == 1) {
        LocalSQLMod()->RunSql(Sql, false);
        AddRows(LocalSQLMod()->Query(), Template);
      } else {
        // The temporary dataset lives until the end of this statement, so its rows are still there
        // while AddRows reads them.
        AddRows(*OpenDesignedSql(Sql), Template);
      }
    }
  };
  if (Kind == 1) {
    RunRange();
  } else {
    // Kind 2 queries take values from current rows, so they run once for the master and once per
    // row for a detail. The list must not be reset inside this loop, as the loop is iterating over
    // it.
    for (const auto& [Key, E] : ReplaceFldList()) {
      if (E.Table == this) {
        RunRange();
        continue;
      }
      E.Table->disableControls();
      TFinally Enable{[Table = E.Table] { Table->enableControls(); }};
      for (E.Table->first(); !E.Table->eof(); E.Table->next()) RunRange();
    }
  }
  if (Messages.count() == 0) return true;
  std::string T = "\r\n";
  for (int i = 0; i < Messages.count(); ++i) T += Messages[i] + (i + 1 < Messages.count() ? "\r\n" : "");
  // Step 1 is a warning that the user can accept with answer 1. Any other step refuses the
  // document.
  if (Step == 1) return DataShowInfoVer(T, "Warning!", "", 2, 0) == 1;
  DataShowInfoVer(T, "Error!", "", 0, 0);
  return false;
}

void TKalvDBMasterTable::ValidateExtensii() {
  ResetLocalSQLMod();
  bool Invalid = false;
  pf::rtl::StringList Messages;
  // Sorted and without duplicates, so a field left empty on five detail rows is named once.
  Messages.setSorted(true);
  Messages.setDuplicates(pf::rtl::Duplicates::Ignore);
  DataSet* Structure = GetHostStructureTable(0);
  if (!Structure) return;
  try {
    if (TipDocTbl < 1001) {
      // The |= form runs every check even after a failure, so the user gets the missing fields of
      // all tables in one go.
      Invalid |= !CheckMandatory(TblExtensie(), "EXTMaster: ", *Structure, Messages);
      Invalid |= !CheckMandatory(TblExtensieSec(), "EXTMaster: ", *Structure, Messages);
      for (auto* D : FDetails)
        if (D && D->active()) {
          Invalid |= !CheckMandatory(D->TblExtensie(), "EXTDetail: ", *Structure, Messages);
          Invalid |= !CheckMandatory(D->TblExtensieSec(), "EXTDetail: ", *Structure, Messages);
        }
    } else {
      Invalid |= !CheckMandatory(this, "Master: ", *Structure, Messages);
      for (auto* D : FDetails)
        if (D && D->active()) Invalid |= !CheckMandatory(D, "Detail: ", *Structure, Messages);
    }
  } catch (const std::exception&) {
    DataShowMessage("ExtensionValidate error...", "", mtError);
  }
  DataSet* Types = GetHostDocTypesTable(0);
  if (!Invalid && Types && Types->active() && Types->fieldCount() > 0 &&
      Types->locate(Types->fields(0)->fieldName(), pf::rtl::Value(TipDocTbl))) {
    // Local checks come before server checks, and within each kind warnings come before errors.
    // The first refusal ends the series.
    for (const auto& [Kind, Step] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}, std::pair{2, 2}})
      if (!RunCheckRange(Kind, Step, Messages)) {
        Invalid = true;
        break;
      }
  }
  if (Invalid) pf::rtl::abort();
}

// --- designed actions ----------------------------------------------------------------------------------------------

std::unique_ptr<TKalvDBSQLTable> TKalvDBMasterTable::OpenDesignedSql(const std::string& Sql) {
  // The document's values travel as bound parameters: the text is sent as one statement.
  pf::db::Params Bound;
  const std::string Text = ExpandMarkers(Sql, &Bound);
  auto Q = std::make_unique<TKalvDBSQLTable>(nullptr);
  Q->setConnection(g_CurrentConnection);
  Q->setSingleStatement(true);
  Q->setSql(Text);
  // Must follow setSql, because CopyBoundValues only fills parameters that Q already has, and must
  // precede open, which uses the values.
  CopyBoundValues(Bound, Q->params());
  Q->open();
  return Q;
}

// Tries out the action on A's current row by really running its SQL, and returns true only if a
// statement was run.
bool TKalvDBMasterTable::TestSQLValidare(TKalvDBSQLTable* A) {
  if (!A || !A->active() || A->fieldCount() < 7) return false;
  const int Kind = A->fields(2)->asInteger();
  const int Step = A->fields(3)->asInteger();
  bool Passed = false;
  if (Kind == 1) {
    if (Step < 1 || Step > 3) return false;
    const std::string S = upperCase(ExpandUserPlaceholders(A->fields(5)->asString()));
    if (S.find("COALESCE") != std::string::npos) {
      DataShowMessage("Foloseste comparatia cu NULL in loc de COALESCE...", "", mtError);
      return false;
    }
    if (S.find("NVL") != std::string::npos) {
      DataShowMessage("Foloseste comparatia cu NULL in loc de NVL...", "", mtError);
      return false;
    }
    if (!S.empty()) {
      LocalSQLMod()->RunSql(S, false);
      Passed = true;
    }
  } else {
    if (Step < 1 || Step > 4) return false;
    const std::string T = TrimBoth(A->fields(5)->asString());
    // Strips a UTF-8 byte order mark pasted in with the text. When one was found, the row is saved
    // without it.
    std::string S = stringReplace(T, "\xEF\xBB\xBF", "", rfReplaceAll);
    if (S != T) {
      A->edit();
      A->fields(5)->setAsString(S);
      A->post();
    }
    S = ExpandUserPlaceholders(S);
    // Markers that appear only in the text under test have to be listed before OpenDesignedSql, or
    // they would reach the server unfilled.
    FilterFieldsToReplaceFldList(S);
    if (!S.empty()) {
      // each entry's values in turn (the markers of every table are filled at once)
      const std::size_t Entries = ReplaceFldList().size();
      // A text without markers still gets one run. The opened dataset is dropped at once, since
      // opening it is the whole test.
      for (std::size_t i = 0; i < std::max<std::size_t>(Entries, 1); ++i) OpenDesignedSql(S);
      Passed = true;
    } else if (Step == 4) {
      DataShowMessage("SQL fara \"Select\"...", "SQL import linii", mtError);
      return false;
    }
  }
  if (Passed) DataShowMessage(" SQL OK!", "Nu sunt erori...", mtInformation);
  return Passed;
}

// Gathers the rows of all actions with this ID into one memory table, which the caller owns. It is
// never null, but stays inactive if no query was run. Mesaj is "?" when no action matches,
// otherwise the message of the last match.
pf::db::MemTable* TKalvDBMasterTable::CursorFromDesignSQL(int aActionID, std::string& Mesaj) {
  ResetLocalSQLMod();
  auto Result = std::make_unique<pf::db::MemTable>();
  Mesaj = "?";
  TKalvDBSQLTable* A = GetHostActionsTable(0);
  if (!A || !A->active()) return Result.release();
  auto Append = [&Result](pf::db::DataSet& Q) {
    for (Q.first(); !Q.eof(); Q.next()) {
      Result->append();
      // Columns are paired by position. If the table was shaped with three columns and a later
      // query returns five, the last two are dropped.
      for (int c = 0; c < Q.fieldCount() && c < Result->fieldCount(); ++c) Result->fields(c)->setValue(Q.fields(c)->value());
      Result->post();
    }
  };
  auto Shape = [&Result](pf::db::DataSet& Q) {
    Result->fieldDefs().clear();
    for (int c = 0; c < Q.fieldCount(); ++c) {
      pf::db::Field* F = Q.fields(c);
      Result->fieldDefs().add(F->fieldName(), F->dataType(), F->size());
    }
    Result->createDataSet();
    // Append writes to every column, so none may be read-only.
    for (int c = 0; c < Result->fieldCount(); ++c) Result->fields(c)->setReadOnly(false);
  };
  A->setRange({TipDocTbl}, {TipDocTbl});
  TFinally Cancel{[A] { A->cancelRange(); }};
  for (A->first(); !A->eof(); A->next()) {
    // The range covers only the document type, so the action ID is compared row by row.
    if (A->fields(4)->asInteger() != aActionID) continue;
    const std::string S = ExpandUserPlaceholders(upperCase(A->fields(5)->asString()));
    Mesaj = A->fields(6)->asString();
    if (S.empty()) continue;
    if (A->fields(2)->asInteger() == 1) {
      LocalSQLMod()->RunSql(S, false);
      // A local query replaces whatever was gathered before it, while server queries add to it.
      if (Result->active()) Result->close();
      Shape(LocalSQLMod()->Query());
      Append(LocalSQLMod()->Query());
      continue;
    }
    // Tells whether the SQL names the main detail or its extension. If so it runs once per detail
    // row, otherwise once. A main detail with no rows then runs nothing.
    bool UsesMain = false;
    if (MainDetail) {
      if (TipDocTbl <= 1000)
        UsesMain = S.find("<" + upperCase(MainDetail->name()) + ".") != std::string::npos ||
                   (MainDetail->TblExtensie() &&
                    S.find("<" + upperCase(MainDetail->TblExtensie()->name()) + ".") != std::string::npos);
      else
        UsesMain = S.find("<" + MainDetail->NumeTabla() + ".") != std::string::npos;
    }
    auto RunOnServer = [&] {
      auto Q = OpenDesignedSql(S);
      if (!Result->active()) Shape(*Q);
      Append(*Q);
    };
    if (!UsesMain) {
      RunOnServer();
      continue;
    }
    MainDetail->disableControls();
    TFinally Enable{[this] { MainDetail->enableControls(); }};
    for (MainDetail->first(); !MainDetail->eof(); MainDetail->next()) {
      if (TipDocTbl < 1000 && MainDetail->TblExtensie() && MainDetail->fieldCount() > 0)
        MainDetail->TblExtensie()->locate(MainDetail->TblExtensie()->fields(0)->fieldName(),
                                          MainDetail->fields(0)->value());
      RunOnServer();
    }
  }
  // Ownership passes to the caller only here; an exception earlier frees the table.
  return Result.release();
}
