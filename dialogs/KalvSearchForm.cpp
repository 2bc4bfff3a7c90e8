// The standard list form.

#include "dialogs/KalvSearchForm.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataModule.h"
#include "data/KalvDBMultiForms.h"
#include "data/KalvSQLConnection.h"
#include "designer/KalvDBEditForm.h"
#include "mainwindow/KalvWindows.h"
#include "pf/db/field.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvCustomizers.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"
#include "services/KalvMultiLangDlgForms.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"

namespace ui = pf::ui;
namespace db = pf::db;
using pf::rtl::Component;
using kvz::TColor;
using kvz::TDesignObj;
using kvz::LightenColor;
using kvz::DesignObjs;
using pf::rtl::Rect;

namespace {
constexpr TColor kLocalFilterColor = 0xDEF2F8;
constexpr TColor kServerSwitchColor = 0xD0CDB3;
constexpr TColor kDisabledFilterColor = 0xCFCFCF;

template <class T>
void Find(Component* F, T*& To, const char* Name) {
  To = dynamic_cast<T*>(F->findComponent(Name));
  if (!To) throw pf::rtl::EResNotFound(std::string("Resource ") + F->className() + " lacks " + Name);
}


int Scaled(int PPI, int V) { return static_cast<int>(std::lround(PPI * V / 96.0)); }
}  // namespace

TColor ListFormLocalFilterColor() { return kLocalFilterColor; }

TKalvSForm::TKalvSForm(Component* AOwner) : TKalvDBSearchBaseForm(ChooseOwner(AOwner)) {
  RegisterListForms();
  loadDescription(true);
  Bind();
}

TKalvSForm::~TKalvSForm() {
  if (g_CurrentSearchForm == this) g_CurrentSearchForm = nullptr;
  if (Grid && Grid->DataSet()) Grid->DataSet()->afterScroll = nullptr;
}

