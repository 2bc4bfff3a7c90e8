// The object inspector: its rules as tables, and the window driven through a small design surface.
#include <gtest/gtest.h>

#include <deque>

#include "designer/KalvEditMemo.h"
#include "designer/ObjInspector.h"
#include "fake_surface.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvPanels.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBGrids.h"
#include "grid/KalvDBLookup.h"
#include "mainwindow/KalvTabCtrl32.h"
#include "message_boxes.h"
#include "pf/db/datasource.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"
#include "pf/ui/propgrid.h"
#include "pf/ui/sqledit.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "temp_program_folder.h"
#include "test_output.h"

using namespace kvz;
using kvz::testing::FakeSurface;
namespace ui = pf::ui;
namespace t = pf::ui::test;
using pf::rtl::Rect;

// ---------------------------------------------------------------------------------------------------------------
// Rules

TEST(InspectorRules, IncrementByItemIndex) {
  // Items 0 to 6 have a step of their own. Anything outside falls back to 1, including -1, the
  // index of a list with nothing chosen.
  const int cases[][2] = {{0, 1}, {1, 2}, {2, 5}, {3, 10}, {4, 20}, {5, 50}, {6, 100}, {7, 1}, {-1, 1}};
  for (auto& c : cases) EXPECT_EQ(InspectorIncrement(c[0]), c[1]) << c[0];
}

// A box is a start and a size on one axis, and R is the box to align to. Mode 1 lines up the
// starts, mode 2 the ends and mode 3 the centres. For mode 3 the centre is 10 + 31 / 2 = 25, so a
// box of size 11 starts at 25 - 5 = 20. In the last case the centre is -3 and half of -3 is -1,
// which gives -3 + 1 = -2.
TEST(InspectorRules, AlignPositions) {
  struct Case {
    int Mode;
    TAxisBox R;
    std::vector<TAxisBox> Boxes;
    std::vector<std::int32_t> Want;
  } cases[] = {
      {1, {30, 10}, {{0, 10}, {30, 10}, {70, 40}}, {30, 30, 30}},
      {2, {100, 50}, {{0, 20}, {100, 50}, {7, 75}}, {130, 100, 75}},  // every right edge at 150
      {3, {10, 31}, {{0, 11}, {10, 31}}, {20, 10}},                   // v = 25
      {3, {0, -7}, {{5, -3}}, {-2}},                                  // division truncates toward zero
  };
  for (auto& c : cases) EXPECT_EQ(AlignPositions(c.Boxes, c.R, c.Mode), c.Want) << "mode " << c.Mode;
  // The end of R would be the largest 32-bit value plus 10. An exception is wanted here, not a
  // position that has wrapped round.
  EXPECT_THROW(AlignPositions({{0, 10}}, {std::numeric_limits<std::int32_t>::max(), 10}, 2), pf::rtl::EIntOverflow);
  EXPECT_THROW(AlignPositions({{0, 10}}, {std::numeric_limits<std::int32_t>::min(), 0}, 2),
               pf::rtl::EIntOverflow) << "min - 10";
}

TEST(InspectorRules, SpacePositions) {
  // Returns the list index of the leftmost box. It starts at -1, which is no index, so the checks
  // show that it gets written.
  int first = -1;
  // Lefts 0, 50, 20 (width 10) in that order: gap ((50 - 0) - (30 - 10)) div 2 = 15.
  EXPECT_EQ(SpacePositions({{0, 10}, {50, 10}, {20, 10}}, first), (std::vector<std::int32_t>{0, 25, 50}));
  // Places are given out in list order and not by position: the second box goes from 50 to 0 + 10
  // + 15 = 25 and the third from 20 to 25 + 10 + 15 = 50.
  EXPECT_EQ(first, 0);
  // The leftmost stays and the chain starts after it, in list order.
  EXPECT_EQ(SpacePositions({{40, 10}, {10, 20}, {90, 10}}, first), (std::vector<std::int32_t>{55, 10, 90}));
  // Here the gap is ((90 - 10) - (40 - 10)) div 2 = 25. The first box goes to 10 + 20 + 25 = 55,
  // and the last keeps 55 + 10 + 25 = 90.
  EXPECT_EQ(first, 1);
  // Two boxes have no gap to even out, and the empty result says so.
  EXPECT_TRUE(SpacePositions({{0, 10}, {50, 10}}, first).empty());
  // The widths add up to more than 32 bits can hold.
  EXPECT_THROW(SpacePositions({{0, std::numeric_limits<std::int32_t>::max()}, {5, 1}, {6, 1}}, first),
               pf::rtl::EIntOverflow);
}

// A leading mk is dropped and a space may go in before a later capital. The edge cases matter: OK
// stays in one piece, ABC gets one space and not two, and a name without mk, or an empty one,
// comes back unchanged.
TEST(InspectorRules, KindDisplayName) {
  const char* cases[][2] = {{"mkSagDown", "Sag Down"}, {"mkAdd", "Add"},   {"mkOK", "OK"},
                            {"mkFirst", "First"},      {"abc", "abc"},     {"mkABC", "A BC"},
                            {"", ""},                  {"mkX", "X"}};
  for (auto& c : cases) EXPECT_EQ(KindDisplayName(c[0]), c[1]) << c[0];
}

// The tag is the number after the prefix, whose case does not matter. A missing number, a letter
// among the digits or text in front of the prefix gives 0.
TEST(InspectorRules, LookupSourceTagAndProposals) {
  const std::pair<const char*, int> tags[] = {{"DCCUST_12", 12}, {"dcdoc_105", 105}, {"DCCUST_", 0},
                                              {"DCCUST_1x", 0},  {"DcPart", 0},      {"XDCCUST_3", 0}};
  for (auto& [text, want] : tags) EXPECT_EQ(LookupSourceTag(text), want) << text;
  std::string key, display;
  BuiltInLookupProposal(3, key, display);
  EXPECT_EQ(key, "CodPers");
  EXPECT_EQ(display, "Nume;Prenume");
  BuiltInLookupProposal(21, key, display);
  EXPECT_EQ(key, "CodCentru");
  // A tag beyond the built-in lookups throws, so a caller has to check the range first.
  EXPECT_THROW(BuiltInLookupProposal(22, key, display), pf::rtl::ERangeError);
}

// A property applies when each kind in the selection has it: TipBulina fits a touch button alone,
// but not a touch button together with an active edit. An empty selection passes.
TEST(InspectorRules, PropertyApplies) {
  EXPECT_TRUE(PropertyAppliesToKinds({dkTouchButton}, dcTipBulina));
  EXPECT_FALSE(PropertyAppliesToKinds({dkTouchButton, dkActiveEdit}, dcTipBulina));
  EXPECT_TRUE(PropertyAppliesToKinds({dkTouchButton, dkActiveEdit}, dcLeft));
  EXPECT_TRUE(PropertyAppliesToKinds({}, dcCaption));
  EXPECT_FALSE(PropertyAppliesToKinds({dkTabSheet}, dcLeft));
  EXPECT_TRUE(PropertyAppliesToKinds({dkTabCtrl32}, dcColorSec));
  // A kind or column outside the rule table is an error and not merely a property that does not
  // apply. This goes for kind 27 and for columns 6 and 30.
  EXPECT_THROW(PropertyAppliesToKinds({27}, dcLeft), pf::rtl::ERangeError);
  EXPECT_THROW(PropertyAppliesToKinds({1}, 6), pf::rtl::ERangeError);
  EXPECT_THROW(PropertyAppliesToKinds({1}, 30), pf::rtl::ERangeError);
}

