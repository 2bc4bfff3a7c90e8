// The action board: icon zones and drag steps, the manager's commands and selection, the board files (sizes at
// 96 dpi, paste, the shift into view, refused files, failed saves), the property form and the rendered board.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "mainwindow/ActiveBrd.h"
#include "mainwindow/KalvGraphTools.h"
#include "mainwindow/KalvWindows.h"
#include "forms/KalvActives.h"
#include "forms/KalvTitle.h"
#include "pf/db/memtable.h"
#include "pf/ui/actions.h"
#include "pf/ui/menus.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/OptiuniVizualizare.h"
#include "tests/support/temp_program_folder.h"
#include "tests/support/test_output.h"
#include "tests/support/text_contrast.h"
#include "theme/KalvThemeApply.h"

using namespace kvz;
namespace ui = pf::ui;
namespace fs = std::filesystem;
using pf::rtl::Point;
using pf::rtl::Rect;

namespace {

// A main form with its design menu and board, answering the save question and collecting errors.
struct Board {
  // Declared first, so it is destroyed last: the folder outlives the form and the board, which may
  // still work with files in it while they are torn down.
  TempProgramFolder dir;
  std::unique_ptr<ui::Form> f = std::make_unique<ui::Form>(nullptr);
  ui::PopupMenu* design;
  std::unique_ptr<TABO_Obj> b;
  std::vector<std::string> errors;
  bool answer = true;
  int ppi = 96;
  // EditLevelDEXECUTE toggles between locked and editing. A new board starts locked, so one call
  // opens it for editing; pass false to see the locked state.
  explicit Board(bool unlock = true) {
    f->setName("FrmBoard");
    f->setBounds(0, 0, 700, 500);
    design = new ui::PopupMenu(f.get());
    // The hooks are shared by the whole process, so they are emptied first and set before the
    // board is built, which lets its constructor find them in place.
    auto& h = ABOHooks();
    h = {};
    // The lambdas hold this fixture by pointer and read answer and ppi when called, so a test can
    // change either in mid-run. It also means the fixture must not be copied or moved.
    h.ConfirmSave = [this](const std::string&) { return answer; };
    h.ShowError = [this](const std::string& t) { errors.push_back(t); };
    h.PixelsPerInch = [this] { return ppi; };
    b = std::make_unique<TABO_Obj>(f.get(), design, false, true);
    if (unlock) b->EditLevelDEXECUTE();
  }
  // The board goes first, while its hooks still point to a living fixture; then the hooks are
  // emptied, because their lambdas would outlive the object they captured.
  ~Board() {
    b.reset();
    ABOHooks() = {};
  }
  // The add command takes its position from the mouse cursor, so the cursor is put at the wanted
  // point first. The command then rounds that point and gives a default size, which setBounds
  // overrides: add(127, 40) really leaves the icon at 127. The board must be in editing, or no
  // icon is made.
  TKalvGraph* add(int l, int t, int w = 100, int h = 40) {
    ui::inputState().cursorPos = f->clientToScreen({l, t});
    b->ADDNODEXECUTE();
    TKalvGraph* g = b->LastIcon();
    g->setBounds(l, t, w, h);
    return g;
  }
};

}  // namespace

TEST(BoardIcon, DragStepTable) {
  // The icon covers (100, 100) to (150, 140) inside a parent of 300 x 300.
  const Rect icon = Rect::fromBounds(100, 100, 50, 40);
  struct Case {
    // Each row gives the zone being dragged and where the pointer went; the point it came from is
    // chosen in the loop below.
    TResizeMode zone;
    Point to;
    bool ok;
    Rect expected;
  } cases[] = {
      {trsRightBottom, {121, 121}, true, Rect::fromBounds(100, 100, 21, 21)},  // from (150, 140): 21 x 21 taken
      {trsRightBottom, {120, 120}, false, {}},                                 // 20 x 20 refused
      {trsMove, {160, 150}, true, Rect::fromBounds(110, 110, 50, 40)},
      {trsLeft, {104, 120}, true, Rect::fromBounds(104, 100, 46, 40)},          // the edge jumps to the pointer
      {trsRight, {400, 120}, false, {}},                                        // past the parent's right edge
      {trsMove, {-1, 120}, false, {}},
  };
  for (const auto& c : cases) {
    Rect out;
    // A left-edge drag starts on that edge at (100, 120), the others at the bottom right corner
    // (150, 140). So the move to (160, 150) is a step of (10, 10) and takes the icon from 100 to
    // 110 both ways, while the left drag to 104 keeps the right edge at 150 and leaves a width of
    // 46.
    const Point old = c.zone == trsMove ? Point{150, 140} : c.zone == trsLeft ? Point{100, 120} : Point{150, 140};
    EXPECT_EQ(IconDragStep(c.zone, icon, c.to, old, 300, 300, out), c.ok) << int(c.zone) << " " << c.to.x;
    // The output rectangle is compared only for an accepted step; a refused one promises nothing
    // about it here.
    if (c.ok) { EXPECT_EQ(out, c.expected); }
  }
}