void TKalvSForm::Bind() {
  Find(this, PTitle, "PTitle");
  Find(this, KalvTitleBar1, "KalvTitleBar1");
  Find(this, PSys, "PSys");
  Find(this, PTot, "PTot");
  Find(this, PFilter, "PFilter");
  Find(this, PSpeedBtn, "PSpeedBtn");
  Find(this, PScanare, "PScanare");
  Find(this, PFindText, "PFindText");
  Find(this, PGrid, "PGrid");
  Find(this, PInfo, "PInfo");
  Find(this, PTopInfo, "PTopInfo");
  Find(this, PDate, "PDate");
  Find(this, Toolbar, "Toolbar");
  Find(this, PDocs, "PDocs");
  Find(this, Panel3, "Panel3");
  Find(this, Panel6, "Panel6");
  Find(this, BarhivaDoc, "BarhivaDoc");
  Find(this, BPU, "BPU");
  Find(this, BObj, "BObj");
  Find(this, EkivB, "EkivB");
  Find(this, SpeedB, "SpeedB");
  Find(this, BAdaug, "BAdaug");
  Find(this, BEdit, "BEdit");
  Find(this, BClose, "BClose");
  Find(this, BTestViews, "BTestViews");
  Find(this, btnColoaneSuplimentareView, "btnColoaneSuplimentareView");
  Find(this, BTouchScreen, "BTouchScreen");
  Find(this, BSelectAll, "BSelectAll");
  Find(this, BFindText, "BFindText");
  Find(this, BFindTextNext, "BFindTextNext");
  Find(this, BSearch, "BSearch");
  Find(this, BFilter, "BFilter");
  Find(this, BAdaug1, "BAdaug1");
  Find(this, BEdit1, "BEdit1");
  Find(this, BDelete, "BDelete");
  Find(this, BClose1, "BClose1");
  Find(this, BPromise, "BPromise");
  Find(this, BNesosite, "BNesosite");
  Find(this, bInfoProd, "bInfoProd");
  Find(this, BSpecial1, "BSpecial1");
  Find(this, LAll, "LAll");
  Find(this, CScanare, "CScanare");
  Find(this, CDoarGestiunea, "CDoarGestiunea");
  Find(this, CDoarContul, "CDoarContul");
  Find(this, DetaliatStoc, "DetaliatStoc");
  Find(this, DetaliatRezervari, "DetaliatRezervari");
  Find(this, AlteSubunitati, "AlteSubunitati");
  Find(this, DetaliuPrevizionat, "DetaliuPrevizionat");
  Find(this, CmbDoarGestiunea, "CmbDoarGestiunea");
  Find(this, CmbDoarContul, "CmbDoarContul");
  Find(this, GFilter, "GFilter");
  Find(this, Grid, "Grid");
  Find(this, XD, "XD");
  Find(this, InfoText, "InfoText");
  Find(this, Splitter, "Splitter");
  Find(this, PopupMenu1, "PopupMenu1");
  Find(this, Adaug1, "Adaug1");
  Find(this, Detalii1, "Detalii1");
  Find(this, Cautare1, "Cautare1");
  Find(this, Aratacoloane1, "Aratacoloane1");
  Find(this, Importconfigurari1, "Importconfigurari1");
  Find(this, Resetconfigurari1, "Resetconfigurari1");
  Find(this, N2, "N2");
  Find(this, Selecteazatoate1, "Selecteazatoate1");
  Find(this, ShowInfoTimer, "ShowInfoTimer");
  Find(this, ForceAddRec, "ForceAddRec");
  for (int i = 0; i < 8; ++i) Find(this, DocButtons[static_cast<std::size_t>(i)], ("B" + std::to_string(i)).c_str());

  // Places and slots by tag, as the description would give them.
  {
    int T = 1;
    for (kvz::TKalvGlassButton* B : {BarhivaDoc, BPU, BObj, EkivB, SpeedB, BAdaug, BEdit, BClose}) B->setTag(T++);
    // the documents' slot manager finds a slot's panel by its tag, and the button on it
    for (int i = 0; i < 8; ++i) {
      DocButtons[static_cast<std::size_t>(i)]->setTag(i);
      if (pf::ui::WinControl* P = DocButtons[static_cast<std::size_t>(i)]->parent()) P->setTag(i);
    }
  }
  Grid->setTag(101);
  FBaseGrid = Grid;
  FBaseFilter = GFilter;
  PrepareFilterRow(GFilter, 20);
  Grid->SetFilterGrid(GFilter);
  LAll->SetIsFormated(true);
  Grid->setReadOnly(true);
  Grid->SetHasRefreshButton(true);
  Grid->SetAutoAppendOnMove(true);
  Grid->SetAllowedOps(kvz::aoInsert | kvz::aoDelete);
  Grid->setPopupMenu(PopupMenu1);
  XD->setFormat("dd.MM.yyyy");
  InfoText->setReadOnly(true);
  setKeyPreview(true);
  setActiveControl(GFilter);
  constraints().setMinWidth(244);
  constraints().setMinHeight(163);
  // Kinds and faces of the buttons; captions show on the system panel's buttons.
  BClose->SetKind(mkXRosu);
  BClose->SetModalResult(ui::mrCancel);
  BClose->setCancel(true);
  BClose1->SetModalResult(ui::mrCancel);
  BEdit->SetKind(mkDetalii);
  BAdaug->SetKind(mkAddMic);
  BFindText->SetKind(mkLupa);
  BFindTextNext->SetKind(mkFindNext);
  BSearch->SetKind(mkSagLeft);
  BFilter->SetKind(mkSagRight);
  btnColoaneSuplimentareView->SetKind(mkCalendar1);
  for (kvz::TKalvGlassButton* B : {BFindText, BFindTextNext, BSearch, BFilter, btnColoaneSuplimentareView})
    B->setCaption("");

  // Creation: the system panel's buttons by their place.
  for (int i = 0; i < PSys->controlCount(); ++i) {
    ui::Control* C = PSys->controls(i);
    const auto T = C->tag();
    if (T >= 1 && T <= 8) {
      Btn[static_cast<std::size_t>(T)] = C;
      C->setTop(2);
      C->setHeight(PSys->height() - 4);
    }
  }
  SaveTop = SaveLeft = -1;
  ApplyDesign();

  // Handlers.
  onShow = [this](Component*) { FormShowHandler(); };
  onActivate = [this](Component*) {
    if (ForceAddRecord) ForceAddRec->setEnabled(true);
  };
  ForceAddRec->onTimer = [this](Component*) {
    ForceAddRecord = false;
    ForceAddRec->setEnabled(false);
    BAdaug1->click();
  };
  onCloseQuery = [this](Component*, bool& CanClose) { CloseQueryHandler(CanClose); };
  onHide = [this](Component*) {
    if (top() != OldTop) SaveTop = top();
    if (left() != OldLeft) SaveLeft = left();
  };
  onResize = [this](Component*) { ExpandGridLater(); };
  BEdit->onClick = BEdit1->onClick = [this](Component* S) { BEditClick(S); };
  BAdaug->onClick = BAdaug1->onClick = [this](Component* S) { BAdaugClick(S); };
  BDelete->onClick = [this](Component* S) { BDeleteClick(S); };
  BClose->onClick = BClose1->onClick = [this](Component* S) { BCloseClick(S); };
  for (kvz::TKalvNiceSpeedButton* B : DocButtons) B->onClick = [this](Component* S) { B0Click(S); };
  Grid->onDblClick = [this](Component*) {
    char32_t K = 13;
    GridKey(K);
  };
  Grid->onKeyPress = [this](Component*, char32_t& K) { GridKey(K); };
  Grid->onMouseUp = [this](Component*, ui::MouseButton B, ui::ShiftState S, int X, int Y) { GridMouseUpHook(B, S, X, Y); };
  Grid->OnDoFiltrare = [this](Component* S, bool& F) { GridDoFiltrare(S, F); };
  // The grid filters its own rows after the form's part is done: the label counts what it kept.
  Grid->OnCreateFiltered = [this](Component*, const std::string&) {
    if (Grid->UseFilter()) UpdateFilterLabel();
  };
  Grid->onColumnMoved = [this](Component*, int, int) { GridColumnMoved(); };
  GFilter->onDblClick = [this](Component* S) { GFilterDblClick(S); };
  PSpeedBtn->onDblClick = LAll->onDblClick = [this](Component* S) { GFilterDblClick(S); };
  BFilter->onClick = [this](Component* S) { BFilterClick(S); };
  BSearch->onClick = [this](Component* S) { BSearchClick(S); };
  Adaug1->onClick = [this](Component*) { BAdaug->click(); };
  Detalii1->onClick = [this](Component*) { BEdit->click(); };
  Cautare1->onClick = [this](Component*) { BSearch->click(); };
  Aratacoloane1->onClick = [this](Component* S) {
    if (!CheckRightDenied("CONFIGVIEW", "@")) Grid->AratacoloaneClick(S);
  };
  Importconfigurari1->onClick = [this](Component* S) { Grid->ImportconfigurariClick(S); };
  Resetconfigurari1->onClick = [this](Component*) {
    DropConfig = true;
    close();
  };
  Selecteazatoate1->onClick = BSelectAll->onClick = [this](Component* S) { Selecteazatoate1Click(S); };
  BFindText->onClick = [this](Component*) { Grid->FindText(); };
  BFindTextNext->onClick = [this](Component*) { Grid->FindNext(); };
  BPU->onClick = [this](Component*) {
    if (CheckRightDenied("ISTORICPRETURI", "@")) return;
    RecordRowStep(BPU, false);
    if (TKalvDBDataViewInfo* I = GetViewInfo()) I->OnShowPretIntrare(_View(), XD->date(), AlteSubunitati->Checked());
  };
  BarhivaDoc->onClick = [this](Component*) {
    RecordRowStep(BarhivaDoc, false);
    if (TKalvDBDataViewInfo* I = GetViewInfo()) I->OnShowArhivaDoc(_View());
  };
  BObj->onClick = [this](Component*) {
    BusyCursor(true);
    struct Back {
      ~Back() { BusyCursor(false); }
    } back;
    RecordRowStep(BObj, false);
    if (Grid->canFocus()) Grid->setFocus();
    if (TKalvDBDataViewInfo* I = GetViewInfo(); I && !Designing()) I->OnObj(_View());
  };
  EkivB->onClick = [this](Component*) {
    RecordRowStep(EkivB, false);
    BusyCursor(true);
    struct Back {
      ~Back() { BusyCursor(false); }
    } back;
    if (Grid->canFocus()) Grid->setFocus();
    if (TKalvDBDataViewInfo* I = GetViewInfo(); I && !Designing()) {
      IsEkivView = true;
      I->OnEkiv(_View());
    }
  };
  CScanare->onClick = [this](Component*) {
    TKalvDBDataViewInfo* I = GetViewInfo();
    GFilter->OnProcessCodBare = CScanare->Checked() && I ? I->OnProcessCodBare : pf::rtl::NotifyEvent{};
  };
  btnColoaneSuplimentareView->onClick = [this](Component* S) { btnColoaneSuplimentareViewClick(S); };
  BTestViews->onClick = [this](Component* S) { BTestViewsClick(S); };
  BTouchScreen->onClick = [this](Component* S) { BTouchClick(S); };
  PDocs->onResize = [this](Component*) {
    int X = 0;
    for (int i = 0; i < PDocs->controlCount(); ++i) {
      PDocs->controls(i)->setBounds(X, 0, PDocs->width() / 8, PDocs->height());
      X += PDocs->width() / 8;
    }
  };
  // Information area.
  SpeedB->onClick = [this](Component* S) { SpeedBClick(S); };
  ShowInfoTimer->onTimer = [this](Component* S) { ShowInfoTimerTimer(S); };
  XD->onChange = [this](Component*) {
    DoOnInfo(DetaliatStoc->Checked(), DetaliatRezervari->Checked(), DetaliuPrevizionat->Checked(),
             AlteSubunitati->Checked());
  };
  auto Changing = [this](kvz::TKalvActiveCheckBox* Box) {
    Box->OnChanging = [this, Box](Component*, ui::CheckBoxState, ui::CheckBoxState New, bool&) {
      const bool N = New == ui::cbChecked;
      DoOnInfo(Box == DetaliatStoc ? N : DetaliatStoc->Checked(), Box == DetaliatRezervari ? N : DetaliatRezervari->Checked(),
               Box == DetaliuPrevizionat ? N : DetaliuPrevizionat->Checked(),
               Box == AlteSubunitati ? N : AlteSubunitati->Checked());
    };
  };
  for (kvz::TKalvActiveCheckBox* B : {DetaliatStoc, DetaliatRezervari, DetaliuPrevizionat, AlteSubunitati}) Changing(B);
  CDoarGestiunea->onClick = [this](Component*) {
    CmbDoarGestiunea->setVisible(CDoarGestiunea->Checked());
    DoOnInfo(DetaliatStoc->Checked(), DetaliatRezervari->Checked(), DetaliuPrevizionat->Checked(), AlteSubunitati->Checked());
  };
  CDoarContul->onClick = [this](Component*) {
    CmbDoarContul->setVisible(CDoarContul->Checked());
    DoOnInfo(DetaliatStoc->Checked(), DetaliatRezervari->Checked(), DetaliuPrevizionat->Checked(), AlteSubunitati->Checked());
  };
  for (kvz::TKalvActiveCombo* C : {CmbDoarGestiunea, CmbDoarContul}) {
    C->onChange = [this](Component*) {
      DoOnInfo(DetaliatStoc->Checked(), DetaliatRezervari->Checked(), DetaliuPrevizionat->Checked(),
               AlteSubunitati->Checked());
    };
    C->onKeyPress = [](Component*, char32_t& K) { K = 0; };
  }
  BPromise->onClick = [this](Component*) {
    if (TKalvDBDataViewInfo* I = GetViewInfo())
      I->OnShowInfoPromise(_View(), DetaliuPrevizionat->Checked() ? XD->date() : pf::rtl::DateTime{}, AlteSubunitati->Checked());
  };
  BNesosite->onClick = [this](Component*) {
    if (TKalvDBDataViewInfo* I = GetViewInfo())
      I->OnShowInfoNesosite(_View(), DetaliuPrevizionat->Checked() ? XD->date() : pf::rtl::DateTime{}, AlteSubunitati->Checked());
  };
  bInfoProd->onClick = [this](Component*) {
    if (TKalvDBDataViewInfo* I = GetViewInfo()) I->OnShowInfoProd(_View());
  };
  Splitter->onMoved = [this](Component*) {
    if (TKalvDBDataViewInfo* I = GetViewInfo()) I->OnResizeInfo(PInfo);
  };
}