// An entry like 1==Yes gives the value 1 and the item Yes. An entry without == is its own item,
// and its position becomes the value.
TEST(InspectorRules, PredefinedValues) {
  std::vector<std::string> items, values;
  SplitPredefinedValues({"1==Yes", "2==No"}, items, values);
  EXPECT_EQ(items, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2"}));
  // The split does not empty values, so leftovers from the case before have to be cleared by hand.
  values.clear();
  SplitPredefinedValues({"A", "B"}, items, values);
  EXPECT_EQ(items, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(values, (std::vector<std::string>{"0", "1"}));
  // One entry overwrites only the first of three old values, and y and z stay behind.
  values = {"x", "y", "z"};
  SplitPredefinedValues({"5==Five"}, items, values);
  EXPECT_EQ(values, (std::vector<std::string>{"5", "y", "z"}));
  SplitPredefinedValues({"1==" + std::string(300, 'a')}, items, values);
  // Item texts are cut to 255 characters; 300 went in.
  EXPECT_EQ(items[0].size(), 255u);
}

TEST(InspectorRules, ReparentClamp) {
  // The columns are left, top, parent width, parent height, then the wanted left and top. A
  // position past the parent's edge becomes the parent's size less 5: left 150 in a width of 100
  // gives 95, and top 90 in a height of 80 gives 75. A position inside is kept.
  const std::int32_t cases[][6] = {{150, 10, 100, 80, 95, 10}, {20, 90, 100, 80, 20, 75}, {3, 4, 100, 80, 3, 4}};
  for (auto& c : cases) {
    std::int32_t l = c[0], tp = c[1];
    ClampIntoParent(l, tp, c[2], c[3]);
    EXPECT_EQ(l, c[4]);
    EXPECT_EQ(tp, c[5]);
  }
}

// The first argument is TipSQL and the second Tip. A pair that has no template gives an empty
// text, as with TipSQL 0, or with TipSQL 1 for an import.
TEST(InspectorRules, ActionTemplates) {
  EXPECT_EQ(TFrmObjInspector::ActionTemplate(1, 1), "Select ?\rFrom ?TabelaMemorie\rWhere ?CoditieAtentionare");
  EXPECT_EQ(TFrmObjInspector::ActionTemplate(1, 3), "Select ?\rFrom ?TabelaMemorie\rWhere ?ConditieAfisare");
  EXPECT_EQ(TFrmObjInspector::ActionTemplate(2, 4), "Select ?\rFrom ?\rWhere <NumeTabelaDB.NumeCamp> = ?");
  EXPECT_EQ(TFrmObjInspector::ActionTemplate(1, 4), "");
  EXPECT_EQ(TFrmObjInspector::ActionTemplate(0, 1), "");
}

// ---------------------------------------------------------------------------------------------------------------
// The window

namespace {
// Runs an inspector on a FakeSurface with its dialogs replaced by queues. A test lines up the
// answers before the click that asks for them. An empty queue is an answer as well: OK for a
// message, and cancel for a list, a text or a number.
struct Inspector : ::testing::Test {
  TempProgramFolder folder;
  FakeSurface surface;
  std::unique_ptr<TFrmObjInspector> insp;
  std::vector<std::string> messages;
  std::deque<TMsgResult> answers;
  std::deque<int> listAnswers;
  std::deque<std::string> textAnswers;
  std::deque<std::int32_t> intAnswers;
  // The dialogs as they were before the test. They are global, so TearDown puts them back.
  TObjInspectorDialogs saved;

  void SetUp() override {
    saved = ObjInspectorDialogs();
    auto& d = ObjInspectorDialogs();
    d.Message = [this](const std::string& Msg, const std::string& Caption, TMsgDlgType, TMsgDlgButtons,
                       TMsgDlgBtn) -> TMsgResult {
      // Kept as caption, colon and text, or as the text alone when there is no caption. The tests
      // compare these strings whole and count them.
      messages.push_back(Caption.empty() ? Msg : Caption + ": " + Msg);
      if (answers.empty()) return ui::mrOk;
      TMsgResult r = answers.front();
      answers.pop_front();
      return r;
    };
    d.ChooseFromList = [this](const TListChoice& C) {
      messages.push_back("list " + C.Caption + " " + std::to_string(C.Items.size()));
      // The index -1 stands for a list closed without a choice.
      if (listAnswers.empty()) return -1;
      int r = listAnswers.front();
      listAnswers.pop_front();
      return r;
    };
    d.InputText = [this](const std::string&, std::string& V) {
      if (textAnswers.empty()) return false;
      V = textAnswers.front();
      textAnswers.pop_front();
      return true;
    };
    // The limits the inspector passes are ignored, so a queued number is handed over as it is.
    d.InputInteger = [this](const std::string&, std::int32_t& V, std::int32_t, std::int32_t) {
      if (intAnswers.empty()) return false;
      V = intAnswers.front();
      intAnswers.pop_front();
      return true;
    };
    d.SelectColor = [](TColor) { return TColor(0x00FF00); };
    g_SingleSelect = true;
    g_NextObjectKind = 0;
    g_SettingsFolder = folder.path();  // window states of the inspector and its popups stay in the test's folder
    // The two are linked both ways, the surface first, so that a selection made while it is handed
    // over would already find the inspector.
    insp.reset(TFrmObjInspector::Build());
    surface.inspector = insp.get();
    insp->SetDesignFrm(&surface);
    surface.form->show();
  }
  void TearDown() override {
    ObjInspectorDialogs() = saved;
    // Destroyed while the settings folder is still set, so a window state written at this point
    // would go to the test's folder.
    insp.reset();
    g_SettingsFolder.clear();
    g_SingleSelect = true;
    g_NextObjectKind = 0;
    t::pump();
  }
  // Fills the multiple selection directly. This bypasses SetObjSelected, so no handles appear and
  // nothing checks that the controls are siblings. The list must not be empty, as its first
  // control becomes the current one.
  void Multi(std::initializer_list<ui::Control*> list) {
    insp->SwitchToMultiSelect();
    insp->SelectedList().assign(list);
    insp->SetCurrentControl(*list.begin());
  }
  // Gives null when no row has exactly this caption, which is how tests check that a row is left
  // out. The pointer refers to an item of the grid, so look it up again after the rows may have
  // been rebuilt.
  ui::InspectorItem* Row(const std::string& Caption) {
    for (int i = 0; i < insp->ObjectInspector->itemCount(); ++i)
      if (insp->ObjectInspector->item(i).caption() == Caption) return &insp->ObjectInspector->item(i);
    return nullptr;
  }
  // A click in the button area of a row's value cell.
  void ClickButtonArea(const std::string& Caption) {
    ui::InspectorItem* it = Row(Caption);
    // A failed ASSERT leaves only this helper: the missing row is reported, but the test goes on.
    ASSERT_NE(it, nullptr) << Caption;
    // Grid rows start one higher than items, so item 0 is in row 1.
    const int row = it->index() + 1;
    insp->ObjectInspector->setRow(row);
    const Rect r = insp->ObjectInspector->cellRect(1, row);
    // 7 pixels from the left edge of the value cell is inside the button area, which ends before
    // 15.
    insp->InspectorMouseUp(insp->ObjectInspector, ui::mbLeft, 0, r.left + 7, r.top + 5);
  }
  // Keeps the display order, so comparing the result checks the order of the rows as well.
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    for (int i = 0; i < insp->ObjectInspector->itemCount(); ++i) out.push_back(insp->ObjectInspector->item(i).caption());
    return out;
  }
};
}  // namespace

// Ctrl with an arrow moves the selected controls, Shift with an arrow resizes them, and an arrow
// alone does neither. The last four numbers of a case are the changes expected in each control.
TEST_F(Inspector, KeysMoveAndSizeTheSelectionByTheIncrement) {
  auto* a = surface.Add<TKalvActiveEdit>("xEdit1", dkActiveEdit, nullptr, true, Rect(10, 10, 110, 31));
  auto* b = surface.Add<TKalvActiveEdit>("xEdit2", dkActiveEdit, nullptr, true, Rect(10, 40, 110, 61));
  auto* c = surface.Add<TKalvActiveEdit>("xEdit3", dkActiveEdit, nullptr, true, Rect(10, 70, 110, 91));
  Multi({a, b, c});
  // Item 2 is a step of 5.
  insp->eWidth->setItemIndex(2);
  struct Case {
    int Key;
    ui::ShiftState Shift;
    int dLeft, dTop, dWidth, dHeight;
  } cases[] = {
      {ui::VK_RIGHT, ui::ssCtrl, 5, 0, 0, 0},  {ui::VK_UP, ui::ssShift, 0, 0, 0, -5},
      {ui::VK_DOWN, ui::ssCtrl, 0, 5, 0, 0},   {ui::VK_RIGHT, ui::ssShift, 0, 0, 5, 0},
      {ui::VK_LEFT, ui::ssCtrl | ui::ssShift, -5, 0, 0, 0},  // Ctrl is tested first: it moves
      {ui::VK_LEFT, 0, 0, 0, 0, 0},
  };
  for (auto& k : cases) {
    // The cases build on one another, so each is measured against the bounds taken just before it.
    std::vector<Rect> before;
    for (auto* x : {a, b, c}) before.push_back(x->boundsRect());
    int key = k.Key;
    insp->KeyDown(key, k.Shift);
    // A key that was used comes back as 0. The plain arrow is the one case without Ctrl or Shift,
    // and it must come back unchanged so that others can use it.
    EXPECT_EQ(key == 0, k.Shift != 0) << k.Key;
    for (size_t i = 0; i < 3; ++i) {
      ui::Control* x = insp->SelectedList()[i];
      EXPECT_EQ(x->left() - before[i].left, k.dLeft);
      EXPECT_EQ(x->top() - before[i].top, k.dTop);
      EXPECT_EQ(x->width() - before[i].width(), k.dWidth);
      EXPECT_EQ(x->height() - before[i].height(), k.dHeight);
    }
  }
  int f3 = ui::VK_F3;
  insp->KeyDown(f3, 0);
  EXPECT_EQ(f3, 0);
}

TEST_F(Inspector, AMoveThatArrivesDuringAMoveIsIgnored) {
  auto* a = surface.Add<TKalvActiveEdit>("xEdit1", dkActiveEdit, nullptr, true, Rect(10, 10, 110, 31));
  surface.SetObjSelected(a);
  // Set by hand to stand for a move that is still running. The call below must then leave the
  // control where it is.
  insp->InModify = true;
  insp->MoveSelection(1, 20);
  EXPECT_EQ(a->left(), 10);
  insp->InModify = false;
  insp->MoveSelection(1, 20);
  EXPECT_EQ(a->left(), 30);
  EXPECT_TRUE(surface.IsSelected(a)) << "handles shown again after the step";
  // A step of 5 from here would pass the largest 32-bit value.
  a->setLeft(std::numeric_limits<std::int32_t>::max() - 2);
  EXPECT_THROW(insp->MoveSelection(1, 5), pf::rtl::EIntOverflow);
  // The flag has to be cleared when the move throws too, or each later move would be ignored.
  EXPECT_FALSE(insp->InModify);
}

TEST_F(Inspector, AlignAndSpaceButtons) {
  auto* a = surface.Add<TKalvActiveEdit>("xA", dkActiveEdit, nullptr, true, Rect(100, 10, 150, 30));
  auto* b = surface.Add<TKalvActiveEdit>("xB", dkActiveEdit, nullptr, true, Rect(0, 40, 30, 60));
  auto* c = surface.Add<TKalvActiveEdit>("xC", dkActiveEdit, nullptr, true, Rect(20, 70, 90, 90));
  Multi({a, b});
  // a is first in the list and the current control, so it sets the line: its right side is at 100
  // + 50 = 150, and b, which is 30 wide, goes to 120.
  insp->BStClick(insp->AlignButtons[1]);  // right sides
  EXPECT_EQ(a->left() + a->width(), 150);
  EXPECT_EQ(b->left() + b->width(), 150);
  Multi({a});
  b->setLeft(0);
  insp->BStClick(insp->AlignButtons[1]);
  EXPECT_EQ(b->left(), 0) << "one control: nothing to align";
  // The same numbers as the first SpacePositions case, now through the button: 0, 50 and 20 become
  // 0, 25 and 50.
  a->setBounds(0, 10, 10, 20);
  b->setBounds(50, 40, 10, 20);
  c->setBounds(20, 70, 10, 20);
  Multi({a, b, c});
  insp->beoClick(nullptr);
  EXPECT_EQ(a->left(), 0);
  EXPECT_EQ(b->left(), 25);
  EXPECT_EQ(c->left(), 50);
  // The top of a is 10, and the other two come up from 40 and 70 to meet it.
  insp->BStClick(insp->AlignButtons[4]);  // tops
  EXPECT_EQ(b->top(), 10);
  EXPECT_EQ(c->top(), 10);
}

TEST_F(Inspector, EscapeCancelsAPendingObjectFirstThenSelectsTheParent) {
  auto* panel = surface.Add<TKalvPaintedPanel>("xPanel", dkPaintedPanel, nullptr, true, Rect(10, 10, 210, 110));
  auto* e = surface.Add<TKalvActiveEdit>("xEdit1", dkActiveEdit, panel, true, Rect(5, 5, 80, 25));
  insp->show();
  surface.SetObjSelected(e);
  // Arms a new object while e stays selected. The first Escape may take back only the armed kind,
  // and the second then goes from the edit to its panel.
  insp->B1Click(insp->NewObjButtons[2]);
  EXPECT_EQ(g_NextObjectKind, dkDBActiveEdit);
  EXPECT_TRUE(g_SingleSelect);
  char32_t esc = 27;
  insp->KalvDBEditFormKeyPress(insp.get(), esc);
  // The key is set to 0 once it has been used, so it has to be filled in again for the next press.
  EXPECT_EQ(esc, 0u);
  EXPECT_EQ(g_NextObjectKind, 0);
  EXPECT_EQ(insp->CurrentControl(), e);
  esc = 27;
  insp->KalvDBEditFormKeyPress(insp.get(), esc);
  EXPECT_EQ(insp->CurrentControl(), panel);
  surface.SetObjSelected(surface.form.get());
  insp->EscapePressed();
  EXPECT_EQ(insp->CurrentControl(), surface.form.get()) << "Escape on the surface leaves the selection";
}

TEST_F(Inspector, NewObjectButtonsArmTheirKindInSingleSelect) {
  insp->show();
  auto* a = surface.Add<TKalvActiveEdit>("xA", dkActiveEdit, nullptr, true, Rect(0, 0, 50, 20));
  // Starts from multiple select, because the click must also switch the inspector back to single
  // select.
  Multi({a});
  insp->NewObjButtons[9]->click();
  EXPECT_TRUE(g_SingleSelect);
  EXPECT_TRUE(insp->BSingle->down());
  EXPECT_EQ(g_NextObjectKind, 24);
  EXPECT_EQ(insp->NewObjButtons[0]->Caption(), "Panel");
  EXPECT_EQ(insp->NewObjButtons[4]->font().color(), InspectorPalette[20]);
  EXPECT_EQ(insp->NewObjButtons[11]->hint(), "#New object:##[ TabSheet ]#");
}

TEST_F(Inspector, ModesMoveTheSelectionBetweenCurrentAndList) {
  auto* a = surface.Add<TKalvActiveEdit>("xA", dkActiveEdit, nullptr, true, Rect(0, 0, 50, 20));
  auto* b = surface.Add<TKalvActiveEdit>("xB", dkActiveEdit, nullptr, true, Rect(0, 30, 50, 50));
  surface.SetObjSelected(a);
  EXPECT_TRUE(insp->SwitchToMultiSelect());
  // The control that was current becomes the first entry of the list.
  EXPECT_EQ(insp->SelectedList(), (std::vector<ui::Control*>{a}));
  surface.SetObjSelected(b);
  // b has the same parent as a, so the surface adds it to the list and does not start a new one.
  EXPECT_EQ(insp->SelectedList().size(), 2u);
  EXPECT_EQ(Row("Name"), nullptr) << "no name row in multiple-select mode";
  EXPECT_TRUE(insp->SwitchToSingleSelect());
  EXPECT_TRUE(insp->SelectedList().empty());
  // a, the first in the list, is kept although b was inspected last, and b loses its handles.
  EXPECT_EQ(insp->CurrentControl(), a);
  EXPECT_TRUE(surface.IsSelected(a));
  EXPECT_FALSE(surface.IsSelected(b));
}

TEST_F(Inspector, RowsFollowTheKindAndTheSelection) {
  auto* btn = surface.Add<TKalvTouchButton>("xBtn", dkTouchButton, nullptr, true, Rect(0, 0, 80, 40));
  btn->SetTipBulina(4);
  surface.SetObjSelected(btn);
  // Compared as a whole, so an extra row or a changed order fails as well as a missing one.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Name", "Caption", "Left", "Top", "Width", "Height", "Visible",
                                                  "Align", "CaptionVisible", "Centered", "IsBold", "Kind", "TipBulina"}));
  EXPECT_EQ(Row("TipBulina")->value().asInteger(), 4);
  EXPECT_EQ(Row("TipBulina")->style(), ui::iiInteger);
  EXPECT_EQ(Row("Kind")->style(), ui::iiSelection);
  EXPECT_EQ(Row("Visible")->style(), ui::iiBoolean);
  auto* tabs = surface.Add<TKalvTabCtrl32>("xTab", dkTabCtrl32, nullptr, true, Rect(0, 100, 200, 200));
  surface.SetObjSelected(tabs);
  ASSERT_NE(Row("MiddleColor"), nullptr);
  // The row shows the colour as a plain decimal number.
  EXPECT_EQ(Row("MiddleColor")->text(), std::to_string(tabs->MiddleColor()));
  // In this mode hidden controls are shown for the time being, so a control's visible state does
  // not tell how it was designed.
  insp->BInvisible->setDown(true);
  insp->DoInspect();
  EXPECT_EQ(Row("Visible"), nullptr) << "left out in show-invisible mode";
}

