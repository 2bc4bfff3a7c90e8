// The find-text dialog.

#include "dialogs/FindText.h"

#include <algorithm>
#include <map>

#include "data/KalvDBCtrlUtils.h"
#include "grid/KalvDBGrids.h"
#include "pf/db/dataset.h"
#include "pf/db/field.h"
#include "pf/rtl/encoding.h"
#include "pf/rtl/strings.h"
#include "pf/rtl/textmatch.h"
#include "pf/ui/application.h"
#include "pf/ui/messages.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

namespace ui = pf::ui;
namespace db = pf::db;
using pf::rtl::Component;

// ---------------------------------------------------------------------------------------------------------------------
// Match rules

namespace {

// The search text's matchers by order, made once per search: the columns of one order share one.
class Matchers {
public:
  // Takes its own copy of the search text, so a later change of FText does not reach matchers
  // built for a running search.
  explicit Matchers(const std::string& Needle) : needle_(Needle) {}
  // The returned reference stays good while this object lives: each matcher sits on the heap
  // behind a unique_ptr, and adding another order moves none of them. FindText keeps such
  // addresses in its column table, so the Matchers object has to outlive that table.
  const pf::rtl::TextMatcher& Of(const std::string& Order) {
    auto it = byOrder_.find(Order);
    if (it == byOrder_.end()) it = byOrder_.emplace(Order, std::make_unique<pf::rtl::TextMatcher>(needle_, Order)).first;
    return *it->second;
  }

private:
  std::string needle_;
  std::map<std::string, std::unique_ptr<pf::rtl::TextMatcher>> byOrder_;
};

// The one shared dialog. Run fills it on demand, and the destructor empties it, so a dialog freed
// by its owner leaves null here and not a dangling pointer.
TFrmFindText* g_Dialog = nullptr;

}  // namespace

std::string FindUpper(const std::string& s) { return pf::rtl::upperCaseFull(s); }

std::string FindFold(const std::string& s) { return pf::rtl::foldCase(s); }

// Builds a matcher for a single comparison. A loop over many candidates should build one matcher
// and reuse it, as FindString and FindNode do.
bool FindTextMatches(const std::string& Candidate, const std::string& SearchText) {
  return pf::rtl::TextMatcher(SearchText, ProgramTextOrder()).contains(Candidate);
}

// Strips the wildcards first and compares what is left. "%COD%" becomes "COD" (folded) with both
// ends open. An empty pattern equals only an empty name, while "%%" leaves an empty text open at
// both ends and so matches every name.
bool FindColumnMatches(const std::string& FieldName, const std::string& Pattern) {
  std::string p = FindFold(Pattern);
  bool anyStart = false, anyEnd = false;
  if (!p.empty() && p[0] == '%') {
    anyStart = true;
    p.erase(0, 1);
  }
  // Only the first "%" still in the text is looked at, and it has to be the last character. In
  // "A%B%" the first one is at place 1 of 4, so both stay ordinary characters.
  if (const std::size_t pc = p.find('%'); pc != std::string::npos && pc + 1 == p.size()) {
    anyEnd = true;
    p.pop_back();
  }
  const std::string name = FindFold(FieldName);
  if (!anyStart && !anyEnd) return name == p;
  if (!anyStart) return name.compare(0, p.size(), p) == 0 && name.size() >= p.size();
  // With a leading "%" only, the first occurrence decides: for "%COD" the name "CODCOD" gives
  // place 0, and 0 + 3 is not 6, so it does not match.
  const std::size_t at = name.find(p);
  if (at == std::string::npos) return false;
  if (anyEnd) return true;
  return at + p.size() == name.size();
}

// ---------------------------------------------------------------------------------------------------------------------
// Building the dialog

TFrmFindText::TFrmFindText(Component* AOwner) : TKalvTitleForm(AOwner) {}

// The test against this matters when Build throws in Run: the half-made form is destroyed before
// it was ever stored in g_Dialog.
TFrmFindText::~TFrmFindText() {
  if (g_Dialog == this) g_Dialog = nullptr;
}

TFrmFindText* TFrmFindText::Dialog() { return g_Dialog; }

// Must not be called from inside a running entry point: Run still writes to the dialog when its
// body ends.
void TFrmFindText::FreeDialog() {
  delete g_Dialog;
  g_Dialog = nullptr;
}

