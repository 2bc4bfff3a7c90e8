#include "grid/KalvDBGrids.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <type_traits>

#include "pf/db/dataset.h"
#include "pf/db/field.h"
#include "pf/os/folders.h"
#include "pf/rtl/files.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/form.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/input_delivery.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBCtrlUtils.h"
#include "data/KalvDBDataConnection.h"
#include "data/KalvDBDataModule.h"
#include "data/KalvDBTables.h"
#include "forms/KalvForms.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBColumnTitle.h"
#include "services/KalvCalc.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvPersistent.h"
#include "services/KalvUtils.h"
#include "services/KalvUtilsUI.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

using pf::rtl::Point;
using pf::ui::Canvas;
using pf::ui::GridDrawState;
namespace ui = pf::ui;
namespace db = pf::db;

IKalvFindText* g_FindTextDialog = nullptr;
IKalvReplayPanel* g_ReplayPanel = nullptr;
std::function<void(db::DataSource*, std::int64_t, const std::string&)> g_ShowLookupRecord;
std::function<void(::TKalvDBModule*, std::int64_t, const std::string&, db::DataSet*)> g_ShowObjectRecord;

namespace {
constexpr int kAutoScrollTimer = 2;
constexpr std::uint32_t kFilterSyncMessage = 33514;
constexpr std::uint32_t kDesignNoticeMsg = 5124;
int g_sharedBitmapUsers = 0;

std::string upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

int utf8Length(const std::string& s) {
  int n = 0;
  for (unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

bool editState(db::DataSetState s) { return s == db::dsEdit || s == db::dsInsert || s == db::dsSetKey; }

// The five indicator pictures, drawn here (11 x 11 on white, which is their mask colour).
std::unique_ptr<ui::ImageList> MakeIndicators() {
  auto list = std::make_unique<ui::ImageList>(11, 11);
  auto picture = [&](auto draw) {
    ui::Bitmap b(11, 11);
    Canvas& c = b.canvas();
    c.brush().setColor(0xFFFFFF);
    c.fillRect(Rect(0, 0, 11, 11));
    c.pen().setColor(0x202020);
    c.brush().setColor(0x202020);
    draw(c);
    list->add(b, 0xFFFFFF);
  };
  auto arrow = [](Canvas& c) { c.polygon({{3, 1}, {8, 5}, {3, 9}}); };
  picture(arrow);                                                            // current row
  picture([](Canvas& c) {                                                    // editing: a pencil
    c.pen().setColor(0x1060C0);
    for (int i = 0; i < 7; ++i) {
      c.moveTo(2 + i, 8 - i);
      c.lineTo(4 + i, 8 - i);
    }
    c.setPixel(1, 9, 0x202020);
  });
  picture([](Canvas& c) {                                                    // inserting: a star
    c.pen().setColor(0x106010);
    c.moveTo(5, 1), c.lineTo(5, 10);
    c.moveTo(1, 5), c.lineTo(10, 5);
    c.moveTo(2, 2), c.lineTo(9, 9);
    c.moveTo(8, 2), c.lineTo(1, 9);
  });
  picture([](Canvas& c) { c.ellipse(3, 3, 8, 8); });                       // marked row
  picture([](Canvas& c) {                                                    // marked current row
    c.polygon({{1, 1}, {5, 5}, {1, 9}});
    c.ellipse(6, 3, 11, 8);
  });
  return list;
}

// Sort arrows drawn here: a small filled triangle (down, up) and the pair for "can sort".
std::unique_ptr<ui::Bitmap> MakeArrow(int kind) {
  auto b = std::make_unique<ui::Bitmap>(8, kind == 2 ? 11 : 5);
  Canvas& c = b->canvas();
  c.brush().setColor(0xFFFFFF);
  c.fillRect(Rect(0, 0, b->width(), b->height()));
  c.pen().setColor(0x606060);
  c.brush().setColor(0x606060);
  if (kind == 0) c.polygon({{0, 0}, {7, 0}, {3, 4}});
  else if (kind == 1) c.polygon({{3, 0}, {7, 4}, {0, 4}});
  else {
    c.polygon({{3, 0}, {7, 4}, {0, 4}});
    c.polygon({{0, 6}, {7, 6}, {3, 10}});
  }
  b->setTransparent(true);
  return b;
}

void drawArrow(Canvas& c, const ui::Bitmap& b, int x, int y) {
  // The white background of the arrow picture is left out.
  for (int j = 0; j < b.height(); ++j)
    for (int i = 0; i < b.width(); ++i) {
      TColor px = const_cast<ui::Bitmap&>(b).canvas().pixel(i, j);
      if (px != 0xFFFFFF) c.setPixel(x + i, y + j, px);
    }
}
}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
// Marked keys

bool TKalvMarkedKeys::Add(std::int64_t Key) {
  const auto [it, added] = FSlot.try_emplace(Key, FOrder.size());
  if (!added) return false;
  FOrder.push_back(Key);
  FHole.push_back(false);
  return true;
}

bool TKalvMarkedKeys::Remove(std::int64_t Key) {
  const auto it = FSlot.find(Key);
  if (it == FSlot.end()) return false;
  FHole[it->second] = true;
  FSlot.erase(it);
  if (FOrder.size() > 64 && FOrder.size() > 2 * FSlot.size()) Squeeze();
  return true;
}

void TKalvMarkedKeys::Clear() {
  FOrder.clear();
  FHole.clear();
  FSlot.clear();
}

std::vector<std::int64_t> TKalvMarkedKeys::Keys() const {
  std::vector<std::int64_t> keys;
  keys.reserve(FSlot.size());
  for (std::size_t i = 0; i < FOrder.size(); ++i)
    if (!FHole[i]) keys.push_back(FOrder[i]);
  return keys;
}

void TKalvMarkedKeys::Squeeze() {
  std::size_t to = 0;
  for (std::size_t i = 0; i < FOrder.size(); ++i) {
    if (FHole[i]) continue;
    FOrder[to] = FOrder[i];
    FSlot[FOrder[to]] = to;
    ++to;
  }
  FOrder.resize(to);
  FHole.assign(to, false);
}

// ---------------------------------------------------------------------------------------------------------------------
// Shared drawing helpers

void AcquireSharedBitmap() { ++g_sharedBitmapUsers; }
void ReleaseSharedBitmap() {
  if (g_sharedBitmapUsers > 0) --g_sharedBitmapUsers;
}
int SharedBitmapUsers() { return g_sharedBitmapUsers; }

void DrawTextViaBitmap(Canvas& canvas, const Rect& r, int dx, int dy, const std::string& text, ui::Alignment alignment,
                       bool masked) {
  const std::string shown = masked ? std::string(static_cast<size_t>(utf8Length(text)), '*') : text;
  ui::BrushStyle keep = canvas.brush().style();
  canvas.brush().setStyle(ui::bsSolid);
  const unsigned align = alignment == ui::taRightJustify ? ui::DT_RIGHT
                         : alignment == ui::taCenter      ? ui::DT_CENTER
                                                          : ui::DT_LEFT;
  canvas.alignedTextRect(r, dx, dy, shown, align);
  canvas.brush().setStyle(keep);
}

// ---------------------------------------------------------------------------------------------------------------------
// Data links


void TKalvDBGridStateDataLink::activeChanged() {
  auto* grid = dynamic_cast<TKalvDBCustomGrid*>(FControl);
  if (!grid) return;
  db::DataSet* ds = dataSet();
  const bool active = ds && ds->active();
  grid->setEnabled(active);
  if (active) grid->setDBOptions((grid->dbOptions() & ~(ui::dgEditing | ui::dgAlwaysShowEditor)) | ui::dgRowSelect);
}

void TKalvDBGridStateDataLink::editingChanged() {
  try {
    auto* grid = dynamic_cast<TKalvDBCustomGrid*>(FControl);
    if (!grid || !dataSource()) return;
    const db::DataSetState st = dataSource()->state();
    if (st == db::dsEdit || st == db::dsInsert)
      grid->setDBOptions((grid->dbOptions() & ~ui::dgRowSelect) | ui::dgEditing | ui::dgAlwaysShowEditor);
    else
      grid->setDBOptions((grid->dbOptions() & ~(ui::dgEditing | ui::dgAlwaysShowEditor)) | ui::dgRowSelect);
  } catch (...) {
  }
}

bool TKalvDBButtonStateDataLink::EditingNow() const {
  const db::DataSetState st = dataSource()->state();
  const bool editing = st == db::dsEdit || st == db::dsInsert;
  return FInverted ? !editing : editing;
}

void TKalvDBButtonStateDataLink::activeChanged() {
  if (!dataSource() || !FControl) return;
  db::DataSet* ds = dataSet();
  if (!ds) FControl->setEnabled(false);
  else if (ds->active()) FControl->setEnabled(EditingNow());
}

void TKalvDBButtonStateDataLink::editingChanged() {
  if (!dataSource() || !FControl) return;
  FControl->setEnabled(EditingNow());
}

// ---------------------------------------------------------------------------------------------------------------------
// Data-aware buttons

template <class Base>
TKalvDBButtonT<Base>::TKalvDBButtonT(pf::rtl::Component* owner) : Base(owner) {
  FDataLink = std::make_unique<TKalvDBButtonStateDataLink>(this);
}

template <class Base>
TKalvDBButtonT<Base>::~TKalvDBButtonT() {
  auto link = std::move(FDataLink);
  link.reset();
}

template <class Base>
void TKalvDBButtonT<Base>::click() {
  pf::rtl::Component* owner = this->owner();
  const bool plain = std::is_same_v<Base, TKalvButton>;
  if (!g_ReplayPanel || !g_ReplayPanel->Replaying(owner)) {
    Base::click();
    return;
  }
  g_ReplayPanel->SetDataColor(owner, 0xC9DFE4);
  this->SetColor(0xC9DFE4);
  // The click handler may free the button with the form that owns it: then neither is coloured afterwards.
  ui::ControlWatch self(this);
  auto after = [&] {
    if (!self.alive() || !g_ReplayPanel->Replaying(owner)) return;
    g_ReplayPanel->SetDataColor(owner, 0x80C27C);
    if (plain) return;  // the plain button keeps its replay colour and the panel's focus stays
    this->SetColor(0x80C27C);
    g_ReplayPanel->FocusNext(owner);
  };
  try {
    Base::click();
  } catch (...) {
    after();
    throw;
  }
  after();
}

template class TKalvDBButtonT<TKalvNiceButton>;
template class TKalvDBButtonT<TKalvTouchButton>;
template class TKalvDBButtonT<TKalvGlassButton>;
template class TKalvDBButtonT<TKalvButton>;

TKalvDBTouchButton::TKalvDBTouchButton(pf::rtl::Component* owner) : TKalvDBButtonT(owner) {
  Prefix = "KVZ_DBButt";
  IsColorButton = true;
}
TKalvDBGlassButton::TKalvDBGlassButton(pf::rtl::Component* owner) : TKalvDBButtonT(owner) { IsColorButton = true; }

// ---------------------------------------------------------------------------------------------------------------------
// The grid: creation and destruction

TKalvDBCustomGrid::TKalvDBCustomGrid(pf::rtl::Component* AOwner) : ui::CustomDBGrid(AOwner) {
  // 1
  FilterPopup = std::make_unique<ui::PopupMenu>(nullptr);
  FSeparatorColumn = -1;
  FAutoAppendOnMove = true;
  FAllowedOps = aoInsert | aoDelete;
  FHeightFactor = 0;
  EditForm = nullptr;
  // 3, 4
  setDoubleBuffered(true);
  AttachModernCorners(this, -1, false, mcAll, true);
  if (!parentFont()) {
    font().setHeight(-11);
    titleFont().setHeight(-11);
  }
  // 6: sort arrows (drawn here; the picture library's graphics are not needed for them)
  FSortArrowDown = MakeArrow(0);
  FSortArrowUp = MakeArrow(1);
  FSortArrowUpDown = MakeArrow(2);
  // 7
  FStateDataLink = std::make_unique<TKalvDBGridStateDataLink>(this);
  FRefreshButtonState = rbsUp;
  FHasRefreshButton = true;
  FFixedCols = 0;
  // 8
  AcquireSharedBitmap();
  // 9
  setDefaultDrawing(true);
  FIsColMoving = FAllreadyMoveCol = false;
  FShowSecundary = true;
  FLastRowCount = defaultRowHeight();
  // 10
  FIndicators = MakeIndicators();
  // 11
  FOddFixedColor = -1;
  FOldGridColor = color();
  ConfigState = false;
  // 12: the message panel
  WTXT = new ui::Panel(nullptr);
  WTXT->setStyleElements(0);
  WTXT->setParentBackground(false);
  WTXT->setColor(0x80FF80);
  MsgLabel = new ui::Label(WTXT);
  MsgLabel->setParent(WTXT);
  MsgLabel->setLeft(12);
  MsgLabel->setTop(12);
  MsgLabel->font().setStyle(ui::fsBold);
  MsgLabel->setAutoSize(true);
  MsgLabel->setName("Message");
  WTXT->setCtl3D(false);
  WTXT->setBevelInner(ui::bvNone);
  WTXT->setBevelOuter(ui::bvNone);
  WTXT->setBorderWidth(10);
  WTXT->setBorderStyle(ui::bsSingle);
  WTXT->setVisible(false);
  WTXT->onClick = [this](pf::rtl::Component*) { HideGridMessage(0, 0); };
  MsgLabel->onClick = [this](pf::rtl::Component*) { HideGridMessage(0, 0); };
  // 13
  FOriginalROSet = false;
  FOriginalRO = readOnly();
  FAlreadyInClick = FBlockShowEditor = false;
  // 14
  setDrawingStyle(ui::gdsGradient);
  BarSelect = true;
  LinesColor = 0xAAAAAA;
  SelColor = 0x9FD258;
  // 16
  setDBOptions(dbOptions() & ~ui::dgCancelOnExit);
  // 17
  RecalcFixDim();
  // 18
  Prefix = "KVZ_DBGrid";
  fSelectat = FInvisible = false;
  ClearSelectors(FSelPanels);
  ClearInvisibleMark(PInvisible);
  setGridLineColor(LinesColor);
}

void TKalvDBCustomGrid::RecalcFixDim() {
  ColLineWidth = (dbOptions() & ui::dgColLines) ? gridLineWidth() : 0;
  // The scroll bar's width is asked through the control, so it follows the control's screen.
  FFixDim = systemMetric(ui::SM_CXVSCROLL) + 4 * ColLineWidth;
  FFix0 = 0;
  if (dbOptions() & ui::dgIndicator) {
    FFixDim += 11;
    FFix0 = 11;
  }
  if (borderStyle() == ui::bsSingle) FFixDim += 2;
}

TKalvDBCustomGrid::~TKalvDBCustomGrid() {
  FAsideColumns.clear();
  // 1
  FilterPopup.reset();
  ui::Label* label = MsgLabel;
  ui::Panel* panel = WTXT;
  MsgLabel = nullptr;
  WTXT = nullptr;
  delete panel;  // owns the label
  (void)label;
  // 2
  SetMultiSelectField(-1);
  FTmpTreeIcon.reset();
  // 3: the local filter's handler belongs to this grid while a local filter is active.
  if (FilterList && dataLink_ && dataLink_->dataSet()) dataLink_->dataSet()->onFilterRecord = nullptr;
  FilterList.reset();
  // 4
  FStateDataLink.reset();
  // 5
  if (ColumnEditorCallBack) ColumnEditorCallBack(this, cemFree);
  // 6
  FIndicators.reset();
  if (dataLink_) dataLink_->setDataSource(nullptr);
  ReleaseSharedBitmap();
}

std::unique_ptr<ui::DBGridColumns> TKalvDBCustomGrid::createColumns() { return std::make_unique<TMyDBGridColumns>(*this); }
std::unique_ptr<ui::GridDataLink> TKalvDBCustomGrid::createDataLink() {
  return std::make_unique<TKalvDBGridDataLink>(*this);
}

void TKalvDBCustomGrid::createWnd() {
  CustomDBGrid::createWnd();
  SetDarkExplorerTheme(handle());
  // The filter row's indicator cell was sized while neither window existed; once both do, it lines up for real.
  if (FFilterGrid) PostFilterSync();
}

void TKalvDBCustomGrid::PostFilterSync() {
  if (!handleAllocated() || g_DesignMode || hasState(pf::rtl::csLoading) || FFilterSyncPosted) return;
  // At most one realignment of the filter row is pending at a time.
  FFilterSyncPosted = true;
  ui::postMessage(this, kFilterSyncMessage);
}

TKalvDBColumn* TKalvDBCustomGrid::GetColumnByFieldName(const std::string& FieldName) {
  const std::string want = upper(FieldName);
  for (int i = 0; i < Columns().count(); ++i)
    if (upper(Column(i)->fieldName()) == want) return Column(i);
  return nullptr;
}

void TKalvDBCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
  ui::GridCoord g = mouseCoord(X, Y);
  ACol = g.x;
  ARow = g.y;
}

// ---- published setters ---------------------------------------------------------------------------

void TKalvDBCustomGrid::SetZebraColor(TColor v) {
  if (v == FZebraColor) return;
  FZebraColor = v;
  if (!layoutLocked()) invalidate();
}

void TKalvDBCustomGrid::SetHasRefreshButton(bool v) {
  if (v == FHasRefreshButton) return;
  FHasRefreshButton = v;
  invalidateCell(0, 0);
}

db::DataSource* TKalvDBCustomGrid::StateDataSource() const { return FStateDataLink->dataSource(); }
void TKalvDBCustomGrid::SetStateDataSource(db::DataSource* v) {
  FStateDataLink->setDataSource(v);
  // A state source without an open dataset leaves the grid disabled.
  if (v && !(v->dataSet() && v->dataSet()->active())) setEnabled(false);
}

void TKalvDBCustomGrid::SetSelectat(bool v) {
  if (SetDesignSelected(this, fSelectat, v, FSelPanels, PInvisible)) invalidate();
}

void TKalvDBCustomGrid::SetInvisible(bool v) {
  if (SetDesignInvisible(this, FInvisible, v, PInvisible)) invalidate();
}

void TKalvDBCustomGrid::SetSiglaName(const std::string& v) {
  FSiglaName = v;
  if (v.empty()) return;
  try {
    // The logo lies in the program's folder, whatever the working folder is.
    const std::string file = pf::os::besideProgram(v + ".png");
    ui::PngImage png;
    if (!pf::rtl::fileExists(file) || !png.loadFromFile(file)) return;
    // 20 pixels of the background below the picture keep it off the grid's bottom edge.
    TColor back = color();
    if (parent() && (dynamic_cast<ui::Form*>(parent()) || dynamic_cast<ui::Panel*>(parent()))) back = parent()->color();
    BMPSiglaFirma.setSize(png.width(), png.height() + 20);
    BMPSiglaFirma.canvas().brush().setColor(back);
    BMPSiglaFirma.canvas().fillRect(Rect(0, 0, png.width(), png.height() + 20));
    BMPSiglaFirma.canvas().draw(0, 0, png);
  } catch (...) {
    // A logo that cannot be read leaves the one shown.
  }
  invalidate();
}

// ---- multi-select keys ---------------------------------------------------------------------------

int TKalvDBCustomGrid::MultiSelectField() {
  if (FMultiSelectField == -1 && !FMultiSelectFieldTested && dataLink().active()) {
    FMultiSelectFieldTested = true;
    db::DataSet* ds = dataLink().dataSet();
    if (ds && ds->fieldCount() > 0 && ds->fields(0)->dataType() == db::ftFMTBcd) SetMultiSelectField(0);
  }
  return FMultiSelectField;
}

void TKalvDBCustomGrid::SetMultiSelectField(int v) {
  if (v == -1) {
    FMultiSelectField = -1;
    FMultiSelectColl.reset();
  } else {
    FMultiSelectField = v;
    FMultiSelectColl = std::make_unique<TKalvMarkedKeys>();
  }
  invalidate();
}

std::int64_t TKalvDBCustomGrid::CurrentKey(db::DataSet* ds) {
  // Keys are read as 64-bit values: a key of 2^31 or more keeps its identity.
  const int keyIndex = MultiSelectField();
  db::Field* f = ds && keyIndex >= 0 && keyIndex < ds->fieldCount() ? ds->fields(keyIndex) : nullptr;
  FSelectValue = f ? f->asLargeInt() : 0;
  return FSelectValue;
}

bool TKalvDBCustomGrid::FindRowSelected() {
  if (!FMultiSelectColl || FMultiSelectColl->Empty()) return false;
  return FMultiSelectColl->Contains(CurrentKey(DataSet()));
}

bool TKalvDBCustomGrid::SelectieValida() {
  if (MultiSelectField() == -1 || MultiSelectCount() == 0) return true;
  return dataLink().active() && FindRowSelected();
}

namespace {
// An empty data set has no record to mark: its fields would read as key 0.
bool HasCurrentRecord(db::DataSet* ds) { return ds && ds->active() && !ds->isEmpty(); }
}  // namespace

void TKalvDBCustomGrid::AddRowSelected(db::DataSource*) {
  if (FMultiSelectColl && HasCurrentRecord(DataSet())) FMultiSelectColl->Add(CurrentKey(DataSet()));
}

void TKalvDBCustomGrid::DelRowSelected(db::DataSource*) {
  if (FMultiSelectColl && !FMultiSelectColl->Empty()) FMultiSelectColl->Remove(CurrentKey(DataSet()));
}

void TKalvDBCustomGrid::InvertRowSelected(db::DataSource* aDatasource) {
  if (!FMultiSelectColl) return;
  db::DataSet* ds = aDatasource && aDatasource->dataSet() ? aDatasource->dataSet() : DataSet();
  if (HasCurrentRecord(ds)) FMultiSelectColl->Toggle(CurrentKey(ds));
}

bool TKalvDBCustomGrid::RowIsSelected() {
  if (MultiSelectField() == -1 || !FMultiSelectColl || FMultiSelectColl->Empty()) return false;
  return FindRowSelected();
}


void TKalvDBCustomGrid::ClearSelection() {
  if (FMultiSelectColl) FMultiSelectColl->Clear();
}

// ---- geometry and editor hooks -------------------------------------------------------------------

ui::InplaceEdit* TKalvDBCustomGrid::createEditor() {
  auto* e = new TKalvDBGridInplaceEdit(this);
  e->setName("Inplace_" + name());
  e->setPopupMenu(popupMenu());
  e->OnPaintInplaceEdit = OnPaintInplaceEdit;
  return e;
}

ui::EditStyle TKalvDBCustomGrid::getEditStyle(int c, int) {
  TKalvDBColumn* col = Column(rawToDataCol(c));
  if (!col) return ui::esSimple;
  switch (col->ButtonStyle()) {
    case cbsComboOnly:
    case cbsComboEdit:
      if (col->field() && col->pickList().count() > 0 && !col->readOnly()) {
        if (auto* list = dynamic_cast<ui::InplaceEditList*>(inplaceEditor())) list->pickList().assign(&col->pickList());
        return ui::esPickList;
      }
      return ui::esSimple;
    case cbsLookupOnly:
    case cbsLookupEdit: return ui::esEllipsis;
    default: return ui::esSimple;
  }
}

std::string TKalvDBCustomGrid::getEditText(int c, int r) {
  std::string text;
  TKalvDBColumn* col = Column(rawToDataCol(c));
  if (dataLink().active() && col && col->field()) {
    if (col->TranslateValue()) FieldValueToText(col->field(), text, &col->pickList());
    else text = col->field()->editText();
  }
  // The start text is remembered as the edit text without storing it: it is no edit of the record.
  (void)c, (void)r;
  FEditText_ = text;
  editText_ = text;
  editTextPending_ = false;
  return text;
}

void TKalvDBCustomGrid::setEditText(int c, int r, const std::string& value) {
  // The text is known before the platform stores it: storing runs the update hooks, which read it.
  FEditText_ = value;
  // A changed cell text is an edit to store, whatever stored another field of the record since the cell was opened.
  if (auto* link = dynamic_cast<TKalvDBGridDataLink*>(&dataLink())) link->Modify();
  CustomDBGrid::setEditText(c, r, value);
}

bool TKalvDBCustomGrid::canEditShow() {
  if (Columns().count() == 0) return false;
  bool result = CustomDBGrid::canEditShow() && !FBlockShowEditor && !FSearchMode;
  if (result && col() > 0) {
    try {
      TKalvDBColumn* column = Column(col() - 1);
      if (column) {
        if (column->readOnly()) result = false;
        else if (column->Hidden() && column->ButtonStyle() != cbsLookupOnly) result = false;
        else result = !column->IsCellLocked(col(), row());
      }
    } catch (...) {
    }
  }
  if (!result) editorMode_ = false;
  return result;
}

void TKalvDBCustomGrid::InvalidateIndicator() {
  if (!(dbOptions() & ui::dgIndicator) || !dataLink().active()) return;
  invalidateCell(0, dataLink().activeRecord() + titleOffset());
}

void TKalvDBCustomGrid::linkActive(bool active) {
  // Columns that follow the fields go with the closed data set: set aside, they come back for the same fields when it
  // opens again (a refresh, a filter, another connection), with what the host and the user gave them.
  if (!active && Columns().state() == ui::csDefault && Columns().count() > 0) FAsideColumns = Columns().release();
  const bool fromFields = active && Columns().state() == ui::csDefault;
  CustomDBGrid::linkActive(active);
  const bool made = fromFields && TakeBackAsideColumns();
  for (int i = 0; i < Columns().count(); ++i) Column(i)->UpdateFieldLink();
  if (active) BindColumnFields();
  if (made) {
    auto h = OnColumnsFromFields;
    h(this);
  }
}

bool TKalvDBCustomGrid::TakeBackAsideColumns() {
  std::vector<std::unique_ptr<ui::Column>> aside = std::move(FAsideColumns);
  FAsideColumns.clear();
  bool made = false;
  for (int i = 0; i < Columns().count(); ++i) {
    const std::string name = Column(i)->fieldName();
    auto kept = std::find_if(aside.begin(), aside.end(),
                             [&](const auto& c) { return c && pf::rtl::sameText(c->fieldName(), name); });
    if (kept == aside.end()) {
      made = true;
      continue;
    }
    auto* c = static_cast<TKalvDBColumn*>(kept->get());
    c->clearFieldCache();
    c->ClearLookupCache();  // the texts are read again, as for the rows
    Columns().replace(i, std::move(*kept));
  }
  return made;
}

void TKalvDBCustomGrid::dataChanged() {
  CustomDBGrid::dataChanged();
  BindColumnFields();
}

void TKalvDBCustomGrid::BindColumnFields() {
  db::DataSet* ds = DataSet();
  if (!OnColumnField || FBindingColumnFields || !ds || !ds->active()) return;
  // A format set on a field tells the data set's links again.
  FBindingColumnFields = true;
  struct Done {
    bool& f;
    ~Done() { f = false; }
  } done{FBindingColumnFields};
  for (int i = 0; i < Columns().count(); ++i)
    if (db::Field* f = Column(i)->field()) OnColumnField(this, *Column(i), *f);
}

void TKalvDBCustomGrid::SetRowHeights() {
  if (FHeightFactor == 0) return;
  const int h = defaultRowHeight() * FHeightFactor;
  for (int r = topRow(); r < topRow() + std::max(1, visibleRowCount()) + 1 && r < rowCount(); ++r)
    rowHeights_[r] = h;
  invalidate();
}

void TKalvDBCustomGrid::SetHeightFactor(int v) {
  if (v == FHeightFactor) return;
  FHeightFactor = v;
  SetRowHeights();
  invalidate();
}

void TKalvDBCustomGrid::resize() {
  CustomDBGrid::resize();
  SetRowHeights();
}

void TKalvDBCustomGrid::scroll(int distance) {
  SetRowHeights();
  invalidate();
  CustomDBGrid::scroll(distance);
}

void TKalvDBCustomGrid::SetNewFixedCols(int v) {
  const int ind = indicatorOffset();
  int n = std::max(v, 0) + ind;
  if (dataLink().active() && !hasState(pf::rtl::csLoading) && colCount() > ind + 1) {
    n = std::min(n, colCount() - 1);
    fixedCols_ = n;
    for (int c = 1; c <= std::min(FFixedCols, colCount() - 1); ++c) (void)c;  // raw columns keep no tab stops here
    if (col_ < fixedCols_) col_ = std::min(fixedCols_, colCount() - 1);
    if (leftCol_ < fixedCols_) leftCol_ = fixedCols_;
  }
  FFixedCols = n - ind;
  invalidate();
}

void TKalvDBCustomGrid::setColumnAttributes() {
  CustomDBGrid::setColumnAttributes();
  if (dbOptions() & ui::dgIndicator) colWidths_[0] = 11;
  if (!hasState(pf::rtl::csLoading)) SetNewFixedCols(FFixedCols);
}

void TKalvDBCustomGrid::layoutChanged() {
  if (!acquireLayoutLock()) return;
  const int noted = col();
  try {
    CustomDBGrid::layoutChanged();  // under the lock: laid out when the lock goes
  } catch (...) {
    releaseLayoutLock();
    throw;
  }
  releaseLayoutLock();
  if (dataLink().active() && FFixedCols > 0) col_ = std::min(std::max(fixedCols(), noted), colCount() - 1);
  SetRowHeights();
}

void TKalvDBCustomGrid::colWidthsChanged() {
  const int noted = col();
  CustomDBGrid::colWidthsChanged();
  if (dataLink().active() && FFixedCols > 0) col_ = std::min(std::max(fixedCols(), noted), colCount() - 1);
  UpdateGridWidth();
}

void TKalvDBCustomGrid::topLeftChanged() {
  if (leftCol() < fixedCols()) leftCol_ = fixedCols();
  CustomDBGrid::topLeftChanged();
}

bool TKalvDBCustomGrid::beginColumnDrag(int& origin, int& destination, Point mousePt) {
  FIsColMoving = true;
  return CustomDBGrid::beginColumnDrag(origin, destination, mousePt);
}

bool TKalvDBCustomGrid::endColumnDrag(int& origin, int& destination, Point mousePt) {
  // The drag is over: clear the flag, or the vertical auto-scroll would stay off for good.
  FIsColMoving = false;
  return CustomDBGrid::endColumnDrag(origin, destination, mousePt);
}

void TKalvDBCustomGrid::UpdateGridWidth() {
  if (!(FGridWorkingMods & gwmAutoResizeOnColChange)) return;
  int need = 0;
  for (int c = 0; c < colCount(); ++c)
    if (colWidths(c) >= 0) need += colWidths(c) + ColLineWidth;
  need += width() - clientWidth();
  if (need > 0 && need != width()) {
    setWidth(need);
    invalidate();
  }
}

// ---- painting ------------------------------------------------------------------------------------

void TKalvDBCustomGrid::paint() {
  CustomDBGrid::paint();
  ui::GridDrawInfo di;
  calcDrawInfo(di);
  if (di.vert.gridBoundary >= di.vert.gridExtent) return;
  Canvas& cv = canvas();
  TColor back = color();
  Rect area(0, di.vert.gridBoundary, di.horz.gridExtent, di.vert.gridExtent);
  cv.brush().setStyle(ui::bsSolid);
  if (BMPSiglaFirma.width() < 1) {
    cv.brush().setColor(back);
    cv.fillRect(area);
    return;
  }
  if (parent() && (dynamic_cast<ui::Form*>(parent()) || dynamic_cast<ui::Panel*>(parent()))) back = parent()->color();
  cv.brush().setColor(back);
  cv.fillRect(area);
  const int W = di.horz.gridBoundary, w = BMPSiglaFirma.width();
  int x = 0, cw = w;
  if (W - w > 0) x = (W - w) / 2;
  else cw = W;
  const int F = di.vert.gridExtent - di.vert.gridBoundary, h = BMPSiglaFirma.height();
  int y = 0, ch = h;
  if (F - h > 0) y = di.vert.gridExtent - h;
  else {
    y = di.vert.gridBoundary;
    ch = F;
  }
  cv.brushCopy(Rect(x, y, x + cw, y + ch), BMPSiglaFirma, Rect(0, 0, cw, ch), -1);
}

const ui::Bitmap& TKalvDBCustomGrid::TitleFace(int w, int h, TColor face, TColor back) {
  // The supersampled face is the same for every title of one size and colours: painted once, then copied.
  const std::uint64_t key = (std::uint64_t(std::uint32_t(w)) << 48) ^ (std::uint64_t(std::uint32_t(h)) << 32) ^
                            (std::uint64_t(face) << 8) ^ std::uint64_t(back);
  auto it = FTitleFaces.find(key);
  if (it != FTitleFaces.end()) return *it->second;
  if (FTitleFaces.size() > 64) FTitleFaces.clear();
  auto bmp = std::make_unique<ui::Bitmap>(std::max(1, w), std::max(1, h));
  bmp->canvas().brush().setColor(back);
  bmp->canvas().fillRect(Rect(0, 0, w, h));
  SmoothRoundRect(bmp->canvas(), Rect(0, 0, w, h), face, back, 4, true, 0);
  return *FTitleFaces.emplace(key, std::move(bmp)).first->second;
}

void TKalvDBCustomGrid::DrawTitleCell(int ACol, int, ui::Column* column, GridDrawState& AState, int FrameOffs) {
  Canvas& cv = canvas();
  auto* col = static_cast<TKalvDBColumn*>(column);
  Rect rc = cellRect(dataToRawCol(ACol), 0);
  TitleHeight = rc.height();
  // 2
  cv.font().assign(col->title().font());
  const bool sorted = col->Sortable && col->SortedWay() > 0;
  TColor titleBrush = col->title().color();
  if (sorted) {
    titleBrush = TransformThemeColor(TextToColor("clEdit"));
    cv.font().setColor(EnsureContrast(cv.font().color(), titleBrush, 0));
  }
  cv.brush().setStyle(ui::bsSolid);
  cv.brush().setColor(titleBrush);
  cv.fillRect(rc);
  // 3: the face (its colour is the brush's while the picture library's face is not used)
  const TColor face = titleBrush;
  if (face != titleBrush) cv.draw(rc.left, rc.top, TitleFace(rc.width(), rc.height(), face, titleBrush));
  // 4
  cv.brush().setStyle(ui::bsClear);
  ui::Bitmap* arrow = nullptr;
  if (col->Sortable) {
    if (col->SortedWay() == 0) arrow = FSortArrowUpDown.get();
    if (col == FSortedColumn) arrow = col->SortedWay() == 1 ? FSortArrowDown.get() : col->SortedWay() == 2 ? FSortArrowUp.get() : arrow;
    if (col != FSortedColumn && col->SortedWay() > 0) arrow = nullptr;
  }
  // 5
  Rect textRect(rc.left, rc.top + 2, rc.right, rc.bottom);
  if (col->Sortable && arrow) textRect.left += 4 + arrow->width();
  // 6, 7
  if (FSearchMode && column->index() == FSearchColumn) {
    cv.font().setColor(0xFFFFFF);
    std::string value;
    if (db::Field* f = column->field()) value = f->asString();
    const bool match = !value.empty() && !FSearchText.empty() && upper(value) == upper(FSearchText);
    cv.brush().setColor(match ? TColor(0xFF0000) : TColor(0x0000FF));
    cv.brush().setStyle(ui::bsSolid);
    DrawTextViaBitmap(cv, textRect, FrameOffs, FrameOffs, FSearchText, ui::taLeftJustify, false);
    cv.brush().setStyle(ui::bsClear);
  } else {
    Rect tr = textRect.inflate(-FrameOffs, -FrameOffs);
    unsigned fmt = ui::DT_SINGLELINE | ui::DT_VCENTER;
    if (col->title().alignment() == ui::taCenter) fmt |= ui::DT_CENTER;
    else if (col->title().alignment() == ui::taRightJustify) fmt |= ui::DT_RIGHT;
    DrawAccelText(cv, col->GetPatchCaption(), tr, fmt, 0x0000FF);
  }
  // 8: the title's button or check box places itself over the cell
  if (col->ButtonProps().Active()) {
    cv.brush().setColor(col->title().color());
    cv.brush().setStyle(ui::bsSolid);
    TitleCtrl(col)->Draw(Rect(rc.left, rc.top + 1, rc.right - 1, rc.bottom - 1));
    cv.brush().setStyle(ui::bsClear);
  }
  // 9: the arrow
  if (col->Sortable && arrow) {
    cv.brush().setColor(titleBrush);
    if (ThemeMode == 2) {
      Rect ar = Rect::fromBounds(rc.left + 2, rc.top + 6, std::max(9, arrow->width()), std::max(12, arrow->height()));
      const TColor ink = MixColor(face, GetTextColorFor(face), sorted ? 90 : 62);
      if (arrow == FSortArrowUpDown.get()) {
        Rect up(ar.left, ar.top, ar.right, ar.top + ar.height() / 2), down(ar.left, up.bottom, ar.right, ar.bottom);
        DrawChevron(cv, up, ink, face, 1, 1.4);
        DrawChevron(cv, down, ink, face, 4, 1.4);
      } else {
        DrawChevron(cv, ar, ink, face, arrow == FSortArrowUp.get() ? 1 : 4, 1.7);
      }
    } else {
      drawArrow(cv, *arrow, rc.left + 2, rc.top + 6);
    }
  }
  // 10: the remark mark
  if (!col->Observatii().empty()) {
    cv.brush().setStyle(ui::bsSolid);
    cv.brush().setColor(0xFFFFFF);
    cv.pen().setColor(0xFFFFFF);
    cv.polygon({{rc.right - 8, rc.bottom - 2}, {rc.right - 2, rc.bottom - 2}, {rc.right - 2, rc.bottom - 8}});
  }
  // 11
  AState &= ~ui::gdFixed;
}

void TKalvDBCustomGrid::drawCell(int ACol, int ARow, const Rect& ARect, GridDrawState AState) {
  Canvas& cv = canvas();
  // 1
  if (hasState(pf::rtl::csLoading)) {
    cv.brush().setColor(color());
    cv.fillRect(ARect);
    return;
  }
  // 2
  const int saved = cv.saveState();
  const bool titles = dbOptions() & ui::dgTitles;
  const int ind = indicatorOffset();
  if (titles) ARow -= 1;
  CurrentDrawingRow = ARow;
  RowHeight = ARect.height();
  ACol -= ind;
  const bool fixed = AState & ui::gdFixed;
  const int FrameOffs = fixed && (dbOptions() & ui::dgRowLines) && (dbOptions() & ui::dgColLines) ? 1 : 2;
  TColor lineColorVar = 0x1FFFFFFF;
  const bool active = dataLink().active();
  std::optional<db::ActiveRecordScope> scope;
  if (active) scope.emplace(dataLink());
  const bool currentRow = active && ARow >= 0 && ARow == row() - fixedRows();
  // 3
  bool IsSelected = false;
  if (active && ARow >= 0 && MultiSelectField() != -1) {
    dataLink().setActiveRecord(ARow);
    IsSelected = RowIsSelected();
    dataLink().setActiveRecord(dataLink().activeRecord());
  }
  auto finish = [&] {
    // 20
    if (fixed && ACol < 0 && ARow < 0 && BConfig) {
      if (BConfig->left() != left() + 1 || BConfig->top() != top() + 1) BConfig->setBounds(left() + 1, top() + 1, BConfig->width(), BConfig->height());
      if (BConfig->color() != fixedColor()) BConfig->SetColor(fixedColor());
    }
    cv.restoreState(saved);
  };
  // 4: the indicator column
  if (fixed && ACol < 0) {
    cv.brush().setStyle(ui::bsSolid);
    cv.brush().setColor(fixedColor());
    if (ARow < 0 && FHasRefreshButton) {
      cv.fillRect(ARect);
      cv.font().setColor(ReadableOn(0x0000FF, fixedColor(), kMinPaintedTextContrast));  // a letter on the fixed colour
      cv.font().setName("Segoe UI");
      cv.font().setSize(8);
      cv.font().setStyle(0);
      DrawTextViaBitmap(cv, ARect, 1, 2, "R", ui::taLeftJustify, false);
    } else {
      cv.fillRect(ARect);
    }
    if (active && ARow >= 0 && (ARow == dataLink().activeRecord() || IsSelected)) {
      int index = 0;
      db::DataSet* ds = DataSet();
      if (ds) {
        const db::DataSetState st = ds->state();
        if (st == db::dsEdit) index = 1;
        else if (st == db::dsInsert) index = 2;
        else if (IsSelected) index = ARow == dataLink().activeRecord() ? 4 : 3;
      }
      if (FIndicators) {
        const int x = ARect.right - FIndicators->width() - FrameOffs;
        const int y = (ARect.top + ARect.bottom - FIndicators->height()) / 2;
        FIndicators->draw(cv, x, y, index, true);
      }
    }
    finish();
    return;
  }
  // 5
  auto* column = Column(ACol);
  if (!column || !column->showing()) {
    cv.restoreState(saved);
    return;
  }
  const bool SameColour = ForceSameColor || column->font().color() == column->color();
  if (!fixed || ARow >= 0) {
    cv.font().assign(column->font());
    cv.brush().setColor(column->color());
  }
  // 6
  if (ARow < 0) {
    DrawTitleCell(ACol, ARow + 1, column, AState, FrameOffs);
    finish();
    return;
  }
  // 7
  const bool fixedData = FFixedCols > 0 && ACol < FFixedCols;
  if (!active) {
    if (fixedData) cv.brush().setColor(column->title().color());
    cv.brush().setStyle(ui::bsSolid);
    cv.fillRect(ARect);
    finish();
    return;
  }
  // 8
  const bool Highlight = highlightCell(ACol, ARow, AState);
  std::string Value;
  dataLink().setActiveRecord(ARow);
  // 9
  db::Field* field = column->field();
  if (field) {
    try {
      Value = column->IsLookupBtn() ? column->GetCellLookupText() : field->displayText();
    } catch (...) {
      Value = "BCDErr";
    }
  }
  // 10
  if (field && !column->IsLookupBtn() && field->dataType() == db::ftFMTBcd && Value != "BCDErr") {
    try {
      const std::string& fmt = !column->DisplayFormat().empty() ? column->DisplayFormat() : field->displayFormat();
      if (!fmt.empty() && !field->isNull()) {
        double v = field->asFloat();
        // A column format rounds first (halves away from zero) so the shown figure is the one the totals use;
        // a field's own format is applied to the stored value as it is.
        if (!column->DisplayFormat().empty()) {
          std::size_t dot = fmt.find('.');
          int decimals = dot == std::string::npos ? 0 : static_cast<int>(fmt.size() - dot - 1);
          v = RoundToDecimals(v, decimals);
        }
        Value = pf::rtl::formatFloat(fmt, v);
      }
    } catch (...) {
      Value = "BCDErr";
    }
  }
  // 11
  if (column->TranslateValue() && field) FieldValueToText(field, Value, &column->pickList());
  // 12
  if (!enabled()) cv.font().setColor(pf::rtl::clGrayText);
  if (fixedData) {
    cv.brush().setColor(column->title().color());
    cv.brush().setStyle(ui::bsSolid);
    cv.fillRect(ARect);
  }
  // 13
  bool Painted = false;
  const bool odd = ((ARow + topRow()) % 2) != 0;
  if (!column->TreeColumn) {
    if (OnDrawACell) {
      const TColor noted = cv.font().color();
      try {
        OnDrawACell(this, cv, ARect, ACol, column, AState, Painted);
      } catch (...) {
      }
      if (!SameColour) {
        try {
          if (BarSelect && (IsSelected || Highlight) && cv.font().color() == 0xFFFFFF &&
              cv.font().color() != column->font().color())
            cv.font().setColor(column->font().color());
          if (odd && column->UseZebraColor()) {
            column->FOddColor = DarkenColor(cv.brush().color(), 15);
            cv.brush().setColor(column->FOddColor);
          }
        } catch (...) {
        }
      }
      if (!Painted && cv.font().color() == noted)
        cv.font().setColor(SameColour ? cv.brush().color() : ContrastTextColor(cv.brush().color()));
    } else {
      try {
        if (column->UseZebraColor()) {
          if (column->FZebraColor == 0) column->FZebraColor = DarkenColor(column->color(), 15);
          cv.brush().setColor(odd ? column->FZebraColor : column->color());
        }
      } catch (...) {
      }
      cv.font().setColor(SameColour ? cv.brush().color() : ContrastTextColor(cv.brush().color()));
    }
    // 14
    const bool found = (AState & ui::gdSelected) && FFindedColumn > -1 && ACol == FFindedColumn;
    if (found) {
      cv.brush().setColor(0x6060FB);
      cv.font().setColor(EnsureContrast(cv.font().color(), cv.brush().color(), 0));
    }
    if (fixedData) {
      cv.brush().setColor(fixedColor());
    } else if (IsSelected || Highlight) {
      if (SameColour) cv.font().setColor(cv.brush().color());
      else if (!BarSelect) {
        cv.brush().setColor(SelColor);
        cv.font().setColor(0);
      }
    } else if (currentRow && column->UseZebraColor() && !SameColour) {
      cv.brush().setColor(LightenColor(cv.brush().color(), 10));
    }
    if (ThemeMode == 2 && !Painted && BarSelect && !fixedData && !found && (IsSelected || currentRow)) {
      const bool strong = Highlight && IsSelected && !(dbOptions() & ui::dgRowSelect) && currentRow;
      cv.brush().setColor(TintForDarkTheme(cv.brush().color(), strong));
      lineColorVar = cv.brush().color();
      cv.font().setColor(SameColour ? cv.brush().color() : EnsureContrast(cv.font().color(), cv.brush().color(), 0));
    }
    // 15
    if (!Painted && defaultDrawing()) DrawTextViaBitmap(cv, ARect, 2, 2, Value, column->alignment(), column->Hidden());
  } else {
    // 16: tree column
    if (Highlight) {
      cv.font().setColor(0);
      cv.brush().setColor(0xC0C0C0);
    }
    bool IsLeaf = true;
    int Level = 0;
    if (OnCheckNodeType) OnCheckNodeType(this, column, ACol, ARow, IsLeaf, Level);
    ui::Bitmap& icon = IsLeaf ? column->TreeIconLeaf : column->TreeIconNode;
    if (!FTmpTreeIcon) FTmpTreeIcon = std::make_unique<ui::Bitmap>(12, 12);
    Painted = false;
    if (OnDrawTreeIcon) OnDrawTreeIcon(this, cv, *FTmpTreeIcon, column, ACol, ARow, IsLeaf, Level, Painted);
    Rect tr = ARect;
    cv.brush().setStyle(ui::bsSolid);
    cv.fillRect(ARect);
    if (icon.width() >= 1) {
      if (!Painted) {
        FTmpTreeIcon->setSize(icon.width(), icon.height());
        FTmpTreeIcon->canvas().brush().setColor(cv.brush().color());
        FTmpTreeIcon->canvas().fillRect(Rect(0, 0, icon.width(), icon.height()));
        Point tp = IsLeaf ? column->TreeIconLeafTransp : column->TreeIconNodeTransp;
        FTmpTreeIcon->canvas().brushCopy(Rect(0, 0, icon.width(), icon.height()), icon,
                                         Rect(0, 0, icon.width(), icon.height()), icon.canvas().pixel(tp.x, tp.y));
      }
      tr.left += icon.width() * Level + 2;
      cv.draw(tr.left, ARect.top + (ARect.height() - icon.height()) / 2, *FTmpTreeIcon);
      tr.left += icon.width() + 2;
    }
    DrawTextViaBitmap(cv, tr, 0, 2, Value, column->alignment(), column->Hidden());
  }
  // 17: platform events and row numbers
  if (columns().state() == ui::csDefault) {
    auto h = onDrawDataCell;
    h(this, ARect, field, AState);
  }
  if (column->IsAutonumbering || (field && upper(field->fieldName()) == "AUTONUMBERING")) {
    db::DataSet* ds = DataSet();
    if (ds && ds->active() && !ds->isEmpty()) {
      const int n = ds->recNo();
      std::string text = n < 0 ? " " : std::to_string(n);
      cv.brush().setStyle(ui::bsSolid);
      cv.fillRect(ARect);
      cv.font().setStyle(0);
      Rect tr = ARect;
      unsigned fmt = ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_NOPREFIX;
      if (column->alignment() == ui::taRightJustify) fmt |= ui::DT_RIGHT;
      else if (column->alignment() == ui::taCenter) fmt |= ui::DT_CENTER;
      tr.inflateBy(-2, 0);
      cv.drawText(text, tr, fmt);
    }
  }
  {
    auto h = onDrawColumnCell;
    h(this, ARect, ACol, column, AState);
  }
  // 18: the active record goes back when the scope ends.
  // 19: lines and the bar
  const TColor lineColor = lineColorVar != 0x1FFFFFFF ? DimForDarkTheme(lineColorVar) : TransformDarkOnly(LinesColor);
  cv.pen().setStyle(ui::psSolid);
  cv.pen().setWidth(1);
  const int l = ARect.left, t = ARect.top, r = ARect.right, b = ARect.bottom;
  if (currentRow && BarSelect) {
    cv.pen().setColor(0x808080);
    cv.moveTo(l, b - 1), cv.lineTo(r + 1, b - 1);
    cv.moveTo(l, t), cv.lineTo(r + 1, t);
    cv.pen().setColor(0);
    cv.moveTo(l, b), cv.lineTo(r + 1, b);
    cv.pen().setColor(lineColor);
    cv.moveTo(r, b - 2), cv.lineTo(r, t + 1);
  } else {
    cv.pen().setColor(lineColor);
    cv.moveTo(l, b), cv.lineTo(r, b);
    cv.lineTo(r, t - 1);
  }
  if (IsSelected || Highlight || (currentRow && BarSelect)) {
    int last = Columns().count() - 1;
    while (last > FFixedCols && !(Column(last) && Column(last)->showing())) --last;
    if (ACol == FFixedCols) DrawModernCornersInRect(&cv, ARect, column->color(), 5, 5);
    if (ACol == last) DrawModernCornersInRect(&cv, ARect, column->color(), 5, 10);
  }
  if (defaultDrawing() && ((AState & ui::gdSelected) || (ACol == col() - ind && currentRow)) &&
      ((dbOptions() & ui::dgAlwaysShowSelection) || focused()) && !(dbOptions() & ui::dgRowSelect) &&
      !layoutLocked() && column->WithDrawFocusRect)
    cv.drawFocusRect(ARect);
  if (WTXT && WTXT->visible()) WTXT->bringToFront();
  finish();
}

void TKalvDBCustomGrid::PaintBottomCell(Canvas& aCanvas, const Rect& aRect, TKalvFacesKindType aFace,
                                        const std::string& aText) {
  if (!aText.empty()) {
    const ui::FontStyles keep = aCanvas.font().style();
    aCanvas.font().setStyle(0);
    aCanvas.brush().setStyle(ui::bsClear);
    aCanvas.textOut(aRect.left + 2, aRect.bottom - 14, aText);
    aCanvas.brush().setStyle(ui::bsSolid);
    aCanvas.font().setStyle(keep);
  }
  ui::Bitmap* face = ImageSource && ImageSource->FacesImg() ? ImageSource->FacesImg()->FacesGetImage(aFace) : nullptr;
  if (!face || face->width() < 1 || face->height() < 1) return;
  // The face's top-left pixel is its background.
  ui::Bitmap pic;
  pic.assign(*face);
  pic.setTransparentColor(pic.canvas().pixel(0, 0));
  pic.setTransparent(true);
  aCanvas.draw(aRect.right - 2 - pic.width(), aRect.bottom - 2 - pic.height(), pic);
}

// ---- message panel -------------------------------------------------------------------------------

void TKalvDBCustomGrid::HideGridMessage(int ACol, int ARow) {
  if (!WTXT || !WTXT->visible()) return;
  if (ACol != 0 && ARow == WTXTRow) return;
  WTXT->hide();
  MsgLabel->setWordWrap(false);
  // Pending paints and clicks run now (callers may be re-entered from here).
  if (ui::Application::exists()) ui::Application::instance().processMessages();
}

void TKalvDBCustomGrid::ShowGridMessage(int ACol, int ARow, const std::string& Text, Point Pos) {
  if (!WTXT) return;
  if (WTXT->visible()) HideGridMessage(ACol, ARow);
  MsgLabel->setCaption(Text);
  WTXTCol = ACol;
  WTXTRow = ARow;
  WTXT->setParent(this);
  int L = Pos.x + 5, T = Pos.y + 25;
  int W = MsgLabel->width() + 32, H = MsgLabel->height() + 31;
  if (L + W > width() - 20) L -= W;
  if (L < 0) {
    L = 0;
    MsgLabel->setWordWrap(true);
    MsgLabel->setWidth(width() - 50);
    W = MsgLabel->width() + 32;
    H = MsgLabel->height() + 31;
  }
  if (T < 0) T = 0;
  if (T + H > height()) T = height() - H;
  WTXT->setBounds(L, T, W, H);
  WTXT->show();
  WTXT->bringToFront();
}

void TKalvDBCustomGrid::ShowColumnRemark(bool InTitle, int X, int ACol, int ARow) {
  if (tag() == -10000) ACol += 1;
  if (InTitle) {
    if (ACol < 1 || ARow != 0) {
      HideGridMessage(0, 0);
      return;
    }
    TKalvDBColumn* col = Column(ACol - 1);
    if (!col || col->Observatii().empty()) return;
    std::string text = col->Observatii();
    std::replace(text.begin(), text.end(), '#', '\r');
    Rect rc = cellRect(ACol, ARow);
    if (!text.empty()) ShowGridMessage(ACol, ARow, text, {X, rc.top});
    else HideGridMessage(0, 0);
    return;
  }
  if (ACol < 1 || ARow < 1) {
    HideGridMessage(0, 0);
    return;
  }
  TKalvDBColumn* col = Column(ACol - 1);
  db::DataSet* ds = DataSet();
  if (!col || !ds || !ds->active() || ds->isEmpty()) return;
  db::Field* f = ds->findField(col->fieldName());
  if (!f) return;
  std::string text;
  if (col->TranslateValue()) FieldValueToText(f, text, &col->pickList());
  else text = f->displayText();
  static ui::Bitmap measure(4, 4);
  Canvas& mc = measure.canvas();
  mc.font().assign(col->font());
  int widest = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t e = text.find('\r', start);
    std::string line = text.substr(start, e == std::string::npos ? std::string::npos : e - start);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.front() == '\n') line.erase(line.begin());
    widest = std::max(widest, mc.textWidth(line));
    if (e == std::string::npos) break;
    start = e + 1;
  }
  Rect rc = cellRect(ACol, ARow);
  if (!text.empty() && (col->width() < widest || text.find("\r\n") != std::string::npos) && !col->Hidden())
    ShowGridMessage(ACol, ARow, text, {X, rc.top});
  else
    HideGridMessage(0, 0);
}