// --- colours

void TKalvSForm::ApplyDesign() { ApplyListDesign(KalvTitleBar1); }

void TKalvSForm::SetBaseColors(TColor C) {
  setColor(C);
  PTitle->setColor(C);
  PSys->setColor(C);
  const TColor Light = LightenColor(C, 40);
  PSpeedBtn->setColor(Light);
  PFindText->setColor(Light);
  FilterColor = LightenColor(Light, 20);
  GFilter->setColor(FilterColor);
  PFilter->setColor(FilterColor);
  PDate->setColor(FilterColor);
  KalvTitleBar1->SetStartColor(C);
  KalvTitleBar1->SetEndColor(C);
}

void TKalvSForm::HideTitle() { PTitle->setVisible(false); }

void TKalvSForm::MultiCaption() { LAll->setCaption(KalvTitleBar1->caption()); }

void TKalvSForm::BlockControls() {
  for (ui::Control* C : std::initializer_list<ui::Control*>{PFilter, BEdit, BAdaug, SpeedB, EkivB, BObj, BPU,
                                                            BarhivaDoc, PGrid, PDocs, BEdit1, BAdaug1, BDelete, Panel3,
                                                            Panel6})
    C->setVisible(false);
  if (auto* S = findComponent("SiglaBlack100L"); auto* I = dynamic_cast<ui::Control*>(S)) I->setVisible(false);
}

bool TKalvSForm::MultiDocument() {
  TKalvDBDataViewInfo* I = GetViewInfo();
  return I && !I->SingleDocument;
}

bool TKalvSForm::HasRecord() {
  db::DataSet* V = _View();
  return V && V->active() && !V->isEmpty();
}

// --- show

int TKalvSForm::ShowForm(Component* Control, int NewWidth, int NewHeight) {
  const int PPI = pixelsPerInch();
  NewWidth = Scaled(PPI, NewWidth);
  NewHeight = Scaled(PPI, NewHeight);
  g_CurrentSearchForm = this;
  AttachCustomizers(this, typeid(TKalvSForm));
  AlignControl = Control;
  if (NewWidth > 0) setWidth(NewWidth);
  if (NewHeight > 0) setHeight(NewHeight);
  g_PrevSearchGrid = g_LastSearchGrid;
  g_LastSearchGrid = Grid;
  return static_cast<int>(showModal());
}

void TKalvSForm::doShow() { TKalvDBSearchBaseForm::doShow(); }