// Run calls this once, straight after construction; the constructor creates no components, so
// nearly every other method needs Build to have finished.
void TFrmFindText::Build() {
  setName("FrmFindText");
  setBorderStyle(ui::bsSingle);
  setBorderIcons(0);
  setColor(pf::rtl::clGray);
  setKeyPreview(true);
  font().setStyle(ui::fsBold);
  // The entry points for grids dereference this list without a check, so it has to exist before
  // the first of them runs its body.
  Suplimentare = std::make_unique<pf::rtl::StringList>();

  PTit = new TKalvTitleMovePanel(this);
  PTit->setName("PTit");
  PTit->setParent(this);
  PTit->setAlign(ui::alTop);
  PTit->setHeight(22);
  PTit->setBevelOuter(ui::bvNone);
  PTit->setCaption("");
  auto* strip = new TKalvTitleBar(this);
  strip->setName("KalvTitleBar1");
  strip->setParent(PTit);
  strip->setAlign(ui::alClient);
  strip->SetStartColor(pf::rtl::clGray);
  strip->SetEndColor(pf::rtl::clGray);
  bclose = new TKalvGlassButton(this);
  bclose->SetKind(mkXRosu);
  bclose->setName("bclose");
  bclose->setParent(PTit);
  bclose->setAlign(ui::alRight);
  bclose->setWidth(39);
  bclose->setHeight(18);
  bclose->SetCaptionVisible(false);
  bclose->SetModalResult(ui::mrCancel);
  bclose->setTabStop(false);

  PAll = new ui::Panel(this);
  PAll->setName("PAll");
  PAll->setParent(this);
  PAll->setAlign(ui::alClient);
  PAll->setBevelOuter(ui::bvNone);
  PAll->setBorderWidth(5);
  PAll->setParentColor(true);
  PAll->setCaption("");
  PText = new ui::Panel(this);
  PText->setName("PText");
  PText->setParent(PAll);
  PText->setAlign(ui::alTop);
  PText->setHeight(21);
  PText->setBevelOuter(ui::bvNone);
  PText->setCaption("");
  Combo = new TKalvActiveCombo(this);
  Combo->setName("Combo");
  Combo->setParent(PText);
  Combo->setAlign(ui::alClient);
  // The box shows capitals while typing, in line with TakeSearchText, which puts the text through
  // FindUpper before it is searched and stored.
  Combo->setCharCase(ui::ecUpperCase);
  Combo->setColor(TextToColor("clPaper"));
  Combo->setSorted(false);  // newest first: the history keeps its own order
  Combo->setDropDownCount(10);
  PButt = new ui::Panel(this);
  PButt->setName("PButt");
  PButt->setParent(PAll);
  PButt->setAlign(ui::alClient);
  PButt->setBevelOuter(ui::bvNone);
  PButt->setBorderWidth(3);
  PButt->setParentColor(true);
  PButt->setCaption("");
  // Running left place shared by the calls of the lambda below: with widths 36, 36, 36 and 38 the
  // buttons get 0, 37, 74 and 111. Reordering the calls reorders the buttons.
  int x = 0;
  auto button = [this, &x](const char* name, TKalvButtonKind kind, const char* hint, int w, ui::Align a, int result) {
    auto* b = new TKalvGlassButton(this);
    b->SetKind(kind);
    b->setName(name);
    // Aligned controls line up by their places: the order of creation is the order on the panel.
    b->setLeft(x);
    x += w + 1;
    b->setParent(PButt);
    b->setAlign(a);
    b->setWidth(w);
    b->setHeight(25);
    b->setHint(hint);
    b->setShowHint(true);
    b->SetCaptionVisible(false);
    b->SetModalResult(result);
    return b;
  };
  // The modal result decides what happens after the click's search: mrOk ends the modal show, so
  // this button and BFindNext search once and close, while bFindNextAll with mrNone leaves the
  // dialog open for another search.
  bFind = button("bFind", mkLupa, "Prima aparitie#F4", 36, ui::alLeft, ui::mrOk);
  BFindNext = button("BFindNext", mkFindNext, "Urmatoarea#F5", 36, ui::alLeft, ui::mrOk);
  bFindNextAll = button("bFindNextAll", mkFindNext, "Cautare#repetata", 36, ui::alLeft, ui::mrNone);
  bHome = button("bHome", mkFirstPag, "Home", 38, ui::alRight, ui::mrNone);
  bHome->setTabStop(false);
  PEOF = new ui::Panel(this);
  PEOF->setName("PEOF");
  // A place smaller than that of bHome puts the end marker to its left, as both are aligned right.
  PEOF->setLeft(0);
  PEOF->setParent(PButt);
  PEOF->setAlign(ui::alRight);
  PEOF->setWidth(64);
  PEOF->setBevelOuter(ui::bvNone);
  PEOF->setParentColor(true);
  PEOF->setCaption("");
  PEOF->setVisible(false);
  KalvActiveLabel1 = new TKalvActiveLabel(this);
  KalvActiveLabel1->setName("KalvActiveLabel1");
  KalvActiveLabel1->setParent(PEOF);
  KalvActiveLabel1->setAlign(ui::alClient);
  KalvActiveLabel1->setAlignment(ui::taCenter);
  KalvActiveLabel1->setLayout(ui::tlCenter);
  KalvActiveLabel1->font().setColor(pf::rtl::clWhite);
  KalvActiveLabel1->font().setStyle(ui::fsBold);
  KalvActiveLabel1->SetAccelColor(pf::rtl::clRed);
  KalvActiveLabel1->SetIsFormated(true);
  KalvActiveLabel1->setCaption("~Sfarsit !");
  KalvActiveLabel1->SetBlinkingInterval(400);
  // Outside the visible area: Esc reaches the form through its cancel button.
  Button1 = new ui::Button(this);
  Button1->setName("Button1");
  Button1->setParent(this);
  Button1->setCaption("Cancel");
  Button1->setCancel(true);
  Button1->setModalResult(ui::mrCancel);
  Button1->setBounds(-200, -200, 75, 25);
  Panel1 = new ui::Panel(this);
  Panel1->setName("Panel1");
  Panel1->setParent(this);
  Panel1->setBounds(-300, -300, 10, 10);
  Panel1->setCaption("");

  setClientWidth(269);
  setClientHeight(87);
  loaded();
  SetCaption("Cauta text");

  // The handlers are bound last, when every component they touch exists.
  onShow = pf::rtl::NotifyEvent::bind(this, &TFrmFindText::KalvTitleFormShow);
  onKeyPress = [this](Component* s, char32_t& k) { KalvTitleFormKeyPress(s, k); };
  Combo->onKeyPress = [this](Component* s, char32_t& k) { ComboKeyPress(s, k); };
  bFind->onClick = pf::rtl::NotifyEvent::bind(this, &TFrmFindText::bFindClick);
  // Both repeat buttons share one handler; they differ only in their modal results.
  BFindNext->onClick = pf::rtl::NotifyEvent::bind(this, &TFrmFindText::bFindNextAllClick);
  bFindNextAll->onClick = pf::rtl::NotifyEvent::bind(this, &TFrmFindText::bFindNextAllClick);
  bHome->onClick = pf::rtl::NotifyEvent::bind(this, &TFrmFindText::bHomeClick);
  for (ui::Panel* p : {PAll, PText, PButt}) p->onClick = pf::rtl::NotifyEvent::bind(this, &TFrmFindText::PTextClick);
}

