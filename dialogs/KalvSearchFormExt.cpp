// The detailed list form.

#include "dialogs/KalvSearchFormExt.h"

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataModule.h"
#include "data/KalvSQLConnection.h"
#include "designer/KalvDBEditForm.h"
#include "mainwindow/KalvWindows.h"
#include "pf/db/field.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/messages.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"

namespace ui = pf::ui;
namespace db = pf::db;
using pf::rtl::Component;
using kvz::TColor;
using kvz::TDesignObj;
using kvz::LightenColor;
using kvz::DesignObjs;
using pf::rtl::Point;
using pf::rtl::Rect;

namespace {
constexpr TColor kExtLocalFilterColor = 0xDEF2F8;
constexpr TColor kExtDisabledFilterColor = 0xCFCFCF;

template <class T>
void FindExtPart(Component* F, T*& To, const char* Name) {
  To = dynamic_cast<T*>(F->findComponent(Name));
  if (!To) throw pf::rtl::EResNotFound(std::string("Resource ") + F->className() + " lacks " + Name);
}


// Percent-encoding of a query value.
std::string UrlValue(const std::string& S) {
  static const char* Hex = "0123456789ABCDEF";
  std::string R;
  for (unsigned char c : S) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') R += static_cast<char>(c);
    else {
      R += '%';
      R += Hex[c >> 4];
      R += Hex[c & 15];
    }
  }
  return R;
}
}  // namespace

TKalvSFormExt::TKalvSFormExt(Component* AOwner) : TKalvDBSearchBaseForm(ChooseOwner(AOwner)) {
  RegisterListForms();
  loadDescription(true);
  FIsRuntime = true;
  FMaximized = FMinimized = false;
  Bind();
}

TKalvSFormExt::~TKalvSFormExt() {
  if (g_CurrentSearchFormExt == this) g_CurrentSearchFormExt = nullptr;
  if (FIsRuntime) {
    BeforeLog = nullptr;
    if (TKalvDBDataViewProps* P = View()) {
      if (P->SearchForm() == this) P->SetSearchForm(nullptr);
    }
  }
}