void TKalvSForm::FormShowHandler() {
  TKalvDBDataViewInfo* Info = GetViewInfo();
  const int PPI = pixelsPerInch();
  const bool UseDateV = Info && Info->UseDate;
  PDate->setVisible(UseDateV);
  XD->setMinDate(pf::rtl::date());
  XD->setDate(pf::rtl::date());
  PTopInfo->setHeight(UseDateV ? Scaled(PPI, 28) : Scaled(PPI, 7));
  SpeedB->setVisible(Info && Info->UseInfo);
  EkivB->setVisible(Info && Info->UseEkiv);
  BObj->setVisible(Info && Info->UseObj);
  PFilter->setHeight(PSpeedBtn->height() + (PPI == 96 ? 18 : 20));
  Grid->SyncFilterIndicator();
  BFilter->setWidth(BSearch->width());
  GFilter->setEnabled(true);
  const bool Sql = Info && Info->SQLFiltered();
  Grid->SetUseFilter(!Sql);
  BFilter->setVisible(Sql);
  if (Sql) {
    BFilter->setBounds(0, GFilter->top(), BSearch->width(), GFilter->height());
    BFilter->bringToFront();
  }
  Grid->ClearFilterCells(0);
  if (!g_AutoDisconnected && GFilter->canFocus()) GFilter->setFocus();
  GFilter->setEditorMode(true);
  if (Grid->UseFilter()) {
    SetFilterRowColor(kLocalFilterColor);
    LAll->setCaption(MlT(&TMLCtrl32::mlToateInregistrarileDisponibilePeServer, "Toate inregistrarile disponibile pe SERVER"));
    if (!g_AutoDisconnected && Grid->canFocus()) Grid->setFocus();
  } else {
    SetFilterRowColor(FilterColor);
  }
  if (KalvTitleBar1 && PTitle->visible()) KalvTitleBar1->setVisible(true);
  if (Info) {
    Info->PersistanceEnabled = !Designing() && !g_TestMode;
    Grid->BeforeRefreshView = Info->BeforeRefreshView;
    if (Info->PersistanceEnabled) {
      SaveName = (Info->owner() ? Info->owner()->name() : std::string()) + "_" + Info->name();
      if (Info->IsCustomForm()) SaveName += "_" + CurrentCompanyShortName();
      Grid->SaveName = SaveName;
      Info->SaveName = SaveName;
      Info->LoadSQLConfig();
      TKalvPersistenceConfig::SetPersistencePath(SettingsPath());
      struct Release {
        ~Release() { TKalvPersistenceConfig::ReleaseReader(); }
      } release;
      ReadObj(TKalvPersistenceConfig::GetReader());
    } else {
      EnableButtons();
    }
  }
  if (db::DataSet* D = Grid->DataSet()) D->afterScroll = [this](db::DataSet* S) { ViewAfterScroll(S); };
  Grid->OnDeleteSelected = [this] { GridDeleteRecords(); };
  if (Info && Info->ForteazaToate) {
    if (HasRecord()) {
      if (Grid->canFocus()) Grid->setFocus();
    } else {
      GFilterDblClick(GFilter);
    }
  }
  const bool SelAll = Info && Info->UseSelectAll;
  N2->setVisible(SelAll);
  Selecteazatoate1->setVisible(SelAll);
  BSelectAll->setVisible(SelAll);
  BPU->setVisible(Info && static_cast<bool>(Info->OnShowPretIntrare));
  BarhivaDoc->setVisible(Info && static_cast<bool>(Info->OnShowArhivaDoc));
  SetUpShownColumns();
  if (HasRecord()) {
    if (Grid->canFocus()) Grid->setFocus();
  } else if (GFilter->canFocus()) {
    GFilter->setFocus();
  }
  if (SaveTop != -1 && SaveLeft != -1) {
    setTop(SaveTop);
    setLeft(SaveLeft);
  }
  OldTop = top();
  OldLeft = left();
  if (kvz::TKalvDBColumn* S = Grid->SortedColumn()) {
    const auto Way = S->SortedWay();
    S->SetSortedWay(0);
    S->SetSortedWay(Way);
  }
  PlaceByAlignControl();
  if (g_TouchMode) {
    FocusIndex = Grid->focused() ? 0 : 1;
    ui::application().queue([this] { BTouchClick(BTouchScreen); });
  }
  EnableButtons();
  if (Info) {
    if (!HasEditOp(Info->EditMode, eoAdd)) AddDeniedTraceLine("Add:", "denied");
    if (!HasEditOp(Info->EditMode, eoView)) AddDeniedTraceLine("View:", "denied");
    if (!HasEditOp(Info->EditMode, eoEdit)) AddDeniedTraceLine("Edit:", "denied");
  }
  GFilter->setEditorMode(true);
  BTestViews->setVisible(g_ViewsTestOn);
  PScanare->setVisible(Info && Info->ScanareCodBare);
  if (Info && !Info->SingleDocument && !MultiFormsObj) {
    MultiFormsObj = std::make_unique<TMultiFormsObj>(Info->Module(), this);
    MultiFormsObj->PBtn = PDocs;
  }
  if (Info && !Info->SingleDocument) {
    PTitle->setVisible(false);
    setBorderStyle(ui::bsNone);
    setColor(pf::rtl::clBlack);
    LAll->SetIsBold(true);
    PFindText->setVisible(false);
    if (const TDesignObj* D = ListFormDesign(0)) {
      PSpeedBtn->setColor(D->StartTabInactivColor);
      PFilter->setColor(D->BaraColor);
      Grid->setColor(D->StartBkColor);
    }
    SetFilterRowColor(PFilter->color());
    if (ui::Form* M = ui::application().mainForm(); M && M != this)
      setBounds(M->left() - 3, M->top() - 3, M->width() + 6, M->height() + 3);
    PDocs->onResize(PDocs);
  }
  if (Info && !Info->SuplimFilter.empty()) SetCaption(GetCaption() + " (" + Info->SuplimFilter + ")");
  if (g_AutoDisconnected) BlockControls();
}

void TKalvSForm::PlaceByAlignControl() {
  Component* A = AlignControl;
  if (reinterpret_cast<std::intptr_t>(A) == 1) return;
  auto* C = dynamic_cast<ui::Control*>(A);
  const int SW = ui::screen().width(), SH = ui::screen().height();
  if (C && View()) {
    const pf::rtl::Point P = C->parent() ? C->parent()->clientToScreen({C->left(), C->top()}) : pf::rtl::Point{C->left(), C->top()};
    const Rect Ctrl = Rect::fromBounds(P.x, P.y, C->width(), C->height());
    setBoundsRect(kvz::listform::PlaceUnderControl(boundsRect(), Ctrl, SW, SH, pixelsPerInch()));
  } else if (!C && !FixedPosition) {
    setTop((SH - height()) / 2);
    setLeft((SW - width()) / 2);
  }
}

