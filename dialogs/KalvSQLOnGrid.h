#pragma once
// The SQL result viewer: runs one designed action of a document's type over the document and shows its rows
// read-only in a grid, each action with its own saved column layout.

#include <memory>
#include <string>

#include "data/KalvDBDataSource.h"
#include "data/KalvDBTables.h"
#include "designer/KalvDBEditForm.h"
#include "grid/KalvDBGrids.h"
#include "pf/db/memtable.h"

class TFrmSQLOnGrid : public TKalvDBEditForm {
public:
  explicit TFrmSQLOnGrid(pf::rtl::Component* AOwner);
  ~TFrmSQLOnGrid() override;
  std::string className() const override { return "TFrmSQLOnGrid"; }

  TKalvTitleBar* KalvTitleBar1 = nullptr;
  pf::ui::Panel* PTitlu = nullptr;
  pf::ui::Panel* pnl2 = nullptr;
  kvz::TKalvGlassButton* BClose = nullptr;
  kvz::TKalvDBGlassButton* BPrint = nullptr;
  pf::ui::Panel* PLeft = nullptr;
  kvz::TKalvStringGrid* GFilter = nullptr;
  kvz::TKalvDBGrid* Grid = nullptr;
  TKalvDBDataSource* DSBaza = nullptr;

  // Runs the action: the rows in Info, the action's message as the title.
  void DoSQL(TKalvDBMasterTable* aMasterTbl, int aActionID);
  // Shows a result made elsewhere (the form owns it from now on).
  void SetInfoTbl(const std::string& aTitlu, pf::db::DataSet* aTbl, int aId, int aIndex, bool NoFilterGrid);
  pf::db::DataSet* Info() const { return FInfo.get(); }
  const std::string& Titlu() const { return FTitlu; }

  void KalvDBEditFormShow(pf::rtl::Component* Sender);
  void KalvDBEditFormResize(pf::rtl::Component* Sender);

private:
  std::unique_ptr<pf::db::DataSet> FInfo;
  std::string FTitlu;
};

// The viewer while ShowSQLOnGrid runs.
extern TFrmSQLOnGrid* g_FrmSQLOnGrid;

// Shows the rows of the action, or tells that there is nothing to show ("Nu sunt date de afisat..").
void ShowSQLOnGrid(TKalvDBMasterTable* aMasterTbl, int aActionID);
