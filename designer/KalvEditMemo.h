#pragma once
// The designer's text editor popup: edits the text of a database field in a multi-line editor standing just above a
// control; "|" in the field stands for a line break where the field keeps one line.

#include <string>

#include "designer/KalvDBEditForm.h"

namespace pf::db {
class Field;
}

class TEditMemo : public TKalvDBEditForm {
public:
  explicit TEditMemo(pf::rtl::Component* AOwner);
  std::string className() const override { return "TEditMemo"; }

  pf::ui::Memo* Memo = nullptr;
  TKalvPanel* PInfoSuplim = nullptr;
  pf::ui::Label* InfoSuplim = nullptr;
  pf::ui::Button *BOk = nullptr, *BCancel = nullptr;

protected:
  void doShow() override;
  void resize() override;
};

// The field's text with every "|" made a line break (CR LF), and back.
std::string BarsToBreaks(const std::string& Text);
std::string BreaksToBars(const std::string& Text);
// Edits Field above Anchor; the number of lines on OK, 0 on cancel.
int ExecuteEditMemo(pf::ui::Control* Anchor, const pf::ui::Font& Font, pf::db::Field* Field, bool BarBreaks,
                    const std::string& Caption, bool KeepAnchor);
// The same over a text: Text changes on OK (lines separated by CR LF); false on cancel.
bool ExecuteEditMemoText(pf::ui::Control* Anchor, std::string& Text, const std::string& Caption, bool KeepAnchor);
extern TEditMemo* g_EditMemo;
