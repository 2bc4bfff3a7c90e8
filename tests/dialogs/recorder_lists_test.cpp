// The recorder's action list and the steps editor's template list, shown by the list dialog once the dialogs are
// installed: the lines in their order, the selected line at the start, the chosen line or -1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/KalvDBRecorder.h"
#include "designer/KalvMemoEdit.h"
#include "dialogs/KalvListDlg.h"
#include "pf/ui/form.h"
#include "pf/ui/testing.h"

using namespace kvz;
namespace ui = pf::ui;

namespace {

struct Shown {
  std::vector<std::string> lines;
  int row = -1;
};

// Records what the dialog shows, then chooses row Choose (Esc when negative).
void ChooseOnShow(Shown& seen, int Choose) {
  ui::test::onNextModal([&seen, Choose](ui::Form& f) {
    auto* lf = dynamic_cast<TKalvListDialogFrm*>(&f);
    ASSERT_NE(lf, nullptr);
    seen.row = lf->Grid->row();
    for (int r = 0; r < lf->Grid->rowCount(); ++r) seen.lines.push_back(lf->Grid->cells(1, r));
    if (Choose < 0) {
      ui::test::key(*lf->Grid, ui::VK_ESCAPE);
      return;
    }
    lf->Grid->setRow(Choose);
    ui::test::key(*lf->Grid, ui::VK_RETURN);
  });
}

}  // namespace

TEST(RecorderLists, TheActionListKeepsItsOrderStartsOnCancelAndAnswersTheLine) {
  ASSERT_TRUE(static_cast<bool>(RecorderHooks().ChooseAction));
  const std::vector<std::string> lines{"...cancel...", "Editare", "Valoare implicita"};
  Shown seen;
  ChooseOnShow(seen, 2);
  EXPECT_EQ(RecorderHooks().ChooseAction(lines, nullptr), 2);
  EXPECT_EQ(seen.row, 0);
  EXPECT_EQ(seen.lines, lines);
  Shown cancelled;
  ChooseOnShow(cancelled, -1);
  EXPECT_EQ(RecorderHooks().ChooseAction(lines, nullptr), -1);
}

TEST(RecorderLists, TheTemplateListStartsOnTheCurrentTemplate) {
  ASSERT_TRUE(static_cast<bool>(MemoEditHooks().ChooseTemplate));
  const std::vector<std::string> names{"Alt", "Default", "Lung"};
  ui::Form host(nullptr);
  host.setBounds(0, 0, 300, 200);
  auto* at = new ui::Button(&host);
  at->setParent(&host);
  at->setBounds(10, 10, 120, 30);
  host.show();
  Shown seen;
  ChooseOnShow(seen, 2);
  EXPECT_EQ(MemoEditHooks().ChooseTemplate(names, 1, at), 2);
  EXPECT_EQ(seen.row, 1);
}
