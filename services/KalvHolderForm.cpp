/*
 * Builds the window of the message stack and hands it to the stack as an IMsgHolderView. Data goes
 * out from the TMsgHolder through ShowLines and ShowState, which copy its lists and fields into
 * the controls; user actions come back as calls on the holder or as direct writes to its fields.
 * The syncing_ flag separates the two directions, so that a refresh is not taken for user input.
 * Positions need translating on the way, because the holder counts bytes in CR LF text and the
 * memos count characters. InstallMsgHolderWindow connects all this and has to run before a stack
 * is opened if that stack is to have a window.
 */
#include "services/KalvHolderForm.h"

#include <algorithm>

#include "pf/rtl/strings.h"
#include "pf/ui/actions.h"
#include "pf/ui/application.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/extctrls.h"

using namespace pf::ui;

namespace {

constexpr Color clStackBack = 0xEDEDED, clStackBar = 0xCFCFCF;

// Only the dimension that the alignment leaves free is set from size: the height for alTop and
// alBottom, the width for alLeft and alRight. For alClient size is ignored, so callers pass 0.
Panel* makePanel(pf::rtl::Component* owner, WinControl* parent, const std::string& name, Align align, int size) {
  auto* p = new Panel(owner);
  p->setName(name);
  p->setParent(parent);
  p->setAlign(align);
  if (align == alTop || align == alBottom) p->setHeight(size);
  if (align == alLeft || align == alRight) p->setWidth(size);
  p->setBevelOuter(bvNone);
  p->setShowCaption(false);
  return p;
}

Button* makeButton(pf::rtl::Component* owner, WinControl* parent, const std::string& name, const std::string& caption,
                   const std::string& hint, int left, int width) {
  auto* b = new Button(owner);
  b->setName(name);
  b->setParent(parent);
  b->setCaption(caption);
  b->setHint(hint);
  // An empty hint, as the cancel button has, switches hints off for that button.
  b->setShowHint(!hint.empty());
  b->setBounds(left, 5, width, 24);
  return b;
}

Label* makeLabel(pf::rtl::Component* owner, WinControl* parent, const std::string& caption) {
  auto* l = new Label(owner);
  l->setParent(parent);
  l->setAlign(alTop);
  l->setCaption(caption);
  return l;
}

Memo* makeMemo(pf::rtl::Component* owner, WinControl* parent, const std::string& name, Align align) {
  auto* m = new Memo(owner);
  m->setName(name);
  m->setParent(parent);
  m->setAlign(align);
  m->setScrollBars(ssVertical);
  return m;
}

// The byte position in the holder's CR LF text as a character position in a memo's text.
int memoPosition(const std::string& crlfText, int bytePos) {
  // Cuts the text at the byte position, drops each CR and counts the remaining UTF-8 characters,
  // so a line break counts as one. For "ă", CR, LF, "b" and bytePos 4 the prefix is 4 bytes long
  // and the result is 2. A negative bytePos gives 0, and one past the end gives the length of the
  // whole text.
  std::string prefix = crlfText.substr(0, static_cast<std::size_t>(std::max(0, bytePos)));
  prefix = pf::rtl::stringReplace(prefix, "\r", "");
  return static_cast<int>(pf::rtl::utf8::length(prefix));
}

// The stack's view: its window lives until the stack goes, then is released after the current event.
class HolderView : public IMsgHolderView {
public:
  explicit HolderView(TMsgHolderForm* form) : form_(form) {}
  ~HolderView() override {
    // Cleared first, so that taking the window down cannot call CloseMsgHolder again while the
    // stack is already being destroyed. The release is deferred because the destruction can start
    // inside a handler of this very form, such as the click on oBtCancel.
    form_->onClose = nullptr;
    form_->hide();
    releaseComponent(form_);
  }
  void ShowStack() override {
    // Read before the window is shown, since showing it may change the active form. State and
    // lines are filled in before the window appears.
    Form* previous = screen().activeForm();
    form_->ShowState();
    form_->ShowLines();
    form_->showNoActivate();
    // Focus returns only to a different form that is still visible and enabled.
    if (previous && previous != form_ && previous->visible() && previous->enabled()) {
      try {
        previous->setFocus();
      } catch (...) {
        // the focus is a courtesy
      }
    }
  }
  void LinesChanged() override { form_->ShowLines(); }
  void StateChanged() override { form_->ShowState(); }
  void SelectInMain(int Start, int Length) override { form_->SelectInMain(Start, Length); }
  void BringToFront() override { form_->bringToFront(); }
  int KMemoCaret() override { return form_->KMemoCaret(); }

private:
  TMsgHolderForm* form_;
};

}  // namespace

