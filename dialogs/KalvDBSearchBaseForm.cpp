// The search base form and the pure routines of the list forms.

#include "dialogs/KalvDBSearchBaseForm.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <regex>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataModule.h"
#include "data/KalvDBMultiForms.h"
#include "data/KalvSQLConnection.h"
#include "designer/KalvDBEditForm.h"
#include "forms/KalvButtons.h"
#include "forms/KalvTitle.h"
#include "theme/KalvThemeApply.h"
#include "grid/KalvDBSearchGrid.h"
#include "mainwindow/KalvWindows.h"
#include "pf/db/field.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/datetime.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/rtl/files.h"
#include "pf/ui/application.h"
#include "pf/ui/graphics.h"
#include "pf/ui/messages.h"
#include "pf/ui/richedit.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvSqlText.h"
#include "services/KalvCustomizers.h"
#include "services/KalvMultiLangDlg.h"
#include "services/OptiuniVizualizare.h"
#include "theme/KalvImageSource.h"
#include "services/Texte.h"

namespace ui = pf::ui;
namespace db = pf::db;
using pf::rtl::Component;
using kvz::TColor;
using kvz::TDesignObj;
using kvz::DesignObjs;
using pf::rtl::Point;
using pf::rtl::Rect;

// ---------------------------------------------------------------------------------------------------------------
// Pure routines

namespace kvz::listform {

// Opens the form below the control, or above it when the bottom edge would be passed, or shrunk on
// the roomier side when neither fits. A height of 600 on a 1080 pixel screen at 96 PPI, with the
// control from 500 to 520, passes the limit of 1052 and does not fit above, so it stays at 520
// with height 532. The shrink branch never enlarges the form, because it is reached only when both
// spaces are too small.
Rect PlaceUnderControl(const Rect& Form, const Rect& Ctrl, int ScreenWidth, int ScreenHeight, int PPI) {
  int W = Form.width(), H = Form.height();
  int L = Ctrl.left, T = Ctrl.bottom;
  // 28 pixels at 96 PPI are kept free at the bottom, scaled with rounding: 28 at 96 PPI, 42 at
  // 144. The right margin below works the same way from 5 pixels.
  const int Bottom = ScreenHeight - (PPI * 28 + 48) / 96;
  const int Right = ScreenWidth - (PPI * 5 + 48) / 96;
  if (T + H > Bottom) {
    if (Ctrl.top - H >= 1) {
      T = Ctrl.top - H;
    } else {
      const int Above = Ctrl.top, Below = Bottom - Ctrl.bottom;
      H = std::max(Above, Below);
      T = Below > Above ? Ctrl.bottom : 0;
    }
  }
  // The sideways step mirrors the one above: first line up the right edges of form and control,
  // and only when that would pass the left of the screen narrow the form to the wider side.
  if (L + W > Right) {
    if (Ctrl.right - W >= 1) {
      L = Ctrl.right - W;
    } else {
      const int LeftSpace = Ctrl.right, RightSpace = Right - Ctrl.left;
      W = std::max(LeftSpace, RightSpace);
      L = RightSpace > LeftSpace ? Ctrl.left : 0;
    }
  }
  return Rect::fromBounds(L, T, W, H);
}

// Twelve pixels are taken off the screen height before centring, so the form sits slightly high:
// 800 by 600 on 1024 by 768 gives (112, 78).
Point CentredEditPos(int ScreenWidth, int ScreenHeight, int Width, int Height) {
  return {(ScreenWidth - Width) / 2, (ScreenHeight - 12 - Height) / 2};
}

// Screens narrower than 1000 use the corner and those up to 1024 the centre. Wider ones use the
// given point, pulled back from the right edge and from the last 35 pixels at the bottom: 800 by
// 600 asked at (1300, 600) on 1920 by 1080 lands at (1120, 445).
Point DetailedEditPos(int ScreenWidth, int ScreenHeight, int Width, int Height, Point ClientPoint) {
  if (ScreenWidth < 1000) return {0, 0};
  if (ScreenWidth <= 1024) return CentredEditPos(ScreenWidth, ScreenHeight, Width, Height);
  Point P = ClientPoint;
  if (P.x + Width > ScreenWidth) P.x = ScreenWidth - Width;
  if (P.y + Height > ScreenHeight - 35) P.y = ScreenHeight - 35 - Height;
  return P;
}

// Works sideways only; top and height are kept. The result tells whether the rectangle changed, so
// a caller can skip a needless move. A host area narrower than 200 pixels is ignored and the form
// left alone.
bool FitIntoHost(Rect& Form, const Rect& Area) {
  if (Area.width() < 200) return false;
  const Rect Old = Form;
  int W = std::min(Form.width(), Area.width());
  int L = Form.left;
  // The width is cut to the area first, so moving back from the right edge cannot push the form
  // past the left one; the left test is for forms that started outside on that side.
  if (L + W > Area.right) L = Area.right - W;
  if (L < Area.left) L = Area.left;
  Form = Rect::fromBounds(L, Form.top, W, Form.height());
  return !(Form == Old);
}

// All conditions must hold: the view allows deleting, there is a record, its first field is over
// 100 or the package is the named exception, and the record is not marked as undeletable. A value
// of exactly 100 is refused outside that package.
bool DetailedDeleteAllowed(bool EditModeDelete, int RecordCount, std::int64_t FirstFieldValue,
                           const std::string& Package, bool CannotBeDeleted) {
  if (!EditModeDelete || RecordCount < 1) return false;
  if (!(FirstFieldValue > 100 || pf::rtl::upperCase(Package) == "PKG_CHELTAVANS")) return false;
  return !CannotBeDeleted;
}

// The comparison is exact and case sensitive, so the caller must pass the field name in upper
// case.
bool IsNavigatorField(const std::string& F) {
  static const char* const Names[] = {"CODNCREDIT", "CODCOMANDA",  "CODIES",     "CODINTR",    "CODTRANSF",
                                      "CODCOMPENS", "CODTREZOR",   "CODRECLAMATIE", "CODTASK", "CODRAPORTP",
                                      "CODEMULARE", "CODBCAR",     "CODCANTAR",  "CODPLATA",   "CODLANSARE",
                                      "CODOPORTUNITATE", "CODCONTRACT", "CODOFERTA", "CODSERTAR", "CODPACHETE"};
  return std::any_of(std::begin(Names), std::end(Names), [&](const char* N) { return F == N; });
}

std::string TitleCase(const std::string& Caption) {
  std::string R = pf::rtl::lowerCase(Caption);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // signed char gives for bytes above 127. Only the first byte is raised.
  if (!R.empty()) R[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(R[0])));
  return R;
}

std::vector<ExtraColumn> ParseExtraColumns(const std::string& SuplimCols, const std::string& SuplimColsDisplay) {
  std::vector<ExtraColumn> Out;
  std::string S = pf::rtl::trim(SuplimCols);
  std::string D = pf::rtl::trim(SuplimColsDisplay);
  if (S.rfind("\r\n", 0) == 0) S.erase(0, 2);
  if (S.size() >= 2 && S.compare(S.size() - 2, 2, "\r\n") == 0) S.erase(S.size() - 2);
  S = pf::rtl::trim(S);
  // The comment mark before the comma makes the separator distinct, so commas inside an expression
  // such as nvl(a, b) do not split it.
  static const std::string Sep = "/*lc*/,";
  while (!S.empty()) {
    std::string Item;
    const std::size_t P = S.find(Sep);
    if (P == std::string::npos) {
      Item = S;
      S.clear();
    } else {
      Item = S.substr(0, P);
      S.erase(0, P + Sep.size());
    }
    // The alias follows the last " as ": an expression may hold its own (cast(x as number)).
    const std::size_t As = Item.rfind(" as ");
    const std::string Alias = As == std::string::npos ? std::string() : pf::rtl::trim(Item.substr(As + 4));
    // An item without an alias ends the parsing, and the items after it are dropped too, because a
    // column cannot be bound without a field name.
    if (Alias.empty()) break;
    std::string Caption;
    const std::string Open = "<" + Alias + " ", Close = " " + Alias + ">";
    const std::size_t A = D.find(Open);
    if (A != std::string::npos) {
      const std::size_t B = D.find(Close, A + Open.size());
      if (B != std::string::npos) {
        Caption = pf::rtl::trim(D.substr(A + Open.size(), B - A - Open.size()));
        // The caption that was used is cut out, so a second column with the same alias finds the
        // next caption and not this one again.
        D.erase(A, B + Close.size() - A);
      }
    }
    if (Caption.empty()) Caption = Alias;
    Out.push_back({Alias, TitleCase(Caption)});
  }
  return Out;
}

// Wide enough for the title in bold with its sort mark and margins, so a new column is read before it is sized.
static int TitleWidth(kvz::TKalvDBColumn& C) {
  // One small bitmap is kept between calls only to have a canvas to measure text on; its size has
  // no bearing on the result.
  static ui::Bitmap Measure(4, 4);
  ui::Canvas& M = Measure.canvas();
  M.font().assign(C.title().font());
  M.font().setStyle(M.font().style() | ui::fsBold);
  return M.textWidth(C.title().caption()) + 24;
}

