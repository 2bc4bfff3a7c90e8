#pragma once
// A sizeable data-editing form of dynamic width, which carries the calculator bar, with a framework grid over the
// fixture's table (KEY, NAME, AMOUNT, CITY); shown, so its first show has linked the grid to the form.
#include <memory>

#include "designer/KalvDBEditForm.h"
#include "grid_fixture.h"
#include "services/KalvCalcForm.h"
#include "test_output.h"

namespace gridfx {

class CalcEditForm : public TKalvDBEditForm {
public:
  using TKalvDBEditForm::TKalvDBEditForm;
  std::string className() const override { return "CalcEditForm"; }
};

struct CalcFormFixture {
  Fixture data{5};  // the table and its source; its own grid stays on its hidden form
  std::unique_ptr<CalcEditForm> form{new CalcEditForm(nullptr)};
  kvz::TKalvDBGrid* grid = nullptr;

  CalcFormFixture() {
    form->setName("FrmCalc");
    form->setBorderStyle(pf::ui::bsSizeable);
    form->SetDynamicWidth(true);
    form->setBounds(20, 20, 760, 460);
    grid = new kvz::TKalvDBGrid(form.get());
    grid->setName("Grid1");
    grid->setParent(form.get());
    grid->setAlign(pf::ui::alClient);
    grid->setDataSource(&data.source);
    form->loaded();
    form->show();
    pf::ui::test::pump(10);
  }
  ~CalcFormFixture() {
    form.reset();
    pf::ui::test::pump();
  }
  TKalvCollapsibleBar& Bar() { return *form->CalculatorPanel(); }
  TFrmSmartComp& Calc() { return *dynamic_cast<TFrmSmartComp*>(form->SComp); }
  // The user's click on the bar's toggle.
  void ToggleBar() {
    pf::ui::Control& toggle = *Bar().Button();
    pf::ui::test::click(toggle, pf::ui::test::centre(toggle));
    pf::ui::test::pump(5);
  }
  // The toggle as the user sees it; saved under name for a look at it.
  std::unique_ptr<pf::ui::Bitmap> RenderToggle(const std::string& Name) {
    auto bmp = pf::ui::test::renderToBitmap(*Bar().Button());
    pf::ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/" + Name);
    return bmp;
  }
  // Client point inside the data cell of data column c in window slot s.
  pf::rtl::Point cellPoint(int c, int s) {
    pf::rtl::Rect r = grid->cellRect(grid->dataToRawCol(c), grid->titleOffset() + s);
    return {r.left + 3, r.top + 3};
  }
};

}  // namespace gridfx