TMsgHolderForm::TMsgHolderForm(pf::rtl::Component* Owner, TMsgHolder& H) : Form(Owner), Holder(H) {
  setName("MsgHolder");
  setCaption("Stiva de mesaje");
  setBorderStyle(bsSizeToolWin);
  setFormStyle(fsStayOnTop);
  setKeyPreview(true);
  setColor(clStackBack);
  font().setName("Segoe UI");
  font().setHeight(-11);

  PStart = makePanel(this, this, "PStart", alTop, 34);
  PStart->setColor(clStackBar);
  Panel1 = makePanel(this, PStart, "Panel1", alLeft, 322);
  Panel1->setColor(clStackBar);
  // The switches share one handler that copies every box into the holder, not just the clicked
  // one. During ShowState the boxes are set one by one, so a handler running after the first would
  // overwrite the other switches with old box values; the syncing_ test prevents that.
  auto check = [this](const std::string& name, const std::string& caption, int left, int width) {
    auto* c = new CheckBox(this);
    c->setName(name);
    c->setParent(Panel1);
    c->setCaption(caption);
    c->setBounds(left, 8, width, 18);
    c->onClick = [this](pf::rtl::Component*) {
      if (syncing_) return;
      Holder.BTrace = BTrace->checked();
      Holder.Beep = Beep->checked();
      Holder.NoMsg = NoMsg->checked();
      Holder.AutoSalvare = AutoSalvare->checked();
      Holder.SQL = SQL->checked();
    };
    return c;
  };
  BTrace = check("BTrace", "Debug", 6, 58);
  Beep = check("Beep", " Beep", 66, 54);
  NoMsg = check("NoMsg", "NoMsg", 122, 62);
  AutoSalvare = check("AutoSalvare", " AutoSalvare", 186, 92);
  SQL = check("SQL", "SQL", 280, 46);

  // Search and the buttons from BFind to oBtCancel are children of PDate, so their left positions
  // count from its edge, to the right of Panel1. The minimum width in ShowState relies on this.
  PDate = makePanel(this, PStart, "PDate", alClient, 0);
  PDate->setShowCaption(true);
  PDate->setAlignment(taLeftJustify);
  PDate->setColor(clStackBar);
  Search = new Edit(this);
  Search->setName("Search");
  Search->setParent(PDate);
  Search->setBounds(128, 6, 110, 22);
  BFind = makeButton(this, PDate, "BFind", "?", "Cauta text", 242, 24);
  BFindNext = makeButton(this, PDate, "BFindNext", ">>", "Repeta cautarea", 270, 30);
  BPlus = makeButton(this, PDate, "BPlus", "+", "Transparent", 304, 24);
  BMinus = makeButton(this, PDate, "BMinus", "-", "Opac", 330, 24);
  BHide = makeButton(this, PDate, "BHide", "H", "Memorare fara afisare#ascunde/arata text", 356, 24);
  BComponents = makeButton(this, PDate, "BComponents", "C", "Application active componets", 382, 24);
  oBtCancel = makeButton(this, PDate, "oBtCancel", "&Renunt", "", 408, 64);

  Panel4 = makePanel(this, this, "Panel4", alRight, Holder.Panel4Width);
  Splitter1 = new Splitter(this);
  Splitter1->setParent(this);
  Splitter1->setAlign(alRight);
  Panel3 = makePanel(this, Panel4, "Panel3", alTop, Holder.Panel3Height);
  makeLabel(this, Panel3, "Acces respins");
  PMemo = makeMemo(this, Panel3, "PMemo", alClient);
  auto* keepPanel = makePanel(this, Panel4, "Panel5", alBottom, 96);
  makeLabel(this, keepPanel, "Raman liniile care contin:");
  auto* clearRow = makePanel(this, keepPanel, "Panel6", alBottom, 30);
  BClear = makeButton(this, clearRow, "BClear", "Sterge", "Sterge textul", 4, 70);
  Keep = makeMemo(this, keepPanel, "Keep", alClient);
  auto* constPanel = makePanel(this, Panel4, "Panel2", alClient, 0);
  makeLabel(this, constPanel, "Constante utilizate");
  KMemo = makeMemo(this, constPanel, "KMemo", alClient);
  MsgMemo = makeMemo(this, this, "MsgMemo", alClient);
  // Keep stays editable: its lines are the filter that Clear works with, and its onChange sends
  // each user edit to the holder.
  for (Memo* m : {MsgMemo, PMemo, KMemo}) m->setReadOnly(true);

  // One search action shared by the BFind button, Enter in Search and F4.
  auto find = [this] { Holder.Find(Search->text()); };
  BFind->onClick = [find](pf::rtl::Component*) { find(); };
  BFindNext->onClick = [this](pf::rtl::Component*) { Holder.FindNext(Search->text()); };
  BPlus->onClick = [this](pf::rtl::Component*) { Holder.MoreTransparent(); };
  BMinus->onClick = [this](pf::rtl::Component*) { Holder.LessTransparent(); };
  PStart->onDblClick = [this](pf::rtl::Component*) { Holder.MoreTransparent(); };
  Panel1->onClick = [this](pf::rtl::Component*) { Holder.MoreTransparent(); };
  PDate->onClick = [this](pf::rtl::Component*) { Holder.MoreTransparent(); };
  BHide->onClick = [this](pf::rtl::Component*) { Holder.ToggleMainMemo(); };
  BClear->onClick = [this](pf::rtl::Component*) { Holder.Clear(); };
  BComponents->onClick = [this](pf::rtl::Component*) { Holder.InsertComponentLines(ComponentLines()); };
  // This ends in the destruction of the holder and its view, so nothing in the handler may touch
  // either of them after the call.
  oBtCancel->onClick = [](pf::rtl::Component*) { CloseMsgHolder(); };
  Keep->onChange = [this](pf::rtl::Component*) {
    if (!syncing_) Holder.Keep.setText(Keep->text());
  };
  MsgMemo->onDblClick = [this](pf::rtl::Component*) { clipboard().setAsText(MsgMemo->text()); };
  PMemo->onDblClick = [this](pf::rtl::Component*) { clipboard().setAsText(PMemo->text()); };
  KMemo->onDblClick = [this](pf::rtl::Component*) { Holder.KMemoDblClick(); };
  Search->onKeyDown = [find](pf::rtl::Component*, int& key, ShiftState) {
    if (key == VK_RETURN) {
      find();
      key = 0;
    }
  };
  onKeyDown = [this, find](pf::rtl::Component*, int& key, ShiftState shift) {
    // Tested before plain F4, which would otherwise start a search on Alt+F4 as well. Setting key
    // to 0 marks the key as used.
    if (key == VK_F4 && (shift & ssAlt)) {
      key = 0;
    } else if (key == VK_F4) {
      find();
      key = 0;
    } else if (key == VK_F5) {
      Holder.FindNext(Search->text());
      key = 0;
    }
  };
  // Records the user's sizes for the saved layout. Without the syncing_ test, the setBounds call
  // in ShowState could store the old panel sizes over those it is about to apply.
  onResize = [this](pf::rtl::Component*) {
    if (syncing_) return;
    Holder.Width = width();
    Holder.Height = height();
    Holder.Left = left();
    Holder.Top = top();
    Holder.Panel4Width = Panel4->width();
    Holder.Panel3Height = Panel3->height();
  };
  onActivate = [this](pf::rtl::Component*) { KeepOthersAbove(); };
  // The close box closes the stack as its cancel button does.
  onClose = [](pf::rtl::Component*, CloseAction& action) {
    // The framework must leave the form alone, because CloseMsgHolder destroys the stack and its
    // HolderView then hides and releases the window.
    action = caNone;
    CloseMsgHolder();
  };
}