// Widens each shown column that is too narrow for its title by taking pixels from one donor. A
// donor gives no more than its room beyond its own title, so a column that already fits is not
// spoiled by a later one. With 30 pixels missing and rooms of 10 and 20 elsewhere, the second
// gives 20 and the column stays 10 short.
void FitColumnsToTitles(kvz::TKalvDBCustomGrid& Grid) {
  auto Shown = [](kvz::TKalvDBColumn* C) { return C->visible() && !C->IsSelector && !C->title().caption().empty(); };
  for (int i = 0; i < Grid.Columns().count(); ++i) {
    kvz::TKalvDBColumn* C = Grid.Column(i);
    if (!Shown(C)) continue;
    const int Need = TitleWidth(*C) - C->width();
    if (Need <= 0) continue;
    // taken from the column with the most room beyond its own title, so the grid keeps its width
    kvz::TKalvDBColumn* Donor = nullptr;
    // Starting from zero means that only a column with real room can become the donor; among equal
    // ones the first is kept.
    int Spare = 0;
    for (int j = 0; j < Grid.Columns().count(); ++j) {
      kvz::TKalvDBColumn* D = Grid.Column(j);
      if (D == C || !Shown(D)) continue;
      const int Room = D->width() - TitleWidth(*D);
      if (Room > Spare) Spare = Room, Donor = D;
    }
    if (!Donor) continue;
    const int Take = std::min(Need, Spare);
    Donor->setWidth(Donor->width() - Take);
    C->setWidth(C->width() + Take);
  }
}

// Adds a grid column for each parsed item, or remakes the existing one when the columns came from
// the fields. Finish runs for each column added or remade, after its other settings, so it can
// override them.
void AddExtraColumns(kvz::TKalvDBCustomGrid& Grid, const std::vector<ExtraColumn>& Columns,
                     const std::function<void(kvz::TKalvDBColumn&)>& Finish) {
  if (Columns.empty()) return;
  // Columns that follow the fields are remade from them at every opening, losing the design's captions.
  const bool FromFields = Grid.Columns().state() == ui::csDefault;
  if (FromFields) Grid.Columns().setState(ui::csCustomized);
  for (const ExtraColumn& E : Columns) {
    kvz::TKalvDBColumn* C = Grid.GetColumnByFieldName(E.Alias);
    // In a grid with its own column list an existing column may carry saved width and title, so it
    // is left as it is.
    if (C && !FromFields) continue;
    if (!C) C = static_cast<kvz::TKalvDBColumn*>(Grid.Columns().add());
    C->setReadOnly(true);
    C->title().setCaption(E.Caption);
    C->title().setAlignment(ui::taCenter);
    C->setFieldName(E.Alias);
    // The caption must be set before this line, because the width is measured from it; 50 pixels
    // is the lower limit.
    C->setWidth(std::max(50, TitleWidth(*C)));
    C->Sortable = true;
    C->DataType = 0;
    if (Finish) Finish(*C);
  }
}

// Sets the column's kind, alignment and field format from the field's data type. Kind 1 is given
// to numbers and 2 to dates; kind 3 centres a text column and is kept for it. A type not listed
// keeps the kind the column had.
void FormatColumnByType(kvz::TKalvDBColumn& C, db::Field& F) {
  int Kind = C.DataType;
  ui::Alignment Align = Kind == 3 ? ui::taCenter : ui::taLeftJustify;
  const char* Display = nullptr;
  const char* Mask = nullptr;
  switch (F.dataType()) {
    case db::ftSmallint:
    case db::ftInteger:
    case db::ftWord:
    case db::ftLargeint:  // keys on the server are often bigint, and every integer of the embedded database
      Kind = 1, Align = ui::taRightJustify, Display = "###0";
      break;
    case db::ftFloat:
    case db::ftFMTBcd:
    case db::ftBCD:
    case db::ftCurrency:
      Kind = 1, Align = ui::taRightJustify, Display = "#,##0.###";
      break;
    case db::ftDate:
    case db::ftTime:
    case db::ftDateTime:
    case db::ftTimeStamp:
      Kind = 2, Align = ui::taLeftJustify, Mask = "99.99.9999";
      break;
    case db::ftString:
    case db::ftWideString:
    case db::ftFixedChar:
    case db::ftMemo:
    case db::ftWideMemo:
      // A text read as a number or a date (a column of another kind before) would be compared with one on the
      // server, which refuses that.
      if (Kind == 1 || Kind == 2) Kind = 0;
      break;
    default:
      break;
  }
  // Run at every change of the list's data set: what is already so is left alone, so the data set's links hear
  // nothing.
  C.DataType = Kind;
  if (C.alignment() != Align) C.setAlignment(Align);
  // Display and Mask stay null for the types that set none, and then the field's own format is not
  // touched.
  if (Display && F.displayFormat() != Display) F.setDisplayFormat(Display);
  if (Mask && F.editMask() != Mask) F.setEditMask(Mask);
}

// Gives, for example, COD=125 for the field COD and the code 125. The name goes into the SQL text
// unquoted, so anything but a plain identifier yields an empty string, which callers must take as
// no filter possible.
std::string CodeFilter(const std::string& FieldName, std::int64_t Code) {
  static const std::regex Plain("^[A-Za-z_][A-Za-z0-9_$#]*$");
  if (!std::regex_match(FieldName, Plain)) return {};
  return FieldName + "=" + std::to_string(Code);
}

// Builds the text in two steps, first the count and then the frame around it. With the built-in
// texts, used while MLCtrl32 is null, 1 gives "Filtru : o linie" and 25 gives "Filtru : 25 linii".
std::string FilterCountCaption(int RecordCount) {
  const std::string Count =
      RecordCount == 1 ? (MLCtrl32 ? MLCtrl32->mlOLinie.Text() : std::string("o linie"))
                       : pf::rtl::format(MLCtrl32 ? MLCtrl32->mlSLinii.Text() : std::string("%s linii"),
                                         std::to_string(RecordCount));
  return pf::rtl::format(MLCtrl32 ? MLCtrl32->mlFiltruS.Text() : std::string("Filtru : %s"), Count);
}

// Joins caption and field texts, as in "Clienti/12, Cluj, ", with the last separator left in.
// Adding stops once the text is over 70 bytes, and the final cut holds that limit even for one
// very long field.
std::string RowIdentification(const std::string& Caption, const std::vector<std::string>& FieldTexts) {
  std::string R = Caption + "/";
  for (const std::string& T : FieldTexts) {
    if (R.size() > 70) break;
    R += T + ", ";
  }
  return R.substr(0, 70);
}

}  // namespace kvz::listform

// ---------------------------------------------------------------------------------------------------------------
// Process-wide state

bool& g_AutoDisconnected = g_AppClosing;
// A second name for an existing variable, like the one above it: a write through either name is
// seen through both.
bool& g_ClosingAll = g_AutoCloseFlag2;
// Lowered just before g_AfterDetailedEdit is called, so a value left by earlier work does not
// reach that call.
bool g_ExtraColumnsChanged = false;
// Called after the editor of a detail list has closed, for an edit as well as for an added record.
// It may be empty.
std::function<void()> g_AfterDetailedEdit;
// When set, a single-document list whose module is on another connection is moved to the current
// one as it is shown; see doShow.
bool g_SwitchToCurrentConnection = false;
bool g_ViewsTestOn = false;
std::string g_PortingUser = "?";
// A replaceable source of the current time; the default asks the system clock.
std::function<pf::rtl::DateTime()> g_ListFormClock = [] { return pf::rtl::now(); };

kvz::TKalvDBSearchGrid* g_LastSearchGrid = nullptr;
kvz::TKalvDBSearchGrid* g_PrevSearchGrid = nullptr;
bool g_ChooseWithInfo = false;
bool g_SelectAllRunning = false;
bool g_StopSelectAll = false;

// Returns null for a kind outside the table, so a stored option that names no design falls back to
// the form's own colours in ApplyListDesign.
const TDesignObj* ListFormDesign(int Kind) {
  if (Kind < 0 || Kind >= static_cast<int>(DesignObjs.size())) return nullptr;
  return DesignObjs[static_cast<std::size_t>(Kind)];
}

int ListFormDesignKind() { return g_Options ? g_Options->DateSauListe : 0; }

// Looks for the first "@" in each filter cell and checks the text after it as a raw SQL condition,
// at most 500 characters of it. The first fault found is returned as text, and an empty result
// means no fault. Cells without "@" are not checked here.
std::string FilterRowFault(kvz::TKalvDBCustomGrid* Grid) {
  kvz::TKalvStringGrid* G = Grid ? Grid->FilterGrid() : nullptr;
  if (!G) return {};
  for (int c = 0; c < G->colCount(); ++c) {
    const std::string Text = G->cells(c, 0);
    const std::size_t At = Text.find('@');
    if (At == std::string::npos) continue;
    const std::string Raw = Text.substr(At + 1, 500);
    if (pf::rtl::trim(Raw).empty()) return "an empty condition";
    if (const TSqlFragmentFault F = SqlFragmentFault(Raw); F != TSqlFragmentFault::None) return SqlFragmentFaultText(F);
  }
  return {};
}

