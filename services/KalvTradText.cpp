#include "services/KalvTradText.h"

#include "forms/KalvButtons.h"
#include "forms/KalvTitle.h"
#include "grid/KalvDBGrids.h"
#include "data/KalvDBDataView.h"
#include "mainwindow/KalvActionMainMenu.h"
#include "mainwindow/KalvTabCtrl32.h"
#include "mainwindow/KalvWindows.h"
// The basic controls and the grid each name their own modification event TModifyEvent; the editors use neither.
#define TModifyEvent TKalvActivesModifyEvent
#include "forms/KalvActives.h"
#include "grid/KalvDBActives.h"
#undef TModifyEvent
#include <tuple>

#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/rtl/stringlist.h"
#include "pf/rtl/strings.h"
#include "pf/ui/actions.h"
#include "pf/ui/application.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/form.h"
#include "pf/ui/menus.h"
#include "services/KalvTradGrid.h"
#include "services/KalvTranslate.h"
#include "services/KalvTranslateControl.h"
#include "services/Texte.h"
#include "services/uCustomStrings.h"

using pf::rtl::Component;
using namespace kvz;

namespace {
// Two editors open at once (a module's editor over a form's) must not take the same component name.
void NameOnce(pf::ui::Form& f, const char* name) {
  if (!f.owner() || !f.owner()->findComponent(name)) f.setName(name);
}
}  // namespace

TTradStoreReader::TTradStoreReader(const std::string& Language, const std::string& Name) {
  const std::string saved = g_Language;
  g_Language = Language;
  TKalvPersistenceTrad::SetPersistencePath(Name);
  r = TKalvPersistenceTrad::GetReader();
  g_Language = saved;
}

TTradStoreReader::~TTradStoreReader() { TKalvPersistenceTrad::ReleaseReader(); }

void PlaceTitleStrip(TKalvDBEditForm& Form, int Width) {
  TKalvTitleBar* bar = Form.TitleBar();
  if (!bar) {
    bar = new TKalvTitleBar(&Form);
    bar->setName("KalvTitleBar1");
    bar->setParent(&Form);
  }
  bar->setBounds(0, 0, Width, 20);
  bar->setAlign(pf::ui::alTop);
  bar->SetCaption(Form.caption());
}

pf::ui::Panel* EditorPanel(TKalvDBEditForm& Form, const std::string& Name, pf::ui::WinControl* Parent,
                           pf::ui::Align Align, int Left, int Top, int Width, int Height) {
  auto* p = new pf::ui::Panel(&Form);
  if (!Name.empty()) p->setName(Name);
  p->setParent(Parent);
  p->setBounds(Left, Top, Width, Height);
  p->setAlign(Align);
  p->setBevelOuter(pf::ui::bvNone);
  p->setParentColor(true);
  p->setShowCaption(false);
  return p;
}

TKalvGlassButton* EditorButton(TKalvDBEditForm& Form, const std::string& Name, pf::ui::WinControl* Parent,
                               TKalvButtonKind Kind, const std::string& Caption, pf::ui::Align Align, int Left) {
  auto* b = new TKalvGlassButton(&Form);
  b->setName(Name);
  b->setParent(Parent);
  b->SetKind(Kind);
  b->SetCaption(Caption);
  // Wide enough for the picture and the caption side by side.
  pf::ui::Bitmap probe(1, 1);
  probe.canvas().font().assign(b->font());
  b->setBounds(Left, 0, std::max(110, 24 + probe.canvas().textWidth(Caption) + 28), 44);
  b->setAlign(Align);
  return b;
}

std::string TradPropName(int Prop) {
  switch (Prop) {
    case 1: return "Caption";
    case 2: return "Hint";
    case 3: return "Text";
    default: return std::to_string(Prop);
  }
}