// ---------------------------------------------------------------------------------------------------------------------
// Frame of the entry points

template <class Fn>
void TFrmFindText::Run(bool Create, Fn&& Body) {
  // A repeat entry point passes Create as false and so does nothing until an Execute entry point
  // has made the dialog.
  if (!g_Dialog) {
    if (!Create) return;
    auto* d = new TFrmFindText(ChooseOwner(nullptr));
    // Holds the new form until Build has succeeded. If Build throws, the form is freed and
    // g_Dialog stays null, so the next call starts afresh.
    std::unique_ptr<TFrmFindText> guard(d);
    d->Build();
    g_Dialog = guard.release();
  }
  TFrmFindText* d = g_Dialog;
  // A modal dialog keeps handling messages, so a find command can arrive while one is still
  // running. It is dropped here; otherwise it would replace the targets of the running search and
  // clear them on its way out.
  if (d->SearchTextMode) return;
  d->SearchTextMode = true;
  // Resets the flag and the targets on every way out, exceptions included. A flag left set would
  // block all later searches.
  struct Done {
    TFrmFindText* d;
    ~Done() {
      d->SearchTextMode = false;
      d->ClearTargets();
    }
  } done{d};
  Body(d);
}

// Drops the borrowed pointers, so none is kept after the target's form may have gone, and the next
// run starts with no target. FCurrentPos, FRichSec and FSuplimMatchGrid are left alone on purpose
// of the repeat searches, which read them in a later run.
void TFrmFindText::ClearTargets() {
  FRich = nullptr;
  FRichSelect = nullptr;
  FColGrid = nullptr;
  FGrid = nullptr;
  FTree = nullptr;
  FSGrid = nullptr;
  FDataSet = nullptr;
  FCursorCloned = false;
}

namespace {
// Giving the focus back is a courtesy: a control that refuses it must not turn a finished search
// into an error, so standard exceptions end here.
void FocusTarget(ui::WinControl* t) {
  if (t && t->canFocus()) {
    try {
      t->setFocus();
    } catch (const std::exception&) {
    }
  }
}
}  // namespace

void TFrmFindText::ShowEOF(bool Show) {
  PEOF->setVisible(Show);
  KalvActiveLabel1->SetBlinkingEnabled(Show);
}

bool TFrmFindText::EndMarkerShown() const { return PEOF->visible(); }

