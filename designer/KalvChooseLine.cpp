/*
 * Builds a modal list window in code, runs it and turns its result into a line index. The form
 * class handles the keys; ChooseLine makes the window, its two buttons and the list, places it and
 * waits. Enter, a double click and the OK button all end through the modal result, which is tested
 * once after the window closes.
 */
#include "designer/KalvChooseLine.h"

#include <algorithm>
#include <memory>

#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "pf/ui/application.h"
#include "pf/ui/messages.h"
#include "pf/ui/stdctrls.h"

namespace ui = pf::ui;
using namespace kvz;

namespace {

class TKalvChooseLineFrm : public TKalvTitleForm {
public:
  explicit TKalvChooseLineFrm(pf::rtl::Component* Owner) : TKalvTitleForm(Owner) {}
  std::string className() const override { return "TKalvChooseLineFrm"; }
  ui::ListBox* List = nullptr;

protected:
  void keyDown(int& key, ui::ShiftState shift) override {
    // Enter is taken here only when a line is selected; otherwise it goes on to the base form.
    if (key == ui::VK_RETURN && List && List->itemIndex() >= 0) {
      setModalResult(ui::mrOk);
      key = 0;
      return;
    }
    if (key == ui::VK_ESCAPE) {
      setModalResult(ui::mrCancel);
      key = 0;
      return;
    }
    TKalvTitleForm::keyDown(key, shift);
  }
};

}  // namespace

int ChooseLine(const std::string& Caption, const std::vector<std::string>& Lines, int Selected, ui::Control* At,
               bool BoldFont) {
  std::unique_ptr<TKalvChooseLineFrm> f(new TKalvChooseLineFrm(nullptr));
  f->setName("KalvChooseLineFrm");
  f->setBorderStyle(ui::bsDialog);
  f->setColor(0x8A9597);
  // One spare row, at most 20: 3 lines give 4 rows and a height of 40 + 36 + 80 = 156, while 19
  // lines or more give 476.
  const int rows = std::min(20, static_cast<int>(Lines.size()) + 1);
  f->setBounds(0, 0, 320, 40 + 36 + rows * 20);
  f->loaded();
  f->SetCaption(Caption);
  auto* bottom = new ui::Panel(f.get());
  bottom->setParent(f.get());
  bottom->setAlign(ui::alBottom);
  bottom->setHeight(36);
  bottom->setBevelOuter(ui::bvNone);
  bottom->setParentColor(true);
  auto* ok = new TKalvGlassButton(f.get(), mkOK);
  ok->setName("BOK");
  ok->setParent(bottom);
  ok->setAlign(ui::alRight);
  ok->setWidth(110);
  ok->SetCaption("OK");
  ok->setModalResult(ui::mrOk);
  auto* cancel = new TKalvGlassButton(f.get(), mkCancel);
  cancel->setName("BCancel");
  cancel->setParent(bottom);
  cancel->setAlign(ui::alLeft);
  cancel->setWidth(110);
  cancel->SetCaption("Renunt");
  cancel->setModalResult(ui::mrCancel);
  cancel->setCancel(true);
  f->List = new ui::ListBox(f.get());
  f->List->setName("List");
  f->List->setParent(f.get());
  f->List->setAlign(ui::alClient);
  if (BoldFont) f->List->font().setStyle(ui::fsBold);
  for (const std::string& l : Lines) f->List->items().add(l);
  f->List->setItemIndex(Selected);
  TKalvChooseLineFrm* raw = f.get();
  f->List->onDblClick = [raw](pf::rtl::Component*) {
    if (raw->List->itemIndex() >= 0) raw->setModalResult(ui::mrOk);
  };
  // The upper bound is applied first and the zero last, so a window larger than the screen starts
  // at 0 rather than at a negative place.
  if (At) {
    const pf::rtl::Point p = At->clientToScreen(pf::rtl::Point(0, At->height()));
    f->setBounds(std::max(0, std::min(p.x, ui::screen().width() - f->width())),
                 std::max(0, std::min(p.y, ui::screen().height() - f->height())), f->width(), f->height());
  } else {
    f->setPosition(ui::poMainFormCenter);
  }
  if (f->showModal() != ui::mrOk) return -1;
  return f->List->itemIndex();
}
