#include "data/KalvDBCtrlUtils.h"

#include <atomic>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBSQLTable.h"
#include "data/KalvDBSearchTable.h"
#include "data/KalvSQLConnection.h"
#include "pf/db/errors.h"
#include "pf/db/field.h"
#include "pf/db/memdata.h"
#include "pf/os/process.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "services/KalvCalc.h"
#include "services/KalvCtrl32Global.h"

using namespace pf::rtl;
using pf::db::Field;

namespace {

// Every kind of text a column holds (varchar and text arrive as wide strings, char as fixed ones).
bool TextType(pf::db::FieldType T) { return pf::db::isStringType(T); }
// Every kind of whole number, and the decimal kinds a numeric code arrives as.
bool IntegerLike(pf::db::FieldType T) {
  return pf::db::storageOf(T) == pf::db::Storage::Int || T == pf::db::ftBCD || T == pf::db::ftFMTBcd;
}
// Every kind that holds a number (integers of each width, floating, currency, BCD); Boolean and dates are none.
bool NumberType(pf::db::FieldType T) {
  const pf::db::Storage S = pf::db::storageOf(T);
  return S == pf::db::Storage::Int || S == pf::db::Storage::Float || S == pf::db::Storage::Decimal;
}

// A number as the number reader writes it ("-1,5E3"), written out without its power of ten ("-1500", "0,015"),
// digit for digit, so that no kind meets an exponent it might read differently. False for a power beyond what
// any column holds.
bool WithoutExponent(std::string& Number) {
  const std::size_t e = Number.find_first_of("eE");
  if (e == std::string::npos) return true;
  int Power = 0;
  if (!tryStrToInt(Number.substr(e + 1), Power) || Power > 64 || Power < -64) return false;
  const char Decimal = formatSettings().decimalSeparator;
  std::string Body = Number.substr(0, e), Sign;
  if (!Body.empty() && Body[0] == '-') Sign = "-", Body.erase(0, 1);
  std::string Digits = Body;
  int Point = static_cast<int>(Body.size());
  if (const std::size_t d = Body.find(Decimal); d != std::string::npos) {
    Digits = Body.substr(0, d) + Body.substr(d + 1);
    Point = static_cast<int>(d);
  }
  Point += Power;
  if (Point <= 0) Digits = std::string(static_cast<std::size_t>(-Point) + 1, '0') + Digits, Point = 1;
  if (Point > static_cast<int>(Digits.size())) Digits += std::string(static_cast<std::size_t>(Point) - Digits.size(), '0');
  std::string Whole = Digits.substr(0, static_cast<std::size_t>(Point)), Fraction = Digits.substr(static_cast<std::size_t>(Point));
  Whole.erase(0, std::min(Whole.find_first_not_of('0'), Whole.size() - 1));
  while (!Fraction.empty() && Fraction.back() == '0') Fraction.pop_back();
  if (Whole == "0" && Fraction.empty()) Sign.clear();
  Number = Sign + Whole + (Fraction.empty() ? std::string() : std::string(1, Decimal) + Fraction);
  return true;
}
bool DateType(pf::db::FieldType T) {
  return T == pf::db::ftDate || T == pf::db::ftDateTime || T == pf::db::ftTimeStamp;
}

bool s_UploadBusy = false;

pf::db::Connection* OrCurrent(pf::db::Connection* C) { return C ? C : g_CurrentConnection; }

}  // namespace

bool ListCodedKind(pf::db::FieldType T) { return TextType(T) || IntegerLike(T); }

std::string ListLineText(const std::string& Line) {
  const std::size_t P = Line.find("==");
  return P == std::string::npos ? Line : trim(Line.substr(P + 2));
}

std::string ListLineCode(const std::string& Line) {
  const std::size_t P = Line.find("==");
  return P == std::string::npos ? Line : trim(Line.substr(0, P));
}

int FindListCodeIndex(const std::string& Code, const StringList& Lines) {
  const std::string Head = Code + "==";
  for (int i = 0; i < Lines.count(); ++i)
    if (trim(Lines[i]).rfind(Head, 0) == 0) return i;
  return -1;
}

namespace {
// The display part of a line as FindListLineIndex compares it.
std::string LineDisplayPart(const std::string& Line) {
  StringList Pieces;
  SplitBySeparator(trim(Line), "==", Pieces);
  return trim(Pieces.count() == 2 ? Pieces[1] : Pieces.count() > 0 ? Pieces[0] : std::string());
}
}  // namespace

