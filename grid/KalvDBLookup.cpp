// The lookup button.

#include "grid/KalvDBLookup.h"

#include <algorithm>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataModule.h"
#include "data/KalvDBTablesUI.h"
#include "data/KalvSQLConnection.h"
#include "grid/KalvDBGrids.h"
#include "pf/db/field.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/strings.h"
#include "pf/ui/messages.h"
#include "pf/ui/input_delivery.h"
#include "services/KalvCtrl32Global.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

namespace db = pf::db;
namespace ui = pf::ui;
using pf::rtl::Component;

// ChooseRecord asks this form whether the lookup's owner follows the current connection. While it
// is null, the view stays on the connection it already has.
IKalvLookupOwnerForm* g_LookupOwnerForm = nullptr;

namespace {

// Going through unsigned char is required: std::toupper has undefined behaviour for a negative
// char, which bytes above 127 are where char is signed.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The names of a display list: split at ";", each trimmed; after a name only the next 255 characters are read on.
std::vector<std::string> DisplayNames(const std::string& list) {
  // Empty pieces are dropped, so " A ;; B" gives "A" and "B". An empty list gives no names, and
  // callers then loop zero times.
  std::vector<std::string> names;
  std::string rest = list;
  while (!rest.empty()) {
    const auto p = rest.find(';');
    std::string name = pf::rtl::trim(rest.substr(0, p));
    if (!name.empty()) names.push_back(std::move(name));
    rest = p == std::string::npos ? std::string() : rest.substr(p + 1, 255);
  }
  return names;
}

// Gives a caption as it looks on screen, without accelerator marks: "&Save && Close" becomes "Save
// & Close". A single "&" at the very end is dropped too.
std::string WithoutAmpersands(const std::string& s) {
  std::string o;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size() && s[i + 1] == '&') o += '&', ++i;
    else if (s[i] != '&') o += s[i];
  }
  return o;
}

}  // namespace

// The button joins two links. FFieldLink ties it to the field of the edited record that stores the
// key, and FLookupLink to the view in which that key is looked up. FKeyValue stands between them:
// a change of record loads it, a choice in the search form replaces it, and RebuildText turns it
// into the shown text. The callbacks capture this, so the destructor has to take them off again.
TKalvDBLookup::TKalvDBLookup(Component* owner)
    : TKalvGlassButton(owner, NiceButtonOnly{}),
      FFieldLink(std::make_unique<db::FieldDataLink>()),
      FLookupLink(std::make_unique<db::FieldDataLink>()) {
  IsColorButton = true;
  FFieldLink->setControl(this);
  FFieldLink->onDataChange = [this](Component*) { FieldDataChange(); };
  FFieldLink->onUpdateData = [this](Component*) { FieldUpdateData(); };
  FFieldLink->onActiveChange = [this](Component*) {
    // Whether the button is enabled depends on the lookup side alone. An open record with a closed
    // lookup view still leaves it disabled.
    FEnabled = FLookupLink->active();
    if (FFieldLink->active()) FieldDataChange();
  };
  FLookupLink->onActiveChange = [this](Component*) { LookupActiveChange(); };
  // The face is drawn here: the glass painter gets neither caption nor kind glyph.
  SetCaptionVisible(false);
  setHeight(41);
}

TKalvDBLookup::~TKalvDBLookup() {
  // The callbacks go first, so that detaching the data source cannot call back into an object that
  // is being destroyed. The same order is kept for the lookup link below.
  FFieldLink->onDataChange = nullptr;
  FFieldLink->onUpdateData = nullptr;
  FFieldLink->onActiveChange = nullptr;
  FFieldLink->setDataSource(nullptr);
  FFieldLink.reset();
  FLookupLink->onActiveChange = nullptr;
  FLookupLink->setDataSource(nullptr);
  FLookupLink.reset();
  FFieldList.clear();
  FFieldValues.clear();
}

// ---- properties -----------------------------------------------------------------------------------------------------

