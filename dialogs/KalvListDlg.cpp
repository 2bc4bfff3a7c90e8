// The list dialog.

#include "dialogs/KalvListDlg.h"

#include <algorithm>

#include "designer/KalvDBRecorder.h"
#include "designer/KalvMemoEdit.h"
#include "dialogs/FindText.h"
#include "grid/KalvAlphaKeys.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/messages.h"
#include "services/KalvCtrl32Global.h"
#include "services/OptiuniVizualizare.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

namespace ui = pf::ui;
using pf::rtl::Component;
using pf::rtl::Point;

// ---------------------------------------------------------------------------------------------------------------------
// Items

TKalvListDlgItem::~TKalvListDlgItem() { SetObj(nullptr); }

void TKalvListDlgItem::SetObj(void* o) {
  if (o == FObj) return;
  if (FObj && FreeObjOnDestroy && ObjDeleter) ObjDeleter(FObj);
  FObj = o;
}

// ---------------------------------------------------------------------------------------------------------------------
// Rules

namespace {

// Display texts compare code unit by code unit, case-sensitive.
bool DisplayLess(const TKalvListDlgItem* a, const TKalvListDlgItem* b) { return a->Display < b->Display; }

}  // namespace

int ListIncrementalRow(const std::vector<std::string>& Rows, const std::string& SText) {
  if (SText.empty()) return -1;
  const std::string key = pf::rtl::upperCase(SText);
  for (std::size_t r = 0; r < Rows.size(); ++r) {
    const std::string row = pf::rtl::upperCase(Rows[r]);
    if (row < key) continue;
    return (!row.empty() && row[0] == key[0]) ? int(r) : -1;
  }
  return -1;
}

int ListTextWidth(const ui::Font& Font, const std::string& Text) {
  // Measured on a bitmap of its own: the form's canvas draws only while the form paints.
  static ui::Bitmap* meter = [] {
    auto* b = new ui::Bitmap;
    b->setSize(1, 1);
    return b;
  }();
  ui::Canvas& c = meter->canvas();
  c.font().assign(Font);
  return c.textWidth(Text);
}

int ListDialogHeight(int RowHeight, int VisibleItems, int Top, int ScreenHeight) {
  const int R = RowHeight + 2;
  int height = 0;
  if (VisibleItems != 0) {
    int h = R * (VisibleItems + 1) + 38;
    if (h > ScreenHeight - Top - 20) h = ScreenHeight - Top - 20;
    if (h < R * 2 + 38) h = R * 2 + 38;
    height = h;
  }
  return std::max(height, R * 3 + 38);
}

bool ListDialogClosesOnClick(ui::Form* Active, bool Right) {
  auto* f = dynamic_cast<TKalvListDialogFrm*>(Active);
  if (!f) return false;
  return !(Right && f->Dlg && f->Dlg->SkipCloseOnRightClick);
}

// ---------------------------------------------------------------------------------------------------------------------
// The component

TKalvListDlg::TKalvListDlg(Component* AOwner) : Component(AOwner) {
  FCaption = MLCtrl32 ? MLCtrl32->mlAlege.Text() : std::string("Alege");
}

TKalvListDlg::~TKalvListDlg() {
  if (FDlg) {
    FDlg->Dlg = nullptr;
    FDlg->hide();
  }
  ClearItems();
}

void TKalvListDlg::ClearItems() {
  for (TKalvListDlgItem* i : FItems) delete i;
  FItems.clear();
}

ui::Bitmap& TKalvListDlg::TmpTreeIcon() {
  if (!FTmpTreeIcon) {
    FTmpTreeIcon = std::make_unique<ui::Bitmap>();
    FTmpTreeIcon->setSize(12, 12);
  }
  return *FTmpTreeIcon;
}

int TKalvListDlg::Add(const std::string& newitem, void* NewItemObj) {
  auto* item = new TKalvListDlgItem;
  item->Display = newitem;
  item->SetObj(NewItemObj);
  return Add(item);
}