std::vector<std::string> TFrmFindText::History() const {
  std::vector<std::string> r;
  for (int i = 0; i < Combo->items().count(); ++i) r.push_back(Combo->items()[i]);
  return r;
}

// Works in screen coordinates. For a grid the dialog goes 30 above it, or near its lower edge when
// there is no room. Take a 275 by 110 dialog and a grid at (900, 50), 400 high, on a 1024 by 768
// screen: top is 50 - 110 - 30 = -90, so it becomes 50 + 400 - 30 = 420; left 900 + 275 passes
// 1024, so it becomes 749.
void TFrmFindText::PlaceOver(ui::Control* T, Target Kind) {
  const pf::rtl::Point O = T->clientToScreen(pf::rtl::Point(0, 0));
  const int screenW = ui::screen().width(), screenH = ui::screen().height();
  ui::Form* main = ui::application().mainForm();
  int top = 0, left = 0;
  // With a designed position the form keeps the bounds set at the end of this method when it is
  // shown.
  setPosition(ui::poDesigned);
  if (Kind == tString || Kind == tRich) {
    top = O.y - height() - 30;
    left = O.x;
    if (top < 0) top = O.y + T->height() - 30;
    const int mainH = main ? main->height() : screenH;
    if (top + height() > mainH) {
      top = mainH - height();
      left = O.x - width();
    }
    if (left + width() > screenW) left -= T->width();
  } else if (Kind == tGrid || Kind == tCol) {
    top = O.y - height() - 30;
    left = O.x;
    if (top < 0) top = O.y + T->height() - 30;
    if (top + height() > screenH) top = O.y;
    if (left + width() > screenW) left = screenW - width();
  } else {
    top = O.y - T->height() - 30;
    left = O.x + T->clientWidth();
    if (top < 0) top = O.y - 30;
    if (left + width() > screenW) left = O.x - width();
  }
  setBounds(left, top, width(), height());
}

// Returns only when the dialog closes; the searches run meanwhile from its button and key
// handlers. The end marker is cleared first because the dialog is reused and may still carry it
// from an earlier search.
void TFrmFindText::ShowModally(Target Kind) {
  ShowEOF(false);
  const bool rich = Kind == tRich;
  BFindNext->setVisible(!rich);
  bFindNextAll->setVisible(!rich);
  showModal();
}

// ---------------------------------------------------------------------------------------------------------------------
// Entry points

void TFrmFindText::Execute(ui::Control* ParentFrm, TKalvDBCustomGrid* aGrid, const std::string& DefText) {
  (void)ParentFrm;
  if (!aGrid) return;
  Run(true, [&](TFrmFindText* d) {
    d->FGrid = aGrid;
    aGrid->AddSuplimentare(*d->Suplimentare);
    // Starts from the column of the last match, so a repeated search in the dialog moves on from
    // there.
    d->FCurrentCol = aGrid->FindedColumn();
    d->FText = DefText;
    d->PlaceOver(aGrid, tGrid);
    d->ShowModally(tGrid);
    FocusTarget(aGrid);
  });
}

void TFrmFindText::FindNext(ui::Control* ParentFrm, TKalvDBCustomGrid* aGrid) {
  (void)ParentFrm;
  if (!aGrid) return;
  Run(false, [&](TFrmFindText* d) {
    db::DataSet* ds = aGrid->dataSource() ? aGrid->dataSource()->dataSet() : nullptr;
    // At the end of the data there is nothing further to search, so the cursor and the end marker
    // stay as they are.
    if (!ds || ds->eof()) return;
    d->FGrid = aGrid;
    aGrid->AddSuplimentare(*d->Suplimentare);
    // A match in a supplementary field was reported on column 0. Resuming from there would walk
    // the same record again and stop on the same field, so -1 sends the search straight to the
    // next record.
    d->FCurrentCol = d->FSuplimMatchGrid == aGrid ? -1 : aGrid->FindedColumn();
    d->SearchOnwards();
    FocusTarget(aGrid);
  });
}

void TFrmFindText::ExecuteCol(ui::Control* ParentFrm, TKalvDBCustomGrid* aGrid, const std::string& DefText) {
  (void)ParentFrm;
  if (!aGrid) return;
  Run(true, [&](TFrmFindText* d) {
    d->FColGrid = aGrid;
    aGrid->AddSuplimentare(*d->Suplimentare);
    d->FCurrentCol = aGrid->selectedIndex();
    d->FText = DefText;
    d->PlaceOver(aGrid, tCol);
    d->ShowModally(tCol);
    FocusTarget(aGrid);
  });
}

