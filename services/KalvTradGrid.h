#pragma once
// The grid translation editor: the column titles (or title buttons) and pick lists of one data grid, Romanian
// beside the translation, written to the current language's store and the local lexicon on OK.

#include <memory>
#include <string>

#include "designer/KalvDBEditForm.h"

namespace kvz {
class TKalvGlassButton;
class TKalvActiveMemo;
class TKalvDBGrid;
class TKalvDBCustomGrid;
}  // namespace kvz
namespace pf::db {
class MemTable;
class DataSource;
}  // namespace pf::db

class TFrmTradGrid : public TKalvDBEditForm {
public:
  explicit TFrmTradGrid(pf::rtl::Component* AOwner);
  ~TFrmTradGrid() override;
  std::string className() const override { return "TFrmTradGrid"; }

  // The editor on GridOrig, built and filled as on its first show, not shown.
  static std::unique_ptr<TFrmTradGrid> Build(kvz::TKalvDBCustomGrid* GridOrig);
  // Kept for the callers of the text editor's form: does nothing.
  static int Execute(bool Before, std::string& aFPath, std::string& aFName);

  void Fill();
  void Save();
  void BTradClick();
  // Row 1 or 2 selected: the column's pick lists into the memos; leaving MemoT writes them back.
  void GridSelectCell(int DataCol, int Row);
  void MemoTExit();

  // Row (1-based) of CD or CDP, field Field.
  std::string Cell(pf::db::MemTable* T, int Row, const std::string& Field) const;
  void SetCell(pf::db::MemTable* T, int Row, const std::string& Field, const std::string& Value);

  kvz::TKalvDBCustomGrid* GridOrig = nullptr;
  std::string GridOrigName, FormaName, LastField;
  pf::db::MemTable *CD = nullptr, *CDP = nullptr;
  pf::db::DataSource* DSTrad = nullptr;
  kvz::TKalvDBGrid* Grid = nullptr;
  kvz::TKalvActiveMemo *Memo = nullptr, *MemoT = nullptr;
  kvz::TKalvGlassButton *BOk = nullptr, *BCancel = nullptr, *BTrad = nullptr, *BGenLex = nullptr;
  bool Modificat = false, FaraBlend = false, Arata = false, OkToClose = false, Initializat = false;

protected:
  void doClose(pf::ui::CloseAction& action) override;

private:
  void BuildControls();
  // The columns whose texts are edited: not the selector, not AUTONUMBERING.
  bool Translated(int Index) const;
  std::string FieldOf(int Index) const;
};
