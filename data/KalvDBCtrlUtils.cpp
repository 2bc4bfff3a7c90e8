#include "data/KalvDBCtrlUtils.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBSQLTable.h"
#include "data/KalvDBSearchTable.h"
#include "data/KalvSQLConnection.h"
#include "pf/db/cachedupdates.h"
#include "pf/db/errors.h"
#include "pf/db/indexes.h"
#include "pf/db/nullorder.h"
#include "pf/db/field.h"
#include "pf/db/memdata.h"
#include "pf/os/process.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/rtl/textmatch.h"
#include "services/KalvCalc.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"

using namespace pf::rtl;
using pf::db::Field;

namespace {

// Every kind of text a column holds: varchar arrives as a wide string, char as a fixed one, unbounded text as a wide
// memo.
bool TextType(pf::db::FieldType T) { return pf::db::storageOf(T) == pf::db::Storage::String; }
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
// digit for digit, so that no kind meets an exponent it might read differently. False for a number the kind cannot
// hold by its size: for a floating kind (T) beyond its range (a double's about 1,8E308, a single's 3,4E38) or so
// small that it would be stored as 0; for any other kind a power beyond 64 (no integer nor decimal kind holds that
// many digits).
bool WithoutExponent(std::string& Number, pf::db::FieldType T) {
  const bool Float = pf::db::storageOf(T) == pf::db::Storage::Float;
  const std::size_t e = Number.find_first_of("eE");
  if (e == std::string::npos) return true;
  int Power = 0;
  if (!tryStrToInt(Number.substr(e + 1), Power)) return false;
  if (!Float && (Power > 64 || Power < -64)) return false;
  const char Decimal = formatSettings().decimalSeparator;
  std::string Body = Number.substr(0, e), Sign;
  if (!Body.empty() && Body[0] == '-') Sign = "-", Body.erase(0, 1);
  std::string Digits = Body;
  int Point = static_cast<int>(Body.size());
  if (const std::size_t d = Body.find(Decimal); d != std::string::npos) {
    Digits = Body.substr(0, d) + Body.substr(d + 1);
    Point = static_cast<int>(d);
  }
  const std::size_t First = Digits.find_first_not_of('0');
  if (First == std::string::npos) {
    Number = "0";  // zero to any power
    return true;
  }
  if (Float) {
    // The place of the first digit that counts: the value lies in [10^(Magnitude-1), 10^Magnitude). A double holds
    // about 1,8E308 down to 4,9E-324; the text read back below settles the edges.
    const long long Magnitude = static_cast<long long>(Point) - static_cast<long long>(First) + Power;
    if (Magnitude > 309 || Magnitude < -323) return false;
    Digits.erase(0, First);
    Point -= static_cast<int>(First);
  }
  Point += Power;
  if (Point <= 0) Digits = std::string(static_cast<std::size_t>(-Point) + 1, '0') + Digits, Point = 1;
  if (Point > static_cast<int>(Digits.size())) Digits += std::string(static_cast<std::size_t>(Point) - Digits.size(), '0');
  std::string Whole = Digits.substr(0, static_cast<std::size_t>(Point)), Fraction = Digits.substr(static_cast<std::size_t>(Point));
  Whole.erase(0, std::min(Whole.find_first_not_of('0'), Whole.size() - 1));
  while (!Fraction.empty() && Fraction.back() == '0') Fraction.pop_back();
  if (Whole == "0" && Fraction.empty()) Sign.clear();
  Number = Sign + Whole + (Fraction.empty() ? std::string() : std::string(1, Decimal) + Fraction);
  if (!Float) return true;
  double Read = 0;
  if (!tryStrToFloat(Number, Read) || !std::isfinite(Read) || Read == 0) return false;
  return T != pf::db::ftSingle || (std::isfinite(static_cast<float>(Read)) && static_cast<float>(Read) != 0);
}

// A text a field cannot take, told in the program's language (its text modules are translated as the user's
// language asks), naming the text and the field.
[[noreturn]] void RefuseText(const std::string& Text, const Field& F) {
  const std::string Told = MLCtrl32 ? MLCtrl32->mlValoareaSNuEsteValidaPentruCampulS.Text()
                                    : std::string("Valoarea '%s' nu este valida pentru campul '%s'");
  throw pf::db::EDatabaseError(format(Told, Text, F.fieldName()));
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

bool CodedLine(const std::string& Line) { return Line.find("==") != std::string::npos; }
// "!=" and a text: what an integer no line has shows.
bool DefaultLine(const std::string& Line) { return Line.rfind("!=", 0) == 0; }
// A line without a code stands for its position.
bool PlainLine(const std::string& Line) { return !CodedLine(Line) && !DefaultLine(Line); }

// A text without the blanks (and control characters) around it, as trim cuts them.
std::string_view Trimmed(std::string_view S) {
  while (!S.empty() && static_cast<unsigned char>(S.front()) <= ' ') S.remove_prefix(1);
  while (!S.empty() && static_cast<unsigned char>(S.back()) <= ' ') S.remove_suffix(1);
  return S;
}

// The trimmed code of a line with "==", read in place: every cell a grid paints looks its value up here.
std::string_view CodeOf(const std::string& Line) { return Trimmed(std::string_view(Line).substr(0, Line.find("=="))); }

// A text that is a whole number written in decimal digits (a sign allowed, blanks around), as codes are written:
// "003" is 3; "0x10", "1,5" or "1e3" are no code numbers.
std::optional<std::int64_t> WholeNumber(std::string_view Text) {
  std::string_view T = Trimmed(Text);
  const std::size_t First = !T.empty() && (T[0] == '-' || T[0] == '+') ? 1 : 0;
  if (First >= T.size() || !std::all_of(T.begin() + static_cast<std::ptrdiff_t>(First), T.end(),
                                        [](unsigned char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  if (T[0] == '+') T.remove_prefix(1);
  std::int64_t V = 0;
  const auto [End, Error] = std::from_chars(T.data(), T.data() + T.size(), V);
  if (Error != std::errc() || End != T.data() + T.size()) return std::nullopt;
  return V;
}

// What a field holds, as the lines' codes are compared with it: its text, and the whole number it is, if any.
struct HeldCode {
  std::string Text;
  std::optional<std::int64_t> Number;
};

// A whole number held by a decimal kind (a BCD code column): its integer; nothing for a fraction.
std::optional<std::int64_t> WholeDecimal(const Decimal& D) {
  const Decimal Whole = D.round(0);
  if (Decimal::compare(Whole, D) != 0) return std::nullopt;
  return WholeNumber(Whole.toString());
}

HeldCode HeldCodeOf(const Field& F) {
  if (TextType(F.dataType())) {
    HeldCode H{trim(F.asString()), std::nullopt};
    H.Number = WholeNumber(H.Text);
    return H;
  }
  if (pf::db::storageOf(F.dataType()) == pf::db::Storage::Int) {
    const std::int64_t V = F.asLargeInt();
    return {intToStr(V), V};
  }
  const std::optional<std::int64_t> V = WholeDecimal(F.asBCD());
  return {V ? intToStr(*V) : F.asString(), V};
}

// The line a held code shows: the line whose code is its exact text ("003" finds "003==Cluj" before "3==..."); else,
// for a whole number, the first line whose code is that number ("003" for 3), else the plain line at its position
// (counted from 1); -1 when none.
int ShownLineIndex(const HeldCode& H, const StringList& Lines) {
  for (int i = 0; i < Lines.count(); ++i)
    if (CodedLine(Lines[i]) && CodeOf(Lines[i]) == H.Text) return i;
  if (!H.Number) return -1;
  for (int i = 0; i < Lines.count(); ++i)
    if (CodedLine(Lines[i]) && WholeNumber(CodeOf(Lines[i])) == H.Number) return i;
  if (*H.Number >= 1 && *H.Number <= Lines.count() && PlainLine(Lines[static_cast<int>(*H.Number - 1)]))
    return static_cast<int>(*H.Number - 1);
  return -1;
}

// The text of the last "!=" line; nothing when the list has none.
std::optional<std::string> DefaultText(const StringList& Lines) {
  for (int k = Lines.count() - 1; k >= 0; --k)
    if (DefaultLine(Lines[k])) return Lines[k].substr(2);
  return std::nullopt;
}

// The text a held code shows: its line's text; else, in a numeric kind, the "!=" text; else nothing (the caller
// shows the value's own text).
std::optional<std::string> CodeText(const HeldCode& H, const StringList& Lines, bool Numeric, int* Index = nullptr) {
  const int I = ShownLineIndex(H, Lines);
  if (Index) *Index = I;
  if (I >= 0) return ListLineText(trim(Lines[I]));
  if (Numeric) return DefaultText(Lines);
  return std::nullopt;
}

// The code line I stands for, as the field's kind holds it: the code before "==", else the line's position; nothing
// for a "!=" line, or for a code a numeric kind cannot hold.
std::optional<HeldCode> LineCode(const StringList& Lines, int I, bool Numeric) {
  const std::string& Line = Lines[I];
  if (DefaultLine(Line)) return std::nullopt;
  HeldCode H;
  H.Text = CodedLine(Line) ? ListLineCode(Line) : intToStr(I + 1);
  H.Number = WholeNumber(H.Text);
  if (Numeric && !H.Number) return std::nullopt;
  if (Numeric) H.Text = intToStr(*H.Number);
  return H;
}

bool NumericCodeKind(pf::db::FieldType T) { return ListCodedKind(T) && !TextType(T); }

// The Boolean a line's code spells: "1", "t" or "true" true, "0", "f" or "false" false, in any case; nothing for
// another code.
std::optional<bool> BooleanCode(std::string_view Code) {
  const std::string C = lowerCase(std::string(Trimmed(Code)));
  if (C == "1" || C == "t" || C == "true") return true;
  if (C == "0" || C == "f" || C == "false") return false;
  return std::nullopt;
}

// A plain line with no text: the list's line for no value. It holds no place among the Boolean lines ("", "Nu", "Da"
// is false, then true).
bool BlankLine(const std::string& Line) { return PlainLine(Line) && Trimmed(Line).empty(); }

// The place of line I among the lines that count for a Boolean (the blank lines left out).
int BooleanPlace(const StringList& Lines, int I) {
  int Place = I;
  for (int i = 0; i < I; ++i)
    if (BlankLine(Lines[i])) --Place;
  return Place;
}

// The Boolean line I stands for: a line with a code its code ("1==Platit" true whatever its place), a plain line its
// place (the first false, the second true); nothing for a blank line, a "!=" line, another code or a plain line past
// the second.
std::optional<bool> BooleanOfLine(const StringList& Lines, int I) {
  const std::string& Line = Lines[I];
  if (CodedLine(Line)) return BooleanCode(CodeOf(Line));
  if (DefaultLine(Line) || BlankLine(Line)) return std::nullopt;
  const int Place = BooleanPlace(Lines, I);
  if (Place > 1) return std::nullopt;
  return Place == 1;
}

// The line a Boolean shows: the first line whose code spells it, else the plain line at its place; -1 when none.
int ShownBooleanLine(bool B, const StringList& Lines) {
  for (int i = 0; i < Lines.count(); ++i)
    if (CodedLine(Lines[i]) && BooleanCode(CodeOf(Lines[i])) == B) return i;
  const int At = B ? 1 : 0;
  for (int i = 0; i < Lines.count(); ++i)
    if (!BlankLine(Lines[i]) && BooleanPlace(Lines, i) == At) return PlainLine(Lines[i]) ? i : -1;
  return -1;
}

}  // namespace

int FieldValueToText(const Field* F, std::string& Text, const StringList* Lines) {
  Text.clear();
  if (!F) {
    Text = "?!";
    return -1;
  }
  if (F->isNull()) {
    Text = " ";
    // A Boolean list's blank line stands for no value: it is the line shown.
    if (Lines && F->dataType() == pf::db::ftBoolean)
      for (int i = 0; i < Lines->count(); ++i)
        if (BlankLine((*Lines)[i])) {
          Text = ListLineText((*Lines)[i]);
          return i;
        }
    return -1;
  }
  const pf::db::FieldType T = F->dataType();
  int Index = -1;
  std::optional<std::string> Shown;
  if (Lines && ListCodedKind(T)) {
    Shown = CodeText(HeldCodeOf(*F), *Lines, NumericCodeKind(T), &Index);
  } else if (Lines && T == pf::db::ftBoolean) {
    const int I = ShownBooleanLine(F->asBoolean(), *Lines);
    if (I >= 0) Shown = ListLineText((*Lines)[I]), Index = I;
  }
  // A value no line shows shows itself, as the field gives it: every control over it shows the same text, and that
  // text taken back keeps the value.
  Text = Shown ? *Shown : F->displayText();
  return Index;
}

std::optional<std::int64_t> ListLineValue(const StringList& Lines, int Index) {
  if (Index < 0 || Index >= Lines.count()) return std::nullopt;
  const std::optional<HeldCode> Code = LineCode(Lines, Index, true);
  if (!Code || ShownLineIndex(*Code, Lines) != Index) return std::nullopt;
  return Code->Number;
}

std::optional<bool> ListLineBoolean(const StringList& Lines, int Index) {
  if (Index < 0 || Index >= Lines.count()) return std::nullopt;
  const std::optional<bool> B = BooleanOfLine(Lines, Index);
  if (!B || ShownBooleanLine(*B, Lines) != Index) return std::nullopt;
  return B;
}

std::optional<std::string> ListLineCodeText(const StringList& Lines, int Index) {
  if (Index < 0 || Index >= Lines.count()) return std::nullopt;
  const std::optional<HeldCode> Code = LineCode(Lines, Index, false);
  if (!Code || ShownLineIndex(*Code, Lines) != Index) return std::nullopt;
  return Code->Text;
}

ListLineHolders ListLineShownBy(const StringList& Lines, int Index) {
  ListLineHolders H;
  if (Index < 0 || Index >= Lines.count()) return H;
  std::vector<std::int64_t> Candidates{Index + 1};
  for (int i = 0; i < Lines.count(); ++i) {
    if (!CodedLine(Lines[i])) continue;
    const std::string Code(CodeOf(Lines[i]));
    if (std::find(H.Codes.begin(), H.Codes.end(), Code) != H.Codes.end()) continue;
    H.Codes.push_back(Code);
    if (i == Index) H.Text = Code;
    if (const std::optional<std::int64_t> N = WholeNumber(Code)) Candidates.push_back(*N);
  }
  // A number that is none of the codes as written shows the line of the first code of its value, else the plain
  // line at its position.
  // (A trimmed code never begins with a control character: this text is none of them.)
  const std::string NoCode = "\x01";
  for (std::int64_t N : Candidates)
    if (std::find(H.Numbers.begin(), H.Numbers.end(), N) == H.Numbers.end() &&
        ShownLineIndex(HeldCode{NoCode, N}, Lines) == Index)
      H.Numbers.push_back(N);
  return H;
}

void TextToFieldValue(Field* F, const std::string& Text, const Value& V, const StringList* Lines) {
  if (!F) return;
  const pf::db::FieldType T = F->dataType();
  if (Lines && ListCodedKind(T)) {
    // The value that shows the text: the field keeps one that shows it already; else the code of the line that
    // shows it; a blank text no line shows is no value. The raw value is never the answer: a label or a number no
    // line shows would be stored as a code nothing shows.
    std::string Shown;
    FieldValueToText(F, Shown, Lines);
    const std::string Wanted = trim(Text);
    if (trim(Shown) == Wanted) return;
    const bool Numeric = NumericCodeKind(T);
    std::optional<HeldCode> Code;
    for (int i = 0; i < Lines->count() && !Code; ++i) {
      if (trim(ListLineText(trim((*Lines)[i]))) != Wanted) continue;
      if (std::optional<HeldCode> C = LineCode(*Lines, i, Numeric);
          C && trim(CodeText(*C, *Lines, Numeric).value_or(C->Text)) == Wanted)
        Code = C;
    }
    const auto Refuse = [&] { RefuseText(Text, *F); };
    if (!Code) {
      if (!Wanted.empty()) Refuse();
      F->clear();
      return;
    }
    if (!Numeric) {
      // A code longer than the column would be cut into another code, or none.
      if (F->size() > 0 && utf8::length(Code->Text) > static_cast<std::size_t>(F->size())) Refuse();
      F->setAsString(Code->Text);
    } else {
      // A code beyond the column's range (a smallint, a numeric's precision) is refused naming the text chosen.
      const std::int64_t N = *Code->Number;
      if (pf::db::storageOf(T) == pf::db::Storage::Int ? N < pf::db::minIntValue(T) || N > pf::db::maxIntValue(T)
                                                        : F->precision() > 0 && !Decimal(N).fits(F->precision(), F->size()))
        Refuse();
      F->setAsLargeInt(N);
    }
  } else if (Lines) {
    // A kind no code stands for: a Boolean shows its first line for false and its second for true; any other kind
    // (a date, a fraction) shows its own value. The text finds the value it shows; a blank text no line shows is no
    // value; a text nothing shows is refused by the field's own reading, naming it, the field unchanged.
    std::string Shown;
    FieldValueToText(F, Shown, Lines);
    const std::string Wanted = trim(Text);
    if (trim(Shown) == Wanted) return;
    if (T == pf::db::ftBoolean) {
      // The Boolean of the line that shows the text: a line's code, never its place, when it has one.
      for (int i = 0; i < Lines->count(); ++i) {
        if (trim(ListLineText((*Lines)[i])) != Wanted) continue;
        const std::optional<bool> B = BooleanOfLine(*Lines, i);
        if (!B) continue;
        const int Shows = ShownBooleanLine(*B, *Lines);
        if (Shows >= 0 && trim(ListLineText((*Lines)[Shows])) == Wanted) {
          F->setAsBoolean(*B);
          return;
        }
      }
      if (!Wanted.empty()) RefuseText(Text, *F);
      F->clear();
    } else if (Wanted.empty()) {
      F->clear();
    } else {
      // The field's own reading refuses in the platform's words: the user is told in the program's.
      try {
        F->setText(Wanted);
      } catch (const EConvertError&) {
        RefuseText(Text, *F);
      }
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
  if (!ReadNumberText(Text, Number) || !WithoutExponent(Number, T) ||
      (Integer && Number.find(formatSettings().decimalSeparator) != std::string::npos))
    RefuseText(Text, *F);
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

std::optional<std::string> IndexTextOrder(const pf::db::Field& F) {
  // A server's text columns (and its text expressions) arrive as strings or as memos.
  const pf::db::FieldType T = F.dataType();
  if (!pf::db::isStringType(T) && T != pf::db::ftMemo && T != pf::db::ftWideMemo) return std::nullopt;
  const auto* Rows = dynamic_cast<const pf::db::SqlDataSet*>(F.dataSet());
  if (!Rows || Rows->textCollationDriver().empty()) return std::nullopt;
  std::string Order = FieldTextOrder(F);
  // An order this process cannot reproduce exactly (another version of ICU's rules, say) still sorts closer to the
  // server's than any other; one it does not have at all leaves the rows as rows of no server.
  if (Order.starts_with('?')) Order.erase(0, 1);
  if (!collationAvailable(Order)) return std::nullopt;
  return Order;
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
    // Texts read from a server stand as its ORDER BY gives them; texts of no server sort ignoring case, as
    // type-ahead matches them: "abel" beside "Abel", not after "Zorica".
    if (const pf::db::Field* F = M->findField(FieldName)) {
      if (std::optional<std::string> Order = IndexTextOrder(*F))
        Def.textOrders.emplace_back(FieldName, *Order);
      else if (pf::db::isStringType(F->dataType()))
        Def.caseInsFields = FieldName;
    }
    // Rows read from a server stand as its ORDER BY puts them: without a value last when sorted up, first when
    // sorted down. Rows of no server keep them at the top sorted up.
    const auto* Rows = dynamic_cast<const pf::db::SqlDataSet*>(M);
    const bool ServerRows = Rows && !Rows->textCollationDriver().empty();
    if (Descending) {
      Def.descFields = FieldName;
      Def.options = pf::db::ixDescending |
                    (ServerRows ? pf::db::IndexOptions{0} : pf::db::IndexOptions{pf::db::ixDescNullsLast});
    } else {
      Def.options = ServerRows ? pf::db::ixAscNullsLast : pf::db::ixNullsFirst;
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
    auto* M = dynamic_cast<pf::db::CustomMemData*>(D);
    if (!M || V.empty()) return;
    const pf::db::IndexDef* Def = M->indexDefs().findDef(M->indexName());
    const pf::db::KeySpec Key = Def ? pf::db::keySpecOf(*Def) : M->activeKey();
    const pf::db::Field* F = Key.empty() ? nullptr : M->findField(Key[0].fieldName);
    if (!F) return;
    const pf::rtl::TextMatcher Typed(V, TextMatchOrder(*F));
    M->findFirstText(*F, [&](std::string_view Text) { return Typed.beginsWith(Text); });
  } catch (...) {
  }
}

std::string ProgramTextOrder() { return "icu:" + pf::rtl::lowerCase(g_Language.empty() ? "ro" : g_Language); }

std::string TextMatchOrder(const pf::db::Field& F) {
  const auto* Rows = dynamic_cast<const pf::db::SqlDataSet*>(F.dataSet());
  if (Rows && !Rows->textCollationDriver().empty()) return FieldTextOrder(F);
  return ProgramTextOrder();
}

bool TypedBeginning(const pf::db::Field& F, std::string_view Text, std::string_view Typed) {
  return pf::rtl::TextMatcher(Typed, TextMatchOrder(F)).beginsWith(Text);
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