void TFrmFindText::FindNextCol(ui::Control* ParentFrm, TKalvDBCustomGrid* aGrid) {
  (void)ParentFrm;
  if (!aGrid) return;
  Run(false, [&](TFrmFindText* d) {
    // On the last column no column is left to search, so the call ends quietly.
    if (aGrid->selectedIndex() >= aGrid->Columns().count() - 1) return;
    d->FColGrid = aGrid;
    d->FCurrentCol = aGrid->selectedIndex();
    d->SearchOnwards();
    FocusTarget(aGrid);
  });
}

void TFrmFindText::ExecuteString(ui::Control* ParentFrm, ui::StringGrid* aSGrid, const std::string& DefText) {
  (void)ParentFrm;
  if (!aSGrid) return;
  Run(true, [&](TFrmFindText* d) {
    d->FSGrid = aSGrid;
    // FCurrentCol holds a row number for a string grid and an absolute node index for a tree; only
    // the grid searches use it as a column.
    d->FCurrentCol = aSGrid->row();
    d->FText = DefText;
    d->PlaceOver(aSGrid, tString);
    d->ShowModally(tString);
    FocusTarget(aSGrid);
  });
}

void TFrmFindText::FindStringNext(ui::Control* ParentFrm, ui::StringGrid* aSGrid) {
  (void)ParentFrm;
  if (!aSGrid) return;
  Run(false, [&](TFrmFindText* d) {
    d->FSGrid = aSGrid;
    // Reads the row afresh, so the repeat goes on from where the user has moved to and not from
    // the last match.
    d->FCurrentCol = aSGrid->row();
    d->SearchOnwards();
    FocusTarget(aSGrid);
  });
}

void TFrmFindText::ExecuteTree(ui::Control* ParentFrm, ui::TreeView* aTree, const std::string& DefText) {
  (void)ParentFrm;
  if (!aTree) return;
  Run(true, [&](TFrmFindText* d) {
    d->FTree = aTree;
    d->FCurrentCol = aTree->selected() ? aTree->selected()->absoluteIndex() : 0;
    // A default text is searched at once without showing the dialog. It goes through the box
    // because TakeSearchText reads the search text from there.
    if (!DefText.empty()) {
      d->Combo->setText(FindUpper(DefText));
      d->FindNode(true);
    } else {
      d->FText = DefText;
      d->PlaceOver(aTree, tTree);
      d->ShowModally(tTree);
    }
    FocusTarget(aTree);
  });
}

void TFrmFindText::FindTreeNext(ui::Control* ParentFrm, ui::TreeView* aTree) {
  (void)ParentFrm;
  if (!aTree) return;
  Run(false, [&](TFrmFindText* d) {
    d->FTree = aTree;
    // Without a selected node the repeat starts at the first node.
    d->FCurrentCol = aTree->selected() ? aTree->selected()->absoluteIndex() : -1;
    d->SearchOnwards();
    FocusTarget(aTree);
  });
}

namespace {
// Lets a rich edit and a memo share the code below, which sees them only as a WinControl. The
// function keeps a bare pointer to the control; ClearTargets drops the dialog's copy at the end of
// each run.
template <class T>
std::function<void(int, int)> Selector(T* t) {
  return [t](int start, int length) {
    t->setSelStart(start);
    t->setSelLength(length);
  };
}
}  // namespace

void TFrmFindText::ExecuteRich(ui::Control*, ui::RichEdit* aREdit, const std::string& DefText) {
  if (aREdit) ExecuteRichOn(aREdit, Selector(aREdit), DefText);
}
void TFrmFindText::FindRichNext(ui::Control*, ui::RichEdit* aREdit) {
  if (aREdit) FindRichNextOn(aREdit, Selector(aREdit));
}
void TFrmFindText::ExecuteRich(ui::Control*, ui::Memo* aMemo, const std::string& DefText) {
  if (aMemo) ExecuteRichOn(aMemo, Selector(aMemo), DefText);
}
void TFrmFindText::FindRichNext(ui::Control*, ui::Memo* aMemo) {
  if (aMemo) FindRichNextOn(aMemo, Selector(aMemo));
}

void TFrmFindText::ExecuteRichOn(ui::WinControl* Target, std::function<void(int, int)> Select,
                                 const std::string& DefText) {
  Run(true, [&](TFrmFindText* d) {
    d->FRich = Target;
    d->FRichSelect = Select;
    // Searches run over this copy, and FCurrentPos counts within it. Text changed in the control
    // afterwards is not seen until the dialog is opened over it again.
    d->FRichSec = Target->text();
    d->FCurrentPos = 0;
    d->FText = DefText;
    d->PlaceOver(Target, tRich);
    d->ShowModally(tRich);
    FocusTarget(Target);
  });
}