TEST_F(Inspector, EditingRowsChangesTheControls) {
  auto* btn = surface.Add<TKalvTouchButton>("xBtn", dkTouchButton, nullptr, true, Rect(0, 0, 80, 40));
  auto* btn2 = surface.Add<TKalvTouchButton>("xBtn2", dkTouchButton, nullptr, true, Rect(0, 50, 80, 90));
  surface.SetObjSelected(btn);
  // Integer in place.
  ui::InspectorItem* bul = Row("TipBulina");
  // Setting the value does not count as an edit by the user, so the test calls the change handler
  // itself.
  bul->setValue(9);
  insp->PositionItemChange(*bul);
  EXPECT_EQ(btn->TipBulina(), 9);
  // Check box through the surface's handler, with the signed column.
  ui::InspectorItem* centered = Row("Centered");
  centered->setValue(true);
  insp->BooleanItemChange(*centered);
  EXPECT_TRUE(btn->Centered());
  // The column is 9 and the plus sign means on; switching it off would log -9.
  EXPECT_EQ(surface.calls.back(), "bool xBtn 9");
  // The Kind list by display names, set by identifier.
  ui::InspectorItem* kind = Row("Kind");
  std::vector<std::string> items;
  kind->onGetItems(*kind, items);
  ASSERT_EQ(items.size(), static_cast<size_t>(KalvButtonKindCount));
  // The position in the list equals the number of the kind, so a kind can serve as an index in
  // both directions.
  EXPECT_EQ(items[mkAdd], "Add");
  kind->onSetItemIndex(*kind, mkSagDown);
  EXPECT_EQ(btn->Kind(), mkSagDown);
  // The list offers Sag Down, but the row keeps the identifier.
  EXPECT_EQ(kind->text(), "mkSagDown");
  EXPECT_EQ(kind->onGetItemIndex(*kind), static_cast<int>(mkSagDown));
  // Button rows through their click editors, for every selected control.
  Multi({btn, btn2});
  // One answer for two controls: the editor asks once and applies the number to the whole
  // selection.
  intAnswers = {10};
  ClickButtonArea("Left");
  EXPECT_EQ(btn->left(), 10);
  EXPECT_EQ(btn2->left(), 10);
  // No answer is queued for this row, as the click alone turns the value on.
  ClickButtonArea("IsBold");
  EXPECT_TRUE(btn->IsBold());
  EXPECT_TRUE(btn2->IsBold());
  EXPECT_EQ(Row("IsBold")->text(), "Yes");
  textAnswers = {"Go"};
  ClickButtonArea("Caption");
  EXPECT_EQ(btn->Caption(), "Go");
  EXPECT_EQ(btn2->Caption(), "Go");
  EXPECT_FALSE(insp->BZederi->visible()) << "the marker hides when the editor ends";
}