// ---- mouse ---------------------------------------------------------------------------------------

void TKalvDBCustomGrid::ToggleRange(int oldRow) {
  db::DataSet* ds = DataSet();
  if (!ds) return;
  const int newRow = row();
  if (oldRow < newRow) {
    // Walk back from the new row to the old one.
    const int steps = newRow - oldRow;
    for (int i = 0; i <= steps && !ds->bof(); ++i) {
      InvertRowSelected(dataSource());
      ds->prior();
    }
  } else {
    const int steps = oldRow - newRow;
    for (int i = 0; i <= steps && !ds->eof(); ++i) {
      InvertRowSelected(dataSource());
      ds->next();
    }
  }
}

void TKalvDBCustomGrid::mouseDown(ui::MouseButton Button, ui::ShiftState Shift, int X, int Y) {
  // 1
  if (db::DataSet* ds = DataSet(); ds && ds->controlsDisabled()) return;
  // 2
  if (TranslationPress(this, Button)) {
    Control::mouseDown(Button, Shift, X, Y);
    return;
  }
  // 3
  int fixedHeight = 0;
  for (int r = 0; r < fixedRows(); ++r) fixedHeight += rowHeights(r);
  const int oldRow = row();
  ui::GridCoord cell = mouseCoord(X, Y);
  // 4: right or middle press on a data column
  if ((Button == ui::mbRight || Button == ui::mbMiddle) && !ConfigState) {
    const int dc = cell.x - 1;
    TKalvDBColumn* col = dc >= 0 ? Column(dc) : nullptr;
    if (col) {
      const std::string fn = upper(col->fieldName());
      db::DataSet* ds = DataSet();
      if ((fn == "DENOBIECT" || fn == "DEN_OBIECT" || fn == "ARTICOL") && ds && ds->findField("CodObiect")) {
        OldPopup = popupMenu();
        setPopupMenu(nullptr);
        try {
          CustomDBGrid::mouseDown(Button, Shift, X, Y);
          if (!ui::inputGoesOn()) return;
          const std::int64_t code = ds->findField("CodObiect")->asLargeInt();
          if (g_ObjectModule && g_ShowObjectRecord) g_ShowObjectRecord(g_ObjectModule, code, col->fieldName(), ds);
        } catch (...) {
          setPopupMenu(OldPopup);
          throw;
        }
        setPopupMenu(OldPopup);
        return;
      }
      if (col->ButtonStyle() == cbsLookupOnly) RecordPickList(col);
    }
  }
  // 5
  if (Button == ui::mbLeft) {
    if (Shift & ui::ssDouble) {
      if (cell.x >= 0 && cell.y >= fixedRows()) CellDblClick(cell.x - indicatorOffset(), cell.y - fixedRows());
      else if (cell.y < 0 && Y > fixedHeight) CellDblClick(-1, -1);
      if (ui::inputGoesOn()) dblClick();
      return;
    }
    if (Y >= fixedHeight) {
      FSearchMode = false;
      FSearchText.clear();
      if (dbOptions() & ui::dgRowSelect) {
        FStartScrolling = true;
        setTimer(kAutoScrollTimer, 50);
      }
    }
  }
  // 6
  if (FHasRefreshButton && Button == ui::mbLeft && cell.x == 0 && cell.y == 0) {
    FRefreshButtonState = rbsDown;
    invalidateCell(0, 0);
  }
  // 7
  if (Button == ui::mbLeft && cell.x >= indicatorOffset() && cell.y >= 0 && cell.y < titleOffset())
    FLastMouseDownColumn = Column(cell.x - indicatorOffset());
  // 8
  CustomDBGrid::mouseDown(Button, Shift, X, Y);
  if (!ui::inputGoesOn()) return;
  // 9
  if (MultiSelectField() != -1 && FMultiSelectColl) {
    const ui::ShiftState exact = Shift & (ui::ssShift | ui::ssCtrl | ui::ssAlt);
    if (Button == ui::mbRight && exact == 0) {
      ClearSelection();
      invalidate();
    } else if (Button == ui::mbLeft && exact == ui::ssCtrl) {
      InvertRowSelected(dataSource());
      invalidate();
    } else if (Button == ui::mbLeft && exact == ui::ssShift) {
      ToggleRange(oldRow);
      invalidate();
    }
  }
  // 10
  ShowColumnRemark(false, X, cell.x, cell.y);
}