void TKalvSFormExt::Bind() {
  FindExtPart(this, PLeft, "PLeft");
  FindExtPart(this, KalvPaperPanel1, "KalvPaperPanel1");
  FindExtPart(this, Panel2, "Panel2");
  FindExtPart(this, Toolbar, "Toolbar");
  FindExtPart(this, PFilter, "PFilter");
  FindExtPart(this, PSpeedBtn, "PSpeedBtn");
  FindExtPart(this, PFindText, "PFindText");
  FindExtPart(this, PAll, "PAll");
  FindExtPart(this, PGrid, "PGrid");
  FindExtPart(this, PTester, "PTester");
  FindExtPart(this, PTitle, "PTitle");
  FindExtPart(this, TitleBar_, "TitleBar");
  FindExtPart(this, BMAx, "BMAx");
  FindExtPart(this, BMin, "BMin");
  FindExtPart(this, BClose, "BClose");
  FindExtPart(this, BEdit, "BEdit");
  FindExtPart(this, BAdaug, "BAdaug");
  FindExtPart(this, BLog, "BLog");
  FindExtPart(this, BNav, "BNav");
  FindExtPart(this, BDelete, "BDelete");
  FindExtPart(this, BTestViews, "BTestViews");
  FindExtPart(this, btnColoaneSuplimentareView, "btnColoaneSuplimentareView");
  FindExtPart(this, BSenseTask, "BSenseTask");
  FindExtPart(this, BMark, "BMark");
  FindExtPart(this, BUnmark, "BUnmark");
  FindExtPart(this, BFindText, "BFindText");
  FindExtPart(this, BFindTextNext, "BFindTextNext");
  FindExtPart(this, BTouchScreen, "BTouchScreen");
  FindExtPart(this, BSearch, "BSearch");
  FindExtPart(this, BFilter, "BFilter");
  FindExtPart(this, BSpecial1, "BSpecial1");
  FindExtPart(this, BSpecial2, "BSpecial2");
  FindExtPart(this, BSpecial3, "BSpecial3");
  FindExtPart(this, BQA, "BQA");
  FindExtPart(this, LAll, "LAll");
  FindExtPart(this, GFilter, "GFilter");
  FindExtPart(this, Grid, "Grid");
  FindExtPart(this, PopupMenu1, "PopupMenu1");
  FindExtPart(this, Adaug1, "Adaug1");
  FindExtPart(this, Detalii1, "Detalii1");
  FindExtPart(this, NAvigator1, "NAvigator1");
  FindExtPart(this, Log1, "Log1");
  FindExtPart(this, Cautare1, "Cautare1");
  FindExtPart(this, Sterg1, "Sterg1");
  FindExtPart(this, Aratacoloane1, "Aratacoloane1");
  FindExtPart(this, Importconfigurari1, "Importconfigurari1");
  FindExtPart(this, Resetconfigurari1, "Resetconfigurari1");
  FindExtPart(this, Iesire1, "Iesire1");

  setTag(990);
  BClose->setTag(8);
  BLog->setTag(14);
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
  setPopupMenu(PopupMenu1);
  setKeyPreview(true);
  setActiveControl(GFilter);
  BMAx->SetKind(mkPrevPag);
  BMin->SetKind(mkNextPag);
  BClose->SetKind(mkXRosu);
  BClose->SetModalResult(ui::mrCancel);
  BEdit->SetKind(mkDetalii);
  BAdaug->SetKind(mkAddMic);
  BLog->SetKind(mkCeas2);
  BNav->SetKind(mkPivot1);
  BDelete->SetKind(mkDelete);
  BSpecial3->SetKind(mkFoaie1);
  BSpecial2->SetKind(mkDosare2);
  BSpecial1->SetKind(mkUnelte);
  btnColoaneSuplimentareView->SetKind(mkCalendar1);
  BFindText->SetKind(mkLupa);
  BFindTextNext->SetKind(mkFindNext);
  BSearch->SetKind(mkSagLeft);
  BFilter->SetKind(mkSagRight);
  for (kvz::TKalvTouchButton* B : std::initializer_list<kvz::TKalvTouchButton*>{
           BMAx, BMin, BClose, BEdit, BAdaug, BLog, BNav, BDelete, BSpecial1, BSpecial2, BSpecial3,
           btnColoaneSuplimentareView, BSenseTask, BFindText, BFindTextNext, BSearch, BFilter})
    B->setCaption("");
  ApplyDesign();

  onShow = [this](Component*) { FormShowHandler(); };
  onResize = [this](Component*) { ExpandGridLater(); };
  BAdaug->onClick = [this](Component* S) { BAdaugClick(S); };
  BEdit->onClick = [this](Component* S) { BEditClick(S); };
  BDelete->onClick = [this](Component* S) { BDeleteClick(S); };
  BClose->onClick = [this](Component*) { CloseTraced(); };
  BMAx->onClick = [this](Component* S) { BMaxClick(S); };
  BMin->onClick = [this](Component* S) { BMinClick(S); };
  BNav->onClick = [this](Component* S) { BNavClick(S); };
  BLog->onClick = [this](Component* S) { BLogClick(S); };
  BSenseTask->onClick = [this](Component* S) { BSenseTaskClick(S); };
  BSearch->onClick = [this](Component* S) { BSearchClick(S); };
  BFilter->onClick = [this](Component* S) { BFilterClick(S); };
  // The strip that holds the label is covered by the label's panel and the find buttons' one: a double click
  // anywhere on it applies the row.
  GFilter->onDblClick = PSpeedBtn->onDblClick = PAll->onDblClick = PFindText->onDblClick = LAll->onDblClick =
      [this](Component* S) { GFilterDblClick(S); };
  Grid->OnDoFiltrare = [this](Component* S, bool& F) { GridDoFiltrare(S, F); };
  Grid->OnCreateFiltered = [this](Component* S, const std::string& W) { GridCreateFiltered(S, W); };
  Grid->OnDblClickInPoint = [this](Component*, Point P) { DblClickAt(P); };
  Grid->onKeyPress = [this](Component*, char32_t& K) { GridKey(K); };
  Grid->onMouseUp = [this](Component*, ui::MouseButton B, ui::ShiftState S, int X, int Y) { GridMouseUpHook(B, S, X, Y); };
  Grid->onColumnMoved = [this](Component*, int, int) {
    if (Designing()) return;
    Grid->ResizeFilterColumns();
    Grid->ClearFilterCells(0);
  };
  BFindText->onClick = [this](Component*) { Grid->FindText(); };
  BFindTextNext->onClick = [this](Component*) { Grid->FindNext(); };
  btnColoaneSuplimentareView->onClick = [this](Component* S) { btnColoaneSuplimentareViewClick(S); };
  BTestViews->onClick = [this](Component* S) {
    if (g_PostgreSQL)
      if (kvz::TKalvMainWnd* M = OwningMainWnd(this)) M->DoSomething(1);
    TestViews(S);
  };
  BQA->onClick = [this](Component*) { PGTester = !PGTester; };
  PTitle->onDblClick = [this](Component* S) {
    if (FMaximized) BMinClick(S);
    else BMaxClick(S);
  };
  KalvPaperPanel1->onDblClick = [this](Component*) { PLeft->setWidth(PLeft->width() == 2 ? 22 : 2); };
  Adaug1->onClick = [this](Component*) { BAdaug->click(); };
  Detalii1->onClick = [this](Component*) { BEdit->click(); };
  NAvigator1->onClick = [this](Component* S) { BNavClick(S); };
  Log1->onClick = [this](Component* S) { BLogClick(S); };
  Cautare1->onClick = [this](Component*) { BSearch->click(); };
  Sterg1->onClick = [this](Component*) { BDelete->click(); };
  Iesire1->onClick = [this](Component*) { BClose->click(); };
  Aratacoloane1->onClick = [this](Component* S) {
    if (!CheckRightDenied("CONFIGVIEW", "@")) Grid->AratacoloaneClick(S);
  };
  Importconfigurari1->onClick = [this](Component* S) { Grid->ImportconfigurariClick(S); };
  Resetconfigurari1->onClick = [this](Component*) {
    DropConfig = true;
    BClose->click();
  };
}