void RegisterKalvTradForms() {
  static bool done = false;
  if (done) return;
  done = true;
  g_ObjectTranslationDialog = &TFrmKalvTrad::Execute;
  // The right clicks of translation mode (title strips, the main window, buttons, form backgrounds).
  TranslateControlHook() = [](Component* c) { TranslateControl(c); };
  // A right click on a data grid in translation mode opens the grid's editor.
  g_TranslateFrameworkControlHook = [previous = g_TranslateFrameworkControlHook](pf::ui::Control* c) {
    // The main window: its texts in the text editor, then its components, actions and title strip again.
    if (auto* wnd = dynamic_cast<TKalvMainWnd*>(c)) {
      TKalvTradTextFrm::Build(wnd)->showModal();
      wnd->SolveComponents(false, nullptr);
      wnd->ResetLang();
      wnd->invalidate();
      return true;
    }
    // A title strip: the texts of the form it belongs to, which then translates itself again.
    if (auto* bar = dynamic_cast<TKalvTitleBar*>(c)) {
      TKalvTradTextFrm::Build(bar->owner())->showModal();
      if (auto* form = dynamic_cast<TKalvForm*>(bar->owner())) form->Retranslate();
      return true;
    }
    // The main window's menu bar: its menu tree, shown as a form, takes the translated captions.
    if (auto* menu = dynamic_cast<TKalvActionMainMenuBar*>(c)) {
      if (auto* wnd = dynamic_cast<TKalvMainWnd*>(menu->owner())) {
        wnd->InitMenuTree();
        if (TMainWndMenuTree* tree = wnd->MenuTreeForTranslation()) tree->ShowForTranslation();
      }
      return true;
    }
    if (auto* grid = dynamic_cast<TKalvDBCustomGrid*>(c)) {
      TFrmTradGrid::Build(grid)->showModal();
      return true;
    }
    // The texts of the framework's own controls, kept in the store of the form that owns them.
    auto* form = dynamic_cast<pf::ui::Form*>(c->owner());
    const std::string store = form ? form->name() : std::string();
    // A data-aware combo of code==text items: its whole items are translated, then shown again by their texts.
    if (auto* combo = dynamic_cast<TKalvDBActiveCombo*>(c); combo && combo->TranslateValue()) {
      const std::string text = TranslateObjectText(store, combo->name(), true, 3, combo->OrigItems().text(), true);
      combo->OrigItems().clear();
      combo->items().setText(text);
      combo->DoDataChange(nullptr);
      return true;
    }
    if (dynamic_cast<TKalvCustomCheckBox*>(c) || dynamic_cast<TKalvTabSheet*>(c)) {
      c->setCaption(TranslateObjectText(store, c->name(), false, 1, c->caption(), true));
      return true;
    }
    if (auto* group = dynamic_cast<TKalvCustomRadioGroup*>(c)) {
      pf::rtl::StringList items;
      items.setText(TranslateObjectText(store, c->name(), false, 3, group->Items().text(), true));
      group->SetItems(items);
      return true;
    }
    return previous ? previous(c) : false;
  };
}

TFrmKalvTrad::TFrmKalvTrad(Component* AOwner) : TKalvDBEditForm(AOwner) {
  setTag(KalvNoRecorderTag);
}

void TFrmKalvTrad::BuildControls() {
  NameOnce(*this, "FrmKalvTrad");
  setCaption("Object translation");
  setClientSize(560, 260);
  setPosition(pf::ui::poMainFormCenter);
  font().setName("Segoe UI");
  font().setHeight(-11);
  PlaceTitleStrip(*this, 560);
  PName = new pf::ui::Panel(this);
  PName->setName("PName");
  PName->setParent(this);
  PName->setBounds(0, 25, 560, 26);
  PName->setAlign(pf::ui::alTop);
  PName->setBevelOuter(pf::ui::bvNone);
  PName->setParentColor(true);

  auto* bottom = EditorPanel(*this, "PButtons", this, pf::ui::alBottom, 0, 216, 560, 44);
  BCancel = EditorButton(*this, "BCancel", bottom, mkCancel, "Renunt", pf::ui::alLeft, 0);
  BCancel->setCancel(true);
  BCancel->SetModalResult(pf::ui::mrCancel);
  BOk = EditorButton(*this, "BOk", bottom, mkOK, "OK", pf::ui::alRight, 450);
  BOk->SetModalResult(pf::ui::mrOk);
  BTrad = EditorButton(*this, "BTrad", bottom, mkLimba, "Lexicon", pf::ui::alRight, 300);
  BTrad->setHint("Traducere din lexicon");
  BTrad->onClick = [this](Component*) { BTradClick(); };

  auto memo = [this](const char* name, pf::ui::Align align) {
    auto* m = new TKalvActiveMemo(this);
    m->setName(name);
    m->setParent(this);
    m->setBounds(align == pf::ui::alLeft ? 0 : 280, 51, 280, 165);
    m->setAlign(align);
    m->FaraAddWiz = true;
    return m;
  };
  Memo = memo("Memo", pf::ui::alLeft);
  Memo->setReadOnly(true);
  MemoT = memo("MemoT", pf::ui::alClient);
}