TEST(BoardIcon, ZonesAroundAnIcon) {
  // The icon spans x 100 to 200 and y 100 to 150. A point 2 pixels inside the bottom edge counts
  // as that edge, a point 10 pixels above the top still counts as the top, and a point near two
  // edges gives the corner.
  const Rect icon = Rect::fromBounds(100, 100, 100, 50);
  EXPECT_EQ(IconZoneAt(icon, {150, 125}), trsMove);
  EXPECT_EQ(IconZoneAt(icon, {150, 148}), trsBottom);
  EXPECT_EQ(IconZoneAt(icon, {101, 101}), trsLeftTop);
  EXPECT_EQ(IconZoneAt(icon, {199, 101}), tsrRightTop);
  EXPECT_EQ(IconZoneAt(icon, {199, 125}), trsRight);
  EXPECT_EQ(IconZoneAt(icon, {150, 90}), trsTop);
  EXPECT_EQ(IconZoneAt(icon, {300, 300}), trsNone);
  // Without flags the caption is centred: (60 - 20) / 2 = 20. The fourth argument pushes it 10
  // down to 30, the third lifts it 10 up to 10.
  EXPECT_EQ(IconCaptionTop(60, 20, false, false), 20);
  EXPECT_EQ(IconCaptionTop(60, 20, false, true), 30);
  EXPECT_EQ(IconCaptionTop(60, 20, true, false), 10);
}

TEST(BoardIcon, ColorShadesAndStates) {
  TKalvGraph g(nullptr);
  // Black is the limit case: its light shade is still a visible grey, and its extra dark shade
  // stays at 0 instead of wrapping below zero.
  g.SetColor(0);
  EXPECT_EQ(g.LightColor(), 0xC0C0C0u);
  EXPECT_EQ(g.ExtraDarkColor(), 0u);
  g.EnabledColor = 0x336699;
  g.EnabledFontColor = 0x111111;
  // The state decides which colour is in force: selected shows EnabledColor and underlines the
  // text, disabled shows a fixed colour that does not depend on EnabledColor.
  g.SetStare(stSelected);
  EXPECT_EQ(g.Color(), 0x336699u);
  EXPECT_TRUE(g.Font().style() & ui::fsUnderline);
  g.SetStare(stDisabled);
  EXPECT_EQ(g.Color(), 0x0094AD65u);
  // A command that is a file name is kept as text and binds no action.
  g.SetCommand("note.txt");
  EXPECT_EQ(g.Action(), nullptr);
}

TEST(BoardManager, DesignMenuOrderAndLock) {
  // Left locked on purpose: the first half checks what a board offers before editing is opened.
  Board t(false);
  std::vector<std::string> caps;
  for (int i = 0; i < t.design->items().count(); ++i) caps.push_back(t.design->items().items(i)->caption());
  const std::vector<std::string> expected = {"Editare DivuviRavev", "-", "Inspector DivuviRavev", "Obiect nou", "-",
                                             "Selecteaza toate obiectele", "-", "Colectia DivuviRavev",
                                             "Salveaza DivuviRavev", "-", "Sterge obiecte selectate", "-"};
  EXPECT_EQ(caps, expected);
  EXPECT_TRUE(t.design->items().items(0)->visible());
  EXPECT_TRUE(t.design->items().items(1)->visible());
  // Of the twelve entries only the lock switch and the separator after it show while the board is
  // locked.
  for (int i = 2; i < 12; ++i) EXPECT_FALSE(t.design->items().items(i)->visible()) << i;
  // The fixture named the form FrmBoard, so building the board renamed it. The new name matters
  // later, as it becomes part of the board file's name.
  EXPECT_EQ(t.f->name(), "GeneralMainForm");
  // On a locked board the add command is a no-op, not an error.
  t.b->ADDNODEXECUTE();
  EXPECT_TRUE(t.b->Icons().empty());
  // The same entry unlocks and locks, so its caption must flip to name what the next click does.
  t.design->items().items(0)->click();
  EXPECT_EQ(t.design->items().items(0)->caption(), "Blocare DivuviRavev");
  EXPECT_TRUE(t.design->items().items(3)->visible());
}

