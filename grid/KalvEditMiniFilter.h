#pragma once
// The filter cell language of the grid's filter row: its terms, their local meaning on a record's field, the SQL
// condition a cell becomes for Oracle, PostgreSQL or the platform's filter expressions, the key filter of filter
// cells, the small condition dialog that builds a cell text, and the number routines of expression entry.
//
// A cell holds terms joined by ";" (or) and "&" (and); "&" binds first, as it does in the SQL the cell becomes. A term
// may start with "!" (negated); "=" anywhere makes it exact; the range symbol splits a lower and an upper bound; the
// lower bound may start with "<>", ">" or "<". An empty term ends the cell.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "pf/rtl/datetime.h"
#include "pf/rtl/stringlist.h"

namespace pf::db {
class Field;
}
namespace pf::ui {
class StringGrid;
class Panel;
}

namespace kvz {

class TKalvStringGrid;
class TKalvActiveListBox;
class TKalvActiveEdit;
class TKalvActiveLabel;
class TKalvRadioGroup;

// Column kinds of the filter row (the column's DataType); other values are not filterable.
enum TFilterKind { fkText = 0, fkNumber = 1, fkDate = 2, fkYesNo = 3 };

// The range symbol ("/") and the null symbol ("?") of filter cells.
extern std::string FilterRangeSymbol;
extern std::string FilterNullSymbol;

struct TFilterTerm {
  bool Negated = false;
  bool Exact = false;
  bool HasRange = false;
  std::string Op;    // "<>", ">", "<" or empty
  std::string Low;   // the lower bound without its operator
  std::string High;  // the upper bound
  char Join = 0;     // how the next term joins this one: ';' or '&'; 0 for the last term
  bool Empty() const { return Op.empty() && Low.empty() && High.empty(); }
  // The lower bound as typed, operator included.
  std::string RawLow() const { return Op + Low; }
};

// The terms of a cell up to the first empty one; a separator that ends the text starts no term, and the upper bound
// is cut to 500 characters.
std::vector<TFilterTerm> ParseFilterCell(std::string_view Text);

// A date bound typed as d.m.yyyy, m.yyyy or yyyy (the format settings' date separator between the parts); the
// missing parts are 0, and anything unreadable or with more than two separators gives 0.0.0. ForSql adds 2000 to a
// year below 1000.
struct TFilterDate {
  int Day = 0, Month = 0, Year = 0;
};
TFilterDate ParseFilterDate(std::string_view Text, bool ForSql = true);

// A filter cell as both roads read it: a leading ";" joins the column's condition to the columns before it with OR
// (without it, AND); Text is the cell's condition after it.
struct TFilterCell {
  bool OrJoin = false;
  std::string_view Text;
};
TFilterCell ReadFilterCell(std::string_view Cell);

// The column facts the local test needs.
struct TFilterColumnInfo {
  int Kind = fkText;
  bool TranslateValue = false;
  const pf::rtl::StringList* PickList = nullptr;
  // The column holds Booleans: its lines stand for false and true as the column's cells show them, and yes is true.
  bool Boolean = false;
};
// A cell as both roads read it, once: its column join, its null marks, and its terms as runs joined by OR, the terms
// of a run joined by AND. A term that gives no condition (a bound that does not read as a number, a date that does
// not exist, an inverted range, a pick-list text no line has) leaves its run; a run left without terms leaves the
// cell.
struct TFilterCellTree {
  bool OrJoin = false;
  bool IsNull = false, NotNull = false;
  std::vector<std::vector<TFilterTerm>> AnyOf;
};
// Reads Cell (upper-cased) over the column. With ReportAs, each term that is dropped is reported (g_FilterWarning)
// with ReportAs as the caption; without it the reading is quiet.
TFilterCellTree ReadFilterCellTree(const TFilterColumnInfo& Column, std::string_view Cell,
                                   const std::string* ReportAs = nullptr);
// Whether the field's value passes one cell (CellText upper-cased; a leading ";" is its column's join). A nil field
// always passes.
bool MatchFilterText(const TFilterColumnInfo& Column, const pf::db::Field* Field, std::string_view CellText);

// Whether the cell compares the field's texts by the order of the server they were read from (a range X/Y over a
// text column) while this process cannot order texts as that server does: among the rows the grid holds, the cell
// would keep other rows than the server keeps.
bool CellNeedsServerTextOrder(const TFilterColumnInfo& Column, const pf::db::Field& Field, std::string_view CellText);

// The SQL condition of one cell and its caption part in the formatted-label mark-up. Text is upper-cased; a leading
// ";" is its column's join, not part of the condition. Caption is the column title, FieldName the SQL column
// expression. FiredacSyntax (or a non-PostgreSQL server) gives the Oracle form that the platform's filter expressions
// read. Boolean: the column holds Booleans (compared with TRUE and FALSE, its lines read as its cells show them).
// BytesOrder: the column holds texts its server orders by their bytes (a coded cell is then found through the
// column's index).
struct TColumnFilter {
  std::string Condition;
  std::string CaptionPart;
};
TColumnFilter ComposeColumnFilter(const std::string& Caption, const std::string& FieldName, const std::string& Text,
                                  int Kind, const pf::rtl::StringList* PickList, bool FiredacSyntax,
                                  bool Boolean = false, bool BytesOrder = false);

// Shows a warning of the filter cells (bad date, inverted range, refused condition). Replaceable so that callers
// without a user interface can collect them; the default shows a warning box with the field as caption.
extern std::function<void(const std::string& Text, const std::string& Caption)> g_FilterWarning;

// The key filter of filter cells: the key passes, changes or becomes 0 (swallowed).
void FilterCellKeyPress(int Kind, char32_t& Key);

// Number routines of expression entry.
double RoundToDecimals(double X, int Decimals);
std::string NumberToExprText(double X);
double EvaluateNumberText(const std::string& Text, bool& Error, bool& UsedMulDiv);

// The condition dialog's result for a chosen row: v the value, v2 the second value of a range row, NullChoice 0
// for "null" and 1 for "not null".
std::string MiniFilterResult(int DataType, int Row, const std::string& v, const std::string& v2, int NullChoice);

// The condition dialog: a list of conditions for the column's kind, an edit beside the chosen row (two for a
// range), a null choice; OK builds the cell text in Rezultat.
class TEditMiniFilterForm : public TKalvTitleForm {
public:
  TEditMiniFilterForm(pf::rtl::Component* AOwner, int ADataType, const std::string& ACaption);
  std::string className() const override { return "TEditMiniFilterForm"; }
  // Refills the list for DataType and lays the rows out (the show step).
  void Prepare();
  void PozitieChange();
  // The result of the dialog closed with OK.
  void BuildResult();
  // What a user does in the dialog: choose a row, type the value(s), pick the null choice (0 null, 1 not null).
  int ConditionCount() const;
  void ChooseRow(int Row);
  void TypeValues(const std::string& v, const std::string& v2 = "");
  void ChooseNull(int Choice);