// Takes up FCurrentPos and FRichSec as the last ExecuteRichOn and its searches left them, so
// Target has to be the control that call was made for.
void TFrmFindText::FindRichNextOn(ui::WinControl* Target, std::function<void(int, int)> Select) {
  Run(false, [&](TFrmFindText* d) {
    d->FRich = Target;
    d->FRichSelect = Select;
    d->SearchOnwards();
    FocusTarget(Target);
  });
}

void TFrmFindText::AddSuplimentare(const std::string& FldName) { Suplimentare->add(FldName); }

// ---------------------------------------------------------------------------------------------------------------------
// Search text, history and the buttons

bool TFrmFindText::TakeSearchText() {
  // FText is set even when the result is empty; the callers then give up before moving the target.
  const std::string t = FindUpper(Combo->text());
  FText = t;
  if (t.empty()) return false;
  // Repeating the same text leaves the list untouched. A new one moves to the top: with B, A in
  // the list, searching A gives A, B.
  if (t != FLastText) {
    auto& items = Combo->items();
    // Runs backwards so that removing an entry does not shift those still to be checked.
    for (int i = items.count() - 1; i >= 0; --i)
      if (items[i] == t) items.remove(i);
    items.insert(0, t);
    FLastText = t;
    Combo->setText(t);
  }
  return true;
}

// Run sets one target at a time and clears it afterwards, so the order of these tests does not
// matter. SearchOnwards relies on the same rule.
void TFrmFindText::SearchFromStart() {
  if (FGrid) FindText(true);
  else if (FTree) FindNode(true);
  else if (FSGrid) FindString(true);
  else if (FColGrid) FindCol(true);
  else if (FRich) FindRich(true);
}

void TFrmFindText::SearchOnwards() {
  if (FGrid) FindText(false);
  else if (FTree) FindNode(false);
  else if (FSGrid) FindString(false);
  else if (FColGrid) FindCol(false);
  else if (FRich) FindRich(false);
}

void TFrmFindText::bFindClick(Component*) { SearchFromStart(); }

void TFrmFindText::bFindNextAllClick(Component*) { SearchOnwards(); }

void TFrmFindText::KalvTitleFormShow(Component*) {
  if (Combo->canFocus()) Combo->setFocus();
}

// The form previews keys, so it sees Enter before the box does. Zeroing the key makes the test in
// ComboKeyPress fail, and one press does not search twice.
void TFrmFindText::KalvTitleFormKeyPress(Component*, char32_t& Key) {
  if (Key == '\r') {
    Key = 0;
    bFindNextAll->click();
  }
}

void TFrmFindText::ComboKeyPress(Component*, char32_t& Key) {
  if (Key == '\r') {
    Key = 0;
    SearchOnwards();
  }
}

void TFrmFindText::keyDown(int& key, ui::ShiftState shift) {
  // Enter belongs to the repeated search, not to a default button.
  if (key == ui::VK_RETURN) {
    key = 0;
    bFindNextAll->click();
    return;
  }
  TKalvTitleForm::keyDown(key, shift);
}

void TFrmFindText::PTextClick(Component*) {
  // In touch mode the panels around the box act as part of it, which gives a finger a larger area
  // to hit.
  if (g_TouchMode) Combo->click();
}

void TFrmFindText::BCloseClick(Component*) { close(); }

// Moves the target itself back to its start without searching.
void TFrmFindText::bHomeClick(Component*) {
  FCurrentCol = 0;
  if (FGrid) {
    db::DataSet* ds = FGrid->dataSource() ? FGrid->dataSource()->dataSet() : nullptr;
    if (ds && ds->active()) {
      ds->first();
      // Clears the end marker, except on an empty data set, where the start is also the end.
      ShowEOF(ds->isEmpty());
    }
    FGrid->setSelectedIndex(0);
    FGrid->SetFindedColumn(-1);
  } else if (FColGrid) {
    ShowEOF(false);
    FColGrid->setSelectedIndex(0);
    FColGrid->SetFindedColumn(-1);
  } else if (FTree) {
    if (FTree->items().count() > 0) FTree->setSelected(FTree->items().item(0));
  } else if (FSGrid) {
    FSGrid->setRow(0);
  } else if (FRich) {
    // Only the search position goes back; the selection in the control stays until the next match.
    FCurrentPos = 0;
  }
}

// ---------------------------------------------------------------------------------------------------------------------
// Searches