TEST(BoardManager, NewIconOnTheGridAndSelection) {
  Board t;
  // The cursor lies off the grid: 127 and 64 are taken down to 120 and 60, and the new icon gets
  // the default size of 250 x 60.
  ui::inputState().cursorPos = t.f->clientToScreen({127, 64});
  t.b->ADDNODEXECUTE();
  TKalvGraph* g = t.b->LastIcon();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->boundsRect(), Rect::fromBounds(120, 60, 250, 60));
  EXPECT_TRUE(g->AllowResize());
  TKalvGraph* a = t.add(10, 10);
  TKalvGraph* c = t.add(300, 300);
  // Dragged up and to the left, the band selects what the same band dragged down and right selects.
  t.b->SelectItems(115, 115, -110, -110);
  // Icon a covers (10, 10) to (110, 50). The band started at 115 with an extent of -110, so it
  // covers 5 to 115 and holds a whole; g begins at 120 and c at 300, so both stay out.
  EXPECT_TRUE(a->Selectat());
  EXPECT_FALSE(c->Selectat());
  EXPECT_FALSE(g->Selectat());
  // One pixel out is out.
  t.b->SelectItems(10, 10, 99, 40);
  EXPECT_FALSE(a->Selectat());
  // A band equal to the icon's own bounds selects it, so touching edges count as inside. One pixel
  // less in width, as above, does not.
  t.b->SelectItems(10, 10, 100, 40);
  EXPECT_TRUE(a->Selectat());
  EXPECT_EQ(t.b->SelectedCount(), 1);
  // The group follows a drag step of one of its icons.
  c->SetSelectat(true);
  // The first two arguments are the shift and the last two the change in size. Both selected icons
  // move by (5, 6) and keep their 100 x 40.
  t.b->ReflectDims(5, 6, 0, 0);
  EXPECT_EQ(a->boundsRect(), Rect::fromBounds(15, 16, 100, 40));
  EXPECT_EQ(c->boundsRect(), Rect::fromBounds(305, 306, 100, 40));
  // An empty band clears the selection, which other tests use as their way to deselect everything.
  t.b->SelectItems(0, 0, 0, 0);
  EXPECT_EQ(t.b->SelectedCount(), 0);
  // With nothing selected the change goes to the last icon alone. The value is added, not set: 250
  // + 5 = 255, and a keeps its width of 100.
  t.b->SetLastIcon(g);
  t.b->ModifyValue(tvWidth, 5);
  EXPECT_EQ(g->width(), 255);
  EXPECT_EQ(a->width(), 100);
  // Select all, then delete: an empty board, one change per icon freed and one for the command.
  t.b->Selecteazatoate();
  EXPECT_EQ(t.b->SelectItem->caption(), "Deselecteaza toate obiectele");
  t.b->Changes = 0;
  t.b->DelNodExecute();
  EXPECT_TRUE(t.b->Icons().empty());
  EXPECT_EQ(t.b->Changes, 3);
}

TEST(BoardManager, RecentActionsSkipTag179) {
  TempProgramFolder dir;
  struct Wnd : TKalvMainWnd {
    using TKalvMainWnd::TKalvMainWnd;
    std::vector<ui::Action*> acts;
    ui::Action* GetActionByTag(int t) override {
      for (auto* a : acts)
        if (a->tag() == t) return a;
      return nullptr;
    }
    std::string GetListNameByTag(int t) override { return "Lista " + std::to_string(t); }
  } w(nullptr, mListe);
  // The third tag is 65536 + 179 = 65715: its low 16 bits are 179 as well, and it must be left out
  // of the menu just like the plain 179.
  for (int t : {5, 179, 0x10000 + 179, 7}) {
    auto* a = new ui::Action(&w);
    a->setTag(t);
    a->setCaption("A" + std::to_string(t));
    w.acts.push_back(a);
  }
  // The global is pointed at a local object for this test, so the old pointer has to be put back
  // before that object goes out of scope.
  auto* saved = g_Options;
  TOptObj opts;
  g_Options = &opts;
  opts.vectRecentActionL = {5, 179, 0x10000 + 179, 7};
  ui::PopupMenu design(nullptr);
  TABO_Obj b(&w, &design, false, true);
  EXPECT_TRUE(b.ActionByTag);
  b.PopupActionPlanPopup(nullptr);
  std::vector<std::string> caps;
  for (int i = 0; i < b.Popup->items().count(); ++i) caps.push_back(b.Popup->items().items(i)->caption());
  // The entries carry the window's list names, not the actions' captions (A5, A7). Both tags
  // ending in 179 are gone, and the undefined entry keeps the first place.
  EXPECT_EQ(caps, (std::vector<std::string>{"...nedefinit...", "Lista 5", "Lista 7"}));
  g_Options = saved;
}