TEST_F(Inspector, ColourAlignAndAClickBesideTheButtonArea) {
  auto* panel = surface.Add<TKalvPaintedPanel>("xPanel", dkPaintedPanel, nullptr, true, Rect(10, 10, 210, 110));
  surface.SetObjSelected(panel);
  // Choosing a colour must switch this off again, which is checked after the click.
  panel->setParentColor(true);
  insp->DoInspect();
  ASSERT_NE(Row("ParentColor"), nullptr);
  EXPECT_TRUE(Row("ParentColor")->value().asBool());
  ClickButtonArea("Color");
  EXPECT_EQ(panel->color(), 0x00FF00);
  EXPECT_FALSE(Row("ParentColor")->value().asBool());
  // SetUp does not replace this dialog, so the test does. The 5 is the position of alClient in the
  // surface's table.
  ObjInspectorDialogs().InputAlign = [](int& a, ui::Control*) {
    a = 5;
    return true;
  };
  ClickButtonArea("Align");
  EXPECT_EQ(panel->align(), ui::alClient);
  EXPECT_EQ(surface.calls.back(), "redraw xPanel");
  // 15 pixels or more right of the value cell's left edge opens nothing.
  const size_t before = surface.calls.size();
  ui::InspectorItem* color = Row("Color");
  insp->ObjectInspector->setRow(color->index() + 1);
  const Rect r = insp->ObjectInspector->cellRect(1, color->index() + 1);
  insp->InspectorMouseUp(insp->ObjectInspector, ui::mbLeft, 0, r.left + 15, r.top + 3);
  // One pixel left of the value cell is outside the button area as well.
  insp->InspectorMouseUp(insp->ObjectInspector, ui::mbLeft, 0, r.left - 1, r.top + 3);
  EXPECT_EQ(surface.calls.size(), before);
}