int TKalvListDlg::Add(TKalvListDlgItem* newItem) {
  if (FWantSort) return InsertSorted(newItem);
  FItems.push_back(newItem);
  UpdateDialog(0, 0);
  return Count() - 1;
}

int TKalvListDlg::InsertSorted(TKalvListDlgItem* item) {
  // Before the first item that is not smaller: the lower bound, found by halving.
  auto at = std::lower_bound(FItems.begin(), FItems.end(), item, DisplayLess);
  FItems.insert(at, item);
  UpdateDialog(0, 0);
  return -1;
}

void TKalvListDlg::AddMany(std::vector<TKalvListDlgItem*>& items) {
  if (!FWantSort) {
    FItems.insert(FItems.end(), items.begin(), items.end());
  } else {
    // One insertion at the lower bound per item puts a later item before equal earlier ones: a stable sort of the
    // reversed batch gives that order, merged before the equal items already in the list.
    std::reverse(items.begin(), items.end());
    std::stable_sort(items.begin(), items.end(), DisplayLess);
    std::vector<TKalvListDlgItem*> merged;
    merged.reserve(FItems.size() + items.size());
    std::merge(items.begin(), items.end(), FItems.begin(), FItems.end(), std::back_inserter(merged),
               [](const TKalvListDlgItem* a, const TKalvListDlgItem* b) { return !(b->Display < a->Display); });
    FItems.swap(merged);
  }
  items.clear();
  UpdateDialog(0, 0);
}

void TKalvListDlg::SortItems() {
  std::stable_sort(FItems.begin(), FItems.end(), DisplayLess);
  FItemsSorted = true;
}

void TKalvListDlg::Del(const std::string& ItemDisplay) {
  const std::string key = pf::rtl::upperCase(ItemDisplay);
  for (int i = 0; i < Count(); ++i)
    if (pf::rtl::upperCase(FItems[std::size_t(i)]->Display) == key) {
      DeleteAt(i);
      return;
    }
}

void TKalvListDlg::Del(int iPos) { DeleteAt(iPos); }

int TKalvListDlg::Contains(const std::string& ItemDisplay) const {
  const std::string key = pf::rtl::upperCase(ItemDisplay);
  for (const TKalvListDlgItem* i : FItems)
    if (pf::rtl::upperCase(i->Display) == key) return 1;
  return -1;
}

void TKalvListDlg::DeleteAt(int Index) {
  if (Index == -1) Index = Count() - 1;
  if (Index < 0 || Index >= Count()) return;
  TKalvListDlgItem* item = FItems[std::size_t(Index)];
  FItems.erase(FItems.begin() + Index);
  delete item;
  if (FItems.capacity() > FItems.size() + 10) FItems.shrink_to_fit();
  if (!FDlg) return;
  if (FItems.empty() && FAutoCloseIfEmpty) FDlg->setModalResult(ui::mrCancel);
  else UpdateDialog(0, 0);
}

TKalvListDlgItem* TKalvListDlg::Items(int idx) const {
  return idx >= 0 && idx < Count() ? FItems[std::size_t(idx)] : nullptr;
}

void TKalvListDlg::SetItem(int idx, TKalvListDlgItem* item) {
  if (idx >= 0 && idx < Count()) FItems[std::size_t(idx)] = item;
}

void TKalvListDlg::ItemSelected(int Index) {
  if (OnItemSelect) OnItemSelect(this, Index);
  if (FAutoRemoveOnSelect) DeleteAt(Index);
}

#define KVZ_LISTDLG_SETTER(Name, Field)          \
  void TKalvListDlg::Set##Name(int v) {          \
    if (v == Field) return;                      \
    Field = v;                                   \
    UpdateDialog(0, 0);                          \
  }
KVZ_LISTDLG_SETTER(Left, FLeft)
KVZ_LISTDLG_SETTER(Top, FTop)
KVZ_LISTDLG_SETTER(Width, FWidth)
KVZ_LISTDLG_SETTER(Height, FHeight)
KVZ_LISTDLG_SETTER(SelectedIndex, FSelectedIndex)
KVZ_LISTDLG_SETTER(VisibleItems, FVisibleItems)
#undef KVZ_LISTDLG_SETTER