void TKalvDBCustomGrid::RecordPickList(TKalvDBColumn* col) {
  // 1
  if (!col->LookupSource) return;
  auto isKeyField = [](db::Field* f) { return f && (f->dataType() == db::ftBCD || f->dataType() == db::ftFMTBcd); };
  db::Field* own = col->field();
  // 2
  if (!(isKeyField(own) && own->asLargeInt() != 0)) {
    if (col->TranslateValue() || col->pickList().count() == 0) return;
  }
  // 3: the module asked is the lookup source's; it may not be the one whose master is being edited (the host
  // decides that when it opens the record).
  // 4
  db::Field* keyField = nullptr;
  std::string fieldName;
  bool allowed = true;
  if (!col->LookupField.empty() && !col->LookupDisplay.empty()) {
    keyField = own;
    fieldName = col->LookupField;
  } else {
    // The pick list read as an ini text: section ShowRecord, keys CodeField and LookupField.
    std::string section, codeField, lookupField;
    bool lookupGiven = false;
    for (int i = 0; i < col->pickList().count(); ++i) {
      std::string line = col->pickList()[i];
      while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
      if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
        section = upper(line.substr(1, line.size() - 2));
        continue;
      }
      auto eq = line.find('=');
      if (section != "SHOWRECORD" || eq == std::string::npos) continue;
      const std::string key = upper(line.substr(0, eq));
      if (key == "CODEFIELD") codeField = line.substr(eq + 1);
      else if (key == "LOOKUPFIELD") lookupField = line.substr(eq + 1), lookupGiven = true;
    }
    db::DataSet* ds = DataSet();
    keyField = ds && !codeField.empty() ? ds->findField(codeField) : nullptr;
    fieldName = lookupGiven ? lookupField : codeField;
    allowed = isKeyField(keyField) && keyField->asLargeInt() != 0;
  }
  // 5
  if (!allowed || !keyField) return;
  if (g_ShowLookupRecord) {
    g_ShowLookupRecord(col->LookupSource, keyField->asLargeInt(), fieldName);
    return;
  }
  // Without a host's own road the lookup source's module shows the record, unless that module is busy editing
  // the very document this grid belongs to.
  auto* conn = dynamic_cast<::TKalvDBDataConnection*>(col->LookupSource);
  ::TKalvDBModule* module = conn ? conn->Module() : nullptr;
  if (!module) return;
  if (db::DataSet* ds = DataSet(); ds && ds->owner() == module)
    if (::TKalvDBTable* master = module->MasterTable(); master && master->state() != db::dsBrowse) return;
  module->ShowRecord(keyField->asLargeInt(), fieldName);
}