TEST_F(Inspector, RenameAddsThePrefixKeepsNamesUniqueAndFollowsTheCaption) {
  auto* label = surface.Add<TKalvActiveMemo>("Total", dkActiveLabel, nullptr, true, Rect(0, 0, 80, 20));
  label->SetCaption("Total");
  surface.Add<TKalvActiveEdit>("xTotal", dkActiveEdit, nullptr, true, Rect(0, 30, 80, 50));
  surface.SetObjSelected(label);
  // The prefix turns Total into xTotal, which the edit already has, so a number is added and the
  // name becomes xTotal1. The caption was equal to the old name and goes along.
  textAnswers = {"Total"};
  ClickButtonArea("Name");
  EXPECT_EQ(label->name(), "xTotal1");
  EXPECT_EQ(label->Caption(), "xTotal1");
  // The control's row is found under the new name and no longer under the old one.
  EXPECT_TRUE(surface.HasRow("xTotal1"));
  EXPECT_FALSE(surface.HasRow("Total"));
  // The X counts as the prefix in either case, so nothing is put in front.
  textAnswers = {"X1"};
  ClickButtonArea("Name");
  EXPECT_EQ(label->name(), "X1");
  EXPECT_EQ(label->Caption(), "X1");
  // A name another component has is not applied.
  textAnswers = {"xtotal"};
  // This differs from the edit's xTotal only in case, and names are compared without regard to it.
  ClickButtonArea("Name");
  EXPECT_EQ(label->name(), "X1");
  // Standard controls keep their names.
  auto* std1 = surface.Add<TKalvActiveEdit>("Std", dkActiveEdit, nullptr, false, Rect(0, 60, 80, 80));
  surface.SetObjSelected(std1);
  textAnswers = {"Other"};
  ClickButtonArea("Name");
  EXPECT_EQ(std1->name(), "Std");
}

TEST_F(Inspector, DataRowsOnlyForCustomControlsAndLookupProposals) {
  auto* std1 = surface.Add<TKalvDBActiveEdit>("StdEdit", dkDBActiveEdit, nullptr, false, Rect(0, 0, 80, 20));
  surface.SetObjSelected(std1);
  EXPECT_EQ(Row("DataSource"), nullptr);
  // Makes the lookup's properties available by name, which is how the inspector reads and sets
  // them.
  RegisterDBLookupUnit();
  auto* lookup = surface.Add<TKalvDBLookup>("xLookup", dkDBLookup, nullptr, true, Rect(0, 30, 80, 50));
  surface.SetObjSelected(lookup);
  ASSERT_NE(Row("LookupSource"), nullptr);
  EXPECT_EQ(Row("LookupSource")->text(), "") << "no lookup source yet";
  ASSERT_NE(Row("ActionID"), nullptr);
  pf::db::DataSource src(nullptr);
  src.setName("DcPers");
  // The picker reports which lookup was chosen through the tag of the anchor. Tag 3 brings the
  // built-in proposal, CodPers with Nume;Prenume.
  surface.lookupPicker = [&](pf::db::DataSource*, ui::Control* anchor) {
    anchor->setTag(3);
    return &src;
  };
  ClickButtonArea("LookupSource");
  EXPECT_EQ(Row("LookupSource")->text(), "DcPers");
  EXPECT_EQ(Row("LookupField")->text(), "CodPers");
  EXPECT_EQ(Row("LookupDisplay")->text(), "Nume;Prenume");
  // The lookup button itself takes the source and the proposed fields, by name.
  EXPECT_EQ(lookup->LookupSource(), &src);
  EXPECT_TRUE(pf::rtl::sameText(lookup->LookupField(), "CodPers")) << lookup->LookupField();
  EXPECT_TRUE(pf::rtl::sameText(lookup->LookupDisplay(), "Nume;Prenume")) << lookup->LookupDisplay();
  // Tag 105 is above the built-in lookups, so the key field is the one the surface's
  // GetLookupField gives, CodDoc.
  surface.lookupPicker = [&](pf::db::DataSource*, ui::Control* anchor) {
    anchor->setTag(105);
    return &src;
  };
  ClickButtonArea("LookupSource");
  EXPECT_EQ(Row("LookupField")->text(), "CodDoc");
  // src ends with this function while the lookup lives on in the fixture's form, so the link is
  // cut first.
  lookup->SetLookupSource(nullptr);
}