// A click in the stack brings it forward among the windows kept on top, over the progress window and its cancel,
// and over an open box: the window manager does so on every press, not only on the one that activates it. Once it
// has, the program's other windows kept on top, and the modal form the user must answer last, go back over it.
void TMsgHolderForm::KeepOthersAbove() {
  if (!Application::exists()) return;
  // Only compared, never used: the stack may be gone when the queued call runs.
  const Form* stack = this;
  // Queued so that it runs after the window manager has raised the stack for the current press;
  // raising the others at once would be undone by it.
  Application::instance().queue([stack] {
    // Modal forms are collected and raised in a second pass, so they end above the others. With a
    // stay-on-top A, a modal M and a stay-on-top B in the list, the order of raising is A, B, M.
    std::vector<Form*> modal;
    for (Form* f : screen().forms()) {
      if (f == stack || !f->visible()) continue;
      if (f->formState() & fsModal) modal.push_back(f);
      else if (f->formStyle() == fsStayOnTop) f->bringToFront();
    }
    for (Form* f : modal) f->bringToFront();
  });
}

// A press on the form itself arrives as a button message, while one on a child control reaches the
// form as WM_PARENTNOTIFY with the button message in the low word of wParam. Both are needed to
// catch clicks anywhere in the stack. The message then goes on to the base class in every case.
void TMsgHolderForm::wndProc(Message& m) {
  const bool press = m.msg == WM_LBUTTONDOWN || m.msg == WM_RBUTTONDOWN || m.msg == WM_MBUTTONDOWN;
  const auto child = static_cast<std::uint32_t>(loWord(m.wParam));
  if (press || (m.msg == WM_PARENTNOTIFY && (child == WM_LBUTTONDOWN || child == WM_RBUTTONDOWN ||
                                             child == WM_MBUTTONDOWN)))
    KeepOthersAbove();
  Form::wndProc(m);
}