int FindListLineIndex(const std::string& Text, const StringList& Lines) {
  const std::string Wanted = trim(Text);
  for (int i = 0; i < Lines.count(); ++i)
    if (LineDisplayPart(Lines[i]) == Wanted) return i;
  return -1;
}

void SplitBySeparator(const std::string& Text, const std::string& Separator, StringList& List) {
  if (Separator.empty()) {
    if (!Text.empty()) List.add(Text);
    return;
  }
  std::size_t Start = 0;
  for (std::size_t P = Text.find(Separator); P != std::string::npos; P = Text.find(Separator, Start)) {
    List.add(Text.substr(Start, P - Start));
    Start = P + Separator.size();
  }
  if (Start < Text.size()) List.add(Text.substr(Start));
}

namespace {

// The line a whole-number value shows and its text, as FieldValueToText shows it: the line of its code, else the
// line at its position, else (integer kinds) the last "!=" line's text; -1 and an empty text when none.
int ShownLine(std::int64_t V, const StringList& Lines, bool Integer, std::string& Text) {
  Text.clear();
  if (const int I = FindListCodeIndex(intToStr(V), Lines); I >= 0) {
    Text = ListLineText(trim(Lines[I]));
    return I;
  }
  if (V >= 1 && V <= Lines.count()) {
    Text = trim(Lines[static_cast<int>(V - 1)]);
    return static_cast<int>(V - 1);
  }
  if (Integer)
    for (int k = Lines.count() - 1; k >= 0; --k)
      if (Lines[k].rfind("!=", 0) == 0) {
        Text = Lines[k].substr(2);
        break;
      }
  return -1;
}

}  // namespace

int FieldValueToText(Field* F, std::string& Text, const StringList* Lines) {
  Text.clear();
  if (!F) {
    Text = "?!";
    return 0;
  }
  if (F->isNull()) {
    Text = " ";
    return 0;
  }
  const pf::db::FieldType T = F->dataType();
  if (ListCodedKind(T)) {
    const std::int64_t V = TextType(T) ? strToInt64(F->asString()) : F->asLargeInt();
    const int Result = static_cast<int>(V - 1);
    if (!Lines) return Result;
    const int I = ShownLine(V, *Lines, IntegerLike(T), Text);
    return I >= 0 && I != Result ? I : Result;
  }
  if (T == pf::db::ftBoolean) {
    if (!Lines) return 0;
    const int Result = F->asBoolean() ? 1 : 0;
    if (Result < Lines->count()) Text = (*Lines)[Result];
    return Result;
  }
  return 0;
}

std::optional<std::int64_t> ListLineValue(const StringList& Lines, int Index) {
  if (Index < 0 || Index >= Lines.count()) return std::nullopt;
  // A coded line shows for its code, when no earlier line has that code; any line shows for its position, when no
  // line has that position as its code.
  std::string Unused;
  std::int64_t Code = 0;
  if (Lines[Index].find("==") != std::string::npos && tryStrToInt64(ListLineCode(trim(Lines[Index])), Code) &&
      ShownLine(Code, Lines, false, Unused) == Index)
    return Code;
  if (ShownLine(Index + 1, Lines, false, Unused) == Index) return Index + 1;
  return std::nullopt;
}

namespace {
bool ShowsListText(Field* F, const std::string& Text, const StringList& Lines) {
  try {
    std::string Shown;
    FieldValueToText(F, Shown, &Lines);
    return trim(Shown) == trim(Text);
  } catch (const std::exception&) {
    return false;  // a text value that is no whole number shows no line
  }
}
}  // namespace

void TextToFieldValue(Field* F, const std::string& Text, const Value& V, const StringList* Lines) {
  if (!F) return;
  const pf::db::FieldType T = F->dataType();
  if (Lines && ListCodedKind(T)) {
    // The value that shows the text: the field keeps one that shows it already; else the code of the line that
    // shows it; a blank text is no value. The raw value is never the answer: a label or a number no line shows
    // would be stored as a code nothing shows.
    if (ShowsListText(F, Text, *Lines)) return;
    const std::string Wanted = trim(Text);
    std::optional<std::int64_t> Code;
    for (int i = 0; i < Lines->count() && !Code; ++i) {
      if (LineDisplayPart((*Lines)[i]) != Wanted) continue;
      std::string Shown;
      if (std::optional<std::int64_t> C = ListLineValue(*Lines, i);
          C && (ShownLine(*C, *Lines, IntegerLike(T), Shown), trim(Shown) == Wanted))
        Code = C;
    }
    if (Code) {
      if (TextType(T)) F->setAsString(intToStr(*Code));
      else F->setAsLargeInt(*Code);
    } else if (Wanted.empty()) {
      F->clear();
    } else {
      throw pf::db::EDatabaseError(pf::db::fmtMessage(pf::db::msg::InvalidFieldValue, {Text, F->fieldName()}));
    }
  } else if (TextType(T)) {
    F->setAsString(V.asString());
  } else if (IntegerLike(T)) {
    F->setAsLargeInt(V.isNull() ? 0 : V.asInt64());
  } else if (T == pf::db::ftBoolean) {
    F->setAsBoolean(V.asBool());
  }
}