void TFrmFindText::FindText(bool FromStart) {
  if (!FGrid || !FGrid->dataSource()) return;
  db::DataSet* ds = FGrid->dataSource()->dataSet();
  if (!ds || !ds->active()) return;
  if (!TakeSearchText()) return;
  FDataSet = ds;
  FTextFound = false;
  // What each column offers to the search, resolved once: the rule is the same for every record.
  struct Col {
    TKalvDBColumn* column = nullptr;
    db::Field* field = nullptr;
    int kind = 0;  // 0 field text, 1 pick-list text, 2 lookup text
    const pf::rtl::TextMatcher* matcher = nullptr;  // by the field's order, the program's for shown lines
  };
  Matchers matchers(FText);
  const int count = FGrid->Columns().count();
  // One entry for each grid column, so an index here is the grid's own column index. Skipped
  // columns keep a null field, which cellMatches treats as no match.
  std::vector<Col> cols(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    TKalvDBColumn* c = FGrid->Columns().Item(i);
    if (!c || c->IsSelector || c->Hidden()) continue;
    db::Field* f = ds->findField(c->fieldName());
    if (!f) continue;
    // Pick-list translation wins over lookup when a column has both, so the search reads the
    // translated text.
    const int kind = c->TranslateValue() ? 1 : c->IsLookupBtn() ? 2 : 0;
    cols[std::size_t(i)] = {c, f, kind, &matchers.Of(kind == 0 ? TextMatchOrder(*f) : ProgramTextOrder())};
  }
  std::vector<std::pair<db::Field*, const pf::rtl::TextMatcher*>> extra;
  // Names the data set does not know are passed over.
  for (int i = 0; i < Suplimentare->count(); ++i)
    if (db::Field* f = ds->findField((*Suplimentare)[i])) extra.emplace_back(f, &matchers.Of(TextMatchOrder(*f)));
  const int last = count - 1;

  // Bound controls would otherwise follow every record the loop steps through. The guard below
  // switches them on again on every way out, after the found column has been selected.
  ds->disableControls();
  struct Enable {
    db::DataSet* ds;
    ~Enable() { ds->enableControls(); }
  } enable{ds};
  // Goes cell by cell, then to the next record. With three columns last is 2, so the column runs
  // 0, 1, 2 and then 0 of the next record; -1 goes to the next record directly.
  auto advance = [&] {
    if (FCurrentCol == -1 || FCurrentCol >= last) {
      FCurrentCol = 0;
      ds->next();
    } else {
      ++FCurrentCol;
    }
  };
  auto cellMatches = [&](int i) {
    // FCurrentCol can come from the grid's last found column, so it may be out of range; such a
    // place counts as no match.
    if (i < 0 || i >= count) return false;
    const Col& c = cols[std::size_t(i)];
    if (!c.field) return false;
    // A plain text is looked at where it is kept: most cells of a long search are plain texts.
    std::string_view stored;
    // When the field cannot give a view of its stored text, the code below builds the text
    // instead.
    if (c.kind == 0 && c.field->textView(stored)) return c.matcher->contains(stored);
    std::string text;
    if (c.kind == 1) FieldValueToText(c.field, text, &c.column->pickList());
    else if (c.kind == 2) text = c.column->GetLookupText(c.field->asLargeInt());
    else text = c.field->text();
    return c.matcher->contains(text);
  };
  auto extraMatches = [&] {
    for (const auto& [f, matcher] : extra) {
      std::string_view stored;
      if (f->textView(stored) ? matcher->contains(stored) : matcher->contains(f->text())) return true;
    }
    return false;
  };

  // From the start, the first cell is itself tested. A repeat steps off the current cell first, or
  // it would find the same match again.
  if (FromStart) {
    FCurrentCol = 0;
    ds->first();
  } else {
    advance();
  }
  bool inExtra = false;
  while (!ds->eof() && !FTextFound) {
    // The supplementary fields are tried only once the record's last column has failed, so a match
    // in a visible cell from the current column on comes first.
    if (cellMatches(FCurrentCol)) {
      FTextFound = true;
    } else if (FCurrentCol == last && extraMatches()) {
      FTextFound = true;
      inExtra = true;
    }
    if (!FTextFound) advance();
  }
  // Forgets the earlier supplementary match, so FindNext resumes by column unless this search ends
  // in such a field again.
  FSuplimMatchGrid = nullptr;
  if (FTextFound && !inExtra) {
    FGrid->SetFindedColumn(FCurrentCol);
    FGrid->setSelectedIndex(FCurrentCol);
  } else if (FTextFound) {
    // A supplementary field has no cell to show, so the first column is selected. The -1 makes a
    // repeat from the open dialog leave this record, and FSuplimMatchGrid does the same for a
    // later FindNext.
    FGrid->SetFindedColumn(0);
    FGrid->setSelectedIndex(0);
    FCurrentCol = -1;
    FSuplimMatchGrid = FGrid;
  } else {
    ShowEOF(ds->eof());
  }
}