void TKalvSForm::EnableButtons() {
  TKalvDBDataViewInfo* Info = GetViewInfo();
  if (!g_AutoDisconnected) RunCustomizers();
  const TKalvDBEditMode M = Info ? Info->EditMode : 0;
  const bool Rec = HasRecord();
  BDelete->setEnabled(HasEditOp(M, eoDelete) && Rec);
  const bool Add = HasEditOp(M, eoAdd);
  BAdaug->setVisible(Add);
  BAdaug->setTag(Add ? 0 : 1);
  Adaug1->setEnabled(Add);
  const bool Det = HasEditOp(M, eoView) && Rec;
  BEdit->setVisible(Det);
  BEdit->setTag(Det ? 0 : 1);
  Detalii1->setEnabled(Det);
  if (!MultiDocument()) {
    Toolbar->setVisible(false);
  } else {
    Toolbar->setVisible(true);
    BEdit1->setEnabled(Det);
    BAdaug1->setEnabled(Add && !(Info && Info->StopAccesAlteLuni));
    BEdit->setVisible(false);
    BAdaug->setVisible(false);
  }
  // BDelete records its step with the row's keys, as the others do; its own click line would come twice
  for (kvz::TKalvGlassButton* B : {BEdit, BAdaug, SpeedB, EkivB, BObj, BPU, BarhivaDoc, BDelete}) B->FaraAddWiz = true;
  btnColoaneSuplimentareView->setVisible(Info && Info->AreColoaneSuplimentare &&
                                         CheckRightBits("COLSUPLIMVIEW", "@", 1));
  LayoutSystemPanel();
}

void TKalvSForm::LayoutSystemPanel() {
  PSys->setVisible(false);
  int X = 2;
  for (std::size_t i = 1; i <= 8; ++i)
    if (ui::Control* C = Btn[i]; C && C->visible()) {
      C->setLeft(X);
      X += C->width() + 2;
    }
  PSys->setWidth(X);
  PSys->setVisible(true);
}

void TKalvSForm::SetEditPos() {
  if (!EditForm()) return;
  const pf::rtl::Point P = kvz::listform::CentredEditPos(ui::screen().width(), ui::screen().height(),
                                                         EditForm()->width(), EditForm()->height());
  EditForm()->setLeft(P.x);
  EditForm()->setTop(P.y);
}

// --- settings

void TKalvSForm::ReadChild() {
  struct Enable {
    TKalvSForm* F;
    ~Enable() { F->EnableButtons(); }
  } enable{this};
  if (g_TestMode) return;
  TKalvDBSearchBaseForm::ReadChild();
  TKalvDBDataViewInfo* Info = GetViewInfo();
  if (g_TranslationOn && !Designing()) {
    if (IKalvReader* R = OpenTranslationReader(name())) {
      (void)R;
      for (int i = 0; i < componentCount(); ++i) SolveTraducere(components(i));
      ReleaseTranslationReader();
    }
    GetTrad();
  }
  if (Info) {
    Info->OnAddConfigColumns(Grid);
    const auto Extra = kvz::listform::ParseExtraColumns(Info->SuplimCols, Info->SuplimColsDisplay);
    // formatted by the field's type as the base formats the view's own columns at show
    kvz::listform::AddExtraColumns(*Grid, Extra, [](kvz::TKalvDBColumn& C) {
      if (db::Field* F = C.field()) kvz::listform::FormatColumnByType(C, *F);
    });
  }
  Grid->ReadChildObj("View", CurrentReader);
  const int H = LoadInt("InfoHeight", 100);
  if (H > 0) PInfo->setHeight(std::min(H, PTot->height() - PFilter->height() - 100));
  DetaliatStoc->SetChecked(LoadBool("DetaliatStoc", DetaliatStoc->Checked()));
  DetaliatRezervari->SetChecked(LoadBool("DetaliatRezervari", DetaliatRezervari->Checked()));
  DetaliuPrevizionat->SetChecked(LoadBool("DetaliuPrevizionat", DetaliuPrevizionat->Checked()));
  AlteSubunitati->SetChecked(LoadBool("AlteSubunitati", AlteSubunitati->Checked()));
  const bool G = LoadBool("DoarGestiunea", CDoarGestiunea->Checked());
  CDoarGestiunea->SetChecked(G);
  CmbDoarGestiunea->setVisible(G);
  const bool K = LoadBool("DoarContul", CDoarContul->Checked());
  CDoarContul->SetChecked(K);
  CmbDoarContul->setVisible(K);
}

void TKalvSForm::WriteChild() {
  if (g_TestMode) return;
  TKalvDBSearchBaseForm::WriteChild();
  Grid->WriteChildObj("View", CurrentWriter);
  SaveInt("InfoHeight", PInfo->height());
  SaveBool("DetaliatStoc", DetaliatStoc->Checked());
  SaveBool("DetaliatRezervari", DetaliatRezervari->Checked());
  SaveBool("DetaliuPrevizionat", DetaliuPrevizionat->Checked());
  SaveBool("AlteSubunitati", AlteSubunitati->Checked());
  SaveBool("DoarGestiunea", CDoarGestiunea->Checked());
  SaveBool("DoarContul", CDoarContul->Checked());
}

// --- details, add, delete, choose

void TKalvSForm::BEditClick(Component*) {
  if (BEdit->tag() == 1) return;
  GFilter->setPopupMenu(nullptr);
  RecordRowStep(BEdit, true);
  if (MultiDocument()) {
    EditMultiDocument(helpContext());
    return;
  }
  setPopupMenu(nullptr);
  struct Back {
    TKalvSForm* F;
    ~Back() { F->setPopupMenu(F->PopupMenu1); }
  } back{this};
  EditCurrentRecord(helpContext());
  if (Grid->visible() && !g_AutoDisconnected && Grid->canFocus()) Grid->setFocus();
  if (g_TestMode) ShowKalvMessage(MlT(&TMLCtrl32::mlGata, "Gata!"), "", mtInformation, mbOKOnly, mbOK);
}

void TKalvSForm::BAdaugClick(Component*) {
  Grid->SetLastSearchText(Grid->kvz::TKalvDBSearchGrid::SearchText());
  if (BAdaug->tag() == 1 && !MultiDocument()) return;
  GFilter->setPopupMenu(nullptr);
  RecordRowStep(BAdaug, false);
  if (MultiDocument()) {
    AddMultiDocument(helpContext());
    return;
  }
  std::int64_t Code = 0;
  {
    struct Back {
      TKalvSForm* F;
      ~Back() { F->setPopupMenu(F->PopupMenu1); }
    } back{this};
    Code = AddRecordInEditForm(helpContext());
    EnableButtons();
  }
  if (Grid->visible() && !g_AutoDisconnected && Grid->canFocus()) Grid->setFocus();
  if (Code > 0) ChooseCurrent();
  if (g_TestMode) ShowKalvMessage(MlT(&TMLCtrl32::mlGata, "Gata!"), "", mtInformation, mbOKOnly, mbOK);
}

void TKalvSForm::BDeleteClick(Component*) {
  if (MultiFormsObj && MultiFormsObj->ItemsCount() > 0) {
    ShowKalvMessage("Inchide documentele...", "", mtError, mbOKOnly, mbOK);
    return;
  }
  RecordRowStep(BDelete, false);
  Grid->DeleteSelectedRecords();
  if (g_TestMode) ShowKalvMessage(MlT(&TMLCtrl32::mlGata, "Gata!"), "", mtInformation, mbOKOnly, mbOK);
}