void TKalvDBCustomGrid::StopAutoScroll() {
  FStartScrolling = false;
  killTimer(kAutoScrollTimer);
}

void TKalvDBCustomGrid::mouseUp(ui::MouseButton Button, ui::ShiftState Shift, int X, int Y) {
  if (Button == ui::mbLeft) StopAutoScroll();
  ui::GridCoord cell = mouseCoord(X, Y);
  if (FHasRefreshButton && Button == ui::mbLeft && FRefreshButtonState == rbsDown) {
    FRefreshButtonState = rbsUp;
    invalidateCell(0, 0);
    if (cell.x == 0 && cell.y == 0) DoRefreshButtonClick();
    if (!ui::inputGoesOn()) return;
  }
  FLastMouseDownCell = cell;
  FLastMouseDownX = X;
  Rect rc = cellRect(cell.x, cell.y);
  FLastMouseDownColumnIsObs = !rc.isEmpty() && X > rc.right - 30;
  if (FLastMouseDownColumnIsObs) HideGridMessage(0, 0);
  if (Button == ui::mbRight && cell.x == 0 && cell.y == 0) {
    const TColor c = SelColorDialogGuarded(color());
    if (c != color()) setColor(c);
  }
  CustomDBGrid::mouseUp(Button, Shift, X, Y);
  if (!ui::inputGoesOn()) return;
  FLastMouseDownColumnIsObs = false;
  FIsColMoving = false;
}