TEST(BoardStorage, SizesAt96DpiRoundTrip) {
  Board t;
  // At 144 dpi a length on screen is 1.5 times the stored one, so a conversion missing in either
  // direction shows up in the numbers.
  t.ppi = 144;
  TKalvGraph* g = t.add(150, 60, 150, 90);
  g->Font().setName("MS Sans Serif");
  const std::string file = t.dir.file("plan.ABO");
  ASSERT_TRUE(t.b->SaveIcons(aboLocal, file, true));
  pf::db::MemTable m;
  m.loadFromFile(file);
  ASSERT_EQ(m.recordCount(), 1);
  // The file holds sizes at 96 dpi: 150 * 96 / 144 = 100. It can thus be opened on a screen of
  // another density.
  EXPECT_EQ(m.fieldValue("Left").asInt64(), 100);
  EXPECT_EQ(m.fieldValue("Width").asInt64(), 100);
  // The old font name is already replaced when saving, not only when loading.
  EXPECT_EQ(m.fieldValue("FONTNAME").asString(), "Segoe UI");
  t.b->LoadIcons(aboLocal, file, true);
  ASSERT_EQ(t.b->Icons().size(), 1u);
  // Loading scales back with the current density: 100 * 144 / 96 = 150. A full round trip
  // therefore changes nothing, and a freshly loaded board counts no changes.
  EXPECT_EQ(t.b->Icons()[0]->left(), 150);
  EXPECT_EQ(t.b->Icons()[0]->width(), 150);
  EXPECT_EQ(t.b->Changes, 0);
  // An empty board deletes its file, and loading the missing file leaves the board as it is.
  t.b->EditLevelDEXECUTE();
  t.b->ClearIcons();
  ASSERT_TRUE(t.b->SaveIcons(aboLocal, file, true));
  EXPECT_FALSE(fs::exists(file));
  // This add works only because editing was opened again after the first load, which had locked
  // the board.
  t.add(5, 5);
  t.b->LoadIcons(aboLocal, file, true);
  EXPECT_EQ(t.b->Icons().size(), 1u);
  EXPECT_TRUE(t.errors.empty());
}

TEST(BoardStorage, CopyAndPasteLandTenPixelsOff) {
  Board t;
  TKalvGraph* a = t.add(20, 20);
  TKalvGraph* c = t.add(200, 20);
  TKalvGraph* other = t.add(20, 200);
  a->SetSelectat(true);
  c->SetSelectat(true);
  t.b->CopyIcons();
  // The copied icons are deselected and another one selected, so the checks below prove that the
  // paste itself moves the selection onto the new icons.
  t.b->SelectItems(0, 0, 0, 0);
  other->SetSelectat(true);
  t.b->PasteIcons();
  // The pasted icons are appended after the three originals, in the order of the copied ones,
  // hence the indexes 3 and 4.
  ASSERT_EQ(t.b->Icons().size(), 5u);
  EXPECT_FALSE(other->Selectat());
  EXPECT_EQ(t.b->Icons()[3]->boundsRect(), Rect::fromBounds(30, 30, 100, 40));
  EXPECT_EQ(t.b->Icons()[4]->boundsRect(), Rect::fromBounds(210, 30, 100, 40));
  EXPECT_TRUE(t.b->Icons()[3]->Selectat());
  EXPECT_TRUE(t.b->Icons()[4]->AllowResize());
  // Pasting two icons leaves the count at 1, not at one per icon.
  EXPECT_EQ(t.b->Changes, 1);
  EXPECT_EQ(t.b->SelectItem->caption(), "Selecteaza toate obiectele");
}

TEST(BoardStorage, AnIconBeyondTheScreenShiftsTheBoard) {
  Board t;
  // The records are written straight into an empty table with the board's columns, so the file can
  // hold a position that was never placed on a board here.
  auto rec = t.b->CreateAboStruct();
  const int sw = ui::screen().width();
  // The second icon is 100 wide and starts 70 pixels before the screen's right edge, so it ends 30
  // pixels beyond it. The fixture's 96 dpi means no scaling: stored values are pixels.
  for (int left : {10, sw - 100 + 30}) {
    rec->append();
    rec->setFieldValue("IndexLocal", left);
    rec->setFieldValue("Left", left);
    rec->setFieldValue("Top", 10);
    rec->setFieldValue("Width", 100);
    rec->setFieldValue("Height", 40);
    rec->setFieldValue("FONTNAME", "MS Sans Serif");
    rec->setFieldValue("FONTSIZE", 9);
    rec->setFieldValue("ActionName", "?");
    rec->post();
  }
  const std::string file = t.dir.file("wide.ABO");
  rec->saveToFile(file);
  t.b->LoadIcons(aboLocal, file, true);
  ASSERT_EQ(t.b->Icons().size(), 2u);
  // Every icon moves by the same 25 pixels, which keeps the layout, even though the first one,
  // which was fully in view, ends up at -15.
  EXPECT_EQ(t.b->Icons()[0]->left(), 10 - 25);
  EXPECT_EQ(t.b->Icons()[1]->left(), sw - 100 + 30 - 25);
  EXPECT_EQ(t.b->Icons()[0]->Font().name(), "Segoe UI");
  EXPECT_EQ(t.b->EditLevel(), -1);  // a load that started in editing locks the board
}