// --- colours

void TKalvSFormExt::ApplyDesign() { ApplyListDesign(TitleBar_); }

void TKalvSFormExt::SetBaseColors(TColor C) {
  BDelete->setColor(C);
  setColor(C);
  PTitle->setColor(C);
  Toolbar->setColor(C);
  PAll->setColor(LightenColor(C, 40));
  PFindText->setColor(PAll->color());
  FilterColor = LightenColor(PAll->color(), 20);
  GFilter->setColor(FilterColor);
  PFilter->setColor(FilterColor);
  TitleBar_->SetStartColor(C);
  TitleBar_->SetEndColor(C);
}

void TKalvSFormExt::BlockControls() {
  PFilter->setVisible(false);
  Toolbar->setVisible(false);
  PGrid->setVisible(false);
}

void TKalvSFormExt::AddCustomizers() { AttachCustomizers(this, typeid(TKalvSFormExt)); }

// --- show

int TKalvSFormExt::ShowForm(Component* Control, int NewWidth, int NewHeight) {
  AddCustomizers();
  setWidth(std::max(NewWidth, 450));
  if (NewHeight > 0) setHeight(NewHeight);
  BufTop = top();
  BufLeft = left();
  g_CurrentSearchFormExt = this;
  FModalShow = false;
  setWindowState(ui::wsNormal);
  TitleBar_->setVisible(true);
  TKalvDBDataViewInfo* Info = GetViewInfo();
  const std::string ModName = Info && Info->owner() ? Info->owner()->name() : std::string();
  if (Info) {
    Info->PersistanceEnabled = !Designing() && !g_TestMode;
    AddTraceLine("View name: ", ModName + "." + Info->name());
    if (Info->PersistanceEnabled) {
      try {
        SaveName = ModName + "_" + Info->name();
        if (Info->IsCustomForm()) SaveName += "_" + CurrentCompanyShortName();
        Grid->SaveName = SaveName;
        Info->SaveName = SaveName;
        Info->LoadSQLConfig();
        TKalvPersistenceConfig::SetPersistencePath(SettingsPath());
        ReadObj(TKalvPersistenceConfig::GetReader());
        TKalvPersistenceConfig::ReleaseReader();
      } catch (...) {
        TKalvPersistenceConfig::ReleaseReader();
        AddTraceLine("Settings not read: ", SaveName);
      }
    }
  }
  PrepareColumns();
  AlignControl = Control;
  int Result = 0;
  if (auto* Ctl = dynamic_cast<ui::WinControl*>(Control)) {
    auto* Main = dynamic_cast<kvz::TKalvMainWnd*>(Control);
    if (IsViewTopLevel() && Main) {
      setPopupParent(Main);
      bool Listed = false;
      for (int i = 0; i < Main->ChildCount(); ++i) Listed = Listed || Main->GetChild(i) == this;
      if (!Listed) {
        Main->AddChild(this);
        const Point O = PopupParentOrigin(this);
        setBounds(left() + O.x, top() + O.y, width(), height());
      }
    } else {
      setParent(Ctl);
      if (Main) Main->AddChild(this);
    }
    if (g_TestMode && g_TestScriptMode) {
      GenerateTestScript();
      close();
    } else {
      show();
    }
    EnableButtons();
  } else {
    FModalShow = true;
    BClose->setCancel(true);
    setBounds(0, 0, ui::screen().width(), height());
    setBorderWidth(2);
    PSpeedBtn->setColor(0xCBD8E2);
    Toolbar->setColor(0xC5C2BC);
    Grid->setColor(0xA39276);
    Result = static_cast<int>(showModal());
    EnableButtons();
  }
  if (Info) {
    if (!HasEditOp(Info->EditMode, eoDelete)) AddDeniedTraceLine("Delete:", "denied");
    if (!HasEditOp(Info->EditMode, eoAdd)) AddDeniedTraceLine("Add:", "denied");
    if (!HasEditOp(Info->EditMode, eoView)) AddDeniedTraceLine("View:", "denied");
    if (!HasEditOp(Info->EditMode, eoEdit)) AddDeniedTraceLine("Edit:", "denied");
  }
  if (auto& Skip = KalvFormControlHooks().SkipAutoDisableParent)
    for (ui::Control* B : std::initializer_list<ui::Control*>{BAdaug, BEdit, BDelete}) Skip(B);
  return Result;
}