void TKalvDBCustomGrid::mouseMove(ui::ShiftState Shift, int X, int Y) {
  CustomDBGrid::mouseMove(Shift, X, Y);
  ui::GridCoord cell = mouseCoord(X, Y);
  if (cell.x != col() || cell.y != row()) HideGridMessage(cell.x, cell.y);
  if (FStartScrolling) {
    if (cell.x >= FFixedCols && cell.x != col() && cell.x >= 0) MoveToColumn(cell.x, 0);
    if (!FIsColMoving && !(Shift & ui::ssShift) && cell.y >= fixedRows() && cell.y != row() && DataSet())
      dataLink().moveBy(cell.y - row());
  }
}

void TKalvDBCustomGrid::AutoScrollTick() {
  // 1
  if (!ui::primaryButtonDown()) {
    StopAutoScroll();
    return;
  }
  // 2
  const Point p = screenToClient(ui::cursorPos());
  const bool shiftHeld = ui::shiftKeyDown();
  ui::GridDrawInfo di;
  calcDrawInfo(di);
  const int boxTop = di.vert.fixedBoundary, boxBottom = di.vert.gridBoundary;
  const int boxLeft = di.horz.fixedBoundary, boxRight = di.horz.gridBoundary;
  const int step = (p.y < 0 || p.y >= clientHeight()) ? std::max(1, visibleRowCount()) : 1;
  // 3
  db::DataSet* ds = DataSet();
  if (dataSource() && !shiftHeld && !FIsColMoving && ds && ds->active()) {
    if (p.y < boxTop) dataLink().moveBy(-step);
    else if (p.y >= boxBottom) dataLink().moveBy(step);
  }
  // 4
  if (!FAllreadyMoveCol) {
    if (p.x < boxLeft && col() > FFixedCols + indicatorOffset()) MoveToColumn(col() - 1, 0);
    else if (p.x >= boxRight) MoveToColumn(col() + 1, 0);
  }
}