std::unique_ptr<TFrmKalvTrad> TFrmKalvTrad::Build(const std::string& Key, int Prop, const std::string& Romanian,
                                                  const std::string& Translation) {
  RegisterKalvDBEditForm();
  std::unique_ptr<TFrmKalvTrad> f(
      new TFrmKalvTrad(pf::ui::Application::exists() ? &pf::ui::application() : nullptr));
  f->loadDescription(false);
  f->BuildControls();
  f->PName->setCaption(Key + " / " + TradPropName(Prop));
  f->Memo->setText(Romanian);
  f->MemoT->setText(Translation);
  return f;
}

bool TFrmKalvTrad::Execute(const std::string& Key, int Prop, const std::string& Romanian, std::string& Translation) {
  std::unique_ptr<TFrmKalvTrad> f = Build(Key, Prop, Romanian, Translation);
  if (f->showModal() != pf::ui::mrOk) return false;
  Translation = f->MemoT->text();
  return true;
}

void TFrmKalvTrad::doShow() {
  TKalvDBEditForm::doShow();
  if (MemoT) setActiveControl(MemoT);
}

void TFrmKalvTrad::BTradClick() {
  const std::string key = LexiconKey(Memo->text());
  OpenLexiconTable([&](pf::db::MemTable& Table) {
    if (!key.empty() && Table.locate("Key", pf::rtl::Value(key))) MemoT->setText(Table.fieldByName("Text").asString());
  });
}

// ---------------------------------------------------------------------------------------------------------------
// TKalvTradTextFrm

namespace {

// A row's component, kept in its Obj field.
std::int64_t ObjRef(Component* c) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(c)); }
Component* RefObj(std::int64_t v) { return reinterpret_cast<Component*>(static_cast<std::intptr_t>(v)); }


}  // namespace

TKalvTradTextFrm::TKalvTradTextFrm(Component* AOwner) : TKalvDBEditForm(AOwner) {
  setTag(KalvNoRecorderTag);
}

TKalvTradTextFrm::~TKalvTradTextFrm() {
  if (Grid) Grid->setDataSource(nullptr);
}

