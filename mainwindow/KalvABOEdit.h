#pragma once
// The action board's collection editor: every icon of a board as one row of a data grid over the board's records,
// edited, added and deleted there and written back to the board's working file. While the user moves through the
// rows, the matching icon of the board becomes selected.

#include <memory>
#include <string>

#include "designer/KalvDBEditForm.h"

namespace pf::db {
class DataSource;
class MemTable;
}  // namespace pf::db

namespace kvz {

class TABO_Obj;
class TKalvDBGrid;
class TKalvStringGrid;
class TKalvTouchButton;

class TKalvABOEditFrm : public TKalvDBEditForm {
public:
  explicit TKalvABOEditFrm(pf::rtl::Component* AOwner);
  ~TKalvABOEditFrm() override;
  std::string className() const override { return "TKalvABOEditFrm"; }

  // The editor from its form description, its controls wired.
  static TKalvABOEditFrm* Build();
  // Shows the editor on the working file aFName and writes it back on OK; the modal result, 0 when the file is missing.
  static int Execute(TABO_Obj* aABO, const std::string& aFName);

  // The row follow: the icon with the row's IndexLocal becomes the board's selected last icon.
  void RowFollow();
  // The cell button of the selected field: a colour picked for the colours, 0 and 1 toggled for the flags.
  void GridEditButtonClick();
  void BDelClick();
  void BApplyClick();
  void BOkClick();

  bool Modificat = false;
  TABO_Obj* ABO = nullptr;
  std::string FNAme;
  std::unique_ptr<pf::db::MemTable> CD;
  pf::db::DataSource* DataSource1 = nullptr;
  TKalvDBGrid* Grid = nullptr;
  TKalvStringGrid* GFilter = nullptr;
  TKalvTouchButton *BClose = nullptr, *BOk = nullptr, *BApply = nullptr, *BDel = nullptr;
  pf::ui::Panel *Panel4 = nullptr, *Panel7 = nullptr, *Panel2 = nullptr;

protected:
  void doShow() override;

private:
  void BuildColumns();
};

// The form while Execute runs, null otherwise.
extern TKalvABOEditFrm* KalvABOEditFrm;

}  // namespace kvz