void TKalvDBLookup::SetDataSource(db::DataSource* ds) {
  if (ds == FFieldLink->dataSource()) return;
  FFieldLink->setDataSource(ds);
  // Asks to be told when the source is freed. notification() then detaches the link, which would
  // otherwise keep a dangling pointer.
  if (ds) ds->freeNotification(this);
}

void TKalvDBLookup::SetLookupSource(db::DataSource* ds) {
  if (ds == FLookupLink->dataSource()) return;
  FLookupLink->setDataSource(ds);
  if (ds) ds->freeNotification(this);
  RebuildText();
}

// Field names are kept in upper case, here and in the lookup setters, so code that compares them
// should expect that form.
void TKalvDBLookup::SetDataField(const std::string& v) { FFieldLink->setFieldName(Upper(v)); }

void TKalvDBLookup::SetLookupField(const std::string& v) { FLookupLink->setFieldName(Upper(v)); }

void TKalvDBLookup::SetLookupDisplay(const std::string& v) {
  FLookupDisplay = Upper(pf::rtl::trim(v));
  RebuildText();
}

void TKalvDBLookup::SetLookupShowOptions(TKalvDBLookupShowOptions v) {
  if (v == FLookupShowOptions) return;
  FLookupShowOptions = v;
  invalidate();
}

void TKalvDBLookup::SetTextToRightWidth(int v) {
  FTextToRightWidth = v;
  invalidate();
}

// Changes the key held here and its text, but not the field itself. The field receives the value
// in FieldUpdateData, when the link asks for it, as in the updateRecord call that ends
// ChooseRecord.
void TKalvDBLookup::SetKeyValue(std::int64_t v) {
  if (FFieldLink->editing()) FFieldLink->modify();
  FKeyValue = v;
  RebuildText();
}

void TKalvDBLookup::SetEventProxy(TKalvDBEventProxy* p) {
  FEventProxy = p;
  if (p) p->freeNotification(this);
}

::TKalvDBDataConnection* TKalvDBLookup::Connection() const {
  // Gives null both when no lookup source is set and when the source is a plain DataSource of
  // another class. Callers have to test for it.
  return dynamic_cast<::TKalvDBDataConnection*>(FLookupLink->dataSource());
}

// ---- data links -----------------------------------------------------------------------------------------------------

void TKalvDBLookup::FieldDataChange() {
  db::Field* f = FFieldLink->field();
  if (!f) return;
  // While the owner form is still loading, the key is left alone and no text is built.
  if (Component* o = owner(); o && o->hasState(pf::rtl::csLoading)) return;
  // The key now mirrors the record: nothing is pending for the link to write back.
  FKeyValue = f->isNull() ? 0 : f->asLargeInt();
  RebuildText();
}

void TKalvDBLookup::FieldUpdateData() {
  db::Field* f = FFieldLink->field();
  if (!f) return;
  // Writes the key as it stands, so a key of 0 is stored as 0 and not as null. The proxy is told
  // afterwards and therefore sees the new value in the field.
  f->setAsLargeInt(FKeyValue);
  if (FEventProxy) FEventProxy->FieldChanged(this, f);
}

void TKalvDBLookup::LookupActiveChange() {
  // Guards against re-entry: if building the text makes the lookup link report another change of
  // its active state, that nested call returns at once.
  if (FAlreadyInLookupLinkActive) return;
  FAlreadyInLookupLinkActive = true;
  try {
    FEnabled = FLookupLink->active();
    RebuildText();
  } catch (...) {
    // Without this reset, one exception would make the button ignore later openings and closings
    // of the view.
    FAlreadyInLookupLinkActive = false;
    throw;
  }
  FAlreadyInLookupLinkActive = false;
}

// ---- shown text -----------------------------------------------------------------------------------------------------