void TKalvTradTextFrm::BuildControls() {
  NameOnce(*this, "KalvTradTextFrm");
  setCaption("Traducere texte");
  setClientSize(760, 460);
  setPosition(pf::ui::poMainFormCenter);
  font().setName("Segoe UI");
  font().setHeight(-11);
  PlaceTitleStrip(*this, 760);
  CD = new pf::db::MemTable(this);
  CD->setName("CD");
  // No width limits (size 0): a key or text of any length goes to the store whole.
  CD->fieldDefs().add("Name", pf::db::ftString, 0);
  CD->fieldDefs().add("Obj", pf::db::ftLargeint);
  CD->fieldDefs().add("Text", pf::db::ftWideString, 0);
  CD->fieldDefs().add("Trad", pf::db::ftWideString, 0);
  CD->fieldDefs().add("Type", pf::db::ftInteger);
  CD->fieldDefs().add("TextOrig", pf::db::ftWideString, 0);
  CD->fieldDefs().add("TradOrig", pf::db::ftWideString, 0);
  CD->indexDefs().add("Name", "Name");
  CD->createDataSet();
  CD->setIndexName("Name");
  DSTrad = new pf::db::DataSource(this);
  DSTrad->setName("DSTrad");

  PName = EditorPanel(*this, "PName", this, pf::ui::alBottom, 0, 416, 760, 44);
  P1 = EditorPanel(*this, "P1", PName, pf::ui::alLeft, 0, 0, 230, 44);
  P2 = EditorPanel(*this, "P2", PName, pf::ui::alRight, 490, 0, 270, 44);
  PFenta = EditorPanel(*this, "PFenta", PName, pf::ui::alLeft, 230, 0, 150, 44);
  BCancel = EditorButton(*this, "BCancel", P1, mkCancel, "Renunt", pf::ui::alLeft, 0);
  BCancel->setCancel(true);
  BCancel->SetModalResult(pf::ui::mrCancel);
  BTrad = EditorButton(*this, "BTrad", P1, mkLimba, "Din lexicon", pf::ui::alLeft, 115);
  BTrad->onClick = [this](Component*) { BTradClick(); };
  BGenLex = EditorButton(*this, "BGenLex", P2, mkLimba1, "Generare lexicon", pf::ui::alLeft, 0);
  BGenLex->onClick = [this](Component*) { BGenLexClick(); };
  BOk = EditorButton(*this, "BOk", P2, mkOK, "OK", pf::ui::alRight, 120);
  BOk->SetModalResult(pf::ui::mrOk);

  PMemo = EditorPanel(*this, "PMemo", this, pf::ui::alBottom, 0, 300, 760, 116);
  auto* caption = new pf::ui::Label(this);
  caption->setName("LPickList");
  caption->setParent(PMemo);
  caption->setBounds(4, 0, 400, 16);
  caption->setCaption("Lista de alegere valori din coloana curenta");
  auto memo = [this](const char* name, const char* field, int left) {
    auto* m = new TKalvDBActiveMemo(this);
    m->setName(name);
    m->setParent(PMemo);
    m->setBounds(left, 18, 372, 96);
    m->setDataSource(DSTrad);
    m->setDataField(field);
    return m;
  };
  auto* ro = memo("Memo", "Text", 4);
  ro->setReadOnly(true);
  Memo = ro;
  MemoT = memo("MemoT", "Trad", 384);

  // The filter row above the grid finds texts by the start of a cell.
  GFilter = new TKalvStringGrid(this);
  GFilter->setName("GFilter");
  GFilter->setParent(this);
  GFilter->setBounds(0, 25, 760, 21);
  GFilter->setAlign(pf::ui::alTop);
  GFilter->setRowCount(1);
  GFilter->setFixedRows(0);
  Grid = new TKalvDBGrid(this);
  Grid->setName("Grid");
  Grid->setParent(this);
  Grid->setBounds(0, 46, 760, 254);
  Grid->setAlign(pf::ui::alClient);
  for (auto [field, title, width] : {std::tuple{"Name", "Obiect", 160}, std::tuple{"Text", "Text", 280},
                                     std::tuple{"Trad", "Traducere", 280}}) {
    pf::ui::Column* c = Grid->columns().add();
    c->setFieldName(field);
    c->title().setCaption(title);
    c->setWidth(width);
    if (auto* kc = dynamic_cast<TKalvDBColumn*>(c)) kc->DynamicWidth = true;
  }
  Grid->columns()[0]->setReadOnly(true);
  Grid->columns()[1]->setReadOnly(true);
  Grid->columns()[2]->setButtonStyle(pf::ui::cbsEllipsis);
  Grid->onEditButtonClick = [this](Component*) { GridEditButtonClick(); };
  Grid->SetUseFilter(true);
  Grid->SetFilterGrid(GFilter);
}

std::unique_ptr<TKalvTradTextFrm> TKalvTradTextFrm::Build(Component* FormOwner) {
  RegisterKalvDBEditForm();
  std::unique_ptr<TKalvTradTextFrm> f(
      new TKalvTradTextFrm(pf::ui::Application::exists() ? &pf::ui::application() : nullptr));
  f->loadDescription(false);
  f->BuildControls();
  f->FormOwner = FormOwner;
  f->Fill();
  return f;
}

