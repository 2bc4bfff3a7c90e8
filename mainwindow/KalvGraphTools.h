#pragma once
// The action board: a free surface of drawn icons (shapes with a caption) laid on a main form, each running one of
// the form's actions or opening a document or program. TKalvGraph is an icon, TKalvResizeCursor the rubber band that
// selects icons, TABO_Obj the manager that owns the icons, adds its commands to the form's design menu, switches the
// board between locked and editing, and loads and saves it (in a board file beside the program or per user group in
// the database).

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pf/db/memtable.h"
#include "pf/ui/control.h"
#include "pf/ui/imaging.h"
#include "pf/ui/stdctrls.h"
#include "theme/KalvColor.h"

namespace pf::ui {
class Action;
class Form;
class MenuItem;
class PopupMenu;
}  // namespace pf::ui

namespace kvz {

class TABO_Obj;
class TFrmActiveBrd;

enum TGrShape {
  tsRectangle, tsRoundRect, tsCircular, tsLineNS, tsLineVE, tsLineNVSE, tsLineSVNE, tsFrame, tsLinkNS, tsLinkSN,
  tsLinkEV, tsLinkVE
};
constexpr int GrShapeCount = 12;
enum TStareKVG { stEnabled, stDisabled, stSelected };
enum TResizeMode {
  trsNone, trsMove, trsBottom, trsRightBottom, trsRight, tsrRightTop, trsTop, trsLeftTop, trsLeft, trsLeftBottom
};
enum TValueMode { tvTop, tvLeft, tvHeight, tvWidth };
enum TABOType { aboLocal, aboOracle };
using TOnSetAction = std::function<void(pf::rtl::Component* Sender)>;

// The zone of an icon with bounds (L, T, R, B) under the parent point P, with a 10-pixel margin; trsNone outside.
TResizeMode IconZoneAt(const pf::rtl::Rect& Bounds, pf::rtl::Point P);
// One drag step: the new bounds for the zone, the pointer P and the pointer's last position; false when the step
// is refused (smaller than 21 x 21, left or top negative, or not wholly inside the parent ParentW x ParentH).
bool IconDragStep(TResizeMode Zone, const pf::rtl::Rect& Bounds, pf::rtl::Point P, pf::rtl::Point OldPoint, int ParentW,
                  int ParentH, pf::rtl::Rect& NewBounds);
// The caption's top: 10 at the top, H - th - 10 at the bottom, else centred.
int IconCaptionTop(int H, int TextHeight, bool Top, bool Bottom);
// The shape names of the property form's list, in shape order (with the trailing blanks of the list).
const std::array<std::string, GrShapeCount + 1>& ShapeListItems();

class TKalvGraph : public pf::ui::GraphicControl {
public:
  explicit TKalvGraph(pf::rtl::Component* AOwner);
  ~TKalvGraph() override;
  std::string className() const override { return "TKalvGraph"; }

  pf::ui::Action* Action() const { return FAction; }
  void SetAction(pf::ui::Action* Value);
  bool Down() const { return FDown; }
  void SetDown(bool v);
  bool InvisibleFrame() const { return FInvisibleFrame; }
  void SetInvisibleFrame(bool v);
  pf::ui::Font& Font() { return *FFont; }
  pf::ui::Alignment TextAlign = pf::ui::taCenter;
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  bool Selectat() const { return FSelectat; }
  void SetSelectat(bool v);
  const std::string& Command() const { return FCommand; }
  void SetCommand(const std::string& v);
  const std::string& Text() const { return FText; }
  void SetText(const std::string& v) { FText = v; }
  TABO_Obj* ABOObj = nullptr;
  TGrShape Shape = tsRectangle;
  TColor Color() const { return FColor; }
  void SetColor(TColor c);
  TColor EnabledColor = 0;
  TColor EnabledFontColor = 0;
  TStareKVG Stare() const { return FStare; }
  void SetStare(TStareKVG v);
  TResizeMode ResizeMode() const { return FResizeMode; }
  void SetResizeMode(TResizeMode v);
  bool AllowResize() const { return FAllowResize; }
  void SetAllowResize(bool v);
  TOnSetAction OnSetAction;
  pf::rtl::NotifyEvent OnFocusReceived;

  TColor LightColor() const { return FLightColor; }
  TColor DarkColor() const { return FDarkColor; }
  TColor ExtraLightColor() const { return FExtraLightColor; }
  TColor ExtraDarkColor() const { return FExtraDarkColor; }
  bool MouseOver() const { return FMouseOver; }