TEST(BoardStorage, AnyMemoryTableWithTheColumnsInOrderLoads) {
  Board t;
  pf::db::MemTable m;
  // The columns get names the board does not know but keep the order of ABORecordFields, so a
  // successful load proves that columns are matched by position.
  for (const std::string& f : ABORecordFields()) {
    const bool text = f == "ActionName" || f == "Text" || f == "Command" || f == "FONTNAME";
    m.fieldDefs().add("X_" + f, text ? pf::db::ftString : pf::db::ftInteger, text ? 150 : 0);
  }
  m.createDataSet();
  // The values follow the order of ABORecordFields. If a field is added to that list or moved,
  // this row must change with it, or the checks below read the wrong columns.
  m.appendRecord({1, "", "Facturi", "", 40, 0x00FF00, 50, 120, 60, "Segoe UI", 1, 9, 0, 1, 2, pf::rtl::Value::null(),
                  pf::rtl::Value::null(), 1});
  const std::string file = t.dir.file("other.ABO");
  m.saveToFile(file);
  t.b->LoadIcons(aboLocal, file, true);
  ASSERT_EQ(t.b->Icons().size(), 1u);
  TKalvGraph* g = t.b->Icons()[0];
  EXPECT_EQ(g->Text(), "Facturi");
  EXPECT_EQ(g->Shape, tsCircular);
  EXPECT_TRUE(g->is3D);
  EXPECT_TRUE(g->FIsTxtTop);
  EXPECT_FALSE(g->FIsShadow);
}

TEST(BoardStorage, DamagedOrForeignFilesAreRefusedByName) {
  Board t;
  t.add(10, 10);
  const std::string good = t.dir.file("good.ABO");
  ASSERT_TRUE(t.b->SaveIcons(aboLocal, good, true));
  // Three ways to be wrong: text that is no table, a good file cut in half, and a sound table
  // whose columns are not those of a board.
  const std::string text = t.dir.file("text.ABO"), cut = t.dir.file("cut.ABO"), narrow = t.dir.file("narrow.ABO");
  std::ofstream(text) << "[KVZ]\nnot a board\n";
  const std::string bytes = t.dir.read("good.ABO");
  t.dir.write("cut.ABO", bytes.substr(0, bytes.size() / 2));
  pf::db::MemTable m;
  m.fieldDefs().add("A", pf::db::ftInteger);
  m.createDataSet();
  m.saveToFile(narrow);
  for (const std::string& f : {text, cut, narrow}) {
    // Cleared for each file, so that exactly one message per refused file is asserted.
    t.errors.clear();
    t.b->LoadIcons(aboLocal, f, true);
    ASSERT_EQ(t.errors.size(), 1u) << f;
    EXPECT_NE(t.errors[0].find(f), std::string::npos);
    EXPECT_NE(t.errors[0].find("Format necunoscut"), std::string::npos);
    // A refused file must not cost the user the open board: the icon added at the start is still
    // there.
    EXPECT_EQ(t.b->Icons().size(), 1u);
  }
}

TEST(BoardStorage, AFailedSaveKeepsTheOldFileAndTheChanges) {
  Board t;
  t.add(10, 10);
  const std::string file = t.dir.file("keep.ABO");
  ASSERT_TRUE(t.b->SaveIcons(aboLocal, file, true));
  const std::string before = t.dir.read("keep.ABO");
  // The board now differs from keep.ABO, so an unwanted write to that file would change its bytes
  // and be noticed at the end.
  t.add(50, 50);
  // Any count other than zero would do; a failed save must not reset it, or the unsaved work would
  // pass for saved.
  t.b->Changes = 4;
  // A folder where the new file would be renamed to: the write cannot finish.
  const std::string blocked = t.dir.file("blocked.ABO");
  fs::create_directory(blocked);
  // With an entry inside, the folder cannot be cleared away by a plain remove, which would succeed
  // on an empty one.
  fs::create_directory(blocked + "/x");
  EXPECT_FALSE(t.b->SaveIcons(aboLocal, blocked, true));
  EXPECT_EQ(t.errors.size(), 1u);
  EXPECT_EQ(t.b->Changes, 4);
  // A missing folder saves nothing and says nothing.
  EXPECT_FALSE(t.b->SaveIcons(aboLocal, t.dir.file("none/plan.ABO"), true));
  // Still the one message from the blocked save above.
  EXPECT_EQ(t.errors.size(), 1u);
  EXPECT_EQ(t.dir.read("keep.ABO"), before);
  // No to the question saves nothing either.
  t.answer = false;
  EXPECT_FALSE(t.b->SaveIcons(aboLocal, file, true));
  EXPECT_EQ(t.dir.read("keep.ABO"), before);
}