void TKalvDBLookup::RebuildText() {
  ::TKalvDBDataConnection* conn = Connection();
  // During a search the view moves under the user's hands, so the text is frozen while
  // FIsSearchPos is set. The old text also stays when there is no connection.
  if (!conn || FIsSearchPos) return;
  ::TKalvDBDataViewProps* P = conn->Props();
  ::TKalvDBDataViewInfo* info = P ? P->Info() : nullptr;
  auto serverText = [&] {
    return GetTextFromServer(info->InfoDecodeTable, LookupField(), FLookupDisplay, FKeyValue, FSeparator, false);
  };
  // This placeholder survives when no branch below finds a text, for example when the view is
  // open, has no such record and the key is 0. A key of 42 that is not found gives "Cod
  // inexistent: 42" instead.
  std::string text = "?";
  try {
    if (FLookupLink->active()) {
      // Views marked DecodeFromServerObj are not positioned here: their text comes from the server
      // by key, or stays "?" without a decode table.
      if (info && info->DecodeFromServerObj) {
        if (!info->InfoDecodeTable.empty()) text = serverText();
      } else if (P && P->SetToPos(13, FKeyValue)) {
        db::DataSet* view = conn->dataSet();
        // A separator of "#" stands for a carriage return between the values. DrawButton replaces
        // it with a space when painting, while FText keeps it.
        const std::string join = FSeparator == "#" ? std::string("\r") : FSeparator;
        std::string shown;
        bool first = true;
        for (const std::string& name : DisplayNames(FLookupDisplay)) {
          // The separator goes only between values. With the display "COD;NUME", the separator " -
          // " and a record holding 7 and Ana, the result is "7 - Ana".
          shown += (first ? std::string() : join) + view->fieldByName(name).asString();
          first = false;
        }
        text = shown;
      } else if (FKeyValue != 0) {
        text = "Cod inexistent: " + std::to_string(FKeyValue);
      }
    } else if (info && !info->InfoDecodeTable.empty()) {
      text = serverText();
    }
  } catch (const std::exception&) {
    // A display field the view lacks, or a view that failed: the face says so instead of the paint failing.
    text = "???";
  }
  FText = text;
  // The handler runs on each rebuild, even if the text came out the same, and it already sees the
  // new FText.
  if (OnTextChange) OnTextChange(this);
  invalidate();
}

// ---- choosing a record ----------------------------------------------------------------------------------------------

void TKalvDBLookup::RememberDisplayValues(db::DataSet* view) {
  // Takes a snapshot of the shown columns before the search form opens. FFieldList and
  // FFieldValues run in parallel: value i belongs to name i, so they must be cleared and filled
  // together.
  FFieldList.clear();
  FFieldValues.clear();
  // A button the runtime designer added reads the extra columns of a view by their prefixed names.
  bool custom = false;
  // The test for more than two columns protects the reads of columns 1 and 2 below. When they are
  // COD and a name starting with CUSTM_, a display name such as NUME is looked up as CUSTM_NUME.
  if (helpKeyword() == "New" && view && view->fieldCount() > 2)
    custom = Upper(view->fields(1)->fieldName()) == "COD" &&
             Upper(view->fields(2)->fieldName()).rfind("CUSTM_", 0) == 0;
  for (const std::string& n : DisplayNames(FLookupDisplay)) {
    const std::string name = custom ? "CUSTM_" + n : n;
    db::Field* f = view ? view->findField(name) : nullptr;
    FFieldList.add(name);
    FFieldValues.add(f ? f->asString() : "?");
  }
}

// Compares the view's current record with the snapshot from RememberDisplayValues. It catches a
// record whose key is the same but whose shown values were edited in the search form. A missing
// column reads as "?" on both sides and so counts as unchanged.
bool TKalvDBLookup::DisplayValuesChanged(db::DataSet* view) const {
  for (int i = 0; i < FFieldList.count(); ++i) {
    db::Field* f = view ? view->findField(FFieldList[i]) : nullptr;
    if ((f ? f->asString() : std::string("?")) != FFieldValues[i]) return true;
  }
  return false;
}