  // Counts one change of the board.
  virtual void IncABOObjChanges();
  // The icon font to the canvas; without word wrap the icon takes the caption's size; repaint; one change.
  void FontChanged();
  // The context menu's command of the given tag (0 .. 5).
  void ContextCommand(int Tag);

  bool inResize = false;
  int IndexLocal = 1;
  bool is3D = false;
  bool Moved = false;
  int TipText = 0;
  bool FForceStretch = false;
  bool FResize = false;
  pf::ui::Bitmap FBMP;
  pf::rtl::Point OldPoint{};
  double Scara = 1.0;
  bool Activ = false;
  int Level = 0;
  int FShadowSz = 2;
  int FRoundSz = 10;
  bool FIsTxtBottom = false, FIsTxtTop = false;
  bool FIsShadow = false;
  bool FaraAfisareText = false;
  bool FDblClick = false;

  void click() override;
  void dblClick() override;
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void mouseMove(pf::ui::ShiftState s, int x, int y) override;
  void mouseUp(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;

protected:
  void paint() override;
  void wndProc(pf::ui::Message& m) override;
  void PaintShape(pf::ui::Canvas& c);
  void PaintCaption(pf::ui::Canvas& c);
  void PaintDragFrame(pf::ui::Canvas& c);
  void DragStep(pf::rtl::Point P);

  bool FDown = false;
  bool FInvisibleFrame = false;
  std::unique_ptr<pf::ui::Font> FFont;
  bool FWordWrap = true;
  std::string FCommand, FText;
  TColor FColor = 0;
  TColor FLightColor = 0xC0C0C0, FDarkColor = 0x808080, FExtraLightColor = 0xFFFFFF, FExtraDarkColor = 0;
  TStareKVG FStare = stEnabled;
  bool FMouseOver = false;
  TResizeMode FResizeMode = trsNone;
  bool FAllowResize = false;
  pf::rtl::ComponentRef<pf::ui::Action> FAction;
  bool FSelectat = false;
  bool FOpaqueDropped = false;
};

// The rubber band of the main window: only its dotted frame, and never a change of the board.
class TKalvResizeCursor : public TKalvGraph {
public:
  explicit TKalvResizeCursor(pf::rtl::Component* AOwner) : TKalvGraph(AOwner) {}
  std::string className() const override { return "TKalvResizeCursor"; }
  void IncABOObjChanges() override {}

protected:
  void paint() override;
};

// What the board reaches outside itself; tests replace these.
struct TABOHooks {
  // The save confirmation; true for Yes. Default: the framework message routine.
  std::function<bool(const std::string& Text)> ConfirmSave;
  // An error message. Default: the framework message routine.
  std::function<void(const std::string& Text)> ShowError;
  // Opens a document, link or program named by an icon's command. Default: OpenDocumentFile.
  std::function<void(pf::ui::Form* Owner, const std::string& Command)> OpenCommand;
  // The group's board in the database: reads the records of a user and module into Records (false when nothing was
  // read), and replaces the rows of a group and module with Records in one transaction (throws on failure, after
  // rolling back). Unset: no database.
  std::function<bool(int UserCode, int Module, pf::db::MemTable& Records)> ReadGroupBoard;
  std::function<void(int Group, int Module, pf::db::MemTable& Records)> WriteGroupBoard;
  // The collection editor on the working file; returns the modal result (1 = OK), 0 when not shown.
  std::function<int(TABO_Obj& Board, const std::string& FileName)> EditCollection;
  // The open and save dialogs of board files (filter, file name in and out); false on cancel. Unset: cancelled.
  std::function<bool(const std::string& Filter, std::string& FileName)> AskOpenFile;
  std::function<bool(const std::string& Filter, std::string& FileName)> AskSaveFile;
  // Screen pixels per inch for the stored sizes (96-dpi pixels in the records).
  std::function<int()> PixelsPerInch;
};
TABOHooks& ABOHooks();

// The group's board on the current connection: the records of a user's group and module through
// PKG_USERFIRME.GET_ABO_USER (false when it has none), and the rows of a group and module replaced in one transaction
// (rolled back and raised again on any failure). These serve when the hooks above are unset.
bool ReadGroupBoardFromServer(int UserCode, int Module, pf::db::MemTable& Records);
void WriteGroupBoardToServer(int Group, int Module, pf::db::MemTable& Records);

// The 18 fields of a board record, in order.
const std::vector<std::string>& ABORecordFields();
// The characters a text field of a board record (action, caption, command, font name) keeps.
constexpr int kBoardTextLength = 150;
// The largest position or size a board file may give an icon (at 96 dpi); a larger one comes from a damaged file.
constexpr int kBoardMaxCoord = 32000;

class TABO_Obj {
public:
  // Builds the manager for a main form and adds its commands on top of the form's design menu.
  TABO_Obj(pf::ui::Form* aOwner, pf::ui::PopupMenu* aDesignMenu, bool WithLoad, bool aABOLocalStored);
  virtual ~TABO_Obj();
  TABO_Obj(const TABO_Obj&) = delete;
  TABO_Obj& operator=(const TABO_Obj&) = delete;