  TKalvActiveListBox* Pozitie = nullptr;
  TKalvActiveEdit *EEgal = nullptr, *EDiferit = nullptr, *EMaiMare = nullptr, *EMaiMic = nullptr, *EStart = nullptr,
                  *EEnd = nullptr;
  pf::ui::Panel* PDisplayName = nullptr;
  TKalvTouchButton *KalvTouchButton3 = nullptr, *KalvTouchButton2 = nullptr;
  TKalvActiveLabel* KalvActiveLabel6 = nullptr;
  TKalvRadioGroup* rgFiltruNull = nullptr;
  std::string Rezultat;

private:
  void EditKeyPress(TKalvActiveEdit* e, char32_t& Key);
  void EditKeyDown(TKalvActiveEdit* e, int& Key);
  TKalvActiveEdit* ELine[5][2] = {};
  int DataType = 0;
};

// The condition dialog under the filter row's current cell; its result is appended to the cell.
void ShowMiniFilter(TKalvStringGrid* FilterRow, const std::string& Caption, int DataType);
void ShowMiniFilterOn(pf::ui::StringGrid* FilterRow, const std::string& Caption, int DataType);
// The dialog while ShowMiniFilter runs (nil otherwise).
TEditMiniFilterForm* ActiveMiniFilterForm();

}  // namespace kvz