void TKalvSForm::GridDeleteRecords() {
  bool Deleted = false;
  GridDeleteCurrentRecord(Deleted);
}


void TKalvSForm::GridKey(char32_t& Key) {
  if (Key != 13) return;
  g_ChooseWithInfo = PInfo->visible();
  struct Clear {
    ~Clear() { g_ChooseWithInfo = false; }
  } clear;
  ChooseCurrent();
}

std::string TKalvSForm::FirstColumnText(std::string* FieldName) {
  try {
    if (Grid->Columns().count() > 0 && Grid->Column(0)->field()) {
      if (FieldName) *FieldName = Grid->Column(0)->fieldName();
      return Grid->Column(0)->field()->asString();
    }
  } catch (...) {
  }
  return "?";
}

void TKalvSForm::RecordRowStep(ui::Control* Button, bool CleanEnter) {
  if (!g_RecorderLines) return;
  // a replayed script finds the row by its code before it presses the button
  Grid->KeysBuffer = FirstColumnText();
  Record(Button, CleanEnter);
}

void TKalvSForm::ChooseCurrent() {
  if (Designing()) return;
  // An empty list has no record to hand back: OK would return an empty one.
  if (db::DataSet* D = Grid->DataSet(); !D || D->isEmpty()) return;
  TKalvDBDataViewProps* P = View();
  TKalvDBDataViewInfo* Info = GetViewInfo();
  bool CanChoose = true;
  if (g_RecorderLines) {
    Grid->KeysBuffer = FirstColumnText() + "[Enter]";
    Grid->AddWiz();
  }
  char32_t Key = 13;
  if (P) P->OnChoose(Key, _View(), CanChoose);
  Grid->kvz::TKalvDBSearchGrid::SetSearchText(std::string());
  if (CanChoose) {
    if (P) P->AfterChoose(Info, _View());
    if (!(P && P->MultiSelect())) {
      if (Info && (Info->EditOnDblClick || !Info->SingleDocument)) {
        if (Info->SingleDocument) EditCurrentRecord(helpContext());
        else EditMultiDocument(helpContext());
      } else {
        std::string Field;
        const std::string Text = FirstColumnText(&Field);
        TraceCronoStart("@ales:" + Field + ":" + Text);
        setModalResult(ui::mrOk);
      }
    }
  } else if (g_TouchMode) {
    // a refused choice leaves the user on the grid with the touch pad, as after showing
    FocusIndex = 0;
    BTouchClick(BTouchScreen);
  }
  if (Grid->UseFilter()) Grid->ClearFilterCells(0);
}

void TKalvSForm::EditMultiDocument(int) {
  if (!On_EDIT_MULTI || !MultiFormsObj || MultiFormsObj->TooManyForms()) return;
  BEdit1->setEnabled(false);
  BusyCursor(true);
  struct Back {
    TKalvSForm* F;
    ~Back() {
      BusyCursor(false);
      F->BEdit1->setEnabled(true);
    }
  } back{this};
  std::int64_t Code = 0;
  if (FTable) {
    FTable->SetCurrentView(View());
    if (!FTable->active()) FTable->open();
    if (FTable->fieldCount() > 0) Code = FTable->fields(0)->asLargeInt();
    FTable->close();
  }
  if (Code == 0) return;
  TKalvDBDataViewInfo* Info = GetViewInfo();
  std::int64_t Type = Info && Info->owner() ? Info->owner()->tag() : 0;
  if (Info && Info->owner() && (Info->owner()->name() == "EmulareDB" || Info->owner()->name() == "VPosDB")) Type = 64;
  On_EDIT_MULTI(MultiFormsObj.get(), Code, Type);
}

std::int64_t TKalvSForm::AddMultiDocument(int) {
  if (!On_EDIT_MULTI || !MultiFormsObj || MultiFormsObj->TooManyForms()) return 0;
  BAdaug1->setEnabled(false);
  struct Back {
    TKalvSForm* F;
    ~Back() { F->BAdaug1->setEnabled(true); }
  } back{this};
  std::int64_t Code = 0;
  On_EDIT_MULTI(MultiFormsObj.get(), Code, 0);
  return Code;
}

void TKalvSForm::B0Click(Component* Sender) {
  if (!MultiFormsObj || MultiFormsObj->SkipDownEvent) return;
  MultiFormsObj->ReleaseCurrent();
  const auto T = Sender->tag();
  if (T < MultiFormsObj->ItemsCount())
    if (TMultiFormsItem* I = MultiFormsObj->Items[static_cast<std::size_t>(T)]) MultiFormsObj->SelectItem(I, true);
}

// --- select all

namespace {

// Whether the current record has a key a choice can hand on: a number key above 0, any other key not null or empty.
bool HoldsKey(const db::Field& Key) {
  if (Key.isNull()) return false;
  switch (Key.storage()) {
    case db::Storage::Int:
    case db::Storage::Float:
    case db::Storage::Decimal: return Key.asBCD() > pf::rtl::Decimal();
    default: return !Key.asString().empty();
  }
}

}  // namespace

void TKalvSForm::Selecteazatoate1Click(Component*) {
  db::DataSet* D = Grid->DataSet();
  if (!D) return;
  int Count = Grid->MultiSelectCount();
  if (Count == 0) Count = D->recordCount();
  if (ShowKalvMessage(MlT(&TMLCtrl32::mlAlegiAutomatToateInregistrarile, "Alegi automat toate inregistrarile ?"),
                      "Inregistrari: " + std::to_string(Count), mtWarning, mbYesNo, mbYes) != ui::mrYes)
    return;
  if (D->recordCount() > 100 &&
      ShowKalvMessage(pf::rtl::format(MlT(&TMLCtrl32::mlSuntSInregistrariSigurAiNevoieDeToate,
                                         "Sunt %s inregistrari. Sigur ai nevoie de toate ?"),
                                      std::to_string(D->recordCount())),
                      "Inregistrari: " + std::to_string(Count), mtWarning, mbYesNo, mbYes, -1) != ui::mrYes)
    return;
  TKalvDBDataViewInfo* Info = GetViewInfo();
  if (Info) Info->InSelectAll = true;
  g_StopSelectAll = false;
  g_SelectAllRunning = true;
  BusyCursor(true);
  struct Final {
    TKalvSForm* F;
    TKalvDBDataViewInfo* I;
    ~Final() {
      g_SelectAllRunning = false;
      F->Grid->ClearSelection();
      if (I) I->InSelectAll = false;
      BusyCursor(false);
      if (!g_StopSelectAll) F->setModalResult(ui::mrCancel);
    }
  } final{this, Info};
  D->disableControls();
  struct Enable {
    db::DataSet* D;
    ~Enable() { D->enableControls(); }
  } enable{D};
  const kvz::TKalvMarkedKeys* Marked = Grid->MultiSelectColl();
  const int KeyField = Grid->MultiSelectField();
  if (KeyField < 0 || !Marked || Marked->Empty() || KeyField >= D->fieldCount()) {
    for (D->first(); !D->eof() && !g_StopSelectAll; D->next())
      if (D->fieldCount() > 0 && HoldsKey(*D->fields(0))) ChooseCurrent();
    return;
  }
  // One walk finds every marked row; they are then chosen in the order the user marked them.
  const std::vector<std::int64_t> Keys = Marked->Keys();
  std::unordered_map<std::int64_t, db::Bookmark> Rows;
  Rows.reserve(Keys.size());
  for (std::int64_t K : Keys) Rows.emplace(K, db::Bookmark{});
  for (D->first(); !D->eof(); D->next()) {
    auto It = Rows.find(D->fields(KeyField)->asLargeInt());
    if (It != Rows.end() && It->second.empty()) It->second = D->getBookmark();
  }
  for (std::int64_t K : Keys) {
    if (g_StopSelectAll) break;
    const db::Bookmark& B = Rows[K];
    if (B.empty() || !D->bookmarkValid(B)) continue;
    D->gotoBookmark(B);
    ChooseCurrent();
  }
}