  int SelectedCount() const { return FSelectedCount; }
  void SetSelectedCount(int v);
  TKalvGraph* LastIcon() const { return FLastIcon; }
  void SetLastIcon(TKalvGraph* v);
  const std::string& CfgName() const { return FCfgName; }
  void SetCfgName(const std::string& v);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; }
  int EditLevel() const { return FEditLevel; }
  void SetEditLevel(int v);

  virtual pf::ui::Action* GetActionByText(int& aTag, const std::string& aName);
  void OnClickItem(pf::rtl::Component* Sender);
  void DoOnSetAction(pf::rtl::Component* Sender);
  void PopupActionPlanPopup(pf::rtl::Component* Sender);
  std::string Optiune(int i) const;
  void SetActionToPlan(pf::rtl::Component* Sender);
  void ReloadActions();
  void RunInspector();
  void ReflectState();
  void ReflectDims(int Dx, int Dy, int Dw, int Dh);
  void ResetResize();
  void SelectItems(int aL, int aT, int aW, int aH);
  void ModifyValue(TValueMode What, int Value);

  // Design-menu commands.
  void EditLevelDEXECUTE();
  void ADDNODEXECUTE();
  void DelNodExecute();
  void Selecteazatoate();
  void ShowDesignItems(bool Show);

  // Storage.
  std::unique_ptr<pf::db::MemTable> CreateAboStruct() const;
  // False when nothing was saved (no file name, a missing folder, No to the question, or a failure, which is shown).
  bool SaveIcons(TABOType Tip, const std::string& IName, bool AllIcons);
  void LoadIcons(TABOType Tip, const std::string& IName, bool AllIcons);
  void ClearIcons();
  void SaveCurrentPlan();
  void SaveDivuviRavevExecute();
  void LoadDivuviRavevExecute();
  void LoadFile(const std::string& aName);
  void ShowCollExecute();
  void CopyIcons();
  void PasteIcons();
  // The module number of the board: the owner's kind plus eight times the application module above 1.
  int ModuleNumber() const;
  // The manager's icon list as the property form takes it.
  std::vector<TKalvGraph*>& Icons() { return IconsColl; }
  TFrmActiveBrd* PropertyForm() const { return FrmActiveBrd; }
  bool PropertyFormVisible() const;
  void ClosePropertyForm();

  pf::ui::PopupMenu* Popup = nullptr;
  int MaxActionIndex = 0;
  int MinActionIndex = 0;
  int Width = 250, Height = 60;
  TColor LastColor = 0x0094AD65;
  std::unique_ptr<pf::ui::Font> LastFont;
  bool LastIS3D = true;
  bool TxtShadow = true;
  TGrShape LastShape = tsRoundRect;
  TKalvGraph* ClonaIcon = nullptr;
  std::vector<TKalvGraph*> IconsColl;
  pf::ui::Form* Owner = nullptr;
  int Changes = 0;
  bool ActionByTag = false;
  TFrmActiveBrd* FrmActiveBrd = nullptr;
  bool ToateSelectate = false;
  pf::ui::MenuItem* EditItem = nullptr;
  pf::ui::MenuItem* SelectItem = nullptr;
  std::array<pf::ui::MenuItem*, 10> MyMenuItem{};
  std::string LocalName;
  bool ABOLocalStored = true;
  bool Disabled = false;

private:
  // Reads a board file into Records; false for a missing file. A file that cannot be read as a board raises.
  bool ReadBoardFile(const std::string& IName, pf::db::MemTable& Records);
  bool CreateIconsFromRecords(pf::db::MemTable& Records, bool AllIcons);
  void RememberCfgName();
  void ShowError(const std::string& Text);

  std::string FCfgName;
  TKalvGraph* FLastIcon = nullptr;
  bool FEnabled = true;
  int FEditLevel = -1;
  int FSelectedCount = 0;
  // A point the design commands act at (the pointer at the time of the command).
  pf::rtl::Point FLastPointer{};
};

}  // namespace kvz