void TMsgHolderForm::ShowLines() {
  syncing_ = true;
  MsgMemo->setText(Holder.MsgMemo.text());
  PMemo->setText(Holder.PMemo.text());
  KMemo->setText(Holder.KMemo.text());
  // The user may be typing in Keep, so it is rewritten only when its text differs; setting it on
  // each new trace line would disturb the caret.
  if (Keep->text() != Holder.Keep.text()) Keep->setText(Holder.Keep.text());
  MsgMemo->setSelStart(static_cast<int>(MsgMemo->text().size()));
  syncing_ = false;
}

void TMsgHolderForm::ShowState() {
  syncing_ = true;
  BTrace->setChecked(Holder.BTrace);
  Beep->setChecked(Holder.Beep);
  NoMsg->setChecked(Holder.NoMsg);
  AutoSalvare->setChecked(Holder.AutoSalvare);
  SQL->setChecked(Holder.SQL);
  SQL->setVisible(Holder.SqlVisible);
  MsgMemo->setVisible(Holder.MsgMemoVisible);
  PDate->setCaption(" " + Holder.PDate);
  setAlphaBlend(true);
  setAlphaBlendValue(Holder.AlphaBlendValue);
  // Never narrower than its toolbar: the last button ("Renunt") stays on screen.
  const int toolbar = Panel1->width() + oBtCancel->left() + oBtCancel->width() + 8 + (width() - clientWidth());
  // With the sizes set in the constructor, the toolbar needs 322 + 408 + 64 + 8 = 802 plus the
  // window frame, so a holder width of 600 is widened on screen. The holder keeps its 600, since
  // syncing_ stops onResize from storing the wider value.
  setBounds(Holder.Left, Holder.Top, std::max(Holder.Width, toolbar), Holder.Height);
  Panel4->setWidth(Holder.Panel4Width);
  Panel3->setHeight(Holder.Panel3Height);
  syncing_ = false;
}