int TKalvTradTextFrm::Execute(bool Before, std::string& aFPath, std::string& aFName) {
  RegisterKalvDBEditForm();
  std::unique_ptr<TKalvTradTextFrm> f(new TKalvTradTextFrm(nullptr));
  f->loadDescription(false);
  f->BuildControls();
  f->FNAme = aFName;
  f->FPath = aFPath;
  f->Modificat = !Before;
  const int r = f->showModal();
  aFPath = f->FPath;
  aFName = f->FNAme;
  return r;
}

void TKalvTradTextFrm::AddRow(const std::string& Name, Component* Obj, int Type, const std::string& Text) {
  if (Name.empty() || NeverStoredTranslation(Text)) return;
  CD->append();
  CD->fieldByName("Name").setAsString(Name);
  CD->fieldByName("Obj").setAsLargeInt(ObjRef(Obj));
  CD->fieldByName("Type").setAsInteger(Type);
  CD->fieldByName("TextOrig").setAsString(Text);
  CD->post();
}

std::string TradStoreName(Component* Owner) {
  if (!Owner) return {};
  // A search form keeps its texts under the module of its view.
  if (auto* search = dynamic_cast<IKalvDBSearchForm*>(Owner))
    if (TKalvDBDataViewInfo* info = search->_Info(); info && info->owner()) return info->owner()->name();
  return Owner->name();
}

void TKalvTradTextFrm::Fill() {
  if (!FormOwner) return;
  FormaName = TradStoreName(FormOwner);
  TKalvProgressHooks& progress = KalvProgressHooks();
  if (progress.Start) progress.Start("Pregatesc forma pentru traducere texte", "Parcurgere componente",
                                     FormOwner->componentCount());
  struct StopProgress {
    TKalvProgressHooks& p;
    ~StopProgress() {
      if (p.Stop) p.Stop();
    }
  } stop{progress};
  DSTrad->setDataSet(nullptr);
  CD->emptyDataSet();
  auto* ownerForm = dynamic_cast<pf::ui::Form*>(FormOwner);
  if (ownerForm) AddRow(FormaName, FormOwner, ttCaption, ownerForm->caption());
  for (int i = 0; i < FormOwner->componentCount(); ++i) {
    Component* c = FormOwner->components(i);
    if (progress.Step) progress.Step("Parcurgere componente");
    const std::string name = c->name();
    if (auto* item = dynamic_cast<TmlText*>(c)) {
      AddRow(name, c, ttText, item->Text());
    } else if (auto* combo = dynamic_cast<pf::ui::ComboBox*>(c)) {
      AddRow(name + ".PickList", c, ttText, combo->items().text());
    } else if (auto* check = dynamic_cast<TKalvCustomCheckBox*>(c)) {
      AddRow(name, c, ttCaption, check->caption());
    } else if (auto* group = dynamic_cast<TKalvCustomRadioGroup*>(c)) {
      AddRow(name, c, ttText, group->Items().text());
    } else if (auto* mi = dynamic_cast<pf::ui::MenuItem*>(c)) {
      AddRow(name, c, ttCaption, mi->caption());
    } else if (auto* label = dynamic_cast<pf::ui::Label*>(c)) {
      AddRow(name, c, ttCaption, label->caption());
    } else if (dynamic_cast<pf::ui::CustomDBGrid*>(c)) {
      AddRow(name, c, ttGrid, name);
    } else if (auto* b = dynamic_cast<pf::ui::Button*>(c)) {
      AddRow(name, c, ttCaption, b->caption());
      AddRow(name, c, ttHint, b->hint());
    } else if (auto* tab = dynamic_cast<TKalvTabSheet*>(c)) {
      AddRow(name, c, ttCaption, tab->caption());
    } else if (auto* action = dynamic_cast<pf::ui::Action*>(c)) {
      AddRow(name, c, ttCaption, action->caption());
    }
  }
  if (dynamic_cast<TKalvMainWnd*>(FormOwner) && pf::rtl::upperCase(FormaName).rfind("ML", 0) != 0) {
    for (TTextModule* m : std::initializer_list<TTextModule*>{MLCtrl32, Ml, Ml0, Ml1, Ml2, Ml3, Ml4, Ml5})
      if (m) AddRow(m->name(), m, ttModule, "Mess");
  }
  {
    TTradStoreReader ro("RO", FormaName);
    for (CD->first(); !CD->eof(); CD->next()) {
      const int type = CD->fieldByName("Type").asInteger();
      CD->edit();
      if (type == ttGrid || type == ttModule)
        CD->fieldByName("Text").setAsString("Press to translate");
      else
        CD->fieldByName("Text").setAsString(ro.r->ReadValue(CD->fieldByName("Name").asString(), type,
                                                            CD->fieldByName("TextOrig").asString()));
      CD->post();
    }
  }
  {
    TTradStoreReader lang(g_Language, FormaName);
    for (CD->first(); !CD->eof(); CD->next()) {
      const int type = CD->fieldByName("Type").asInteger();
      const std::string tr =
          type == ttGrid || type == ttModule ? std::string() : lang.r->ReadValue(CD->fieldByName("Name").asString(), type, "");
      CD->edit();
      CD->fieldByName("Trad").setAsString(tr);
      CD->fieldByName("TradOrig").setAsString(tr);
      CD->post();
    }
  }
  CD->first();
  DSTrad->setDataSet(CD);
  Grid->setDataSource(DSTrad);
  Grid->InitConfig(name(), "0", "?");
  Grid->ExpandToGridWidth();
  Initializat = true;
}

