/*
 * Lets the user redesign an edit form on a modal surface that holds substitutes of its controls.
 * RunFormDesigner opens the surface, InitDesign clones the form, and doShow attaches the inspector
 * and records the starting values in OrigDesignTbl. Mouse and keyboard input then go through
 * MouseDown and SelectObject to the inspector. Saving walks the surface again into DesignTbl,
 * keeps the rows that differ from the starting ones and writes them to design files. A
 * substitute's tag holds its kind number, on which selection, property handlers and the table walk
 * all branch; g_CurrentDesigner, g_DesignMode and g_NextObjectKind are shared with other units.
 */
#include "designer/KalvDesign.h"

#include <algorithm>
#include <cctype>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataConnection.h"
#include "data/KalvDBDataSource.h"
#include "data/KalvDBSQLTable.h"
#include "data/KalvDBTables.h"
#include "data/KalvSQLConnection.h"
#include "designer/CSelAndMove.h"
#include "designer/DesignCnst.h"
#include "forms/KalvActives.h"
#include "forms/KalvTitle.h"
#include "forms/KalvButtons.h"
#include "forms/KalvPanels.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBGrids.h"
#include "grid/KalvDBLookup.h"
#include "mainwindow/KalvTabCtrl32.h"
#include "pf/db/field.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/imaging.h"
#include "pf/ui/input_delivery.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "theme/KalvThemeApply.h"

namespace ui = pf::ui;
namespace rtl = pf::rtl;
using pf::db::DataSet;
using pf::db::DataSource;
using pf::db::MemTable;
using rtl::Component;
using rtl::Value;
using ui::Control;
using ui::WinControl;
using namespace kvz;

namespace {

const std::string kHelpLine =
    "@0[Move selectate: @6Ctrl+Sageti@0] [Resize selectate: @6Shift+Sageti@0] [Sterge selectate: @6Delete@0] "
    "[In multiselect, selecteaza obiecte: @6Ctrl+MouseMove@0 sau @6Shift+MouseClick@0] [NewObjects = @6Click a "
    "button+Click on form to drop!@0] [Arata invizibile: @6Buton [!]@0]";
const char* const kInsertStateText =
    "Forma trebuie sa fie in stare de INSERT!# (adaugare inregistrare noua in loc de editare).##Nu pot lansa maketa "
    "de DESIGN!";
// Document types whose document tables the lookup-source list offers.
const char* const kOfferedDocTypes = ",1,2,3,4,5,6,7,9,1,2,3,4,5,6,7,9,12,13,14,15,16,19,20,26,21,23,24,18,8,44,43,53,92,"
                                     "94,27,10,89,";

// "Is a" by class name, descendants included (classes of units above this one are known by name only).
bool IsClass(const Component* C, const char* Name) {
  // The exact class name is compared first, so a component whose class info is null still matches
  // by its own name; ancestors are tried after that. Null gives false, which lets Clone test
  // without a check of its own.
  if (!C) return false;
  if (C->className() == Name) return true;
  const rtl::ClassInfo* ci = C->classInfo();
  return ci && ci->inheritsFrom(Name);
}

// The pending insert of the edited form is abandoned through this button after a saved design.
Control* g_CancelButton = nullptr;

// Gives path segments two digits: 7 becomes "07", 12 stays "12". Compared as text, sibling paths
// then keep the order of the children as long as a container has no more than a hundred; 100
// simply becomes three characters wide.
std::string PadTwo(int I) {
  std::string s = std::to_string(I);
  return s.size() < 2 ? "0" + s : s;
}

// Accepts 1 to 128 characters, beginning with a letter or underscore and going on with letters,
// digits, "_", "$" or "#". So "A1$" passes and "1A" does not. Dots, blanks and double quotes are
// refused, which is what allows LayoutTableProbeSql to put the name between quotes without
// escaping it. The cast to unsigned char matters: the character tests are undefined for negative
// values.
bool ValidIdentifier(const std::string& S) {
  if (S.empty() || S.size() > 128) return false;
  if (!(std::isalpha(static_cast<unsigned char>(S[0])) || S[0] == '_')) return false;
  return std::all_of(S.begin(), S.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
  });
}

// The steps common to nearly all substitutes. The name must be the original's, because design rows
// are matched by name and kind, and the tag must be the kind, because a control with tag 0 is
// neither selectable nor recorded. Bounds are relative to the parent, so they can be copied as
// they are once the parent's own substitute is the target.
void CopyCommon(Control* From, Control* To, WinControl* Target, int Kind) {
  To->setName(From->name());
  To->setParent(Target);
  To->setVisible(From->visible());
  To->setBounds(From->left(), From->top(), From->width(), From->height());
  To->setAlign(From->align());
  To->setTag(Kind);
  To->setHelpKeyword(From->helpKeyword());
}

// The original control's object id as decimal text. It replaces the hint on most substitutes and
// so ties each of them to its original; panels, toolbars and labels carry the original's real hint
// instead.
std::string IdentityHint(const Component* C) { return std::to_string(static_cast<std::int64_t>(rtl::objectId(C))); }

// The parent-colour flag is set after the colour, so that the flag the original had is the one
// that stands at the end, whatever setting a colour does to it.
void CopyLook(Control* From, Control* To) {
  To->setColor(From->color());
  To->setParentColor(From->parentColor());
  To->setFont(From->font());
  To->setAlignWithMargins(From->alignWithMargins());
}

}  // namespace

// The function lives in a static inside the accessor, so it exists at the first call from any
// unit. It is empty until somebody assigns it through the returned reference; ChooseFromList then
// answers -1, which the pickers treat as a cancelled dialog.
std::function<int(const TDesignListRequest&)>& DesignListDialog() {
  static std::function<int(const TDesignListRequest&)> fn;
  return fn;
}

TDesignForm* CurrentDesignForm() { return dynamic_cast<TDesignForm*>(g_CurrentDesigner); }

// Builds a query that returns the columns of a table and no rows. "abc.Tab1" gives SELECT * FROM
// "abc"."Tab1" WHERE 1=0. The name is split at its first dot only, so "a.b.c" leaves "b.c" as
// second part and is refused by ValidIdentifier, as are an empty name and an empty part. Sql is
// cleared first, so a false result leaves it empty.
bool LayoutTableProbeSql(const std::string& TableName, std::string& Sql) {
  Sql.clear();
  const std::string name = rtl::trim(TableName);
  const auto dot = name.find('.');
  std::vector<std::string> parts;
  if (dot == std::string::npos) {
    parts.push_back(name);
  } else {
    parts.push_back(name.substr(0, dot));
    parts.push_back(name.substr(dot + 1));
  }
  for (const std::string& p : parts)
    if (!ValidIdentifier(p)) return false;
  std::string quoted;
  for (const std::string& p : parts) quoted += (quoted.empty() ? "\"" : ".\"") + p + "\"";
  Sql = " SELECT * FROM " + quoted + " WHERE 1=0";
  return true;
}

// Joins the prefix with the letters, digits and underscores of the caption, then adds the first
// free number if the owner has such a component, ignoring case. With prefix "xE" and caption "Data
// doc." the result is "xEDatadoc", then "xEDatadoc1", "xEDatadoc2". A caption without usable
// characters leaves the bare prefix, numbered in the same way. With a null owner no name counts as
// taken.
std::string DroppedFieldControlName(Component* Owner, const std::string& Prefix, const std::string& Caption) {
  std::string base = Prefix;
  for (char c : Caption)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') base += c;
  auto taken = [Owner](const std::string& n) {
    if (!Owner) return false;
    for (Component* c : Owner->componentList())
      if (rtl::sameText(c->name(), n)) return true;
    return false;
  };
  if (!taken(base)) return base;
  for (int i = 1;; ++i)
    if (!taken(base + std::to_string(i))) return base + std::to_string(i);
}

// Reduces the full table of the surface to the rows worth saving. Rows with Custom 1 are controls
// added in design and stay whole. The others are paired with the starting row of the same name and
// kind: a changed one gets a mask of its changed columns, an unchanged one is removed. A row
// without a partner stays as it is and its name goes to Missing, for BSaveClick to report.
void KeepChangedDesignRows(MemTable& Design, MemTable& Orig, std::vector<std::string>& Missing) {
  Design.first();
  while (!Design.eof()) {
    if (Design.fields(dcCustom)->asInteger() == 1) {
      Design.next();
      continue;
    }
    const std::string name = Design.fields(dcName)->asString();
    const std::int64_t tip = Design.fields(dcTip)->asInteger();
    bool found = false;
    for (Orig.first(); !Orig.eof(); Orig.next())
      if (rtl::sameText(Orig.fields(dcName)->asString(), name) && Orig.fields(dcTip)->asInteger() == tip) {
        found = true;
        break;
      }
    if (!found) {
      Missing.push_back(name);
      Design.next();
      continue;
    }
    // The mask starts from the bits the starting row already has, not from zero. Those mark
    // properties an earlier design changed; without them such a change would be lost at the next
    // save. If Left was marked before and only the colour differs now, the row ends with both bits
    // set.
    std::int32_t mask = static_cast<std::int32_t>(Orig.fields(dcNULL)->asInteger());
    // Each column of the design range is compared by value and by nullness, so a null and a real
    // value count as different even where the two values would compare equal.
    for (int j = FirstDesignValue; j <= LastDesignValue; ++j)
      if (!(Design.fields(j)->value() == Orig.fields(j)->value()) ||
          Design.fields(j)->isNull() != Orig.fields(j)->isNull())
        mask |= NullBit(j);
    // The mask is zero only when no earlier design and no present change touches the control, and
    // then the row has nothing to say. Removing a row leaves the cursor on the following one, so
    // calling next() in that branch as well would skip a row unexamined.
    if (mask != 0) {
      Design.edit();
      Design.fields(dcNULL)->setAsInteger(mask);
      Design.post();
      Design.next();
    } else {
      Design.remove();
    }
  }
}

// ---------------------------------------------------------------------------------------------------------------
// The launcher

void RunFormDesigner(TKalvDBEditForm* F) {
  // One surface at a time: g_CurrentDesigner is the single slot through which the hooks find it,
  // so a second call while it is filled does nothing. From here on the order is check, open, copy
  // results out of the surface, delete it, and only then touch the form's pending record.
  if (!F || g_CurrentDesigner) return;
  bool add = F->HasBtnAdd();
  if (add) {
    DataSource* ds = F->MainSource();
    auto* t = ds ? dynamic_cast<TKalvDBTable*>(ds->dataSet()) : nullptr;
    // A form with an add button must have a new record pending, because after a saved design that
    // record is cancelled through the navigator's button below. The test is made before anything
    // global is changed, so refusing needs no clean-up. It is passed over when the main source has
    // no TKalvDBTable behind it.
    if (t && t->NetState() != dsNetInsert) {
      ShowKalvMessage(kInsertStateText, "", ::mtError, mbOKOnly, ::mbOK);
      return;
    }
  }
  // Paired with ApplyThemeToForm(F, true) on both ways out, the normal one and the catch block. It
  // comes before the surface is built because cloning copies colours and fonts from the form's
  // controls as they are at that moment.
  RestoreThemeOfForm(F);
  g_DesignMode = true;
  g_CancelButton = nullptr;
  TDesignForm* surface = nullptr;
  bool modified = false;
  try {
    surface = new TDesignForm(F);
    // The slot is filled before anything is cloned or shown, since the hooks set by the
    // constructor reach the surface through it. The two class flags below must be set before
    // showModal: doShow reads them to find the document type and to decide whether actions are
    // loaded.
    g_CurrentDesigner = surface;
    surface->bringToFront();
    surface->IsTVPosXFrm = F->className() == "TVPosXFrm";
    surface->FIsEditorExtensii = F->className() == "TECfgEditor";
    surface->InitDesign(F);
    surface->showModal();
    try {
      for (Component* c : F->componentList()) {
        if (auto* e = dynamic_cast<TKalvDBActiveEdit*>(c)) e->setText("");
        if (auto* m = dynamic_cast<TKalvDBActiveMemo*>(c)) m->lines().clear();
      }
    } catch (...) {
      // Only what the controls show was cleared; the record is untouched.
    }
    modified = surface->Modificat;
    // Navigator points to the real toolbar of the edited form, not to its substitute, so the
    // cancel button found in it is the real one as well. The pointer is kept in g_CancelButton
    // because the surface, and its Navigator field with it, is deleted before the click is posted.
    if (surface->Navigator) {
      if (auto* t = F->MainSource() ? dynamic_cast<TKalvDBMasterTable*>(F->MainSource()->dataSet()) : nullptr) {
        // Armed only when the cancel click is really posted below; cleared again otherwise.
        if (add && modified) t->SkipCancelMess = true;
        if (Control* b = dynamic_cast<Control*>(surface->Navigator->findComponent("FBtnRenunt")))
          g_CancelButton = b;
      }
    }
    if (modified) {
      try {
        GetHostStructureTable(1);
        if (auto* t = F->MainSource() ? dynamic_cast<TKalvDBMasterTable*>(F->MainSource()->dataSet()) : nullptr)
          t->ResetReplaceFldList();
      } catch (...) {
        // The host reloads its structure at the next need.
      }
    }
  } catch (...) {
    // If the constructor itself threw, surface is still null and the slot was not filled, so there
    // is nothing to release. The exception goes on to the caller once design mode is off and the
    // theme is back.
    g_DesignMode = false;
    if (surface) {
      delete surface;
      g_CurrentDesigner = nullptr;
    }
    ApplyThemeToForm(F, true);
    throw;
  }
  // From here add means that a design was really saved over a pending insert; the state was
  // checked at the start, but only a changed design makes the record worth dropping.
  add = add && modified;
  g_DesignMode = false;
  ApplyThemeToForm(F, true);
  // The form takes over the size the user gave the surface. This has to happen before the delete,
  // as does reading Modificat and Navigator above.
  F->setWidth(surface->width());
  F->setHeight(surface->height());
  delete surface;
  g_CurrentDesigner = nullptr;
  // The click is posted rather than called, so the button handles it from the message queue after
  // this function has finished and the surface is gone. SkipCancelMess stays armed for it only on
  // this path.
  if (add && g_CancelButton) {
    if (auto* w = dynamic_cast<WinControl*>(g_CancelButton)) ui::postMessage(w, ui::BM_CLICK, 0, 0);
  } else if (auto* t = F->MainSource() ? dynamic_cast<TKalvDBMasterTable*>(F->MainSource()->dataSet()) : nullptr) {
    // Left armed, the user's next Cancel would drop unsaved changes without asking.
    t->SkipCancelMess = false;
  }
  g_CancelButton = nullptr;
  if (ui::Application::exists())
    if (ui::Form* main = ui::Application::instance().mainForm()) main->bringToFront();
  if (F->visible()) F->setFocus();
}

