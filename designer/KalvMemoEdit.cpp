#include "designer/KalvMemoEdit.h"

#include <algorithm>

#include "designer/KalvChooseLine.h"
#include "designer/KalvDBRecorder.h"
#include "grid/KalvDBGrids.h"
#include "pf/db/field.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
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

namespace {

TKalvMemoEditFrm* g_MemoEditFrm = nullptr;

std::string ctrl32(TmlText TMLCtrl32::*item, const char* fallback) {
  return MLCtrl32 ? (MLCtrl32->*item).Text() : std::string(fallback);
}

// A save writes the template through a temporary beside it, named "." + file + six letters: both names must fit the
// folder's 255 bytes.
constexpr std::size_t kLongestTemplateName = 255 - std::char_traits<char>::length(".") -
                                             std::char_traits<char>::length(".FDS") -
                                             std::char_traits<char>::length(".XXXXXX");

}  // namespace

std::string TemplateNameRefusal(const std::string& Name) {
  if (Name.empty()) return ctrl32(&TMLCtrl32::mlNumeSablonGol, "Sablonul trebuie sa aiba un nume.");
  if (!IsSafeNamePart(Name))
    return ctrl32(&TMLCtrl32::mlNumeSablonCuCaleInterzisa,
                  "Numele sablonului nu poate contine \"/\", \"\\\" sau \"..\": ar duce in afara dosarului formei.");
  // The name is a line of Wizzard.ini: a line break (pasted with the name) would cut it, and no other control
  // character can be seen in the list that shows it.
  if (std::any_of(Name.begin(), Name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
    return ctrl32(&TMLCtrl32::mlNumeSablonCuCaracterDeControl,
                  "Numele sablonului nu poate contine un sfarsit de rand sau alt caracter de control.");
  if (Name.size() > kLongestTemplateName)
    return pf::rtl::format(ctrl32(&TMLCtrl32::mlNumeSablonPreaLungS,
                                  "Numele sablonului e prea lung pentru un nume de fisier: cel mult %s litere (o litera "
                                  "cu diacritice conteaza cat doua)."),
                           std::to_string(kLongestTemplateName));
  return {};
}

bool IsSafeTemplateName(const std::string& Name) { return TemplateNameRefusal(Name).empty(); }

std::string TemplateNameTyped(const std::string& Typed) {
  // Blanks around a name are not part of it: Wizzard.ini could not keep them, and the list would show a name that
  // differs from its file only by them.
  const std::string name = pf::rtl::trim(Typed);
  return name.empty() ? std::string("Default") : name;
}

TKalvMemoEditFrm::TKalvMemoEditFrm(Component* AOwner) : TKalvDBEditForm(AOwner) {
  // Before the description is read: the tag keeps F7/F8 off and the calculator panel away.
  setTag(KalvNoRecorderTag);
}

TKalvMemoEditFrm::~TKalvMemoEditFrm() {
  if (g_MemoEditFrm == this) g_MemoEditFrm = nullptr;
}

TKalvMemoEditFrm* TKalvMemoEditFrm::Build(bool Before, const std::string& Path, const std::string& Name) {
  RegisterKalvDBEditForm();
  auto* f = ui::Form::create<TKalvMemoEditFrm>(nullptr);
  std::unique_ptr<TKalvMemoEditFrm> guard(f);
  auto button = [f](const char* n) {
    auto* b = dynamic_cast<TKalvGlassButton*>(f->findComponent(n));
    if (!b) throw pf::rtl::EResNotFound(std::string("Resource TKalvMemoEditFrm lacks ") + n);
    return b;
  };
  auto panel = [f](const char* n) {
    auto* p = dynamic_cast<ui::Panel*>(f->findComponent(n));
    if (!p) throw pf::rtl::EResNotFound(std::string("Resource TKalvMemoEditFrm lacks ") + n);
    return p;
  };
  // A face brings its own caption and result, so the described ones are put back after it.
  auto face = [](TKalvGlassButton* b, TKalvButtonKind kind, int result) {
    const std::string caption = b->caption();
    b->SetKind(kind);
    b->SetCaption(caption);
    b->SetModalResult(result);
  };
  f->PTop = panel("Panel4");
  f->PBottom = panel("Panel2");
  f->PSave = panel("PSave");
  f->PStart = panel("PStart");
  f->PSaveAs = panel("PSaveAs");
  f->BOpen = button("BOpen");
  f->KalvNiceButton1 = button("KalvNiceButton1");
  f->BDelArt = button("BDelArt");
  f->BSave = button("BSave");
  f->BSaveAs = button("BSaveAs");
  f->BStart = button("BStart");
  f->BClose = button("BClose");
  face(f->BOpen, mkCustom, ui::mrNone);
  face(f->KalvNiceButton1, mkDeleteMic, ui::mrNone);
  f->KalvNiceButton1->SetCaptionVisible(false);
  face(f->BDelArt, mkMinusDel, ui::mrNone);
  f->BDelArt->SetCaptionVisible(false);
  face(f->BSave, mkCustom, ui::mrCancel);
  face(f->BSaveAs, mkCustom, ui::mrNone);
  face(f->BStart, mkCustom, ui::mrOk);
  face(f->BClose, mkCustom, ui::mrCancel);
  f->BOpen->onClick = pf::rtl::NotifyEvent::bind(f, &TKalvMemoEditFrm::BOpenClick);
  f->KalvNiceButton1->onClick = pf::rtl::NotifyEvent::bind(f, &TKalvMemoEditFrm::KalvNiceButton1Click);
  f->BDelArt->onClick = pf::rtl::NotifyEvent::bind(f, &TKalvMemoEditFrm::BDelArtClick);
  f->BSave->onClick = pf::rtl::NotifyEvent::bind(f, &TKalvMemoEditFrm::BSaveClick);
  f->BSaveAs->onClick = pf::rtl::NotifyEvent::bind(f, &TKalvMemoEditFrm::BSaveAsClick);
  f->MsgTimer = dynamic_cast<ui::Timer*>(f->findComponent("MsgTimer"));
  if (f->MsgTimer) f->MsgTimer->onTimer = pf::rtl::NotifyEvent::bind(f, &TKalvMemoEditFrm::MsgTimerTimer);
  if (f->TitleBar()) {
    f->TitleBar()->SetStartColor(0xAFA58D);
    f->TitleBar()->SetEndColor(0xAFA58D);
  }
  f->FPath = Path;
  f->FNAme = Name;
  f->FaraBlend = ExeDirFileExists("AlphaBlend.dat", false);

  f->CD = new pf::db::MemTable(f);
  f->CD->setName("CD");
  f->DataSource1 = new pf::db::DataSource(f);
  f->DataSource1->setName("DataSource1");
  f->DataSource1->setDataSet(f->CD);
  f->Grid = new TKalvDBGrid(f);
  f->Grid->setName("Grid");
  f->Grid->setParent(panel("Panel3"));
  f->Grid->setAlign(ui::alClient);
  f->Grid->setDataSource(f->DataSource1);
  f->Grid->setOptions(ui::dgEditing | ui::dgAlwaysShowEditor | ui::dgTitles | ui::dgIndicator | ui::dgColLines |
                      ui::dgRowLines | ui::dgTabs | ui::dgAlwaysShowSelection | ui::dgConfirmDelete);
  f->Grid->SetAllowedOps(aoInsert | aoDelete);
  f->Grid->SetAutoAppendOnMove(true);
  f->Grid->SetUseFilter(false);
  f->Grid->onEditButtonClick = pf::rtl::NotifyEvent::bind(f, &TKalvMemoEditFrm::GridEditButtonClick);
  f->onResize = [f](Component*) {
    if (f->Grid->columns().count() > 0) f->Grid->ExpandToGridWidth();
  };
  f->onCloseQuery = ui::CloseQueryEvent::bind(f, &TKalvMemoEditFrm::CloseQuery);

  f->BStart->setVisible(Before);
  f->BSave->setVisible(!Before);
  f->BSaveAs->setVisible(!Before);
  f->Modificat = !Before;
  f->LoadSteps();
  return guard.release();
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
}

void TKalvMemoEditFrm::doShow() {
  const bool first = !HasBeenShown;
  if (first) Grid->InitConfig(name(), "0", "?");
  TKalvDBEditForm::doShow();
  if (!first) return;
  // The steps' columns start narrow and share the grid's width (a saved layout may change them); they are the
  // grid's own from now on, so a later rebuild from the fields keeps them.
  Grid->columns().setState(ui::csCustomized);
  for (int i = 0; i < Grid->columns().count(); ++i) {
    TKalvDBColumn* c = Grid->Column(i);
    const std::string f = pf::rtl::upperCase(c->fieldName());
    c->setWidth(f == "ORDER" || f == "TYPE" ? 45 : f == "ISDEFAULT" || f == "ISMODIFY" ? 60 : 120);
    c->DynamicWidth = true;
  }
  if (Grid->columns().count() > 0) Grid->ExpandToGridWidth();
  if (!FaraBlend) {
    setAlphaBlend(true);
    setAlphaBlendValue(0);
    Arata = true;
    if (MsgTimer) MsgTimer->setEnabled(true);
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
  if (!InputTextDlg(ctrl32(&TMLCtrl32::mlDenumirePentruIdentificare, "Denumire pentru identificare"),
                    ctrl32(&TMLCtrl32::mlNumeSablon, "Nume sablon"), name, false, false,
                    [](const std::string& Typed) { return TemplateNameRefusal(TemplateNameTyped(Typed)); }))
    return;
  name = TemplateNameTyped(name);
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
  // A template is named by its whole file name but the extension: "Stoc 30.06.2027.FDS" is "Stoc 30.06.2027", and
  // ".privat.FDS" is ".privat". Every file a save can write is listed; one no save could write is not a template.
  pf::rtl::ListOptions every;
  every.skipDotNames = false;
  std::vector<std::string> names, files;
  for (const std::string& f : pf::rtl::listFiles(FPath, "*", every)) {
    const std::size_t dot = f.rfind('.');
    if (dot == std::string::npos || pf::rtl::upperCase(f.substr(dot)) != ".FDS") continue;
    if (!IsSafeTemplateName(f.substr(0, dot))) continue;
    names.push_back(f.substr(0, dot));
    files.push_back(f);
  }
  if (names.empty()) return;
  std::size_t taken = 0;
  if (names.size() > 1) {
    int sel = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == FNAme) sel = static_cast<int>(i);
    const int r = MemoEditHooks().ChooseTemplate ? MemoEditHooks().ChooseTemplate(names, sel, BOpen)
                                                 : ChooseLine("Wizzard", names, sel, BOpen, false);
    if (r < 0 || r >= static_cast<int>(names.size())) return;
    taken = static_cast<std::size_t>(r);
  }
  const std::string file = FPath + files[taken];
  if (!pf::rtl::fileExists(file)) {
    // Gone since the list was read: the current steps stay, and the user learns why nothing changed.
    ShowKalvMessage(pf::rtl::format(ctrl32(&TMLCtrl32::mlNuGasescFisieruls, "Nu gasesc fisierul#%s"), file), "",
                    mtError, mbOKOnly, mbOK);
    return;
  }
  try {
    pf::db::MemTable probe;
    LoadStepsTable(probe, file);
  } catch (const std::exception& e) {
    ShowKalvMessage(e.what(), "", mtError, mbOKOnly, mbOK);
    return;
  }
  FNAme = names[taken];
  FUnreadable = false;
  CD->close();
  CD->setIndexName("");
  LoadStepsTable(*CD, file);
  WriteTemplateName(FPath, FNAme);
  BOpen->SetCaption("Wizzard=" + FNAme);
}

void TKalvMemoEditFrm::BDelArtClick(Component*) {
  if (CD->recordCount() > 0) CD->remove();
}

void TKalvMemoEditFrm::KalvNiceButton1Click(Component*) {
  CD->last();
  while (CD->recordCount() > 0) {
    CD->last();
    CD->remove();
  }
}

void TKalvMemoEditFrm::ToggleFlag(const std::string& Field) {
  if (!pf::rtl::sameText(Field, "IsDefault") && !pf::rtl::sameText(Field, "IsModify")) return;
  if (CD->state() != pf::db::dsEdit && CD->state() != pf::db::dsInsert) CD->edit();
  pf::db::Field& f = CD->fieldByName(Field);
  f.setAsInteger((f.asInteger() + 1) % 2);
  CD->post();
  Modificat = true;
}

void TKalvMemoEditFrm::GridEditButtonClick(Component*) {
  if (pf::db::Field* f = Grid->selectedField()) ToggleFlag(f->fieldName());
}

void TKalvMemoEditFrm::CloseQuery(Component*, bool& CanClose) {
  if (!Modificat || modalResult() == ui::mrOk) return;
  const int r = ShowKalvMessage(ctrl32(&TMLCtrl32::mlObiectulAFostModificatRenuntiLaModificarileFacute,
                                       "Obiectul a fost modificat !#Renunti la modificarile facute ?"),
                                "", mtConfirmation, mbYesNo, mbNo);
  CanClose = r == ui::mrYes;
}
