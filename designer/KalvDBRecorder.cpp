/*
 * Records a user's actions on the controls of an edit form as steps, keeps them in a template file
 * and plays them back. While recording, a step classifies its control, asks which action is meant,
 * captures label and value, and joins the step list only if it was not cancelled. Saving turns
 * that list into rows of a seven-column table; loading checks the table's layout and looks each
 * control up again by name on the form. A recording starts with MakeStruct, because without a
 * table SaveSteps writes nothing. Hooks may replace the dialogs and extend how controls are
 * classified, labelled and read.
 */
#include "designer/KalvDBRecorder.h"

#include "designer/KalvAccelPanel.h"
#include "designer/KalvChooseLine.h"
#include "designer/KalvDBEditForm.h"
#include "designer/KalvMemoEdit.h"
#include "forms/KalvActives.h"
#include "pf/db/field.h"
#include "pf/os/folders.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/actions.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/stdctrls.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"

namespace ui = pf::ui;
using namespace kvz;
using pf::rtl::Component;

// One shared set for the whole program, built on the first call. A hook may be empty, so test it
// before calling it, as the callers here do.
TKalvRecorderHooks& RecorderHooks() {
  static TKalvRecorderHooks hooks;
  return hooks;
}

namespace {

// Takes a pointer to a member of TMLCtrl32, so one helper serves different texts; the fallback is
// used while MLCtrl32 is null.
std::string ctrl32Text(TmlText TMLCtrl32::*item, const char* fallback) {
  return MLCtrl32 ? (MLCtrl32->*item).Text() : std::string(fallback);
}

// The columns of a steps file in order: name, kind, size of the 8-bit form.
struct StepColumn {
  const char* name;
  pf::db::FieldType type;
  int size;
};
// Positions matter as much as names: ReadStepsFile and Load read the fields by index, and the two
// length limits below take entries 4 and 3. Moving or inserting a column breaks those readers and
// makes HasStepsLayout refuse existing steps files.
constexpr StepColumn kStepColumns[7] = {
    {"Order", pf::db::ftInteger, 0},  {"Name", pf::db::ftString, 100},    {"Type", pf::db::ftInteger, 0},
    {"Label", pf::db::ftString, 50},  {"Value", pf::db::ftString, 100},   {"IsDefault", pf::db::ftInteger, 0},
    {"IsModify", pf::db::ftInteger, 0},
};

// The characters a recorded value keeps (the Value column).
constexpr int kStepValueChars = kStepColumns[4].size;
// The characters a step's label keeps (the Label column).
constexpr int kStepLabelChars = kStepColumns[3].size;

// The wide type has to count as text, because MakeStepsTable can create Label and Value as wide
// columns, while other files may hold the 8-bit form.
bool isTextType(pf::db::FieldType t) {
  return t == pf::db::ftString || t == pf::db::ftWideString || t == pf::db::ftFixedChar;
}
bool isIntegerType(pf::db::FieldType t) {
  return t == pf::db::ftInteger || t == pf::db::ftSmallint || t == pf::db::ftLargeint || t == pf::db::ftWord ||
         t == pf::db::ftShortint || t == pf::db::ftByte;
}

// Makes the rows come out by the Order number and not by their place in the file. The active index
// is switched off before the definitions are cleared, then selected again once the new one exists.
void addOrderIndex(pf::db::MemTable& T) {
  T.setIndexName("");
  T.indexDefs().clear();
  auto& ix = T.indexDefs().add("Order", "Order");
  ix.caseInsFields = "Order";
  T.setIndexName("Order");
}

void showRecorderError(const std::string& Text) {
  ShowKalvMessage(Text, "", mtError, mbOKOnly, mbOK);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Steps files

void MakeStepsTable(pf::db::MemTable& Table, bool Wide) {
  if (Table.active()) Table.close();
  Table.setIndexName("");
  Table.fieldDefs().clear();
  for (const auto& c : kStepColumns) {
    pf::db::FieldType t = c.type;
    // In the wide form only Label and Value change type; Name stays 8-bit and the integer columns
    // are untouched.
    if (Wide && t == pf::db::ftString && std::string(c.name) != "Name") t = pf::db::ftWideString;
    Table.fieldDefs().add(c.name, t, c.size);
  }
  Table.createDataSet();
  addOrderIndex(Table);
}

// Accepts a table only with exactly seven fields in the expected positions. Names are compared
// without regard to case, and types by family, so a Smallint Order or a wide Label passes; column
// sizes are not compared.
bool HasStepsLayout(const pf::db::DataSet& Table) {
  if (Table.fieldCount() != 7) return false;
  for (int i = 0; i < 7; ++i) {
    const pf::db::Field* f = Table.fields(i);
    if (!pf::rtl::sameText(f->fieldName(), kStepColumns[i].name)) return false;
    const bool text = kStepColumns[i].type == pf::db::ftString;
    if (text ? !isTextType(f->dataType()) : !isIntegerType(f->dataType())) return false;
  }
  return true;
}

std::string UnreadableFileText(const std::string& Path) {
  const std::string fmt = Ml ? Ml->mlNuPotIncarcaSFormatNecunoscut.Text() : std::string("Nu pot incarca # %s #Format necunoscut");
  return pf::rtl::format(fmt, Path);
}

// Both a failed read and a wrong layout end as EKalvStepsFile with the same text, so callers
// handle one exception type. The layout is checked before the index is built, since the index
// needs the Order column.
void LoadStepsTable(pf::db::MemTable& Table, const std::string& Path) {
  try {
    Table.loadFromFile(Path);
  } catch (const std::exception&) {
    throw EKalvStepsFile(UnreadableFileText(Path));
  }
  if (!HasStepsLayout(Table)) {
    Table.close();
    throw EKalvStepsFile(UnreadableFileText(Path));
  }
  addOrderIndex(Table);
  Table.first();
}

// Returns the rows as plain data in Order sequence, without needing a form or its controls. An
// unreadable file throws EKalvStepsFile from LoadStepsTable, so no partial list is returned.
std::vector<TStepRow> ReadStepsFile(const std::string& Path) {
  pf::db::MemTable t;
  LoadStepsTable(t, Path);
  std::vector<TStepRow> rows;
  for (t.first(); !t.eof(); t.next()) {
    TStepRow r;
    r.Order = t.fields(0)->asInteger();
    r.Name = t.fields(1)->asString();
    r.Type = t.fields(2)->asInteger();
    r.Label = t.fields(3)->asString();
    r.Value = t.fields(4)->asString();
    r.IsDefault = t.fields(5)->asInteger();
    r.IsModify = t.fields(6)->asInteger();
    rows.push_back(std::move(r));
  }
  return rows;
}

void SaveTableAtomically(const pf::db::MemTable& Table, const std::string& Path) {
  // The table writes a temporary file of its own beside Path and renames it over the old one: two programs saving
  // the same file never write into each other's temporary.
  try {
    Table.saveToFile(Path);
  } catch (const std::exception& e) {
    // The path is added to the message because callers such as SaveSteps show this text to the
    // user as it is.
    throw EKalvStepsFile(std::string(e.what()) + ": " + Path);
  }
}

// Removes one ampersand at most: "&Save" gives "Save", and "A&&B" gives "A&B".
std::string WithoutFirstAccel(const std::string& S) {
  std::string r = S;
  const std::size_t p = r.find('&');
  if (p != std::string::npos) r.erase(p, 1);
  return r;
}

// ---------------------------------------------------------------------------------------------------------------
// Folder and template name

std::string RecorderTablePath(const std::string& FormName, const std::string& Caption) {
  // The recorder user folder comes from the host; one holding ".." never leads out of the steps folder.
  std::string user = g_RecorderUser;
  if (user.find("..") != std::string::npos) user.clear();
  // Nothing is inserted between the user part and the form's folder name, so a user value has to
  // bring its own trailing separator to form a folder level.
  const std::string rel = "Accel/" + user + RecorderFolderName(FormName, Caption) + "/";
  return pf::rtl::includeTrailingPathDelimiter(pf::os::besideProgram(rel, pf::os::Access::Read));
}

std::string ReadTemplateName(const std::string& TablePath) {
  std::string n = ReadIniBesideExe("TEMPLATE", "NAME", "Default", TablePath + "Wizzard.ini");
  // The file is the user's to edit: a name leading out of the form's folder is not followed.
  return n.empty() || !IsSafeTemplateName(n) ? "Default" : n;
}

// Uses the same file, section and key as ReadTemplateName, so the name is picked up when the next
// TAccellObj is constructed for this form.
void WriteTemplateName(const std::string& TablePath, const std::string& Name) {
  WriteIniBesideExe("TEMPLATE", "NAME", Name, TablePath + "Wizzard.ini");
}

// ---------------------------------------------------------------------------------------------------------------
// TRecordObj

recType TRecordObj::InitForRec(Component* Control) {
  Ctrl = Control;
  CtrlName = Control ? Control->name() : std::string();
  CtrlType = recNone;
  if (!Control) return CtrlType;
  // A radio button is recorded as its parent, because the value kept is the item index of the
  // whole group. A button without a parent cannot be recorded.
  if (auto* rb = dynamic_cast<TKalvRadioButton*>(Control)) {
    Ctrl = rb->parent();
    CtrlName = Ctrl ? Ctrl->name() : std::string();
    CtrlType = Ctrl ? recRadio : recNone;
    return CtrlType;
  }
  // The hook is asked before the class tests below, so its answer wins for a control that also
  // derives from one of those classes. With recNone it passes the decision on to them.
  if (RecorderHooks().Classify) {
    const recType k = RecorderHooks().Classify(Control);
    if (k != recNone) return CtrlType = k;
  }
  // Lookups, data grids and data-aware memos are classified by the hook above.
  if (dynamic_cast<ui::Action*>(Control)) CtrlType = recAction;
  else if (dynamic_cast<ui::Button*>(Control)) CtrlType = recButton;
  else if (dynamic_cast<ui::Edit*>(Control)) CtrlType = recEdit;
  else if (dynamic_cast<TKalvCustomCheckBox*>(Control)) CtrlType = recCheckbox;
  else if (dynamic_cast<ui::ComboBox*>(Control)) CtrlType = recCombobox;
  else if (dynamic_cast<TKalvCustomRadioGroup*>(Control)) CtrlType = recRadio;
  else if (dynamic_cast<ui::PageControl*>(Control)) CtrlType = recTab;
  return CtrlType;
}

// The position of a line is its meaning: ExecuteRec hands the chosen index to Capture, and index 0
// is always cancel. Reordering the lines or inserting one changes what gets recorded, so Capture
// must change with them.
std::vector<std::string> TRecordObj::ActionLines() const {
  std::vector<std::string> lines{"...cancel..."};
  switch (CtrlType) {
    case recButton:
      lines.push_back("Click");
      if (!(RecorderHooks().OnNavigatorToolbar && RecorderHooks().OnNavigatorToolbar(Ctrl)))
        lines.push_back("Click; Urmeaza alegere");
      break;
    case recLookup:
      lines.insert(lines.end(), {"Alegere", "Cod implicit", "Cod implicit; Urmeaza alegere"});
      break;
    case recGrid:
      lines.push_back("Editare");
      break;
    case recEdit:
    case recCheckbox:
    case recRadio:
    case recCombobox:
      lines.insert(lines.end(), {"Editare", "Valoare implicita", "Valoare implicita; Urmeaza editare"});
      break;
    case recTab:
      lines.push_back("Pagina curenta");
      break;
    default:
      break;
  }
  return lines;
}

namespace {

std::string hintOr(Component* C, const std::string& Label) {
  if (auto* c = dynamic_cast<ui::Control*>(C); c && !c->hint().empty()) return c->hint();
  return Label;
}

// Gives the value as text for the Value column: a check box as "1" or "0", a radio group or combo
// box as its item index, not the item's text. Recorded indexes therefore depend on the order of
// the items.
std::string currentValue(Component* C, recType Kind) {
  std::string v;
  if (RecorderHooks().CurrentValue && RecorderHooks().CurrentValue(C, v)) return v;
  switch (Kind) {
    case recEdit:
      if (auto* c = dynamic_cast<ui::Control*>(C)) return c->text();
      return {};
    case recCheckbox:
      if (auto* k = dynamic_cast<TKalvCustomCheckBox*>(C)) return k->Checked() ? "1" : "0";
      return "0";
    case recRadio:
      if (auto* g = dynamic_cast<TKalvCustomRadioGroup*>(C)) return pf::rtl::intToStr(g->ItemIndex());
      return {};
    case recCombobox:
      if (auto* cb = dynamic_cast<ui::ComboBox*>(C)) return pf::rtl::intToStr(cb->itemIndex());
      return {};
    default:
      return {};
  }
}

// The hook's label comes first. Edits and combo boxes have no label of their own here, so without
// a hook or a hint their step's label stays empty.
std::string ownLabel(Component* C, recType Kind) {
  std::string l;
  if (RecorderHooks().Label && RecorderHooks().Label(C, l)) return l;
  auto* c = dynamic_cast<ui::Control*>(C);
  switch (Kind) {
    case recButton:
    case recCheckbox:
    case recRadio:
      return c ? c->caption() : std::string();
    case recGrid:
    case recTab:
      return C ? C->name() : std::string();
    default:
      return {};
  }
}

}  // namespace

// L is the index of the line chosen from ActionLines. Buttons, grids and tabs return early because
// their lines mean something else than the default and edit choices handled at the end.
void TRecordObj::Capture(int L) {
  Value.clear();
  IsValueDefault = false;
  IsValueModify = false;
  switch (CtrlType) {
    case recButton:
      sLabel = hintOr(Ctrl, ownLabel(Ctrl, CtrlType));
      IsValueModify = L == 2;
      return;
    case recGrid:
      sLabel = hintOr(Ctrl, ownLabel(Ctrl, CtrlType));
      return;
    case recTab:
      sLabel = hintOr(Ctrl, ownLabel(Ctrl, CtrlType));
      if (L == 1)
        if (auto* pc = dynamic_cast<ui::PageControl*>(Ctrl); pc && pc->activePage()) Value = pc->activePage()->name();
      return;
    case recLookup:
      sLabel = ownLabel(Ctrl, CtrlType);
      break;
    default:
      sLabel = hintOr(Ctrl, ownLabel(Ctrl, CtrlType));
      break;
  }
  if (L == 2 || L == 3) {
    Value = currentValue(Ctrl, CtrlType);
    IsValueDefault = true;
  }
  IsValueModify = L == 1 || L == 3;
}

recType TRecordObj::ExecuteRec() {
  if (CtrlType == recNone) return recNone;
  AbortRec = false;
  const std::vector<std::string> lines = ActionLines();
  int chosen = -1;
  if (RecorderHooks().ChooseAction)
    chosen = RecorderHooks().ChooseAction(lines, dynamic_cast<ui::Control*>(Ctrl));
  else
    chosen = ChooseLine(ctrl32Text(&TMLCtrl32::mlAlegeActiunea, "Alege actiunea"), lines, 0,
                        dynamic_cast<ui::Control*>(Ctrl), true);
  // Index 0 is the cancel line, and a negative index also counts as cancelled. AbortRec tells this
  // outcome apart from a control that was never recordable, which returns before the flag is
  // touched.
  if (chosen <= 0 || chosen >= static_cast<int>(lines.size())) {
    Value.clear();
    IsValueDefault = IsValueModify = false;
    AbortRec = true;
    return recNone;
  }
  Capture(chosen);
  // The steps file keeps a value of at most kStepValueChars characters: a longer default would be cut without a
  // word, so the step is not recorded and the user is told why.
  const std::size_t chars = pf::rtl::utf8::length(Value);
  // The length is counted in characters, not bytes: 100 pass and 101 are refused. Only a default
  // value is tested; a tab's page name is stored without that flag.
  if (IsValueDefault && chars > static_cast<std::size_t>(kStepValueChars)) {
    showRecorderError("Valoarea implicita a controlului " + CtrlName + " are " + std::to_string(chars) +
                      " caractere; un pas inregistrat pastreaza cel mult " + std::to_string(kStepValueChars) +
                      ".##Pasul nu a fost inregistrat.");
    Value.clear();
    IsValueDefault = IsValueModify = false;
    AbortRec = true;
    return recNone;
  }
  // The message settings are process-wide, so they are saved and put back around this one notice.
  // A failure of the notice is swallowed, which lets the restore run and keeps the captured step.
  const std::int32_t oldTime = g_MsgAutoCloseTime;
  const bool oldAuto = g_MsgAutoClose;
  g_MsgAutoCloseTime = 5;
  try {
    ShowAutoCloseMessage(ctrl32Text(&TMLCtrl32::mlInregistrat, "Inregistrat!"), "", mtInformation, mbOKOnly, mbOK);
  } catch (...) {
  }
  g_MsgAutoCloseTime = oldTime;
  g_MsgAutoClose = oldAuto;
  return CtrlType;
}

// The control is looked up by name each time; a button not found on the form is also sought on the
// navigator toolbar.
recType TRecordObj::InitForPlay(ui::Form* Owner, const std::string& Name, const std::string& Label,
                                const std::string& AValue, int Kind, bool IsDefault, bool IsModify) {
  CtrlName = Name;
  Ctrl = Owner ? Owner->findComponent(Name) : nullptr;
  if (!Ctrl && Kind == recButton && RecorderHooks().NavigatorToolbar)
    if (Component* nav = RecorderHooks().NavigatorToolbar(Owner)) Ctrl = nav->findComponent(Name);
  // Kind comes from a file, so its range is checked before the cast to recType. A missing control
  // or unknown kind yields a recNone step, which PlayRec passes over.
  if (Ctrl && Kind > recNone && Kind <= recTab) {
    sLabel = Label;
    Value = AValue;
    IsValueDefault = IsDefault;
    IsValueModify = IsModify;
    CtrlType = static_cast<recType>(Kind);
  } else {
    CtrlType = recNone;
  }
  return CtrlType;
}

// Returns how far Execute moves in the step list; 1 goes on to the next step.
int TRecordObj::PlayRec() {
  if (CtrlType == recNone) return 1;
  return TKalvAccelPanelFrm::Execute(this);
}

// ---------------------------------------------------------------------------------------------------------------
// TAccellObj

TAccellObj::TAccellObj(TKalvDBEditForm* Owner) : Form(Owner) {
  // The folder is worked out once from the form's name and its caption at this moment, so a later
  // caption change does not move the steps. The template name is read from that folder and needs
  // TablePath first.
  if (g_MsgUserName.empty()) g_MsgUserName = "USER";
  TablePath = RecorderTablePath(Owner ? Owner->name() : std::string(), Owner ? Owner->GetCaption() : std::string());
  TableName = ReadTemplateName(TablePath);
}

TAccellObj::~TAccellObj() { EmptyColl(); }

// RecObj points into AccelColl without owning anything, so it is cleared before the steps it may
// refer to are destroyed.
void TAccellObj::EmptyColl() {
  RecObj = nullptr;
  AccelColl.clear();
}

// A cancelled or refused step is destroyed on return, leaving the list and RecObj as they were.
// RecObj stays valid after the move because the step object itself does not change address.
void TAccellObj::DoRec(Component* Control) {
  auto step = std::make_unique<TRecordObj>();
  step->InitForRec(Control);
  if (step->ExecuteRec() > recNone) {
    RecObj = step.get();
    AccelColl.push_back(std::move(step));
  }
}

bool TAccellObj::MakeStruct() {
  int r = 0;
  if (RecorderHooks().StepsEditor)
    r = RecorderHooks().StepsEditor(true, TablePath, TableName);
  else
    r = TKalvMemoEditFrm::Execute(true, TablePath, TableName);
  if (r != ui::mrOk) return false;
  // With an existing template its steps are loaded first, so newly recorded ones are appended to
  // them and saved together.
  if (Load()) return true;
  // A template that exists but cannot be read is not replaced by a new recording.
  if (pf::rtl::fileExists(StepsFile())) return false;
  // A new template exists only in memory at this point; SaveSteps creates the folder and the file.
  Table = std::make_unique<pf::db::MemTable>();
  EmptyColl();
  MakeStepsTable(*Table, true);
  return true;
}

// Table is dropped first and set again only after all rows have become steps, so after a failed
// load it is null and SaveSteps writes nothing.
bool TAccellObj::Load() {
  Table.reset();
  const std::string path = StepsFile();
  if (!pf::rtl::fileExists(path)) return false;
  auto t = std::make_unique<pf::db::MemTable>();
  try {
    LoadStepsTable(*t, path);
  } catch (const EKalvStepsFile& e) {
    // A damaged template is named to the user and left as it is; nothing plays.
    showRecorderError(e.what());
    return false;
  }
  EmptyColl();
  for (t->first(); !t->eof(); t->next()) {
    auto step = std::make_unique<TRecordObj>();
    step->InitForPlay(Form, t->fields(1)->asString(), t->fields(3)->asString(), t->fields(4)->asString(),
                      t->fields(2)->asInteger(), t->fields(5)->asInteger() == 1, t->fields(6)->asInteger() == 1);
    AccelColl.push_back(std::move(step));
  }
  Table = std::move(t);
  return true;
}

// PlayMode is a reference and is read before each step, so clearing it while a step plays ends the
// run after that step. The step's result moves the position: at 2, a result of -1 goes back to 1,
// and at 0 it is held at 0.
void TAccellObj::Execute(bool& PlayMode) {
  int i = 0;
  while (i < static_cast<int>(AccelColl.size())) {
    if (!PlayMode) break;
    TRecordObj* step = AccelColl[static_cast<std::size_t>(i)].get();
    int by = 1;
    if (step) {
      RecObj = step;
      by = step->PlayRec();
    }
    i += by;
    if (i < 0) i = 0;
  }
}

// Rebuilds the table from AccelColl on each call, so saving twice does not double the rows.
// Without a table it reports success, as there is nothing to save.
bool TAccellObj::SaveSteps() {
  if (!Table) return true;
  try {
    Table->emptyDataSet();
    // A label is only the step's caption in the wizard: a long one is kept shortened, whole letters only, and the
    // user learns which steps lost the end of theirs.
    std::vector<std::string> shortened;
    for (std::size_t i = 0; i < AccelColl.size(); ++i) {
      const TRecordObj* s = AccelColl[i].get();
      if (!s) continue;
      std::string label = WithoutFirstAccel(s->sLabel);
      if (pf::rtl::utf8::length(label) > static_cast<std::size_t>(kStepLabelChars)) {
        label = pf::rtl::utf8::truncate(label, kStepLabelChars);
        shortened.push_back(s->CtrlName);
      }
      // Order numbers run 10, 20, 30 and so on, following the step's place in the list.
      Table->appendRecord({pf::rtl::Value(static_cast<int>((i + 1) * 10)), pf::rtl::Value(s->CtrlName),
                           pf::rtl::Value(static_cast<int>(s->CtrlType)), pf::rtl::Value(label),
                           pf::rtl::Value(s->Value), pf::rtl::Value(s->IsValueDefault ? 1 : 0),
                           pf::rtl::Value(s->IsValueModify ? 1 : 0)});
    }
    // With no steps recorded, a steps file already on disk is left as it was, and this counts as
    // success.
    if (Table->recordCount() == 0) return true;
    if (!pf::rtl::forceDirectories(TablePath)) throw EKalvStepsFile("Cannot create " + TablePath);
    SaveTableAtomically(*Table, StepsFile());
    // The warning comes only after the file has been written, so it never names shortened labels
    // for a save that failed.
    if (!shortened.empty()) {
      std::string names;
      for (const std::string& n : shortened) names += (names.empty() ? "" : ", ") + n;
      ShowKalvMessage("Eticheta acestor pasi a fost scurtata la " + std::to_string(kStepLabelChars) +
                          " de caractere:#" + names,
                      "", mtWarning, mbOKOnly, mbOK);
    }
    return true;
  } catch (const std::exception& e) {
    showRecorderError(e.what());
    return false;
  }
}

// Unlike SaveSteps, opens the steps editor after writing and returns the editor's result. Without
// a table it returns 2 and opens nothing.
int TAccellObj::Save() {
  if (!Table) return 2;
  SaveSteps();
  if (RecorderHooks().StepsEditor) return RecorderHooks().StepsEditor(false, TablePath, TableName);
  return TKalvMemoEditFrm::Execute(false, TablePath, TableName);
}