// ---------------------------------------------------------------------------------------------------------------
// Life of the surface

TDesignForm::TDesignForm(Component* AOwner) : TKalvDBEditForm(AOwner) {
  // The surface is put together in code: title, hidden clipboard panel, popup menu, actions table
  // and the designer hooks. It knows nothing of the edited form yet; that comes with InitDesign,
  // and the inspector comes later still, in doShow.
  setName("DesignForm");
  loaded();
  if (TitleBar()) TitleBar()->setCaption("DesignForm");
  // The framework's paper grey.
  setColor(0xB6B6B6);
  constraints().maxWidth = 1936;
  constraints().maxHeight = 1096;
  setKeyPreview(true);
  // A hidden helper, not part of the design. The MarkPanelTag it carries makes WalkForTable,
  // SelectItems and SelectRefusedPress pass it over.
  Clipbrd = new ui::Panel(this);
  Clipbrd->setName("Clipbrd");
  Clipbrd->setParent(this);
  Clipbrd->setVisible(false);
  Clipbrd->setTag(MarkPanelTag);
  PopupMenu1 = new ui::PopupMenu(this);
  PopupMenu1->setName("PopupMenu1");
  // Adds one menu line. The method pointer is bound to this surface in the click handler; the "-"
  // separators pass null and get no handler.
  auto item = [this](const char* Name, const char* Caption, void (TDesignForm::*Handler)(Component*)) {
    auto* m = new ui::MenuItem(this);
    m->setName(Name);
    m->setCaption(Caption);
    if (Handler) m->onClick = [this, Handler](Component* S) { (this->*Handler)(S); };
    PopupMenu1->items().add(m);
  };
  item("Sigleselect1", "Sigle select", &TDesignForm::Sigleselect1Click);
  item("Multiselect1", "Multi select", &TDesignForm::Multiselect1Click);
  item("Multiselect2", "-", nullptr);
  item("SelectAll1", "Select All objects", &TDesignForm::SelectAll1Click);
  item("N2", "-", nullptr);
  item("Selectoverboard1", "Select Overboard", &TDesignForm::Selectoverboard1Click);
  item("N1", "-", nullptr);
  item("Save1", "Save design", &TDesignForm::Save1Click);
  g_ObjInspector = nullptr;
  // Holds the actions tied to the document type. With cached updates, edits stay in memory until
  // SaveActions applies them. The new-record handler captures this surface, which is why the
  // destructor empties it before the table goes.
  TblActions = std::make_unique<TKalvDBSQLTable>(nullptr);
  TblActions->setConnection(g_CurrentConnection);
  TblActions->setCachedUpdates(true);
  TblActions->updateOptions().keyFields = "CODCFGACTIONS";
  TblActions->onNewRecord = [this](DataSet* D) { NewRecordOfActions(D); };
  auto& hooks = KalvDesignerHooks();
  // The hooks look the surface up at each call instead of capturing it, so a call made while no
  // design surface is registered simply does nothing.
  hooks.DropNewObject = [](ui::Form* OwnerForm, WinControl* Container, int X, int Y) {
    if (TDesignForm* d = CurrentDesignForm()) d->DropNewObject(OwnerForm, Container, X, Y);
  };
  hooks.SelectItems = [](WinControl* Container, int L, int T, int W, int H, int Report) {
    if (TDesignForm* d = CurrentDesignForm()) d->SelectItems(Container, L, T, W, H, Report != 0);
  };
  hooks.HasDesignForm = [] { return CurrentDesignForm() != nullptr; };
  FHooksSet = true;
}

// The hooks are emptied first, so that nothing can call into a surface that is being taken down.
// The inspector's form is deleted here only if doClose did not run, for instance after a failure
// before showing; doClose sets Inspector to null and so prevents a second delete. The global slots
// are cleared last.
TDesignForm::~TDesignForm() {
  if (FHooksSet) KalvDesignerHooks() = {};
  if (TblActions) {
    TblActions->onNewRecord = {};
    TblActions.reset();
  }
  delete FResizeCursor;
  FResizeCursor = nullptr;
  if (Inspector) {
    delete Inspector->InspectorForm();
    Inspector = nullptr;
  }
  if (g_ObjInspector && !Inspector) g_ObjInspector = nullptr;
  if (g_CurrentDesigner == this) g_CurrentDesigner = nullptr;
}

// Must run before the surface is shown, since doShow and the save read SourceFrm. Size, colour and
// borders are taken over before DoPanels, so that aligned substitutes are laid out in an area like
// the form's own; the bounds are set again afterwards, now with the position. Navigator is emptied
// first because cloning the toolbar is what fills it.
void TDesignForm::InitDesign(TKalvDBEditForm* F) {
  SourceFrm = F;
  setName(F->name());
  setCaption("");
  if (LabelInfo()) LabelInfo()->setCaption(kHelpLine);
  setTag(0);
  setHeight(F->height());
  setWidth(F->width());
  setColor(F->color());
  setBorderWidth(F->borderWidth());
  setBorderStyle(ui::bsSizeable);
  if (TitleBar()) {
    TitleBar()->font().setColor(rtl::clBlack);
    TitleBar()->font().setSize(8);
  }
  onMouseDown = [this](Component* S, ui::MouseButton B, ui::ShiftState Sh, int X, int Y) { MouseDown(S, B, Sh, X, Y); };
  Navigator = nullptr;
  DoPanels(F, this);
  setBounds(F->left(), F->top(), F->width(), F->height());
  PlaceHelpLine();
}

void TDesignForm::PlaceHelpLine() {
  auto* info = dynamic_cast<TKalvFmtLabel*>(LabelInfo());
  TKalvTitleBar* bar = TitleBar();
  if (!info || !bar) return;
  // The help line starts right of the caption and ends at the window's edge, cut short where it does not fit.
  ui::Bitmap probe;
  // A bitmap of one pixel serves only to own a canvas on which the caption can be measured in the
  // title bar's font. With bar left 0, caption left 30 and a caption 100 wide, the line starts at
  // 0 + 30 + 2 + 100 + 16 = 148; in a client area of 800 it is 644 wide. Under 156 the width would
  // be negative and is held at 0.
  probe.setSize(1, 1);
  ui::Canvas& c = probe.canvas();
  c.font().assign(bar->font());
  if (!bar->FontName.empty()) c.font().setName(bar->FontName);
  c.font().setSize(bar->FontSize);
  c.font().setStyle(bar->FontStyle);
  const int left = bar->left() + bar->CaptionLeft() + 2 + c.textWidth(bar->Caption()) + 16;
  info->setAutoSize(false);
  info->setAnchors(ui::akLeft | ui::akTop);
  info->SetKAlign(alMNone);
  info->SetElide(true);
  info->setBounds(left, info->top(), std::max(0, clientWidth() - left - 8), info->height());
}

// Order matters: the document type is found first because LoadActions sends it to the database;
// the inspector is attached next; the starting table is taken last, still before the user can
// change anything, since whatever BSaveClick saves is judged against it.
void TDesignForm::doShow() {
  TKalvDBEditForm::doShow();
  PlaceHelpLine();
  if (!SourceFrm) return;
  FTipDoc = 0;
  IndexAction = 0;
  // The document type is the form's tag for the extensions editor and for tags from 1000 up, 900
  // for the TVPosXFrm form, and otherwise the type of the data source on the navigator. If none of
  // these applies it stays 0, and SaveActions then writes nothing.
  if (FIsEditorExtensii || SourceFrm->tag() >= 1000)
    FTipDoc = static_cast<int>(SourceFrm->tag());
  else if (IsTVPosXFrm)
    FTipDoc = 900;
  else if (Navigator)
    if (rtl::findProp(*Navigator, "DataSource")) {
      // The navigator's class is known here by name only, so its data source is read as a
      // property. The value arrives as an object id, which is turned back into a component; a
      // null, or a source of another class, leaves the type at 0.
      const Value id = rtl::getPropValue(*Navigator, "DataSource");
      if (!id.isNull())
        if (auto* ds = dynamic_cast<TKalvDBDataSource*>(Component::fromId(static_cast<rtl::Tag>(id.asInt64()))))
          FTipDoc = ds->TipDocDS;
    }
  if (!FIsEditorExtensii) LoadActions();
  // The inspector is optional. Without a factory, or when it returns null, the surface still
  // opens, which is why other methods test Inspector before using it.
  if (ObjInspectorFactory()) {
    Inspector = ObjInspectorFactory()(*this);
    g_ObjInspector = Inspector;
    if (Inspector) {
      Inspector->SetDesignFrm(this);
      ControlsTbl->setTag(9999);
      if (ui::Form* f = Inspector->InspectorForm()) {
        f->show();
        const int sw = ui::screen().width();
        f->setBounds(sw - f->width(), 0, f->width(), ui::screen().height() - 40);
      }
      Inspector->InspectObj(this);
    }
  }
  // Three tables of one layout: the starting values, the values at the time of a save, and the
  // rows meant for the _All file. Only the first is filled now; the other two are emptied and
  // refilled at each save. This OrigDesignTbl belongs to the surface and is not the one of
  // SourceFrm, from which CompleteOriginals copies.
  MakeTblDesign(*OrigDesignTbl);
  MakeTblDesign(*DesignTbl);
  MakeTblDesign(*DesignTblAll);
  BuildDesignTable(true);
  setLeft(SourceFrm->left());
  setTop(SourceFrm->top());
}

void TDesignForm::doClose(ui::CloseAction& action) {
  g_DesignMode = false;
  if (Inspector) {
    // However the surface closes, a save made while it was open counts: the launcher reloads the structure and
    // drops the pending insert, and the user is told to reopen the form (once: the Close button told already).
    if (Inspector->Saved() && !Modificat) {
      Modificat = true;
      MesajReload();
    }
    if (ui::Form* f = Inspector->InspectorForm()) delete f;
    Inspector = nullptr;
    g_ObjInspector = nullptr;
  }
  TKalvDBEditForm::doClose(action);
}

void TDesignForm::activate() {
  TKalvDBEditForm::activate();
  if (RecPanel) RecPanel->bringToFront();
}

void TDesignForm::Close1Click(Component*) {
  if (Modificat) MesajReload();
  close();
}

// ---------------------------------------------------------------------------------------------------------------
// Associated actions

