#pragma once
// The type-ahead search grid: a read-only grid for choosing a record. Typing the beginning of a value moves to the
// nearest record by the search column (always the first scrollable column); the search text is shown in that
// column's title, blue-grey while the current record starts with it, red while it does not.

#include <cstdint>
#include <string>

#include "grid/KalvDBGrids.h"

namespace kvz {

class TKalvDBSearchGrid : public TKalvDBGrid {
public:
  explicit TKalvDBSearchGrid(pf::rtl::Component* AOwner);
  std::string className() const override { return "TKalvDBSearchGrid"; }

  bool SearchAlways() const { return FSearchAlways; }
  void SetSearchAlways(bool v) { FSearchAlways = v; }
  bool ChangeCase() const { return FChangeCase_; }
  void SetChangeCase(bool v) { FChangeCase_ = v; }
  const std::string& SearchText() const { return FSearch; }
  virtual void SetSearchText(const std::string& Value);
  const std::string& LastSearchText() const { return FLastSearch; }
  void SetLastSearchText(const std::string& v) { FLastSearch = v; }
  bool OkToChoose() const { return FOkToChoose; }
  bool ExactMatch() const { return FExactMatch; }
  // Grid column of the search column (the indicator counted).
  std::uint16_t SearchColumn() const { return FSearchColumn; }
  pf::rtl::NotifyEvent BeforeRefreshView;
  void RefreshRecords();
  // Position (from 1) of the search text in Value; 1 means a prefix.
  virtual int SearchTextPos(const std::string& Value);

  void keyDown(int& key, pf::ui::ShiftState shift) override;
  void keyPress(char32_t& ch) override;
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  bool mouseWheel(pf::ui::ShiftState s, int delta, pf::rtl::Point mousePos) override;
  void linkActive(bool active) override;
  void SetNewFixedCols(int v) override;
  void InvalidateIndicator() override;

protected:
  virtual void InternalLinkActive(bool Value);
  virtual void SearchColumnMoved(int FromIndex, int ToIndex);
  virtual bool CanDragSearchColumn() { return true; }
  pf::db::DataSet* SearchDataSet() { return DataSet(); }
  void drawCell(int c, int r, const Rect& rect, pf::ui::GridDrawState state) override;
  void DrawSearchCell(const Rect& rect, int dataCol, pf::ui::Column* column) override;
  void DoRefreshButtonClick() override;
  void columnMoved(int from, int to) override;
  bool checkColumnDrag(int& origin, int& destination, pf::rtl::Point mousePt) override;

private:
  TKalvDBColumn* SearchCol();
  pf::db::Field* SearchField();
  void RepaintSearchCells();
  void ClearSearchOnInput();
  bool FSearchAlways = false;
  bool FChangeCase_ = true;
  bool FCaseInsensitive = true;
  std::string FSearch, FLastSearch;
  bool FExactMatch = false;
  bool FOkToChoose = false;
  std::uint16_t FSearchColumn = 1;
  bool FAlreadyInInternalLinkActive = false;
};

}  // namespace kvz
