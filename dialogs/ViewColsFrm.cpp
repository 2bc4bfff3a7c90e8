#include "dialogs/ViewColsFrm.h"

#include "pf/rtl/files.h"
#include "pf/rtl/strings.h"
#include "services/KalvStrUtils.h"

namespace kvz {

using pf::rtl::rfIgnoreCase;
using pf::rtl::rfReplaceAll;
using pf::rtl::stringReplace;

// ---------------------------------------------------------------------------------------------------------------
// View design text

namespace {

const char* const kCr = "/*cr*/";
const char* const kJoinMarker = "/*lj*/ left join";
const char* const kColumnMarker = "/*lc*/,";

std::string Joined(const std::vector<std::string>& Items, const std::string& Separator) {
  std::string R;
  for (size_t i = 0; i < Items.size(); ++i) R += (i ? Separator : "") + Items[i];
  return R;
}

std::string Section(const std::string& Tag, const std::string& Content) {
  return "<" + Tag + "\r" + Content + " " + Tag + ">";
}

}  // namespace

std::string ViewDesignFileName(const std::string& Folder, const std::string& SaveName, bool IsCustomForm,
                               const std::string& CompanyShortName) {
  std::string Name = Folder + SaveName + "_Design";
  if (!IsCustomForm) Name += "_" + CompanyShortName;
  return Name;
}

std::string getStringForSQLJoins(const std::vector<TViewDesignJoin>& Joins) {
  std::string R;
  for (const TViewDesignJoin& J : Joins) {
    if (J.Alias.empty() || J.JoinCond.empty() || (J.TableName.empty() && J.SQL.empty())) continue;
    const std::string Source = !J.TableName.empty() ? J.TableName : "/*clj*/(" + J.SQL + ")/*clj*/";
    R += " /*lj*/ left join " + Source + " " + J.Alias + " on " + J.JoinCond + " ";
  }
  return R;
}

std::string getStringForSuplimCols(const std::vector<TViewDesignColumn>& Columns) {
  std::vector<std::string> Items;
  for (const TViewDesignColumn& C : Columns)
    if (!C.Coloana.empty() && !C.Alias.empty()) Items.push_back(C.Coloana + " as " + C.Alias);
  return Joined(Items, " /*lc*/, ");
}

std::string getStringForSuplimColsDisplay(const std::vector<TViewDesignColumn>& Columns) {
  std::vector<std::string> Items;
  for (const TViewDesignColumn& C : Columns) {
    const std::string A = TrimBoth(C.Alias), D = TrimBoth(C.Display);
    Items.push_back(!C.Alias.empty() && !C.Display.empty() ? "<" + A + " " + D + " " + A + ">" : "");
  }
  return Joined(Items, ", ");
}

std::string getStringForSuplimColsAlias(const std::vector<TViewDesignColumn>& Columns) {
  std::vector<std::string> Items;
  for (const TViewDesignColumn& C : Columns)
    if (!C.Alias.empty()) Items.push_back(C.Alias);
  return Joined(Items, ", ");
}

std::string getStringForSuplimFilter(const std::string& Filter) { return TrimBoth(Filter); }

std::unique_ptr<pf::rtl::StringList> getStringForDesignFile(const TViewDesign& Design) {
  auto L = std::make_unique<pf::rtl::StringList>();
  L->add(Section("SuplimJoins", getStringForSQLJoins(Design.Joins)));
  L->add(Section("SuplimCols", getStringForSuplimCols(Design.Columns)));
  L->add(Section("SuplimColsDisplay", getStringForSuplimColsDisplay(Design.Columns)));
  L->add(Section("SuplimColsAlias", getStringForSuplimColsAlias(Design.Columns)));
  L->add(Section("SuplimFilter", getStringForSuplimFilter(Design.Filter)));
  return L;
}

void WriteViewDesignFile(const std::string& FileName, const TViewDesign& Design) {
  getStringForDesignFile(Design)->saveToFile(FileName);
}

namespace {

void DecodeJoinItem(std::string Item, std::vector<TViewDesignJoin>& Joins) {
  Item = TrimBoth(Item);
  std::string Sub = stringReplace(CutBetween(Item, "/*clj*/(", ")/*clj*/"), kCr, "\r\n");
  std::string Table;
  if (Sub.empty()) {
    const size_t Space = Item.find(' ');
    Table = Space == std::string::npos ? Item : Item.substr(0, Space + 1);
    Item.erase(0, Table.size());
  }
  Item = TrimBoth(Item);
  // The alias stands before " on"; " on" and the character behind it go. Without " on" the alias is empty and
  // the first three characters go, as the writer never makes such an item.
  const size_t On = Item.find(" on");
  const std::string Alias = On == std::string::npos ? "" : Item.substr(0, On);
  Item.erase(0, std::min(Item.size(), On == std::string::npos ? size_t{3} : On + 4));
  TViewDesignJoin J;
  J.Alias = TrimBoth(stringReplace(Alias, kCr, ""));
  J.TableName = TrimBoth(stringReplace(Table, kCr, ""));
  J.JoinCond = TrimBoth(stringReplace(TrimBoth(Item), kCr, "\r\n"));
  J.SQL = TrimBoth(Sub);
  Joins.push_back(std::move(J));
}

void DecodeColumnItem(std::string Item, const std::string& Display, std::vector<TViewDesignColumn>& Columns) {
  Item = TrimBoth(Item);
  std::string Expr = Item, Alias;
  // The alias follows the last " as ": an expression may hold " as " itself (a cast), an alias never does.
  const size_t As = Item.rfind(" as ");
  if (As != std::string::npos) {
    Expr = Item.substr(0, As);
    Alias = Item.substr(As + 4);
  }
  std::string Caption;
  if (!Display.empty()) {
    std::string D = Display;
    const std::string A = TrimBoth(Alias);
    const std::string Open = "<" + A + " ", Close = " " + A + ">";
    const size_t From = D.find(Open);
    if (From != std::string::npos) {
      const size_t To = D.find(Close, From + Open.size());
      Caption = To == std::string::npos ? D.substr(From + Open.size()) : D.substr(From + Open.size(), To - From - Open.size());
    }
  }
  for (std::string* S : {&Expr, &Alias, &Caption})
    if (*S == kCr) S->clear();
  if (Expr.empty() && Alias.empty() && Caption.empty()) return;
  TViewDesignColumn C;
  C.Coloana = TrimBoth(stringReplace(Expr, kCr, "\r\n"));
  C.Alias = TrimBoth(stringReplace(Alias, kCr, ""));
  C.Display = TrimBoth(stringReplace(Caption, kCr, ""));
  Columns.push_back(std::move(C));
}

}  // namespace

void decodeGeneratedSQLJoins(std::string sSQL, std::vector<TViewDesignJoin>& Joins) {
  const std::string Marker = kJoinMarker;
  while (true) {
    const size_t Start = sSQL.find(Marker);
    if (Start == std::string::npos) return;
    const size_t ItemStart = Start + Marker.size();
    const size_t Next = sSQL.find(Marker, ItemStart);
    const size_t ItemEnd = Next == std::string::npos ? sSQL.size() : Next;
    DecodeJoinItem(sSQL.substr(ItemStart, ItemEnd - ItemStart), Joins);
    sSQL.erase(Start, ItemEnd - Start);
  }
}

void decodeSuplimCols(std::string sSQL, const std::string& displayCols, std::vector<TViewDesignColumn>& Columns) {
  const std::string Marker = kColumnMarker;
  size_t At;
  while ((At = sSQL.find(Marker)) != std::string::npos) {
    DecodeColumnItem(sSQL.substr(0, At), displayCols, Columns);
    sSQL.erase(0, At + Marker.size());
  }
  if (!sSQL.empty()) DecodeColumnItem(sSQL, displayCols, Columns);
}

bool DecodeViewDesignText(std::string Text, TViewDesign& Design) {
  if (Text.empty()) return false;
  std::string Filter = CutBetween(Text, "<SuplimFilter", "SuplimFilter>");
  Design.Filter = TrimBoth(stringReplace(Filter, "\r\n", " "));
  Text = stringReplace(Text, "\r\n", kCr, rfReplaceAll | rfIgnoreCase);
  decodeGeneratedSQLJoins(CutBetween(Text, "<SuplimJoins", "SuplimJoins>"), Design.Joins);
  std::string Cols = CutBetween(Text, "<SuplimCols", "SuplimCols>");
  std::string Display = CutBetween(Text, "<SuplimColsDisplay", "SuplimColsDisplay>");
  decodeSuplimCols(Cols, Display, Design.Columns);
  CutBetween(Text, "<SuplimColsAlias", "SuplimColsAlias>");
  return true;
}

bool ReadViewDesignFile(const std::string& FileName, TViewDesign& Design) {
  if (!pf::rtl::fileExists(FileName)) return false;
  pf::rtl::StringList L;
  L.loadFromFile(FileName);
  return DecodeViewDesignText(L.text(), Design);
}

}  // namespace kvz