void TDesignForm::LoadActions() {
  // The procedure call with the document type comes before the select, so that TMP_CFGACTIONS is
  // read in the state the call has left it in. Without a connection nothing is loaded, the table
  // stays closed, and SaveActions returns at once.
  if (!g_CurrentConnection || !TblActions) return;
  g_CurrentConnection->ExecuteDirect("BEGIN <PERFORM> PKG_CFGTABLES.GET_CFGACTIONS(" + std::to_string(FTipDoc) +
                                     "); END;");
  TblActions->close();
  TblActions->setSql("SELECT * FROM TMP_CFGACTIONS");
  TblActions->open();
}

// New rows get the keys -1, -2, -3 and so on, counted down from the zero set in doShow. That keeps
// several unsaved rows distinct from one another and apart from rows with positive keys.
void TDesignForm::NewRecordOfActions(DataSet* D) {
  --IndexAction;
  D->fields(0)->setAsInteger(IndexAction);
  D->fields(1)->setAsInteger(FTipDoc);
  D->fields(2)->setAsInteger(0);
  D->fields(3)->setAsInteger(1);
}

void TDesignForm::SaveActions() {
  if (FIsEditorExtensii || FTipDoc <= 0 || !TblActions || !TblActions->active()) return;
  // Each row is edited and posted, so all of them carry the present document type. The three bytes
  // EF BB BF are the UTF-8 byte order mark, which can come along with pasted text; it is erased
  // wherever it stands in the text, and the field is rewritten only if one was found.
  for (TblActions->first(); !TblActions->eof(); TblActions->next()) {
    TblActions->edit();
    TblActions->fields(1)->setAsInteger(FTipDoc);
    const std::string trimmed = rtl::trim(TblActions->fields(5)->asString());
    std::string clean = trimmed;
    const std::string bom = "\xEF\xBB\xBF";
    for (auto p = clean.find(bom); p != std::string::npos; p = clean.find(bom)) clean.erase(p, bom.size());
    if (clean != trimmed) TblActions->fields(5)->setAsString(clean);
    TblActions->post();
  }
  // The cached edits must reach the database table before the procedure that processes them is
  // called. Reading the rows again afterwards replaces the local copies, temporary negative keys
  // included, with what the database now holds.
  TblActions->applyUpdates(-1);
  TblActions->commitUpdates();
  g_CurrentConnection->ExecuteDirect("BEGIN <PERFORM> PKG_CFGTABLES.POST_CFGACTIONS(); END;");
  TblActions->close();
  LoadActions();
}

// ---------------------------------------------------------------------------------------------------------------
// Cloning

void TDesignForm::DoPanels(WinControl* Source, WinControl* Target) {
  // Clones one level of the form; ClonePanel and CloneTabs call it again for what lies inside
  // them, so the surface gets the same nesting. A control is looked up in the form's ControlsTbl
  // by object id, and one that is not listed there is left out. The form's title bar and help
  // label are skipped because the surface has its own.
  if (!SourceFrm || !SourceFrm->ControlsTbl) return;
  MemTable& ct = *SourceFrm->ControlsTbl;
  for (Control* C : std::vector<Control*>(Source->controlList())) {
    if (Source == SourceFrm && (C == SourceFrm->TitleBar() || C == SourceFrm->LabelInfo())) continue;
    if (!ct.locate("Control", {Value(static_cast<std::int64_t>(rtl::objectId(C)))})) continue;
    // A standard control the program hid has no place in the design; one the user hid in an earlier design stays
    // on the surface, hidden, so that it can be shown again and its row is saved once more.
    if (ct.fieldByName("Visible").asInteger() + ct.fieldByName("Custom").asInteger() == 0 && !HiddenByDesign(C))
      continue;
    Clone(C, Target);
  }
}

bool TDesignForm::HiddenByDesign(const Control* C) const {
  // Tells a control hidden by an earlier design from one the program hides. The Visible bit in the
  // mask says that a design changed this property, and the stored value true says it was visible
  // before; together they mean the design hid it. The first row with the control's name decides;
  // without rows the answer is false.
  if (!SourceFrm || !SourceFrm->OrigDesignTbl || !SourceFrm->OrigDesignTbl->active()) return false;
  MemTable& orig = *SourceFrm->OrigDesignTbl;
  for (orig.first(); !orig.eof(); orig.next()) {
    if (!rtl::sameText(orig.fields(dcName)->asString(), C->name())) continue;
    // The original row holds the control's values before the design: visible, with the design's Visible bit.
    return orig.fields(dcCustom)->asInteger() == 0 && HasNullBit(orig.fields(dcNULL)->asInteger(), dcVisible) &&
           orig.fields(dcVisible)->asBoolean();
  }
  return false;
}

// The substitute of C, by the first class test it passes: toolbars, panels, grids, radio groups, lookups, buttons,
// labels, edits, memos, check boxes, combos, tab controls (descendants pass their ancestors' tests, so the order
// matters).
Control* TDesignForm::Clone(Control* C, WinControl* Target) {
  // Toolbars are tested by class name, the rest by cast. The result is null for a control that has
  // no substitute, but also for a tab control, whose substitute CloneTabs has by then placed;
  // DoPanels does not use the result.
  if (IsClass(C, "TKalvDBDefNavigatorToolbar") || IsClass(C, "TKalvNetscapeToolbar")) return CloneToolbar(C, Target);
  if (dynamic_cast<TKalvPaintedPanel*>(C)) return ClonePanel(C, Target);
  if (dynamic_cast<TKalvDBGrid*>(C)) return CloneGrid(C, Target);
  if (dynamic_cast<TKalvCustomRadioGroup*>(C)) return CloneRadioGroup(C, Target);
  // Before the buttons: a lookup button is a glass button too.
  if (dynamic_cast<TKalvDBLookup*>(C)) return CloneLookup(C, Target);
  if (dynamic_cast<TKalvNiceButton*>(C)) return CloneNiceButton(C, Target);
  if (dynamic_cast<TKalvButton*>(C)) return CloneButton(C, Target);
  if (dynamic_cast<TKalvActiveLabel*>(C)) return CloneLabel(C, Target);
  if (dynamic_cast<TKalvActiveEdit*>(C) || dynamic_cast<TKalvDBActiveEdit*>(C)) return CloneEdit(C, Target);
  if (dynamic_cast<TKalvActiveMemo*>(C) || dynamic_cast<TKalvDBActiveMemo*>(C)) return CloneMemo(C, Target);
  if (dynamic_cast<TKalvCustomCheckBox*>(C)) return CloneCheckBox(C, Target);
  if (dynamic_cast<TKalvActiveCombo*>(C) || dynamic_cast<TKalvDBActiveCombo*>(C)) return CloneCombo(C, Target);
  if (dynamic_cast<TKalvTabCtrl32*>(C)) CloneTabs(C, Target);
  return nullptr;
}

// Gives a substitute the full handling of a press: popup menu, selection and dropping a new
// object. Substitutes bound with BindClick alone are only selected, and SelectRefusedPress
// recognises them by the missing mouse-down handler.
void TDesignForm::BindMouseDown(Control* X) {
  X->onMouseDown = [this](Component* S, ui::MouseButton B, ui::ShiftState Sh, int Xp, int Yp) {
    MouseDown(S, B, Sh, Xp, Yp);
  };
}

void TDesignForm::BindClick(Control* X) {
  X->onClick = [this](Component* S) { SelectObject(S); };
}

// Shared by real panels and toolbars. A toolbar need not be a ui::Panel, hence the test before
// bevels and borders are copied; without one the defaults of the new panel stay.
TKalvPaintedPanel* TDesignForm::NewPanelClone(Control* C, WinControl* Target, int Kind) {
  auto* src = dynamic_cast<ui::Panel*>(C);
  auto* p = new TKalvPaintedPanel(this);
  CopyCommon(C, p, Target, Kind);
  BindMouseDown(p);
  p->setParentBackground(false);
  p->setCtl3D(false);
  if (src) {
    p->setBevelInner(src->bevelInner());
    p->setBevelOuter(src->bevelOuter());
    p->setBorderStyle(src->borderStyle());
    p->setBorderWidth(src->borderWidth());
  }
  p->setCaption(C->caption());
  CopyLook(C, p);
  p->setHint(C->hint());
  return p;
}

// Toolbars: a framed panel standing for the whole bar, not walked.
Control* TDesignForm::CloneToolbar(Control* C, WinControl* Target) {
  // The buttons of the bar get no substitutes. Original keeps the link to the real bar, and for
  // the navigator the Navigator field does too: doShow reads the document type through it, and
  // RunFormDesigner finds the cancel button in it.
  const bool nav = IsClass(C, "TKalvDBDefNavigatorToolbar");
  TKalvPaintedPanel* p = NewPanelClone(C, Target, nav ? dkDBDefNavigatorToolbar : dkCollapsibleBar);
  if (nav) Navigator = C;
  p->setBorderStyle(ui::bsSingle);
  if (!nav) p->setAlignWithMargins(true);
  p->setCaption(nav ? "Navigator" : C->name());
  p->Original = C;
  p->CustomAdded = false;
  p->VisibleInForm = true;
  p->setVisible(C->visible());
  return p;
}

Control* TDesignForm::ClonePanel(Control* C, WinControl* Target) {
  // The panel is made and placed first, then its children are cloned into it, so their positions,
  // which are relative to the panel, hold without conversion.
  TKalvPaintedPanel* p = NewPanelClone(C, Target, dkPaintedPanel);
  p->setHelpKeyword(C->helpKeyword());
  DoPanels(static_cast<WinControl*>(C), p);
  return p;
}

Control* TDesignForm::CloneGrid(Control* C, WinControl* Target) {
  auto* g = static_cast<TKalvDBGrid*>(C);
  auto* n = new TKalvDBGrid(this);
  CopyCommon(C, n, Target, dkDBGrid);
  BindMouseDown(n);
  n->setCtl3D(false);
  n->setBorderStyle(g->borderStyle());
  CopyLook(C, n);
  n->titleFont().assign(g->titleFont());
  // The substitute is bound to the original's data source and so shows the same data; being
  // read-only with row selection, it does not let cells be edited on the surface.
  n->setDataSource(g->dataSource());
  n->setReadOnly(true);
  n->setDBOptions(ui::dgTitles | ui::dgIndicator | ui::dgColLines | ui::dgRowLines | ui::dgRowSelect);
  n->setHint(IdentityHint(C));
  return n;
}

// Selected by its click: its buttons are disabled, so the click never changes the item.
Control* TDesignForm::CloneRadioGroup(Control* C, WinControl* Target) {
  auto* r = static_cast<TKalvCustomRadioGroup*>(C);
  auto* dbr = dynamic_cast<TKalvDBActiveRadioGroup*>(C);
  TKalvCustomRadioGroup* n = dbr ? static_cast<TKalvCustomRadioGroup*>(new TKalvDBActiveRadioGroup(this))
                                 : new TKalvRadioGroup(this);
  CopyCommon(C, n, Target, dbr ? dkDBActiveRadioGroup : dkRadioGroup);
  BindClick(n);
  n->CustomAdded = false;
  CopyLook(C, n);
  n->SetIsBold(r->IsBold());
  n->SetColumns(r->Columns());
  n->SetItems(r->Items());
  if (dbr) {
    auto* d = static_cast<TKalvDBActiveRadioGroup*>(n);
    d->SetDataSource(dbr->DataSource());
    d->SetDataField(dbr->DataField());
    d->SetValues(dbr->Values());
  }
  // Comes after SetItems so that it reaches the buttons made for those items. A press on a
  // disabled button is refused by the system, and SelectRefusedPress turns it into a selection of
  // the whole group.
  for (TKalvGroupButton* b : n->Buttons()) b->setEnabled(false);
  n->setHint(IdentityHint(C));
  n->setVisible(C->visible());
  return n;
}

Control* TDesignForm::CloneLookup(Control* C, WinControl* Target) {
  auto* l = static_cast<TKalvDBLookup*>(C);
  auto* n = new TKalvDBLookup(this);
  CopyCommon(C, n, Target, dkDBLookup);
  BindMouseDown(n);
  n->SetCaption(l->Caption());
  n->SetLookupShowOptions(l->LookupShowOptions());
  n->SetSeparator(l->Separator());
  n->SetText(l->Text());
  n->SetTextToRightWidth(l->TextToRightWidth());
  n->setHint(IdentityHint(C));
  n->CustomAdded = false;
  n->SetDataSource(l->DataSource());
  n->SetDataField(l->DataField());
  n->SetLookupSource(l->LookupSource());
  n->SetLookupField(l->LookupField());
  n->SetLookupDisplay(l->LookupDisplay());
  n->ImageIndex = l->ImageIndex;
  return n;
}