// Checks the row's raw conditions, composes the filter and hands it to the view. A refused filter
// is shown to the user and reported as false, so callers need not catch standard exceptions. False
// without a message means that another statement was still running.
bool ApplyFilterRowToView(kvz::TKalvDBCustomGrid& Grid, TKalvDBDataViewProps& View) {
  auto Refuse = [](const std::string& Cause) {
    const std::string Title = TKalvDBSearchBaseForm::MlT(&TMLCtrl32::mlEroareInConditie, "Eroare in conditie!");
    // the cause quotes the user's text and the server's words: its "#" and "`" are theirs, no mark-up
    ShowKalvMessage(Title + "\n" + AsWrittenInMessage(Cause), "", mtError, mbOKOnly, mbOK);
    return false;
  };
  // A filter asked for while the list's statement still runs waits for nothing: the one running goes on.
  if (UserSqlRunning()) return false;
  if (const std::string Fault = FilterRowFault(&Grid); !Fault.empty()) return Refuse(Fault);
  // Kept so that a filter that fails while being composed or applied does not leave its caption on
  // the grid.
  const std::string ShownCaption = Grid.FilterCaption;
  try {
    View.SetSQLFilterText(Grid.ComposeFilter(false));
    return true;
  } catch (const std::exception& E) {
    Grid.FilterCaption = ShownCaption;
    return Refuse(E.what());
  }
}

// Turns a string grid into a single line of editable cells with one fixed column at the left. Two
// pixels of the height are left out, but the row is never lower than 16: a height of 30 gives 28,
// and 17 gives 16.
void PrepareFilterRow(kvz::TKalvStringGrid* Row, int Height) {
  Row->setRowCount(1);
  Row->setFixedRows(0);
  Row->setFixedCols(1);
  Row->setDefaultRowHeight(std::max(16, Height - 2));
  Row->setOptions(ui::goFixedVertLine | ui::goVertLine | ui::goEditing | ui::goAlwaysShowEditor | ui::goTabs);
  Row->setBorderStyle(ui::bsNone);
}

// Creates one customizer for each class registered for this form type. FReleaseOnRemove is set
// before the pointer leaves the unique_ptr, because from then on the removal from the form is what
// frees the object.
void AttachCustomizers(TKalvTitleForm* Form, std::type_index Class) {
  for (const TKalvCustomizerClass& K : GetCustomizersManager().GetCustomizers(Class)) {
    std::unique_ptr<TKalvCustomizer> C = K.Create();
    C->FReleaseOnRemove = true;
    Form->AddCustomizer(C.release());
  }
}

// The object is made at the first call, so another unit may fill the hooks during its own start-up
// whatever the order of initialisation. Each hook can be empty and must be tested before it is
// called.
TListFormHooks& ListFormHooks() {
  static TListFormHooks H;
  return H;
}

namespace {
// -1 means not read yet, 0 means no and 1 means yes.
int g_ViewTopLevel = -1;
}

// Reads the setting once and keeps the answer for the rest of the run. A missing or unreadable
// value counts as true, FALSE and 0 as false, and another number as true unless it is zero.
bool IsViewTopLevel() {
  if (g_ViewTopLevel < 0) {
    const std::string V = pf::rtl::trim(ReadPlainIniBesideExe("NewDesign", "ViewTopLevel", "Defaults.Ini"));
    bool B = true;
    if (!V.empty()) {
      const std::string U = pf::rtl::upperCase(V);
      if (U == "FALSE" || U == "0") B = false;
      else if (U == "TRUE") B = true;
      else {
        std::int64_t N = 0;
        if (pf::rtl::tryStrToInt64(V, N)) B = N != 0;
      }
    }
    g_ViewTopLevel = B ? 1 : 0;
  }
  return g_ViewTopLevel == 1;
}

// -1 makes the next IsViewTopLevel read the ini file again; 0 or 1 fixes the answer without
// reading it.
void ResetViewTopLevel(int Value) { g_ViewTopLevel = Value; }

// A docked form belongs to its parent and a floating one to its popup parent. A form with a parent
// of another class gives null, even when its popup parent is a main window.
kvz::TKalvMainWnd* OwningMainWnd(ui::Form* Form) {
  if (!Form) return nullptr;
  if (auto* M = dynamic_cast<kvz::TKalvMainWnd*>(Form->parent())) return M;
  if (!Form->parent()) return dynamic_cast<kvz::TKalvMainWnd*>(Form->popupParent());
  return nullptr;
}

// Gives the offset of the main window's client area for a floating form, and zero for a docked
// one, whose coordinates are already relative to its parent. The origin is asked for only once the
// window handle exists.
Point PopupParentOrigin(ui::Form* Form) {
  if (Form && !Form->parent())
    if (auto* M = dynamic_cast<kvz::TKalvMainWnd*>(Form->popupParent()); M && M->handleAllocated())
      return M->clientOrigin();
  return {0, 0};
}

// ---------------------------------------------------------------------------------------------------------------
// The form

TKalvDBSearchBaseForm::TKalvDBSearchBaseForm(Component* AOwner) : TKalvTitleForm(AOwner) {
  On_EDIT_MULTI = nullptr;
  FSearchStart = kKeyEnter;
  FBaseDS = new TKalvDBNotPersistentDataSource(this);
  FBaseDS->setName(name().empty() ? "BaseDS" : name() + "_BaseDS");
  // With automatic editing off, typing in a control bound to this source does not put the data set
  // into edit state.
  FBaseDS->setAutoEdit(false);
}

// The form's own source keeps the form's name (a description, or the list that shows the form, names it later).
void TKalvDBSearchBaseForm::setName(const std::string& NewName) {
  TKalvTitleForm::setName(NewName);
  // The source may already be gone, since notification clears the field when it is removed.
  if (FBaseDS) FBaseDS->setName(NewName.empty() ? "BaseDS" : NewName + "_BaseDS");
}

TKalvDBSearchBaseForm::~TKalvDBSearchBaseForm() {
  // This flag and the alive token are changed before anything is freed: wndProc then drops a late
  // notice of a closed editor, and a queued ExpandGridLater call does nothing.
  FDestroying = true;
  *FAliveToken = false;
  // The editor holds a pointer to this form as its search form, so it goes first, while this form
  // is still whole.
  FreeEditForm();
  MultiFormsObj.reset();
  // The view props can outlive this form, so their pointer to it is cleared, but only if another
  // form has not taken its place.
  if (FViewProps && FViewProps->SearchForm() == this) FViewProps->SetSearchForm(nullptr);
}

// The base grid is the first search grid on the form with tag 101. A form without one keeps
// FBaseGrid null, which is why the other methods test it.
void TKalvDBSearchBaseForm::loaded() {
  TKalvTitleForm::loaded();
  for (int i = 0; i < componentCount(); ++i)
    if (components(i)->tag() == 101)
      if (auto* G = dynamic_cast<kvz::TKalvDBSearchGrid*>(components(i))) {
        FBaseGrid = G;
        break;
      }
  if (FBaseGrid) {
    FBaseFilter = FBaseGrid->FilterGrid();
    // The grid's events are passed on to the form's own handlers, which are looked up at each
    // call, so a handler assigned after loading still takes effect.
    FBaseGrid->OnDrawTreeIcon = [this](Component* S, ui::Canvas& C, ui::Bitmap& B, ui::Column* Col, int ACol,
                                       int ARow, bool IsLeaf, int Level, bool& Painted) {
      if (FOnDrawTreeIcon) FOnDrawTreeIcon(S, &C, &B, Col, ACol, ARow, IsLeaf, Level, Painted);
    };
    FBaseGrid->OnCheckNodeType = [this](Component* S, ui::Column* Col, int ACol, int ARow, bool& IsLeaf, int& Level) {
      if (FOnCheckNodeType) FOnCheckNodeType(S, Col, ACol, ARow, IsLeaf, Level);
    };
    FBaseGrid->OnDrawACell = [this](Component* S, ui::Canvas& C, const Rect& R, int DataCol, ui::Column* Col,
                                    ui::GridDrawState State, bool& Painted) {
      if (FOnDrawACell) FOnDrawACell(S, &C, R, DataCol, Col, static_cast<unsigned>(State), Painted);
    };
  }
}

void TKalvDBSearchBaseForm::notification(Component* C, pf::rtl::Operation Op) {
  TKalvTitleForm::notification(C, Op);
  if (Op != pf::rtl::opRemove) return;
  // The editor may be destroyed by someone else; forgetting it here keeps FreeEditForm from
  // deleting it a second time.
  if (C == FEditForm) FEditForm = nullptr;
  if (C == FBaseDS) FBaseDS = nullptr;
}

pf::rtl::Component* TKalvDBSearchBaseForm::SearchGrid() { return FBaseGrid; }

