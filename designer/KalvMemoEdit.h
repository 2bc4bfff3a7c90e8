#pragma once
// The editor of a form's recorded steps ("Wizzard records"): opened before a recording to choose the template and
// start, and after it to look at the steps, correct them, save them under the current or a new template name, or
// drop the changes. Save writes through a temporary file, so a failed save leaves the old template whole.

#include <functional>
#include <memory>
#include <string>

#include "designer/KalvDBEditForm.h"
#include "pf/db/datasource.h"
#include "pf/db/memtable.h"
#include "pf/ui/application.h"
#include "pf/ui/stdctrls.h"

namespace kvz {
class TKalvDBGrid;
}

// What the editor reaches of units above it: the list dialog that picks a template.
struct TKalvMemoEditHooks {
  std::function<int(const std::vector<std::string>& Lines, int Selected, pf::ui::Control* At)> ChooseTemplate;
};
TKalvMemoEditHooks& MemoEditHooks();

// Why Name cannot name a template, in the program's language; empty when it can. The one rule of saving, listing
// and reading Wizzard.ini: a template is the file Name + ".FDS" of its form's steps folder, so its name is not empty,
// holds no path separator nor "..", and fits a file name together with the temporary a save writes beside it. Any
// other name is a template's, a leading dot included.
std::string TemplateNameRefusal(const std::string& Name);
bool IsSafeTemplateName(const std::string& Name);
// The template a line typed names: without blanks around it, "Default" when nothing else is left.
std::string TemplateNameTyped(const std::string& Typed);

class TKalvMemoEditFrm : public TKalvDBEditForm {
public:
  explicit TKalvMemoEditFrm(pf::rtl::Component* AOwner);
  ~TKalvMemoEditFrm() override;
  std::string className() const override { return "TKalvMemoEditFrm"; }

  // Modal; the user may switch templates, so both are passed back.
  static int Execute(bool Before, std::string& aFPath, std::string& aFName);
  // The editor built and filled as Execute shows it, not shown (tests and renders).
  static TKalvMemoEditFrm* Build(bool Before, const std::string& Path, const std::string& Name);

  void BOpenClick(pf::rtl::Component* Sender);
  void KalvNiceButton1Click(pf::rtl::Component* Sender);
  void BDelArtClick(pf::rtl::Component* Sender);
  void BSaveClick(pf::rtl::Component* Sender);
  void BSaveAsClick(pf::rtl::Component* Sender);
  void GridEditButtonClick(pf::rtl::Component* Sender);
  void MsgTimerTimer(pf::rtl::Component* Sender);
  void CloseQuery(pf::rtl::Component* Sender, bool& CanClose);
  // Toggles the flag cell of the current row (IsDefault or IsModify).
  void ToggleFlag(const std::string& Field);

  pf::db::MemTable* CD = nullptr;
  pf::db::DataSource* DataSource1 = nullptr;
  kvz::TKalvDBGrid* Grid = nullptr;
  pf::ui::Timer* MsgTimer = nullptr;
  pf::ui::Panel *PTop = nullptr, *PBottom = nullptr, *PSave = nullptr, *PStart = nullptr, *PSaveAs = nullptr;
  kvz::TKalvGlassButton *BOpen = nullptr, *KalvNiceButton1 = nullptr, *BSave = nullptr, *BClose = nullptr,
                   *BStart = nullptr, *BSaveAs = nullptr, *BDelArt = nullptr;
  std::string FPath, FNAme;
  bool Modificat = false;
  // The current template's file could not be read; it is not saved over under its name.
  bool FUnreadable = false;

protected:
  void doShow() override;

private:
  void LoadSteps();
  bool FaraBlend = false;
  bool Arata = false;
};
