// The navigator toolbar.

#include "dialogs/KalvDBNavigatorToolBar.h"

#include <algorithm>
#include <utility>

#include "data/KalvDBDataView.h"
#include "data/KalvDBTables.h"
#include "designer/KalvAccelPanel.h"
#include "designer/KalvDBEditForm.h"
#include "designer/KalvDBRecorder.h"
#include "forms/KalvForms.h"
#include "pf/db/dataset.h"
#include "pf/db/field.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvStrUtils.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

namespace ui = pf::ui;
namespace db = pf::db;
using pf::rtl::Component;

namespace {

// An unset hook counts as connected.
bool AutoDisconnected() {
  const auto& h = EditFormHooks().AutoDisconnected;
  return h && h();
}

bool IsModal(ui::Form* f) { return f && (f->formState() & ui::fsModal) != 0; }

// Takes the text from the language table when one is loaded, else the built-in Romanian text.
std::string Ctrl32(TmlText TMLCtrl32::*item, const char* fallback) {
  return MLCtrl32 ? (MLCtrl32->*item).Text() : std::string(fallback);
}

// The list form behind a document opened as one of several of a list form, through the multi-document slot.
IKalvDBSearchForm* MultiDocumentListForm(ui::Form* form) {
  // Answers null for a form of another class, a modal one, one without a MultiFormItem, or when
  // the slot hook is not set. Callers take null as nothing to refresh or block.
  auto* ef = dynamic_cast<TKalvDBEditForm*>(form);
  if (!ef || IsModal(ef) || !ef->MultiFormItem || !EditFormHooks().SlotListForm) return nullptr;
  return dynamic_cast<IKalvDBSearchForm*>(EditFormHooks().SlotListForm(ef->MultiFormItem));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
// Data link

void TKalvDBParentDataLink::activeChanged() {
  if (FOnActiveChanged) FOnActiveChanged();
}
void TKalvDBParentDataLink::dataSetChanged() {
  db::DataLink::dataSetChanged();
  if (FOnDataSetChanged) FOnDataSetChanged();
}
void TKalvDBParentDataLink::editingChanged() {
  if (FOnEditingChanged) FOnEditingChanged();
}

// ---------------------------------------------------------------------------------------------------------------------
// Toolbar

TKalvDBNavigatorToolbar::TKalvDBNavigatorToolbar(Component* AOwner)
    : TKalvBtnToolbar(AOwner), FDataLink(std::make_unique<TKalvDBParentDataLink>()) {
  // The callbacks capture this toolbar. The toolbar owns the link and resets it in its destructor,
  // so they cannot outlive it.
  FDataLink->FOnActiveChanged = [this] { DataActiveChanged(); };
  FDataLink->FOnDataSetChanged = [this] { DataChanged(); };
  FDataLink->FOnEditingChanged = [this] { DataEditingChanged(); };
  if (!(componentState() & pf::rtl::csDesigning))
    for (const TKalvCustomizerClass& c : GetCustomizersManager().GetCustomizers(typeid(TKalvDBNavigatorToolbar)))
      AddCustomizer(c.Create().release());
}

TKalvDBNavigatorToolbar::~TKalvDBNavigatorToolbar() {
  // The customizers are freed here because the constructor released them from their smart pointers
  // into FCustomizers.
  if (!(componentState() & pf::rtl::csDesigning)) RemoveAll(true);
  FDataLink.reset();
}

TKalvCustomizer* TKalvDBNavigatorToolbar::GetCustomizer(int Index) const { return CustomizerAt(FCustomizers, Index); }
void TKalvDBNavigatorToolbar::AddCustomizer(TKalvCustomizer* C) { AddCustomizerTo(FCustomizers, C); }
void TKalvDBNavigatorToolbar::RemoveCustomizer(TKalvCustomizer* C) { RemoveCustomizerFrom(FCustomizers, C); }
void TKalvDBNavigatorToolbar::RemoveAll(bool FreeOnRemove) { RemoveAllCustomizers(FCustomizers, FreeOnRemove); }

void TKalvDBNavigatorToolbar::RunCustomizers() {
  // Walks a copy of the list, so a customizer may change FCustomizers while running. One that is
  // removed meanwhile still gets its turn from the copy, so it must not be freed during the walk.
  for (TKalvCustomizer* c : TKalvCustomizers(FCustomizers)) c->Customize(this);
}

// Null means no data set is attached; a data set of any other class is an error and throws.
// Everything below that asks for the table can therefore throw too.
TKalvDBMasterTable* TKalvDBNavigatorToolbar::MasterTable() const {
  db::DataSet* ds = FDataLink->dataSet();
  if (!ds) return nullptr;
  auto* m = dynamic_cast<TKalvDBMasterTable*>(ds);
  if (!m) throw pf::rtl::Exception("Invalid class typecast");
  return m;
}

// The allowed operations come from the view behind the table, as a bit mask. The answer is 0 when
// the table, its view data set or the view's properties are missing.
unsigned TKalvDBNavigatorToolbar::EditMode() const {
  TKalvDBMasterTable* m = MasterTable();
  if (!m || !m->CurrentViewDataset()) return 0;
  TKalvDBDataViewProps* p = GetDataViewProps(m->CurrentViewDataset());
  return p ? p->GetEditMode() : 0;
}

// Asks NetState, whereas DataEditingChanged goes by the data set's own state.
bool TKalvDBNavigatorToolbar::Inserting() const {
  TKalvDBMasterTable* m = MasterTable();
  return m && m->NetState() == dsNetInsert;
}

void TKalvDBNavigatorToolbar::SetNavigateOptions(TKalvDBNavigateOptions v) {
  FNavigateOptions = v;
  UpdateButtons();
}

// Works in two passes. The first applies the navigate options alone, so a toolbar without a table
// still gets a defined state; the second narrows that by the toolbar's own state, the view's
// rights and the position. On the first record, for instance, mkPrev and mkFirst go off while
// mkNext can stay on.
void TKalvDBNavigatorToolbar::UpdateButtons() {
  const bool ins = HasNavigateOption(FNavigateOptions, noInsert), ed = HasNavigateOption(FNavigateOptions, noEdit),
             nav = HasNavigateOption(FNavigateOptions, noNavigate);
  SetButtonEnabled(mkAdd, ins);
  SetButtonEnabled(mkPlus, ins);
  SetButtonEnabled(mkEdit, ed);
  SetButtonEnabled(mkPrev, nav);
  SetButtonEnabled(mkNext, nav);
  TKalvDBMasterTable* m = MasterTable();
  if (!m) return;
  const bool bof = m->IsBOF(), eof = m->IsEOF();
  const unsigned E = EditMode();
  const bool on = enabled();
  SetButtonEnabled(mkAdd, on && HasEditOp(E, eoAdd) && ins);
  SetButtonEnabled(mkPlus, on && HasEditOp(E, eoAdd) && ins);
  SetButtonEnabled(mkEdit, on && HasEditOp(E, eoEdit) && ed);
  SetButtonEnabled(mkPrev, on && HasEditOp(E, eoView) && nav && !bof);
  SetButtonEnabled(mkNext, on && HasEditOp(E, eoView) && nav && !eof);
  SetButtonEnabled(mkFirst, !bof);
  SetButtonEnabled(mkLast, !eof);
  // A cancelled or blocked document is not edited; an unreadable mark ends the check.
  try {
    for (const char* mark : {"Anulat", "Blocat"})
      if (db::Field* f = m->findField(mark); f && f->asInteger() != 0) {
        SetButtonEnabled(mkEdit, false);
        break;
      }
  } catch (const std::exception&) {
  }
}

void TKalvDBNavigatorToolbar::DataActiveChanged() {
  // This has to come first: UpdateButtons reads enabled(), and DataEditingChanged returns at once
  // on a disabled toolbar.
  setEnabled(FDataLink->active());
  if (FDataLink->active()) {
    SetButtonIsCancel(mkCancel, true);
    UpdateButtons();
    DataEditingChanged();
  }
  // Customizers run on closing as well as on opening. AutoCloseAdjust comes last so that its
  // disconnected settings override whatever was set before it.
  if (!(componentState() & pf::rtl::csDesigning)) RunCustomizers();
  setBorderStyle(ui::bsNone);
  AutoCloseAdjust(true);
}

// Runs when the link reports a data set change, and refreshes the buttons that depend on the
// record and the position. mkAdd and mkPlus are left as they are.
void TKalvDBNavigatorToolbar::DataChanged() {
  if (!FDataLink->active() || !enabled()) return;
  TKalvDBMasterTable* m = MasterTable();
  const unsigned E = EditMode();
  const bool nav = HasNavigateOption(FNavigateOptions, noNavigate);
  // Without a table both ends count as reached, which turns off the four movement buttons and,
  // through the bof and eof test below, mkDelete.
  const bool bof = m ? m->IsBOF() : true, eof = m ? m->IsEOF() : true;
  SetButtonEnabled(mkEdit, DataSource() && HasEditOp(E, eoEdit) && HasNavigateOption(FNavigateOptions, noEdit));
  SetButtonEnabled(mkFirst, !bof);
  SetButtonEnabled(mkLast, !eof);
  SetButtonEnabled(mkPrev, enabled() && HasEditOp(E, eoView) && nav && !bof);
  SetButtonEnabled(mkNext, enabled() && HasEditOp(E, eoView) && nav && !eof);
  SetButtonEnabled(mkDelete, HasEditOp(E, eoDelete) && !(bof && eof));
  if (!(componentState() & pf::rtl::csDesigning)) RunCustomizers();
  AutoCloseAdjust(false);
}

// Chooses between the two button sets: Edit() while the table is in edit or insert state, View()
// otherwise.
void TKalvDBNavigatorToolbar::DataEditingChanged() {
  if (!FDataLink->active() || !enabled()) return;
  TKalvDBMasterTable* m = MasterTable();
  const bool editing = m && (m->state() == db::dsEdit || m->state() == db::dsInsert);
  const unsigned E = EditMode();
  SetButtonEnabled(mkSave, editing);
  SetButtonEnabled(mkCancel, editing);
  SetButtonEnabled(mkEdit, !editing && HasEditOp(E, eoEdit) && HasNavigateOption(FNavigateOptions, noEdit));
  if (editing) Edit();
  else View();
  AutoCloseAdjust(false);
}

void TKalvDBNavigatorToolbar::Edit() {
  auto* form = dynamic_cast<TKalvForm*>(parentForm());
  const bool skipNav = form && form->SkipNavigate;
  SetButtonVisible(mkSave, true);
  // True when the form's class name begins with this prefix in any letter case: a class
  // TFrmMesajeX passes, XTFrmMesaje does not. It is worked out only here, so View() keeps the last
  // value; AutoCloseAdjust and ClickMe use it to let such forms save while disconnected.
  eMesagerie = form && pf::rtl::upperCase(form->className()).rfind("TFRMMESAJE", 0) == 0;
  SetButtonVisible(mkPlus, !skipNav);
  SetButtonVisible(mkPrev, !skipNav);
  SetButtonVisible(mkNext, !skipNav);
  SetButtonEnabled(mkPlus, HasEditOp(EditMode(), eoAdd) && HasNavigateOption(FNavigateOptions, noInsert));
  SetButtonVisible(mkClose, false);
  SetButtonVisible(mkCancel, true);
  SetButtonVisible(mkEdit, false);
}

// The counterpart of Edit(): mkClose and mkEdit take the place of mkSave and mkCancel. mkEdit
// shows only if the options include noEdit, which despite its name permits editing.
void TKalvDBNavigatorToolbar::View() {
  auto* form = dynamic_cast<TKalvForm*>(parentForm());
  const bool skipNav = form && form->SkipNavigate;
  SetButtonVisible(mkPlus, !skipNav);
  SetButtonEnabled(mkPlus, HasEditOp(EditMode(), eoAdd) && HasNavigateOption(FNavigateOptions, noInsert));
  SetButtonVisible(mkPrev, !skipNav);
  SetButtonVisible(mkNext, !skipNav);
  SetButtonVisible(mkClose, true);
  SetButtonVisible(mkSave, false);
  SetButtonVisible(mkEdit, HasNavigateOption(FNavigateOptions, noEdit));
  SetButtonVisible(mkCancel, false);
}

// Does nothing while connected. When disconnected, the toolbar is enabled again, since
// DataActiveChanged may just have disabled it, and the user must still be able to close the form.
void TKalvDBNavigatorToolbar::AutoCloseAdjust(bool AfterActivation) {
  if (!AutoDisconnected()) return;
  setEnabled(true);
  SetButtonEnabled(mkClose, true);
  SetButtonEnabled(mkEdit, false);
  SetButtonEnabled(mkSave, eMesagerie);
  if (AfterActivation) BlockViewControls();
}

// Adds one script line for the click. RecorderExecuteForm supplies the start of the call up to an
// open quote, which the toolbar's name then follows. BtnKindInfo is indexed only for kinds that
// have a row; others are recorded with an empty kind name.
void TKalvDBNavigatorToolbar::RecordClick(TKalvButtonKind K) {
  if (FaraAddWiz || !g_Recording || !g_RecorderLines || RecorderFormName(this).empty()) return;
  const std::string kindName = HasKindRow(K) ? BtnKindInfo[K].Name : std::string();
  g_RecorderLines->add(RecorderExecuteForm(this) + name() + "', '" + kindName + "', '');");
}

// With a closed data set only mkClose does anything. While disconnected, moving, adding and
// editing are held back, but cancel and delete still go through. onClick runs last in every case
// that does not throw.
void TKalvDBNavigatorToolbar::ClickMe(TKalvButtonKind K) {
  if (FDataLink->active()) {
    RecordClick(K);
    const bool off = AutoDisconnected();
    switch (K) {
      case mkPrev:
        if (!off) DoOperation(nopPrev);
        break;
      case mkNext:
        if (!off) DoOperation(nopNext);
        break;
      case mkDelete: DoOperation(nopDelete); break;
      case mkCancel: DoOperation(nopCancel); break;
      case mkClose:
        // A modal form is not closed from here; the default toolbar's close button carries
        // mrCancel as its modal result.
        if (ui::Form* f = parentForm(); f && !IsModal(f)) CloseForm();
        break;
      case mkEdit:
        if (off) {
          SetButtonEnabled(mkEdit, false);
          BlockViewControls();
        } else {
          DoOperation(nopEdit);
        }
        break;
      case mkSave:
        if (off) {
          SetButtonEnabled(mkSave, eMesagerie);
          if (eMesagerie) DoOperation(nopPost);
        } else {
          const std::string stamp = "TotalPOST " + (FDataLink->dataSet() ? FDataLink->dataSet()->name() : "");
          GlobalProcTimeStart(stamp);
          DoOperation(nopPost);
          GlobalProcTimeStop(stamp);
        }
        break;
      case mkPlus:
        if (!off) DoOperation(nopAppend);
        break;
      default: break;
    }
  } else if (K == mkClose) {
    CloseForm();
  }
  if (onClick) onClick(this);
}

// Cancels without asking the user, unlike nopCancel in DoOperation, which goes through
// AskCancelMasterChanges.
void TKalvDBNavigatorToolbar::ForceCancel() {
  if (TKalvDBMasterTable* m = MasterTable()) m->NetCancel();
}

// Runs one operation between the BeforeOperation and AfterOperation events. Both result flags are
// cleared first, so after the call CancelAborted and WasCloseForm describe this operation. An
// exception, or a record found to be lost, leaves without AfterOperation.
void TKalvDBNavigatorToolbar::DoOperation(TKalvDBNavigatorOperation op) {
  if (AutoDisconnected()) BlockViewControls();
  CancelAborted = false;
  WasCloseForm = false;
  ui::screen().setCursor(ui::crHourGlass);
  // Gives the normal cursor back on every exit, early returns and exceptions included. It sets
  // crDefault and not the earlier cursor, so a nested call already ends the hourglass.
  struct Restore {
    ~Restore() { ui::screen().setCursor(ui::crDefault); }
  } restore;
  ui::Form* form = parentForm();
  // Preparation only: a failure in either step is swallowed so that the operation itself still
  // runs.
  try {
    if (auto* kf = dynamic_cast<TKalvForm*>(form)) kf->ClearGridsSelections();
    if (auto* tf = dynamic_cast<TKalvTitleForm*>(form)) tf->SetCommonInfo();
  } catch (const std::exception&) {
  }
  TKalvDBMasterTable* m = MasterTable();
  // The document as it stands before the post, for the support people, when the extra post step is switched on.
  if (op == nopPost && m && g_PostExtraStep)
    m->SaveDebugDump("BeforeOperation nopPost (inainte de salvare)", "BeforeOperation.txt");
  if (BeforeOperation && !SkipAfterBeforOp) BeforeOperation(this, op);
  // Read after BeforeOperation, which may change the state, and before the switch, because a post
  // or cancel ends the insert that the later steps need to know about.
  const bool inserting = Inserting();
  if (!m) throw pf::rtl::Exception("Invalid class typecast");
  const std::string lost =
      Ctrl32(&TMLCtrl32::mlInregistrareaCurentaNuEsteDisponibilaPentruEditare,
             "Inregistrarea curenta nu este disponibila pentru editare");
  switch (op) {
    case nopCancel:
      // Once set, the skip flag stays on; test mode only adds to it.
      m->SkipCancelMess = m->SkipCancelMess || g_TestMode;
      if (AskCancelMasterChanges(m)) {
        // A cancelled new record leaves nothing to show, so the form closes. After cancelling an
        // edit it stays open on the record.
        if (inserting) CloseForm();
      } else {
        CancelAborted = true;
      }
      break;
    case nopDelete:
      // A record not yet posted is dropped by cancelling. The inner call raises its own events, so
      // handlers see the cancel pair nested inside the delete pair.
      if (m->state() == db::dsInsert) {
        DoOperation(nopCancel);
      } else {
        m->NetDelete();
        CloseForm();
      }
      break;
    case nopAppend:
      // Append, next and previous go ahead only if AskSaveMasterChanges agrees; otherwise the
      // table stays where it is, yet AfterOperation is still raised.
      if (AskSaveMasterChanges(m)) m->NetAppend();
      break;
    case nopEdit: {
      // The first field serves as the record's key. If it was 120 before the refresh and is 121
      // after it, the table now stands on another record, so the user is told and the form closes
      // instead of editing the wrong one.
      const std::int64_t key = m->fields(0)->asLargeInt();
      m->NetRefresh();
      if (m->fields(0)->asLargeInt() == key) {
        m->NetEdit();
      } else {
        ShowKalvMessage(lost, "", mtWarning, mbOKOnly, mbOK);
        CloseForm();
        return;
      }
      break;
    }
    case nopPost:
      m->NetPost();
      if (m->CurrCodeIsLost) {
        ShowKalvMessage(lost, "", mtWarning, mbOKOnly, mbOK);
        CloseForm();
        return;
      }
      // Passes on whether the record was new before the post, since the list behind the form
      // treats a new record and a changed one differently.
      UpdateViewIF_MultiDocument(inserting);
      break;
    case nopNext:
      if (AskSaveMasterChanges(m)) m->NetNext();
      break;
    case nopPrev:
      if (AskSaveMasterChanges(m)) m->NetPrev();
      break;
    case nopCancelAppend: break;
  }
  if (form) {
    if (g_TestMode) ShowKalvMessage(Ctrl32(&TMLCtrl32::mlGata, "Gata!"), "", mtInformation, mbOKOnly, mbOK);
    // A cancel during an insert is reported as nopCancelAppend, even if the user refused it;
    // CancelAborted tells the two apart. nopCancelAppend is only a reported value, and asking for
    // it does nothing in the switch.
    const TKalvDBNavigatorOperation reported = (op == nopCancel && inserting) ? nopCancelAppend : op;
    if (AfterOperation && !SkipAfterBeforOp) AfterOperation(this, reported);
  }
}

// WasCloseForm makes further calls do nothing until the next DoOperation clears it. The details
// are closed and the view buttons restored before the form is closed.
void TKalvDBNavigatorToolbar::CloseForm() {
  ui::Form* form = parentForm();
  if (WasCloseForm || !form) return;
  WasCloseForm = true;
  if (TKalvDBMasterTable* m = MasterTable()) m->CloseDetails();
  View();
  form->close();
}

void TKalvDBNavigatorToolbar::BlockViewControls() {
  if (IKalvDBSearchForm* list = MultiDocumentListForm(parentForm())) list->BlockControls();
}

// Refreshes just the posted record in the list form, found by the first field of the main data
// set. The cast of the parent form cannot give null here, because MultiDocumentListForm has
// already required that class.
void TKalvDBNavigatorToolbar::UpdateViewIF_MultiDocument(bool isNewRecord) {
  if (AutoDisconnected()) return;
  IKalvDBSearchForm* list = MultiDocumentListForm(parentForm());
  if (!list) return;
  auto* ef = dynamic_cast<TKalvDBEditForm*>(parentForm());
  db::DataSet* main = ef->MainSource() ? ef->MainSource()->dataSet() : nullptr;
  if (!main || main->fieldCount() == 0) return;
  const std::int64_t code = main->fields(0)->asLargeInt();
  if (TKalvDBDataViewProps* p = list->ViewProps()) p->RefreshCrtRecord(code, isNewRecord);
  list->EnableButtons();
}

// ---------------------------------------------------------------------------------------------------------------------
// Default toolbar

TKalvDBDefNavigatorToolbar::TKalvDBDefNavigatorToolbar(Component* AOwner) : TKalvDBNavigatorToolbar(AOwner) {
  // The base made the customizers of its own class; this class has its own list.
  if (!(componentState() & pf::rtl::csDesigning)) {
    RemoveAll(true);
    for (const TKalvCustomizerClass& c : GetCustomizersManager().GetCustomizers(typeid(TKalvDBDefNavigatorToolbar)))
      AddCustomizer(c.Create().release());
  }
  setName("Toolbar");
  setColor(TextToColor("cl3"));
  setBorderStyle(ui::bsNone);
  setBorderWidth(0);
  setBevelOuter(ui::bvLowered);
  font().setStyle(ui::fsBold);
  setCaption("");
  setShowCaption(false);
  // An owner that is not a control counts as width 0. With an owner 985 wide the toolbar's left is
  // 823, which leaves 10 pixels on its right.
  const int ownerWidth = dynamic_cast<ui::Control*>(AOwner) ? static_cast<ui::Control*>(AOwner)->width() : 0;
  setBounds(ownerWidth - 152 - 10, 25, 152, 66);
  struct Spec {
    TKalvGlassButton** field;
    const char* name;
    TKalvButtonKind kind;
    int l, t, w, h;
    std::string caption;
    int result;
    bool cancel, back, small;
  };
  // Save and close share one place, edit and cancel the other. Edit() and View() show one button
  // of each pair, so the overlap is intended.
  const Spec specs[] = {
      {&FBtnSave, "BSave", mkSave, 4, 4, 116, 28, Ctrl32(&TMLCtrl32::mlSalvez, "Salve&z"), ui::mrNone, false, true,
       false},
      {&FBtnEdit, "BEdit", mkEdit, 4, 35, 116, 28, Ctrl32(&TMLCtrl32::mlModific, "&Modific"), ui::mrNone, false, false,
       false},
      {&FBtnIesire, "BClose", mkClose, 4, 4, 116, 28, Ctrl32(&TMLCtrl32::mlIesire, "I&esire"), ui::mrCancel, true,
       false, false},
      {&FBtnRenunt, "BCancel", mkCancel, 4, 35, 116, 28, Ctrl32(&TMLCtrl32::mlRenunt, "&Renunt"), ui::mrNone, true,
       true, false},
      {&FBtnPrev, "BPrev", mkPrev, 123, 4, 21, 19, "&p", ui::mrNone, false, false, true},
      {&FBtnAdd, "BAdd", mkPlus, 123, 24, 21, 19, "&a", ui::mrNone, false, false, true},
      {&FBtnNext, "BNext", mkNext, 123, 44, 21, 19, "&u", ui::mrNone, false, false, true},
  };
  // The hints follow the order of the small buttons in specs (previous, add, next), because
  // smallIndex counts only those. A new small button needs its hint at the matching place.
  const std::string hints[] = {Ctrl32(&TMLCtrl32::mlPrecedentaaltP, "Precedenta#<Alt P>"),
                               Ctrl32(&TMLCtrl32::mlAdaugaaltA, "Adauga#<Alt A>"),
                               Ctrl32(&TMLCtrl32::mlUrmatoareaaltU, "Urmatoarea#<Alt U>")};
  int smallIndex = 0;
  for (const Spec& s : specs) {
    auto* b = new TKalvGlassButton(this);
    b->FaraAddWiz = true;
    b->setName(s.name);
    b->font().setStyle(font().style());
    b->setBounds(s.l, s.t, s.w, s.h);
    b->setParent(this);
    // The toolbar takes a button into its slot when the kind is set on its child.
    b->SetKind(s.kind);
    b->SetCaption(s.caption);
    b->SetModalResult(s.result);
    b->setCancel(s.cancel);
    if (s.small) {
      b->IsNavSmall = true;
      b->SetCaptionVisible(false);
      b->setHint(hints[smallIndex++]);
      b->setShowHint(true);
    } else {
      b->IsNavBtn = true;
      b->setHint(s.caption);
    }
    // Save and cancel start at the back, so that close and edit lie on top for viewing.
    if (s.back) b->sendToBack();
    *s.field = b;
  }
}

void TKalvDBDefNavigatorToolbar::loaded() {
  TKalvDBNavigatorToolbar::loaded();
  ArrangeButtons();
  setParentColor(true);
  if (auto* p = dynamic_cast<ui::Panel*>(parent())) p->setParentColor(true);
}

void TKalvDBDefNavigatorToolbar::resize() {
  TKalvDBNavigatorToolbar::resize();
  ArrangeButtons();
}

void TKalvDBDefNavigatorToolbar::RunCustomizers() { TKalvDBNavigatorToolbar::RunCustomizers(); }

// Lays out the two rows of large buttons and the column of small ones, using the height of the
// button face image, or 28 without one. It returns early until the buttons exist, and FArranging
// stops it from entering itself when a change of bounds leads to another resize.
void TKalvDBDefNavigatorToolbar::ArrangeButtons() {
  if (FArranging || !FBtnIesire) return;
  FArranging = true;
  struct Done {
    bool& f;
    ~Done() { f = false; }
  } done{FArranging};
  int H = 28;
  if (ImageSource && ImageSource->FacesImg())
    if (ui::Bitmap* face = ImageSource->FacesImg()->FacesGetImage(faceButton); face && face->height() > 0)
      H = face->height();
  int h = height();
  int top = (h - 3 - 2 * H) / 2;
  // Caps the upper margin so that a tall toolbar keeps its buttons at the top. With H 28 and
  // height 100 the top would be 20; it becomes 4 and h becomes 67. At height 66 the top is 3 and h
  // stays 66.
  if (const int cap = pf::rtl::mulDiv(4, H, 28); top > cap) {
    top = cap;
    h = 2 * top + 3 + 2 * H;
  }
  const int left = FBtnSave->left();
  FBtnIesire->setBounds(FBtnIesire->left(), top, 90, H);
  FBtnEdit->setBounds(FBtnEdit->left(), top + H + 3, 90, H);
  FBtnSave->setBounds(FBtnSave->left(), top, 90, H);
  FBtnRenunt->setBounds(FBtnRenunt->left(), FBtnEdit->top(), 90, H);
  // The small buttons stand 5 pixels right of the large ones, which are 90 wide. With h 67 and H
  // 28 their tops are 4, 24 and 44: level with the upper row, centred, and ending with the lower
  // row.
  const int smallLeft = left + 90 + 5;
  FBtnAdd->setBounds(smallLeft, (h - 19) / 2, FBtnAdd->width(), 19);
  FBtnPrev->setBounds(smallLeft, FBtnIesire->top(), FBtnPrev->width(), 19);
  FBtnNext->setBounds(smallLeft, FBtnRenunt->top() + H - 19, FBtnNext->width(), 19);
  for (TKalvGlassButton* b : {FBtnSave, FBtnEdit, FBtnIesire, FBtnRenunt, FBtnPrev, FBtnAdd, FBtnNext}) {
    b->SetCentered(true);
    b->SkipAutoDisableParent();
  }
  // Right-aligned controls get a bottom margin so that they end level with the buttons. A client
  // height of 100 without bottom-aligned controls and h 67 give 33; the margin never goes below 0.
  if (!(componentState() & pf::rtl::csDesigning)) {
    int A = clientHeight();
    for (ui::Control* c : controlList())
      if (c->align() == ui::alBottom) A -= c->height();
    for (ui::Control* c : controlList())
      if (c->align() == ui::alRight) {
        c->setAlignWithMargins(true);
        c->setMargins(ui::Margins(0, 0, 0, std::max(0, A - h)));
      }
  }
}

void TKalvDBDefNavigatorToolbar::ClickMe(TKalvButtonKind kind) {
  // Called before the save starts, if the hook is set.
  if (kind == mkSave && KV_ForceKeepAlive) KV_ForceKeepAlive();
  if (kind == mkSave && FBtnSave && FBtnSave->canFocus()) {
    // An editor still being typed in hands its value over when it loses the focus.
    try {
      FBtnSave->setFocus();
    } catch (const std::exception&) {
    }
  }
  // The focus has to move before this call, or the post would miss the text still in the editor. A
  // failed focus change does not stop the save.
  TKalvDBNavigatorToolbar::ClickMe(kind);
  auto back = [](std::initializer_list<TKalvGlassButton*> bs) {
    for (TKalvGlassButton* b : bs)
      if (b) b->sendToBack();
  };
  // Matches the stacking to the button set that should now show: after edit, the edit and close
  // buttons go behind save and cancel; after cancel or save, the reverse. An exception from the
  // operation skips this.
  if (kind == mkEdit) back({FBtnEdit, FBtnIesire});
  else if (kind == mkCancel) back({FBtnRenunt, FBtnSave});
  else if (kind == mkSave) back({FBtnRenunt, FBtnSave});
}

// ---------------------------------------------------------------------------------------------------------------------
// Wiring

TKalvDBNavigatorToolbar* FindNavigatorToolbar(Component* Form) {
  if (!Form) return nullptr;
  for (Component* c : Form->componentList())
    if (auto* t = dynamic_cast<TKalvDBNavigatorToolbar*>(c)) return t;
  return nullptr;
}

// Sets the texts again from the current language table, with the same fallbacks as the
// constructor.
void TKalvDBDefNavigatorToolbar::TranslateTexts() {
  const std::pair<TKalvGlassButton*, std::string> captions[] = {
      {FBtnSave, Ctrl32(&TMLCtrl32::mlSalvez, "Salve&z")},
      {FBtnEdit, Ctrl32(&TMLCtrl32::mlModific, "&Modific")},
      {FBtnIesire, Ctrl32(&TMLCtrl32::mlIesire, "I&esire")},
      {FBtnRenunt, Ctrl32(&TMLCtrl32::mlRenunt, "&Renunt")}};
  for (const auto& [button, caption] : captions)
    if (button) button->SetCaption(caption);
  const std::pair<TKalvGlassButton*, std::string> hints[] = {
      {FBtnPrev, Ctrl32(&TMLCtrl32::mlPrecedentaaltP, "Precedenta#<Alt P>")},
      {FBtnAdd, Ctrl32(&TMLCtrl32::mlAdaugaaltA, "Adauga#<Alt A>")},
      {FBtnNext, Ctrl32(&TMLCtrl32::mlUrmatoareaaltU, "Urmatoarea#<Alt U>")}};
  for (const auto& [button, hint] : hints)
    if (button) button->setHint(hint);
}

// Registers the classes and fills the hooks through which the edit form, the recorder and the
// accelerator panel reach the toolbar as a plain component. It may be called again: classes are
// registered only if missing, and the hooks are simply assigned anew.
void InstallNavigatorToolbar() {
  if (!pf::rtl::getClass("TKalvDBNavigatorToolbar")) PF_CLASS(TKalvDBNavigatorToolbar, TKalvBtnToolbar);
  if (!pf::rtl::getClass("TKalvDBDefNavigatorToolbar")) PF_CLASS(TKalvDBDefNavigatorToolbar, TKalvDBNavigatorToolbar);
  auto& e = EditFormHooks();
  e.DefNavigatorToolbar = [](TKalvDBEditForm* f) -> Component* {
    for (Component* c : f->componentList())
      if (auto* t = dynamic_cast<TKalvDBDefNavigatorToolbar*>(c)) return t;
    return nullptr;
  };
  e.NavigatorAddEnabled = [](Component* t) {
    auto* n = dynamic_cast<TKalvDBDefNavigatorToolbar*>(t);
    return n && n->BtnAdd() && n->BtnAdd()->enabled();
  };
  e.EnableNavigatorExit = [](Component* t) {
    if (auto* n = dynamic_cast<TKalvDBDefNavigatorToolbar*>(t); n && n->BtnIesire()) n->BtnIesire()->setEnabled(true);
  };
  // Looks only at the direct parent, so a button inside a panel on the toolbar does not count.
  auto onToolbar = [](Component* b) {
    auto* c = dynamic_cast<ui::Control*>(b);
    return c && dynamic_cast<TKalvDBDefNavigatorToolbar*>(c->parent()) != nullptr;
  };
  RecorderHooks().OnNavigatorToolbar = onToolbar;
  AccelPanelHooks().OnNavigatorToolbar = onToolbar;
  RecorderHooks().NavigatorToolbar = [](ui::Form* f) -> Component* { return FindNavigatorToolbar(f); };
  KalvFormControlHooks().IsNavigatorButton = [onToolbar](ui::Control* b) { return onToolbar(b); };
  // AddTranslateHook adds to what is there, so this flag keeps a repeated install from adding the
  // hook twice.
  static bool translates = false;
  if (!translates) {
    translates = true;
    AddTranslateHook([](Component* C, IKalvReader&, const std::string&) {
      auto* toolbar = dynamic_cast<TKalvDBDefNavigatorToolbar*>(C);
      if (toolbar) toolbar->TranslateTexts();
      // True tells the caller that the component was a toolbar and has been handled here.
      return toolbar != nullptr;
    });
  }
}

}  // namespace kvz
