// The on-screen pads: the key tables and arithmetic, Execute on the numeric pad and the keyboard with scripted key
// presses, the target's trip into the typing area and back, and a picture of each face.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <algorithm>
#include <cmath>

#include "grid/KalvAlphaKeys.h"
#include "grid/KalvAlphaKeysForm.h"
#include "grid/SelCol.h"
#include "pf/ui/calendars.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/form.h"
#include "pf/ui/testing.h"
#include "test_output.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"

namespace ui = pf::ui;
using namespace kvz;

namespace {

TEST(PadArithmetic, ShiftPartnersAndToggledCaptions) {
  const std::pair<char32_t, char32_t> pairs[] = {{'1', '!'}, {'2', '@'}, {'7', '&'}, {'0', ')'}, {'-', '_'},
                                                 {'[', '{'}, {'\\', '|'}, {';', ':'}, {'\'', '"'}, {'/', '?'}};
  for (const auto& [a, b] : pairs) {
    EXPECT_EQ(ShiftPartner(a), b);
    EXPECT_EQ(ShiftPartner(b), a);
  }
  // A character without a partner comes back unchanged.
  EXPECT_EQ(ShiftPartner('q'), U'q');
  struct Case {
    std::string caption;
    int tag;
    std::string toggled;
  } cases[] = {{"q", 1, "Q"}, {"Q", 1, "q"}, {"7", 2, "&&"}, {"&", 2, "7"}, {"=", 2, "+"}, {"Enter", 3, "Enter"}};
  // Tag 1 switches the letter's case, tag 2 swaps the shift partner and tag 3 leaves the caption
  // alone. "7" becomes a doubled "&&", while the way back takes a single "&".
  for (const Case& c : cases) EXPECT_EQ(ToggledKeyCaption(c.caption, c.tag), c.toggled) << c.caption;
}

TEST(PadArithmetic, KeyPlacesTimeEntryAndArrows) {
  // The expected numbers follow from a gap of 3 between keys and a left offset of 10. The second
  // key, in column 3 and row 2 with a span of 2, starts at 10 + 3 + 2 * (40 + 3) = 99 across and 3
  // + (30 + 3) = 36 down, and is 2 * 40 + 3 = 83 wide because it swallows the gap it spans.
  EXPECT_EQ(PadKeyRect(1, 1, 1, 40, 30, 10), pf::rtl::Rect::fromBounds(13, 3, 40, 30));
  EXPECT_EQ(PadKeyRect(3, 2, 2, 40, 30, 10), pf::rtl::Rect::fromBounds(99, 36, 83, 30));
  struct Case {
    int result;
    std::string text;
    int limit, value;
  } cases[] = {{2, "7", 24, 1}, {1, "", 24, 0}, {1, "x", 24, 0}, {1, "25", 24, 0}, {1, "24", 24, 24}, {1, "59", 60, 59}};
  // With result 2 the text is ignored and the value is 1. With result 1 an empty text, a text that
  // is no number or a number above the limit gives 0; the limit itself is accepted, so 24 stays 24
  // while 25 becomes 0.
  for (const Case& c : cases) EXPECT_EQ(PadTimeEntry(c.result, c.text, c.limit), c.value) << c.text;
  int m = 0;
  std::vector<int> up;
  // Each result feeds the next call; the fourth stays at 45 instead of wrapping to 0.
  for (int i = 0; i < 4; ++i) up.push_back(m = NextQuarter(m));
  EXPECT_EQ(up, (std::vector<int>{15, 30, 45, 45}));
  // 40 lies in the quarter that begins at 30, and the step goes to the one before it, 15, not to
  // 30.
  EXPECT_EQ(PreviousQuarter(40), 15);
  EXPECT_EQ(PreviousQuarter(10), 0);
  // Hours stop at both ends, 24 and 0, and do not wrap.
  EXPECT_EQ(StepHour(24, 1), 24);
  EXPECT_EQ(StepHour(0, -1), 0);
}

// Runs Execute with the keys pressed in the shown pad, optionally saving its picture.
int RunPad(bool numeric, std::string& text, std::vector<std::string> keys, const std::string& png = "",
           std::function<void(TFrmAlphaKeys&)> check = nullptr) {
  // Execute does not return until the pad closes, so the script has to be registered before the
  // call; it runs while the pad is up.
  ui::test::onNextModal([&](ui::Form& form) {
    auto& pad = dynamic_cast<TFrmAlphaKeys&>(form);
    ui::test::pump(5);
    if (!png.empty()) {
      auto bmp = ui::test::renderToBitmap(pad);
      ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/" + png);
    }
    // The check sees the pad as it opened, before a key is pressed.
    if (check) check(pad);
    for (const std::string& k : keys) {
      TKalvGlassButton* b = pad.Key(k);
      // ASSERT can be used here because the lambda returns void; in RunPad itself, which returns
      // int, it would not compile.
      ASSERT_NE(b, nullptr) << k;
      b->click();
      ui::test::pump(1);
    }
    // Keys that set no result would leave the modal pad open and the call waiting, so the script
    // then closes it as cancelled.
    if (pad.modalResult() == 0) pad.setModalResult(ui::mrCancel);
  });
  // No target control is given, so what is typed comes back through text, which also carries the
  // starting value in.
  return AlphaKeysExecute("Cantitate", false, numeric, nullptr, nullptr, text, nullptr, "", false);
}

TEST(Pads, NumericPadReturnsTheTextOnEnterAndKeepsItOnEsc) {
  struct Case {
    std::vector<std::string> keys;
    int result;
    std::string text;
  } cases[] = {{{"NDel", "N1", "N2", "NDot", "N5", "NEnter"}, ui::mrOk, "012,5"},
               {{"N9", "NEsc"}, ui::mrCancel, "3"},
               {{"NDel", "NEnter"}, ui::mrOk, "0"}};
  // NDel leaves "0" rather than an empty text, as the third case shows, and the next digits are
  // appended to it: "0", "01", "012", "012,", "012,5". NDot writes a comma. After NEsc the typed 9
  // is dropped and the caller's "3" stays.
  for (const Case& c : cases) {
    std::string text = "3";
    EXPECT_EQ(RunPad(true, text, c.keys, "pad_numeric.png", [](TFrmAlphaKeys& pad) {
                // the pad is narrower than a data-editing form may usually be: its width follows its height
                EXPECT_EQ(pad.width(), std::lround(pad.height() * 0.7));
              }),
              c.result);
    EXPECT_EQ(text, c.text);
  }
}

TEST(Pads, CapsAndShiftOnTheKeyboard) {
  std::string text;
  EXPECT_EQ(RunPad(false, text, {"KCaps", "K1", "Kq", "KCaps", "KShift", "Ka", "Kb", "KSpace", "KEnter"},
                   "pad_keyboard.png"),
            ui::mrOk);
  // Caps also shifts the digit row: K1 gives "!" and Kq gives "Q". With Caps off again, Shift
  // holds for one letter, so Ka gives "A" and Kb gives "b".
  EXPECT_EQ(text, "!QAb ");
  // Shift while Caps is on gives one lower-case letter and leaves Caps off
  text.clear();
  RunPad(false, text, {"KCaps", "KShift", "Kx", "Ky", "KEnter"}, "", [](TFrmAlphaKeys& pad) {
    // RunPad calls this before the keys, so it tests that the pad opens with Caps off. That Shift
    // switches Caps off later shows in the text, where the second letter is lower-case too.
    EXPECT_FALSE(pad.CapsOn());
  });
  EXPECT_EQ(text, "xy");
}

TEST(Pads, TheKeyboardKeepsItsLayoutWhenShownAgainAtTheSameSize) {
  std::string text;
  int runs = -1;
  // The count is read once the pad is shown, so it includes the layout of the first showing; the
  // second showing must add nothing to it.
  RunPad(false, text, {"KEnter"}, "", [&](TFrmAlphaKeys& pad) { runs = pad.LayoutRuns(); });
  RunPad(false, text, {"KEnter"}, "", [&](TFrmAlphaKeys& pad) { EXPECT_EQ(pad.LayoutRuns(), runs); });
}

TEST(Pads, TheTargetTypesInTheTypingAreaAndGoesBack) {
  std::unique_ptr<ui::Form> form(ui::Form::createNew(nullptr));
  form->setBounds(100, 100, 300, 200);
  auto* edit = new TKalvActiveEdit(form.get());
  edit->setParent(form.get());
  edit->setBounds(20, 30, 120, 21);
  edit->setText("ab");
  form->show();
  ui::test::pump(5);
  ui::test::onNextModal([&](ui::Form& f) {
    auto& pad = dynamic_cast<TFrmAlphaKeys&>(f);
    // While the pad is up the edit itself is a child of the pad's typing area, with a larger font,
    // so the keys type straight into the caller's control.
    EXPECT_EQ(edit->parent(), pad.PBuffer);
    EXPECT_EQ(edit->font().size(), 19);
    pad.Key("Kc")->click();
    pad.Key("KEnter")->click();
  });
  // The argument is a reference and needs a variable, but with a target the result is read from
  // the edit.
  std::string unused;
  EXPECT_EQ(AlphaKeysExecute("Nume", false, false, edit, nullptr, unused, nullptr, "", false), ui::mrOk);
  EXPECT_EQ(edit->parent(), form.get());
  // The original place and size must be back as well as the parent, since both controls and users
  // rely on the form's layout after the pad closes.
  EXPECT_EQ(edit->boundsRect(), pf::rtl::Rect::fromBounds(20, 30, 120, 21));
  EXPECT_EQ(edit->text(), "abc");
}

// Where the pad opens for a target on a form: below the target's top when it fits, else above the target (above the
// filter control when one is given), else centred vertically on the screen.
TEST(Pads, APadThatWouldPassTheScreenBottomGoesAboveItsTarget) {
  const int SH = ui::screen().height();
  std::unique_ptr<ui::Form> form(ui::Form::createNew(nullptr));
  auto* edit = new TKalvActiveEdit(form.get());
  edit->setParent(form.get());
  edit->setBounds(20, 60, 120, 21);
  auto* filter = new TKalvActiveEdit(form.get());
  filter->setParent(form.get());
  filter->setBounds(20, 10, 120, 21);
  enum Expect { BelowTop, AboveTarget, AboveFilter, Centred };
  struct Case {
    const char* name;
    int formTop;
    bool withFilter;
    Expect expect;
  } cases[] = {{"high target", 40, false, BelowTop},
               {"low target", SH - 120, false, AboveTarget},
               {"low target with filter", SH - 120, true, AboveFilter},
               {"filter high, target low", SH / 2 - 200, true, Centred}};
  // One form serves all cases; its top edge decides how much room is left below and above the two
  // edits.
  for (const Case& c : cases) {
    // the last case: a filter row so high that the pad fits above it no more than below the target
    form->setBounds(100, c.formTop, 300, c.expect == Centred ? 400 : 110);
    edit->setTop(c.expect == Centred ? 330 : 60);
    form->show();
    ui::test::pump(2);
    // Measured on the shown form before Execute, which takes the target out of the form while the
    // pad is open.
    const int targetTop = edit->clientToScreen({0, 0}).y, filterTop = filter->clientToScreen({0, 0}).y;
    // Values that no shown pad can have for its height: if the script never runs, the ASSERT_GT
    // below stops the case.
    int top = -1, height = 0;
    ui::test::onNextModal([&](ui::Form& p) {
      top = p.top();
      height = p.height();
      p.setModalResult(ui::mrCancel);
    });
    std::string unused;
    AlphaKeysExecute("Nume", false, false, edit, c.withFilter ? filter : nullptr, unused, nullptr, "", false);
    form->hide();
    ASSERT_GT(height, 0) << c.name;
    // The pad's own height enters three of the four places. For example, a target top at 900 and a
    // pad 300 high give 600 when it goes above the target.
    const int expected = c.expect == BelowTop      ? targetTop
                         : c.expect == AboveTarget ? targetTop - height
                         : c.expect == AboveFilter ? filterTop - height
                                                   : (SH - height) / 2;
    EXPECT_EQ(top, expected) << c.name;
    // Proves that the case really leaves no room on either side. On a screen 1080 high, and
    // leaving the form's frame aside, the form starts at 340, the target at 670 and the filter at
    // 350, so a pad higher than 410 fits neither below the one nor above the other.
    if (c.expect == Centred) {
      EXPECT_GT(targetTop + height, SH) << "the case must not fit below its target";
      EXPECT_LT(filterTop - height, 0) << "nor above its filter control";
    }
  }
}

TEST(Pads, TheSearchStripAnswersEnterOnTheGridAndEsc) {
  std::unique_ptr<ui::Form> form(ui::Form::createNew(nullptr));
  form->setBounds(100, 100, 400, 300);
  auto* grid = new ui::Panel(form.get());
  grid->setParent(form.get());
  grid->setBounds(10, 10, 380, 200);
  form->show();
  ui::test::pump(2);
  struct Case {
    const char* key;
    int result;
  } cases[] = {{"benterx", ui::mrOk}, {"bCancel", ui::mrCancel}};
  for (const Case& c : cases) {
    ui::test::onNextModal([&](ui::Form& f) {
      auto& pad = dynamic_cast<TFrmAlphaKeys&>(f);
      ui::test::pump(5);
      EXPECT_EQ(pad.tag(), 3);
      // The strip's width follows from its key height: keys 50 high make it 6 * 50 + 20 = 320
      // wide.
      EXPECT_EQ(pad.width(), 6 * pad.Key("bCancel")->height() + 20);
      auto bmp = ui::test::renderToBitmap(pad);
      ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/pad_search.png");
      pad.Key(c.key)->click();
      // Where the click leaves no result on the pad, the key's own result is used to close it, so
      // the test still checks the value the key carries.
      if (pad.modalResult() == 0) pad.setModalResult(pad.Key(c.key)->GetModalResult());
    });
    // This text asks for the search face, which the script recognises by Tag 3. It is set anew for
    // each case because it is passed by reference.
    std::string text = "%SEARCH%";
    EXPECT_EQ(AlphaKeysExecute("Cauta", false, false, grid, nullptr, text, form.get(), "", false), c.result) << c.key;
    EXPECT_EQ(grid->parent(), form.get());
  }
}

TEST(Pads, HourAndMinuteEntry) {
  // The date pad is taken directly, without Execute, so its handlers can be called while it is not
  // shown modally; only the numeric pad opened by HourClick is modal.
  TFrmAlphaKeys* pad = TFrmAlphaKeys::Pad(2);
  ui::test::onNextModal([](ui::Form& f) {
    auto& num = dynamic_cast<TFrmAlphaKeys&>(f);
    num.Key("N2")->click();
    num.Key("N5")->click();
    num.Key("NEnter")->click();
  });
  pad->HourClick(pad->POrax);
  // 25 is above the limit of 24, so the hour becomes 0, as in the PadTimeEntry cases.
  EXPECT_EQ(pad->Ora, 0);
  EXPECT_FALSE(g_TouchMode);
  ui::test::answerNextModal(ui::mrCancel);
  pad->HourClick(pad->POrax);
  // Cancelling the numeric pad does not keep the old hour: it sets 1, the value PadTimeEntry gives
  // for result 2.
  EXPECT_EQ(pad->Ora, 1);
  pad->HourClick(pad->Key("BCO"));
  // One step up from the 1 left by the cancelled entry; the caption is padded to two digits.
  EXPECT_EQ(pad->POrax->caption(), "02");
  pad->MinuteClick(pad->Key("BCM"));
  pad->MinuteClick(pad->Key("BCM"));
  // Two presses move by quarters, to 15 and then to 30.
  EXPECT_EQ(pad->PMinx->caption(), "30");
}

TEST(Pads, DatePadFace) {
  std::string text = "14.03.2025";
  ui::test::onNextModal([](ui::Form& f) {
    ui::test::pump(5);
    auto bmp = ui::test::renderToBitmap(f);
    ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/pad_date.png");
    // The date field drops its calendar down from a flat button, not from spin arrows: the button's corner shows
    // the field's own face and its middle a chevron that reads at 3:1.
    auto& pad = dynamic_cast<TFrmAlphaKeys&>(f);
    ASSERT_TRUE(pad.XD->visible());
    EXPECT_EQ(pad.XD->dateMode(), ui::dmComboBox);
    auto field = ui::test::renderToBitmap(*pad.XD);
    // buttonRect is in client coordinates while the bitmap includes the field's frame, so the
    // rectangle is shifted by the left and top margins.
    const pf::rtl::Rect nc = pad.XD->ncMargins();
    const pf::rtl::Rect btn = pad.XD->buttonRect().offset(nc.left, nc.top);
    // Guards the samples below, which step 1 or 2 pixels in from the button's edges and need some
    // height left between them.
    ASSERT_GT(btn.width(), 7);
    ASSERT_GT(btn.height(), 7);
    // The reference colour comes from the field's own client area, halfway across and near the
    // top, away from the button.
    const pf::rtl::Color back = ui::test::pixel(*field, nc.left + pad.XD->clientWidth() / 2, nc.top + 2);
    EXPECT_EQ(ui::test::pixel(*field, btn.left + 1, btn.top + 2), back);
    // 1 is the contrast of a colour with itself, the lowest ratio there is. The loop keeps the
    // best one found down the button's middle column, so a button without a chevron stays near 1
    // and fails.
    double chevron = 1;
    for (int y = btn.top + 2; y < btn.bottom - 2; ++y)
      chevron = std::max(chevron, GetContrastRatio(ui::test::pixel(*field, (btn.left + btn.right) / 2, y), back));
    EXPECT_GE(chevron, 3.0);
    // The time of day keeps its arrows.
    EXPECT_TRUE(pad.XT->buttonRect().isEmpty());
    ui::Control& ok = *pad.Key("BOk");
    ui::test::click(ok, {ok.width() / 2, ok.height() / 2});
  });
  // The last argument, true here, is false in the other AlphaKeysExecute calls of these tests.
  EXPECT_EQ(AlphaKeysExecute("Data", false, false, nullptr, nullptr, text, nullptr, "", true), ui::mrOk);
  // Accepting the pad untouched hands back the same day in the same format.
  EXPECT_EQ(text, "14.03.2025");
}

}  // namespace

