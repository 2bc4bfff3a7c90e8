#pragma once
// The record bar of data-editing forms: a button toolbar bound to a document master table. A click runs the
// table's network operation (edit with a server lock, post, delete, cancel, append, next, previous) with the
// questions about pending changes, the BeforeOperation/AfterOperation events, a busy cursor and the closing of the
// form where the operation ends the document. Between clicks the buttons follow the table's state, the edit
// operations its view allows, the bar's own options and the current record's Anulat and Blocat marks. The default
// toolbar makes its own seven buttons.

#include <functional>
#include <memory>
#include <string>

#include "data/KalvDBDataView.h"
#include "forms/KalvButtons.h"
#include "pf/db/datasource.h"
#include "services/KalvCustomizers.h"

class TKalvDBMasterTable;

namespace kvz {

// The options are the data layer's set (bit 1 << option).
inline constexpr bool HasNavigateOption(TKalvDBNavigateOptions s, TKalvDBNavigateOption o) { return (s >> o) & 1u; }
inline constexpr TKalvDBNavigateOptions kAllNavigateOptions = (1u << noEdit) | (1u << noNavigate) | (1u << noInsert);

enum TKalvDBNavigatorOperation {
  nopCancel, nopDelete, nopAppend, nopEdit, nopPost, nopNext, nopPrev, nopCancelAppend
};
using TKalvDBNavigatorOperationEvent = std::function<void(pf::rtl::Component* Owner, TKalvDBNavigatorOperation op)>;
using TKalvDBNavigatorKeepAlive = std::function<void()>;

// A data link that reports activation, data and editing changes after its own handling.
class TKalvDBParentDataLink : public pf::db::DataLink {
public:
  std::function<void()> FOnActiveChanged, FOnDataSetChanged, FOnEditingChanged;

protected:
  void activeChanged() override;
  void dataSetChanged() override;
  void editingChanged() override;
};

class TKalvDBNavigatorToolbar : public TKalvBtnToolbar, public IKalvCustomized {
public:
  explicit TKalvDBNavigatorToolbar(pf::rtl::Component* AOwner);
  ~TKalvDBNavigatorToolbar() override;
  std::string className() const override { return "TKalvDBNavigatorToolbar"; }

  pf::db::DataSource* DataSource() const { return FDataLink->dataSource(); }
  void SetDataSource(pf::db::DataSource* v) { FDataLink->setDataSource(v); }
  TKalvDBNavigateOptions NavigateOptions() const { return FNavigateOptions; }
  void SetNavigateOptions(TKalvDBNavigateOptions v);
  TKalvDBNavigatorOperationEvent BeforeOperation, AfterOperation;

  void ClickMe(TKalvButtonKind kind) override;
  virtual void RunCustomizers();
  virtual void DoOperation(TKalvDBNavigatorOperation op);
  void ForceCancel();
  // The two layouts: browse (Close, Edit, Add and the arrows) and edit (Save, Cancel, Add and the arrows).
  void Edit();
  void View();
  void CloseForm();
  void BlockViewControls();
  void UpdateViewIF_MultiDocument(bool isNewRecord);
  void UpdateButtons();

  // IKalvCustomized
  TKalvCustomizer* GetCustomizer(int Index) const override;
  void AddCustomizer(TKalvCustomizer* C) override;
  void RemoveCustomizer(TKalvCustomizer* C) override;
  void RemoveAll(bool FreeOnRemove) override;
  int CustomizerCount() const { return static_cast<int>(FCustomizers.size()); }

  // The bound master table (null without a data set; a data set of another class raises the cast error).
  TKalvDBMasterTable* MasterTable() const;

  bool SkipAfterBeforOp = false;
  bool eMesagerie = false;
  bool CancelAborted = false;
  bool WasCloseForm = false;
  bool FaraAddWiz = false;
  TKalvDBNavigatorKeepAlive KV_ForceKeepAlive;

protected:
  void DataActiveChanged();
  void DataChanged();
  void DataEditingChanged();
  // The edit operations the table's current view allows (empty without a view or props).
  unsigned EditMode() const;
  bool Inserting() const;
  void AutoCloseAdjust(bool AfterActivation);
  void RecordClick(TKalvButtonKind K);

  std::unique_ptr<TKalvDBParentDataLink> FDataLink;
  TKalvDBNavigateOptions FNavigateOptions = kAllNavigateOptions;
  TKalvCustomizers FCustomizers;
};

class TKalvDBDefNavigatorToolbar : public TKalvDBNavigatorToolbar {
public:
  explicit TKalvDBDefNavigatorToolbar(pf::rtl::Component* AOwner);
  std::string className() const override { return "TKalvDBDefNavigatorToolbar"; }

  // The captions and hints of its buttons in the language of the run: they are the texts of the control text
  // module, not of the form's store.
  void TranslateTexts();
  TKalvGlassButton* BtnSave() const { return FBtnSave; }
  TKalvGlassButton* BtnEdit() const { return FBtnEdit; }
  TKalvGlassButton* BtnIesire() const { return FBtnIesire; }
  TKalvGlassButton* BtnRenunt() const { return FBtnRenunt; }
  TKalvGlassButton* BtnPrev() const { return FBtnPrev; }
  TKalvGlassButton* BtnAdd() const { return FBtnAdd; }
  TKalvGlassButton* BtnNext() const { return FBtnNext; }

  void loaded() override;
  void ClickMe(TKalvButtonKind kind) override;
  void RunCustomizers() override;
  void ArrangeButtons();

  bool VisibleInForm = true, HiddenByUser = false, CustomAdded = false;
  pf::rtl::Component* Original = nullptr;

protected:
  void resize() override;

private:
  TKalvGlassButton *FBtnSave = nullptr, *FBtnEdit = nullptr, *FBtnIesire = nullptr, *FBtnRenunt = nullptr,
                   *FBtnPrev = nullptr, *FBtnAdd = nullptr, *FBtnNext = nullptr;
  bool FArranging = false;
};

// The toolbar of a form (any kind), for the edit-form base, the recorder and the designer.
TKalvDBNavigatorToolbar* FindNavigatorToolbar(pf::rtl::Component* Form);
// Registers the two classes with the class registry and wires the toolbar into the edit-form base, the recorder
// and the form family's button hooks.
void InstallNavigatorToolbar();

}  // namespace kvz