TEST(BoardStorage, TheCollectionEditorOpensOnlyOnAFreshWorkingFile) {
  Board t;
  t.add(10, 10);
  t.add(200, 10);
  int opened = 0;
  // Stands in for the collection editor: it counts its calls and checks that the working file
  // exists at the moment the editor would read it.
  ABOHooks().EditCollection = [&](TABO_Obj&, const std::string& name) {
    ++opened;
    EXPECT_TRUE(fs::exists(name));
    return 1;
  };
  // A copy of one icon leaves it in the working file; No to the question must not let it replace the board.
  t.b->Icons()[0]->SetSelectat(true);
  t.b->CopyIcons();
  t.answer = false;
  t.b->ShowCollExecute();
  // With the save refused, the working file still holds only the copied icon, so the editor must
  // not open on it.
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(t.b->Icons().size(), 2u);
  t.answer = true;
  // Two toggles lock the board and open it again, so it is back in editing, now with Yes as the
  // answer to the save question.
  t.b->EditLevelDEXECUTE();
  t.b->EditLevelDEXECUTE();
  t.b->ShowCollExecute();
  EXPECT_EQ(opened, 1);
  // Both icons are there after the editor returned, not just the single one that was copied
  // earlier.
  EXPECT_EQ(t.b->Icons().size(), 2u);
}

TEST(BoardStorage, DesignIniRemembersTheBoardFile) {
  Board t;
  t.add(10, 10);
  t.b->SaveCurrentPlan();
  // The name is built from the program folder, a prefix and the name the board gave its form.
  const std::string expected = t.dir.path() + "KVZ_GeneralMainForm.ABO";
  EXPECT_EQ(t.b->CfgName(), expected);
  EXPECT_TRUE(fs::exists(expected));
  ui::PopupMenu design(nullptr);
  // The third argument is true here and false in the fixture. This second board finds the file
  // name and its icon while being constructed, without a call to LoadIcons.
  TABO_Obj again(t.f.get(), &design, true, true);
  EXPECT_EQ(again.CfgName(), expected);
  EXPECT_EQ(again.Icons().size(), 1u);
}

TEST(BoardPropertyForm, ValuesShownAndWritten) {
  // The form shows positions taken down to tens: 127 reads as 120.
  EXPECT_EQ(ActiveBrdShownValue(127), 120);
  // A step goes to the ten below or above the shown value and keeps the odd units: 15 becomes 5 or
  // 25. From 5 downwards it stops at 0 and does not go negative.
  EXPECT_EQ(ActiveBrdStep(5, false), 0);
  EXPECT_EQ(ActiveBrdStep(15, false), 5);
  EXPECT_EQ(ActiveBrdStep(15, true), 25);
  // The folder and the extension are dropped, but an inner dot stays part of the name. Only an
  // extension written twice is removed twice.
  EXPECT_EQ(CommandCaption("/docs/plan.final.pdf"), "plan.final");
  EXPECT_EQ(CommandCaption("report.pdf.pdf"), "report");
  Board t;
  TKalvGraph* g = t.add(127, 40);
  g->is3D = true;
  t.b->RunInspector();
  TFrmActiveBrd* p = t.b->PropertyForm();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->eLeft->text(), "120");
  // Showing a rounded value must not write it back: the icon stays at 127 until the user edits the
  // field.
  EXPECT_EQ(g->left(), 127);
  p->eShape->setItemIndex(2);
  p->ValueChanged(p->eShape);
  EXPECT_TRUE(g->is3D);
  // Shape 2 keeps the 3D look, shape 3 cannot have it, so choosing shape 3 clears the flag on the
  // icon.
  p->eShape->setItemIndex(3);
  p->ValueChanged(p->eShape);
  EXPECT_FALSE(g->is3D);
  // An emptied or non-numeric edit writes nothing and counts nothing.
  t.b->Changes = 0;
  p->eLeft->setText("");
  p->ValueChanged(p->eLeft);
  EXPECT_EQ(g->left(), 127);
  EXPECT_EQ(t.b->Changes, 0);
  // No ValueChanged call is needed here: setting the command's text writes the command at once and
  // derives the icon's caption from it.
  p->eComanda->setText("plan.final.pdf");
  EXPECT_EQ(g->Text(), "plan.final");
  EXPECT_EQ(g->Command(), "plan.final.pdf");
  p->close();
}

TEST(BoardPropertyForm, EqualSpacingOfThree) {
  Board t;
  // The icons are chosen so that their order on the board (a, b, c) differs from their order from
  // left to right (a, c, b).
  TKalvGraph* a = t.add(10, 10, 50, 40);
  TKalvGraph* b = t.add(200, 100, 50, 40);
  TKalvGraph* c = t.add(90, 200, 30, 40);
  for (auto* g : {a, b, c}) g->SetSelectat(true);
  t.b->RunInspector();
  TFrmActiveBrd* p = t.b->PropertyForm();
  ASSERT_TRUE(p->MultiMode());
  p->SpaceEqually(true);
  // The group reaches from 10 to 250 and its widths add up to 130, which leaves (240 - 130) / 2 =
  // 55 for each gap. The icons are laid in board order: a from 10 to 60, b from 115 to 165, c from
  // 220 to 250, so c ends up right of b.
  EXPECT_EQ(a->left(), 10);
  EXPECT_EQ(b->left(), 115);
  EXPECT_EQ(c->left(), 220);
  p->AlignGroup(11);
  // All three are 40 high, so the tops agree whichever line of the icons is used for aligning.
  EXPECT_EQ(b->top(), c->top());
  p->close();
}

