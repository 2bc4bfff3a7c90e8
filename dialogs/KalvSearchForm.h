#pragma once
// The standard list form: the records of a view in a search grid under a filter row, always shown modally. The
// user filters (in memory, or on the server for SQL-filtered views), chooses a record (Enter, double click), opens
// it in the view's edit form, adds and deletes records, opens the view's information area, and for a
// multi-document view keeps up to eight documents open through the toolbar of document buttons. Its size, grid
// layout, information height and options are restored at show and saved at close.

#include <cstdint>
#include <string>

#include "dialogs/KalvDBSearchBaseForm.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvPanels.h"
#include "forms/KalvTitle.h"
#include "grid/KalvDBSearchGrid.h"
#include "pf/ui/calendars.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/menus.h"
#include "pf/ui/richedit.h"
#include "pf/ui/stdctrls.h"

class TKalvSForm : public TKalvDBSearchBaseForm {
public:
  // Builds the form from its description (the data views make it by class name).
  explicit TKalvSForm(pf::rtl::Component* AOwner);
  ~TKalvSForm() override;
  std::string className() const override { return "TKalvSForm"; }

  // --- base operations
  void BlockControls() override;
  void MultiCaption() override;
  void DisableButtons() override {}
  void EnableButtons() override;
  void SetEditPos() override;
  int ShowForm(pf::rtl::Component* Control, int NewWidth, int NewHeight) override;
  void ReadChild() override;
  void WriteChild() override;
  void HideTitle() override;

  // --- own virtual operations
  virtual void EditMultiDocument(int aHelpContext);
  virtual std::int64_t AddMultiDocument(int aHelpContext);
  virtual void GridKey(char32_t& Key);
  virtual void GridMouseUpHook(pf::ui::MouseButton, pf::ui::ShiftState, int, int) {}
  virtual void BeforeEscHook() {}
  virtual void CloseHook() {}
  virtual void ChooseCurrent();

  void ApplyDesign();
  void SetBaseColors(pf::rtl::Color C) override;
  void DoSkipRaise(bool How) { SkipRaise = How; }
  void GridDeleteRecords();
  void DoFiltru(const std::string& F, const std::string& Col, const std::string& Cond);
  void ShowInfoArea(bool Show);
  void DoOnInfo(bool DetaliatStoc, bool DetaliatRezervari, bool DetaliuPrevizionat, bool AlteSubunitati);
  int GetGestInfoStoc();
  int GetContInfoStoc();

  // --- handlers
  void FormShowHandler();
  void CloseQueryHandler(bool& CanClose);
  void CloseHandler();
  void BEditClick(pf::rtl::Component* Sender);
  void BAdaugClick(pf::rtl::Component* Sender);
  void BDeleteClick(pf::rtl::Component* Sender);
  void BCloseClick(pf::rtl::Component* Sender);
  void B0Click(pf::rtl::Component* Sender);
  void GridDoFiltrare(pf::rtl::Component* Sender, bool& SQLFiltering);
  void GFilterDblClick(pf::rtl::Component* Sender);
  void BFilterClick(pf::rtl::Component* Sender);
  void BSearchClick(pf::rtl::Component* Sender);
  void GridColumnMoved();
  void Selecteazatoate1Click(pf::rtl::Component* Sender);
  void SpeedBClick(pf::rtl::Component* Sender);
  void ViewAfterScroll(pf::db::DataSet* DataSet);
  void ShowInfoTimerTimer(pf::rtl::Component* Sender);
  void BTestViewsClick(pf::rtl::Component* Sender);
  void btnColoaneSuplimentareViewClick(pf::rtl::Component* Sender);
  void BTouchClick(pf::rtl::Component* Sender);

