#pragma once
// The small modal pick list: a caller fills TKalvListDlg with items (text, hint, colours, glyph, attached object),
// and Execute shows them under a control and answers the chosen index, or -1. The form offers an incremental search
// on sorted lists, the find dialog on F4/F5, a delete mark on Delete when the caller allows it, the search pad in
// touch mode, multi-select with removal of chosen items, and a recorder line.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "pf/ui/graphics.h"
#include "pf/ui/grids.h"

namespace kvz {

class TKalvListDlg;
class TKalvListDialogFrm;

// One entry of the list.
class TKalvListDlgItem {
public:
  TKalvListDlgItem() = default;
  virtual ~TKalvListDlgItem();
  TKalvListDlgItem(const TKalvListDlgItem&) = delete;
  TKalvListDlgItem& operator=(const TKalvListDlgItem&) = delete;

  std::string Display;
  std::string Hint;
  TColor BkColor = pf::rtl::clWhite;
  TColor FntColor = pf::rtl::clBlack;
  pf::ui::FontStyles FntStyle = 0;
  TKalvGlifeKind GlifeKind = glPermis;
  // The caller's object; with FreeObjOnDestroy the item frees it (through ObjDeleter) when it goes or when another
  // object replaces it.
  void* Obj() const { return FObj; }
  void SetObj(void* o);
  bool FreeObjOnDestroy = false;
  std::function<void(void*)> ObjDeleter;
  // Hands an object over to the item.
  template <class T>
  void SetOwnedObj(T* o) {
    SetObj(nullptr);
    ObjDeleter = [](void* p) { delete static_cast<T*>(p); };
    FreeObjOnDestroy = true;
    FObj = o;
  }
  // The delete mark the Delete key toggles.
  bool Deleted = false;

private:
  void* FObj = nullptr;
};

using TKalvListDlgItemSelectEvent = std::function<void(TKalvListDlg* Sender, int AItem)>;

class TKalvListDlg : public pf::rtl::Component {
public:
  explicit TKalvListDlg(pf::rtl::Component* AOwner);
  ~TKalvListDlg() override;
  std::string className() const override { return "TKalvListDlg"; }

  // An item of that text and object; with Sorted it goes to its sorted place and the answer is -1, else it is
  // appended and the answer is its index. Add(item) takes the item over.
  int Add(const std::string& newitem, void* NewItemObj = nullptr);
  int Add(TKalvListDlgItem* newItem);
  // Removes the first item whose text equals ItemDisplay without regard to a-z case.
  void Del(const std::string& ItemDisplay);
  // Removes the item at iPos (-1: the last one).
  void Del(int iPos);
  // 1 when some item's text equals ItemDisplay without regard to a-z case, else -1.
  int Contains(const std::string& ItemDisplay) const;
  // Shows the list under AControl (centred without one): the chosen index, or -1. aWidth 0 keeps Width,
  // aDefaultRowHeight 0 keeps the rows' height.
  virtual int Execute(pf::ui::WinControl* AControl, int aWidth = 0, int aDefaultRowHeight = 0);
  // Shows the list with its top-left corner at a screen point.
  virtual int ExecutePoint(pf::rtl::Point APoint);

  TKalvListDlgItem* Items(int idx) const;
  // Replaces the entry (the old item is not freed); an index outside the list is ignored.
  void SetItem(int idx, TKalvListDlgItem* item);
  int Count() const { return static_cast<int>(FItems.size()); }

  int Left() const { return FLeft; }
  void SetLeft(int v);
  int Top() const { return FTop; }
  void SetTop(int v);
  int Width() const { return FWidth; }
  void SetWidth(int v);
  int Height() const { return FHeight; }
  void SetHeight(int v);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v);
  void SetTitle(const std::string& v) { FTitle = v; }
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int v);
  int VisibleItems() const { return FVisibleItems; }
  void SetVisibleItems(int v);
  bool Sorted() const { return FWantSort; }
  void SetSorted(bool v) { FWantSort = v; }
  pf::ui::Font& GridFont() { return FGridFont; }
  void SetGridFont(const pf::ui::Font& f) { FGridFont.assign(f); }
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool v) { FMultiSelect = v; }
  bool AutoRemoveOnSelect() const { return FAutoRemoveOnSelect; }
  void SetAutoRemoveOnSelect(bool v) { FAutoRemoveOnSelect = v; }
  bool AutoCloseIfEmpty() const { return FAutoCloseIfEmpty; }
  void SetAutoCloseIfEmpty(bool v) { FAutoCloseIfEmpty = v; }
  TKalvListDialogFrm* DlgForm() const { return FDlg; }
  void SetDlgForm(TKalvListDialogFrm* f) { FDlg = f; }

  bool UseGlife = false;
  bool UseColors = false;
  // The Delete key toggles the delete mark.
  bool CanDelete = false;
  // A right click on the main window leaves the dialog open.
  bool SkipCloseOnRightClick = false;
  TKalvListDlgItemSelectEvent OnItemSelect;
  pf::rtl::NotifyEvent OnBeforeShowDlg;

  // Lays the open form out again (aWidth 0: Width; aRowHeight 0: the rows keep their height).
  void UpdateDialog(int aWidth, int aRowHeight);
  // Removes the item at Index (-1: the last one); an open form closes when AutoCloseIfEmpty emptied it.
  void DeleteAt(int Index);
  // The chosen item reaches OnItemSelect, then goes when AutoRemoveOnSelect.
  void ItemSelected(int Index);
  // The work bitmap of the glyphs (12 x 12 until the first glyph).
  pf::ui::Bitmap& TmpTreeIcon();