TEST_F(Inspector, ADataSourceChangeClearsTheFieldUnlessTheSame) {
  auto* e = surface.Add<TKalvDBActiveEdit>("xEdit", dkDBActiveEdit, nullptr, true, Rect(0, 0, 80, 20));
  pf::db::DataSource a(nullptr), b(nullptr);
  a.setName("DsA");
  b.setName("DsB");
  e->setDataSource(&a);
  e->setDataField("Nume");
  surface.SetObjSelected(e);
  EXPECT_EQ(Row("DataSource")->text(), "DsA");
  EXPECT_EQ(Row("DataField")->text(), "Nume");
  // Choosing the same source again must keep the field. Another source clears it, because the
  // field name was chosen for the old one.
  surface.sourcePicker = [&](pf::db::DataSource*, ui::Control*) { return &a; };
  ClickButtonArea("DataSource");
  EXPECT_EQ(e->dataField(), "Nume");
  surface.sourcePicker = [&](pf::db::DataSource*, ui::Control*) { return &b; };
  ClickButtonArea("DataSource");
  EXPECT_EQ(e->dataSource(), &b);
  EXPECT_EQ(e->dataField(), "");
  EXPECT_EQ(Row("DataField")->text(), "");
  surface.fieldPicked = "Prenume";
  ClickButtonArea("DataField");
  EXPECT_EQ(e->dataField(), "Prenume");
  // a and b are locals that end before the control does, so it must not keep pointing to them.
  e->setDataSource(nullptr);
  // A designed action button: its source, its action number and the inverted state, read by name.
  RegisterGridUnit();
  auto* action = surface.Add<TKalvDBGlassButton>("xAction", dkDBGlassButton, nullptr, true, Rect(0, 40, 80, 70));
  action->SetDataSource(&a);
  // ActionID is this field under another name: 5012 appears in the row, and 77 entered there comes
  // back into the field.
  action->ImageIndex = 5012;
  action->SetInvertDSState(true);
  surface.SetObjSelected(action);
  EXPECT_EQ(Row("DataSource")->text(), "DsA");
  EXPECT_EQ(Row("ActionID")->text(), "5012");
  EXPECT_TRUE(Row("InvertDSState")->value().asBool());
  intAnswers = {77};
  ClickButtonArea("ActionID");
  EXPECT_EQ(action->ImageIndex, 77);
  action->SetDataSource(nullptr);
}

TEST_F(Inspector, DeletingAPanelTakesItsCustomChildrenAndRows) {
  auto* panel = surface.Add<TKalvPaintedPanel>("xPanel", dkPaintedPanel, nullptr, true, Rect(10, 10, 210, 110));
  surface.Add<TKalvActiveEdit>("xEdit1", dkActiveEdit, panel, true, Rect(5, 5, 80, 25));
  surface.Add<TKalvActiveEdit>("xEdit2", dkActiveEdit, panel, true, Rect(5, 35, 80, 55));
  surface.SetObjSelected(panel);
  // Two questions come in this order: OK to the warning that the panel is not empty, then Yes to
  // the deletion.
  answers = {ui::mrOk, ui::mrYes};
  int del = ui::VK_DELETE;
  insp->KeyDown(del, 0);
  EXPECT_EQ(del, 0);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Warning!: [xPanel]##Not empty!");
  EXPECT_EQ(messages[1], "<UNIC DELETEINSPECTOROBJ UNIC>[xPanel]##Delete control?");
  EXPECT_EQ(surface.form->findComponent("xPanel"), nullptr);
  EXPECT_EQ(surface.form->findComponent("xEdit1"), nullptr);
  // The rows of the children have to go with them, or the table would list controls that no longer
  // exist.
  EXPECT_FALSE(surface.HasRow("xPanel"));
  EXPECT_FALSE(surface.HasRow("xEdit1"));
  EXPECT_FALSE(surface.HasRow("xEdit2"));
  // The form takes over as the current control, so the inspector does not hold on to the deleted
  // panel.
  EXPECT_EQ(insp->CurrentControl(), surface.form.get());
}