#include "grid/KalvDBActives.h"
#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"

namespace {

struct DBPadFixture {
  std::unique_ptr<ui::Form> form{ui::Form::createNew(nullptr)};
  pf::db::MemTable table;
  pf::db::DataSource* source = nullptr;
  TKalvDBActiveEdit* edit = nullptr;
  DBPadFixture() {
    form->setBounds(100, 100, 300, 200);
    table.fieldDefs().add("CANT", pf::db::ftInteger);
    table.fieldDefs().add("NR", pf::db::ftSmallint);
    table.fieldDefs().add("COD", pf::db::ftLargeint);
    table.fieldDefs().add("NUME", pf::db::ftString, 20);
    table.fieldDefs().add("CAND", pf::db::ftDateTime);
    table.createDataSet();
    // The values follow the order of the field definitions: CANT 5, NR 1, COD 7, NUME "x" and a
    // null CAND, which the date-time test depends on.
    table.appendRecord({5, 1, pf::rtl::Value(std::int64_t(7)), std::string("x"), pf::rtl::Value()});
    source = new pf::db::DataSource(form.get());
    source->setDataSet(&table);
    edit = new TKalvDBActiveEdit(form.get());
    edit->setParent(form.get());
    edit->setDataSource(source);
  }
};

TEST(DBPads, TheFieldTypePicksTheFace) {
  DBPadFixture f;
  std::string text;
  // No script is registered for this call, because the pad must not open: it returns 0 at once
  // until edit() puts the table into edit state.
  EXPECT_EQ(AlphaKeysExecuteDB(false, -1, f.edit, nullptr, f.source, "CANT", text, nullptr, false, "", nullptr), 0)
      << "a browsing dataset shows nothing";
  f.table.edit();
  struct Case {
    std::string field;
    int face;
  } cases[] = {{"CANT", 1}, {"NR", 0}, {"COD", 0}, {"NUME", 0}, {"CAND", 2}};
  // The pad's Tag tells the face. Of the three integer types only ftInteger gets the numeric pad
  // (1); the small and large ones get the keyboard (0) like the string, and the date-time gets the
  // date pad (2).
  for (const Case& c : cases) {
    int face = -1;
    ui::test::onNextModal([&](ui::Form& p) {
      face = p.tag();
      p.setModalResult(ui::mrCancel);
    });
    // The edit is bound to the same field that is named in the call, so target and field agree in
    // each case.
    f.edit->setDataField(c.field);
    EXPECT_EQ(AlphaKeysExecuteDB(false, -1, f.edit, nullptr, f.source, c.field, text, nullptr, false, "", nullptr),
              ui::mrCancel);
    EXPECT_EQ(face, c.face) << c.field;
  }
  f.table.cancel();
}

TEST(DBPads, ANullDateTimeTakesTodayAtTheChosenHourAndMinute) {
  DBPadFixture f;
  f.table.edit();
  f.edit->setDataField("CAND");
  g_TouchMode = true;
  std::string text;
  ui::test::onNextModal([](ui::Form& p) {
    auto& pad = dynamic_cast<TFrmAlphaKeys&>(p);
    // A null field starts the pad at hour 0, not at the present time.
    EXPECT_EQ(pad.Ora, 0);
    EXPECT_TRUE(pad.PTime->visible());
    // The fields behind the hour and minute keys are set directly; what is tested is how OK turns
    // them into the stored value.
    pad.Ora = 14;
    pad.Minut = 30;
    ui::Control& ok = *pad.Key("BOk");
    ui::test::click(ok, {ok.width() / 2, ok.height() / 2});
  });
  EXPECT_EQ(AlphaKeysExecuteDB(false, -1, f.edit, nullptr, f.source, "CAND", text, nullptr, true, "", nullptr),
            ui::mrOk);
  // The flag is global and would otherwise change how pads behave in the tests that follow.
  g_TouchMode = false;
  const double v = f.table.fieldByName("CAND").asDateTime().value;
  EXPECT_EQ(std::floor(v), std::floor(pf::rtl::date().value));
  // The whole part of the value is the day and the fraction the time, so the fraction times 1440
  // gives minutes: 14:30 is 870. The tolerance of 0.01 minute allows for floating-point rounding.
  EXPECT_NEAR((v - std::floor(v)) * 1440, 14 * 60 + 30, 0.01);
  // without the time only the day is stored
  f.table.fieldByName("CAND").clear();
  ui::test::onNextModal([](ui::Form& p) { dynamic_cast<TFrmAlphaKeys&>(p).Key("BOk")->click(); });
  // The one changed argument is the flag after the null, now false; the stored value then has no
  // fraction.
  AlphaKeysExecuteDB(false, -1, f.edit, nullptr, f.source, "CAND", text, nullptr, false, "", nullptr);
  const double d = f.table.fieldByName("CAND").asDateTime().value;
  EXPECT_EQ(d, std::floor(d));
  f.table.cancel();
}

// A press on the title strip moves the pad; in touch mode only the keyboard of Execute (Tag 990) keeps that, the
// data keyboard (Tag 0) and the numeric pad stay where they were placed.
TEST(DBPads, InTouchModeOnlyThePlainKeyboardIsDraggedByItsTitleStrip) {
  DBPadFixture f;
  f.table.edit();
  f.edit->setDataField("NUME");
  struct Case {
    const char* pad;
    bool touch, moves;
  } cases[] = {{"keyboard", false, true},  {"keyboard", true, true},   {"data keyboard", false, true},
               {"data keyboard", true, false}, {"numeric", true, false}};
  for (const Case& c : cases) {
    // The mode must be set before the pad opens, and it is put back before the expectation so that
    // the next case starts from a known state.
    g_TouchMode = c.touch;
    bool moved = false;
    ui::test::onNextModal([&](ui::Form& p) {
      ui::test::pump(2);
      // Drops requests left over from showing the pad, so that only this drag is counted.
      ui::test::takeSystemRequests();
      ui::test::press(p, {p.width() / 2, 10});
      ui::test::moveMouse(p, {p.width() / 2 + 40, 30}, ui::ssLeft);
      ui::test::release(p, {p.width() / 2, 10});
      // The pad asks the system to move it rather than moving itself, so the test looks for a Move
      // request instead of a changed position.
      for (const auto& r : ui::test::takeSystemRequests()) moved |= r.kind == ui::Form::SystemRequest::Move;
      p.setModalResult(ui::mrCancel);
    });
    std::string text;
    const std::string pad = c.pad;
    if (pad == "data keyboard")
      AlphaKeysExecuteDB(false, -1, f.edit, nullptr, f.source, "NUME", text, nullptr, false, "", nullptr);
    else
      AlphaKeysExecute("Nume", false, pad == "numeric", nullptr, nullptr, text, nullptr, "", false);
    g_TouchMode = false;
    EXPECT_EQ(moved, c.moves) << c.pad << (c.touch ? " in touch mode" : "");
  }
  f.table.cancel();
}

// Search mode is chosen by the second argument, 0 here where the field tests pass -1, and needs
// neither a data source nor a field name.
TEST(DBPads, SearchModeAnswersForTheGridAndTheAddKey) {
  DBPadFixture f;
  auto* grid = new ui::Panel(f.form.get());
  grid->setParent(f.form.get());
  auto* filter = new ui::Panel(f.form.get());
  filter->setParent(f.form.get());
  grid->setColor(0xFFFFFF);
  filter->setColor(0xEEEEEE);
  struct Case {
    std::string key;
    std::string allowed;
    int result;
  } cases[] = {{"benterx", "", ui::mrOk}, {"bCancel", "", ui::mrCancel}, {"BAdaug", "A", ui::mrYes},
               {"BEdit", "AD", ui::mrYesToAll}};
  for (const Case& c : cases) {
    // The text carries in the letters of the extra keys the case uses: "A" goes with BAdaug and
    // "AD" with BEdit. The result then tells the caller which key closed the pad.
    std::string text = c.allowed;
    TColor during = 0;
    ui::test::onNextModal([&](ui::Form& p) {
      auto& pad = dynamic_cast<TFrmAlphaKeys&>(p);
      // Read while the pad is open, when the grid wears the marking colour; the checks after the
      // call make sure that grid and filter both have their own colours again.
      during = grid->color();
      pad.Key(c.key)->click();
      if (pad.modalResult() == 0) pad.setModalResult(pad.Key(c.key)->GetModalResult());
    });
    EXPECT_EQ(AlphaKeysExecuteDB(false, 0, grid, filter, nullptr, "", text, nullptr, false, "Cauta", nullptr),
              c.result)
        << c.key;
    EXPECT_EQ(during, TColor(0x80C27C));
    EXPECT_EQ(grid->color(), TColor(0xFFFFFF));
    EXPECT_EQ(filter->color(), TColor(0xEEEEEE));
  }
}

}  // namespace