void TKalvDBCustomGrid::MoveToColumn(int ACol, int Direction) {
  struct Guard {
    bool& f;
    ~Guard() { f = false; }
  } guard{FAllreadyMoveCol};
  dataLink().updateRecord();
  FAllreadyMoveCol = true;
  const int ind = indicatorOffset();
  ACol = std::clamp(ACol, ind, std::max(ind, colCount() - 1));
  if (Direction != 0) {
    while (ACol >= ind && ACol < colCount() && colWidths(ACol) < 1) ACol += Direction > 0 ? 1 : -1;
    if (ACol < ind || ACol >= colCount()) return;
  }
  if (ACol == col()) return;
  if (!FInColExit) {
    FInColExit = true;
    const int before = col();
    try {
      colExit();
    } catch (...) {
      FInColExit = false;
      throw;
    }
    FInColExit = false;
    if (col() != before) return;
  }
  if (!(dbOptions() & ui::dgAlwaysShowEditor)) hideEditor();
  ui::CustomGrid::moveCurrent(ACol, row(), true, true);
  colEnter();
}

void TKalvDBCustomGrid::wndProc(ui::Message& m) {
  switch (m.msg) {
    case ui::WM_TIMER:
      CustomDBGrid::wndProc(m);
      if (m.wParam == kAutoScrollTimer && FStartScrolling) AutoScrollTick();
      return;
    case ui::WM_KILLFOCUS:
      if (FStartScrolling) StopAutoScroll();
      break;
    case ui::WM_NCHITTEST:
      // On the design surface a selected grid is resized by its borders.
      if (g_DesignMode && g_SingleSelect && fSelectat) ResizeHitTest(*this, m);
      else CustomDBGrid::wndProc(m);
      return;
    case ui::WM_SIZE:
    case ui::WM_WINDOWPOSCHANGED:
      CustomDBGrid::wndProc(m);
      if (m.msg == ui::WM_WINDOWPOSCHANGED && FUseFilter) PostFilterSync();
      if (g_DesignMode && g_SingleSelect && fSelectat) {
        SetSelectat(false);
        SetSelectat(true);
        if (ui::Form* active = ui::screen().activeForm()) ui::postMessage(active, kDesignNoticeMsg);
      }
      return;
    case ui::WM_GETDLGCODE:
      // Typed characters reach the grid (type-ahead search, editing) instead of the dialog.
      CustomDBGrid::wndProc(m);
      m.result |= ui::DLGC_WANTCHARS;
      return;
    case ui::WM_COMMAND:
      CustomDBGrid::wndProc(m);
      // A child placed on the grid gets its own notification back, and its answer is the grid's.
      for (int i = 0; i < controlCount(); ++i)
        if (m.lParam && reinterpret_cast<std::intptr_t>(controls(i)) == m.lParam) {
          m.result = controls(i)->perform(ui::CN_COMMAND, m.wParam, m.lParam);
          break;
        }
      return;
    case kFilterSyncMessage:
      FFilterSyncPosted = false;
      if (!hasState(pf::rtl::csDestroying)) SyncFilterIndicator();
      return;
    default:
      break;
  }
  CustomDBGrid::wndProc(m);
}