// --- filtering

void TKalvSForm::UpdateFilterLabel() {
  db::DataSet* D = Grid->DataSet();
  LAll->setCaption(kvz::listform::FilterCountCaption(D ? D->recordCount() : 0) + Grid->FilterCaption);
}

void TKalvSForm::SetUpShownColumns() {
  for (int i = 0; i < Grid->Columns().count(); ++i) {
    kvz::TKalvDBColumn* C = Grid->Column(i);
    C->DynamicWidth = true;
    C->SetTitluLeft(1);
    C->setAlignment(C->DataType == 1 ? ui::taRightJustify : C->DataType == 3 ? ui::taCenter : ui::taLeftJustify);
  }
  Grid->ExpandToGridWidth();
  kvz::listform::FitColumnsToTitles(*Grid);
  Grid->ResizeFilterColumns();
}

void TKalvSForm::GridDoFiltrare(Component*, bool& SQLFiltering) {
  if (Designing()) return;
  IsEkivView = false;
  SQLFiltering = false;
  if (Grid->UseFilter()) return;
  TKalvDBDataViewInfo* Info = GetViewInfo();
  if (Info) Info->OnCustomizeSqlText(Info);
  ShowInfoArea(false);
  if (Info && Info->SQLFiltered() && View()) {
    SQLFiltering = true;
    // A refused condition leaves the view, the grid and the label as they were.
    if (!ApplyFilterRowToView(*Grid, *View())) return;
    if (View()->SQLFilterText().empty() && !Info->FiltruVid) {
        View()->SetSQLFilterText("1=0");
      ShowTimeMessage(2, BFilter, BFilter->clientToScreen({BFilter->width() + 1, BFilter->height() + 1}), 140, 30,
                      faceNoFilter);
      if (GFilter->canFocus()) GFilter->setFocus();
    }
    View()->SetSQLFilteringEnabled(true);
  }
  UpdateFilterLabel();
  EnableButtons();
  Grid->invalidate();
  if (Grid->Columns().count() > 0) {
    kvz::TKalvDBColumn* First = Grid->Column(0);
    const auto Way = First->SortedWay();
    Grid->SetSortedColumn(First);
    First->SetSortedWay(Way);
  }
}

void TKalvSForm::GFilterDblClick(Component*) {
  Grid->DoFiltrate();
  ShowInfoArea(false);
}

void TKalvSForm::BFilterClick(Component*) {
  if (Designing()) return;
  Grid->kvz::TKalvDBSearchGrid::SetSearchText(std::string());
  if (!Grid->UseFilter()) Grid->ClearFilterCells(0);
  Grid->SetUseFilter(false);
  if (db::DataSet* D = Grid->DataSet()) D->setFiltered(false);
  Grid->ClearFilterCells(0);
  TKalvDBDataViewInfo* Info = GetViewInfo();
  const bool Sql = Info && Info->SQLFiltered();
  GFilter->setEnabled(Sql);
  if (Sql) {
    SetFilterRowColor(kServerSwitchColor);
    if (GFilter->col() < 1 || GFilter->col() >= GFilter->colCount()) GFilter->setCol(1);
    GFilter->setEditorMode(true);
    if (GFilter->canFocus()) GFilter->setFocus();
  } else {
    SetFilterRowColor(kDisabledFilterColor);
    if (Grid->canFocus()) Grid->setFocus();
  }
}

void TKalvSForm::BSearchClick(Component*) {
  if (Designing()) return;
  Grid->kvz::TKalvDBSearchGrid::SetSearchText(std::string());
  Grid->ClearFilterCells(0);
  TKalvDBDataViewInfo* Info = GetViewInfo();
  const bool Sql = Info && Info->SQLFiltered();
  auto Local = [this] {
    SetFilterRowColor(kLocalFilterColor);
    GFilter->setEnabled(true);
    if (GFilter->canFocus()) GFilter->setFocus();
    if (GFilter->col() < 1 || GFilter->col() >= GFilter->colCount()) GFilter->setCol(1);
    GFilter->setEditorMode(true);
  };
  if (Sql) {
    Grid->SetUseFilter(!Grid->UseFilter());
    if (!Grid->UseFilter()) {
      if (db::DataSet* D = Grid->DataSet()) D->setFiltered(false);
      GFilter->setEnabled(true);
      SetFilterRowColor(FilterColor);
      if (Grid->canFocus()) Grid->setFocus();
    } else {
      Local();
    }
  } else {
    Grid->SetUseFilter(true);
    Local();
  }
  OnSearch(Grid);
  EnableButtons();
}

void TKalvSForm::GridColumnMoved() {
  if (Designing()) return;
  Grid->ResizeFilterColumns();
  Grid->ClearFilterCells(0);
}

void TKalvSForm::DoFiltru(const std::string& F, const std::string& Col, const std::string& Cond) {
  Grid->ClearFilterCells(0);
  IsEkivView = false;
  if (View()) View()->SetSQLFilterText(F);
  db::DataSet* D = Grid->DataSet();
  const std::string C = Cond.empty() ? MlT(&TMLCtrl32::mlInregistrareaCurenta, "Inregistrarea curenta.") : Cond;
  LAll->setCaption(kvz::listform::FilterCountCaption(D ? D->recordCount() : 0) + " $5@9 " + Col + "~=~@11 $1" + C);
}

// --- information area

