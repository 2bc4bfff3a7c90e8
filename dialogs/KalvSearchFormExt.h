#pragma once
// The detailed list form: the records of a detailed view under a filter row, with a toolbar to add, open, delete,
// navigate and log records and a title strip with maximize, restore and close. With an align control it opens
// modeless in (or over) the main window and frees itself when closed; without one it opens modally over the whole
// screen width. Its filter row filters in memory or becomes the view's SQL condition; its settings keep its size,
// the view's extra columns and the grid's layout.

#include <cstdint>
#include <string>

#include "dialogs/KalvDBSearchBaseForm.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvPanels.h"
#include "forms/KalvTitle.h"
#include "grid/KalvDBSearchGrid.h"
#include "pf/ui/menus.h"
#include "pf/ui/stdctrls.h"

class TKalvSFormExt : public TKalvDBSearchBaseForm {
public:
  using TBeforeLog = std::function<void(std::int32_t& ColCodunic)>;

  explicit TKalvSFormExt(pf::rtl::Component* AOwner);
  ~TKalvSFormExt() override;
  std::string className() const override { return "TKalvSFormExt"; }

  void BlockControls() override;
  void ReadChild() override;
  void WriteChild() override;
  void MultiCaption() override {}
  void DisableButtons() override;
  void EnableButtons() override;
  void SetEditPos() override;
  void AddCustomizers() override;
  int ShowForm(pf::rtl::Component* Control, int NewWidth, int NewHeight) override;
  void MakeSpecialBtn(int Ind, const std::string& aHint, TClickProc aClickProcedure, bool Menu,
                      TKalvButtonKind BtnKind, int Glyphs) override;
  bool IsDetailedForm() const override { return true; }
  bool DeleteButtonEnabled() override { return BDelete->enabled(); }

  virtual void GridMouseUpHook(pf::ui::MouseButton, pf::ui::ShiftState, int, int) {}
  virtual void CloseTraced();
  virtual void DblClickAt(pf::rtl::Point Point);
  virtual void GridKey(char32_t& Key);

  void ApplyDesign();
  void SetBaseColors(pf::rtl::Color C) override;
  void GridDeleteRecords();
  // Fits the form into its host (the main window's children rectangle, the parent, or the screen).
  void FitIntoHost();
  pf::rtl::Rect HostRect();

  // --- handlers
  void FormShowHandler();
  void RecordChanged();
  void BAdaugClick(pf::rtl::Component* Sender);
  void BEditClick(pf::rtl::Component* Sender);
  void BDeleteClick(pf::rtl::Component* Sender);
  void BMaxClick(pf::rtl::Component* Sender);
  void BMinClick(pf::rtl::Component* Sender);
  void BNavClick(pf::rtl::Component* Sender);
  void BLogClick(pf::rtl::Component* Sender);
  void BSenseTaskClick(pf::rtl::Component* Sender);
  void BSearchClick(pf::rtl::Component* Sender);
  void BFilterClick(pf::rtl::Component* Sender);
  void GFilterDblClick(pf::rtl::Component* Sender);
  void GridDoFiltrare(pf::rtl::Component* Sender, bool& SQLFiltering);
  void GridCreateFiltered(pf::rtl::Component* Sender, const std::string& WhereBuf);
  void btnColoaneSuplimentareViewClick(pf::rtl::Component* Sender);
  // The address the document-service button opens (the key never leaves this call).
  static std::string SenseTaskUrl(std::string& ShownForm);

  // --- components
  pf::ui::Panel *PLeft = nullptr, *KalvPaperPanel1 = nullptr, *Panel2 = nullptr, *Toolbar = nullptr,
                *PFilter = nullptr, *PSpeedBtn = nullptr, *PFindText = nullptr, *PAll = nullptr, *PGrid = nullptr,
                *PTester = nullptr;
  TKalvTitleMovePanel* PTitle = nullptr;
  TKalvTitleBar* TitleBar_ = nullptr;
  kvz::TKalvGlassButton *BMAx = nullptr, *BMin = nullptr, *BClose = nullptr, *BEdit = nullptr, *BAdaug = nullptr,
                        *BLog = nullptr, *BNav = nullptr, *BDelete = nullptr, *BTestViews = nullptr,
                        *btnColoaneSuplimentareView = nullptr, *BSenseTask = nullptr, *BMark = nullptr,
                        *BUnmark = nullptr, *BFindText = nullptr, *BFindTextNext = nullptr, *BTouchScreen = nullptr,
                        *BSearch = nullptr, *BFilter = nullptr;
  kvz::TKalvTouchButton *BSpecial1 = nullptr, *BSpecial2 = nullptr, *BSpecial3 = nullptr;
  kvz::TKalvActiveCheckBox* BQA = nullptr;
  kvz::TKalvActiveLabel* LAll = nullptr;
  kvz::TKalvStringGrid* GFilter = nullptr;
  kvz::TKalvDBSearchGrid* Grid = nullptr;
  pf::ui::PopupMenu* PopupMenu1 = nullptr;
  pf::ui::MenuItem *Adaug1 = nullptr, *Detalii1 = nullptr, *NAvigator1 = nullptr, *Log1 = nullptr,
                   *Cautare1 = nullptr, *Sterg1 = nullptr, *Aratacoloane1 = nullptr, *Importconfigurari1 = nullptr,
                   *Resetconfigurari1 = nullptr, *Iesire1 = nullptr;

  // --- fields
  bool FModalShow = false;
  bool FIsRuntime = true;
  bool DropConfig = false;
  bool ActivatedFlag = false;
  std::string FldZero;
  bool PGTester = false;
  TBeforeLog BeforeLog;
  bool FMaximized = false;
  bool FMinimized = false;

protected:
  void doClose(pf::ui::CloseAction& action) override;
  void wndProc(pf::ui::Message& m) override;
  void keyDown(int& key, pf::ui::ShiftState shift) override;
  void SetUpShownColumns() override;

private:
  void Bind();
  void UpdateFilterLabel();
  void GenerateTestScript();
  void PrepareColumns();
};
