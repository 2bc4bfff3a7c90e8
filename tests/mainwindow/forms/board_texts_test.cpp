// The action board's texts as a user meets them in a program that names the main-window forms part: a command chosen
// in the file dialog, long non-ASCII captions and commands typed into the property form, saved from the design menu
// and read back when the window opens again, and a damaged board file met at the window's opening.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "forms/KalvButtons.h"
#include "forms/KalvMessage.h"
#include "mainwindow/ActiveBrd.h"
#include "mainwindow/KalvGraphTools.h"
#include "pf/db/memtable.h"
#include "pf/os/folders.h"
#include "pf/rtl/strings.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/menus.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "tests/support/board_window.h"
#include "tests/support/temp_program_folder.h"

using namespace kvz;
namespace ui = pf::ui;
using pf::rtl::Rect;

namespace {

std::string Repeat(const std::string& letter, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += letter;
  return s;
}

// A program with a user in front of it: its messages are shown, each read and answered by the user.
class UserAnswers {
public:
  ~UserAnswers() { ui::test::clearModalScripts(); }
  // The next message is read and answered with its Yes button (OK where it has none).
  void ExpectMessage() {
    ui::test::onNextModal([this](ui::Form& m) {
      auto* mf = dynamic_cast<TMessageForm*>(&m);
      if (!mf) {
        m.setModalResult(ui::mrCancel);
        return;
      }
      shown.push_back(mf->CurrentMess);
      ui::Button* answer = mf->BtnDa && mf->BtnDa->visible() ? mf->BtnDa : mf->BtnOk;
      ui::test::click(*answer, ui::test::centre(*answer));
    });
  }
  std::vector<std::string> shown;
};

// A main form whose board opens with it, from the file the board remembers, as a program's window does.
struct BoardWindow : TBoardWindow {
  BoardWindow() : TBoardWindow(true) {}
  void Choose(const std::string& caption) {
    for (int i = 0; i < design->items().count(); ++i)
      if (design->items().items(i)->caption() == caption) {
        design->items().items(i)->click();
        ui::test::pump(5);
        return;
      }
    ADD_FAILURE() << "no design item " << caption;
  }
  // "Obiect nou" where the mouse last stood, the board unlocked first.
  TKalvGraph* AddIcon(int x, int y) {
    if (b->EditLevel() != 0) Choose("Editare DivuviRavev");
    ui::inputState().cursorPos = f->clientToScreen({x, y});
    Choose("Obiect nou");
    return b->LastIcon();
  }
  TFrmActiveBrd* OpenPropertyForm(TKalvGraph& g) {
    ui::test::dblClick(*f, {g.left() + g.width() / 2, g.top() + g.height() / 2});
    ui::test::pump(5);
    return b->PropertyForm();
  }
};

void TypeInto(ui::WinControl& edit, const std::string& text) {
  edit.setFocus();
  ui::test::key(edit, 'A', ui::ssCtrl);
  ui::test::key(edit, ui::VK_DELETE);
  ui::test::typeText(edit, text);
  ui::test::pump(5);
}

}  // namespace

TEST(BoardPropertyForm, TheCommandFromTheFileDialogAndTextsOfTheRecordsLength) {
  TempProgramFolder dir;
  const std::string chosen = dir.file("plan ședință.final.pdf");
  dir.write("plan ședință.final.pdf", "%PDF");
  BoardWindow w;
  TKalvGraph* g = w.AddIcon(30, 30);
  ASSERT_NE(g, nullptr);
  TFrmActiveBrd* p = w.OpenPropertyForm(*g);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->visible());
  TypeInto(*p->eComanda, "vechi.pdf");
  {
    // The chooser offers what the command names and takes the file the user picks.
    ui::ScriptedDialogs s;
    s.chooseFile(chosen);
    ui::test::click(*p->KalvButton13, ui::test::centre(*p->KalvButton13));
    ASSERT_EQ(s.shown().size(), 1u);
    EXPECT_EQ(s.shown()[0].file.fileName, "vechi.pdf");
  }
  EXPECT_EQ(p->eComanda->text(), chosen);
  EXPECT_EQ(g->Command(), chosen);
  EXPECT_EQ(g->Text(), "plan ședință.final");
  // The choosers and the step buttons show pictures, not text.
  for (TKalvTouchButton* b : {p->BAct, p->KalvButton13}) {
    EXPECT_EQ(b->caption(), "");
    EXPECT_EQ(b->Kind(), mkSagDown);
  }
  // 200 letters typed: each text keeps the 150 letters the board's record keeps, whole letters.
  TypeInto(*p->eComanda, Repeat("ș", 200));
  EXPECT_EQ(g->Command(), Repeat("ș", 150));
  TypeInto(*p->eText, Repeat("ț", 200));
  EXPECT_EQ(g->Text(), Repeat("ț", 150));
  p->close();
}