void TKalvSForm::ShowInfoArea(bool Show) {
  db::DataSet* D = Grid->DataSet();
  if (D) D->disableControls();
  struct Enable {
    db::DataSet* D;
    ~Enable() {
      if (D) D->enableControls();
    }
  } enable{D};
  Splitter->setVisible(Show);
  PInfo->setVisible(Show);
  if (Show) {
    Splitter->setTop(PInfo->top() - Splitter->height());
    if (TKalvDBDataViewInfo* I = GetViewInfo()) I->BeforeShowInfo(this, _View());
  }
  if (Grid->visible() && Grid->canFocus()) Grid->setFocus();
}

void TKalvSForm::CallOnInfo(bool A, bool B, bool C, bool D) {
  ++InfoRefreshes;
  if (TKalvDBDataViewInfo* I = GetViewInfo())
    I->OnInfo(_View(), InfoText, XD->date(), A, B, C, D, GetGestInfoStoc(), GetContInfoStoc());
}

void TKalvSForm::SpeedBClick(Component*) {
  BusyCursor(true);
  struct Back {
    ~Back() { BusyCursor(false); }
  } back;
  if (Grid->canFocus()) Grid->setFocus();
  if (Designing()) return;
  ShowInfoArea(!PInfo->visible());
  if (PInfo->visible())
    CallOnInfo(DetaliatStoc->Checked(), DetaliatRezervari->Checked(), DetaliuPrevizionat->Checked(),
               AlteSubunitati->Checked());
}

void TKalvSForm::ViewAfterScroll(db::DataSet*) {
  if (PInfo->visible()) {
    NeedShowInfo = true;
    LastAfterScroll = g_ListFormClock();
  } else {
    NeedShowInfo = false;
  }
}

void TKalvSForm::ShowInfoTimerTimer(Component*) {
  if (!NeedShowInfo) return;
  const double Quarter = 250.0 / 86400000.0;
  if (g_ListFormClock() - LastAfterScroll < Quarter) return;
  NeedShowInfo = false;
  CallOnInfo(DetaliatStoc->Checked(), DetaliatRezervari->Checked(), DetaliuPrevizionat->Checked(),
             AlteSubunitati->Checked());
}

void TKalvSForm::DoOnInfo(bool A, bool B, bool C, bool D) {
  if (Designing() || !PInfo->visible()) return;
  TKalvDBDataViewInfo* I = GetViewInfo();
  if (!I || !I->OnInfo) return;
  BusyCursor(true);
  struct Back {
    ~Back() { BusyCursor(false); }
  } back;
  if (Grid->canFocus()) Grid->setFocus();
  CallOnInfo(A, B, C, D);
}

int TKalvSForm::GetGestInfoStoc() {
  if (!CDoarGestiunea->Checked() || CmbDoarGestiunea->itemIndex() < 0) return 0;
  return static_cast<int>(reinterpret_cast<std::intptr_t>(CmbDoarGestiunea->items().objects(CmbDoarGestiunea->itemIndex())));
}

int TKalvSForm::GetContInfoStoc() {
  if (!CDoarContul->Checked() || CmbDoarContul->itemIndex() < 0) return 0;
  return static_cast<int>(reinterpret_cast<std::intptr_t>(CmbDoarContul->items().objects(CmbDoarContul->itemIndex())));
}

// --- other commands

void TKalvSForm::BTestViewsClick(Component* Sender) {
  if (g_PostgreSQL)
    if (auto* M = dynamic_cast<kvz::TKalvMainWnd*>(owner())) M->DoSomething(1);
  TestViews(Sender);
}

void TKalvSForm::btnColoaneSuplimentareViewClick(Component*) {
  TKalvDBDataViewInfo* Info = GetViewInfo();
  auto& Design = ListFormHooks().DesignExtraColumns;
  if (!Design) return;
  if (Design(this, SaveName, Info && Info->IsCustomForm(), g_CurrentConnection)) {
    // the view read its design once; the next form must see the one just saved
    if (Info) Info->ConfigLoaded = false;
    if (View()) View()->SetSearchForm(nullptr);
    g_ExtraColumnsChanged = true;
    close();
  }
}

void TKalvSForm::BTouchClick(Component*) {
  if (!(formState() & ui::fsActivated) && !visible()) return;
  if (g_CurrentEditForm && g_CurrentEditForm->visible()) return;
  std::string Actions;
  if (BAdaug->enabled() && BAdaug->visible()) Actions += "A";
  if (BEdit->enabled() && BEdit->visible()) Actions += "D";
  if (!ListFormHooks().TouchPad) return;
  const int R = ListFormHooks().TouchPad(this, FocusIndex, Actions);
  char32_t K = 13;
  if (R == ui::mrOk) GridKey(K);
  else if (R == ui::mrYes && BAdaug->enabled()) BAdaug->click();
  else if (R == ui::mrYesToAll && BEdit->enabled()) BEdit->click();
  else setModalResult(ui::mrCancel);
}

void TKalvSForm::keyDown(int& key, ui::ShiftState shift) {
  if (EscCancelsRunningCall(key)) return;
  if (key == ui::VK_F3) {
    if (Grid->SeparatorColumn() > 0) {
      Grid->ShowHideSecundaryColls(this);
      if (Grid->canFocus()) Grid->setFocus();
    } else if (SpeedB->visible()) {
      SpeedBClick(SpeedB);
    }
    key = 0;
    return;
  }
  TKalvDBSearchBaseForm::keyDown(key, shift);
}

// --- closing

void TKalvSForm::BCloseClick(Component*) {
  ReloadModule();
  ReloadMulti();
  BeforeEscHook();
  g_CurrentSearchForm = nullptr;
  if (MultiDocument() && g_ClosingAll) close();
}

void TKalvSForm::CloseQueryHandler(bool& CanClose) {
  if (!g_ClosingAll && MultiDocument() && MultiFormsObj && MultiFormsObj->ItemsCount() > 0) {
    ShowKalvMessage("Inchide documentele...", "", mtError, mbOKOnly, mbOK);
    CanClose = false;
    return;
  }
  if (MultiDocument()) MultiFormsObj.reset();
  if (PInfo->visible()) ShowInfoArea(false);
  if (!g_ClosingAll)
    if (db::DataSet* D = Grid->DataSet()) D->afterScroll = nullptr;
}

void TKalvSForm::doClose(ui::CloseAction& action) {
  Grid->AddWiz();
  RemoveAll(true);
  g_CurrentSearchForm = nullptr;
  CloseHook();
  if (!g_ClosingAll) {
    SaveConfig();
    if (DropConfig) {
      pf::rtl::deleteFile(SettingsPath());
      DropConfig = false;
    }
  }
  TKalvDBSearchBaseForm::doClose(action);
}