void TKalvListDlg::SetCaption(const std::string& v) {
  if (v == FCaption) return;
  FCaption = v;
  UpdateDialog(0, 0);
}

void TKalvListDlg::UpdateDialog(int aWidth, int aRowHeight) {
  TKalvListDialogFrm* f = FDlg;
  if (!f) return;
  ui::StringGrid* g = f->Grid;
  if (!FItemsSorted && FWantSort) SortItems();
  f->setWidth(aWidth ? aWidth : FWidth);
  // The rows' height decides the form's: it is taken before the height is worked out.
  if (aRowHeight) g->setDefaultRowHeight(aRowHeight);
  const int screenH = ui::screen().height();
  f->setBounds(FLeft, FTop, f->width(), f->height());
  f->setHeight(ListDialogHeight(g->defaultRowHeight(), FVisibleItems, FTop, screenH));
  bool centre = false;
  int top = f->top();
  if (f->top() + f->height() > screenH) {
    if (f->top() - f->height() - xHeight > 0) top = f->top() - f->height() - xHeight;
    else centre = true;
  }
  // Rows and texts.
  g->setRowCount(std::max(Count(), 1));
  for (int i = 0; i < Count(); ++i) g->setCells(1, i, FItems[std::size_t(i)]->Display);
  if (Count() == 0) g->setCells(1, 0, "");
  if (Count() > 0) g->setRow(0);
  if (FSelectedIndex >= g->rowCount()) FSelectedIndex = 0;
  if (FSelectedIndex >= 0) {
    g->setRow(FSelectedIndex);
    g->setTopRow(FSelectedIndex);
  }
  // Width: the widest text decides when it passes Width.
  int w = aWidth ? aWidth : FWidth;
  for (const TKalvListDlgItem* i : FItems) w = std::max(w, ListTextWidth(f->font(), i->Display));
  if (w > FWidth) f->setWidth(w + 50);
  g->setColWidths(1, f->width());
  int left = FLeft;
  if (ui::Form* main = ui::application().mainForm(); main && main != f) {
    if (left + f->width() > main->left() + main->width()) {
      if (left - f->width() - xWidth > 0) left = left - f->width() - xWidth;
      else centre = true;
    }
  }
  f->setBounds(left, top, f->width(), f->height());
  if (centre) CentreForm(f);
}

void TKalvListDlg::CentreForm(TKalvListDialogFrm* f) {
  f->setPosition(ui::poScreenCenter);
  f->setBounds((ui::screen().width() - f->width()) / 2, (ui::screen().height() - f->height()) / 2, f->width(),
               f->height());
}

int TKalvListDlg::Show(bool AtControl, bool Centre, Component* FormOwner, int aWidth, int aDefaultRowHeight) {
  std::unique_ptr<TKalvListDialogFrm> f(TKalvListDialogFrm::Build(FormOwner));
  FDlg = f.get();
  struct Done {
    TKalvListDlg* d;
    ~Done() { d->FDlg = nullptr; }
  } done{this};
  UpdateDialog(aWidth, aDefaultRowHeight);
  if (Centre) CentreForm(f.get());
  f->Dlg = this;
  if (AtControl) {
    f->SetCaption(FCaption);
    // The dialog is as wide as its rows need; its title may need more.
    if (const int more = f->KalvTitleBar1->CaptionShortfall(); more > 0) {
      f->setWidth(f->width() + more);
      f->Grid->setColWidths(1, f->width());
    }
    f->Grid->font().assign(FGridFont);
    f->Grid->font().setColor(EnsureContrast(f->Grid->font().color(), f->Grid->color(), 0));
    if (OnBeforeShowDlg) OnBeforeShowDlg(this);
  }
  int result = -1;
  if (f->showModal() == ui::mrOk) {
    result = f->Selection;
    FSelectedIndex = result;
  }
  return result;
}