// Nice, touch, glass and data-aware glass buttons: the button steps, then the touch-button steps where both sides
// are touch buttons.
Control* TDesignForm::CloneNiceButton(Control* C, WinControl* Target) {
  // The most specific class is tried first; a data-aware glass button would otherwise end as a
  // plain one and lose its source. The kind chosen here becomes the tag, and so decides later
  // which properties BooleanSelected will set on the button.
  auto* b = static_cast<TKalvNiceButton*>(C);
  int kind = dkNiceButton;
  TKalvNiceButton* n = nullptr;
  if (auto* dg = dynamic_cast<TKalvDBGlassButton*>(C)) {
    auto* g = new TKalvDBGlassButton(this);
    g->SetDataSource(dg->DataSource());
    g->SetInvertDSState(dg->InvertDSState());
    n = g, kind = dkDBGlassButton;
  } else if (dynamic_cast<TKalvGlassButton*>(C)) {
    n = new TKalvGlassButton(this), kind = dkGlassButton;
  } else if (auto* t = dynamic_cast<TKalvTouchButton*>(C)) {
    // The layout button grids put on forms is no part of the design.
    if (t->Caption() == "Configurare grila" && t->Kind() == 63 && !t->tabStop()) return nullptr;
    n = new TKalvTouchButton(this), kind = dkTouchButton;
  } else {
    n = new TKalvNiceButton(this);
  }
  CopyCommon(C, n, Target, kind);
  BindMouseDown(n);
  n->SetCaption(b->Caption());
  n->setFont(b->font());
  n->setHint(IdentityHint(C));
  n->SetIsBold(b->IsBold());
  n->SetCaptionVisible(b->CaptionVisible());
  n->SetKind(b->Kind());
  // A button with a modal result closes the modal form it stands on. The surface is shown modally,
  // so a substitute of an OK or Cancel button must not carry the original's result.
  n->SetModalResult(ui::mrNone);
  auto* st = dynamic_cast<TKalvTouchButton*>(C);
  if (auto* nt = dynamic_cast<TKalvTouchButton*>(n); nt && st) {
    nt->SetMargin(st->Margin());
    nt->SetSpacing(st->Spacing());
    nt->SetButtonLayout(st->ButtonLayout());
    nt->SetUseBorderColor(st->UseBorderColor());
    nt->SetUsedBorderColor(st->UsedBorderColor());
    nt->SetTipBulina(st->TipBulina());
    nt->SetCaptionOver(st->CaptionOver());
    nt->SetCentered(st->Centered());
    nt->ImageIndex = st->ImageIndex;
    nt->Glyph_Pict().assign(st->Glyph_Pict());
  }
  // A glass button needs the colour behind it. On a panel or form that is the target's own; on
  // another container, such as a tab page, the colour of the surface is used.
  if (auto* g = dynamic_cast<TKalvGlassButton*>(n)) {
    const bool plate = dynamic_cast<ui::Panel*>(Target) || dynamic_cast<ui::Form*>(Target);
    g->BackColor = plate ? Target->color() : color();
  }
  return n;
}

Control* TDesignForm::CloneButton(Control* C, WinControl* Target) {
  auto* b = static_cast<TKalvButton*>(C);
  auto* n = new TKalvButton(this);
  CopyCommon(C, n, Target, dkButton);
  BindMouseDown(n);
  n->setCaption(b->caption());
  n->setFont(b->font());
  n->setHint(IdentityHint(C));
  n->SetIsBold(b->IsBold());
  n->SetMargin(b->Margin());
  n->SetSpacing(b->Spacing());
  n->SetButtonLayout(b->ButtonLayout());
  n->SetCaptionVisible(b->CaptionVisible());
  return n;
}

// A label stands as a read-only memo that looks like one.
Control* TDesignForm::CloneLabel(Control* C, WinControl* Target) {
  // The tag says label while the object is a TKalvActiveMemo. Code that branches on the kind
  // therefore has to cast to the memo class, as SwitchSelected does for kind 2 and AddFieldControl
  // does when it sets the caption.
  auto* l = static_cast<TKalvActiveLabel*>(C);
  auto* n = new TKalvActiveMemo(this);
  CopyCommon(C, n, Target, dkActiveLabel);
  BindMouseDown(n);
  n->setAlignWithMargins(C->alignWithMargins());
  n->SetCaption(l->caption());
  n->SetLabelLook();
  n->setParentColor(true);
  // A label shows its own colour or, transparent or in its parent's colour, the colour behind it: so does its
  // stand-in.
  n->setColor(l->transparent() || l->parentColor() ? Target->color() : C->color());
  n->setFont(C->font());
  n->SetIsBold(l->IsBold());
  n->setHint(C->hint());
  n->CustomAdded = false;
  return n;
}

void TDesignForm::EditSteps(Control* C, Control* N, WinControl* Target, int Kind) {
  CopyCommon(C, N, Target, Kind);
  BindMouseDown(N);
  CopyLook(C, N);
  N->setHint(IdentityHint(C));
}

Control* TDesignForm::CloneEdit(Control* C, WinControl* Target) {
  // Clone has already made sure that C is one of the two edit classes, which makes the static cast
  // further down valid. The plain edit copies the text; the data-aware one copies source and field
  // and gets its text from there.
  if (auto* e = dynamic_cast<TKalvActiveEdit*>(C)) {
    auto* n = new TKalvActiveEdit(this);
    EditSteps(C, n, Target, dkActiveEdit);
    n->setText(e->text());
    n->setBorderStyle(e->borderStyle());
    n->SetIsBold(e->IsBold());
    return n;
  }
  auto* e = static_cast<TKalvDBActiveEdit*>(C);
  auto* n = new TKalvDBActiveEdit(this);
  EditSteps(C, n, Target, dkDBActiveEdit);
  n->setBorderStyle(e->borderStyle());
  n->SetIsBold(e->IsBold());
  n->setDataSource(e->dataSource());
  n->setDataField(e->dataField());
  return n;
}

Control* TDesignForm::CloneMemo(Control* C, WinControl* Target) {
  if (auto* m = dynamic_cast<TKalvActiveMemo*>(C)) {
    auto* n = new TKalvActiveMemo(this);
    EditSteps(C, n, Target, dkActiveMemo);
    n->SetIsBold(m->IsBold());
    return n;
  }
  auto* m = static_cast<TKalvDBActiveMemo*>(C);
  auto* n = new TKalvDBActiveMemo(this);
  EditSteps(C, n, Target, dkDBActiveMemo);
  n->SetIsBold(m->IsBold());
  n->setDataSource(m->dataSource());
  n->setDataField(m->dataField());
  return n;
}

Control* TDesignForm::CloneCheckBox(Control* C, WinControl* Target) {
  auto* k = static_cast<TKalvCustomCheckBox*>(C);
  auto* dbk = dynamic_cast<TKalvDBActiveCheckBox*>(C);
  TKalvCustomCheckBox* n = dbk ? static_cast<TKalvCustomCheckBox*>(new TKalvDBActiveCheckBox(this))
                               : new TKalvActiveCheckBox(this);
  EditSteps(C, n, Target, dbk ? dkDBActiveCheckBox : dkActiveCheckBox);
  n->setCaption(k->caption());
  n->SetIsBold(k->IsBold());
  if (dbk) {
    static_cast<TKalvDBActiveCheckBox*>(n)->SetDataSource(dbk->DataSource());
    static_cast<TKalvDBActiveCheckBox*>(n)->SetDataField(dbk->DataField());
  }
  return n;
}

// Combos never open their list on the surface; a plain one is selected by its click alone.
Control* TDesignForm::CloneCombo(Control* C, WinControl* Target) {
  if (auto* k = dynamic_cast<TKalvActiveCombo*>(C)) {
    auto* n = new TKalvActiveCombo(this);
    CopyCommon(C, n, Target, dkActiveCombo);
    BindClick(n);
    n->SkipDrop = true;
    CopyLook(C, n);
    n->setHint(IdentityHint(C));
    n->SetIsBold(k->IsBold());
    // A combo of this style has no edit part, so nothing can be typed into it on the surface.
    n->setStyle(ui::csDropDownList);
    n->items().assign(&k->items());
    return n;
  }
  auto* k = static_cast<TKalvDBActiveCombo*>(C);
  auto* n = new TKalvDBActiveCombo(this);
  CopyCommon(C, n, Target, dkDBActiveCombo);
  BindClick(n);
  BindMouseDown(n);
  n->SkipDrop = true;
  CopyLook(C, n);
  n->setHint(IdentityHint(C));
  n->SetIsBold(k->IsBold());
  n->setStyle(ui::csDropDownList);
  n->setDataSource(k->dataSource());
  n->setDataField(k->dataField());
  n->SetTranslateValue(k->TranslateValue());
  return n;
}

void TDesignForm::CloneTabs(Control* C, WinControl* Target) {
  auto* src = static_cast<TKalvTabCtrl32*>(C);
  auto* t = new TKalvTabCtrl32(this);
  CopyCommon(C, t, Target, dkTabCtrl32);
  // A click first changes the page, then selects.
  t->onMouseUp = [this](Component* S, ui::MouseButton B, ui::ShiftState Sh, int X, int Y) { MouseDown(S, B, Sh, X, Y); };
  t->setAlignWithMargins(C->alignWithMargins());
  t->SetMiddleColor(src->MiddleColor());
  t->SetMisterColor(src->MisterColor());
  t->setHint(IdentityHint(C));
  t->CustomAdded = false;
  t->setFont(C->font());
  t->SetTitleFont(src->TitleFont());
  // Only pages with a visible tab are cloned, so a page's index here can differ from its index in
  // the original; names are what links the two. The children of each page are cloned into its
  // sheet. If that fails, the unfinished sheet is deleted before the exception goes on.
  for (int i = 0; i < src->pageCount(); ++i) {
    ui::TabSheet* page = src->pages(i);
    if (!page->tabVisible()) continue;
    auto* sheet = new TKalvTabSheet(this);
    try {
      sheet->setPageControl(t);
      sheet->setParent(t);
      sheet->onMouseDown = [this](Component* S, ui::MouseButton B, ui::ShiftState Sh, int X, int Y) {
        MouseDown(S, B, Sh, X, Y);
      };
      sheet->setName(page->name());
      sheet->setCaption(page->caption());
      sheet->setHelpKeyword(page->helpKeyword());
      sheet->setTag(dkTabSheet);
      DoPanels(page, sheet);
    } catch (...) {
      delete sheet;
      throw;
    }
  }
  if (t->pageCount() > 0) t->setActivePageIndex(0);
}

// ---------------------------------------------------------------------------------------------------------------
// The design table of the surface

void TDesignForm::BuildDesignTable(bool WithOriginal) {
  // Fills the starting table when WithOriginal is true, else the table of a save. Both runs use
  // the same tool and the same walk, so their rows can be compared column by column. The form's
  // own row comes first, then the controls. The save table must have been emptied by the caller,
  // or old rows would stand beside the new ones.
  MemTable* dest = WithOriginal ? OrigDesignTbl.get() : DesignTbl.get();
  TDesignTool tool(this, ControlsTbl.get(), WithOriginal && SourceFrm ? SourceFrm->OrigDesignTbl.get() : nullptr, dest,
                   false);
  tool.ParentTree = FormTreePath;
  tool.InitTKalvForm(this);
  WalkForTable(tool, this, FormTreePath);
  if (WithOriginal) CompleteOriginals();
}

// Records the substitutes depth first, each with a path made of child positions. The third child
// of the root gets the root path plus ".02", and the first child inside it the same plus ".02.00";
// pages of a tab control count in the same way. Skipped controls still use up their position, so
// gaps in the numbers are normal. ParentTree must be set before each Apply, as a recursion leaves
// a deeper path in it.
void TDesignForm::WalkForTable(TDesignTool& Tool, WinControl* Container, const std::string& Path) {
  const std::vector<Control*> kids = Container->controlList();
  for (int i = 0; i < static_cast<int>(kids.size()); ++i) {
    Control* C = kids[static_cast<size_t>(i)];
    if (Container == this && (C == TitleBar() || C == LabelInfo())) continue;
    if (C->tag() == MarkPanelTag) continue;
    const std::string path = Path + "." + PadTwo(i);
    Tool.ParentTree = path;
    const int kind = static_cast<int>(C->tag());
    if (kind == dkPaintedPanel) {
      Tool.Apply(kind, C);
      WalkForTable(Tool, static_cast<WinControl*>(C), path);
    } else if (kind >= 2 && kind <= 21) {
      Tool.Apply(kind, C);
    } else if (kind == dkTabCtrl32) {
      Tool.Apply(kind, C);
      auto* t = static_cast<ui::PageControl*>(C);
      for (int j = 0; j < t->pageCount(); ++j) {
        const std::string pp = path + "." + PadTwo(j);
        Tool.ParentTree = pp;
        Tool.Apply(dkTabSheet, t->pages(j));
        WalkForTable(Tool, t->pages(j), pp);
      }
    } else if (kind == dkDBDefNavigatorToolbar || kind == dkDBGrid) {
      Tool.Apply(kind, C);
    }
  }
}