TEST_F(Inspector, DeletionLeavesStandardControlsAndAnsweredNo) {
  auto* panel = surface.Add<TKalvPaintedPanel>("xPanel", dkPaintedPanel, nullptr, true, Rect(10, 10, 210, 110));
  auto* std1 = surface.Add<TKalvActiveEdit>("StdEdit", dkActiveEdit, panel, false, Rect(5, 5, 80, 25));
  auto* custom = surface.Add<TKalvActiveEdit>("xEdit", dkActiveEdit, panel, true, Rect(5, 35, 80, 55));
  // A standard control is dropped from the deletion without a question.
  surface.SetObjSelected(std1);
  int del = ui::VK_DELETE;
  insp->KeyDown(del, 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_NE(surface.form->findComponent("StdEdit"), nullptr);
  // No keeps the control.
  surface.SetObjSelected(custom);
  answers = {ui::mrNo};
  del = ui::VK_DELETE;
  insp->KeyDown(del, 0);
  EXPECT_NE(surface.form->findComponent("xEdit"), nullptr);
  // A container that keeps a standard control stays; its custom children go.
  surface.SetObjSelected(panel);
  messages.clear();
  answers = {ui::mrOk, ui::mrYes};
  del = ui::VK_DELETE;
  insp->KeyDown(del, 0);
  EXPECT_NE(surface.form->findComponent("xPanel"), nullptr);
  EXPECT_NE(surface.form->findComponent("StdEdit"), nullptr);
  EXPECT_EQ(surface.form->findComponent("xEdit"), nullptr);
  // Delete on the surface itself, or while the property grid has the focus, deletes nothing.
  surface.SetObjSelected(surface.form.get());
  messages.clear();
  del = ui::VK_DELETE;
  insp->KeyDown(del, 0);
  // The key counts as used although nothing was deleted.
  EXPECT_EQ(del, 0);
  EXPECT_TRUE(messages.empty());
  surface.SetObjSelected(panel);
  insp->show();
  insp->ObjectInspector->setFocus();
  del = ui::VK_DELETE;
  insp->KeyDown(del, 0);
  // Here the key is left alone, so the property grid can use it for its own editing.
  EXPECT_EQ(del, ui::VK_DELETE);
  EXPECT_NE(surface.form->findComponent("xPanel"), nullptr);
}

TEST_F(Inspector, DeletingATabAsksWholeOrPageAndCancelKeepsBoth) {
  auto* tabs = surface.Add<TKalvTabCtrl32>("xTab", dkTabCtrl32, nullptr, true, Rect(0, 0, 300, 200));
  auto* p1 = surface.Add<TKalvTabSheet>("xSheet1", dkTabSheet, tabs, true, Rect(0, 0, 10, 10));
  // Add gives the sheet only its parent; this call makes it a page of the tab control.
  p1->setPageControl(tabs);
  auto* p2 = surface.Add<TKalvTabSheet>("xSheet2", dkTabSheet, tabs, true, Rect(0, 0, 10, 10));
  p2->setPageControl(tabs);
  tabs->setActivePage(p2);
  surface.SetObjSelected(p2);
  int del = ui::VK_DELETE;
  insp->KeyDown(del, 0);  // the list is cancelled
  // Two choices are offered: the whole tab control at 0 and the active page at 1.
  EXPECT_EQ(messages.back(), "list Delete 2");
  EXPECT_EQ(tabs->pageCount(), 2);
  listAnswers = {1};
  // The page is empty, so the single question is the one about deleting it.
  answers = {ui::mrYes};
  surface.SetObjSelected(p2);
  del = ui::VK_DELETE;
  insp->KeyDown(del, 0);
  EXPECT_EQ(tabs->pageCount(), 1);
  EXPECT_EQ(surface.form->findComponent("xSheet2"), nullptr);
  listAnswers = {0};
  // One page is left on the tab control, so the warning comes before the question, as with a panel
  // that has children.
  answers = {ui::mrOk, ui::mrYes};
  surface.SetObjSelected(tabs);
  del = ui::VK_DELETE;
  insp->KeyDown(del, 0);
  EXPECT_EQ(surface.form->findComponent("xTab"), nullptr);
  EXPECT_FALSE(surface.HasRow("xTab"));
}

TEST_F(Inspector, ReparentingMovesSelectedCustomControlsAndClamps) {
  auto* target = surface.Add<TKalvPaintedPanel>("xTarget", dkPaintedPanel, nullptr, true, Rect(300, 10, 400, 90));
  auto* l1 = surface.Add<TKalvActiveMemo>("xL1", dkActiveLabel, nullptr, true, Rect(150, 10, 190, 30));
  auto* l2 = surface.Add<TKalvActiveMemo>("xL2", dkActiveLabel, nullptr, true, Rect(20, 100, 60, 120));
  auto* l3 = surface.Add<TKalvActiveMemo>("xL3", dkActiveLabel, nullptr, true, Rect(20, 200, 60, 220));
  // The handles decide what moves, so l3 must stay although it has the same parent.
  surface.handles = {l1, l2};
  // Also makes this row current, which tells ChooseNewParent whose children to look at.
  ASSERT_TRUE(surface.HasRow("xL1"));
  listAnswers = {0};
  insp->ChooseNewParent();
  EXPECT_EQ(messages.back(), "list Change PARENT 1");
  EXPECT_EQ(l1->parent(), target);
  EXPECT_EQ(l2->parent(), target);
  EXPECT_EQ(l3->parent(), surface.form.get());
  // The target is 100 wide and 80 high. l1 came with left 150 and is set to 100 - 5 = 95; l2 came
  // with top 100 and is set to 80 - 5 = 75.
  EXPECT_EQ(l1->left(), 95);
  EXPECT_EQ(l2->top(), 75);
  ASSERT_TRUE(surface.HasRow("xL1"));
  EXPECT_EQ(surface.controls.fieldByName("ParentName").asString(), "xTarget");
  // Nothing selected in that parent any more.
  surface.handles.clear();
  // l3 is still on the form but has no handles, so there is nothing to move.
  ASSERT_TRUE(surface.HasRow("xL3"));
  listAnswers = {0};
  insp->ChooseNewParent();
  EXPECT_EQ(messages.back(), "ChangeParent: Zero CustomControls detected!");
  // A selected panel is never moved into a panel it holds.
  auto* outer = surface.Add<TKalvPaintedPanel>("xOuter", dkPaintedPanel, nullptr, true, Rect(0, 250, 200, 350));
  surface.Add<TKalvPaintedPanel>("xInner", dkPaintedPanel, outer, true, Rect(5, 5, 100, 60));
  surface.handles = {outer};
  ASSERT_TRUE(surface.HasRow("xOuter"));
  listAnswers = {2};  // xTarget, xOuter, xInner in creation order
  insp->ChooseNewParent();
  // The move would have made the panel its own ancestor. It is left out, and as nothing else was
  // selected the message is the same as before.
  EXPECT_EQ(outer->parent(), surface.form.get());
  EXPECT_EQ(messages.back(), "ChangeParent: Zero CustomControls detected!");
}

TEST_F(Inspector, VisibilityFromTheListAndShowInvisibleMode) {
  auto* e = surface.Add<TKalvActiveEdit>("xEdit", dkActiveEdit, nullptr, true, Rect(0, 0, 80, 20));
  ASSERT_TRUE(surface.HasRow("xEdit"));
  // Works on the current row of the controls table, which the HasRow above has just set.
  insp->SwitchRowVisible();
  EXPECT_FALSE(e->visible());
  ASSERT_TRUE(surface.HasRow("xEdit"));
  EXPECT_EQ(surface.controls.fieldByName("Visible").asInteger(), 0);
  insp->BInvisible->setDown(true);
  // A real click would change the button and call its handler. The test does the two steps by
  // hand.
  insp->BInvisibleClick(insp->BInvisible);
  EXPECT_TRUE(e->visible());
  // The mark tells a control that is shown only for this mode from one that is really visible.
  EXPECT_TRUE(surface.marks[e]);
  insp->BInvisible->setDown(false);
  insp->BInvisibleClick(insp->BInvisible);
  EXPECT_FALSE(e->visible());
  EXPECT_FALSE(surface.marks[e]);
  ASSERT_TRUE(surface.HasRow("xEdit"));
  insp->SwitchRowVisible();
  EXPECT_TRUE(e->visible());
  ASSERT_TRUE(surface.HasRow("xEdit"));
  EXPECT_EQ(surface.controls.fieldByName("Visible").asInteger(), 1) << "two switches: back to the first state";
}

TEST_F(Inspector, ANewControlGetsOneRow) {
  // Made by hand and not through Add, which would already write the row that is being tested.
  auto* e = new TKalvActiveEdit(surface.form.get());
  e->setName("xEdit9");
  e->setTag(dkActiveEdit);
  e->setParent(surface.form.get());
  const int before = surface.controls.recordCount();
  insp->AddNewControl(e);
  // The second call must find the existing row and not write another.
  insp->AddNewControl(e);
  EXPECT_EQ(surface.controls.recordCount(), before + 1);
  EXPECT_EQ(insp->CurrentControl(), e);
}

TEST_F(Inspector, SaveRestoresShowInvisibleAlsoWhenItFails) {
  auto* e = surface.Add<TKalvActiveEdit>("xEdit", dkActiveEdit, nullptr, true, Rect(0, 0, 80, 20));
  // Hides the control first, so that show-invisible mode has something to bring back after the
  // save.
  insp->SwitchRowVisible();
  insp->BInvisible->setDown(true);
  insp->BInvisibleClick(insp->BInvisible);
  surface.failSave = true;
  EXPECT_THROW(insp->Save(), std::runtime_error);
  // The mode has to be on again when the save throws as well, with the hidden control still shown.
  EXPECT_TRUE(insp->BInvisible->down());
  EXPECT_TRUE(e->visible());
  EXPECT_FALSE(insp->Salvat) << "a failed save is not a save";
  surface.failSave = false;
  insp->Save();
  EXPECT_TRUE(insp->Salvat);
  // Closing after the save: the user reads that the form must be reloaded and answers OK.
  std::vector<std::string> read;
  // Registered before the click, because the box is modal and BCloseClick waits for its answer.
  kvz::testing::AnswerNextBox(&read);
  insp->BCloseClick(nullptr);
  // Drops an answer that was not used, which could otherwise go to a box in a later test.
  t::clearModalScripts();
  EXPECT_EQ(read.size(), 1u);
  EXPECT_TRUE(surface.modificat);
  EXPECT_TRUE(surface.closed);
}

// ---------------------------------------------------------------------------------------------------------------
// Associated actions

TEST_F(Inspector, ItemsThroughTheTextEditorPopup) {
  auto* r = surface.Add<TKalvRadioGroup>("xRadio", dkRadioGroup, nullptr, true, Rect(0, 0, 120, 80));
  surface.SetObjSelected(r);
  ASSERT_NE(Row("Items"), nullptr);
  // The editor is modal too, so the script that fills it in has to be ready before the click that
  // opens it.
  t::onNextModal([](ui::Form& shown) {
    auto* popup = dynamic_cast<TEditMemo*>(&shown);
    ASSERT_NE(popup, nullptr);
    popup->Memo->setText("Unu\r\nDoi\r\nTrei");
    popup->BOk->click();
  });
  ClickButtonArea("Items");
  // The row shows the three lines on one line, joined with @, while the group itself gets them as
  // separate items.
  EXPECT_EQ(Row("Items")->text(), "Unu@Doi@Trei");
  ASSERT_EQ(r->Items().count(), 3);
  EXPECT_EQ(r->Items()[2], "Trei");
  // None of the group's children may be enabled while it is only being designed, and this includes
  // the buttons made for the new items.
  for (int i = 0; i < r->controlCount(); ++i) EXPECT_FALSE(r->controls(i)->enabled());
}

TEST_F(Inspector, TheSqlEditorCompletesFromItsFixedList) {
  auto* completion = dynamic_cast<ui::CompletionProposal*>(insp->findComponent("SQLCompletion"));
  ASSERT_NE(completion, nullptr);
  EXPECT_EQ(completion->editor(), insp->MemoS);
  EXPECT_EQ(completion->triggerChars(), "/?.");
  // The count pins the list, so the entry at 11 below is the last one.
  ASSERT_EQ(completion->itemList().count(), 12);
  EXPECT_EQ(completion->itemList()[0], "Select");
  EXPECT_EQ(completion->itemList()[11], "12*Extract(Year from Sysdate)+Extract(Month from Sysdate)");
  EXPECT_EQ(dynamic_cast<ui::SqlEditor*>(insp->MemoS)->highlighter(), ui::shOracleSql);
}

TEST_F(Inspector, ActionsPageRefusedWithoutDocumentType) {
  insp->show();
  bool allow = true;
  // The handler answers through allow. With tipDoc 0 it turns the page down and says why; with 7
  // it leaves the true it was given.
  insp->TabChanging(insp->Tab, allow);
  EXPECT_FALSE(allow);
  EXPECT_EQ(messages.back(), "Actiuni: Aceasta macheta nu poate avea actiuni...");
  surface.tipDoc = 7;
  allow = true;
  insp->TabChanging(insp->Tab, allow);
  EXPECT_TRUE(allow);
}

TEST_F(Inspector, ActionsKeysColoursTemplatesAndImport) {
  surface.tipDoc = 7;
  // SetUp handed over the surface while tipDoc was 0, so it is given again with 7.
  insp->SetDesignFrm(&surface);
  insp->btAddAClick(nullptr);
  insp->btAddAClick(nullptr);
  // Ends the insert of the second row, so that both rows count.
  insp->GActExit(nullptr);
  // In this test t is the actions table and hides the alias for the UI test helpers.
  auto& t = surface.actions;
  EXPECT_EQ(t.recordCount(), 2);
  // Keys count down, so the newest row has the lower one: -2 is current and -1 comes first.
  EXPECT_EQ(t.fields(0)->value().asInteger(), -2);
  t.first();
  EXPECT_EQ(t.fields(0)->value().asInteger(), -1);
  EXPECT_EQ(t.fields(1)->value().asInteger(), 7);
  // A new row: warning colour, its label, the database bar while TipSQL is 0, no template yet.
  insp->DSActionsDataChange();
  EXPECT_EQ(insp->PMesaj->color(), InspectorPalette[10]);
  EXPECT_EQ(insp->LMesaj->caption(), "Mesaj atentionare");
  EXPECT_EQ(insp->LSQL->caption(), "SQL pe baza de date");
  insp->MemoSEnter(nullptr);
  EXPECT_TRUE(t.fieldByName("SQLite").value().isNull() || t.fieldByName("SQLite").asString().empty());
  t.edit();
  // Tip is still 1. With TipSQL 2 the template comes out the same as for an import.
  t.fieldByName("TipSQL").setValue(2);
  insp->MemoSEnter(nullptr);
  EXPECT_EQ(t.fieldByName("SQLite").asString(), "Select ?\rFrom ?\rWhere <NumeTabelaDB.NumeCamp> = ?");
  // A text is never replaced.
  t.fieldByName("SQLite").setValue("select 1");
  insp->MemoSEnter(nullptr);
  EXPECT_EQ(t.fieldByName("SQLite").asString(), "select 1");
  // Import switches to SQL on the database.
  t.fieldByName("TipSQL").setValue(1);
  t.fieldByName("Tip").setValue(4);
  // Writing 4 into Tip has changed TipSQL from 1 to 2.
  EXPECT_EQ(t.fieldByName("TipSQL").value().asInteger(), 2);
  t.post();
  insp->DSActionsDataChange();
  EXPECT_EQ(insp->PMesaj->color(), InspectorPalette[40]);
  EXPECT_EQ(insp->LMesaj->caption(), "Titlu macheta de import");
  EXPECT_EQ(t.fieldByName("Tip").displayText(), "Import date");
  EXPECT_EQ(t.fieldByName("TipSQL").displayText(), "SQL pe baza de date");
  // Test SQL without a navigator does nothing; delete removes the current row.
  insp->BTestSQLClick(nullptr);
  // Three deletions for two rows: the third finds the table empty and must do nothing.
  insp->BDelAClick(nullptr);
  insp->BDelAClick(nullptr);
  insp->BDelAClick(nullptr);
  EXPECT_EQ(t.recordCount(), 0);
  insp->DSActionsDataChange();
  // With no action to describe, the panel has a neutral colour and an empty label.
  EXPECT_EQ(insp->PMesaj->color(), 0xB2B2B2);
  EXPECT_EQ(insp->LMesaj->caption(), "");
}

// ---------------------------------------------------------------------------------------------------------------

TEST_F(Inspector, FactoryMakesTheInspector) {
  InstallObjInspector();
  ASSERT_TRUE(static_cast<bool>(ObjInspectorFactory()));
  std::unique_ptr<IObjInspector> made(ObjInspectorFactory()(surface));
  ASSERT_NE(dynamic_cast<TFrmObjInspector*>(made.get()), nullptr);
  // The factory is global, so it is emptied for the tests that follow.
  ObjInspectorFactory() = nullptr;
}

// Makes two pictures for a person to look at. The test itself checks only that they could be
// saved.
TEST_F(Inspector, RendersFinished) {
  surface.tipDoc = 3;
  auto* panel = surface.Add<TKalvPaintedPanel>("xPanel", dkPaintedPanel, nullptr, true, Rect(10, 10, 210, 110));
  surface.Add<TKalvActiveEdit>("xEdit1", dkActiveEdit, panel, true, Rect(5, 5, 80, 25));
  auto* btn = surface.Add<TKalvTouchButton>("xBtn", dkTouchButton, nullptr, true, Rect(0, 150, 80, 190));
  insp->setBounds(0, 0, 390, 700);
  insp->show();
  insp->setHeight(700);
  surface.SetObjSelected(btn);
  // Lets waiting messages run, so that the picture shows the rows of the button just selected.
  t::pump();
  auto bmp = t::renderToBitmap(*insp);
  ASSERT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("designer") + "inspector.png"));
  // Gives the actions page a row to show in the second picture.
  insp->btAddAClick(nullptr);
  insp->Tab->setActivePage(insp->PAction);
  insp->DSActionsDataChange();
  t::pump();
  bmp = t::renderToBitmap(*insp);
  ASSERT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("designer") + "inspector_actions.png"));
}