void TKalvTradTextFrm::Save() {
  if (CD->state() != pf::db::dsBrowse) CD->post();
  TKalvPersistenceTrad::SetPersistencePath(FormaName);
  IKalvWriter* w = TKalvPersistenceTrad::GetWriter();
  struct Release {
    ~Release() { TKalvPersistenceTrad::ReleaseWriter(); }
  } release;
  for (CD->first(); !CD->eof(); CD->next()) {
    // A row left as it was read writes nothing: another program of the folder may have saved that text since.
    const std::string trad = CD->fieldByName("Trad").asString();
    if (trad == CD->fieldByName("TradOrig").asString()) continue;
    w->WriteProperty(CD->fieldByName("Name").asString(), CD->fieldByName("Type").asInteger(), trad);
    if (g_LocalLexicon) g_LocalLexicon->Write(CD->fieldByName("Text").asString(), trad);
  }
  w->Flush();
  if (g_LocalLexicon) g_LocalLexicon->Flush(false);
  if (auto* module = dynamic_cast<TTextModule*>(FormOwner);
      module && pf::rtl::upperCase(module->name()).rfind("ML", 0) == 0)
    TranslateTextModule(module);
}

void TKalvTradTextFrm::doClose(pf::ui::CloseAction& action) {
  if (modalResult() == pf::ui::mrOk) Save();
  TKalvDBEditForm::doClose(action);
}

void TKalvTradTextFrm::BTradClick() {
  OpenLexiconTable([this](pf::db::MemTable& Lex) {
    for (CD->first(); !CD->eof(); CD->next()) {
      const std::string key = LexiconKey(CD->fieldByName("Text").asString());
      if (key.empty() || !Lex.locate("Key", pf::rtl::Value(key))) continue;
      CD->edit();
      CD->fieldByName("Trad").setAsString(Lex.fieldByName("Text").asString());
      CD->post();
    }
    CD->first();
  });
}

void TKalvTradTextFrm::BGenLexClick() { GenerateLexicon(); }

void TKalvTradTextFrm::GridEditButtonClick() {
  if (!CD->active() || CD->recordCount() == 0) return;
  const int type = CD->fieldByName("Type").asInteger();
  Component* obj = RefObj(CD->fieldByName("Obj").asLargeInt());
  if (type == ttGrid) {
    if (auto* c = dynamic_cast<pf::ui::Control*>(obj)) TranslateControl(c);
  } else if (type == ttModule) {
    auto sub = Build(obj);
    sub->showModal();
  } else if (MemoT && MemoT->canFocus()) {
    MemoT->setFocus();
  }
}

void TKalvTradTextFrm::resize() {
  TKalvDBEditForm::resize();
  KalvTitleFormResize();
}

void TKalvTradTextFrm::KalvTitleFormResize() {
  if (PName && P1 && P2 && PFenta) PFenta->setWidth((PName->width() - P1->width() - P2->width()) / 2);
  if (Grid) Grid->ExpandToGridWidth();
}