void TKalvDBLookup::click() {
  ui::ControlWatch self(this);
  TKalvGlassButton::click();
  // The click handler may have freed the lookup with its form: no choice to offer then.
  if (!self.alive() || g_DesignMode) return;
  // Kept so that ChooseRecord can put the key back when the search is cancelled.
  FOldCode = FKeyValue;
  if (!Connection()) return;
  Component* form = owner();
  const bool replay = g_ReplayPanel && g_ReplayPanel->Replaying(form);
  if (replay) g_ReplayPanel->SetDataColor(form, 0xC9DFE4);
  // Runs after success and after an exception alike, so the replay moves on to the next control
  // either way. The conditions are tested again because the choice may have freed the button or
  // ended the replay.
  auto afterwards = [&] {
    if (!replay || !self.alive() || !g_ReplayPanel->Replaying(form)) return;
    g_ReplayPanel->SetDataColor(form, 0x80C27C);
    g_ReplayPanel->FocusNext(form);
  };
  try {
    ChooseRecord();
  } catch (...) {
    afterwards();
    throw;
  }
  afterwards();
}

void TKalvDBLookup::ChooseRecord() {
  ::TKalvDBDataConnection* conn = Connection();
  ::TKalvDBDataViewProps* P = conn->Props();
  ::TKalvDBDataViewInfo* info = P ? P->Info() : nullptr;
  // An item of a multi-document form works on the connection the user switched to.
  if (info && g_LookupOwnerForm && g_LookupOwnerForm->FollowsCurrentConnection(owner()) && g_CurrentConnection &&
      info->GetSQLConnection() != g_CurrentConnection) {
    // The data set is closed before its connection is exchanged, so it is not open on the old
    // connection during the switch.
    if (conn->dataSet()) conn->dataSet()->close();
    info->SetSQLConnection(g_CurrentConnection);
  }
  // A view flagged GetViewClosed stays closed until it is needed, so it is opened on the first
  // choice.
  if (info && info->GetViewClosed && !FLookupLink->active() && conn->dataSet()) conn->dataSet()->open();
  if (!conn->dataSet() || !conn->dataSet()->active()) return;
  // The record must accept edits before the search form is shown. Otherwise the user could pick a
  // value that cannot be stored.
  if (FFieldLink->active() && !EditThroughDataLink(FFieldLink.get(), this)) return;

  char32_t key = FInitialSearch;
  ::TKalvDBDataConnection* source = conn;
  // From here RebuildText does nothing. The guard object clears the flag on each way out,
  // including the early returns and exceptions.
  FIsSearchPos = true;
  struct SearchPos {
    bool& flag;
    ~SearchPos() { flag = false; }
  } searchPos{FIsSearchPos};
  if (OnPrepareView) OnPrepareView(this, key, source);
  else if (P) P->CreateSearch();
  // After OnPrepareView the search works with source, which may differ from conn. The properties
  // and the view are therefore taken from it again.
  if (!source || !source->Props()) return;
  P = source->Props();
  db::DataSet* view = source->dataSet();

  // The view's properties outlive this search, so this button's edit mode is lent to them only for
  // its duration and put back by the guard below.
  const TKalvDBEditMode savedMode = P->GetEditMode();
  P->SetEditMode(FEditMode);
  struct ModeBack {
    ::TKalvDBDataViewProps* p;
    TKalvDBEditMode m;
    ~ModeBack() { p->SetEditMode(m); }
  } modeBack{P, savedMode};
  RememberDisplayValues(view);
  ViewResult = P->ShowSearch(key, this, -1, static_cast<int>(FKeyValue), -1);
  if (ViewResult != 1 || !view || view->fieldCount() == 0) {
    // Any result other than 1, or a view without columns, counts as no choice. The key returns to
    // what it was at the click, and neither the field nor the handlers are touched.
    FKeyValue = FOldCode;
    return;
  }
  const std::int64_t chosen = view->fields(0)->asLargeInt();
  db::Field* own = FFieldLink->field();
  // A null field is never counted as unchanged: FieldDataChange shows null as key 0, so picking a
  // record with key 0 still has to be stored.
  const bool unchanged = chosen == FKeyValue && !DisplayValuesChanged(view) && own && !own->isNull();
  // Must be cleared before SetKeyValue, whose RebuildText would otherwise return at once and leave
  // the old text on the button.
  searchPos.flag = false;
  if (!unchanged) {
    bool canPost = true;
    // The handler can refuse the choice by clearing canPost. The key then stays as it was and
    // OnChange is not called, but updateRecord and OnComeback still follow.
    if (OnValidate) OnValidate(this, canPost);
    if (canPost) {
      // The stored key comes from the LookupField column when the view has one, and from the first
      // column otherwise.
      db::Field* k = LookupField().empty() ? nullptr : view->findField(LookupField());
      SetKeyValue(k ? k->asLargeInt() : chosen);
      if (OnChange) OnChange(this);
    }
  }
  try {
    FFieldLink->updateRecord();
  } catch (...) {
    // When storing the record's data fails, the focus returns to this button before the error
    // travels on.
    if (canFocus()) setFocus();
    throw;
  }
  if (OnComeback) OnComeback(this);
}