void TKalvSFormExt::PrepareColumns() {
  for (int i = 0; i < Grid->Columns().count(); ++i) {
    kvz::TKalvDBColumn* C = Grid->Column(i);
    C->DynamicWidth = true;
    C->SetTitluLeft(1);
    C->setAlignment(C->DataType == 1 ? ui::taRightJustify : C->DataType == 3 ? ui::taCenter : ui::taLeftJustify);
  }
}

void TKalvSFormExt::SetUpShownColumns() {
  for (int i = 0; i < Grid->Columns().count(); ++i) Grid->Column(i)->Sortable = true;
  // The columns made from the view's fields when it opened get the list look as well.
  PrepareColumns();
  Grid->ExpandToGridWidth();
  kvz::listform::FitColumnsToTitles(*Grid);
  Grid->ResizeFilterColumns();
}

void TKalvSFormExt::GenerateTestScript() {
  Grid->kvz::TKalvDBSearchGrid::SetSearchText(std::string());
  TKalvDBDataViewInfo* Info = GetViewInfo();
  if (Info && Info->owner() && _View()) Info->owner()->setTag(_View()->tag());
  BusyCursor(true);
  TFinally Final{[this] { EndTableWork(); }};
  if (FTable) {
    FTable->SetCurrentView(View());
    FTable->NetAppend();
  }
  DisableButtons();
  SetEditPos();
  if (auto* E = dynamic_cast<TKalvDBEditForm*>(GetEditForm())) {
    if (_View()) E->setTag(_View()->tag());
    E->VomitaControale();
  }
  if (FTable) FTable->NetCancel();
}

void TKalvSFormExt::FormShowHandler() {
  const Point O = PopupParentOrigin(this);
  setTop(BufTop + O.y);
  setLeft(BufLeft + O.x);
  Grid->InitFilter();
  PFilter->setHeight(PSpeedBtn->height() + (pixelsPerInch() == 96 ? 18 : 20));
  Grid->SyncFilterIndicator();
  TKalvDBDataViewInfo* Info = GetViewInfo();
  const bool Sql = Info && Info->SQLFiltered();
  BFilter->setVisible(Sql);
  GFilter->setEnabled(true);
  Grid->SetUseFilter(!Sql);
  if (enabled() && GFilter->canFocus()) GFilter->setFocus();
  if (Info) Grid->BeforeRefreshView = Info->BeforeRefreshView;
  if (Grid->UseFilter()) {
    SetFilterRowColor(kExtLocalFilterColor);
    LAll->setCaption(MlT(&TMLCtrl32::mlToateInregistrarileDisponibilePeServer, "Toate inregistrarile disponibile pe SERVER"));
    if (enabled() && Grid->canFocus()) Grid->setFocus();
  } else {
    SetFilterRowColor(FilterColor);
    if (GFilter->colCount() > 1) GFilter->setCol(1);
  }
  if (db::DataSet* D = Grid->DataSet()) D->afterScroll = [this](db::DataSet*) { RecordChanged(); };
  if (kvz::TKalvDBColumn* S = Grid->SortedColumn()) {
    const auto Way = S->SortedWay();
    S->SetSortedWay(0);
    S->SetSortedWay(Way);
  }
  ActivatedFlag = true;
  Grid->OnDeleteSelected = [this] { GridDeleteRecords(); };
  FitIntoHost();
  SetUpShownColumns();
  if (enabled()) {
    db::DataSet* D = Grid->DataSet();
    if (D && D->active() && !D->isEmpty()) {
      if (Grid->canFocus()) Grid->setFocus();
    } else if (GFilter->canFocus()) {
      GFilter->setFocus();
    }
    GFilter->setEditorMode(true);
  }
  if (g_AutoDisconnected) BlockControls();
  if (Info && Info->ForceAddRecord) BAdaug->click();
  PTester->setVisible(false);
  BTestViews->setVisible(false);
  if (Info && !Info->SuplimFilter.empty()) SetCaption(GetCaption() + " (" + Info->SuplimFilter + ")");
  BSenseTask->setVisible(_View() && _View()->tag() == 19);
}

