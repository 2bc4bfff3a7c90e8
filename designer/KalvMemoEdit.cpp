#include "designer/KalvMemoEdit.h"

#include "designer/KalvChooseLine.h"
#include "designer/KalvDBRecorder.h"
#include "pf/db/field.h"
#include "pf/rtl/files.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvMultiLangDlgForms.h"
#include "services/Texte.h"

namespace ui = pf::ui;
using namespace kvz;
using pf::rtl::Component;

TKalvMemoEditHooks& MemoEditHooks() {
  static TKalvMemoEditHooks hooks;
  return hooks;
}

bool IsSafeTemplateName(const std::string& Name) {
  return Name.find('/') == std::string::npos && Name.find('\\') == std::string::npos &&
         Name.find("..") == std::string::npos;
}

namespace {

TKalvMemoEditFrm* g_MemoEditFrm = nullptr;

std::string ctrl32(TmlText TMLCtrl32::*item, const char* fallback) {
  return MLCtrl32 ? (MLCtrl32->*item).Text() : std::string(fallback);
}

TKalvGlassButton* makeButton(TKalvMemoEditFrm* f, ui::WinControl* parent, const char* name, TKalvButtonKind kind,
                             const std::string& caption, ui::Align align, int width) {
  auto* b = new TKalvGlassButton(f, kind);
  b->setName(name);
  b->setParent(parent);
  b->setAlign(align);
  b->setWidth(width);
  b->SetCaption(caption);
  return b;
}

ui::Panel* makePanel(TKalvMemoEditFrm* f, ui::WinControl* parent, const char* name, ui::Align align, int size) {
  auto* p = new ui::Panel(f);
  p->setName(name);
  p->setParent(parent);
  // A top band placed below the title strip stays below it.
  if (align == ui::alTop && f->TitleBar()) p->setTop(f->TitleBar()->top() + f->TitleBar()->height());
  p->setAlign(align);
  if (align == ui::alTop || align == ui::alBottom)
    p->setHeight(size);
  else
    p->setWidth(size);
  p->setBevelOuter(ui::bvNone);
  p->setShowCaption(false);
  p->setParentColor(true);
  return p;
}

}  // namespace

TKalvMemoEditFrm::TKalvMemoEditFrm(Component* AOwner) : TKalvDBEditForm(AOwner) {}

TKalvMemoEditFrm::~TKalvMemoEditFrm() {
  if (g_MemoEditFrm == this) g_MemoEditFrm = nullptr;
}

TKalvMemoEditFrm* TKalvMemoEditFrm::Build(bool Before, const std::string& Path, const std::string& Name) {
  auto* f = new TKalvMemoEditFrm(nullptr);
  f->setName("KalvMemoEditFrm");
  f->setTag(KalvNoRecorderTag);
  f->setAlphaBlend(true);
  f->setAlphaBlendValue(200);
  f->setKeyPreview(true);
  f->setPosition(ui::poMainFormCenter);
  f->SetDynamicWidth(true);
  f->setColor(0xC9953D);
  f->setBounds(0, 0, 760, 420);
  f->loaded();
  if (f->TitleBar()) {
    f->TitleBar()->SetStartColor(0xAFA58D);
    f->TitleBar()->SetEndColor(0xAFA58D);
  }
  f->SetCaption("Wizzard records");
  f->FPath = Path;
  f->FNAme = Name;
  f->FaraBlend = ExeDirFileExists("AlphaBlend.dat", false);

  f->CD = new pf::db::MemTable(f);
  f->CD->setName("CD");
  f->DataSource1 = new pf::db::DataSource(f);
  f->DataSource1->setName("DataSource1");
  f->DataSource1->setDataSet(f->CD);

  f->PTop = makePanel(f, f, "Panel4", ui::alTop, 34);
  f->BOpen = makeButton(f, f->PTop, "BOpen", mkCustom, "Wizzard=" + Name, ui::alClient, 100);
  f->BOpen->onClick = pf::rtl::NotifyEvent::bind(f, &TKalvMemoEditFrm::BOpenClick);
  f->KalvNiceButton1 = makeButton(f, f->PTop, "KalvNiceButton1", mkDeleteMic, "&Sterge toate", ui::alRight, 40);
  f->KalvNiceButton1->SetCaptionVisible(false);
  f->KalvNiceButton1->setHint("Sterge#toate liniile");
  f->KalvNiceButton1->setShowHint(true);
  f->KalvNiceButton1->onClick = pf::rtl::NotifyEvent::bind(f, &TKalvMemoEditFrm::KalvNiceButton1Click);
  f->BDelArt = makeButton(f, f->PTop, "BDelArt", mkMinusDel, "&-", ui::alRight, 40);
  f->BDelArt->SetCaptionVisible(false);
  f->BDelArt->onClick = pf::rtl::NotifyEvent::bind(f, &TKalvMemoEditFrm::BDelArtClick);

  f->PBottom = makePanel(f, f, "Panel2", ui::alBottom, 44);
  f->PSave = makePanel(f, f->PBottom, "PSave", ui::alRight, 130);
  f->BSave = makeButton(f, f->PSave, "BSave", mkCustom, "Salveaza", ui::alClient, 120);
  f->BSave->setModalResult(ui::mrCancel);
  f->BSave->onClick = pf::rtl::NotifyEvent::bind(f, &TKalvMemoEditFrm::BSaveClick);
  f->PSaveAs = makePanel(f, f->PBottom, "PSaveAs", ui::alRight, 130);
  f->BSaveAs = makeButton(f, f->PSaveAs, "BSaveAs", mkCustom, "Salveaza ca...", ui::alClient, 120);
  f->BSaveAs->onClick = pf::rtl::NotifyEvent::bind(f, &TKalvMemoEditFrm::BSaveAsClick);
  f->PStart = makePanel(f, f->PBottom, "PStart", ui::alRight, 130);
  f->BStart = makeButton(f, f->PStart, "BStart", mkCustom, "Start#RECORD", ui::alClient, 120);
  f->BStart->setModalResult(ui::mrOk);
  f->BClose = makeButton(f, f->PBottom, "BClose", mkCustom, "Renunt", ui::alLeft, 120);
  f->BClose->setModalResult(ui::mrCancel);
  f->BClose->setCancel(true);

  auto* body = makePanel(f, f, "Panel3", ui::alClient, 0);
  body->setBorderWidth(4);
  if (MemoEditHooks().CreateGrid) f->Grid = MemoEditHooks().CreateGrid(f, body, f->DataSource1);
  if (!f->Grid) {
    f->StepsList = new ui::ListBox(f);
    f->StepsList->setName("Grid");
    f->StepsList->setParent(body);
    f->StepsList->setAlign(ui::alClient);
    f->Grid = f->StepsList;
  }
  f->onCloseQuery = ui::CloseQueryEvent::bind(f, &TKalvMemoEditFrm::CloseQuery);

  f->BStart->setVisible(Before);
  f->BSave->setVisible(!Before);
  f->BSaveAs->setVisible(!Before);
  f->Modificat = !Before;
  f->LoadSteps();
  return f;
}