void CheckFieldText(Field* F, std::string& Text) {
  if (!F) return;
  const pf::db::FieldType T = F->dataType();
  if (DateType(T)) {
    const std::string Mask = F->editMask();
    const std::string S = Mask.size() >= 3 ? std::string(1, Mask[2]) : std::string();
    if (Text == "  " + S + "  " + S + "    ") Text.clear();
    return;
  }
  if (!NumberType(T) || Text.empty()) return;
  // The number as the user meant it, read once by the one number reader and written out digit for digit; a text
  // that does not read, or a fraction for an integer kind, is refused here, naming the field, instead of meeting a
  // conversion that might read it differently or round it to another number.
  std::string Number;
  const bool Integer = pf::db::storageOf(T) == pf::db::Storage::Int;
  if (!ReadNumberText(Text, Number) || !WithoutExponent(Number) ||
      (Integer && Number.find(formatSettings().decimalSeparator) != std::string::npos))
    throw pf::db::EDatabaseError(pf::db::fmtMessage(pf::db::msg::InvalidFieldValue, {Text, F->fieldName()}));
  Text = Number;
  if (T != pf::db::ftFMTBcd) return;
  const int P = F->precision();
  const int S = F->size();
  if (P <= 0 || P <= S) return;
  strToFloat(Text);  // a text that is not a number raises the conversion error
  // The integer digits decide whether the value fits the column; the decimals beyond the scale are rounded by the
  // server, and the sign and the separator are no digits.
  std::size_t Lead = 0;
  while (Lead < Text.size() && (Text[Lead] == '-' || Text[Lead] == '+' || Text[Lead] == ' ' || Text[Lead] == '0')) ++Lead;
  int Significant = 0;
  for (std::size_t i = Lead; i < Text.size(); ++i) {
    if (Text[i] == formatSettings().decimalSeparator || Text[i] == '.') break;
    if (Text[i] >= '0' && Text[i] <= '9') ++Significant;
  }
  if (Significant > P - S) {
    Text.clear();
    throw Exception("Valoarea depaseste precizia coloanei");
  }
}

bool EnsureSortIndex(pf::db::DataSet* D, const std::string& FieldName, bool CreateIt, bool Descending) {
  auto* M = dynamic_cast<pf::db::CustomMemData*>(D);
  if (!M) return false;
  const std::string Name = FieldName + (Descending ? "__IdxD" : "__IdxA");
  try {
    if (M->indexDefs().indexOf(Name) >= 0) return true;
    if (!CreateIt) return false;
    pf::db::IndexDef Def;
    Def.name = Name;
    Def.fields = FieldName;
    // Texts sort ignoring case, as type-ahead matches them: "abel" sorts beside "Abel", not after "Zorica".
    if (const pf::db::Field* F = M->findField(FieldName); F && pf::db::isStringType(F->dataType()))
      Def.caseInsFields = FieldName;
    if (Descending) {
      Def.descFields = FieldName;
      Def.options = pf::db::ixDescending | pf::db::ixDescNullsLast;
    } else {
      Def.options = pf::db::ixNullsFirst;
    }
    M->indexDefs().add(Def);
    return true;
  } catch (...) {
    return false;
  }
}

void SortDataSetByField(pf::db::DataSet* D, const std::string& FieldName, bool Descending) {
  if (auto* S = dynamic_cast<TKalvDBSearchTable*>(D)) {
    S->SwitchToFieldIndex();
    return;
  }
  auto* M = dynamic_cast<pf::db::CustomMemData*>(D);
  if (!M || !M->findField(FieldName) || !EnsureSortIndex(D, FieldName, true, Descending)) return;
  const std::string Old = M->indexName();
  M->setIndexName(FieldName + (Descending ? "__IdxD" : "__IdxA"));
  if (M->active() && Old.empty()) M->first();
}

void FindNearestValue(pf::db::DataSet* D, const std::string& V) {
  if (dynamic_cast<TKalvDBSearchTable*>(D)) return;
  try {
    if (auto* M = dynamic_cast<pf::db::CustomMemData*>(D)) M->findNearest({Value(V)});
  } catch (...) {
  }
}

