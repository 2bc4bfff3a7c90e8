#pragma once
// The window of the message stack, "Stiva de mesaje": the switches, the search line, the main memo and the side
// memos of refused accesses, constants and filter lines, over the TMsgHolder it shows.

#include "pf/ui/form.h"
#include "pf/ui/stdctrls.h"
#include "services/KalvHolder.h"

namespace pf::ui {
class Panel;
class Splitter;
}  // namespace pf::ui

class TMsgHolderForm : public pf::ui::Form {
public:
  TMsgHolderForm(pf::rtl::Component* Owner, TMsgHolder& Holder);
  std::string className() const override { return "TMsgHolder"; }

  // Shows the holder's lines and state.
  void ShowLines();
  void ShowState();
  void SelectInMain(int Start, int Length);
  int KMemoCaret() const;
  // One line per component of the application (BComponents).
  std::vector<std::string> ComponentLines() const;

  TMsgHolder& Holder;
  pf::ui::Panel *PStart, *PDate, *Panel1, *Panel3, *Panel4;
  pf::ui::CheckBox *BTrace, *Beep, *NoMsg, *AutoSalvare, *SQL;
  pf::ui::Edit* Search;
  pf::ui::Button *BFind, *BFindNext, *BPlus, *BMinus, *oBtCancel, *BComponents, *BHide, *BClear;
  pf::ui::Memo *MsgMemo, *PMemo, *KMemo, *Keep;
  pf::ui::Splitter* Splitter1;

protected:
  void wndProc(pf::ui::Message& m) override;

private:
  // After a press in the stack: the windows the user must still see go back over it.
  void KeepOthersAbove();
  bool syncing_ = false;
};

// Registers the stack window with the trace facility, with the screen sizes and the beep it needs.
void InstallMsgHolderWindow();