Rect TKalvSFormExt::HostRect() {
  const Point O = PopupParentOrigin(this);
  if (kvz::TKalvMainWnd* M = OwningMainWnd(this)) {
    Rect R = M->GetChildrenRect();
    R.right = std::min(R.right, M->clientWidth());
    if (!parent()) R = Rect{R.left + O.x, R.top + O.y, R.right + O.x, R.bottom + O.y};
    return R;
  }
  if (ui::WinControl* P = parent()) return Rect{0, 0, P->clientWidth(), P->clientHeight()};
  return Rect{0, 0, ui::screen().width(), ui::screen().height()};
}

void TKalvSFormExt::FitIntoHost() {
  if (FModalShow) return;
  Rect Area = HostRect();
  if (!parent()) {
    const Rect W = ui::screen().workAreaRect();
    const Rect I = Area.intersect(W);
    Area = I.isEmpty() ? W : I;
  }
  Rect F = boundsRect();
  if (kvz::listform::FitIntoHost(F, Area)) setBoundsRect(F);
  BufLeft = left() - PopupParentOrigin(this).x;
}

void TKalvSFormExt::BMaxClick(Component*) {
  if (FMaximized) return;
  setAlign(ui::alNone);
  const Point O = PopupParentOrigin(this);
  Rect T;
  if (auto* M = dynamic_cast<kvz::TKalvMainWnd*>(parent())) T = M->GetChildrenRect();
  else if (kvz::TKalvMainWnd* M2 = OwningMainWnd(this)) {
    T = M2->GetChildrenRect();
    T = Rect{T.left + O.x, T.top + O.y, T.right + O.x, T.bottom + O.y};
  } else T = Rect{0, 0, ui::screen().width(), ui::screen().height()};
  BufMaxWidth = width();
  BufMaxHeight = height();
  BufTop = top() - O.y;
  BufLeft = left() - O.x;
  setBoundsRect(T);
  FMaximized = true;
  BMAx->setVisible(false);
  BMin->setVisible(true);
}

void TKalvSFormExt::BMinClick(Component*) {
  if (!FMaximized) return;
  setAlign(ui::alNone);
  if (BufMaxWidth == width()) BufMaxWidth -= 100;
  if (BufMaxHeight == height()) BufMaxHeight -= 100;
  const Point O = PopupParentOrigin(this);
  setBounds(BufLeft + O.x, BufTop + O.y, BufMaxWidth, BufMaxHeight);
  FMaximized = false;
  BMAx->setVisible(true);
  BMin->setVisible(false);
}

void TKalvSFormExt::wndProc(ui::Message& m) {
  if (m.msg == ui::WM_GETMINMAXINFO) {
    // The host's arithmetic (BMaxClick, FitIntoHost) places the form; nothing is answered here.
    m.result = 0;
    return;
  }
  TKalvDBSearchBaseForm::wndProc(m);
  if (m.msg == ui::WM_WINDOWPOSCHANGED && visible() && !g_AutoDisconnected && Grid->canFocus() && focused()) Grid->setFocus();
}

// --- buttons

void TKalvSFormExt::EnableButtons() {
  if (g_AutoDisconnected) return;
  TitleBar_->SetGrayed(false);
  RunCustomizers();
  BDelete->setEnabled(false);
  BAdaug->setEnabled(false);
  BEdit->setEnabled(false);
  BNav->setEnabled(false);
  FldZero.clear();
  TKalvDBDataViewInfo* Info = GetViewInfo();
  btnColoaneSuplimentareView->setVisible(Info && Info->AreColoaneSuplimentare &&
                                         CheckRightBits("COLSUPLIMVIEW", "@", 1));
  db::DataSet* V = _View();
  if (V && Info && V->fieldCount() > 0) {
    const bool Open = V->active();
    const int Count = Open ? V->recordCount() : 0;
    std::int64_t First = 0;
    bool Cannot = false;
    if (Open && Count > 0) {
      try {
        First = V->fields(0)->asLargeInt();
      } catch (...) {
      }
      if (db::Field* F = V->findField("CannotBeDeleted")) Cannot = F->asInteger() == 1;
    }
    BDelete->setEnabled(kvz::listform::DetailedDeleteAllowed(HasEditOp(Info->EditMode, eoDelete), Count, First,
                                                              Info->Package, Cannot));
    BAdaug->setEnabled(HasEditOp(Info->EditMode, eoAdd));
    BEdit->setEnabled(HasEditOp(Info->EditMode, eoView) && Count > 0);
    FldZero = pf::rtl::upperCase(V->fields(0)->fieldName());
    if (kvz::listform::IsNavigatorField(FldZero)) BNav->setVisible(true);
    BNav->setEnabled(BEdit->enabled());
  }
  BLog->setEnabled(BEdit->enabled());
  Adaug1->setEnabled(BAdaug->enabled());
  Detalii1->setEnabled(BEdit->enabled());
  Sterg1->setEnabled(BDelete->enabled());
  NAvigator1->setEnabled(BNav->enabled());
  NAvigator1->setVisible(BNav->visible());
  for (kvz::TKalvTouchButton* B : std::initializer_list<kvz::TKalvTouchButton*>{BDelete, BAdaug, BEdit, BNav, BLog,
                                                                                BSpecial1, BSpecial2, BSpecial3})
    B->FaraAddWiz = true;
  ui::application().processMessages();
}

