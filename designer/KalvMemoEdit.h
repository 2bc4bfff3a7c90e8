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

// A template name that stays inside the steps folder: no path separator, no "..".
bool IsSafeTemplateName(const std::string& Name);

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