namespace {

// Keys given a kind in the pad's description show the kind's picture instead of their caption, and the third row's
// "\" stays clear of Enter, which reaches down beside it as one L-shaped key.
TEST(Pads, KindKeysShowTheirPicturesAndNoKeyCoversAnother) {
  LookUnitStart();  // the picture library, as the program's start-up makes it
  std::string text;
  RunPad(false, text, {"KEnter"}, "pad_keyboard_pictures.png", [](TFrmAlphaKeys& pad) {
    for (const char* k : {"KDel", "KBack", "KEsc", "KEnter", "KUp", "KDown", "KLeft", "KRight", "KPgUp", "KPgDn"}) {
      EXPECT_NE(pad.Key(k)->Kind(), mkCustom) << k;
      EXPECT_FALSE(pad.Key(k)->CaptionVisible()) << k;
    }
    // The counterpart: a plain letter key still shows its caption, so the checks above are not met
    // by a pad that hides them all.
    EXPECT_TRUE(pad.Key("Kq")->CaptionVisible());
    auto bmp = ui::test::renderToBitmap(pad);
    TKalvGlassButton* slash = pad.Key("KBSlash");
    TKalvGlassButton* enter = pad.Key("KEnter");
    // Both positions are taken on the screen and the pad's origin is subtracted, which gives
    // coordinates in the pad's bitmap whatever panels lie between.
    const pf::rtl::Point s = slash->clientToScreen({0, 0}), f = pad.clientToScreen({0, 0});
    const pf::rtl::Point e = enter->clientToScreen({0, 0});
    // Just past the right edge of "\": for a key at 100 that is 40 wide this is column 141, inside
    // the gap, and half-way down the key.
    const int gapX = s.x - f.x + slash->width() + 1, midY = s.y - f.y + slash->height() / 2;
    // Between "\" and the lower part of Enter lies the pad's own grey, as between any two keys.
    EXPECT_EQ(ui::test::pixel(*bmp, gapX, midY), ui::test::pixel(*bmp, s.x - f.x - 1, midY));
    // The second sample lies on the upper part of Enter, so a gap painted in the key's colour
    // would mean that Enter covers it.
    EXPECT_NE(ui::test::pixel(*bmp, gapX, midY), ui::test::pixel(*bmp, e.x - f.x + enter->width() / 2, e.y - f.y + 4));
  });
  RunPad(true, text, {"NEnter"}, "pad_numeric_pictures.png", [](TFrmAlphaKeys& pad) {
    for (const char* k : {"NDel", "NEsc", "NEnter"}) EXPECT_FALSE(pad.Key(k)->CaptionVisible()) << k;
  });
}

}  // namespace