int TKalvMemoEditFrm::Execute(bool Before, std::string& aFPath, std::string& aFName) {
  std::unique_ptr<TKalvMemoEditFrm> f(Build(Before, aFPath, aFName));
  g_MemoEditFrm = f.get();
  const int r = f->showModal();
  aFName = f->FNAme;
  aFPath = f->FPath;
  g_MemoEditFrm = nullptr;
  return r;
}

void TKalvMemoEditFrm::LoadSteps() {
  const std::string file = FPath + FNAme + ".FDS";
  FUnreadable = false;
  if (pf::rtl::fileExists(file)) {
    try {
      LoadStepsTable(*CD, file);
    } catch (const EKalvStepsFile& e) {
      // The damaged template is named and kept: it cannot be saved over under its name.
      ShowKalvMessage(e.what(), "", mtError, mbOKOnly, mbOK);
      MakeStepsTable(*CD, false);
      FUnreadable = true;
    }
  } else {
    MakeStepsTable(*CD, false);
  }
  BOpen->SetCaption("Wizzard=" + FNAme);
  RefreshList();
}

void TKalvMemoEditFrm::RefreshList() {
  if (!StepsList || !CD->active()) return;
  StepsList->items().clear();
  const int keep = CD->recNo();
  for (CD->first(); !CD->eof(); CD->next()) {
    std::string line;
    for (int i = 0; i < CD->fieldCount(); ++i) line += (i ? " | " : "") + CD->fields(i)->asString();
    StepsList->items().add(line);
  }
  if (keep > 0) CD->setRecNo(keep);
}

void TKalvMemoEditFrm::doShow() {
  const bool first = !HasBeenShown;
  TKalvDBEditForm::doShow();
  if (!first) return;
  if (!FaraBlend) {
    setAlphaBlend(true);
    setAlphaBlendValue(0);
    Arata = true;
    auto* t = new ui::Timer(this);
    t->setInterval(30);
    t->onTimer = pf::rtl::NotifyEvent::bind(this, &TKalvMemoEditFrm::MsgTimerTimer);
    t->setEnabled(true);
  }
}

void TKalvMemoEditFrm::MsgTimerTimer(Component* Sender) {
  if (!Arata) return;
  const int v = alphaBlendValue() + 50;
  if (v >= 206) {
    setAlphaBlendValue(255);
    Arata = false;
    if (auto* t = dynamic_cast<ui::Timer*>(Sender)) t->setEnabled(false);
  } else {
    setAlphaBlendValue(v);
  }
}