// Both ends are converted separately, because the byte length differs from the character length
// when the match holds accented letters or line breaks. In "aă", CR, LF, "b", Start 2 and Length 5
// give from 1 and to 4, so 3 characters are selected.
void TMsgHolderForm::SelectInMain(int Start, int Length) {
  const std::string text = Holder.MsgMemo.text();
  const int from = memoPosition(text, Start - 1);
  const int to = memoPosition(text, Start - 1 + Length);
  // The main memo can be hidden through BHide and then cannot take the focus; the selection is set
  // all the same.
  if (MsgMemo->canFocus()) MsgMemo->setFocus();
  MsgMemo->setSelStart(from);
  MsgMemo->setSelLength(to - from);
}

int TMsgHolderForm::KMemoCaret() const {
  const Point caret = KMemo->caretPos();
  int pos = 0;
  // Adds up the lines above the caret, each with 2 bytes for its CR LF. With the lines "AB" and
  // "CDE" and the caret before "D", pos is 4 and the result is 4 + 1 + 1 = 6, the 1-based place of
  // "D" in the holder's text.
  for (int i = 0; i < caret.y && i < Holder.KMemo.count(); ++i) pos += static_cast<int>(Holder.KMemo[i].size()) + 2;
  return pos + caret.x + 1;
}

std::vector<std::string> TMsgHolderForm::ComponentLines() const {
  std::vector<std::string> lines;
  if (!Application::exists()) return lines;
  const TComponentListHooks& hooks = ComponentListHooks();
  std::vector<pf::rtl::Component*> components = Application::instance().componentList();
  // Components without an owner follow the application's own, and one already in the list is not
  // added twice.
  if (hooks.Unowned)
    for (pf::rtl::Component* c : hooks.Unowned())
      if (std::find(components.begin(), components.end(), c) == components.end()) components.push_back(c);
  for (pf::rtl::Component* c : components) {
    if (c == this) continue;
    // The answer has three cases: a text is listed, an empty text leaves the component out, and no
    // value passes it on to the general rules below.
    if (hooks.Describe) {
      if (std::optional<std::string> line = hooks.Describe(c)) {
        if (!line->empty()) lines.push_back(*line);
        continue;
      }
    }
    const std::string cls = c->className();
    if (pf::rtl::startsStr("TMl", cls) || cls == "TKalvHintWindow" || dynamic_cast<pf::ui::Action*>(c) ||
        c->inheritsFrom("TKalvMainWnd"))
      continue;
    // A form is listed by its caption, any other component by its name.
    if (auto* f = dynamic_cast<Form*>(c))
      lines.push_back("Active component[Form " + cls + "=" + f->caption() + "]");
    else
      lines.push_back("Active component[" + cls + "=" + c->name() + "]");
  }
  return lines;
}

void InstallMsgHolderWindow() {
  SetMsgHolderViewFactory([](TMsgHolder& holder) -> std::unique_ptr<IMsgHolderView> {
    // The application, when there is one, owns the form, but HolderView is what releases it when
    // the stack goes. The form keeps a reference to the holder, not a copy.
    auto* form = new TMsgHolderForm(Application::exists() ? &Application::instance() : nullptr, holder);
    return std::make_unique<HolderView>(form);
  });
  g_StackBeepHook = [] { beep(); };
  g_ScreenHeightHook = [] { return screen().height(); };
  g_DesktopWidthHook = [] { return screen().desktopRect().width(); };
}