// ---- keys and mouse -------------------------------------------------------------------------------------------------

void TKalvDBLookup::keyDown(int& key, ui::ShiftState shift) {
  FInitialSearch = 0;
  const bool plain = (shift & (ui::ssAlt | ui::ssCtrl)) == 0;
  // Numeric pad codes are turned into the digit characters, so VK_NUMPAD5 gives '5' just like the
  // key in the top row. Keys held with Alt or Ctrl do not start a search.
  if (key >= ui::VK_NUMPAD0 && key <= ui::VK_NUMPAD9 && plain) FInitialSearch = char32_t('0' + key - ui::VK_NUMPAD0);
  else if (key == ui::VK_RETURN) FInitialSearch = 13;
  else if (((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) && plain) FInitialSearch = char32_t(key);
  if (FInitialSearch) {
    // The key is marked as used before the search opens, so the inherited handler further down
    // receives 0 and does not act on it again.
    key = 0;
    try {
      click();
    } catch (...) {
      FInitialSearch = 13;
      throw;
    }
    // If input may not go on after the click, the method leaves without touching its members.
    if (!ui::inputGoesOn()) return;
  }
  // A typed start applies to that search only: a later mouse click opens the form without one.
  FInitialSearch = 13;
  TKalvGlassButton::keyDown(key, shift);
}

void TKalvDBLookup::keyPress(char32_t& ch) {
  TKalvGlassButton::keyPress(ch);
  if (!ui::inputGoesOn()) return;
  // Escape (27) makes the field link drop its pending change, and the character is swallowed.
  if (ch == 27) {
    if (FFieldLink->active()) FFieldLink->reset();
    ch = 0;
  }
}

void TKalvDBLookup::mouseUp(ui::MouseButton b, ui::ShiftState s, int x, int y) {
  TKalvGlassButton::mouseUp(b, s, x, y);
  if (b == ui::mbRight && ui::inputGoesOn()) OpenReferencedRecord();
}

void TKalvDBLookup::OpenReferencedRecord() {
  // Matches any field whose name contains CODOBIECT, in whatever case. Such fields can open their
  // record even without a lookup source.
  const bool objectField = Upper(DataField()).find("CODOBIECT") != std::string::npos;
  // A record opens only for a positive key whose text option is on, and only while
  // g_SuppressColorPick is set. A tag of 999 switches the feature off for a single button.
  if (!g_SuppressColorPick || !HasLso(FLookupShowOptions, lsoShowText) || FKeyValue <= 0) return;
  if (!LookupSource() && !objectField) return;
  if (tag() == 999) return;
  ::TKalvDBDataConnection* conn = Connection();
  bool allowed = true;
  db::DataSet* ds = FFieldLink->dataSet();
  // The owner of the edited data set shows which module the record belongs to. Object fields are
  // handed to the object module and end here, even if that module is absent.
  if (auto* module = ds ? dynamic_cast<::TKalvDBModule*>(ds->owner()) : nullptr) {
    if (objectField) {
      if (g_ObjectModule) g_ObjectModule->ShowRecord(FKeyValue, "CodObiect");
      return;
    }
    // The record's own module edits its master table: another document form on it waits until that is saved.
    if (conn && conn->Module() == module)
      if (::TKalvDBTable* master = module->MasterTable()) allowed = master->state() == db::dsBrowse;
  }
  if (allowed && conn && conn->Module()) conn->Module()->ShowRecord(FKeyValue, LookupField());
}

// Tests a screen point against a face with rounded ends. With a face image 60 by 40, r and c are
// both 20; on a button 200 wide the end circles are centred at x = 20 and x = 180. Point (2, 2)
// gives 18² + 18² = 648, more than 400, and is outside, while (10, 10) gives 200 and is inside.
// Between the ends, and without a usable image, the answer is true.
bool TKalvDBLookup::IsOverFace(pf::rtl::Point sp) const {
  const ui::Bitmap* face = LookupFace();
  if (!face || face->width() < 3) return true;
  const pf::rtl::Point p = screenToClient(sp);
  const int r = face->width() / 3, c = face->height() / 2, W = width();
  auto within = [&](int cx) { return (p.x - cx) * (p.x - cx) + (p.y - c) * (p.y - c) <= r * r; };
  if (p.x < r) return within(r);
  if (p.x > W - r) return within(W - r);
  return true;
}

const ui::Bitmap* TKalvDBLookup::LookupFace() const {
  if (!ImageSource || !ImageSource->FacesImg()) return nullptr;
  return ImageSource->FacesImg()->FacesGetImage(faceLookup);
}

// ---- colours and the face -------------------------------------------------------------------------------------------

void TKalvDBLookup::TakeParentColors() {
  ui::WinControl* p = parent();
  // Only a panel or a form lends its colour. Under any other parent, or with none, the button's
  // own colour is used.
  const TColor c = p && (ui::isPanel(p) || dynamic_cast<ui::Form*>(p)) ? p->color() : color();
  BackColor = c;
  ForcedColor = DarkenColor(c, 20);
  // -1 means "not computed yet": DrawButton works the disabled colour out on its next run.
  FLookupDisabledColor = -1;
  FaceStatus = 0;
}

void TKalvDBLookup::loaded() {
  TKalvGlassButton::loaded();
  // Brings the names into upper case once more after loading, whichever way they were set.
  FLookupLink->setFieldName(Upper(FLookupLink->fieldName()));
  FLookupDisplay = Upper(FLookupDisplay);
  TakeParentColors();
}

void TKalvDBLookup::setParent(ui::WinControl* p) {
  TKalvGlassButton::setParent(p);
  if (p) TakeParentColors();
}

void TKalvDBLookup::wndProc(ui::Message& m) {
  if (m.msg == ui::CM_PARENTCOLORCHANGED) {
    // The inherited handler goes first, so that the colours are read after it has dealt with the
    // change.
    TKalvGlassButton::wndProc(m);
    TakeParentColors();
    invalidate();
    return;
  }
  TKalvGlassButton::wndProc(m);
}

void TKalvDBLookup::notification(Component* c, pf::rtl::Operation op) {
  TKalvGlassButton::notification(c, op);
  if (op != pf::rtl::opRemove) return;
  // The component being removed may fill several of these roles at once, so each is tested
  // separately and not as alternatives.
  if (c == FFieldLink->dataSource()) FFieldLink->setDataSource(nullptr);
  if (c == FLookupLink->dataSource()) FLookupLink->setDataSource(nullptr);
  if (c == FEventProxy) FEventProxy = nullptr;
}

void TKalvDBLookup::AddWiz() { TKalvGlassButton::AddWiz(); }

void TKalvDBLookup::DrawButton(ui::Canvas& canvas, bool down) {
  const bool pressed = down || FMouseDown || FDrawFace || hasState(pf::rtl::csDesigning);
  const int bulina = pressed ? 1 : 0;
  // FaceStatus is reset only when the pressed look flips, not on each paint.
  if (bulina != FBulina) FBulina = bulina, FaceStatus = 0;
  // Both settings are tested first, so the setters are not called from each paint once the values
  // are right.
  if (CaptionVisible()) SetCaptionVisible(false);
  if (Kind() != mkCustom) SetKind(mkCustom);
  TKalvGlassButton::DrawButton(canvas, down);

  const int W = width(), H = height();
  const auto has = [&](TKalvDBLookupShowOption o) { return HasLso(FLookupShowOptions, o); };
  // In this layout, caption and text stand on two lines of the full-height face. At a height of 41
  // the caption takes y 4 to 18 and the text 22 to 37.
  const bool full = has(lsoTextOnButton) && has(lsoShowCaption) && has(lsoShowText);
  canvas.font().assign(font());
  canvas.brush().setStyle(ui::bsClear);
  const std::string cap = caption();
  int capEnd = W, faceH = H;
  if (!full) {
    if (has(lsoTextRight) && has(lsoShowCaption) && has(lsoShowText)) {
      canvas.font().setStyle(0);
      // The text column starts at its set width from the right edge, but never over the caption.
      // With W = 300, a column of 200 and a caption 60 wide, it starts at max(100, 78) = 100. The
      // caption is measured in the plain style because it is drawn that way when enabled.
      capEnd = std::max(W - FTextToRightWidth, canvas.textWidth(WithoutAmpersands(cap)) + 18);
      canvas.font().assign(font());
    }
    if (!has(lsoTextRight) && !has(lsoTextOnButton)) faceH = H - 16;
  }
  if (faceH < H) {
    // The text stands below the face: the face keeps to its own height and the strip below shows the backdrop.
    const TColor back = BackdropColor(this, BackColor);
    canvas.brush().setStyle(ui::bsSolid);
    canvas.brush().setColor(back);
    canvas.fillRect(Rect(0, 0, W, H));
    PaintStyledButtonFace(canvas, Rect(0, 0, W, faceH), ForcedColor >= 1 ? ForcedColor : BackColor, back,
                          down || FMouseDown, -3, FDrawFace, !enabled(), false, false);
    canvas.brush().setStyle(ui::bsClear);
  }
  if (FLookupDisabledColor == -1) FLookupDisabledColor = DarkenColor(color(), 3);
  const unsigned fmt = ui::DT_SINGLELINE | ui::DT_LEFT | ui::DT_END_ELLIPSIS;
  // The caption is white on the face; on a pale face the look's own text colour keeps it readable.
  const TColor faceColor = ForcedColor >= 1 ? ForcedColor : BackColor;
  // White is kept from a contrast ratio of 3 upwards.
  const TColor captionColor = ContrastRatio(clWhite, faceColor) >= 3 ? clWhite : GetTextColorFor(faceColor);
  const bool captionShown = !cap.empty() && has(lsoShowCaption);
  if (captionShown) {
    const int y = full ? H / 2 - 16 : has(lsoTextOnButton) ? H / 2 - 7 : faceH / 2 - 7;
    Rect r(9, y, full ? W : capEnd, y + 14);
    // The shift by one pixel follows a real press only. The pressed look from FDrawFace or design
    // mode leaves the caption in place.
    if (pressed && (down || FMouseDown)) r = r.offset(1, 1);
    if (enabled()) {
      canvas.font().setStyle(0);
      canvas.font().setColor(captionColor);
      DrawAccelText(canvas, cap, r, fmt, captionColor);
      canvas.font().setStyle(ui::fsBold);
    } else {
      // The accelerator marks are already removed, so DT_NOPREFIX keeps a remaining "&" from being
      // read as a mark.
      DrawTextColored(canvas, r, WithoutAmpersands(cap), fmt | ui::DT_NOPREFIX, FLookupDisabledColor);
    }
  }
  if (!FText.empty() && has(lsoShowText)) {
    Rect r;
    if (full) {
      const int y = captionShown ? H / 2 + 2 : H / 2 - 6;
      r = Rect(9, y, W, y + 15);
      if (down || FMouseDown) r = r.offset(1, 1);
    } else if (has(lsoTextRight)) {
      r = Rect(capEnd, faceH / 2 - 6, capEnd + FTextToRightWidth - 5, faceH / 2 + 9);
    } else if (captionShown && !has(lsoTextOnButton)) {
      r = Rect(9, faceH + 4, W, faceH + 18);
    } else {
      r = Rect(9, H / 2 - 6, capEnd, H / 2 + 9);
    }
    std::string shown = FText;
    // The text is drawn on a single line, so the carriage returns from a "#" separator become
    // spaces. This works on a copy, and FText stays as it is.
    std::replace(shown.begin(), shown.end(), '\r', ' ');
    const TColor textColor = enabled() ? font().color() : FLookupDisabledColor;
    DrawTextColored(canvas, r, shown, fmt | ui::DT_NOPREFIX, textColor);
  }
}

// ---- right to the record --------------------------------------------------------------------------------------------

void TKalvDBLookup::GetKeyValueRecord() {
  ::TKalvDBDataConnection* conn = Connection();
  // Brings the lookup view to the record of the current key without showing the search form. A
  // closed view is opened only if it is flagged GetViewClosed.
  if (!conn || !conn->Props()) return;
  ::TKalvDBDataViewProps* P = conn->Props();
  ::TKalvDBDataViewInfo* info = P->Info();
  if (info && info->GetViewClosed && !FLookupLink->active() && conn->dataSet()) conn->dataSet()->open();
  db::DataSet* view = conn->dataSet();
  if (!view || !view->active()) return;
  P->CreateSearch();
  if (FKeyValue > 0 && !LookupField().empty()) {
    // If the loaded rows already hold the key, no filter is set.
    if (!view->isEmpty() && view->locate(LookupField(), pf::rtl::Value(FKeyValue))) {
      P->SetToPos(13, FKeyValue);
      return;
    }
    // Otherwise the view is narrowed to the key by a filter such as "COD=42" before the
    // positioning below.
    P->SetSQLFilterText(LookupField() + "=" + std::to_string(FKeyValue));
  }
  P->SetToPos(13, FKeyValue);
}

// ---- registration ---------------------------------------------------------------------------------------------------

void RegisterDBLookupUnit() {
  // Makes repeated calls harmless, since registration runs at program start and may also be
  // requested explicitly.
  static bool done = false;
  if (done) return;
  done = true;
  using pf::rtl::PropKind;
  RegisterButtonUnit();
  // The base class is registered just before, as this entry names it as parent. The show options
  // and the edit mode pass through lambdas because they are registered as plain integers.
  PF_CLASS(TKalvDBLookup, TKalvGlassButton)
      .prop("DataField", PropKind::String, &TKalvDBLookup::DataField, &TKalvDBLookup::SetDataField)
      .prop("LookupField", PropKind::String, &TKalvDBLookup::LookupField, &TKalvDBLookup::SetLookupField)
      .prop("DataSource", PropKind::Object, &TKalvDBLookup::DataSource, &TKalvDBLookup::SetDataSource)
      .prop("LookupSource", PropKind::Object, &TKalvDBLookup::LookupSource, &TKalvDBLookup::SetLookupSource)
      .prop("LookupDisplay", PropKind::String, &TKalvDBLookup::LookupDisplay, &TKalvDBLookup::SetLookupDisplay)
      .prop("LookupShowOptions", PropKind::Integer,
            [](const TKalvDBLookup& b) { return int(b.LookupShowOptions()); },
            [](TKalvDBLookup& b, int v) { b.SetLookupShowOptions(TKalvDBLookupShowOptions(v)); })
      .prop("Separator", PropKind::String, &TKalvDBLookup::Separator, &TKalvDBLookup::SetSeparator)
      .prop("Text", PropKind::String, &TKalvDBLookup::Text, &TKalvDBLookup::SetText)
      .prop("TextToRightWidth", PropKind::Integer, &TKalvDBLookup::TextToRightWidth, &TKalvDBLookup::SetTextToRightWidth)
      .prop("EditMode", PropKind::Integer, [](const TKalvDBLookup& b) { return int(b.EditMode()); },
            [](TKalvDBLookup& b, int v) { b.SetEditMode(TKalvDBEditMode(v)); })
      .prop("EventProxy", PropKind::Object, &TKalvDBLookup::EventProxy, &TKalvDBLookup::SetEventProxy);
}

namespace {
// The initializer exists for its side effect: the class is registered during static
// initialization, and the comma expression supplies the value true.
const bool g_DBLookupRegistered = (RegisterDBLookupUnit(), true);
}

}  // namespace kvz