// The widths are set from the message queue, after the current call has finished. The lambda holds
// only a weak pointer to the alive token, so a form destroyed in between is not touched.
// Stretching comes first, because fitting the titles afterwards only moves width between columns.
void TKalvDBSearchBaseForm::ExpandGridLater() {
  if (!visible() || !FBaseGrid) return;
  std::weak_ptr<bool> Alive = FAliveToken;
  ui::application().queue([Alive, this] {
    if (auto A = Alive.lock(); A && *A && FBaseGrid) {
      FBaseGrid->ExpandToGridWidth();
      kvz::listform::FitColumnsToTitles(*FBaseGrid);
    }
  });
}

TKalvDBDataViewInfo* TKalvDBSearchBaseForm::GetViewInfo() { return FViewProps ? FViewProps->Info() : nullptr; }

db::DataSet* TKalvDBSearchBaseForm::_View() const { return FViewProps ? FViewProps->View() : nullptr; }

// Ties the form to a view and its table and copies the column definitions into the grid. The
// copying is left out when there is no grid or the definition's list is of another class; the grid
// then keeps its columns, while FViewProps and FTable are set all the same.
void TKalvDBSearchBaseForm::SetView(TKalvDBDataViewProps* Value) {
  FViewProps = Value;
  if (!Value) return;
  FTable = Value->Table();
  TKalvDBDataViewInfo* Info = Value->Info();
  if (!FBaseGrid || !Info || !Info->Columns()) return;
  // The definition's column set is the grid's own kind of column list when the grid unit made it.
  auto* Src = dynamic_cast<kvz::TMyDBGridColumns*>(Info->Columns());
  if (!Src) return;
  FBaseGrid->Columns().beginUpdate();
  FBaseGrid->Columns().clear();
  for (int i = 0; i < Src->count(); ++i)
    static_cast<kvz::TKalvDBColumn*>(FBaseGrid->Columns().add())->Assign(*Src->Item(i));
  FBaseGrid->Columns().endUpdate();
  FBaseGrid->setDefaultDrawing(true);
  // Cleared before the new columns are looked at, so the position of the earlier view's selector
  // does not remain.
  FBaseGrid->SetSeparatorColumn(0);
  int Separator = 0;
  for (int i = 0; i < FBaseGrid->Columns().count(); ++i) {
    kvz::TKalvDBColumn* C = FBaseGrid->Column(i);
    // The width is remembered before secondary columns are hidden, and OldVisible is taken after
    // that, so it records them as hidden.
    C->InvisibleWidth = C->width();
    if (C->IsSecondary) C->setVisible(false);
    C->OldVisible = C->visible();
    if (C->IsAutoComplete) C->InitAutoComplete();
    // With several selector columns the last one counts.
    if (C->IsSelector) Separator = i;
  }
  if (Separator > 0) FBaseGrid->SetSeparatorColumn(Separator);
  // With an empty column list the separator position 0 names no column, and the selector is not
  // started.
  if (FBaseGrid->SeparatorColumn() < FBaseGrid->Columns().count()) FBaseGrid->InitSelector();
}

// A form without a view or a table reports the inactive state, so callers need no null tests.
TKalvDBNetState TKalvDBSearchBaseForm::GetNetState() {
  TKalvDBDataViewInfo* Info = GetViewInfo();
  return Info && Info->Table() ? Info->Table()->NetState() : dsNetInactive;
}

void TKalvDBSearchBaseForm::SetHasFocus(bool Value) {
  FHasFocus = Value;
  if (TitleBar()) TitleBar()->SetGrayed(!Value);
}

// Creates the editor at the first request from the class name in the view's description, then
// returns the same one until FreeEditForm. Without a class name the user gets a message and EAbort
// is raised, which the callers pass on without a second message.
pf::rtl::Component* TKalvDBSearchBaseForm::GetEditForm() {
  TKalvDBDataViewInfo* Info = GetViewInfo();
  if (!FEditForm && Info) {
    if (Info->EditClass().empty()) {
      ShowKalvMessage("Nu pot crea editorul !", "", mtError, mbOKOnly, mbOK);
      throw pf::rtl::EAbort("");
    }
    auto* F = dynamic_cast<TKalvDBEditForm*>(pf::rtl::findClass(Info->EditClass()).create(&ui::application()));
    if (!F) throw pf::rtl::Exception("Nu pot crea editorul !");
    FEditForm = F;
    // The editor is owned by the application and not by this form, so its removal has to be asked
    // for explicitly to reach notification.
    freeNotification(F);
    F->setTag(FViewProps->tag());
    F->SetSearchForm(this);
    F->FOriginalCurrentView = FViewProps;
    // FTable comes from SetView, so the view must be set before the editor is first requested.
    if (F->MainSource()) F->MainSource()->setDataSet(FTable);
  }
  return FEditForm;
}

// Takes a pointer to a member of the text module, so the text is looked up at the call, and gives
// the fallback while that module does not exist.
std::string TKalvDBSearchBaseForm::MlT(const TmlText TMLCtrl32::*Item, const char* Fallback) {
  return MLCtrl32 ? (MLCtrl32->*Item).Text() : std::string(Fallback);
}

// The key is consumed only when a call was really cancelled; otherwise Esc goes on to its usual
// meaning.
bool TKalvDBSearchBaseForm::EscCancelsRunningCall(int& Key) {
  if (Key != pf::ui::VK_ESCAPE || !CancelRunningCalls()) return false;
  Key = 0;
  return true;
}

// The common end of editing, adding and deleting. It runs from a TFinally, possibly while an
// exception is on its way, so a failure to close the table is swallowed and the buttons, the
// editor and the cursor are still restored.
void TKalvDBSearchBaseForm::EndTableWork() {
  try {
    if (FTable) FTable->close();
  } catch (...) {
  }
  EnableButtons();
  FreeEditForm();
  BusyCursor(false);
}

void TKalvDBSearchBaseForm::GridDeleteCurrentRecord(bool& Deleted) {
  Deleted = false;
  TKalvDBDataViewInfo* Info = GetViewInfo();
  const std::string Q = "<UNIC" + (_View() && Info ? Info->Caption() : std::string()) + "UNIC>" +
                        MlT(&TMLCtrl32::mlStergiInregistrareaCurentasigur, "Stergi inregistrarea curenta.##SIGUR ?");
  if (!AskYesNo(Q)) return;
  // Set up only after the user has agreed, so a refusal leaves the table alone. Standing outside
  // the try block, it runs after the handlers, and an error message is shown before the table is
  // closed.
  TFinally Final{[this] { EndTableWork(); }};
  try {
    if (Info && Info->owner() && _View()) Info->owner()->setTag(_View()->tag());
    BusyCursor(true);
    if (FTable) {
      FTable->SetCurrentView(View());
      FTable->NetDelete();
    }
    // Reached only when NetDelete returned normally; an abort or an error leaves Deleted false.
    Deleted = true;
  } catch (const pf::rtl::EAbort&) {
  } catch (...) {
    ShowKalvMessage(MlT(&TMLCtrl32::mlInregistrareaNuPoateFiStearsa, "Inregistrarea nu poate fi stearsa !"), "",
                    mtError, mbOKOnly, mbOK);
    throw;
  }
}

void TKalvDBSearchBaseForm::FreeEditForm() {
  TKalvDBEditForm* F = FEditForm;
  // The field is cleared before the delete, so code that runs during the destruction finds no
  // editor instead of a half-destroyed one.
  FEditForm = nullptr;
  delete F;
}

void TKalvDBSearchBaseForm::BusyCursor(bool On) {
  // A cursor can be asked for while the application object does not exist, and then there is no
  // screen to set it on.
  if (ui::Application::exists()) ui::screen().setCursor(On ? ui::crHourGlass : ui::crDefault);
}

// Recolours the form and those panels, at any depth, that had the old form colour as their own;
// panels of another colour keep it. The filter row follows the new colours only if it still had
// the standard filter colour.
void TKalvDBSearchBaseForm::ApplyFormColor(TColor C) {
  const TColor Old = color();
  // Read before SetBaseColors, which may recolour the row; these are the values put back at the
  // end when the row had a colour of its own.
  const TColor OldFilter = FBaseFilter ? FBaseFilter->color() : 0, OldFixed = FBaseFilter ? FBaseFilter->fixedColor() : 0;
  const bool FilterPlain = FBaseFilter && OldFilter == FilterColor;
  setColor(C);
  std::function<void(ui::WinControl*)> Walk = [&](ui::WinControl* W) {
    for (int i = 0; i < W->controlCount(); ++i) {
      ui::Control* Ch = W->controls(i);
      if (auto* P = dynamic_cast<ui::Panel*>(Ch); P && !P->parentColor() && P->color() == Old) P->setColor(C);
      if (auto* WC = dynamic_cast<ui::WinControl*>(Ch)) Walk(WC);
    }
  };
  Walk(this);
  SetBaseColors(C);
  if (!FBaseFilter) return;
  if (FilterPlain) {
    FBaseFilter->setFixedColor(FBaseFilter->color());
  } else {
    FBaseFilter->setColor(OldFilter);
    FBaseFilter->setFixedColor(OldFixed);
  }
}