void TKalvSFormExt::RecordChanged() {
  BDelete->setEnabled(false);
  TKalvDBDataViewInfo* Info = GetViewInfo();
  db::DataSet* V = _View();
  if (V && Info && V->active() && V->fieldCount() > 0) {
    std::int64_t First = 0;
    bool Cannot = false;
    if (V->recordCount() > 0) {
      try {
        First = V->fields(0)->asLargeInt();
      } catch (...) {
      }
      if (db::Field* F = V->findField("CannotBeDeleted")) Cannot = F->asInteger() == 1;
    }
    BDelete->setEnabled(kvz::listform::DetailedDeleteAllowed(HasEditOp(Info->EditMode, eoDelete), V->recordCount(),
                                                              First, Info->Package, Cannot));
  }
  Sterg1->setEnabled(BDelete->enabled());
}

void TKalvSFormExt::DisableButtons() {
  if (FModalShow) return;
  TitleBar_->SetGrayed(true);
  if (!parent() && OwningMainWnd(this)) return;
  for (ui::Control* B : std::initializer_list<ui::Control*>{BEdit, BAdaug, BDelete, BNav, BLog}) B->setEnabled(false);
}

void TKalvSFormExt::SetEditPos() {
  auto* E = dynamic_cast<ui::Form*>(GetEditForm());
  if (!E) return;
  const int SW = ui::screen().width(), SH = ui::screen().height();
  const Point P = kvz::listform::DetailedEditPos(SW, SH, E->width(), E->height(), clientToScreen({PLeft->visible() ? PLeft->width() : 0, 0}));
  E->setLeft(P.x);
  E->setTop(P.y);
  if (SW > 1024) TitleBar_->SetGrayed(true);
}

void TKalvSFormExt::MakeSpecialBtn(int Ind, const std::string& aHint, TClickProc aClickProcedure, bool Menu,
                                   TKalvButtonKind BtnKind, int Glyphs) {
  TKalvDBSearchBaseForm::MakeSpecialBtn(Ind, aHint, aClickProcedure, Menu, BtnKind, Glyphs);
  if (!Menu) return;
  std::string N;
  for (char c : aHint)
    if (c != ' ') N += c;
  if (N.empty() || PopupMenu1->findComponent(N) || findComponent(N)) return;
  auto* I = new ui::MenuItem(PopupMenu1);
  I->setName(N);
  I->setCaption(aHint);
  I->onClick = aClickProcedure;
  PopupMenu1->items().insert(0, I);
}

void TKalvSFormExt::BAdaugClick(Component*) {
  if (!HasFocus()) return;
  Grid->SetLastSearchText(Grid->kvz::TKalvDBSearchGrid::SearchText());
  if (Grid->UseFilter()) BSearchClick(BSearch);
  GFilter->setPopupMenu(nullptr);
  SetHasFocus(false);
  Record(BAdaug, false);
  AddRecordInEditForm(helpContext());
  g_CurrentSearchFormExt = this;
  SetHasFocus(true);
  if (!g_RecorderLines && !g_AutoDisconnected && enabled() && Grid->canFocus()) Grid->setFocus();
}

void TKalvSFormExt::BEditClick(Component*) {
  if (!HasFocus()) return;
  std::string Text = "?", Field;
  try {
    if (Grid->Columns().count() > 0 && Grid->Column(0)->field()) {
      Field = Grid->Column(0)->fieldName();
      Text = Grid->Column(0)->field()->asString();
    }
  } catch (...) {
    Text = "?";
  }
  AddTraceLine("==edit:", Field + ":" + Text);
  GFilter->setPopupMenu(nullptr);
  Record(BEdit, true);
  EditCurrentRecord(helpContext());
  g_CurrentSearchFormExt = this;
  if (!g_RecorderLines && !g_AutoDisconnected && enabled() && Grid->canFocus()) Grid->setFocus();
}