void TKalvDBCustomGrid::doExit() {
  FSearchMode = false;
  FSearchText.clear();
  if (!SkipHideText) HideGridMessage(0, 0);
  CustomDBGrid::doExit();
  AddWiz();
}

void TKalvDBCustomGrid::dblClick() {
  CustomDBGrid::dblClick();
  if (!ui::inputGoesOn()) return;
  const Point p = screenToClient(ui::cursorPos());
  ui::GridCoord cell = mouseCoord(p.x, p.y);
  if (cell.x >= indicatorOffset() && cell.y >= 0) {
    if (cell.y < titleOffset()) DoTitleDblClick(Column(cell.x - indicatorOffset()));
    else DoCellDblClick(Column(selectedIndex()));
  }
  if (!ui::inputGoesOn()) return;
  if (OnDblClickInPoint) OnDblClickInPoint(this, p);
}



bool TKalvDBCustomGrid::mouseWheel(ui::ShiftState, int delta, Point) {
  db::DataSet* ds = DataSet();
  if (ds && ds->active()) dataLink().moveBy(delta < 0 ? 1 : -1);
  return true;
}

void TKalvDBCustomGrid::editButtonClick() {
  const int sel = selectedIndex();
  if (sel >= 0 && sel < Columns().count() && dataSource() && dataSource()->autoEdit())
    EditButtonClick(sel, inplaceEditor());
  HideGridMessage(0, 0);
  AddWiz();
  CustomDBGrid::editButtonClick();
}