TEST(BoardRender, EveryShapePlain3DSelectedAndInDesign) {
  Board t;
  t.f->setBounds(0, 0, 900, 560);
  t.f->setColor(0x505050);
  int i = 0;
  for (int row = 0; row < 4; ++row) {
    for (int s = 0; s < GrShapeCount; ++s) {
      // One column per shape and one row per look. The pitch of 73 x 130 around icons of 66 x 110
      // leaves gaps, so no icon is painted over its neighbour.
      TKalvGraph* g = t.add(10 + s * 73, 10 + row * 130, 66, 110);
      g->Shape = static_cast<TGrShape>(s);
      // The counter runs on across the rows instead of restarting, so that a shape is not tied to
      // one palette colour.
      g->EnabledColor = ActiveBrdPalette()[static_cast<std::size_t>(i++ % 9)];
      g->EnabledFontColor = 0xFFFFFF;
      // The colours set above reach the icon through its state, so the state is set after them.
      g->SetStare(stEnabled);
      // The # in a caption stands for a line break, so this row also renders a caption of two
      // lines.
      g->SetText(row == 0 ? "Plain" : row == 1 ? "3D#look" : row == 2 ? "Selectat" : "Design");
      g->is3D = row == 1;
      g->SetSelectat(row == 2);
      g->SetAllowResize(row == 3);
      g->FIsShadow = true;
      g->SetCommand("x.pdf");
    }
  }
  t.f->show();
  auto bmp = ui::test::renderToBitmap(*t.f);
  // The theme's name is part of the file name, so runs in different themes do not overwrite each
  // other's picture.
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/board_shapes_" + GetThemeModeName(ThemeMode) +
                              ".png");
  // Every caption reads on what lies behind it, the icon's palette fill or the board (white on the salmon, the
  // orange and the light green of the palette reads at about 2:1).
  for (TKalvGraph* g : t.b->Icons()) {
    if (g->AllowResize()) continue;  // the design row: its caption is measured in the rows above
    // The measured patch is the middle of the icon: 14 pixels in from each side and 16 up and
    // down, that is 38 x 32 of the 66 x 110.
    const int mid = g->top() + g->height() / 2;
    EXPECT_GE(kvz::testing::PartContrast(*bmp, Rect(g->left() + 14, mid - 16, g->left() + g->width() - 14, mid + 16)),
              4.5)
        << g->Text() << " on shape " << int(g->Shape) << " coloured " << std::hex << g->Color();
  }
  // A rectangle icon is filled with its colour in its middle.
  TKalvGraph* first = t.b->Icons()[0];
  // Sampled near the corner rather than in the centre, where the caption's pixels would be.
  EXPECT_EQ(ui::test::pixel(*bmp, first->left() + 10, first->top() + 10), first->Color());
}