void TKalvSFormExt::BDeleteClick(Component*) {
  if (!HasFocus()) return;
  Record(BDelete, false);
  Grid->DeleteSelectedRecords();
  if (g_TestMode) ShowKalvMessage(MlT(&TMLCtrl32::mlGata, "Gata!"), "", mtInformation, mbOKOnly, mbOK);
}

void TKalvSFormExt::GridDeleteRecords() {
  bool Deleted = false;
  GridDeleteCurrentRecord(Deleted);
}


void TKalvSFormExt::DblClickAt(Point P) {
  if (P.x < 0) {
    if (BAdaug->enabled()) BAdaug->click();
  } else if (BEdit->enabled()) {
    BEdit->click();
  }
}

void TKalvSFormExt::GridKey(char32_t& Key) {
  if (Key != 13) return;
  db::DataSet* V = _View();
  if (V && V->active() && !V->isEmpty()) {
    if (BEdit->enabled()) BEdit->click();
  } else if (BAdaug->enabled()) {
    BAdaug->click();
  }
}

void TKalvSFormExt::CloseTraced() {
  TraceCronoStep("0 ", "Close");
  close();
  TraceCronoStep("1 ", "Close");
}

void TKalvSFormExt::BNavClick(Component*) {
  Record(BNav, false);
  if (g_NavigatorHook) g_NavigatorHook(_View());
}

void TKalvSFormExt::BLogClick(Component*) {
  Record(BLog, false);
  std::int32_t Col = 0;
  if (BeforeLog) BeforeLog(Col);
  TKalvDBDataViewInfo* Info = GetViewInfo();
  db::DataSet* D = Grid->DataSet();
  if (g_LogHook && Info && D && Col >= 0 && Col < D->fieldCount())
    g_LogHook(Info->Module(), Info->Table() ? Info->Table()->TableName() : std::string(), D->fields(Col)->asLargeInt(), 0);
}

std::string TKalvSFormExt::SenseTaskUrl(std::string& ShownForm) {
  const std::string Address = pf::rtl::trim(ReadIniBesideExe("SenseTask", "Address", "", "Defaults.Ini"));
  const std::string Key = pf::rtl::trim(ReadIniBesideExe("SenseTask", "AccessKey", "", "Defaults.Ini"));
  if (Address.empty() || Key.empty()) {
    ShownForm.clear();
    return {};
  }
  std::string Base = Address;
  while (!Base.empty() && Base.back() == '/') Base.pop_back();
  const std::string Head = Base + "/files?filters=" + UrlValue("{}") + "&accessKey=";
  ShownForm = Head + "*****";
  return Head + UrlValue(Key);
}

void TKalvSFormExt::BSenseTaskClick(Component*) {
  Record(BSenseTask, false);
  std::string Shown;
  const std::string Url = SenseTaskUrl(Shown);
  if (Url.empty()) {
    AddTraceLine("SenseTask: ", "no service configured");
    return;
  }
  AddTraceLine("SenseTask: ", Shown);
  if (ListFormHooks().OpenBrowser) ListFormHooks().OpenBrowser("SenseTask", Url);
}

void TKalvSFormExt::btnColoaneSuplimentareViewClick(Component*) {
  TKalvDBDataViewInfo* Info = GetViewInfo();
  auto& Design = ListFormHooks().DesignExtraColumns;
  if (!Design) return;
  if (Design(this, SaveName, Info && Info->IsCustomForm(), g_CurrentConnection)) {
    // the view read its design once; the next form must see the one just saved
    if (Info) Info->ConfigLoaded = false;
    if (View()) View()->SetSearchForm(nullptr);
    close();
  }
}

// --- filtering

void TKalvSFormExt::BSearchClick(Component*) {
  Grid->kvz::TKalvDBSearchGrid::SetSearchText(std::string());
  Grid->ClearFilterCells(0);
  TKalvDBDataViewInfo* Info = GetViewInfo();
  const bool Sql = Info && Info->SQLFiltered();
  auto Local = [this] {
    SetFilterRowColor(kExtLocalFilterColor);
    GFilter->setEnabled(true);
    if (enabled() && GFilter->canFocus()) GFilter->setFocus();
    if (GFilter->col() < 1 || GFilter->col() >= GFilter->colCount()) GFilter->setCol(1);
  };
  if (Sql) {
    Grid->SetUseFilter(!Grid->UseFilter());
    Grid->ClearFilterCells(0);
    if (Grid->UseFilter()) {
      Local();
    } else {
      if (db::DataSet* D = Grid->DataSet(); D && D->filtered()) D->setFiltered(false);
      GFilter->setEnabled(true);
      SetFilterRowColor(FilterColor);
      if (enabled() && Grid->canFocus()) Grid->setFocus();
    }
  } else {
    Grid->SetUseFilter(true);
    Local();
  }
  GFilter->setFixedColor(GFilter->color());
}