// Applies the chosen list design to the form, the grid and the title bar. Without a design only
// the base colours are derived from the form's present colour. An empty font name or a size of
// zero leaves the bar's own font value.
void TKalvDBSearchBaseForm::ApplyListDesign(TKalvTitleBar* Bar) {
  const TDesignObj* D = ListFormDesign(ListFormDesignKind());
  if (!D) {
    SetBaseColors(color());
    return;
  }
  SetBaseColors(D->ViewColor);
  if (!FBaseGrid || !Bar) return;
  FBaseGrid->setFixedColor(kvz::LightenColor(D->ViewGColor, 40));
  FBaseGrid->setColor(D->ViewGColor);
  FBaseGrid->SelColor = D->ViewSelColor;
  Bar->SetTitleColor(D->VTitleFontColor);
  Bar->font().setColor(D->VTitleFontColor);
  if (!D->VTitleFontName.empty()) Bar->font().setName(D->VTitleFontName);
  if (D->VTitleFontSIZE > 0) Bar->font().setSize(D->VTitleFontSIZE);
  Bar->font().setStyle(D->VTitleFontBold == 1 ? (Bar->font().style() | ui::fsBold) : (Bar->font().style() & ~ui::fsBold));
}

void TKalvDBSearchBaseForm::SetFilterRowColor(TColor C) {
  if (!FBaseFilter) return;
  FBaseFilter->setColor(C);
  FBaseFilter->setFixedColor(C);
}

void TKalvDBSearchBaseForm::SetEditFormColor(TColor C) {
  // clNone stands for no colour given, and an unchanged colour is skipped to spare the walk over
  // the controls and the repaint.
  if (C == pf::rtl::clNone || C == color()) return;
  ApplyFormColor(C);
  UpdateFrame();
  invalidate();
}

// --- show

void TKalvDBSearchBaseForm::OpenViewOrWithoutDesign(TKalvDBDataViewInfo& Info, db::DataSet& V, bool Refresh) {
  // First a normal refresh or open; only a refusal of the SQL by the server leads to the second
  // try without the design.
  try {
    if (Refresh) V.refresh();
    else V.open();
  } catch (const EKalvUserSqlCancelled&) {
    // A cancel by the user is not a fault of the design, so it is passed on at once and no second
    // try is made.
    throw;
  } catch (const EKalvUserSqlRefused& E) {
    if (!Info.HasDesign()) throw;
    // The list is tried once without its design: when that opens, the design was at fault, and the user still
    // reaches the list and from it the designer that can mend it; when not, the refusal is the filter's, as before.
    const std::exception_ptr Refusal = std::current_exception();
    const TKalvDBDataViewInfo::TDesignPieces Kept = Info.SetDesignAside();
    try {
      // The second try always closes and opens, even when a refresh was asked for, because the
      // statement without the design has other columns.
      V.close();
      V.open();
    } catch (const std::exception&) {
      Info.PutDesignBack(Kept);
      // A plain throw would raise the error of the second try here; the saved pointer brings back
      // the first refusal.
      std::rethrow_exception(Refusal);
    }
    // the columns the design put in the grid have no field now
    if (FBaseGrid)
      for (const kvz::listform::ExtraColumn& X : kvz::listform::ParseExtraColumns(Kept.Cols, Kept.ColsDisplay))
        if (kvz::TKalvDBColumn* C = FBaseGrid->GetColumnByFieldName(X.Alias)) FBaseGrid->Columns().remove(C);
    Info.WarnDesignRefused(E.what());
  }
}

// Opens the view, goes to the start record, binds the columns, shows the form and, if wanted,
// moves a single-document list to the current connection. BeforeShowSearch comes last, when the
// connection and the filter are settled.
void TKalvDBSearchBaseForm::doShow() {
  TKalvDBDataViewInfo* Info = GetViewInfo();
  db::DataSet* V = _View();
  if (FBaseDS && FViewProps) FBaseDS->setDataSet(V);
  if (Info && FBaseGrid) {
    FBaseGrid->setDataSource(FBaseDS);
    if (V) {
      if (!V->active()) OpenViewOrWithoutDesign(*Info, *V, false);
      if (V->active()) {
        if (!Info->Detailed && FViewProps->ForceRefresh()) OpenViewOrWithoutDesign(*Info, *V, true);
        if (Info->Detailed) V->first();
      }
      // The start code is first looked for among the loaded records; only when it is not there is
      // the view filtered to it. A name that CodeFilter refuses leaves the list unfiltered and a
      // line in the trace.
      if (V->active() && FSearchInitCode > 0) {
        bool Found = false;
        if (V->recordCount() > 0 && V->fieldCount() > 0)
          Found = V->locate(V->fields(0)->fieldName(), pf::rtl::Value(static_cast<std::int64_t>(FSearchInitCode)));
        if (!Found && V->fieldCount() > 0) {
          const std::string F = kvz::listform::CodeFilter(V->fields(0)->fieldName(), FSearchInitCode);
          if (!F.empty()) FViewProps->SetSQLFilterText(F);
          else AddTraceLine("Start code without filter: ", V->fields(0)->fieldName());
        }
      }
      // Zero still sets the position; a negative code means that the list stays where it is.
      if (FSearchInitCode >= 0) FViewProps->SetToPos(FSearchStart, FSearchInitCode);
    }
  }
  if (FBaseGrid) {
    // Whatever opens the view again (the refresh corner, a filter, another connection) the list's columns keep the
    // kinds their filter cells are read by.
    FBaseGrid->OnColumnField = [](kvz::TKalvDBCustomGrid*, kvz::TKalvDBColumn& C, db::Field& F) {
      kvz::listform::FormatColumnByType(C, F);
    };
    // Called after the handler is set, because the view may be open already and its fields must
    // still pass through the handler.
    FBaseGrid->BindColumnFields();
    FBaseGrid->OnColumnsFromFields = [this](Component*) {
      if (visible()) SetUpShownColumns();
    };
  }
  if (Info && !Info->EditClass().empty()) SetEditFormColor(FormClassColor(Info->EditClass()));
  TKalvTitleForm::doShow();
  // The form has been shown, but with the application closing no connection is changed any more.
  if (g_AutoDisconnected) return;
  if (Info && Info->SingleDocument && g_SwitchToCurrentConnection && Info->Module() && g_CurrentConnection &&
      Info->Module()->SQLConnection() != g_CurrentConnection && V) {
    const bool WasOpen = V->active();
    // The view is closed before the module changes its connection, and it is opened again only if
    // it was open.
    if (WasOpen) V->close();
    Info->Module()->SetSQLConnection(g_CurrentConnection);
    // The other database's query may give its columns other kinds: the list opens there without the filter made
    // for the old ones, and the filter row's cells are read again by the new fields' kinds.
    const std::string Kept = FViewProps && Info->SQLFiltered() ? FViewProps->SQLFilterText() : std::string();
    const bool Again = WasOpen && !Kept.empty() && Kept != "1=0";
    // A condition that no row meets lets the view open on the new database just to learn its field
    // kinds, without running the old filter there.
    if (Again) FViewProps->SetSQLFilterText("1=0");
    if (WasOpen) V->open();
    if (Again) {
      // A cell holding only spaces counts as empty.
      bool Typed = false;
      if (kvz::TKalvStringGrid* Row = FBaseGrid ? FBaseGrid->FilterGrid() : nullptr)
        for (int c = 0; c < Row->colCount(); ++c) Typed = Typed || !pf::rtl::trim(Row->cells(c, 0)).empty();
      // Built by the same function as the filter set above, so an equal text shows that the old
      // filter was only the start record's.
      const std::string StartCode = FSearchInitCode > 0 && V->fieldCount() > 0
                                        ? kvz::listform::CodeFilter(V->fields(0)->fieldName(), FSearchInitCode)
                                        : std::string();
      // Typed cells are composed again, after the columns have taken the kinds of the new fields.
      // If no branch here applies, the condition without rows stays in force.
      if (Typed) {
        FBaseGrid->BindColumnFields();
        ApplyFilterRowToView(*FBaseGrid, *FViewProps);
      } else if (Kept == StartCode) {
        FViewProps->SetSQLFilterText(Kept);  // the start record's, by its code
      } else if (Info->FiltruVid) {
        // made of cells no longer there, for the old columns: the empty row's meaning
        FViewProps->SetSQLFilterText("");
      }
    }
  }
  if (FViewProps) FViewProps->BeforeShowSearch(Info, V);
}

// --- edit and add