void TKalvMemoEditFrm::BSaveClick(Component*) {
  const std::string file = FPath + FNAme + ".FDS";
  if (FUnreadable) {
    ShowKalvMessage(UnreadableFileText(file), "", mtError, mbOKOnly, mbOK);
    setModalResult(ui::mrNone);
    return;
  }
  try {
    if (CD->recordCount() == 0) {
      if (pf::rtl::fileExists(file)) pf::rtl::deleteFile(file);
    } else {
      pf::rtl::forceDirectories(FPath);
      SaveTableAtomically(*CD, file);
    }
    Modificat = false;
  } catch (const std::exception& e) {
    // The old template stays whole; the editor stays open with the changes.
    ShowKalvMessage(e.what(), "", mtError, mbOKOnly, mbOK);
    setModalResult(ui::mrNone);
  }
}

void TKalvMemoEditFrm::BSaveAsClick(Component*) {
  if (CD->recordCount() == 0) return;
  std::string name = FNAme;
  for (;;) {
    bool ok = false;
    if (MemoEditHooks().AskTemplateName)
      ok = MemoEditHooks().AskTemplateName(name);
    else
      ok = InputTextDlg(ctrl32(&TMLCtrl32::mlDenumirePentruIdentificare, "Denumire pentru identificare"),
                        ctrl32(&TMLCtrl32::mlNumeSablon, "Nume sablon"), name, false, false);
    if (!ok) return;
    if (name.empty()) name = "Default";
    if (IsSafeTemplateName(name)) break;
  }
  try {
    pf::rtl::forceDirectories(FPath);
    SaveTableAtomically(*CD, FPath + name + ".FDS");
  } catch (const std::exception& e) {
    ShowKalvMessage(e.what(), "", mtError, mbOKOnly, mbOK);
    return;
  }
  FNAme = name;
  FUnreadable = false;
  BOpen->SetCaption("Wizzard=" + name);
  WriteTemplateName(FPath, name);
  Modificat = false;
}

void TKalvMemoEditFrm::BOpenClick(Component*) {
  std::vector<std::string> names;
  for (const std::string& f : pf::rtl::listFiles(FPath, "*")) {
    const std::size_t dot = f.rfind('.');
    if (dot == std::string::npos || pf::rtl::upperCase(f.substr(dot)) != ".FDS") continue;
    names.push_back(f.substr(0, f.find('.')));
  }
  if (names.empty()) return;
  std::string taken;
  if (names.size() == 1) {
    taken = names[0];
  } else {
    int sel = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == FNAme) sel = static_cast<int>(i);
    const int r = MemoEditHooks().ChooseTemplate ? MemoEditHooks().ChooseTemplate(names, sel, BOpen)
                                                 : ChooseLine("Wizzard", names, sel, BOpen, false);
    if (r < 0 || r >= static_cast<int>(names.size())) return;
    taken = names[static_cast<std::size_t>(r)];
  }
  if (!pf::rtl::fileExists(FPath + taken + ".FDS")) return;
  try {
    pf::db::MemTable probe;
    LoadStepsTable(probe, FPath + taken + ".FDS");
  } catch (const std::exception& e) {
    ShowKalvMessage(e.what(), "", mtError, mbOKOnly, mbOK);
    return;
  }
  FNAme = taken;
  FUnreadable = false;
  CD->close();
  CD->setIndexName("");
  LoadStepsTable(*CD, FPath + taken + ".FDS");
  WriteTemplateName(FPath, taken);
  BOpen->SetCaption("Wizzard=" + taken);
  RefreshList();
}

void TKalvMemoEditFrm::BDelArtClick(Component*) {
  if (CD->recordCount() > 0) CD->remove();
  RefreshList();
}

void TKalvMemoEditFrm::KalvNiceButton1Click(Component*) {
  CD->last();
  while (CD->recordCount() > 0) {
    CD->last();
    CD->remove();
  }
  RefreshList();
}

void TKalvMemoEditFrm::ToggleFlag(const std::string& Field) {
  if (!pf::rtl::sameText(Field, "IsDefault") && !pf::rtl::sameText(Field, "IsModify")) return;
  if (CD->state() != pf::db::dsEdit && CD->state() != pf::db::dsInsert) CD->edit();
  pf::db::Field& f = CD->fieldByName(Field);
  f.setAsInteger((f.asInteger() + 1) % 2);
  CD->post();
  Modificat = true;
  RefreshList();
}

void TKalvMemoEditFrm::GridEditButtonClick(Component*) {
  if (MemoEditHooks().SelectedField) ToggleFlag(MemoEditHooks().SelectedField(Grid));
}

void TKalvMemoEditFrm::CloseQuery(Component*, bool& CanClose) {
  if (!Modificat || modalResult() == ui::mrOk) return;
  const int r = ShowKalvMessage(ctrl32(&TMLCtrl32::mlObiectulAFostModificatRenuntiLaModificarileFacute,
                                       "Obiectul a fost modificat !#Renunti la modificarile facute ?"),
                                "", mtConfirmation, mbYesNo, mbNo);
  CanClose = r == ui::mrYes;
}
