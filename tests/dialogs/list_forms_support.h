#pragma once
// What the list-form tests share: a view on a connection shown through its ShowSearch with a script run inside
// the form's modal loop, typing into the filter row, and rendering to PNG.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/KalvDBDataView.h"
#include "dialogs/KalvSearchForm.h"
#include "dialogs/KalvSearchFormExt.h"
#include "grid/KalvDBGrids.h"
#include "pf/rtl/strings.h"
#include "pf/ui/messages.h"
#include "pf/ui/testing.h"
#include "test_output.h"

namespace listforms_test {

inline void Render(pf::ui::Control& C, const std::string& Name) {
  auto B = pf::ui::test::renderToBitmap(C);
  ASSERT_TRUE(B);
  ASSERT_TRUE(pf::ui::test::savePng(*B, kvz::testing::testOutputDir("dialogs") + "/" + Name + ".png"));
}

// Shows the view's list form, runs Script inside its modal loop and closes it; the modal result.
inline int Show(TKalvDBDataViewProps* P, std::function<void(TKalvSForm&)> Script, char32_t Key = 13) {
  pf::ui::test::onNextModal([Script](pf::ui::Form& F) {
    auto* S = dynamic_cast<TKalvSForm*>(&F);
    ASSERT_TRUE(S);
    Script(*S);
    if (F.modalResult() == 0) F.setModalResult(pf::ui::mrCancel);
  });
  return P->ShowSearch(Key, nullptr, -1, -1, -1);
}

// Shows the view's list form, the standard or the detailed one, runs Run on it inside its modal loop and closes it.
template <class Script>
void ShowEitherList(pf::db::DataSet* View, Script&& Run) {
  pf::ui::test::onNextModal([&Run](pf::ui::Form& M) {
    if (auto* S = dynamic_cast<TKalvSForm*>(&M)) Run(*S);
    else if (auto* E = dynamic_cast<TKalvSFormExt*>(&M)) Run(*E);
    else ADD_FAILURE() << M.className();
    M.setModalResult(pf::ui::mrCancel);
  });
  char32_t Key = 13;
  GetDataViewProps(View)->ShowSearch(Key, nullptr, -1, -1, -1);
}

// The filter cell of Field in a list form's filter row; -1 when no visible column shows Field.
template <class Form>
int FilterCellOf(Form& F, const std::string& Field) {
  int Cell = -1;
  for (int c = 0; c < F.GFilter->colCount(); ++c) {
    const int i = F.Grid->FilterCellColumn(c);
    if (i >= 0 && pf::rtl::sameText(F.Grid->Column(i)->fieldName(), Field)) Cell = c;
  }
  return Cell;
}

// The screen lefts of each visible grid column and of the filter cell above it, in the grid's order, and each
// column's width: what a user sees of the filter row standing over the columns.
struct ColumnsSeen {
  std::vector<std::pair<int, int>> CellAndColumnLefts;
  std::vector<int> Widths;
};
template <class Form>
ColumnsSeen SeeColumns(Form& F) {
  ColumnsSeen Seen;
  for (int i = 0, Cell = F.Grid->GFilterStartCol(); i < F.Grid->Columns().count(); ++i) {
    if (!F.Grid->Column(i)->visible()) continue;
    ++Cell;
    const int Row = F.GFilter->clientToScreen({F.GFilter->cellRect(Cell, 0).left, 0}).x;
    const int Column = F.Grid->clientToScreen({F.Grid->cellRect(F.Grid->dataToRawCol(i), 0).left, 0}).x;
    Seen.CellAndColumnLefts.emplace_back(Row, Column);
    Seen.Widths.push_back(F.Grid->Column(i)->width());
  }
  return Seen;
}

// A double click of the user on a filter cell (the first data cell when Cell is -1), which applies the row: it lands
// on the row's open editor when the editor stands over that cell.
template <class Form>
void DoubleClickFilterRow(Form& F, int Cell = -1) {
  if (Cell < 0) Cell = F.GFilter->fixedCols();
  pf::ui::test::dblClick(*F.GFilter, F.GFilter->cellRect(Cell, 0).center());
  pf::ui::test::pump(1);
}

// Puts Cell into the filter cell of Field as a paste would (all other cells empty) and double clicks that cell.
inline void Filter(TKalvSForm& F, const std::string& Field, const std::string& Cell) {
  F.Grid->ClearFilterCells(0);
  F.Grid->SetColFilterValue(Field, Cell);
  const int At = FilterCellOf(F, Field);
  ASSERT_GE(At, 0) << Field;
  DoubleClickFilterRow(F, At);
}

// As a user filters, in a standard or a detailed list: a click into the filter cell of Field, Text typed key by
// key where the focus is, one Enter.
template <class Form>
void TypeFilter(Form& F, const std::string& Field, const std::string& Text) {
  const int Cell = FilterCellOf(F, Field);
  ASSERT_GE(Cell, 0) << Field;
  pf::ui::test::click(*F.GFilter, F.GFilter->cellRect(Cell, 0).center());
  // the editor opens on the cell's condition: the user erases it first
  for (std::size_t i = F.GFilter->cells(Cell, 0).size(); i > 0; --i)
    pf::ui::test::key(*F.activeControl(), pf::ui::VK_BACK);
  for (char Ch : Text) pf::ui::test::typeText(*F.activeControl(), std::string(1, Ch));
  pf::ui::test::key(*F.activeControl(), pf::ui::VK_RETURN);
}

}  // namespace listforms_test