void TKalvSFormExt::BFilterClick(Component*) {
  Grid->kvz::TKalvDBSearchGrid::SetSearchText(std::string());
  if (!Grid->UseFilter()) Grid->ClearFilterCells(0);
  Grid->SetUseFilter(false);
  if (db::DataSet* D = Grid->DataSet()) D->setFiltered(false);
  TKalvDBDataViewInfo* Info = GetViewInfo();
  const bool Sql = Info && Info->SQLFiltered();
  GFilter->setEnabled(Sql);
  if (Sql) {
    SetFilterRowColor(FilterColor);
    if (GFilter->col() < 1 || GFilter->col() >= GFilter->colCount()) GFilter->setCol(1);
    if (enabled() && GFilter->canFocus()) GFilter->setFocus();
  } else {
    SetFilterRowColor(kExtDisabledFilterColor);
    if (enabled() && Grid->canFocus()) Grid->setFocus();
  }
}

void TKalvSFormExt::GFilterDblClick(Component*) { Grid->DoFiltrate(); }

void TKalvSFormExt::UpdateFilterLabel() {
  db::DataSet* D = Grid->DataSet();
  LAll->setCaption(kvz::listform::FilterCountCaption(D && D->active() ? D->recordCount() : 0) + Grid->FilterCaption);
}

void TKalvSFormExt::GridDoFiltrare(Component*, bool& SQLFiltering) {
  SQLFiltering = false;
  db::DataSet* D = Grid->DataSet();
  if (Grid->UseFilter()) {
    if (D) ReopenKeepRecNo(*D);
    return;
  }
  TKalvDBDataViewInfo* Info = GetViewInfo();
  if (Info && Info->owner() && _View()) Info->owner()->setTag(_View()->tag());
  if (Info) Info->OnCustomizeSqlText(Info);
  if (Info && Info->SQLFiltered() && View()) {
    SQLFiltering = true;
    // A refused condition leaves the view, the grid and the label as they were.
    if (!ApplyFilterRowToView(*Grid, *View())) return;
    if (View()->SQLFilterText().empty() && !Info->FiltruVid) {
        View()->SetSQLFilterText("1=0");
      if (enabled() && GFilter->canFocus()) GFilter->setFocus();
    }
    View()->SetSQLFilteringEnabled(true);
  }
  UpdateFilterLabel();
  EnableButtons();
  // The count label is a formatted caption: traced as the user reads it.
  AddTraceCaption("##", LAll->caption());
  if (Grid->Columns().count() > 0) {
    kvz::TKalvDBColumn* First = Grid->Column(0);
    const auto Way = First->SortedWay();
    Grid->SetSortedColumn(First);
    First->SetSortedWay(Way);
  }
  if (D && D->active()) D->first();
}

void TKalvSFormExt::GridCreateFiltered(Component*, const std::string&) {
  if (!Grid->UseFilter()) return;
  UpdateFilterLabel();
  EnableButtons();
}

// --- saved view

void TKalvSFormExt::ReadChild() {
  if (g_TestMode) return;
  TKalvDBSearchBaseForm::ReadChild();
  if (g_TranslationOn && !Designing()) {
    if (OpenTranslationReader(name())) {
      for (int i = 0; i < componentCount(); ++i) SolveTraducere(components(i));
      ReleaseTranslationReader();
    }
    GetTrad();
  }
  TKalvDBDataViewInfo* Info = GetViewInfo();
  if (Info) {
    Info->OnAddConfigColumns(Grid);
    kvz::listform::AddExtraColumns(*Grid, kvz::listform::ParseExtraColumns(Info->SuplimCols, Info->SuplimColsDisplay));
  }
  Grid->ReadChildObj("View", CurrentReader);
}

void TKalvSFormExt::WriteChild() {
  if (g_TestMode) return;
  TKalvDBSearchBaseForm::WriteChild();
  Grid->WriteChildObj("View", CurrentWriter);
}

// --- keys and closing

void TKalvSFormExt::keyDown(int& key, ui::ShiftState shift) {
  if (EscCancelsRunningCall(key)) return;
  if (key == ui::VK_ESCAPE && !FModalShow) {
    key = 0;
    CloseTraced();
    return;
  }
  TKalvDBSearchBaseForm::keyDown(key, shift);
}

void TKalvSFormExt::doClose(ui::CloseAction& action) {
  TKalvDBSearchBaseForm::doClose(action);
  RemoveAll(true);
  if (FIsRuntime && !FModalShow) action = ui::caFree;
  SaveConfig();
  if (DropConfig) {
    DropConfig = false;
    pf::rtl::deleteFile(SettingsPath());
  }
  BusyCursor(false);
}