TEST(BoardRender, PropertyForm) {
  Board t;
  TKalvGraph* g = t.add(30, 30, 200, 60);
  g->SetText("Facturi#emise");
  t.b->RunInspector();
  auto bmp = ui::test::renderToBitmap(*t.b->PropertyForm());
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/board_property_form_" +
                              GetThemeModeName(ThemeMode) + ".png");
  // The form turns the # of the stored text into a real line break for editing.
  EXPECT_EQ(t.b->PropertyForm()->eText->text(), "Facturi\nemise");
  // Every label and the count read at 4.5:1 on their panels; the mode buttons' captions fit them.
  TFrmActiveBrd* p = t.b->PropertyForm();
  // The labels are looked up by component name, so renaming one in the form fails here with its
  // name instead of being passed over.
  for (const char* n : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label7", "Label9"}) {
    auto* l = dynamic_cast<ui::Control*>(p->findComponent(n));
    ASSERT_NE(l, nullptr) << n;
    EXPECT_GE(kvz::testing::PartContrast(*bmp, kvz::testing::RectIn(*l, *p)), 4.5) << n;
  }
  EXPECT_GE(kvz::testing::PartContrast(*bmp, kvz::testing::RectIn(*p->PCount, *p)), 4.5);
  for (TKalvNiceSpeedButton* b : {p->BUnic, p->BMulti}) {
    // The bitmap is never drawn on; it only lends a canvas to measure the caption in the button's
    // own font. The 16 pixels are the room to be left beside the text.
    ui::Bitmap probe(1, 1);
    probe.canvas().font().assign(b->font());
    EXPECT_LE(probe.canvas().textWidth(b->caption()) + 16, b->width()) << b->caption();
    EXPECT_GE(kvz::testing::PartContrast(*bmp, kvz::testing::RectIn(*b, *p)), 4.5) << b->caption();
  }
  // Every other enabled caption reads too: the title on the form's grey and "Del" on its button's face, whose white
  // and whose dark grey both miss 4.5:1 on a mid grey.
  {
    // The picture includes the window frame, while the controls' places count from the client
    // area. The side borders are equal and the bottom one is as thick, so the rest of the height
    // is the title. A picture of 408 x 434 around a client area of 400 x 400 gives ox = 4 and oy =
    // 30.
    const int ox = (bmp->width() - p->clientWidth()) / 2, oy = bmp->height() - p->clientHeight() - ox;
    for (const auto& bad : kvz::testing::UnreadableCaptions(*bmp, *p, {ox, oy}))
      ADD_FAILURE() << GetThemeModeName(ThemeMode) << ": " << bad;
    TKalvTitleBar* strip = p->TitleBar();
    ASSERT_NE(strip, nullptr);
    // Only the first 120 pixels from where the title's text starts are measured, 2 pixels in from
    // the top and bottom edges of the strip.
    const Rect r = kvz::testing::RectIn(*strip, *p);
    EXPECT_GE(kvz::testing::PartContrast(*bmp, Rect(r.left + ox + strip->CaptionLeft(), r.top + oy + 2,
                                                    r.left + ox + strip->CaptionLeft() + 120, r.bottom + oy - 2)),
              4.5)
        << GetThemeModeName(ThemeMode) << " title";
  }
  // The count's text ends inside the panel, clear of the mode buttons.
  {
    ui::Bitmap probe(1, 1);
    probe.canvas().font().assign(p->PCount->font());
    // Measured with a two-digit count, because the text grows with the number of selected icons.
    const int w = probe.canvas().textWidth("99 (obiecte selectate)");
    EXPECT_LE(p->BMulti->left() + p->BMulti->width() + w, p->PCount->width() - p->PCount->borderWidth());
  }
  t.b->PropertyForm()->close();
}

TEST(BoardOnAMainWindow, TheBandSelectsTheIconsInsideIt) {
  TempProgramFolder dir;
  // This test does without the fixture, so it empties the shared hooks itself.
  ABOHooks() = {};
  TKalvMainWnd w(nullptr, mDate);
  w.setBounds(0, 0, 700, 500);
  w.show();
  ui::PopupMenu design(&w);
  w.ABO_Obj = new TABO_Obj(&w, &design, false, true);
  // The band works on a board in editing, and so does the add command below.
  w.ABO_Obj->EditLevelDEXECUTE();
  ui::inputState().cursorPos = w.clientToScreen({40, 40});
  w.ABO_Obj->ADDNODEXECUTE();
  TKalvGraph* g = w.ABO_Obj->LastIcon();
  g->setBounds(40, 40, 100, 40);
  // Real mouse events go through the window here, not a direct call to SelectItems. The band is
  // drawn up and to the left, from (300, 300) to (20, 20), around an icon covering (40, 40) to
  // (140, 80).
  ui::test::press(w, {300, 300});
  ui::test::moveMouse(w, {20, 20}, ui::ssLeft);
  ui::test::release(w, {20, 20});
  EXPECT_TRUE(g->Selectat());
  EXPECT_EQ(w.ABO_Obj->SelectedCount(), 1);
}

TEST(BoardPropertyForm, ClosesByItsPictureAndByEsc) {
  struct Case {
    const char* how;
    bool picture;
  } cases[] = {{"close picture", true}, {"Esc", false}};
  for (const Case& c : cases) {
    // A new board for each way of closing, so the second case does not start from a form that was
    // already closed once.
    Board t;
    t.add(30, 30);
    t.b->RunInspector();
    TFrmActiveBrd* p = t.b->PropertyForm();
    ASSERT_TRUE(p->visible()) << c.how;
    ASSERT_NE(p->BClose, nullptr);
    if (c.picture) ui::test::click(*p->BClose, ui::test::centre(*p->BClose));
    else {
      p->eComanda->setFocus();  // Esc pressed while typing the command
      ui::test::key(*p->eComanda, ui::VK_ESCAPE);
    }
    EXPECT_FALSE(p->visible()) << c.how;
    // Closing must drop the pointers to the icons, as these can be deleted while the form is
    // hidden. The form itself is only hidden, which is why p can still be read here.
    EXPECT_EQ(p->Nod, nullptr) << c.how;
    EXPECT_EQ(p->FirstSelected, nullptr) << c.how;
    // The picture sits on the title strip, in the form's top right corner.
    EXPECT_GT(p->PSystem->left(), p->width() - 60);
    EXPECT_LT(p->PSystem->top(), 30);
  }
}