int TKalvListDlg::Execute(ui::WinControl* AControl, int aWidth, int aDefaultRowHeight) {
  xHeight = 0;
  xWidth = 0;
  const bool atControl = AControl && AControl->parent();
  if (atControl) {
    xHeight = AControl->height();
    xWidth = AControl->width();
    const Point p =
        AControl->parent()->clientToScreen(Point(AControl->left(), AControl->top() + AControl->height()));
    FLeft = p.x;
    FTop = p.y;
  }
  return Show(true, !atControl, owner(), aWidth, aDefaultRowHeight);
}

int TKalvListDlg::ExecutePoint(Point APoint) {
  FLeft = APoint.x;
  FTop = APoint.y;
  return Show(false, false, &ui::application(), 0, 0);
}

// ---------------------------------------------------------------------------------------------------------------------
// The form

TKalvListDialogFrm::TKalvListDialogFrm(Component* AOwner) : TKalvTitleForm(AOwner) {}

TKalvListDialogFrm* TKalvListDialogFrm::Build(Component* AOwner) {
  auto* f = new TKalvListDialogFrm(AOwner);
  std::unique_ptr<TKalvListDialogFrm> guard(f);
  f->setName("KalvListDialogFrm");
  f->setBorderStyle(ui::bsNone);
  f->setBorderWidth(5);
  f->setColor(0xBCB892);
  f->setDoubleBuffered(true);
  f->setKeyPreview(true);
  f->font().setName("Segoe UI");
  f->font().setStyle(ui::fsBold);
  f->SetDynamicWidth(true);

  f->PTit = new TKalvTitleMovePanel(f);
  f->PTit->setName("PTit");
  f->PTit->setParent(f);
  f->PTit->setAlign(ui::alTop);
  f->PTit->setHeight(28);
  f->PTit->setBevelOuter(ui::bvNone);
  f->PTit->setCaption("");
  f->KalvTitleBar1 = new TKalvTitleBar(f);
  f->KalvTitleBar1->setName("KalvTitleBar1");
  f->KalvTitleBar1->setParent(f->PTit);
  f->KalvTitleBar1->setAlign(ui::alClient);
  f->KalvTitleBar1->SetStartColor(0xBCB892);
  f->KalvTitleBar1->SetEndColor(0xBCB892);
  int x = 0;
  auto button = [f, &x](ui::WinControl* parent, const char* name, TKalvButtonKind kind, int w, int h,
                        const char* hint) {
    auto* b = new TKalvGlassButton(f);
    b->SetKind(kind);
    b->setName(name);
    // Right-aligned controls line up by their places: each one made goes left of the ones before it.
    b->setLeft(x);
    x += w;
    b->setParent(parent);
    b->setAlign(ui::alRight);
    b->setWidth(w);
    b->setHeight(h);
    b->SetCaptionVisible(false);
    if (*hint) {
      b->setHint(hint);
      b->setShowHint(true);
    }
    b->setTabStop(false);
    return b;
  };
  f->KalvTouchButton1 = button(f->PTit, "KalvTouchButton1", mkXRosu, 28, 28, "");
  f->KalvTouchButton1->SetCaption("Iesire");
  f->KalvTouchButton1->SetCaptionVisible(false);
  f->KalvTouchButton1->setCancel(true);
  f->KalvTouchButton1->SetModalResult(ui::mrCancel);
  f->BSearchNext = button(f->PTit, "BSearchNext", mkFindNext, 30, 28, "Repeta cautare#<F5>");
  f->BSearch = button(f->PTit, "BSearch", mkLupa, 30, 28, "Cautare#<F4>");
  for (TKalvGlassButton* b : {f->BSearch, f->BSearchNext}) b->SetModalResult(ui::mrNone);
  // The porting-test panel: shown only while views are tested on PostgreSQL, which this program never does.
  f->PTester = new ui::Panel(f);
  f->PTester->setName("PTester");
  f->PTester->setParent(f->PTit);
  f->PTester->setAlign(ui::alLeft);
  f->PTester->setWidth(151);
  f->PTester->setCaption("");
  f->PTester->setVisible(false);
  f->BMark = button(f->PTester, "BMark", mkYes, 28, 28, "Mark TESTED");
  f->BUnmark = button(f->PTester, "BUnmark", mkCancel1, 28, 28, "Mark Untested");
  f->BTouchScreen = new ui::Button(f);
  f->BTouchScreen->setName("BTouchScreen");
  f->BTouchScreen->setParent(f);
  f->BTouchScreen->setVisible(false);

  auto* g = new ui::StringGrid(f);
  f->Grid = g;
  g->setName("Grid");
  g->setParent(f);
  g->setAlign(ui::alClient);
  g->setBorderStyle(ui::bsNone);
  g->setColCount(2);
  g->setFixedCols(1);
  g->setFixedRows(0);
  g->setRowCount(1);
  g->setColWidths(0, 0);
  g->setDefaultRowHeight(19);
  g->setColor(0xC9CABF);
  g->setFixedColor(0xBDBEB1);
  g->setOptions(ui::goVertLine | ui::goDrawFocusSelected | ui::goThumbTracking);
  g->font().setName("Segoe UI");
  g->font().setStyle(ui::fsBold);

  f->setClientWidth(327);
  f->setClientHeight(166);
  f->loaded();
  AttachModernCorners(g, -1, false, TModernCorners(15), true);
  // The user's list colours, when the options say which preset is in use.
  if (g_Options) {
    const int kind = std::clamp(int(g_Options->DateSauListe), 0, KalvModuleKindCount - 1);
    if (TDesignObj* d = DesignObjs[std::size_t(kind)]) {
      f->setColor(d->ViewColor);
      g->setFixedColor(LightenColor(d->ViewGColor, 40));
      g->setColor(LightenColor(d->ViewGColor, 40));
      f->KalvTitleBar1->SetTitleColor(d->VTitleFontColor);
      f->KalvTitleBar1->font().setColor(d->VTitleFontColor);
      if (!d->VTitleFontName.empty()) f->KalvTitleBar1->font().setName(d->VTitleFontName);
    }
  }

  f->onShow = pf::rtl::NotifyEvent::bind(f, &TKalvListDialogFrm::FormShow);
  f->onKeyDown = [f](Component* s, int& k, ui::ShiftState sh) { f->FormKeyDown(s, k, sh); };
  g->onKeyDown = [f](Component* s, int& k, ui::ShiftState sh) { f->GridKeyDown(s, k, sh); };
  g->onKeyPress = [f](Component* s, char32_t& k) { f->GridKeyPress(s, k); };
  g->onDblClick = pf::rtl::NotifyEvent::bind(f, &TKalvListDialogFrm::GridDblClick);
  g->onDrawCell = [f](Component* s, int c, int r, const pf::rtl::Rect& rc, ui::GridDrawState st) {
    f->GridDrawCell(s, c, r, rc, st);
  };
  f->BSearch->onClick = pf::rtl::NotifyEvent::bind(f, &TKalvListDialogFrm::BSearchClick);
  f->BSearchNext->onClick = pf::rtl::NotifyEvent::bind(f, &TKalvListDialogFrm::BSearchNextClick);
  f->BTouchScreen->onClick = pf::rtl::NotifyEvent::bind(f, &TKalvListDialogFrm::BTouchScreenClick);
  return guard.release();
}

