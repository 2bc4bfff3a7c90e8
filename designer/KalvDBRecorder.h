#pragma once
// The macro recorder of data-editing forms: one step (TRecordObj) and the steps of one form with their template
// file (TAccellObj). Steps live beside the program in "Accel/" + recorder user + form name + "_" + the caption's
// ASCII letters; Wizzard.ini there names the current template, whose steps are a memory-table file "<name>.FDS".

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pf/db/memtable.h"
#include "pf/rtl/component.h"

namespace pf::ui {
class Control;
class Form;
}  // namespace pf::ui
class TKalvDBEditForm;

enum recType : int { recNone, recAction, recButton, recLookup, recGrid, recEdit, recCheckbox, recRadio, recCombobox, recTab };

// ---------------------------------------------------------------------------------------------------------------
// Seams: the list dialog, and the controls of units built above this one.

struct TKalvRecorderHooks {
  // The action list shown at the control: the chosen line, -1 when the dialog was cancelled.
  std::function<int(const std::vector<std::string>& Lines, pf::ui::Control* At)> ChooseAction;
  // The step kind of a control this unit does not know (lookup, data grid, data-aware memo); recNone otherwise.
  std::function<recType(pf::rtl::Component* C)> Classify;
  // Whether a button sits on a navigator toolbar.
  std::function<bool(pf::rtl::Component* Button)> OnNavigatorToolbar;
  // The navigator toolbar (any kind) of a form, to find its buttons by name at replay.
  std::function<pf::rtl::Component*(pf::ui::Form* Form)> NavigatorToolbar;
  // The recorded value and label of data-aware controls and lookups: true when the hook knows the control.
  std::function<bool(pf::rtl::Component* C, std::string& Value)> CurrentValue;
  std::function<bool(pf::rtl::Component* C, std::string& Label)> Label;
  // The steps editor; by default the real one.
  std::function<int(bool Before, std::string& Path, std::string& Name)> StepsEditor;
};
TKalvRecorderHooks& RecorderHooks();

// ---------------------------------------------------------------------------------------------------------------
// Steps files

struct TStepRow {
  int Order = 0;
  std::string Name;
  int Type = 0;
  std::string Label, Value;
  int IsDefault = 0, IsModify = 0;
  friend bool operator==(const TStepRow&, const TStepRow&) = default;
};

// The seven columns; Wide: Label and Value as wide strings (the recorder), else 8-bit (the steps editor).
void MakeStepsTable(pf::db::MemTable& Table, bool Wide);
// Checks the seven columns by position and kind; false for another layout.
bool HasStepsLayout(const pf::db::DataSet& Table);
// Loads a steps file into Table (index Order active); EKalvStepsFile naming the file when it cannot be read or has
// other columns.
void LoadStepsTable(pf::db::MemTable& Table, const std::string& Path);
// The rows of a steps file in Order order.
std::vector<TStepRow> ReadStepsFile(const std::string& Path);
// Writes the table through a temporary file renamed over Path, so a failure never damages the old file.
void SaveTableAtomically(const pf::db::MemTable& Table, const std::string& Path);
// The text with its first "&" removed.
std::string WithoutFirstAccel(const std::string& S);

class EKalvStepsFile : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
// The refusal text of a file that cannot be read.
std::string UnreadableFileText(const std::string& Path);

// ---------------------------------------------------------------------------------------------------------------

class TRecordObj {
public:
  pf::rtl::Component* Ctrl = nullptr;
  std::string CtrlName;
  std::string Value;
  std::string sLabel;
  bool IsValueDefault = false;
  bool IsValueModify = false;
  recType CtrlType = recNone;
  bool AbortRec = false;

  recType InitForRec(pf::rtl::Component* Control);
  recType InitForPlay(pf::ui::Form* Owner, const std::string& Name, const std::string& Label, const std::string& AValue,
                      int Kind, bool IsDefault, bool IsModify);
  recType ExecuteRec();
  int PlayRec();

  // The lines the action list offers for this step (line 0 is "...cancel...").
  std::vector<std::string> ActionLines() const;
  // Captures the values for the chosen line (1 to 3).
  void Capture(int Line);
};

class TAccellObj {
public:
  explicit TAccellObj(TKalvDBEditForm* Owner);
  ~TAccellObj();

  TKalvDBEditForm* Form = nullptr;
  std::unique_ptr<pf::db::MemTable> Table;
  std::string TablePath;  // ends with a separator
  std::string TableName;
  std::vector<std::unique_ptr<TRecordObj>> AccelColl;
  TRecordObj* RecObj = nullptr;

  void DoRec(pf::rtl::Component* Control);
  bool MakeStruct();
  bool Load();
  void Execute(bool& PlayMode);
  // Writes the steps and shows the steps editor: its modal result; 2 when nothing was being recorded.
  int Save();
  // Writes the steps without the editor; false (and the user told) when the file could not be written.
  bool SaveSteps();
  void EmptyColl();
  std::string StepsFile() const { return TablePath + TableName + ".FDS"; }
};

// The folder of a form's templates (with a trailing separator), beside the program.
std::string RecorderTablePath(const std::string& FormName, const std::string& Caption);
// The current template named in Wizzard.ini of a folder; "Default" when none.
std::string ReadTemplateName(const std::string& TablePath);
void WriteTemplateName(const std::string& TablePath, const std::string& Name);