void TKalvDBSearchBaseForm::EditCurrentRecord(int aHelpContext) {
  // The table is opened under this list's view, the editor runs modally, and the TFinally then
  // closes the table and frees the editor. Each edit therefore starts with a new editor.
  TKalvDBDataViewInfo* Info = GetViewInfo();
  db::DataSet* V = _View();
  if (FBaseGrid) FBaseGrid->SetSearchText(std::string());
  if (Info && Info->owner() && V) Info->owner()->setTag(V->tag());
  BusyCursor(true);
  TFinally Final{[this] { EndTableWork(); }};
  try {
    if (FTable) {
      FTable->SetCurrentView(FViewProps);
      FTable->open();
    }
    DisableButtons();
    SetEditPos();
    if (auto* E = dynamic_cast<TKalvDBEditForm*>(GetEditForm())) {
      if (V) E->setTag(V->tag());
      if (E->EventProxy() && Info) E->EventProxy()->DataSource = nullptr;
      // A help context set in the editor's own design wins over the caller's.
      if (E->helpContext() == 0) E->setHelpContext(aHelpContext);
      if (Info) E->Module = Info->Module();
      E->showModal();
    }
    // The application may have begun to close while the editor was open; the list then closes too
    // instead of calling the hook for detail lists.
    if (g_AutoDisconnected) {
      close();
    } else if (Info && Info->Detailed) {
      g_ExtraColumnsChanged = false;
      if (g_AfterDetailedEdit) g_AfterDetailedEdit();
    }
  } catch (const pf::rtl::EAbort&) {
    throw;
  } catch (...) {
    // With SkipRaise set, the failure is shown as a record not yet saved and the method returns
    // normally; otherwise the caller gets the exception after the message.
    if (!SkipRaise) {
      ShowKalvMessage(MLCtrl32 ? MLCtrl32->mlNuPotAfisaFormaDeEditare.Text() : "Nu pot afisa forma de editare!", "",
                      mtError, mbOKOnly, mbOK);
      throw;
    }
    ShowKalvMessage(MLCtrl32 ? MLCtrl32->mlInregistrareaIncaNuEsteSalvata.Text() : "Inregistrarea inca nu este salvata !",
                    "", mtError, mbOKOnly, mbOK);
  }
}

std::int64_t TKalvDBSearchBaseForm::AddRecordInEditForm(int aHelpContext) {
  TKalvDBDataViewInfo* Info = GetViewInfo();
  db::DataSet* V = _View();
  std::int64_t Result = 0;
  if (FBaseGrid) FBaseGrid->SetSearchText(std::string());
  if (Info && Info->owner() && V) Info->owner()->setTag(V->tag());
  BusyCursor(true);
  // Tells the error handler whether NetAppend went through, since only then is there a new record
  // to cancel.
  bool Appended = false;
  TFinally Final{[this] {
    EndTableWork();
    // The focus comes back to the list after the editor is gone, but only if the form can take it
    // at that moment.
    if (canFocus()) setFocus();
  }};
  try {
    if (FTable) {
      FTable->SetCurrentView(FViewProps);
      FTable->NetAppend();
      Appended = true;
    }
    DisableButtons();
    SetEditPos();
    if (auto* E = dynamic_cast<TKalvDBEditForm*>(GetEditForm())) {
      if (V) E->setTag(V->tag());
      if (E->helpContext() == 0) E->setHelpContext(aHelpContext);
      if (Info) E->Module = Info->Module();
      E->showModal();
    }
    // The key must be read before the TFinally closes the table. A null first field, or a table
    // without fields, gives 0.
    if (FTable && FTable->fieldCount() > 0 && !FTable->fields(0)->isNull()) Result = FTable->fields(0)->asLargeInt();
    if (Info) Info->AfterRecordAdded(Info);
    if (g_AutoDisconnected) close();
    else if (Info && Info->Detailed) {
      g_ExtraColumnsChanged = false;
      if (g_AfterDetailedEdit) g_AfterDetailedEdit();
    }
  } catch (const pf::rtl::EAbort&) {
    throw;
  } catch (const std::exception& E) {
    ShowKalvMessage(std::string("Cannot edit record!\r\r") + E.what(), "", mtError, mbOKOnly, mbOK);
    // The new record is cancelled after a failure. An error of the cancel itself is swallowed, so
    // the caller receives the first one.
    if (Appended && FTable) {
      try {
        FTable->NetCancel();
      } catch (...) {
      }
    }
    throw;
  }
  return Result;
}

// --- settings

std::string TKalvDBSearchBaseForm::SettingsPath() const { return g_SettingsFolder + SaveName; }

// CurrentReader is set only while ReadChild runs, and the guard clears it even after an exception,
// so the Load functions never use a reader that is gone. A form without a SaveName has no stored
// settings.
void TKalvDBSearchBaseForm::ReadObj(IKalvReader* Reader) {
  if (SaveName.empty()) return;
  CurrentReader = Reader;
  struct Clear {
    IKalvReader*& R;
    ~Clear() { R = nullptr; }
  } clear{CurrentReader};
  KeySaveName = "Form@" + SaveName;
  ReadChild();
}

// The counterpart of ReadObj, with the same section name. The flush belongs to the guarded part,
// so a failed write is reported by an exception while CurrentWriter is still cleared.
void TKalvDBSearchBaseForm::WriteObj(IKalvWriter* Writer) {
  if (SaveName.empty()) return;
  CurrentWriter = Writer;
  struct Clear {
    IKalvWriter*& W;
    ~Clear() { W = nullptr; }
  } clear{CurrentWriter};
  KeySaveName = "Form@" + SaveName;
  WriteChild();
  Writer->Flush();
}

// Writes straight to the settings file first. If that fails, the settings go to a second file with
// ".new" added to its name, which then replaces the old one. Nothing is written for views with
// persistence switched off.
void TKalvDBSearchBaseForm::SaveConfig() {
  TKalvDBDataViewInfo* Info = GetViewInfo();
  if (!Info || !Info->PersistanceEnabled || !Info->Module()) return;
  const std::string Path = SettingsPath();
  try {
    TKalvPersistenceConfig::SetPersistencePath(Path);
    WriteObj(TKalvPersistenceConfig::GetWriter());
    TKalvPersistenceConfig::ReleaseWriter();
    return;
  } catch (...) {
    // The failed writer is let go here, before the second try asks for a new one.
    TKalvPersistenceConfig::ReleaseWriter();
  }
  // The old file stays until a fresh one has been written beside it and put in its place.
  const std::string Fresh = Path + ".new";
  try {
    pf::rtl::deleteFile(Fresh);
    TKalvPersistenceConfig::SetPersistencePath(Fresh);
    WriteObj(TKalvPersistenceConfig::GetWriter());
    TKalvPersistenceConfig::ReleaseWriter();
    // The writer is released and the path cleared before the rename, so the persistence layer no
    // longer points at the file being moved.
    TKalvPersistenceConfig::SetPersistencePath(std::string());
    std::filesystem::rename(Fresh, Path);
  } catch (...) {
    TKalvPersistenceConfig::ReleaseWriter();
    std::error_code ec;
    // This form of remove reports through ec and does not throw, so the clean-up cannot hide the
    // message that follows.
    std::filesystem::remove(Fresh, ec);
    // Past the main loop a box would close unseen: the failure goes to the error output and the trace instead.
    if (!UserCanSeeMessages()) {
      ReportFailedSave(Path, CurrentExceptionText());
      return;
    }
    ShowKalvMessage(pf::rtl::format(MLCtrl32->mlNuPotSalvaS.Text(), Path), MLCtrl32->mlEroareLaSalvare.Text(), mtError,
                    MsgBtn(mbCancel), mbCancel, 0);
  }
}

// Unlike SaveConfig it has no second try and lets errors reach the caller, so the upload hook runs
// only after the file was written.
void TKalvDBSearchBaseForm::ExportConfig() {
  TKalvPersistenceConfig::SetPersistencePath(SettingsPath());
  WriteObj(TKalvPersistenceConfig::GetWriter());
  TKalvPersistenceConfig::ReleaseWriter();
  if (EditFormHooks().UploadConfigFile) EditFormHooks().UploadConfigFile(SaveName);
}

// Outside WriteObj there is no writer, and the call does nothing; the Load functions return their
// default in the same way.
void TKalvDBSearchBaseForm::SaveInt(const std::string& Name, int Value) {
  if (CurrentWriter) CurrentWriter->WriteProperty(KeySaveName, Name, std::to_string(Value));
}

// True is stored as -1, and LoadBool accepts every number other than zero as true.
void TKalvDBSearchBaseForm::SaveBool(const std::string& Name, bool Value) {
  if (CurrentWriter) CurrentWriter->WriteProperty(KeySaveName, Name, Value ? "-1" : "0");
}

// A stored empty text cannot be told from a missing one; both give the default.
std::string TKalvDBSearchBaseForm::LoadString(const std::string& Name, const std::string& Default) {
  std::string V;
  if (CurrentReader) CurrentReader->ReadProperty(KeySaveName, Name, V);
  return V.empty() ? Default : V;
}

// The text is parsed as 64 bits and then checked against the range of an int, so 3000000000 is
// refused and not cut to a wrong number. Unreadable values give the default and a line in the
// trace.
int TKalvDBSearchBaseForm::LoadInt(const std::string& Name, int Default) {
  const std::string V = LoadString(Name, std::string());
  if (V.empty()) return Default;
  std::int64_t N = 0;
  if (!pf::rtl::tryStrToInt64(pf::rtl::trim(V), N) || N < INT32_MIN || N > INT32_MAX) {
    AddTraceLine("Unreadable setting ignored: ", KeySaveName + "." + Name);
    return Default;
  }
  return static_cast<int>(N);
}