void TKalvDBCustomGrid::DoRefreshButtonClick() {
  if (OnRefreshButtonClick) OnRefreshButtonClick(this);
}

// ---- keys (the recorder's buffer; the rest of the keyboard comes with the editing unit) ---------------


// ---- deletion, find and recorder -----------------------------------------------------------------

void TKalvDBCustomGrid::TryDeleteSelected(db::DataSource*) {
  if (OnDeleteSelected) OnDeleteSelected();
  else if (db::DataSet* ds = DataSet()) ds->remove();
}

void TKalvDBCustomGrid::DeleteSelectedRecords() {
  if (db::DataSource* state = StateDataSource()) {
    db::DataSet* sds = state->dataSet();
    if (!sds || !editState(sds->state())) return;
  }
  db::DataSet* ds = DataSet();
  if (!ds) return;
  if (editState(ds->state())) ds->post();
  if (MultiSelectField() == -1) {
    TryDeleteSelected(dataSource());
    return;
  }
  if (MultiSelectCount() == 0) {
    TryDeleteSelected(dataSource());
    ClearSelection();
    return;
  }
  const int keyIndex = MultiSelectField();
  db::Field* keyField = keyIndex < ds->fieldCount() ? ds->fields(keyIndex) : nullptr;
  if (keyField) {
    const std::vector<std::int64_t> keys = FMultiSelectColl->Keys();
    for (std::int64_t key : keys)
      if (ds->locate(keyField->fieldName(), pf::rtl::Value(key))) TryDeleteSelected(dataSource());
  }
  ClearSelection();
}

void TKalvDBCustomGrid::AddSuplimentare(pf::rtl::StringList& Suplim) { Suplim.clear(); }

void TKalvDBCustomGrid::FindText() {
  FFindedColumn = 0;
  if (g_FindTextDialog) g_FindTextDialog->Execute(parent(), this, "");
}

void TKalvDBCustomGrid::FindNext() {
  // The find dialog moves on from the column of the last match itself (to the next column, or from the last one to
  // the next record): moving the column here as well made every repeat skip the column after a match.
  if (g_FindTextDialog) g_FindTextDialog->FindNext(parent(), this);
}

void TKalvDBCustomGrid::AddWiz() {
  if (hasState(pf::rtl::csLoading) || KeysBuffer.empty()) return;
  if (!g_Recording || RecorderFormName(this).empty()) {
    KeysBuffer.clear();
    return;
  }
  std::string hintText;
  for (char ch : hint())
    if (ch != '&' && ch != '#') hintText += ch;
  struct Clear {
    std::string& s;
    ~Clear() { s.clear(); }
  } clear{KeysBuffer};
  g_RecorderLines->add(RecorderExecuteForm(this) + name() + "', '" + KeysBuffer + "', '" + hintText + "');");
}

// ---------------------------------------------------------------------------------------------------------------------

namespace {
// A data-aware button class, with its binding readable by name for the designer.
template <class B, class Base>
void RegisterDBButtonClass(const std::string& Name) {
  using pf::rtl::PropKind;
  pf::rtl::registerClass<B, Base>(Name)
      .prop("DataSource", PropKind::Object, &B::DataSource, &B::SetDataSource)
      .prop("InvertDSState", PropKind::Bool, &B::InvertDSState, &B::SetInvertDSState);
}
}  // namespace

void RegisterGridUnit() {
  static bool done = false;
  if (done) return;
  done = true;
  pf::ui::registerStandardClasses();
  RegisterButtonUnit();
  // The designer binds grids and data-aware buttons by name.
  PF_CLASS(TKalvDBCustomGrid, pf::ui::CustomDBGrid)
      .prop("DataSource", pf::rtl::PropKind::Object, &pf::ui::CustomDBGrid::dataSource,
            &pf::ui::CustomDBGrid::setDataSource);
  PF_CLASS(TKalvDBGrid, TKalvDBCustomGrid);
  RegisterDBButtonClass<TKalvDBNiceButton, TKalvNiceButton>("TKalvDBNiceButton");
  RegisterDBButtonClass<TKalvDBTouchButton, TKalvTouchButton>("TKalvDBTouchButton");
  RegisterDBButtonClass<TKalvDBGlassButton, TKalvGlassButton>("TKalvDBGlassButton");
  RegisterDBButtonClass<TKalvDBButton, TKalvButton>("TKalvDBButton");
}

// ---------------------------------------------------------------------------------------------------------------------
// Translation of a form's grids and data-aware combos

std::string DecodePickListCodes(const std::string& Text) {
  std::string s = pf::rtl::stringReplace(pf::rtl::stringReplace(Text, "\r\n", "|"), "\n", "|");
  for (std::size_t at = s.find('#'); at != std::string::npos; at = s.find('#')) {
    std::size_t end = at + 1;
    while (end < s.size() && end < at + 4 && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
    if (end == at + 1) {
      s.erase(at, 1);
      continue;
    }
    const std::string code = s.substr(at, end - at);
    const std::string ch = pf::rtl::utf8::fromCodePoint(static_cast<char32_t>(std::stoi(code.substr(1))));
    s = pf::rtl::stringReplace(s, code, ch);
  }
  return pf::rtl::stringReplace(s, "|", "\r\n");
}

void TranslateGridTexts(TKalvDBGrid& Grid, IKalvReader& Reader) {
  const std::string K = Grid.name();
  for (int i = 0; i < Grid.Columns().count(); ++i) {
    TKalvDBColumn* col = Grid.Column(i);
    const std::string field = col->fieldName();
    TKalvDBColumnTitleCtrlProps& button = col->ButtonProps();
    if (button.Active() && button.CtrlType == ctctButton) {
      const std::string key = K + ".Button." + field;
      const std::string caption = Reader.ReadValue(key, 1, button.Caption);
      if (!caption.empty()) {
        button.Caption = caption;
        col->title().setCaption(caption);
      }
      const std::string hint = Reader.ReadValue(key, 2, button.Hint);
      if (!hint.empty()) button.Hint = hint;
    } else {
      col->title().setCaption(Reader.ReadValue(K + ".Title." + field, 1, col->title().caption()));
    }
    const std::string pick = col->pickList().text();
    if (!pick.empty() && pick.find("[SHOWRECORD]") == std::string::npos)
      col->pickList().setText(DecodePickListCodes(Reader.ReadValue(K + ".PickList." + field, 3, pick)));
  }
  Grid.invalidate();
}

void InstallGridTranslateHooks() {
  static bool done = false;
  if (done) return;
  done = true;
  AddTranslateHook([](pf::rtl::Component* C, IKalvReader& Reader, const std::string&) {
    if (auto* grid = dynamic_cast<TKalvDBGrid*>(C)) {
      TranslateGridTexts(*grid, Reader);
      return true;
    }
    if (auto* combo = dynamic_cast<TKalvDBActiveCombo*>(C)) {
      combo->TranslateTexts(Reader);
      return true;
    }
    return false;
  });
}

}  // namespace kvz
