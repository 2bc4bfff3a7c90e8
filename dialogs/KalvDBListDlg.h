#pragma once
// The list dialog filled from a lookup data source at every execution: each record becomes an item that carries
// the record's integer key (Cod) and shows its display text. The data grid's dialog-style lookup columns use it.

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/KalvListDlg.h"
#include "pf/db/datasource.h"

namespace kvz {

class TKalvDBListDlgItem : public TKalvListDlgItem {
public:
  std::int64_t Cod = 0;
};

// Tells its owner when the lookup data set opens or closes.
class TKalvDBLookupDataLink : public pf::db::DataLink {
public:
  pf::rtl::NotifyEvent FOnActiveChanged;

protected:
  void activeChanged() override;
};

class TKalvDBListDlg : public TKalvListDlg {
public:
  explicit TKalvDBListDlg(pf::rtl::Component* AOwner);
  ~TKalvDBListDlg() override;
  std::string className() const override { return "TKalvDBListDlg"; }

  const std::string& LookupField() const { return FLookupField; }
  void SetLookupField(const std::string& v) { FLookupField = v; }
  const std::string& LookupDisplay() const { return FLookupDisplay; }
  void SetLookupDisplay(const std::string& v) { FLookupDisplay = v; }
  pf::db::DataSource* LookupSource() const { return FLookupSource; }
  void SetLookupSource(pf::db::DataSource* v);

  int Execute(pf::ui::WinControl* AControl, int aWidth = 0, int aDefaultRowHeight = 0) override;
  int ExecutePoint(pf::rtl::Point APoint) override;
  // The chosen item's key (after an Execute that answered Index).
  std::int64_t CodOf(int Index) const;
  // Refills the items from the lookup source (what every execution does first).
  void FillFromLookup();

private:
  void DataSetActiveChanged(pf::rtl::Component* Sender);
  std::string FLookupField, FLookupDisplay;
  pf::db::DataSource* FLookupSource = nullptr;
  std::unique_ptr<TKalvDBLookupDataLink> FDataSetState;
};

// Installs the lookup list dialog into the data grid's dialog-style lookup columns.
void InstallLookupListDialog();

}  // namespace kvz