protected:
  // Adds many items at once, in the order one Add per item would give (fills of thousands of rows).
  void AddMany(std::vector<TKalvListDlgItem*>& items);
  void ClearItems();
  int xHeight = 0, xWidth = 0;

private:
  int InsertSorted(TKalvListDlgItem* item);
  void SortItems();
  int Show(bool AtControl, bool Centre, pf::rtl::Component* FormOwner, int aWidth, int aDefaultRowHeight);
  static void CentreForm(TKalvListDialogFrm* f);

  TKalvListDialogFrm* FDlg = nullptr;
  std::vector<TKalvListDlgItem*> FItems;
  bool FWantSort = true;
  bool FItemsSorted = false;
  std::unique_ptr<pf::ui::Bitmap> FTmpTreeIcon;
  int FLeft = 0, FTop = 0, FWidth = 192, FHeight = 192;
  int FSelectedIndex = -1;
  std::string FCaption;
  std::string FTitle;
  int FVisibleItems = 5;
  pf::ui::Font FGridFont;
  bool FMultiSelect = false;
  bool FAutoRemoveOnSelect = false;
  bool FAutoCloseIfEmpty = true;
};

class TKalvListDialogFrm : public TKalvTitleForm {
public:
  explicit TKalvListDialogFrm(pf::rtl::Component* AOwner);
  std::string className() const override { return "TKalvListDialogFrm"; }
  // The form with its components (not shown).
  static TKalvListDialogFrm* Build(pf::rtl::Component* AOwner);

  TKalvTitleMovePanel* PTit = nullptr;
  TKalvTitleBar* KalvTitleBar1 = nullptr;
  TKalvGlassButton *BSearch = nullptr, *BSearchNext = nullptr, *KalvTouchButton1 = nullptr, *BMark = nullptr,
                   *BUnmark = nullptr;
  pf::ui::Panel* PTester = nullptr;
  pf::ui::Button* BTouchScreen = nullptr;
  pf::ui::StringGrid* Grid = nullptr;

  std::string SText;
  bool PGTester = false;
  std::string KeysBuffer;
  int Selection = -1;
  TKalvListDlg* Dlg = nullptr;

  void FormShow(pf::rtl::Component* Sender);
  void FormKeyDown(pf::rtl::Component* Sender, int& Key, pf::ui::ShiftState Shift);
  void GridKeyDown(pf::rtl::Component* Sender, int& Key, pf::ui::ShiftState Shift);
  void GridKeyPress(pf::rtl::Component* Sender, char32_t& Key);
  void GridDblClick(pf::rtl::Component* Sender);
  void GridDrawCell(pf::rtl::Component* Sender, int ACol, int ARow, const pf::rtl::Rect& Rect,
                    pf::ui::GridDrawState State);
  void BSearchClick(pf::rtl::Component* Sender);
  void BSearchNextClick(pf::rtl::Component* Sender);
  void BTouchScreenClick(pf::rtl::Component* Sender);
  // Moves to the first row whose text, upper-cased, is not below SText upper-cased, when its first letter agrees.
  void IncrementalSearch();

private:
  void RecordChoice();
};

// The row IncrementalSearch moves to for a search text over sorted rows; -1 when it does not move.
int ListIncrementalRow(const std::vector<std::string>& Rows, const std::string& SText);
// The height UpdateDialog gives a form: rows of RowHeight + 2, VisibleItems of them plus one, under a top of Top on a
// screen ScreenHeight high.
int ListDialogHeight(int RowHeight, int VisibleItems, int Top, int ScreenHeight);

// The width of a text in a font, as the dialog measures its items.
int ListTextWidth(const pf::ui::Font& Font, const std::string& Text);
// Whether the screen's active form is a list dialog that a click outside it closes (right: a right click).
bool ListDialogClosesOnClick(pf::ui::Form* Active, bool Right);

// Installs the list dialog into the grid's dialog-style lookups and the outside-click answers of the forms.
void InstallListDialog();

}  // namespace kvz