// 150 non-ASCII letters as caption and command: saved from the design menu, they come back whole when the window
// opens again, without a word about texts cut.
TEST(BoardStorage, LongNonAsciiTextsComeBackWholeAfterSaveAndOpen) {
  TempProgramFolder dir;
  const std::string caption = Repeat("ș", 150), command = Repeat("ă", 146) + ".pdf";
  {
    BoardWindow w;
    TKalvGraph* g = w.AddIcon(60, 40);
    ASSERT_NE(g, nullptr);
    TFrmActiveBrd* p = w.OpenPropertyForm(*g);
    ASSERT_NE(p, nullptr);
    TypeInto(*p->eComanda, command);
    TypeInto(*p->eText, caption);
    EXPECT_EQ(g->Command(), command);
    EXPECT_EQ(g->Text(), caption);
    p->close();
    UserAnswers user;
    user.ExpectMessage();  // "save the board?": Yes
    w.Choose("Salveaza DivuviRavev");
    ASSERT_EQ(user.shown.size(), 1u);
  }
  UserAnswers user;
  user.ExpectMessage();  // none is expected
  BoardWindow again;
  EXPECT_TRUE(user.shown.empty()) << user.shown[0];
  ASSERT_EQ(again.b->Icons().size(), 1u);
  EXPECT_EQ(again.b->Icons()[0]->Text(), caption);
  EXPECT_EQ(again.b->Icons()[0]->Command(), command);
}

// A board file with sizes and places no board writes and texts longer than a record keeps (an old or foreign
// writer): the window opens with every icon in view and the user is told, by the file's name, that texts were cut.
TEST(BoardStorage, DamagedGeometryLoadsInViewAndLongTextsAreReported) {
  TempProgramFolder dir;
  pf::db::MemTable m;
  for (const std::string& f : ABORecordFields()) {
    const bool text = f == "ActionName" || f == "Text" || f == "Command" || f == "FONTNAME";
    const bool geometry = f == "Left" || f == "Top" || f == "Width" || f == "Height";
    m.fieldDefs().add(f, text ? pf::db::ftString : geometry ? pf::db::ftLargeint : pf::db::ftInteger, text ? 400 : 0);
  }
  m.createDataSet();
  const std::int64_t big = std::int64_t{1} << 31, huge = std::int64_t{1} << 40;
  const auto none = pf::rtl::Value::null();
  m.appendRecord({1, "", "Bun", "", 40, 0x00FF00, 50, 120, 60, "Segoe UI", 1, 9, 0, 1, 0, none, none, none});
  m.appendRecord({2, "", "Stricat", Repeat("ș", 200) + ".pdf", big - 1, 0x00FF00, huge, big - 1, big, "Segoe UI", 1,
                  9, 0, 1, 0, none, none, none});
  m.appendRecord({3, "", "Negativ", "", -big, 0x00FF00, -huge, 80, 40, "Segoe UI", 1, 9, 0, 1, 0, none, none, none});
  // The board's own file, the one its window opens with when nothing else is remembered, replaced by the damaged one.
  std::string file;
  {
    BoardWindow first;
    file = first.b->CfgName();
    EXPECT_TRUE(first.b->Icons().empty());
  }
  ASSERT_EQ(file.rfind(pf::os::dataDir(), 0), 0u) << file;
  m.saveToFile(file);
  UserAnswers user;
  user.ExpectMessage();
  BoardWindow w;
  ASSERT_EQ(w.b->Icons().size(), 3u);
  const Rect screen = Rect::fromBounds(0, 0, ui::screen().width(), ui::screen().height());
  for (TKalvGraph* g : w.b->Icons()) {
    EXPECT_GE(g->left(), screen.left) << g->Text();
    EXPECT_GE(g->top(), screen.top) << g->Text();
    EXPECT_LE(g->left() + g->width(), screen.right) << g->Text();
    EXPECT_LE(g->top() + g->height(), screen.bottom) << g->Text();
    EXPECT_GT(g->width(), 0) << g->Text();
  }
  // The board's sound icon is where the file put it (sizes are kept at 96 dpi).
  const double f = ui::screen().pixelsPerInch() / 96.0;
  auto at = [&](int v) { return static_cast<int>(std::nearbyint(v * f)); };
  EXPECT_EQ(w.b->Icons()[0]->boundsRect(), Rect::fromBounds(at(40), at(50), at(120), at(60)));
  // The long command keeps its first 150 letters, whole.
  EXPECT_EQ(w.b->Icons()[1]->Command(), Repeat("ș", 150));
  ASSERT_EQ(user.shown.size(), 1u);
  EXPECT_NE(user.shown[0].find(file), std::string::npos) << user.shown[0];
  EXPECT_NE(user.shown[0].find("150"), std::string::npos) << user.shown[0];
}