void TFrmFindText::FindCol(bool FromStart) {
  if (!FColGrid || !FColGrid->dataSource()) return;
  if (!TakeSearchText()) return;
  FTextFound = false;
  const int count = FColGrid->Columns().count();
  // Follows the grid's selected column, not FCurrentCol, so a column the user picks in between
  // becomes the new starting point.
  const int start = FromStart ? 0 : FColGrid->selectedIndex() + 1;
  for (int i = std::max(start, 0); i < count; ++i) {
    TKalvDBColumn* c = FColGrid->Columns().Item(i);
    // Field names are compared, not column titles, and the whole name has to match unless the text
    // holds wildcards: "COD" finds only COD, "COD%" also finds CODART.
    if (!c || !FindColumnMatches(c->fieldName(), FText)) continue;
    FTextFound = true;
    FCurrentCol = i;
    FColGrid->SetFindedColumn(i);
    FColGrid->setSelectedIndex(i);
    // Scrolls the found column to the left edge; the scroll place counts raw grid columns, hence
    // the conversion from the data index.
    FColGrid->setLeftCol(FColGrid->dataToRawCol(i));
    return;
  }
  ShowEOF(true);
}

void TFrmFindText::FindString(bool FromStart) {
  if (!FSGrid) return;
  if (!TakeSearchText()) return;
  const pf::rtl::TextMatcher needle(FText, ProgramTextOrder());
  FTextFound = false;
  // Only the cells of column 1 are searched. A repeat starts one row below the current one: from
  // row 4 it begins at 5.
  for (int r = FromStart ? 0 : std::max(FCurrentCol + 1, 0); r < FSGrid->rowCount(); ++r) {
    if (!needle.contains(FSGrid->cells(1, r))) continue;
    FTextFound = true;
    FCurrentCol = r;
    FSGrid->setRow(r);
    return;
  }
  ShowEOF(true);
}

void TFrmFindText::FindNode(bool FromStart) {
  if (!FTree) return;
  if (!TakeSearchText()) return;
  const pf::rtl::TextMatcher needle(FText, ProgramTextOrder());
  FTextFound = false;
  const int count = FTree->items().count();
  // Goes through the nodes by absolute index, so nodes inside collapsed branches are searched too.
  for (int i = FromStart ? 0 : std::max(FCurrentCol + 1, 0); i < count; ++i) {
    ui::TreeNode* n = FTree->items().item(i);
    if (!n || !needle.contains(n->text())) continue;
    FTextFound = true;
    FCurrentCol = i;
    // Opens the way to a node in a collapsed branch before it is selected.
    if (!n->isVisible()) n->makeVisible();
    FTree->setSelected(n);
    return;
  }
  ShowEOF(true);
}

void TFrmFindText::FindRich(bool FromStart) {
  if (!FRich) return;
  if (!TakeSearchText()) return;
  FTextFound = false;
  if (FromStart) FCurrentPos = 0;
  // Places are counted in the text's characters, whatever the letters the match holds.
  const pf::rtl::TextMatcher needle(FText, ProgramTextOrder());
  std::size_t start = 0, end = 0;
  // The negative test comes first because the cast would turn -1 into a huge unsigned place. On
  // failure FCurrentPos is unchanged, so a repeat gives the same answer until the position is
  // reset.
  if (FCurrentPos < 0 || !needle.find(FRichSec, std::size_t(FCurrentPos), start, end)) {
    ShowEOF(true);
    return;
  }
  FTextFound = true;
  FocusTarget(FRich);
  if (FRichSelect) FRichSelect(int(start), int(end - start));
  // The next search starts right after this match, so matches do not overlap: "AA" in "AAAA" is
  // found at 0 and then at 2.
  FCurrentPos = int(end);
}

// ---------------------------------------------------------------------------------------------------------------------
// The grid's find commands

namespace {
// Carries the grid's find commands over to the static entry points; it holds no state, so one
// object serves all grids.
struct GridFindText : IKalvFindText {
  void Execute(ui::Control* parentForm, TKalvDBCustomGrid* grid, const std::string& text) override {
    TFrmFindText::Execute(parentForm, grid, text);
  }
  void FindNext(ui::Control* parentForm, TKalvDBCustomGrid* grid) override {
    TFrmFindText::FindNext(parentForm, grid);
  }
};
}  // namespace

void InstallFindTextDialog() {
  // Static because g_FindTextDialog keeps its address after this function returns.
  static GridFindText seam;
  g_FindTextDialog = &seam;
  // The empty default text matters: ExecuteTree shows the dialog for it, while any other text
  // would be searched at once.
  TreeFindHook() = [](TKalvTreeView* tree, bool repeat) {
    if (repeat) TFrmFindText::FindTreeNext(tree->parent(), tree);
    else TFrmFindText::ExecuteTree(tree->parent(), tree, "");
  };
}

}  // namespace kvz