void TKalvListDialogFrm::FormShow(Component*) {
  if (KalvTitleBar1) KalvTitleBar1->AllowGrayed = false;
  if (Grid->canFocus()) Grid->setFocus();
  if (g_TouchMode) ui::postMessage(BTouchScreen, ui::BM_CLICK, 0, 0);
}

void TKalvListDialogFrm::FormKeyDown(Component*, int& Key, ui::ShiftState Shift) {
  RecorderKeyName(Key, Shift, KeysBuffer);
  if (Key == 'E' && (Shift & ui::ssAlt)) {
    Key = 0;
    setModalResult(ui::mrCancel);
  }
}

void TKalvListDialogFrm::GridKeyDown(Component*, int& Key, ui::ShiftState) {
  switch (Key) {
    case ui::VK_RETURN:
      Key = 0;
      GridDblClick(Grid);
      break;
    case ui::VK_ESCAPE:
      Key = 0;
      setModalResult(ui::mrCancel);
      break;
    case ui::VK_UP:
    case ui::VK_DOWN:
      SText.clear();
      Grid->invalidate();
      break;
    case ui::VK_DELETE:
      if (Dlg && Dlg->CanDelete) {
        if (TKalvListDlgItem* item = Dlg->Items(Grid->row())) item->Deleted = !item->Deleted;
        Grid->invalidate();
      }
      break;
    case ui::VK_F4:
      Key = 0;
      BSearchClick(Grid);
      break;
    case ui::VK_F5:
      Key = 0;
      BSearchNextClick(Grid);
      break;
    default: break;
  }
}