bool TKalvDBSearchBaseForm::LoadBool(const std::string& Name, bool Default) {
  return LoadInt(Name, Default ? -1 : 0) != 0;
}

void TKalvDBSearchBaseForm::ReadChild() {
  // The present size is the default, so a form without stored settings keeps it.
  setWidth(LoadInt("Width", width()));
  setHeight(LoadInt("Height", height()));
}

void TKalvDBSearchBaseForm::WriteChild() {
  SaveInt("Width", width());
  SaveInt("Height", height());
}

// A custom form has one design file for all companies, others one for each: "Clienti" gives
// "Clienti" with "Clienti_Design", or with "Clienti_Design_" and the company's short name.
std::vector<std::string> TKalvDBSearchBaseForm::getDesignFileList() {
  std::vector<std::string> L{SaveName, SaveName + "_Design"};
  TKalvDBDataViewInfo* Info = GetViewInfo();
  if (!(Info && Info->IsCustomForm())) L[1] += "_" + CurrentCompanyShortName();
  return L;
}

// --- translation

void TKalvDBSearchBaseForm::GetTrad() {
  // The texts are written in Romanian, so that language needs no reading.
  if (!g_TranslationOn || g_Language == "RO") return;
  TKalvDBDataViewInfo* Info = GetViewInfo();
  if (!Info) return;
  if (Designing()) return;
  IKalvReader* R = OpenTranslationReader(Info->owner() ? Info->owner()->name() : std::string());
  if (!R) return;
  // Declared after the reader is known to be open, so each way out from here on releases it, an
  // exception included.
  struct Release {
    ~Release() { ReleaseTranslationReader(); }
  } release;
  // Each lookup passes the present text as the default, so a text without a translation stays.
  // Number 1 asks for the caption and 2 for the hint.
  SetCaption(R->ReadValue(Info->name(), 1, GetCaption()));
  for (int i = 0; i < componentCount(); ++i) {
    Component* C = components(i);
    if (auto* L = dynamic_cast<ui::Label*>(C)) {
      L->setCaption(R->ReadValue(L->name(), 1, L->caption()));
      L->setHint(R->ReadValue(L->name(), 2, L->hint()));
    } else if (auto* M = dynamic_cast<ui::MenuItem*>(C)) {
      M->setCaption(R->ReadValue(M->name(), 1, M->caption()));
    } else if (auto* G = dynamic_cast<kvz::TKalvDBGrid*>(C)) {
      for (int k = 0; k < G->Columns().count(); ++k) {
        kvz::TKalvDBColumn* Col = G->Column(k);
        // Column titles are stored under the view's name and the field name, for example
        // "View.Title.COD", so the same field can have different titles in different views.
        Col->title().setCaption(R->ReadValue(Info->name() + ".Title." + Col->fieldName(), 1, Col->title().caption()));
      }
    } else if (auto* B = dynamic_cast<ui::Button*>(C)) {
      B->setCaption(R->ReadValue(B->name(), 1, B->caption()));
      B->setHint(R->ReadValue(B->name(), 2, B->hint()));
    }
  }
}

// Serves to name the current row, so an error while reading it gives "?" and is not passed on.
// Columns without a field are left out.
std::string TKalvDBSearchBaseForm::GetTextFromGrid() {
  try {
    std::vector<std::string> Texts;
    if (FBaseGrid)
      for (int i = 0; i < FBaseGrid->Columns().count(); ++i)
        if (db::Field* F = FBaseGrid->Column(i)->field()) Texts.push_back(F->asString());
    return kvz::listform::RowIdentification(GetCaption(), Texts);
  } catch (...) {
    return "?";
  }
}

// Shows the prepared button with this number, so 3 means BSpecial3, and gives it its hint and
// action. A form without that button is left as it is, and mkCustom keeps the button's own glyph.
void TKalvDBSearchBaseForm::MakeSpecialBtn(int Ind, const std::string& aHint, TClickProc aClickProcedure, bool,
                                           TKalvButtonKind BtnKind, int Glyphs) {
  Component* C = findComponent("BSpecial" + std::to_string(Ind));
  auto* B = dynamic_cast<kvz::TKalvTouchButton*>(C);
  if (!B) return;
  B->setVisible(true);
  B->setHint(aHint);
  if (BtnKind != mkCustom) {
    B->SetKind(BtnKind);
    B->SetNumGlyphs(Glyphs);
  }
  B->onClick = aClickProcedure;
}

// --- modules

void TKalvDBSearchBaseForm::ReloadModule() {
  if (Designing()) return;
  TKalvDBDataViewInfo* Info = GetViewInfo();
  if (Info && Info->owner() && _View()) Info->owner()->setTag(_View()->tag());
  // Makes this list's view the current one of the table; Activated calls this because another list
  // may have set its own in the meantime.
  if (FTable) FTable->SetCurrentView(FViewProps);
}

void TKalvDBSearchBaseForm::ReloadMulti() {
  TKalvDBDataViewInfo* Info = GetViewInfo();
  // Only for lists that open several documents: after work in one of them the main connection and
  // the original module are put back.
  if (!Info || Info->SingleDocument || !MultiFormsObj) return;
  if (MultiFormsObj->MainConnection && MultiFormsObj->MainConnection != g_CurrentConnection)
    g_CurrentConnection = MultiFormsObj->MainConnection;
  if (Info->Module() && MultiFormsObj->OrigModul) Info->Module()->SetCurrentModuleVar(MultiFormsObj->OrigModul);
}

// --- activation, entry, messages

void TKalvDBSearchBaseForm::Activated(bool Entering) {
  // Compares the exact class name, so another list form entering leaves the global pointer alone.
  if (Entering && className() == "TKalvSFormExt") g_CurrentSearchFormExt = reinterpret_cast<TKalvSFormExt*>(this);
  if (TitleBar()) TitleBar()->SetCaption(GetCaption());
  if (g_AutoDisconnected) BlockControls();
  SetHasFocus(true);
  if (Designing()) return;
  TKalvDBDataViewInfo* Info = GetViewInfo();
  if (!Info) return;
  // A list with several documents takes the table's view back only when it is entered, not at each
  // activation; a single-document list does so both times.
  if (Info->SingleDocument || Entering) {
    ReloadModule();
    bringToFront();
  }
  if (!Info->SingleDocument) {
    const std::string Conn = g_CurrentConnection ? g_CurrentConnection->name() : std::string();
    if (TitleBar())
      TitleBar()->SetCaption(GetCaption() + "  ***Module: " + Conn + "." +
                             (Info->Module() ? Info->Module()->name() : std::string()));
    MultiCaption();
  }
  if (!Entering && Info->IsCustomForm()) {
    db::Connection* C = Info->Module() && Info->Module()->SQLConnection() ? Info->Module()->SQLConnection()
                                                                           : g_CurrentConnection;
    if (ListFormHooks().SetCodCustom) ListFormHooks().SetCodCustom(C, Info->tag());
  }
}

// Closes one of several open documents: its connection and module are made current, the data set
// is closed, the form freed, then its module released, and the next form is brought up.
void TKalvDBSearchBaseForm::EditFormClosed(TKalvDBEditForm* Form) {
  // The notice is posted: the form may have gone, and only a live document of our manager is touched.
  if (!MultiFormsObj || !Form) return;
  TMultiFormsItem* Item = nullptr;
  for (TMultiFormsItem* I : MultiFormsObj->Items)
    if (I && I->EditForm == Form) Item = I;
  if (!Item) return;
  if (Item->Connection) g_CurrentConnection = Item->Connection;
  TKalvDBDataViewInfo* Info = GetViewInfo();
  // Read before the item is deleted, because the module is still needed for the release at the
  // end.
  TKalvDBModule* Modul = Item->Modul;
  if (Info && Info->Module() && Modul) Info->Module()->SetCurrentModuleVar(Modul);
  delete Item;
  if (Form->MainSource() && Form->MainSource()->dataSet()) Form->MainSource()->dataSet()->close();
  // The form goes before its module is released, since its source is bound to a data set until
  // then.
  delete Form;
  if (Modul) TKalvDBModule::ReleaseModule(Modul);
  MultiFormsObj->SetNextForm();
}