  // --- components
  TKalvTitleMovePanel* PTitle = nullptr;
  TKalvTitleBar* KalvTitleBar1 = nullptr;
  pf::ui::Panel *PSys = nullptr, *PTot = nullptr, *PFilter = nullptr, *PSpeedBtn = nullptr, *PScanare = nullptr,
                *PFindText = nullptr, *PGrid = nullptr, *PInfo = nullptr, *PTopInfo = nullptr, *PDate = nullptr,
                *Toolbar = nullptr, *PDocs = nullptr, *Panel3 = nullptr, *Panel6 = nullptr;
  kvz::TKalvGlassButton *BarhivaDoc = nullptr, *BPU = nullptr, *BObj = nullptr, *EkivB = nullptr, *SpeedB = nullptr,
                        *BAdaug = nullptr, *BEdit = nullptr, *BClose = nullptr, *BTestViews = nullptr,
                        *btnColoaneSuplimentareView = nullptr, *BTouchScreen = nullptr, *BSelectAll = nullptr,
                        *BFindText = nullptr, *BFindTextNext = nullptr, *BSearch = nullptr, *BFilter = nullptr,
                        *BAdaug1 = nullptr, *BEdit1 = nullptr, *BDelete = nullptr, *BClose1 = nullptr,
                        *BPromise = nullptr, *BNesosite = nullptr, *bInfoProd = nullptr;
  kvz::TKalvTouchButton* BSpecial1 = nullptr;
  kvz::TKalvActiveLabel* LAll = nullptr;
  kvz::TKalvActiveCheckBox *CScanare = nullptr, *CDoarGestiunea = nullptr, *CDoarContul = nullptr,
                           *DetaliatStoc = nullptr, *DetaliatRezervari = nullptr, *AlteSubunitati = nullptr,
                           *DetaliuPrevizionat = nullptr;
  kvz::TKalvActiveCombo *CmbDoarGestiunea = nullptr, *CmbDoarContul = nullptr;
  kvz::TKalvStringGrid* GFilter = nullptr;
  kvz::TKalvDBSearchGrid* Grid = nullptr;
  pf::ui::DateTimePicker* XD = nullptr;
  pf::ui::RichEdit* InfoText = nullptr;
  pf::ui::Splitter* Splitter = nullptr;
  pf::ui::PopupMenu* PopupMenu1 = nullptr;
  pf::ui::MenuItem *Adaug1 = nullptr, *Detalii1 = nullptr, *Cautare1 = nullptr, *Aratacoloane1 = nullptr,
                   *Importconfigurari1 = nullptr, *Resetconfigurari1 = nullptr, *N2 = nullptr,
                   *Selecteazatoate1 = nullptr;
  pf::ui::Timer *ShowInfoTimer = nullptr, *ForceAddRec = nullptr;
  std::array<kvz::TKalvNiceSpeedButton*, 8> DocButtons{};

  // --- fields
  int FocusIndex = 0;
  int OldTop = 0, OldLeft = 0, SaveTop = -1, SaveLeft = -1;
  pf::rtl::NotifyEvent OnSearch;
  bool DropConfig = false;
  bool NeedShowInfo = false;
  pf::rtl::DateTime LastAfterScroll{};
  std::array<pf::ui::Control*, 9> Btn{};
  bool IsEkivView = false;
  bool ForceAddRecord = false;
  bool UseDate = false, UseInfo = false, UseEkiv = false, UseArhivaDoc = false;
  // How many times the information text was asked for (tests read it).
  int InfoRefreshes = 0;

protected:
  void doShow() override;
  void doClose(pf::ui::CloseAction& action) override;
  void keyDown(int& key, pf::ui::ShiftState shift) override;
  void SetUpShownColumns() override;

private:
  void Bind();
  void PlaceByAlignControl();
  void LayoutSystemPanel();
  void UpdateFilterLabel();
  void CallOnInfo(bool DetaliatStoc, bool DetaliatRezervari, bool DetaliuPrevizionat, bool AlteSubunitati);
  bool MultiDocument();
  bool HasRecord();
  // The current row's first column as text ("?" when it cannot be read), with its field's name.
  std::string FirstColumnText(std::string* FieldName = nullptr);
  // Records a button's step after the grid's keys, which name the current row.
  void RecordRowStep(pf::ui::Control* Button, bool CleanEnter);
};

// The on-screen left position of a component of any form (tests).
pf::rtl::Color ListFormLocalFilterColor();