void TKalvListDialogFrm::GridKeyPress(Component*, char32_t& Key) {
  if (!Dlg || !Dlg->Sorted()) return;
  RecorderKeyChar(Key, 0, KeysBuffer);
  if (Key == '\b') {
    if (!SText.empty()) SText.pop_back();
  } else if (Key >= 32 && Key <= 127) {
    char c = char(Key);
    if (SText.empty() && c >= 'a' && c <= 'z') c = char(c - 32);
    SText += c;
  } else {
    return;
  }
  IncrementalSearch();
  Grid->invalidate();
  Key = 0;
}

void TKalvListDialogFrm::IncrementalSearch() {
  if (!Dlg || !Dlg->Sorted()) return;
  std::vector<std::string> rows;
  rows.reserve(std::size_t(Dlg->Count()));
  for (int i = 0; i < Dlg->Count(); ++i) rows.push_back(Dlg->Items(i)->Display);
  const int r = ListIncrementalRow(rows, SText);
  if (r >= 0) Grid->setRow(r);
}

void TKalvListDialogFrm::GridDblClick(Component*) {
  // An empty list shows one empty row: there is nothing to choose.
  if (!Dlg || Grid->row() < 0 || Grid->row() >= Dlg->Count()) return;
  Selection = Grid->row();
  RecordChoice();
  TKalvListDlg* d = Dlg;
  d->ItemSelected(Selection);
  if (!d->MultiSelect()) setModalResult(ui::mrOk);
}

void TKalvListDialogFrm::RecordChoice() {
  if (KeysBuffer.empty()) return;
  if (g_Recording && g_RecorderLines && !RecorderFormName(Grid).empty()) {
    const TKalvListDlgItem* item = Dlg ? Dlg->Items(Selection) : nullptr;
    g_RecorderLines->add(RecorderExecuteForm(Grid) + Grid->name() + "', '" + RecorderQuote(KeysBuffer) + "', '" +
                         RecorderQuote(item ? item->Display : std::string()) + "');");
  }
  KeysBuffer.clear();
}

void TKalvListDialogFrm::GridDrawCell(Component*, int ACol, int ARow, const pf::rtl::Rect& Rect,
                                      ui::GridDrawState State) {
  if (ACol == 0 || !Dlg || ARow >= Dlg->Count()) return;
  TKalvListDlgItem* item = Dlg->Items(ARow);
  ui::Canvas& c = Grid->canvas();
  pf::rtl::Rect area = Rect;
  c.brush().setStyle(ui::bsSolid);
  if (Dlg->UseColors) {
    TColor brush = item->BkColor;
    c.pen().setColor(brush);
    c.font().setColor(item->FntColor);
    c.font().setStyle(item->FntStyle);
    if (ARow % 2 == 1 && brush != 0xFFFFFF) brush = DarkenColor(brush, 15);
    if (ARow == Grid->row()) brush = DarkenColor(brush, 5);
    c.brush().setColor(brush);
    c.pen().setColor(brush);
    c.rectangle(Rect);
    if (Dlg->UseGlife && ImageSource && ImageSource->GlifeImg()) {
      if (ui::Bitmap* glyph = ImageSource->GlifeImg()->GlifeGetImage(item->GlifeKind)) {
        const int gw = glyph->width(), gh = glyph->height();
        ui::Bitmap& work = Dlg->TmpTreeIcon();
        work.setSize(gw, gh);
        work.canvas().brush().setColor(brush);
        work.canvas().fillRect(pf::rtl::Rect(0, 0, gw, gh));
        work.canvas().brushCopy(pf::rtl::Rect(0, 0, gw, gh), *glyph, pf::rtl::Rect(0, 0, gw, gh),
                                glyph->canvas().pixel(0, 0));
        c.pen().setColor(TextToColor("cl1"));
        c.moveTo(Rect.left + 2 * gw - 1, Rect.top);
        c.lineTo(Rect.left + 2 * gw - 1, Rect.bottom);
        c.brush().setColor(brush);
        c.draw(Rect.left + gw / 2, Rect.top + (Rect.height() - gh) / 2, work);
        area.left = Rect.left + 2 * gw;
      }
    }
  } else {
    // The grid's own colours: the selection as the grid painted it.
    const bool highlight = (State & ui::gdSelected) != 0;
    c.brush().setColor(highlight ? pf::rtl::clHighlight : Grid->color());
    c.font().setColor(highlight ? pf::rtl::clHighlightText : Grid->font().color());
  }
  std::string text = item->Display;
  if (item->Deleted) {
    c.brush().setColor(pf::rtl::clBlack);
    c.font().setColor(pf::rtl::clGray);
    c.font().setStyle(0);
    text = "Deteled...";
  }
  c.textRect(area, area.left + 10, Rect.top + 1, text);
}