void PostIfEditing(pf::db::DataSet* D) {
  if (!D) return;
  const pf::db::DataSetState S = D->state();
  if (S == pf::db::dsEdit || S == pf::db::dsInsert || S == pf::db::dsSetKey) D->post();
}

void SetCurrentDocumentId(std::int64_t Code, pf::db::Connection* Connection) {
  TKalvDBStoredProc P;
  P.SetSqlConnection(OrCurrent(Connection));
  P.SetProcName("PKG_GLOBALS.SET_RECID_DOC_LISTARE");
  P.prepare();
  P.params()[P.params().count() > 0 && P.params()[0].paramType() == pf::db::ptResult ? 1 : 0].setValue(Value(Code));
  P.ExecProc();
}

std::int64_t GetSequenceNextValue(pf::db::Connection* Connection, const std::string& SequenceName,
                                  const std::string& Schema) {
  try {
    TKalvDBStoredProc P;
    P.SetSqlConnection(OrCurrent(Connection));
    P.SetProcName(g_PostgreSQL ? "ZADAZIVUZ.PKG_LIST_UTILS_GET_SEQ_NEXTVAL" : "ZADAZIVUZ.PKG_LIST_UTILS.GET_SEQ_NEXTVAL");
    P.prepare();
    P.params()[1].setValue(Value(Schema));
    P.params()[2].setValue(Value(SequenceName));
    P.ExecProc();
    return P.params()[0].asLargeInt();
  } catch (...) {
    return 0;
  }
}

namespace {

void RunUserProc(pf::db::Connection* C, const std::string& Name, const std::vector<std::int64_t>& Args) {
  TKalvDBStoredProc P;
  P.SetSqlConnection(C);
  P.SetProcName(Name);
  P.prepare();
  const std::size_t First = P.params().count() > 0 && P.params()[0].paramType() == pf::db::ptResult ? 1 : 0;
  for (std::size_t i = 0; i < Args.size(); ++i) P.params()[First + i].setValue(Value(Args[i]));
  P.ExecProc();
}

}  // namespace

bool UploadConfigFile(const std::string& FileName, int Kind, int Module, pf::db::Connection* Connection) {
  pf::db::Connection* C = Connection ? Connection : g_DefaultConnection;
  if (Kind == 3) {
    try {
      if (!C) return false;
      RunUserProc(C, "ZADAZIVUZ.PKG_USERFIRME.SET_CFG_USER_ALL", {10});
      return true;
    } catch (...) {
      return false;
    }
  }
  std::string Path = FileName, Stored = FileName;
  if (Kind == 0) Path = g_SettingsFolder + FileName;
  else if (Kind == 1) Path = includeTrailingPathDelimiter(extractFilePath(pf::os::executablePath())) + FileName;
  else if (Kind == 2) Stored = extractFileName(FileName);
  if (!fileExists(Path) || s_UploadBusy || !C) return false;
  s_UploadBusy = true;
  struct Done {
    ~Done() { s_UploadBusy = false; }
  } ClearBusy;
  try {
    const std::int64_t CodCfg = GetSequenceNextValue(C, "SEQ_KVZCFG_CODCFG", "ZADAZIVUZ");
    if (CodCfg <= 0) return false;
    const Bytes Content = readAllBytes(Path);
    const bool OwnTx = !C->inTransaction();
    if (OwnTx) C->startTransaction();
    try {
      TKalvDBSQLTable Q;
      Q.setConnection(C);
      Q.setSql("SELECT * FROM ZADAZIVUZ.KVZCFG WHERE CodCfg = " + intToStr(CodCfg));
      Q.open();
      Q.last();
      while (!Q.isEmpty()) Q.remove();
      Q.append();
      Q.fieldByName("CodCfg").setAsLargeInt(CodCfg);
      Q.fieldByName("Modul").setAsInteger(Module);
      Q.fieldByName("Tip").setAsInteger(Kind);
      Q.fieldByName("FName").setAsString(Stored);
      Q.fieldByName("DOC").setAsBytes(Content);
      Q.post();
      if (Q.applyUpdates(0) != 0) throw Exception("KVZCFG not stored");
      RunUserProc(C, "ZADAZIVUZ.PKG_USERFIRME.SET_CFG_USER", {g_UserCode, CodCfg});
      if (OwnTx) C->commit();
    } catch (...) {
      if (OwnTx && C->inTransaction()) C->rollback();
      throw;
    }
    return true;
  } catch (...) {
    return false;
  }
}