// Adds the list's own handling to activation, entry, exit and the closing of an editor. Activation
// and entry let the base class act first; on exit the focus mark is lowered before it.
void TKalvDBSearchBaseForm::wndProc(ui::Message& m) {
  switch (m.msg) {
    case ui::CM_ACTIVATE:
      if (TitleBar()) TitleBar()->SetCaption(GetCaption());
      TKalvTitleForm::wndProc(m);
      Activated(false);
      return;
    case ui::CM_ENTER:
      TKalvTitleForm::wndProc(m);
      Activated(true);
      return;
    case ui::CM_EXIT:
      SetHasFocus(false);
      TKalvTitleForm::wndProc(m);
      return;
    case ui::WM_PARENTNOTIFY:
      TKalvTitleForm::wndProc(m);
      if (parent() && parent()->handleAllocated()) {
        bringToFront();
        if (g_AutoDisconnected) BlockControls();
      }
      return;
    case WM_KALV_EDITFORMCLOSED:
      TKalvTitleForm::wndProc(m);
      // The notice is posted and can arrive while the form is being destroyed, when the document
      // manager must not be used any more.
      if (FDestroying || hasState(pf::rtl::csDestroying)) return;
      EditFormClosed(reinterpret_cast<TKalvDBEditForm*>(m.wParam));
      return;
    default:
      TKalvTitleForm::wndProc(m);
  }
}

// The source lets go of the data set first, so the controls no longer follow it while the form
// closes. When the main window has no child left, the global pointer to the current list is
// cleared.
void TKalvDBSearchBaseForm::doClose(ui::CloseAction& action) {
  if (FBaseDS) FBaseDS->setDataSet(nullptr);
  if (kvz::TKalvMainWnd* M = OwningMainWnd(this)) {
    M->RemoveChild(this);
    if (M->ChildCount() <= 0) g_CurrentSearchFormExt = nullptr;
  }
  TKalvTitleForm::doClose(action);
}

// --- self-test of a module's views

void TKalvDBSearchBaseForm::Record(ui::Control* Button, bool CleanEnter) {
  // Does nothing unless the recorder is collecting lines. The grid's line is written before the
  // button's, so the playback has the keys before the click.
  if (!g_RecorderLines || !FBaseGrid) return;
  if (CleanEnter) {
    std::string& K = FBaseGrid->KeysBuffer;
    // Removes each "[Enter]", seven characters long, so "ab[Enter]c" becomes "abc".
    for (std::size_t p; (p = K.find("[Enter]")) != std::string::npos;) K.erase(p, 7);
  }
  FBaseGrid->AddWiz();
  if (auto* B = dynamic_cast<kvz::TKalvTouchButton*>(Button)) {
    // The button's flag is lowered for this one call and then put back as it was.
    const bool Mark = B->FaraAddWiz;
    B->FaraAddWiz = false;
    B->AddWiz();
    B->FaraAddWiz = Mark;
  }
}

std::string kvz::listform::TestViewCaption(const std::string& Name, const std::string& Caption) {
  // A caption the test already named is named from its design caption again, so runs do not stack names.
  const std::string Prefix = Name + " = ";
  // With the name M.V, both "Clienti" and "M.V = Clienti" give "M.V = Clienti".
  std::string Design = Caption;
  while (Design.rfind(Prefix, 0) == 0) Design.erase(0, Prefix.size());
  return Prefix + Design;
}

// Opens the chosen views of the module one after another and writes the names of those that failed
// to open to a text file, which a later run can take as its selection. The list's own view and
// detail views are left out.
void TKalvDBSearchBaseForm::TestViews(Component* Sender) {
  TKalvDBDataViewInfo* Own = GetViewInfo();
  TKalvDBModule* Module = Own ? Own->Module() : nullptr;
  if (!Module) return;
  std::vector<std::string> Items{"....Toate   ", "....Toate din lista cu erori..."};
  std::vector<std::string> Names;
  for (int i = 0; i < Module->componentCount(); ++i)
    if (auto* VI = dynamic_cast<TKalvDBDataViewInfo*>(Module->components(i)); VI && VI != Own && !VI->Detailed)
      Names.push_back(VI->name());
  std::sort(Names.begin(), Names.end());
  Items.insert(Items.end(), Names.begin(), Names.end());
  const std::string Folder = PortingFolder();
  const std::string ErrFile = Folder + g_PortingUser + "_" + Module->className() + ".txt";
  const bool WasOn = g_ViewsTestOn;
  // Both flags hold for the time of the test only; the guard sets them back on every way out, also
  // when the choice is cancelled.
  g_ViewsTestOn = false;
  g_ViewTestRunning = true;
  struct Restore {
    bool W;
    ~Restore() {
      g_ViewsTestOn = W;
      g_ViewTestRunning = false;
    }
  } restore{WasOn};
  // Item 0 means all views, item 1 those of the error file, and a higher one a single view by
  // name. Without the hook the result is -1 and the test ends.
  const int Choice = ListFormHooks().ChooseFromList ? ListFormHooks().ChooseFromList(Items, Module->name(), Sender) : -1;
  std::vector<std::string> OldErrors, NewErrors;
  // Read before the loop, because the loop deletes and rewrites this file.
  if (Choice == 1 && pf::rtl::fileExists(ErrFile)) {
    pf::rtl::StringList L;
    L.loadFromFile(ErrFile);
    for (int i = 0; i < L.count(); ++i) OldErrors.push_back(pf::rtl::trim(L[i]));
  }
  if (Choice < 0) return;
  const std::string Chosen = Items[static_cast<std::size_t>(Choice)];
  const std::string MName = Module->className();
  auto Listed = [&](const std::string& N) { return std::find(OldErrors.begin(), OldErrors.end(), N) != OldErrors.end(); };
  for (int i = 0; i < Module->componentCount(); ++i) {
    auto* VI = dynamic_cast<TKalvDBDataViewInfo*>(Module->components(i));
    if (VI && VI != Own && !VI->Detailed && (Choice == 0 || (Choice == 1 && Listed(VI->name())) || VI->name() == Chosen)) {
      // The data layer sets its open-failed flag when a view starts to open and clears it once the view opened; a
      // flag left over from an earlier view says nothing about this one.
      g_DirectSearch = false;
      try {
        TraceSql("BEGIN ==========" + MName + "." + VI->name());
        db::DataSet* V = VI->GetView(tag());
        TKalvDBDataViewProps* P = GetDataViewProps(V);
        VI->SetCaption(kvz::listform::TestViewCaption(MName + "." + VI->name(), P ? P->Info()->Caption() : std::string()));
        if (P) {
          // A variable is needed because ShowSearch takes the key by reference.
          char32_t Key = kKeyEnter;
          P->ShowSearch(Key, nullptr, -1, -1, -1);
        }
        if (VI->DecodeFromServerObj) TraceSql(VI->InfoDecodeTable);
        TraceSql("END ----------" + MName + "." + VI->name());
      } catch (...) {
      }
      // The flag alone decides what counts as a failure; an exception is swallowed above so that
      // the remaining views are still tested.
      if (g_DirectSearch) NewErrors.push_back(VI->name());
    }
    // The file is written again after each component, so it is up to date even if the run breaks
    // off. When no view has failed, no file remains.
    pf::rtl::deleteFile(ErrFile);
    if (!NewErrors.empty()) {
      pf::rtl::forceDirectories(Folder);
      pf::rtl::StringList L;
      for (const std::string& N : NewErrors) L.add(N);
      L.saveToFile(ErrFile);
    }
  }
  // Last come ready queries for views decoded through a table or view whose name begins with V,
  // each row marked with the name of its view.
  TraceSql("InfoDecodeTables");
  for (int i = 0; i < Module->componentCount(); ++i)
    if (auto* VI = dynamic_cast<TKalvDBDataViewInfo*>(Module->components(i));
        VI && VI != Own && !VI->Detailed && VI->DecodeFromServerObj && !VI->InfoDecodeTable.empty() &&
        (VI->InfoDecodeTable[0] == 'V' || VI->InfoDecodeTable[0] == 'v'))
      TraceSql("select '" + VI->name() + "' V, X.* from " + VI->InfoDecodeTable + " x;");
  TraceSql("End decode");
}

// --- class registry

#include "dialogs/KalvSearchForm.h"
#include "dialogs/KalvSearchFormExt.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvPanels.h"

// Can be called many times. Done is set before the work, so a call made from one of the
// registrations below returns at once.
void RegisterListForms() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  RegisterKalvForms();
  RegisterKalvPanels();
  kvz::RegisterButtonUnit();
  kvz::RegisterActivesUnit();
  kvz::RegisterGridUnit();
  RegisterKalvDBEditForm();
  // The class may have been registered by another unit already, and a second registration is
  // avoided; the same holds for the two below.
  if (!pf::rtl::getClass("TKalvDBSearchGrid"))
    pf::rtl::registerClass<kvz::TKalvDBSearchGrid, kvz::TKalvDBGrid>("TKalvDBSearchGrid");
  if (!pf::rtl::getClass("TKalvStringGrid"))
    pf::rtl::registerClass<kvz::TKalvStringGrid, pf::ui::StringGrid>("TKalvStringGrid");
  if (!pf::rtl::getClass("TRichEdit")) pf::rtl::registerClass<pf::ui::RichEdit, pf::ui::WinControl>("TRichEdit");
  // The base form is registered first, because the next two lines name it as their parent class.
  PF_CLASS(TKalvDBSearchBaseForm, TKalvTitleForm);
  PF_CLASS(TKalvSForm, TKalvDBSearchBaseForm);
  PF_CLASS(TKalvSFormExt, TKalvDBSearchBaseForm);
}