// The starting walk sees controls as an earlier design left them, so the marked columns get back
// their values from before any design, with the mask. Say Left was 10 and an earlier design made
// it 50: the walk reads 50, and this puts 10 back. A later save then compares 50 with 10 and keeps
// the row. For added controls only the Custom flag is copied, since they have no state before the
// design.
void TDesignForm::CompleteOriginals() {
  if (!SourceFrm || !SourceFrm->OrigDesignTbl || !SourceFrm->OrigDesignTbl->active()) return;
  MemTable& src = *SourceFrm->OrigDesignTbl;
  MemTable& dst = *OrigDesignTbl;
  for (src.first(); !src.eof(); src.next()) {
    bool found = false;
    for (dst.first(); !dst.eof(); dst.next())
      if (rtl::sameText(dst.fields(dcName)->asString(), src.fields(dcName)->asString()) &&
          dst.fields(dcTip)->asInteger() == src.fields(dcTip)->asInteger()) {
        found = true;
        break;
      }
    if (!found) continue;
    dst.edit();
    dst.fields(dcCustom)->setValue(src.fields(dcCustom)->value());
    if (src.fields(dcCustom)->asInteger() == 0) {
      const auto mask = static_cast<std::int32_t>(src.fields(dcNULL)->asInteger());
      dst.fields(dcNULL)->setValue(src.fields(dcNULL)->value());
      for (int j = FirstDesignValue; j <= LastDesignValue; ++j)
        if (HasNullBit(mask, j)) dst.fields(j)->setValue(src.fields(j)->value());
    }
    dst.post();
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Saving

bool TDesignForm::BSaveClick(Component*) {
  // Builds the table of the surface anew, saves the actions, reduces the table to changes and
  // writes the files, in that order; WriteDesignFiles relies on the reduced table. Rows without a
  // starting partner are reported but do not stop the save. An exception becomes a message,
  // LastSaveError and the result false.
  LastSaveError.clear();
  try {
    while (DesignTbl->recordCount() > 0) {
      DesignTbl->last();
      DesignTbl->remove();
    }
    BuildDesignTable(false);
    SaveActions();
    std::vector<std::string> missing;
    KeepChangedDesignRows(*DesignTbl, *OrigDesignTbl, missing);
    for (const std::string& n : missing)
      ShowKalvMessage("[" + n + "]##Original record not found!", "", ::mtError, mbOKOnly, ::mbOK);
    WriteDesignFiles();
    return true;
  } catch (const std::exception& e) {
    LastSaveError = e.what();
    ShowKalvMessage(std::string("Designul nu a fost salvat; a ramas cel vechi.##") + e.what(), "", ::mtError,
                    mbOKOnly, ::mbOK);
    return false;
  }
}

void TDesignForm::WriteDesignFiles() {
  if (!SourceFrm || SourceFrm->DesignTblNameAll.empty())
    throw std::runtime_error("The form has no design file name.");
  // The company's short name is part of a file name: one that would lead out of the settings folder is refused
  // as the first show refused to read it.
  if (!IsSafeNamePart(SourceFrm->DesignCompany))
    throw std::runtime_error("Numele scurt al firmei \"" + SourceFrm->DesignCompany +
                             "\" nu poate face parte din numele unui fisier de design.");
  MemTable company;
  MakeTblDesign(company);
  while (DesignTblAll->recordCount() > 0) {
    DesignTblAll->last();
    DesignTblAll->remove();
  }
  // Splits the rows between two files: added controls go to the company's file, changes to
  // standard controls to the _All file. For the extensions editor all rows go to the company file.
  // Columns are copied by position, which works because MakeTblDesign gives these tables the same
  // layout.
  for (DesignTbl->first(); !DesignTbl->eof(); DesignTbl->next()) {
    MemTable& to = (FIsEditorExtensii || DesignTbl->fields(dcCustom)->asInteger() != 0) ? company : *DesignTblAll;
    to.append();
    for (int j = 0; j < DesignFieldCount; ++j) to.fields(j)->setValue(DesignTbl->fields(j)->value());
    to.post();
  }
  // Both tables are checked and written beside the old files before either is replaced: a failure leaves the old
  // design whole.
  std::string control, column;
  if (FindDesignValueTooLong(company, control, column) || FindDesignValueTooLong(*DesignTblAll, control, column))
    throw EDesignValue(control, column);
  // writeCompany looks at all design rows, not just the company's. A design that only changes
  // standard controls therefore still writes a company file, one without rows; the file is removed
  // only when there is no design row at all.
  const std::string allPath = SourceFrm->DesignTblNameAll, companyPath = SourceFrm->DesignTblName;
  const bool writeCompany = DesignTbl->recordCount() > 0 && !companyPath.empty();
  // Each file is written to a temporary of its own beside it and renamed over the old one, so another program
  // saving the same form at the same time never takes this one's file away. The _All file goes first; when the
  // company file then cannot be placed, the old _All file comes back, and the design stays as it was.
  rtl::Bytes oldAll;
  // The old _All file is read into memory only if a second write follows, as only that can fail
  // after the first has succeeded. If there was no such file before, undoing means deleting the
  // new one.
  const bool hadAll = writeCompany && rtl::fileExists(allPath);
  if (hadAll) oldAll = rtl::readAllBytes(allPath);
  SaveDesignTableFile(*DesignTblAll, allPath);
  if (writeCompany) {
    try {
      SaveDesignTableFile(company, companyPath);
    } catch (...) {
      try {
        if (hadAll) rtl::writeAtomically(allPath, oldAll);
        else rtl::deleteFile(allPath);
      } catch (...) {
        // The save is reported as failed either way.
      }
      throw;
    }
  }
  // Without design rows the company file goes, last.
  if (!writeCompany && !companyPath.empty() && rtl::fileExists(companyPath) && !rtl::deleteFile(companyPath) &&
      rtl::fileExists(companyPath))
    throw std::runtime_error("Cannot remove " + companyPath);
}

void TDesignForm::SaveDesign() {
  // BSaveClick has already told the user what went wrong, so the exception carries no text; it
  // only stops the caller.
  if (!BSaveClick(nullptr)) throw rtl::EAbort("");
}

// ---------------------------------------------------------------------------------------------------------------
// Property handlers

void TDesignForm::AlignSelected(Control* C) {
  // The property handlers receive the new value in the control's help context, which the caller
  // fills beforehand, and use the tag to decide whether the property applies to that kind of
  // control. Other kinds are ignored without a message.
  const int k = static_cast<int>(C->tag());
  if ((k >= 1 && k <= 10) || (k >= 14 && k <= 24) || k == 26) C->setAlign(static_cast<ui::Align>(C->helpContext()));
}

void TDesignForm::ColorSelected(Control* C) {
  const int k = static_cast<int>(C->tag());
  const auto v = static_cast<rtl::Color>(C->helpContext());
  // These kinds take the colour as their own background, and the parent-colour flag is cleared so
  // that the parent's colour does not replace it. Plain buttons and tab controls go through a
  // colour property of their class instead.
  if (k == 1 || k == 2 || k == 4 || k == 5 || (k >= 14 && k <= 21) || k == 23 || k == 24) {
    C->setColor(v);
    C->setParentColor(false);
  } else if (k == dkButton) {
    if (auto* b = dynamic_cast<TKalvButton*>(C)) b->SetColor(v);
  } else if (k == dkTabCtrl32) {
    if (auto* t = dynamic_cast<TKalvTabCtrl32*>(C)) t->SetMiddleColor(v);
  }
}

// The help context holds a column number whose sign is the new state: +dcCentered switches
// centring on, -dcCentered switches it off. The absolute value selects the property, and the kind
// decides whether it applies.
void TDesignForm::BooleanSelected(Control* C) {
  const int value = C->helpContext();
  const bool on = value > 0;
  const int k = static_cast<int>(C->tag());
  const bool buttonKind = k == 6 || k == 7 || k == 10 || k == 11;
  switch (std::abs(value)) {
    case dcCaptionVisible:
      if (buttonKind)
        if (auto* b = dynamic_cast<TKalvNiceButton*>(C)) b->SetCaptionVisible(on);
      break;
    case dcCentered:
      if (buttonKind)
        if (auto* b = dynamic_cast<TKalvTouchButton*>(C)) b->SetCentered(on);
      break;
    case dcParentColor:
      if (k == 1 || k == 2 || k == 4 || k == 5 || (k >= 14 && k <= 21) || k == 23 || k == 24) C->setParentColor(on);
      break;
    case dcVisible:
      // The control is not hidden directly here: the inspector is told, and the wish is noted as 1
      // or 0 in the Visible column of ControlsTbl. The row is found by control name, which is why
      // NameDropped must keep that column up to date.
      if (Inspector) Inspector->ResolveInvisible(C, on);
      if (ControlsTbl && ControlsTbl->locate("ControlName", {Value(C->name())}, pf::db::loCaseInsensitive)) {
        ControlsTbl->edit();
        ControlsTbl->fieldByName("Visible").setAsInteger(on ? 1 : 0);
        ControlsTbl->post();
      }
      break;
    case dcInvertDSState:
      if (k == 10)
        if (auto* b = dynamic_cast<TKalvDBGlassButton*>(C)) b->SetInvertDSState(on);
      if (k == 11)
        if (auto* b = dynamic_cast<TKalvDBTouchButton*>(C)) b->SetInvertDSState(on);
      break;
    default:
      break;
  }
}

// Taking the selection off and setting it again has the marks made anew for the control's present
// state.
void TDesignForm::RedrawSelected(Control* C) {
  SwitchSelected(0, C);
  SwitchSelected(1, C);
}

void TDesignForm::ForgetButton(Control* B) {
  if (!Botoane) return;
  for (int i = 0; i < Botoane->Count(); ++i)
    if (Botoane->GetButton(i) == B) {
      // Deleting shifts the later entries down, so the loop ends right here instead of going on
      // with a stale index.
      Botoane->Delete(i);
      return;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Selection

bool TDesignForm::SwitchSelected(int How, Control* C) {
  // Sets or clears the selection marks by kind. The cast after each case means that a tag that
  // does not fit the object changes nothing. The result says only that the control has a kind, not
  // that its state has changed.
  if (!C) return false;
  const bool on = How != 0;
  switch (static_cast<int>(C->tag())) {
    case 1: case 23: case 26:
      if (auto* p = dynamic_cast<TKalvPaintedPanel*>(C)) p->SetSelectat(on);
      break;
    case 2: case 20:
      if (auto* m = dynamic_cast<TKalvActiveMemo*>(C)) m->SetSelectat(on);
      break;
    case 3: case 6: case 7: case 8: case 10:
      if (auto* b = dynamic_cast<TKalvNiceButton*>(C)) b->SetSelectat(on);
      break;
    case 4:
      if (auto* e = dynamic_cast<TKalvActiveEdit*>(C)) e->SetSelectat(on);
      break;
    case 5:
      if (auto* e = dynamic_cast<TKalvDBActiveEdit*>(C)) e->SetSelectat(on);
      break;
    case 9:
      if (auto* b = dynamic_cast<TKalvButton*>(C)) b->SetSelectat(on);
      break;
    case 14: case 15:
      if (auto* r = dynamic_cast<TKalvCustomRadioGroup*>(C)) r->SetSelectat(on);
      break;
    case 16: case 17:
      if (auto* k = dynamic_cast<TKalvCustomCheckBox*>(C)) k->SetSelectat(on);
      break;
    case 18:
      if (auto* k = dynamic_cast<TKalvActiveCombo*>(C)) k->SetSelectat(on);
      break;
    case 19:
      if (auto* k = dynamic_cast<TKalvDBActiveCombo*>(C)) k->SetSelectat(on);
      break;
    case 21:
      if (auto* m = dynamic_cast<TKalvDBActiveMemo*>(C)) m->SetSelectat(on);
      break;
    case 22:
      if (auto* t = dynamic_cast<TKalvTabCtrl32*>(C)) t->SetSelectat(on);
      break;
    case 24:
      if (auto* g = dynamic_cast<TKalvDBCustomGrid*>(C)) g->SetSelectat(on);
      break;
    default:
      break;
  }
  return C->tag() != 0;
}

bool TDesignForm::IsSelected(Control* C) {
  if (auto* p = dynamic_cast<TKalvPaintedPanel*>(C)) return p->Selectat();
  if (auto* d = dynamic_cast<TKalvDesignMarks*>(C)) return d->Selectat();
  if (auto* d = dynamic_cast<TKalvDBDesignable*>(C)) return d->Selectat();
  if (auto* t = dynamic_cast<TKalvTabCtrl32*>(C)) return t->Selectat();
  if (auto* g = dynamic_cast<TKalvDBCustomGrid*>(C)) return g->Selectat();
  return false;
}

void TDesignForm::SetInvisibleMark(Control* C, bool Mark) {
  if (auto* p = dynamic_cast<TKalvPaintedPanel*>(C)) p->SetInvisible(Mark);
  else if (auto* e = dynamic_cast<TKalvDBActiveEdit*>(C)) e->SetInvisible(Mark);
  else if (auto* m = dynamic_cast<TKalvDBActiveMemo*>(C)) m->SetInvisible(Mark);
  else if (auto* k = dynamic_cast<TKalvDBActiveCombo*>(C)) k->SetInvisible(Mark);
  else if (auto* t = dynamic_cast<TKalvTabCtrl32*>(C)) t->SetInvisible(Mark);
  else if (auto* g = dynamic_cast<TKalvDBCustomGrid*>(C)) g->SetInvisible(Mark);
  else if (auto* e2 = dynamic_cast<TKalvActiveEdit*>(C)) e2->SetInvisible(Mark);
  else if (auto* m2 = dynamic_cast<TKalvActiveMemo*>(C)) m2->SetInvisible(Mark);
  else if (auto* k2 = dynamic_cast<TKalvActiveCombo*>(C)) k2->SetInvisible(Mark);
  else if (auto* c = dynamic_cast<TKalvCustomCheckBox*>(C)) c->SetInvisible(Mark);
  else if (auto* r = dynamic_cast<TKalvCustomRadioGroup*>(C)) r->SetInvisible(Mark);
  else if (auto* b = dynamic_cast<TKalvNiceButton*>(C)) b->SetInvisible(Mark);
  else if (auto* b2 = dynamic_cast<TKalvButton*>(C)) b2->SetInvisible(Mark);
}

// A rubber band can belong to the surface or to a panel, so both are dropped. The pointers must
// become null with the delete, because the surface's wndProc uses FResizeCursor as the sign that a
// drag is going on.
void TDesignForm::DiscardRubberBand(Control* C) {
  delete FResizeCursor;
  FResizeCursor = nullptr;
  if (auto* p = dynamic_cast<TKalvPaintedPanel*>(C)) {
    delete p->FResizeCursor;
    p->FResizeCursor = nullptr;
  }
}

// Entry for presses on the surface and on substitutes. A right press only opens the menu. Ctrl or
// Shift first switches to multiple selection; then a band may start, the object is selected, and
// last a waiting new object is dropped at the pressed point.
void TDesignForm::MouseDown(Component* Sender, ui::MouseButton Button, ui::ShiftState Shift, int X, int Y) {
  auto* S = dynamic_cast<Control*>(Sender);
  if (!S) return;
  if (Button == ui::mbRight) {
    const rtl::Point p = S->clientToScreen({X, Y});
    PopupMenu1->popup(p.x, p.y);
    return;
  }
  if ((Shift & (ui::ssCtrl | ui::ssShift)) && Inspector) Inspector->SwitchToMultiSelect();
  // Ctrl with the left button on the empty surface starts a band, except for the second press of a
  // double click, which wndProc has marked in FDblClick. The old band is deleted first, so no more
  // than one exists. The mode is tested after the switch above, which lets Ctrl start a band from
  // single selection as well.
  if (S == this && !FDblClick && Button == ui::mbLeft && (Shift & ui::ssCtrl)) {
    delete FResizeCursor;
    FResizeCursor = (g_DesignMode && !g_SingleSelect) ? new TKalvResizePanels(this, X, Y) : nullptr;
  }
  FDblClick = false;
  // A tab control that is already selected keeps its selection when it is pressed again; in
  // multiple mode SelectObject would otherwise toggle it off whenever the user changes the page.
  if (auto* t = dynamic_cast<TKalvTabCtrl32*>(S); t && t->Selectat()) return;
  // A press on a page counts as a press on its tab control, which is what gets selected. X and Y
  // stay relative to the page; that fits, because DropOne sends a new object from the tab control
  // on to its active page.
  if (auto* sheet = dynamic_cast<ui::TabSheet*>(S)) {
    if (auto* t = dynamic_cast<TKalvTabCtrl32*>(sheet->pageControl())) {
      if (t->Selectat()) return;
      S = t;
    }
  }
  SelectObject(S);
  if (g_NextObjectKind > 0) DropNewObject(this, S, X, Y);
}

void TDesignForm::SelectRefusedPress() {
  // Only the substitute's own disabled parts: while a dialog holds the surface, nothing is selected.
  if (inputBlocked()) return;
  // Goes down from the surface to the deepest child under the cursor, disabled ones included,
  // turning the point into each child's coordinates: (120, 80) over a child at (100, 50) becomes
  // (20, 30). From there it climbs to the first control that is a substitute, and selects it only
  // if it has a click handler and no mouse-down handler.
  Control* c = this;
  rtl::Point p = screenToClient(ui::cursorPos());
  for (;;) {
    auto* w = dynamic_cast<WinControl*>(c);
    Control* child = w ? w->controlAtPos(p, true, true) : nullptr;
    if (!child) break;
    p = {p.x - child->left(), p.y - child->top()};
    c = child;
  }
  for (; c && c != this; c = c->parent())
    if (c->owner() == this && c->tag() > 0 && c->tag() != MarkPanelTag) {
      if (!c->onMouseDown && c->onClick) SelectObject(c);
      return;
    }
}

// sel refers to the inspector's own list, so changes here are changes there. Single selection
// moves the marks from the current control to the new one. Multiple selection adds to the list or
// removes from it, within one container. Without an inspector there is no selection at all.
void TDesignForm::SelectObject(Component* Sender) {
  auto* S = dynamic_cast<Control*>(Sender);
  if (!S || !Inspector) return;
  auto& sel = Inspector->SelectedList();
  auto select = [&](Control* C) {
    Inspector->InspectObj(C);
    SwitchSelected(1, Inspector->CurrentControl());
  };
  auto clearAll = [&] {
    for (Control* c : sel) SwitchSelected(0, c);
    sel.clear();
  };
  Control* cur = Inspector->CurrentControl();
  if (S == this) {
    if (g_SingleSelect) {
      if (cur) SwitchSelected(0, cur);
    } else {
      clearAll();
      sel.push_back(this);
    }
    select(this);
    return;
  }
  // Tag 0 marks a control that is no substitute; it has no kind and hence nothing to inspect.
  if (S->tag() == 0 || !S->parent()) return;
  if (g_SingleSelect) {
    if (S == cur) return;
    if (cur) SwitchSelected(0, cur);
    select(S);
    return;
  }
  // The test for a missing parent also covers the surface being current: the first control clicked
  // after it starts a new list, and the surface itself drops out of the selection.
  if (!cur || !cur->parent() || cur->parent() != S->parent()) {
    // A multiple selection never spans two containers.
    clearAll();
    sel.push_back(S);
    select(S);
    return;
  }
  auto it = std::find(sel.begin(), sel.end(), S);
  // A click on a selected object takes it out again. The inspector then shows the first one left;
  // if none is left, the container is selected, so a click does not end with an empty list.
  if (it != sel.end()) {
    SwitchSelected(0, S);
    sel.erase(it);
    if (!sel.empty()) {
      Inspector->InspectObj(sel.front());
    } else {
      sel.push_back(S->parent());
      select(S->parent());
    }
    return;
  }
  sel.push_back(S);
  select(S);
}

// Replaces the selection by the controls of one container that the rectangle meets; nested
// controls are not looked at. The old marks go first, even if nothing is found. Each hit is
// inspected in turn, so the last one stays the current control.
void TDesignForm::SelectItems(WinControl* Container, int X, int Y, int W, int H, bool ShowCount) {
  if (!Container || !Inspector) return;
  auto& sel = Inspector->SelectedList();
  for (Control* c : sel) SwitchSelected(0, c);
  sel.clear();
  // A band dragged leftwards or upwards has a negative size. X 100 with W -30 becomes X 70 with W
  // 30, so the rectangle below has its left edge before its right one.
  if (W < 0) {
    X -= -W;
    W = -W;
  }
  if (H < 0) {
    Y -= -H;
    H = -H;
  }
  const rtl::Rect band(X, Y, X + W, Y + H);
  int counted = 0, selected = 0;
  for (Control* C : std::vector<Control*>(Container->controlList())) {
    if (C->tag() == MarkPanelTag) continue;
    ++counted;
    const rtl::Rect b = C->boundsRect();
    // The overlap must be larger than zero. A band from 0 to 50 and a control from 50 to 80 only
    // touch: the larger left is 50, the smaller right is 50, and the control is not selected. A
    // band of zero width or height selects nothing.
    const bool meets = std::max(band.left, b.left) < std::min(band.right, b.right) &&
                       std::max(band.top, b.top) < std::min(band.bottom, b.bottom);
    if (!meets) continue;
    ++selected;
    sel.push_back(C);
    Inspector->InspectObj(C);
    SwitchSelected(1, Inspector->CurrentControl());
  }
  if (ShowCount)
    ShowKalvMessage("<UNICSelDESIGNUNIC>Selectate in " + Container->name() + ":#" + std::to_string(selected) + " din " +
                        std::to_string(counted) + "#",
                    "", ::mtInformation, mbOKOnly, ::mbOK);
}

// The container on which the menu commands work: the current object if it is the surface, a tab
// page or a panel, else its parent if that is one of these. Null makes the commands do nothing.
WinControl* TDesignForm::SelectContainer() {
  if (!Inspector) return nullptr;
  Control* cur = Inspector->CurrentControl();
  if (!cur) return nullptr;
  Control* c = (cur == this || dynamic_cast<ui::TabSheet*>(cur) || dynamic_cast<TKalvPaintedPanel*>(cur)) ? cur
                                                                                                            : cur->parent();
  if (c == this || dynamic_cast<ui::TabSheet*>(c) || dynamic_cast<TKalvPaintedPanel*>(c))
    return static_cast<WinControl*>(c);
  return nullptr;
}

void TDesignForm::Sigleselect1Click(Component*) {
  if (Inspector) Inspector->SetSelectMode(true);
}
void TDesignForm::Multiselect1Click(Component*) {
  if (Inspector) Inspector->SetSelectMode(false);
}
void TDesignForm::SelectAll1Click(Component*) {
  if (WinControl* c = SelectContainer()) {
    Inspector->SwitchToMultiSelect();
    SelectItems(c, 0, 0, 10000, 10000, true);
  }
}
// The band starts at the container's height, so it catches controls that reach below the bottom
// edge, even partly. With a height of 400, a control from 380 to 410 meets the band; one that ends
// at 400 does not. The mode is switched first, because several objects can only stay selected in
// multiple selection.
void TDesignForm::Selectoverboard1Click(Component*) {
  if (WinControl* c = SelectContainer()) {
    Inspector->SwitchToMultiSelect();
    SelectItems(c, 0, c->height(), 10000, 10000, true);
  }
}
void TDesignForm::Save1Click(Component*) {
  if (Inspector) Inspector->Save();
  else BSaveClick(nullptr);
}

void TDesignForm::wndProc(ui::Message& m) {
  switch (m.msg) {
    case WM_KALV_DESIGNMOVED:
      // Moves can still be reported while the surface is being destroyed; they are dropped then,
      // because the inspector and the controls may be gone. Otherwise the base class handles the
      // message first, and the inspector then reads the final position.
      if (hasState(rtl::csDestroying)) return;
      TKalvDBEditForm::wndProc(m);
      if (Inspector && Inspector->CurrentControl()) Inspector->SincronInspect(Inspector->CurrentControl());
      return;
    case ui::WM_MOUSEMOVE:
      // While a band is being drawn, mouse moves go to it alone and are kept from the base class.
      if (FResizeCursor) {
        FResizeCursor->PaintAt(ui::getXLParam(m.lParam), ui::getYLParam(m.lParam));
        return;
      }
      break;
    case ui::WM_LBUTTONDBLCLK:
      FDblClick = true;
      break;
    case ui::WM_SETCURSOR:
      // Windows sends this message with HTERROR when a press hits a disabled window, which gets no
      // mouse message of its own. The hit code is -2 but arrives as the unsigned word 65534, hence
      // the cast to a signed 16-bit value before comparing.
      if (static_cast<std::int16_t>(ui::loWord(m.lParam)) == ui::HTERROR &&
          static_cast<std::uint32_t>(ui::hiWord(m.lParam)) == ui::WM_LBUTTONDOWN)
        SelectRefusedPress();
      break;
    case ui::WM_LBUTTONUP:
      TKalvDBEditForm::wndProc(m);
      if (FResizeCursor) {
        // The pointer is emptied before the selection is made, so messages handled meanwhile find
        // no drag in progress. The local owner keeps the band alive until its rectangle has been
        // read, and deletes it even if selecting throws.
        TKalvResizePanels* band = FResizeCursor;
        FResizeCursor = nullptr;
        std::unique_ptr<TKalvResizePanels> keep(band);
        SelectItems(this, band->LastLeft, band->LastTop, band->Width, band->Height, false);
        InMouseSelect = false;
      }
      return;
    default:
      break;
  }
  TKalvDBEditForm::wndProc(m);
}

void TDesignForm::keyDown(int& key, ui::ShiftState shift) {
  // The inspector sees the key first and can use it up by setting it to zero. The base class gets
  // it only if it is still there and inputGoesOn() agrees.
  if (Inspector) Inspector->KeyDown(key, shift);
  if (key && pf::ui::inputGoesOn()) TKalvDBEditForm::keyDown(key, shift);
}

void TDesignForm::keyPress(char32_t& ch) {
  // Escape (27) is handed to the inspector and cleared, so the base form's own handling of that
  // key does not run.
  if (ch == 27) {
    ch = 0;
    if (Inspector) Inspector->EscapePressed();
    return;
  }
  TKalvDBEditForm::keyPress(ch);
}

void TDesignForm::resize() {
  TKalvDBEditForm::resize();
  PlaceHelpLine();
  // Sizing the surface updates the inspector only while it is showing the surface. The InResize
  // flag stops the inspector's answer, should it set the size again, from coming back into this
  // method without end.
  if (InResize || !Inspector || Inspector->CurrentControl() != this) return;
  InResize = true;
  try {
    Inspector->SincronSize(width(), height());
  } catch (...) {
    // The rows catch up at the next inspection.
  }
  InResize = false;
}

// ---------------------------------------------------------------------------------------------------------------
// New objects

Control* TDesignForm::DropNewObject(ui::Form* OwnerForm, Control* Target, int X, int Y) {
  auto* owner = dynamic_cast<TKalvDBEditForm*>(OwnerForm);
  Control* result = nullptr;
  // The destructor runs on each way out, exceptions included. Clearing the pending kind means one
  // press places one object; otherwise the next press would drop another.
  struct Reset {
    ~Reset() {
      g_NextObjectKind = 0;
      if (ui::Application::exists()) ui::screen().setCursor(ui::crDefault);
    }
  } reset;
  TDesignTool tool(owner ? owner : this, nullptr, nullptr, nullptr, false);
  // The tool makes the controls but knows nothing of this surface, so the new ones get their mouse
  // handling, their entry in the inspector and their selection through these three callbacks.
  tool.DesignFormOnMouseDown = [this](Component* S, ui::MouseButton B, ui::ShiftState Sh, int Xp, int Yp) {
    MouseDown(S, B, Sh, Xp, Yp);
  };
  tool.DesignFrmAddNewControl = [this](Component* C) {
    if (Inspector)
      if (auto* c = dynamic_cast<Control*>(C)) Inspector->AddNewControl(c);
  };
  tool.DesignFormSetObjSelected = [this](Component* S) { SelectObject(S); };
  // The value 255 is no control kind but the request to choose fields from the data structure.
  // That can create many controls, so no single one is returned.
  if (g_NextObjectKind == 255) {
    DropFields(tool, Target, X, Y);
  } else {
    result = DropOne(tool, g_NextObjectKind, Target, X, Y);
  }
  if (Inspector) Inspector->DoInspect();
  return result;
}

// First corrects the target. A new page pressed on another page goes to the tab control that holds
// it, and is refused elsewhere. Any other object pressed on a tab control goes to the active page;
// without a page there is no place for it and the result is null.
Control* TDesignForm::DropOne(TDesignTool& Tool, int Kind, Control* Target, int X, int Y) {
  if (Kind == dkTabSheet) {
    if (auto* s = dynamic_cast<ui::TabSheet*>(Target)) Target = s->pageControl();
    if (!Target || Target->tag() != dkTabCtrl32) return nullptr;
  } else if (auto* t = dynamic_cast<ui::PageControl*>(Target)) {
    if (!t->activePage()) return nullptr;
    Target = t->activePage();
  }
  if (Kind == 0 || Kind == 12 || Kind == 13 || Kind == 23 || Kind == 26 || Kind < 0 || Kind > dkTabSheet) return nullptr;
  Control* c = Kind == dkActiveLabel ? Tool.NewLabel(Target) : Tool.Create(Kind, static_cast<WinControl*>(Target));
  if (!c) return nullptr;
  // A new tab control gets a page at once, since without one nothing could be dropped into it.
  if (Kind == dkTabCtrl32) Tool.NewTKalvTabSheet(c);
  // The marks are taken off while the control moves and set again afterwards, so that they fit its
  // final place.
  SwitchSelected(0, c);
  c->setLeft(X);
  c->setTop(Y);
  SwitchSelected(1, c);
  return c;
}

int TDesignForm::ChooseFromList(const TDesignListRequest& R) {
  return DesignListDialog() ? DesignListDialog()(R) : -1;
}

void TDesignForm::NameDropped(Control* C, const std::string& Name) {
  // Writes the name into the row on which ControlsTbl stands. It must therefore follow the
  // creation of the control directly, while its row is still the current one. Other methods look
  // controls up by this column.
  C->setName(Name);
  if (ControlsTbl && ControlsTbl->active() && !ControlsTbl->eof()) {
    ControlsTbl->edit();
    ControlsTbl->fieldByName("ControlName").setAsString(Name);
    ControlsTbl->post();
  }
}

void TDesignForm::DropFields(TDesignTool& Tool, Control* Target, int X, int Y) {
  if (!SourceFrm) return;
  std::vector<DataSource*> sources;
  for (Component* c : SourceFrm->DSDesignList)
    if (auto* d = dynamic_cast<DataSource*>(c)) sources.push_back(d);
  DataSource* ds = nullptr;
  // A single data source is used without asking; otherwise the user picks one, and a cancelled
  // list ends the command.
  if (sources.size() == 1) {
    ds = sources.front();
  } else {
    TDesignListRequest r;
    r.Caption = "DS";
    r.Anchor = Target;
    for (DataSource* d : sources) r.Items.push_back(d->name());
    const int i = ChooseFromList(r);
    if (i >= 0 && i < static_cast<int>(r.Items.size())) ds = sources[static_cast<size_t>(i)];
  }
  if (!ds) return;
  auto* kds = dynamic_cast<TKalvDBDataSource*>(ds);
  const std::string master = kds ? kds->NumeTablaMaster() : std::string();
  DataSet* st = GetHostStructureTable(0);
  if (!st || !st->active()) return;
  // Tells whether a data-aware control on the surface already shows the field, ignoring case; such
  // fields are not offered again. Kinds without a data field are left out of the search.
  auto bound = [this](const std::string& Field) {
    const std::string up = rtl::upperCase(Field);
    for (Component* c : componentList()) {
      auto* ctl = dynamic_cast<Control*>(c);
      if (!ctl) continue;
      const int k = static_cast<int>(ctl->tag());
      if (k != 3 && k != 5 && k != 15 && k != 17 && k != 19 && k != 21) continue;
      if (rtl::upperCase(GetPropText(c, "DataField")) == up) return true;
    }
    return false;
  };
  std::vector<std::string> lines;
  std::vector<std::int64_t> codes;
  auto* ranged = master.empty() ? nullptr : dynamic_cast<pf::db::CustomMemData*>(st);
  // Both bounds are the same, so only the rows of this master table remain. The structure table is
  // shared, and the guard below lifts the range however the method ends. Without a master name the
  // rows of all tables are offered.
  if (ranged) ranged->setRange({Value(master)}, {Value(master)});
  struct EndRange {
    pf::db::CustomMemData* t;
    ~EndRange() {
      if (t) t->cancelRange();
    }
  } endRange{ranged};
  // lines and codes grow together, so the position of a ticked line gives the code of its row. The
  // controls are created later by that code, because the table's cursor has moved on by then.
  for (st->first(); !st->eof(); st->next()) {
    if (bound(st->fields(6)->asString())) continue;
    lines.push_back(st->fields(7)->asString());
    codes.push_back(st->fields(0)->asLargeInt());
  }
  std::vector<bool> ticked(lines.size(), false);
  auto& choose = EditFormHooks().ChooseFiles;
  if (!choose || !choose("Add objects:", lines, ticked)) return;
  // Handed on by reference: each created control moves it down, so the ticked fields end up below
  // one another.
  int y = Y;
  for (size_t i = 0; i < lines.size(); ++i)
    if (i < ticked.size() && ticked[i]) AddFieldControl(Tool, Target, ds, codes[i], X, y);
}

// Chooses the control from the field's row: a lookup number gives a lookup button, predefined
// values a check box or combo, type "M" a memo, and anything else an edit. All but lookups and
// check boxes get a label. Strings are copied from the row before controls are created, so they no
// longer depend on the cursor.
void TDesignForm::AddFieldControl(TDesignTool& Tool, Control* Target, DataSource* DS, std::int64_t Code, int X,
                                  int& Y) {
  DataSet* st = GetHostStructureTable(0);
  if (!st || !st->locate("CodCfgTable1", {Value(Code)})) return;
  const std::string caption = st->fields(7)->asString();
  const std::string field = st->fields(6)->asString();
  auto label = [&]() -> Control* {
    Control* l = DropOne(Tool, dkActiveLabel, Target, X, Y);
    if (!l) return nullptr;
    NameDropped(l, DroppedFieldControlName(this, "xL", caption));
    if (auto* m = dynamic_cast<TKalvActiveMemo*>(l)) m->SetCaption(caption);
    return l;
  };
  // Puts the control 20 pixels right of its label and level with it: a label at 10 that is 80 wide
  // puts it at 110. If either could not be created, nothing is moved.
  auto beside = [&](Control* l, Control* c) {
    if (l && c) {
      c->setLeft(l->left() + l->width() + 20);
      c->setTop(l->top());
    }
  };
  Control* main = nullptr;
  const int lookup = st->fields(14)->asInteger();
  if (lookup > 0) {
    // A lookup button shows its own caption: no label.
    main = DropOne(Tool, dkDBLookup, Target, X, Y);
    if (auto* l = dynamic_cast<TKalvDBLookup*>(main)) {
      l->SetDataField(field);
      NameDropped(l, DroppedFieldControlName(this, "xLk", field));
      l->SetDataSource(DS);
      l->SetCaption(caption);
      // Numbers 1 to 21 index the table of key fields; the outer test for more than zero and this
      // one keep the index within that range. From 1000 up the number means a layout of the user's
      // own, whose key field is looked up and used only if there is one. Numbers in between get no
      // key field here.
      if (lookup <= 21) {
        l->SetLookupField(LookupKeyFields[lookup]);
      } else if (lookup >= 1000) {
        if (const std::string key = OwnLayoutKeyField(lookup); !key.empty()) l->SetLookupField(key);
      }
      l->SetLookupDisplay(st->fields(15)->asString());
      l->SetLookupSource(GetHostLookupSource(static_cast<std::uint32_t>(lookup)));
    }
  } else if (st->fields(22)->asInteger() > 0) {
    bool translate = false;
    int ro = 0;
    const std::string values = GetPredefinedValues(DS, field, translate, ro);
    // A list of exactly 0 and 1 is a yes/no field and becomes a check box. The four spellings
    // cover both kinds of line end, with and without a last one. Any other list becomes a combo,
    // which accepts only listed values when ro is 1.
    if (values == "0\r\n1" || values == "0\n1" || values == "0\r\n1\r\n" || values == "0\n1\n") {
      main = DropOne(Tool, dkDBActiveCheckBox, Target, X, Y);
      if (auto* k = dynamic_cast<TKalvDBActiveCheckBox*>(main)) {
        NameDropped(k, DroppedFieldControlName(this, "xCk", caption));
        k->setCaption(caption);
        k->SetDataSource(DS);
        k->SetDataField(field);
        k->SetValueUnchecked("0");
        k->SetValueChecked("1");
      }
    } else {
      Control* l = label();
      main = DropOne(Tool, dkDBActiveCombo, Target, X, Y);
      if (auto* k = dynamic_cast<TKalvDBActiveCombo*>(main)) {
        NameDropped(k, DroppedFieldControlName(this, "xCmb", caption));
        k->setDataSource(DS);
        k->setDataField(field);
        k->SetTranslateValue(translate);
        k->setStyle(ro == 1 ? ui::csDropDownList : ui::csDropDown);
        k->items().setText(values);
      }
      beside(l, main);
    }
  } else if (rtl::sameText(st->fields(8)->asString(), "M")) {
    Control* l = label();
    main = DropOne(Tool, dkDBActiveMemo, Target, X, Y);
    if (auto* m = dynamic_cast<TKalvDBActiveMemo*>(main)) {
      NameDropped(m, DroppedFieldControlName(this, "xM", caption));
      m->setDataSource(DS);
      m->setDataField(field);
    }
    beside(l, main);
  } else {
    Control* l = label();
    main = DropOne(Tool, dkDBActiveEdit, Target, X, Y);
    if (auto* e = dynamic_cast<TKalvDBActiveEdit*>(main)) {
      NameDropped(e, DroppedFieldControlName(this, "xE", caption));
      e->setDataSource(DS);
      e->setDataField(field);
    }
    beside(l, main);
  }
  // The next field starts 10 pixels below this control: at Y 40 with a height of 21 it goes to 71.
  // If no control was made, the place stays free for the next one.
  if (main) Y += main->height() + 10;
}

// ---------------------------------------------------------------------------------------------------------------
// Pickers

DataSource* TDesignForm::SetDatasource(DataSource* Current, const std::string& CurrentName, Control* Anchor, int Kind) {
  TDesignListRequest r;
  r.Caption = "DS";
  r.Anchor = Anchor;
  // A data-aware glass button has only two choices: "..." for no source, and the form's main
  // source. Cancelling gives -1, fits neither test and leaves the present source in place.
  if (Kind == dkDBGlassButton) {
    r.Items = {"...", "BaseDS"};
    r.Selected = rtl::upperCase(CurrentName) == "BASEDS" ? 1 : 0;
    const int i = ChooseFromList(r);
    if (i == 0) return nullptr;
    if (i == 1) return SourceFrm ? SourceFrm->MainSource() : nullptr;
    return Current;
  }
  std::vector<DataSource*> sources;
  if (SourceFrm)
    for (Component* c : SourceFrm->DSDesignList)
      if (auto* d = dynamic_cast<DataSource*>(c)) sources.push_back(d);
  // With no source there is nothing to choose and the present one stays; with a single one it is
  // taken without a dialog.
  if (sources.empty()) return Current;
  if (sources.size() == 1) return sources.front();
  for (size_t i = 0; i < sources.size(); ++i) {
    r.Items.push_back(sources[i]->name());
    if (rtl::sameText(sources[i]->name(), CurrentName)) r.Selected = static_cast<int>(i);
  }
  const int i = ChooseFromList(r);
  return i >= 0 && i < static_cast<int>(sources.size()) ? sources[static_cast<size_t>(i)] : Current;
}

std::string TDesignForm::SetField(const std::string& DataSourceName, const std::string& CurrentField,
                                  Control* Anchor) {
  DataSource* ds = nullptr;
  if (SourceFrm)
    for (Component* c : SourceFrm->DSDesignList)
      if (rtl::sameText(c->name(), DataSourceName)) ds = dynamic_cast<DataSource*>(c);
  if (!ds || !ds->dataSet()) return CurrentField;
  TDesignListRequest r;
  r.Caption = "Fields";
  r.VisibleRows = 15;
  r.Anchor = Anchor;
  DataSet* d = ds->dataSet();
  // Fetches the field definitions, so the list does not depend on the data set being open. The
  // loop starts at 1: the first field is not offered. Positions in the list are therefore one less
  // than the definition's index, which is why Selected is taken from the size of the list.
  d->fieldDefs().update();
  for (int i = 1; i < d->fieldDefs().count(); ++i) {
    r.Items.push_back(d->fieldDefs()[i].name);
    if (rtl::sameText(r.Items.back(), CurrentField)) r.Selected = static_cast<int>(r.Items.size()) - 1;
  }
  const int i = ChooseFromList(r);
  return i >= 0 && i < static_cast<int>(r.Items.size()) ? r.Items[static_cast<size_t>(i)] : CurrentField;
}

DataSource* TDesignForm::SetLookupSource(DataSource* Current, const std::string& CurrentName, Control* Anchor) {
  // Offers three groups in one list: the 21 built-in sources, the company's own layouts, and the
  // document types in kOfferedDocTypes. numbers runs parallel to Items, so the dialog must answer
  // with a position in Items as given here, even though it is asked to sort.
  TDesignListRequest r;
  r.Caption = "DC";
  r.Sorted = true;
  r.Anchor = Anchor;
  std::vector<int> numbers;
  r.Selected = -1;
  for (int n = 1; n <= 21; ++n) {
    r.Items.push_back(LookupSourceNames[n]);
    numbers.push_back(n);
    if (rtl::sameText(LookupSourceNames[n], CurrentName)) r.Selected = n - 1;
  }
  if (g_CurrentConnection) {
    const std::string up = rtl::upperCase(CurrentName);
    long long ownId = -1;
    // Reads the layout number out of the present name, so its line can be preselected:
    // "DCCUST_1005" gives 1005, the seven characters of the mark being skipped. Text that is no
    // number throws, and -1 then stands for no layout.
    if (const auto p = up.find("DCCUST_"); p != std::string::npos) {
      try {
        ownId = std::stoll(up.substr(p + 7));
      } catch (...) {
        ownId = -1;
      }
    }
    TKalvDBSQLTable q(nullptr);
    q.setConnection(g_CurrentConnection);
    q.setSql("SELECT DISTINCT Caption, IDDocument FROM ZADAZIVUZ.MaketeProprii WHERE CodFirma = " +
             std::to_string(CurrentCompanyCode()));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      r.Items.push_back(q.fields(0)->asString());
      numbers.push_back(static_cast<int>(q.fields(1)->asInteger()));
      if (numbers.back() == ownId) r.Selected = static_cast<int>(r.Items.size()) - 1;
    }
    q.close();
    q.setSql("SELECT CodMacheta, NumeExt from <OWNER>.TMP_MACHETE");
    q.open();
    const std::string offered = kOfferedDocTypes;
    for (q.first(); !q.eof(); q.next()) {
      const std::string code = q.fields(0)->asString();
      // The commas on both sides make whole numbers match: code 2 is searched as ",2," and is not
      // found inside ",12,".
      if (offered.find("," + code + ",") == std::string::npos) continue;
      r.Items.push_back(q.fields(1)->asString());
      numbers.push_back(DocTypeLookupBase + static_cast<int>(q.fields(0)->asInteger()));
    }
  }
  if (r.Selected < 0) r.Selected = 0;
  const int i = ChooseFromList(r);
  if (i < 0 || i >= static_cast<int>(numbers.size())) return Current;
  const int n = numbers[static_cast<size_t>(i)];
  // The chosen number is left in the anchor's tag. GetLookupField and LookupSourceData read it
  // there to know which table is meant, so the source has to be picked before the fields.
  if (Anchor) Anchor->setTag(n);
  return GetHostLookupSource(static_cast<std::uint32_t>(n));
}

std::string TDesignForm::GetLookupField(Control* Anchor) {
  // Only tags from 101 to 999 stand for document types; for others the result is empty. The query
  // asks for no rows, just the columns, and the first column's name is suggested as the lookup
  // field.
  if (!Anchor || Anchor->tag() <= 100 || Anchor->tag() >= 1000 || !g_CurrentConnection) return {};
  TKalvDBSQLTable q(nullptr);
  q.setConnection(g_CurrentConnection);
  q.setSql(" SELECT * FROM " + DocTypeSourceName(static_cast<int>(Anchor->tag())) + " WHERE 1=0");
  q.open();
  return q.fieldCount() > 0 ? q.fields(0)->fieldName() : std::string();
}

namespace {
// The data set of a lookup source for the field pickers; null when there is none to pick from. Owned (when a query
// was opened) by Keep.
DataSet* LookupSourceData(const std::string& SourceName, Control* Anchor, std::unique_ptr<TKalvDBSQLTable>& Keep,
                          bool& NoDialog) {
  // Built-in sources are matched by name and opened if needed. Everything else is found by the
  // number in the anchor's tag: from 1000 up a layout, from 101 to 999 a document type. NoDialog
  // is set for a tag below 100, where no source was chosen, and tells the caller to keep the
  // present value without asking.
  NoDialog = false;
  for (int n = 1; n <= 21; ++n)
    if (rtl::sameText(LookupSourceNames[n], SourceName)) {
      TKalvDBDataConnection* c = GetHostLookupSource(static_cast<std::uint32_t>(n));
      DataSet* d = c ? c->GetDataSet() : nullptr;
      if (d && !d->active()) d->open();
      return d;
    }
  const std::intptr_t tag = Anchor ? Anchor->tag() : 0;
  if (tag < 100) {
    NoDialog = true;
    return nullptr;
  }
  if (!g_CurrentConnection) return nullptr;
  std::string sql;
  if (tag >= 1000) {
    TKalvDBSQLTable row(nullptr);
    row.setConnection(g_CurrentConnection);
    row.setSql(" SELECT * FROM ZADAZIVUZ.MaketeProprii WHERE IDDocument = " + std::to_string(tag));
    row.open();
    // The table name is in the ninth column, so both a found row and at least nine columns are
    // required before it is read. An empty name ends in a null result.
    const std::string table = !row.eof() && row.fieldCount() >= 9 ? rtl::trim(row.fields(8)->asString()) : "";
    // The layout's table name comes from a table users edit: only a plain name is used, quoted.
    if (table.empty() || !LayoutTableProbeSql(table, sql)) return nullptr;
  } else if (tag > 100) {
    sql = " SELECT * FROM " + DocTypeSourceName(static_cast<int>(tag)) + " WHERE 1=0";
  } else {
    return nullptr;
  }
  Keep = std::make_unique<TKalvDBSQLTable>(nullptr);
  Keep->setConnection(g_CurrentConnection);
  Keep->setSingleStatement(true);
  Keep->setSql(sql);
  Keep->open();
  return Keep.get();
}
}  // namespace

std::string TDesignForm::SetLookupField(const std::string& SourceName, const std::string& CurrentField,
                                        Control* Anchor) {
  // keep is declared before the data set is fetched and lives to the end of the method, because
  // the returned pointer may belong to it. A null data set still brings up the dialog, with an
  // empty list, and a cancelled dialog leaves the present field.
  std::unique_ptr<TKalvDBSQLTable> keep;
  bool noDialog = false;
  DataSet* d = LookupSourceData(SourceName, Anchor, keep, noDialog);
  if (noDialog) return CurrentField;
  TDesignListRequest r;
  r.Caption = "Fields";
  r.VisibleRows = 15;
  r.Anchor = Anchor;
  if (d)
    for (int i = 0; i < d->fieldCount(); ++i) {
      r.Items.push_back(d->fields(i)->fieldName());
      if (rtl::sameText(r.Items.back(), CurrentField)) r.Selected = i;
    }
  const int i = ChooseFromList(r);
  return i >= 0 && i < static_cast<int>(r.Items.size()) ? r.Items[static_cast<size_t>(i)] : CurrentField;
}

std::string TDesignForm::SetLookupDisplay(const std::string& SourceName, const std::string& Current, Control* Anchor) {
  // Edits the list of display columns, separated by semicolons. Columns in use come first, ticked
  // and in their present order; the rest follow in table order, unticked. With fields COD, NUME,
  // PRET and the present value "Nume;Cod", the list is NUME, COD, PRET. Names the data set no
  // longer has are dropped. Both sides are in upper case, as the search compares exactly.
  std::unique_ptr<TKalvDBSQLTable> keep;
  bool noDialog = false;
  DataSet* d = LookupSourceData(SourceName, Anchor, keep, noDialog);
  if (noDialog || !d) return Current;
  std::vector<std::string> cur;
  for (const std::string& s : rtl::splitString(rtl::upperCase(Current), ';')) cur.push_back(s);
  std::vector<std::pair<std::string, bool>> items;
  for (const std::string& c : cur)
    if (!c.empty() && d->findField(c)) items.push_back({c, true});
  for (int i = 0; i < d->fieldCount(); ++i) {
    const std::string n = rtl::upperCase(d->fields(i)->fieldName());
    if (std::find(cur.begin(), cur.end(), n) == cur.end()) items.push_back({n, false});
  }
  std::string result;
  if (!ExecuteSelAndMove(items, "Selecteaza coloane ", result)) return Current;
  return result;
}