void TKalvListDialogFrm::BSearchClick(Component*) {
  TFrmFindText::ExecuteString(Grid->parent(), Grid, "");
}

void TKalvListDialogFrm::BSearchNextClick(Component*) { TFrmFindText::FindStringNext(Grid->parent(), Grid); }

void TKalvListDialogFrm::BTouchScreenClick(Component*) {
  static bool padOpen = false;
  if (padOpen) return;
  padOpen = true;
  struct Done {
    ~Done() { padOpen = false; }
  } done;
  std::string text = "%SEARCH%";
  const int r = AlphaKeysExecute("", false, false, Grid, Grid, text, this, "", false);
  if (r == ui::mrOk) GridDblClick(Grid);
  else setModalResult(ui::mrCancel);
}

// ---------------------------------------------------------------------------------------------------------------------
// Wiring

namespace {

// A list of lines in a list dialog: the chosen line's index in Lines (items keep it, so a sorted list answers the
// right one), -1 when cancelled.
int ChooseFromLines(TKalvListDlg& d, const std::vector<std::string>& Lines, int Selected, ui::Control* At) {
  for (std::size_t i = 0; i < Lines.size(); ++i) d.Add(Lines[i], reinterpret_cast<void*>(i + 1));
  for (int i = 0; i < d.Count(); ++i)
    if (reinterpret_cast<std::uintptr_t>(d.Items(i)->Obj()) == std::uintptr_t(Selected + 1)) d.SetSelectedIndex(i);
  const int r = d.Execute(dynamic_cast<ui::WinControl*>(At));
  const TKalvListDlgItem* item = d.Items(r);
  return item ? int(reinterpret_cast<std::uintptr_t>(item->Obj())) - 1 : -1;
}

}  // namespace

void InstallListDialog() {
  ListDialogClickHook() = ListDialogClosesOnClick;
  // The recorder's action list: owned by the application, in the given order, bold.
  RecorderHooks().ChooseAction = [](const std::vector<std::string>& Lines, ui::Control* At) {
    TKalvListDlg d(&ui::application());
    d.SetSorted(false);
    d.GridFont().setStyle(ui::fsBold);
    d.SetCaption(MLCtrl32 ? MLCtrl32->mlAlegeActiunea.Text() : std::string("Alege actiunea"));
    return ChooseFromLines(d, Lines, 0, At);
  };
  // The steps editor's template list: as many rows as lines and one more (the height adds it), at most 20.
  MemoEditHooks().ChooseTemplate = [](const std::vector<std::string>& Lines, int Selected, ui::Control* At) {
    TKalvListDlg d(nullptr);
    d.SetVisibleItems(std::min(int(Lines.size()), 19));
    return ChooseFromLines(d, Lines, Selected, At);
  };
}

}  // namespace kvz
