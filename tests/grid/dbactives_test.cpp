// The data-aware edit, memo, combo, radio group and check box over a memory table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <iterator>
#include <memory>
#include <string>
#include <cstdlib>
#include <vector>

#include "decimal_point_settings.h"
#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "grid/KalvAlphaKeys.h"
#include "grid/KalvAlphaKeysForm.h"
#include "grid/KalvDBActives.h"
#include "grid/SelCol.h"
#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/dbctrls.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"
#include "answering_message_host.h"
#include "number_entry_cases.h"
#include "pad_keys.h"
#include "test_output.h"
#include "program_message_host.h"

using namespace kvz;
namespace db = pf::db;
namespace ui = pf::ui;

namespace {

struct Controls : ::testing::Test {
  std::unique_ptr<TKalvForm> form;
  db::MemTable table;
  db::DataSource* src = nullptr;
  kvz::testing::AnsweringMessageHost host;

  void SetUp() override {
    CreateTextModules();
    SetKalvMessageHost(&host);
    form.reset(new TKalvForm(nullptr));
    form->setName("FrmEdit");
    form->setBounds(0, 0, 420, 300);
    table.fieldDefs().add("NAME", db::ftString, 20);
    auto& amount = table.fieldDefs().add("AMOUNT", db::ftFMTBcd, 2);
    amount.precision = 12;
    table.fieldDefs().add("PRICE", db::ftFloat);
    table.fieldDefs().add("DAY", db::ftDate);
    table.fieldDefs().add("FLAG", db::ftString, 5);
    table.fieldDefs().add("KIND", db::ftInteger);
    table.fieldDefs().add("OK", db::ftBoolean);
    table.fieldDefs().add("CUR", db::ftCurrency);
    auto& bcd = table.fieldDefs().add("BCDV", db::ftBCD, 4);
    bcd.precision = 18;
    auto& num = table.fieldDefs().add("NUM", db::ftFMTBcd, 4);
    num.precision = 18;
    table.fieldDefs().add("INT", db::ftInteger);
    table.fieldDefs().add("BIG", db::ftLargeint);
    // Codes in a text column, as the server's varchar and its unbounded text arrive.
    table.fieldDefs().add("CODE", db::ftWideString, 10);
    table.fieldDefs().add("NOTE", db::ftWideMemo);
    table.createDataSet();
    table.fieldByName("DAY").setEditMask("!99.99.9999;1; ");
    table.appendRecord({"alpha", pf::rtl::Decimal::fromString("5"), 1.5, pf::rtl::Value(), "Y", 2, true, 7.0,
                        pf::rtl::Decimal::fromString("7"), pf::rtl::Decimal::fromString("7"), 7, std::int64_t(7)});
    table.first();
    // A data source owned by the form, as on a designed form (editing through the link needs the owner).
    src = new db::DataSource(form.get());
    src->setDataSet(&table);
    form->show();
    ui::test::pump();
  }
  void TearDown() override {
    form.reset();
    ui::test::pump();
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    g_DesignMode = false;
    g_WorkMonth = 0;
    g_WorkYear = 0;
  }
  template <class C>
  C* make(const std::string& field, int top = 10) {
    auto* c = new C(form.get());
    c->setParent(form.get());
    c->setBounds(10, top, 200, 21);
    c->setDataSource(src);
    c->setDataField(field);
    return c;
  }
  template <class C>
  C* makeChoice(const std::string& field, int top = 10) {
    auto* c = new C(form.get());
    c->setParent(form.get());
    c->setBounds(10, top, 200, 60);
    c->SetDataSource(src);
    c->SetDataField(field);
    return c;
  }
  db::Field& F(const char* n) { return table.fieldByName(n); }
  // A data-aware radio group over FLAG whose buttons stand for "Y" and "N".
  TKalvDBActiveRadioGroup* radioYesNo() {
    auto* r = makeChoice<TKalvDBActiveRadioGroup>("FLAG");
    pf::rtl::StringList items;
    items.add("Y");
    items.add("N");
    r->SetItems(items);
    return r;
  }

  // How the user leaves an edit: Tab to the next control, a click on another one, or (staying in it) a click on a
  // toolbar button that posts the record or Enter.
  enum class Leave { Tab, Click, Post, Enter };
  void LeaveBy(ui::WinControl& from, Leave how) {
    if (!away) {
      away = new TKalvDBActiveEdit(form.get());
      away->setParent(form.get());
      away->setBounds(10, 260, 200, 21);
      save = new TKalvNiceSpeedButton(form.get());
      save->setParent(form.get());
      save->setBounds(250, 260, 28, 28);
      save->onClick = [this](pf::rtl::Component*) {
        if (table.state() != db::dsBrowse) table.post();
      };
    }
    if (how == Leave::Tab)
      ui::test::key(from, ui::VK_TAB);
    else if (how == Leave::Click)
      ui::test::click(*away, ui::test::centre(*away));
    else if (how == Leave::Post)
      ui::test::click(*save, ui::test::centre(*save));
    else
      ui::test::key(from, ui::VK_RETURN);
    ui::test::pump(2);
  }
  // Clears the edit by its keys and pastes the text with Ctrl+V.
  void Paste(ui::WinControl& e, const std::string& text) {
    ui::clipboard().setAsText(text);
    ui::test::key(e, ui::VK_END);
    ui::test::key(e, ui::VK_HOME, ui::ssShift);
    ui::test::key(e, ui::VK_DELETE);
    ui::test::pump(1);
    ui::test::key(e, 'V', ui::ssCtrl);
    ui::test::pump(2);
  }
  // Types the text key by key with the loop run between them.
  void Type(ui::WinControl& e, const std::string& text) {
    for (char ch : text) {
      ui::test::typeText(e, std::string(1, ch));
      ui::test::pump(1);
    }
  }
  // Opens a combo's list with a click on its button and clicks the item Index in it.
  void ChooseByClick(ui::DBComboBox& c, int index) {
    ui::test::click(c, c.buttonRect().center());
    ui::test::pump(2);
    ASSERT_TRUE(c.droppedDown());
    ASSERT_TRUE(ui::test::clickOpenListItem(index));
  }
  TKalvDBActiveEdit* away = nullptr;
  TKalvNiceSpeedButton* save = nullptr;
};

// The controls a number is typed or pasted into: the framework's edit and combo, and the platform's combo.
enum class EntryKind { Edit, Combo, PlatformCombo };
const char* EntryName(EntryKind k) { return k == EntryKind::Edit ? "edit" : k == EntryKind::Combo ? "combo" : "platform combo"; }

}  // namespace

// ---- edit ---------------------------------------------------------------------------------------------------------

TEST_F(Controls, ExpressionInADecimalFieldIsStoredAsItsValue) {
  auto* e = make<TKalvDBActiveEdit>("AMOUNT");
  e->setFocus();
  e->selectAll();
  Type(*e, "10*3");
  LeaveBy(*e, Leave::Tab);
  EXPECT_EQ(F("AMOUNT").asString(), "30");
}

TEST_F(Controls, APointTypedInADecimalFieldIsItsDecimalComma) {
  auto* e = make<TKalvDBActiveEdit>("AMOUNT");
  e->setFocus();
  e->selectAll();
  Type(*e, "20.5");
  EXPECT_EQ(e->text(), "20,5");
  LeaveBy(*e, Leave::Click);
  EXPECT_EQ(F("AMOUNT").asString(), "20,5");
}

// A number pasted or typed into an edit or an editable combo of each number kind, integers and bigints included, is
// stored exactly as the number reader reads it, under both settings, whether the user leaves by Tab, by a click or
// posts from a toolbar button, or presses Enter in a combo: the key filter passes every character the reader reads,
// and a combo's text waits for the store as the edit's does, so every control stores what the grid stores. A text that does not read, or a
// fraction in an integer field, is refused with one message naming it, the field keeps its value and the control
// keeps the focus; the framework's controls show the stored value again, the platform's combo keeps the refused
// text selected for correction.
TEST_F(Controls, NumbersArriveInEveryNumberKindAsEntered) {
  for (const bool point : {false, true}) {
    std::optional<kvz::testing::DecimalPointSettings> settings;
    if (point) settings.emplace();
    const auto& cases = point ? std::vector<numbercases::Case>(std::begin(numbercases::kPointCases),
                                                                std::end(numbercases::kPointCases))
                              : std::vector<numbercases::Case>(std::begin(numbercases::kCases),
                                                                std::end(numbercases::kCases));
    for (EntryKind kind : {EntryKind::Edit, EntryKind::Combo, EntryKind::PlatformCombo}) {
      for (Leave how : {Leave::Tab, Leave::Click, Leave::Post, Leave::Enter}) {
        // Enter in the edit shows an expression's value; it stores when the edit is left.
        if (how == Leave::Enter && kind == EntryKind::Edit) continue;
        for (const numbercases::Case& c : cases) {
          // The platform's combo knows no expressions: its key filter drops the "*" the framework's controls take.
          if (kind == EntryKind::PlatformCombo && !c.paste && std::string(c.input).find('*') != std::string::npos)
            continue;
          SCOPED_TRACE(std::string(point ? "decimal point: " : "") + EntryName(kind) + " " + c.field + " " +
                       c.input + (c.paste ? " pasted" : " typed") +
                       (how == Leave::Tab     ? " Tab"
                        : how == Leave::Click ? " click"
                        : how == Leave::Post  ? " post"
                                              : " Enter"));
          ui::WinControl* e = kind == EntryKind::Edit    ? static_cast<ui::WinControl*>(make<TKalvDBActiveEdit>(c.field))
                              : kind == EntryKind::Combo ? make<TKalvDBActiveCombo>(c.field)
                                                     : make<ui::DBComboBox>(c.field);
          ui::test::click(*e, {6, 8});
          ui::test::pump(1);
          ASSERT_EQ(form->activeControl(), e);
          const std::string before = F(c.field).asString();
          host.shown.clear();
          if (c.paste) {
            Paste(*e, c.input);
          } else {
            ui::test::key(*e, ui::VK_END);
            ui::test::key(*e, ui::VK_HOME, ui::ssShift);
            Type(*e, c.input);
          }
          LeaveBy(*e, how);
          if (c.stored) {
            EXPECT_TRUE(host.shown.empty()) << host.shown.front();
            EXPECT_EQ(F(c.field).asString(), c.stored);
          } else {
            ASSERT_EQ(host.shown.size(), 1u) << ::testing::PrintToString(host.shown);
            EXPECT_NE(host.shown[0].find(c.input), std::string::npos) << host.shown[0];
            EXPECT_EQ(F(c.field).asString(), before);
            EXPECT_EQ(form->activeControl(), e);
            EXPECT_EQ(e->text(), kind == EntryKind::PlatformCombo ? std::string(c.input) : before);
          }
          table.cancel();
          delete e;
          ui::test::pump(1);
        }
      }
    }
  }
}

// A choice from an editable combo's list is the value itself: chosen by Down or by a click in the open list, the
// field holds it at once, while the combo still has the focus, in the framework's combo and the platform's alike.
TEST_F(Controls, AChoiceFromAComboListIsStoredAtOnce) {
  for (EntryKind kind : {EntryKind::Combo, EntryKind::PlatformCombo}) {
    for (const bool byClick : {false, true}) {
      SCOPED_TRACE(std::string(EntryName(kind)) + (byClick ? " click" : " Down"));
      ui::DBComboBox* c = kind == EntryKind::Combo ? static_cast<ui::DBComboBox*>(make<TKalvDBActiveCombo>("NUM"))
                                               : make<ui::DBComboBox>("NUM");
      c->items().add("3");
      c->items().add("12,5");
      ui::test::click(*c, {6, 8});
      ui::test::pump(1);
      if (byClick) {
        ChooseByClick(*c, 1);
      } else {
        ui::test::key(*c, ui::VK_DOWN);
        ui::test::pump(1);
        EXPECT_EQ(F("NUM").asString(), "3");
        ui::test::key(*c, ui::VK_DOWN);
      }
      ui::test::pump(2);
      EXPECT_EQ(c->comboText(), "12,5");
      EXPECT_EQ(F("NUM").asString(), "12,5");
      EXPECT_EQ(form->activeControl(), c);
      EXPECT_TRUE(host.shown.empty()) << host.shown.front();
      table.cancel();
      delete c;
      ui::test::pump(1);
    }
  }
}

// Enter (or "=") shows what will be stored: a plain number exactly as read, an expression's value.
TEST_F(Controls, EnterShowsAPlainNumberExactlyAndStoresIt) {
  auto* e = make<TKalvDBActiveEdit>("NUM");
  e->setFocus();
  Paste(*e, "-1234567890123.4567");
  ui::test::key(*e, ui::VK_RETURN);
  EXPECT_EQ(e->text(), "-1234567890123,4567");
  LeaveBy(*e, Leave::Tab);
  EXPECT_EQ(F("NUM").asBCD(), pf::rtl::Decimal::fromString("-1234567890123.4567"));
  e->setFocus();
  e->selectAll();
  Type(*e, "-12.5=");
  EXPECT_EQ(e->text(), "-12,5");
  LeaveBy(*e, Leave::Click);
  EXPECT_EQ(F("NUM").asString(), "-12,5");
}

// In touch mode a touch on the edit opens the numeric pad over the selected value; what the user types there
// replaces it, though each pad key took the focus from the pad's typing area. The pad shown again (it is kept)
// starts in its typing area, not on the key touched last.
TEST_F(Controls, ThePadTypesOverTheSelectedValue) {
  auto* e = make<TKalvDBActiveEdit>("AMOUNT");
  table.edit();
  F("AMOUNT").setAsString("2,74");
  g_TouchMode = true;
  struct Round {
    const char* shown;
    const char* keys[2];
    const char* stored;
  } rounds[] = {{"2,74", {"N4", "N2"}, "42"}, {"42", {"N1", "N7"}, "17"}};
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.stored);
    std::string shown;
    ui::test::onNextModal([&](ui::Form& form) {
      auto& pad = dynamic_cast<TFrmAlphaKeys&>(form);
      ui::test::pump(5);
      if (auto* typing = dynamic_cast<ui::Edit*>(form.activeControl())) shown = typing->selText();
      for (const char* key : r.keys) PressPadKey(pad, key);
      PressPadKey(pad, "NEnter");
    });
    ui::test::click(*e, ui::test::centre(*e));
    ui::test::pump(2);
    EXPECT_EQ(shown, r.shown);
    EXPECT_EQ(F("AMOUNT").asString(), r.stored);
  }
  g_TouchMode = false;
  ui::test::clearModalScripts();
  table.cancel();
}

TEST_F(Controls, EnterInAFloatFieldEvaluatesAtOnceRoundedToTheExpressionDecimals) {
  auto* e = make<TKalvDBActiveEdit>("PRICE");
  e->setFocus();
  e->selectAll();
  ui::test::typeText(*e, "7/3");
  EXPECT_EQ(e->text(), "7/3");
  ui::test::key(*e, ui::VK_RETURN);
  EXPECT_EQ(e->text(), "2" + std::string(1, pf::rtl::formatSettings().decimalSeparator) + "33");
}

TEST_F(Controls, FirstKeyInAnEmptyDateFillsTheWorkingMonthAndYear) {
  g_WorkMonth = 3;
  g_WorkYear = 2024;
  auto* e = make<TKalvDBActiveEdit>("DAY");
  e->DefaultMonthYear = true;
  e->setFocus();
  EXPECT_EQ(e->editText(), "  .  .    ");
  e->setSelStart(0);
  ui::test::typeText(*e, "1");
  EXPECT_EQ(e->editText(), "1 .03.2024");
  ui::test::typeText(*e, "5");
  LeaveBy(*e, Leave::Tab);
  EXPECT_EQ(pf::rtl::formatDateTime("dd.mm.yyyy", F("DAY").asDateTime()), "15.03.2024");
}

TEST_F(Controls, ReadOnlyMonthAndYearTakeKeysOnlyInTheDay) {
  table.edit();
  F("DAY").setAsDateTime(pf::rtl::encodeDate(2024, 3, 15));
  auto* e = make<TKalvDBActiveEdit>("DAY");
  e->MonthYearReadOnly = true;
  e->setFocus();
  e->setSelStart(3);
  ui::test::typeText(*e, "9");
  EXPECT_EQ(e->editText(), "15.03.2024");
  e->setSelStart(4);
  ui::test::key(*e, ui::VK_DELETE);
  EXPECT_EQ(e->editText(), "15.03.2024");
  e->setSelStart(0);
  ui::test::key(*e, ui::VK_DELETE);
  EXPECT_TRUE(F("DAY").isNull());
}

TEST_F(Controls, LeavingAnEmptyDecimalOnInsertStoresNull) {
  auto* e = make<TKalvDBActiveEdit>("AMOUNT");
  auto* other = make<TKalvDBActiveEdit>("NAME", 40);
  table.append();
  e->setFocus();
  other->setFocus();
  EXPECT_TRUE(F("AMOUNT").isNull());
}

TEST_F(Controls, RefusedDateStopsTheSaveWithAMessage) {
  auto* e = make<TKalvDBActiveEdit>("DAY");
  std::string errorText;
  e->OnErrorUpdateData = [&](pf::rtl::Component*, std::string& t) { errorText = t; };
  e->setFocus();
  e->setSelStart(0);
  ui::test::typeText(*e, "45132024");
  EXPECT_THROW(table.post(), pf::rtl::EAbort);
  EXPECT_EQ(table.state(), db::dsEdit);
  EXPECT_EQ(host.shown, std::vector<std::string>{"Data este eronata !!"});
  EXPECT_EQ(errorText, "45.13.2024");
  EXPECT_EQ(e->editText(), "  .  .    ");
  EXPECT_TRUE(F("DAY").isNull());
}

TEST_F(Controls, RefusedNumberShowsTheFailuresOwnText) {
  auto* e = make<TKalvDBActiveEdit>("AMOUNT");
  e->setFocus();
  e->selectAll();
  ui::test::typeText(*e, "12345678901234");
  LeaveBy(*e, Leave::Tab);
  EXPECT_EQ(host.shown, std::vector<std::string>{"Valoarea depaseste precizia coloanei"});
  EXPECT_EQ(F("AMOUNT").asString(), "5");
  EXPECT_EQ(e->text(), "5");
}

TEST_F(Controls, BareEmptyDateIsStoredAsNullWithoutAMessage) {
  table.edit();
  F("DAY").setAsDateTime(pf::rtl::encodeDate(2024, 1, 2));
  auto* e = make<TKalvDBActiveEdit>("DAY");
  e->setFocus();
  e->setEditText("  .  .    ");
  e->dataLink().modify();
  LeaveBy(*e, Leave::Tab);
  EXPECT_TRUE(host.shown.empty());
  EXPECT_TRUE(F("DAY").isNull());
}

TEST_F(Controls, FirstLetterOverASelectedTextIsUpperCase) {
  auto* e = make<TKalvDBActiveEdit>("NAME");
  e->setFocus();
  e->selectAll();
  ui::test::typeText(*e, "ab");
  EXPECT_EQ(e->text(), "Ab");
  e->SkipCapitalFirst = true;
  e->selectAll();
  ui::test::typeText(*e, "ab");
  EXPECT_EQ(e->text(), "ab");
}

TEST_F(Controls, RecorderLinesOfDatesAndPasswords) {
  pf::rtl::StringList lines;
  g_RecorderLines = &lines;
  g_Recording = true;
  form->Activated = true;
  g_RecorderUser = "tester";
  table.edit();
  F("DAY").setAsDateTime(pf::rtl::encodeDate(2024, 3, 15));
  auto* day = make<TKalvDBActiveEdit>("DAY");
  day->setName("eDay");
  day->AddWiz(true);
  auto* pass = make<TKalvDBActiveEdit>("NAME", 40);
  pass->setName("ePass");
  pass->setPasswordChar('*');
  pass->AddWiz(false);
  g_Recording = false;
  g_RecorderLines = nullptr;
  ASSERT_EQ(lines.count(), 3) << lines.text();
  EXPECT_NE(lines[0].find("eDay', '15032024', '"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("eDay', '[Enter]', '"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find(std::string("ePass', '") + RecorderPasswordMask + "', '"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[2].find("alpha"), std::string::npos);
}

TEST_F(Controls, DesignModeChangesNothingInTheData) {
  auto* e = make<TKalvDBActiveEdit>("NAME");
  g_DesignMode = true;
  e->setFocus();
  ui::test::typeText(*e, "zz");
  EXPECT_EQ(table.state(), db::dsBrowse);
  EXPECT_EQ(F("NAME").asString(), "alpha");
}

// ---- combo --------------------------------------------------------------------------------------------------------

// A memo's notice file is named to the second: two notices sent in one second are two files, the second taking the
// next free name, and neither text lost.
TEST_F(Controls, TwoMemoNoticesInOneSecondAreTwoFiles) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kvz-notices-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  g_NoticeFolder = pattern + "/";
  auto* m = make<TKalvDBActiveMemo>("NOTE", 40);
  m->setHeight(60);
  for (const char* text : {"prima nota", "a doua nota"}) {
    table.edit();
    F("NOTE").setAsString(text);
    ui::test::pump();
    ui::test::dblClick(*m, {5, 5});
    ui::test::pump();
  }
  table.cancel();
  std::vector<std::string> texts;
  for (const auto& e : std::filesystem::directory_iterator(pattern)) {
    std::ifstream in(e.path(), std::ios::binary);
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"a doua nota\r\n", "prima nota\r\n"}));
  g_NoticeFolder.clear();
  std::filesystem::remove_all(pattern);
}

// A plain boolean list whose first line is blank ("", "Nu", "Da"): the blank line stands for no value and holds no
// place, so "Nu" is false and "Da" true. Each line chosen by the keys stores its value, and the value shows its line.
TEST_F(Controls, BooleanListWithABlankFirstLineChoosesNoValueFalseAndTrue) {
  auto* c = make<TKalvDBActiveCombo>("OK");
  c->setStyle(ui::csDropDownList);
  for (const char* line : {"", "Nu", "Da"}) c->items().add(line);
  c->SetTranslateValue(true);
  EXPECT_EQ(c->comboText(), "Da");
  c->setFocus();
  struct Step {
    int key;
    const char* shown;
    const char* held;  // the field's value as text, "(null)" for none
  } steps[] = {
      {ui::VK_UP, "Nu", "false"}, {ui::VK_UP, "", "(null)"}, {ui::VK_DOWN, "Nu", "false"}, {ui::VK_DOWN, "Da", "true"},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(std::string("to '") + st.shown + "'");
    ui::test::key(*c, st.key);
    ui::test::pump();
    EXPECT_EQ(c->comboText(), st.shown);
    EXPECT_EQ(F("OK").isNull() ? std::string("(null)") : F("OK").asBoolean() ? "true" : "false", st.held);
  }
  // The values as stored show their own lines.
  for (const Step& st : steps) {
    if (table.state() != db::dsBrowse) table.cancel();
    table.edit();
    if (std::string(st.held) == "(null)") F("OK").clear();
    else F("OK").setAsBoolean(std::string(st.held) == "true");
    ui::test::pump();
    EXPECT_EQ(pf::rtl::trim(c->comboText()), st.shown) << st.held;
  }
  table.cancel();
}

TEST_F(Controls, ComboShowsCodedItemsByTextAndStoresTheCodeAtOnce) {
  auto* c = make<TKalvDBActiveCombo>("KIND");
  c->setStyle(ui::csDropDownList);
  c->items().add("1==Da");
  c->items().add("2==Nu");
  c->SetTranslateValue(true);
  EXPECT_EQ(c->items().text(), "Da\r\nNu\r\n");
  EXPECT_EQ(c->OrigItems().text(), "1==Da\r\n2==Nu\r\n");
  EXPECT_EQ(c->comboText(), "Nu");
  c->setFocus();
  ui::test::key(*c, ui::VK_UP);
  EXPECT_EQ(c->comboText(), "Da");
  EXPECT_EQ(F("KIND").asInteger(), 1);
  c->SetTranslateValue(false);
  EXPECT_EQ(c->items().text(), "1==Da\r\n2==Nu\r\n");
  table.cancel();
  delete c;
  ui::test::pump(1);

  // An editable combo of coded lines over every kind a code column comes as (a text column shorter than the longest
  // label, a wide string, a wide memo, integers of two widths, a decimal) holding 2 ("Verde"): a line chosen by
  // Alt+Down, Down and Enter or by a click in the list, or its label typed or pasted whole (labels whose letters no
  // number takes), stores its code at once or when left; a text no line shows ("Mov", or "3", a code) is named once,
  // the field keeps 2 and the combo shows "Verde" again.
  enum class Way { Keys, Click, Typed, Pasted, Unknown, Code };
  for (const char* field : {"FLAG", "CODE", "NOTE", "KIND", "BIG", "NUM"})
    for (Way way : {Way::Keys, Way::Click, Way::Typed, Way::Pasted, Way::Unknown, Way::Code}) {
      SCOPED_TRACE(std::string(field) + " way " + std::to_string(int(way)));
      table.edit();
      F(field).setAsString("2");
      table.post();
      host.shown.clear();
      auto* k = make<TKalvDBActiveCombo>(field);
      k->setStyle(ui::csDropDown);
      for (const char* line : {"1==Rosu", "2==Verde", "3==Albastru"}) k->items().add(line);
      k->SetTranslateValue(true);
      ui::test::pump(1);
      ASSERT_EQ(k->comboText(), "Verde");
      ui::test::click(*k, {6, 8});
      ui::test::pump(1);
      ASSERT_EQ(form->activeControl(), k);
      const bool refused = way == Way::Unknown || way == Way::Code;
      const std::string typed = way == Way::Unknown ? "Mov" : way == Way::Code ? "3" : "Albastru";
      if (way == Way::Keys) {
        ui::test::key(*k, ui::VK_DOWN, ui::ssAlt);
        ui::test::pump(2);
        ASSERT_TRUE(k->droppedDown());
        ui::test::key(*k, ui::VK_DOWN);
        ui::test::pump(1);
        ui::test::key(*k, ui::VK_RETURN);
      } else if (way == Way::Click) {
        ChooseByClick(*k, 2);
      } else if (way == Way::Pasted) {
        Paste(*k, typed);
        ASSERT_EQ(k->text(), typed);
        LeaveBy(*k, Leave::Click);
      } else {
        ui::test::key(*k, ui::VK_END);
        ui::test::key(*k, ui::VK_HOME, ui::ssShift);
        Type(*k, typed);
        ASSERT_EQ(k->text(), typed);
        LeaveBy(*k, Leave::Tab);
      }
      ui::test::pump(2);
      EXPECT_EQ(F(field).asString(), refused ? "2" : "3");
      EXPECT_EQ(k->comboText(), refused ? "Verde" : "Albastru");
      if (refused) {
        ASSERT_EQ(host.shown.size(), 1u) << ::testing::PrintToString(host.shown);
        EXPECT_NE(host.shown[0].find("'" + typed + "'"), std::string::npos) << host.shown[0];
        EXPECT_EQ(form->activeControl(), k);
      } else {
        EXPECT_TRUE(host.shown.empty()) << host.shown.front();
      }
      if (table.state() != db::dsBrowse) table.cancel();
      delete k;
      ui::test::pump(1);
    }
}

TEST_F(Controls, ItemsAddedWhileTranslatingExtendTheFullLines) {
  auto* c = make<TKalvDBActiveCombo>("KIND");
  c->SetTranslateValue(true);
  c->items().add("3==Poate");
  EXPECT_EQ(c->items()[0], "Poate");
  EXPECT_EQ(c->OrigItems()[0], "3==Poate");
}

// ---- radio group --------------------------------------------------------------------------------------------------

TEST_F(Controls, RadioGroupFollowsTheFieldByValuesOrItemTexts) {
  auto* r = makeChoice<TKalvDBActiveRadioGroup>("FLAG");
  pf::rtl::StringList items;
  items.add("Y");
  items.add("N");
  r->SetItems(items);
  EXPECT_EQ(r->ItemIndex(), 0);
  table.edit();
  F("FLAG").setAsString("X");
  EXPECT_EQ(r->ItemIndex(), -1);
  EXPECT_EQ(r->Value(), "X");
  EXPECT_EQ(r->RadioByIndex(2), nullptr);
  EXPECT_EQ(r->RadioByIndex(1), r->Buttons()[1]);
  EXPECT_EQ(r->RadioByValue(2), nullptr);
  pf::rtl::StringList values;
  values.add("7");
  values.add("2");
  r->SetValues(values);
  EXPECT_EQ(r->RadioByValue(2), r->Buttons()[1]);
}

TEST_F(Controls, RadioGroupClickStoresTheButtonValueAtOnce) {
  auto* r = radioYesNo();
  ui::test::click(*r->Buttons()[1], ui::test::centre(*r->Buttons()[1]));
  EXPECT_EQ(F("FLAG").asString(), "N");
  EXPECT_EQ(table.state(), db::dsEdit);
}

// A choice the field's check refuses, made by a click or by the arrow keys, shows on the buttons until Esc, typed to
// the focused button, puts back the choice the field holds.
TEST_F(Controls, RadioGroupEscPutsBackTheChoiceTheFieldHolds) {
  struct Case {
    const char* name;
    bool byKeys;
  } cases[] = {{"chosen by a click", false}, {"chosen by the arrow keys", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* r = radioYesNo();
    ASSERT_EQ(r->ItemIndex(), 0);
    F("FLAG").onValidate = [](db::Field* f) {
      if (f->asString() == "N") throw pf::rtl::Exception("N nu este permis");
    };
    host.shown.clear();
    if (c.byKeys) {
      ui::test::click(*r->Buttons()[0], ui::test::centre(*r->Buttons()[0]));
      ui::test::key(*r->Buttons()[0], ui::VK_DOWN);
      ui::test::keyUp(*r->Buttons()[1], ui::VK_DOWN);
    } else {
      ui::test::click(*r->Buttons()[1], ui::test::centre(*r->Buttons()[1]));
    }
    ui::test::pump();
    EXPECT_EQ(r->ItemIndex(), 1);
    EXPECT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(F("FLAG").asString(), "Y");
    ASSERT_TRUE(r->Buttons()[1]->focused());
    ui::test::key(*r->Buttons()[1], ui::VK_ESCAPE);
    ui::test::keyUp(*r->Buttons()[1], ui::VK_ESCAPE);
    ui::test::pump();
    EXPECT_EQ(r->ItemIndex(), 0);
    EXPECT_TRUE(r->Buttons()[0]->Checked());
    EXPECT_FALSE(r->Buttons()[1]->Checked());
    EXPECT_EQ(F("FLAG").asString(), "Y");
    F("FLAG").onValidate = nullptr;
    if (table.state() != db::dsBrowse) table.cancel();
    delete r;
    ui::test::pump();
  }
}

// Every kind of framework radio set, driven by kernel keys to the focused button: Tab and Shift+Tab enter at the
// chosen button (at the first while none is chosen), the arrows move to the neighbour and choose it as a click does
// (a data-aware group stores it at once), and a refusal of the group's veto keeps both the choice and the focus.
TEST_F(Controls, RadioSetsMoveTheChoiceByArrowsAndTabEntersAtTheChosenButton) {
  struct Kind {
    const char* name;
    int chosen;        // the button chosen before the keys, -1 none
    bool allowed;      // the veto lets the user choose
    bool dataAware;
  } kinds[] = {
      {"group Mic/Mediu/Mare", 0, true, false},
      {"group whose OnModify refuses", 0, false, false},
      {"data-aware group on a writable field, none chosen", -1, true, true},
      {"data-aware group on a read-only field", 1, false, true},
      {"stand-alone buttons of a panel (as the theme radios)", 2, true, false},
      {"stand-alone buttons, none checked", -1, true, false},
  };
  const char* const captions[] = {"Mic", "Mediu", "Mare"};
  const char* const values[] = {"S", "M", "L"};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    auto* host = new TKalvForm(nullptr);
    std::unique_ptr<TKalvForm> keep(host);
    host->setBounds(0, 0, 360, 200);
    auto* before = new ui::Edit(host);
    before->setParent(host);
    before->setBounds(10, 10, 100, 21);
    std::vector<TKalvRadioButton*> buttons;
    TKalvCustomRadioGroup* group = nullptr;
    int clicks = 0;
    if (k.dataAware) {
      table.edit();
      F("FLAG").setAsString(k.chosen >= 0 ? values[k.chosen] : "X");
      table.post();
      F("FLAG").setReadOnly(!k.allowed);
      auto* source = new db::DataSource(host);
      source->setDataSet(&table);
      auto* r = new TKalvDBActiveRadioGroup(host);
      r->setParent(host);
      r->setBounds(10, 40, 200, 60);
      r->SetDataSource(source);
      r->SetDataField("FLAG");
      pf::rtl::StringList items, vals;
      for (int i = 0; i < 3; ++i) items.add(captions[i]), vals.add(values[i]);
      r->SetItems(items);
      r->SetValues(vals);
      group = r;
    } else if (std::string(k.name).starts_with("group")) {
      auto* g = new TKalvRadioGroup(host);
      g->setParent(host);
      g->setBounds(10, 40, 200, 60);
      pf::rtl::StringList items;
      for (const char* c : captions) items.add(c);
      g->SetItems(items);
      g->SetItemIndex(k.chosen);
      if (!k.allowed) g->OnModify = [](pf::rtl::Component*, bool& allow) { allow = false; };
      group = g;
    } else {
      auto* panel = new ui::Panel(host);
      panel->setParent(host);
      panel->setBounds(10, 40, 200, 28);
      for (int i = 0; i < 3; ++i) {
        auto* b = new TKalvRadioButton(host);
        b->setParent(panel);
        b->setCaption(captions[i]);
        b->setBounds(4 + 60 * i, 5, 56, 17);
        b->onClick = [&clicks](pf::rtl::Component*) { ++clicks; };
        buttons.push_back(b);
      }
      if (k.chosen >= 0) buttons[size_t(k.chosen)]->SetChecked(true);
    }
    if (group) {
      for (TKalvGroupButton* b : group->Buttons()) buttons.push_back(b);
      group->onClick = [&clicks](pf::rtl::Component*) { ++clicks; };
    }
    ASSERT_EQ(buttons.size(), 3u);
    auto* after = new ui::Edit(host);
    after->setParent(host);
    after->setBounds(10, 120, 100, 21);
    host->show();
    ui::test::pump();
    auto chosen = [&] {
      for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->Checked()) return int(i);
      return -1;
    };
    auto focusedAt = [&] {
      for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->focused()) return int(i);
      return -1;
    };
    auto press = [&](int vk, ui::ShiftState shift = 0) {
      ui::WinControl* focus = ui::screen().activeControl();
      ASSERT_NE(focus, nullptr);
      ui::test::key(*focus, vk, shift);
      // The key comes up where the focus went.
      if (auto* now = ui::screen().activeControl()) ui::test::keyUp(*now, vk, shift);
      ui::test::pump();
    };
    ASSERT_EQ(chosen(), k.chosen);
    const int entry = std::max(k.chosen, 0);
    before->setFocus();
    press(ui::VK_TAB);
    EXPECT_EQ(focusedAt(), entry) << "Tab";
    EXPECT_EQ(chosen(), k.chosen) << "entering chooses nothing";
    // Down, Right: the next; Up, Left: the previous; from the first, the previous is the last.
    struct Step {
      int vk;
      int delta;
    } steps[] = {{ui::VK_DOWN, 1}, {ui::VK_RIGHT, 1}, {ui::VK_UP, -1}, {ui::VK_LEFT, -1}, {ui::VK_UP, -1}};
    int at = entry, expectedClicks = 0;
    // A refused data-aware group shows its "cannot edit" hint, a window of its own that the offscreen platform
    // activates: the key goes to the button the user is on.
    const bool hintShown = k.dataAware && !k.allowed;
    for (const Step& st : steps) {
      if (hintShown && !buttons[size_t(at)]->focused()) buttons[size_t(at)]->setFocus();
      press(st.vk);
      if (k.allowed) {
        at = (at + st.delta + 3) % 3;
        ++expectedClicks;
      }
      if (!hintShown) {
        EXPECT_EQ(focusedAt(), at) << "key " << st.vk;
      }
      EXPECT_EQ(chosen(), k.allowed ? at : k.chosen) << "key " << st.vk;
      if (group) {
        EXPECT_EQ(group->ItemIndex(), k.allowed ? at : k.chosen) << "key " << st.vk;
      }
      if (k.dataAware) {
        EXPECT_EQ(F("FLAG").asString(), k.allowed ? values[at] : values[k.chosen]) << "key " << st.vk;
      }
    }
    EXPECT_EQ(clicks, expectedClicks);
    const int now = k.allowed ? at : k.chosen >= 0 ? k.chosen : entry;
    if (hintShown) buttons[size_t(at)]->setFocus();
    press(ui::VK_TAB);
    EXPECT_TRUE(after->focused()) << "Tab leaves the set";
    press(ui::VK_TAB, ui::ssShift);
    EXPECT_EQ(focusedAt(), now) << "Shift+Tab";
    if (k.dataAware) {
      F("FLAG").setReadOnly(false);
      if (table.state() != db::dsBrowse) table.post();
    }
  }
}

// ---- check box ----------------------------------------------------------------------------------------------------

TEST_F(Controls, CheckBoxValueListsOnAStringField) {
  auto* c = makeChoice<TKalvDBActiveCheckBox>("FLAG");
  c->SetValueChecked("Y; Yes");
  c->SetValueUnchecked("N;No ");
  struct Row {
    const char* value;
    ui::CheckBoxState state;
  } rows[] = {{"yes", ui::cbChecked}, {"n", ui::cbUnchecked}, {"X", ui::cbGrayed}, {nullptr, ui::cbGrayed}};
  table.edit();
  for (const auto& row : rows) {
    if (row.value) F("FLAG").setAsString(row.value);
    else F("FLAG").clear();
    EXPECT_EQ(c->State(), row.state) << (row.value ? row.value : "null");
  }
  F("FLAG").setAsString("N");
  c->Toggle();
  EXPECT_EQ(F("FLAG").asString(), "Y");
}

TEST_F(Controls, CheckBoxOnADecimalFieldWithTheDefaultValues) {
  auto* c = makeChoice<TKalvDBActiveCheckBox>("AMOUNT");
  struct Row {
    const char* value;
    ui::CheckBoxState state;
  } rows[] = {{"1", ui::cbChecked}, {"0", ui::cbUnchecked}, {"5", ui::cbUnchecked}};
  table.edit();
  for (const auto& row : rows) {
    F("AMOUNT").setAsString(row.value);
    EXPECT_EQ(c->State(), row.state) << row.value;
  }
  F("AMOUNT").setAsString("0");
  c->Toggle();
  EXPECT_EQ(F("AMOUNT").asString(), "1");
  c->Toggle();
  EXPECT_EQ(F("AMOUNT").asString(), "0");
}

TEST_F(Controls, CheckBoxOnABooleanIgnoresTheValueLists) {
  auto* c = makeChoice<TKalvDBActiveCheckBox>("OK");
  c->SetValueChecked("N");
  EXPECT_EQ(c->State(), ui::cbChecked);
}

TEST_F(Controls, CheckBoxWhoseStoreFailsShowsTheFieldAndTheError) {
  auto* c = makeChoice<TKalvDBActiveCheckBox>("KIND");
  c->SetValueChecked("Y");
  c->SetValueUnchecked("N");
  table.edit();
  F("KIND").setAsInteger(2);
  EXPECT_EQ(c->State(), ui::cbGrayed);
  c->Toggle();
  EXPECT_EQ(c->State(), ui::cbGrayed);
  EXPECT_EQ(F("KIND").asInteger(), 2);
  ASSERT_EQ(host.shown.size(), 1u);
}

// ---- registration and look ------------------------------------------------------------------------------------------

TEST_F(Controls, EveryControlIsCreatedByItsClassName) {
  for (const char* name : {"TKalvDBActiveEdit", "TKalvDBActiveMemo", "TKalvDBActiveCombo", "TKalvDBActiveRadioGroup",
                           "TKalvDBActiveCheckBox"}) {
    std::unique_ptr<pf::rtl::Component> c(pf::rtl::createByName(name, nullptr));
    ASSERT_TRUE(c) << name;
    EXPECT_EQ(c->className(), name);
  }
}

TEST_F(Controls, FocusedControlHighlightsItsLabel) {
  auto* label = new TKalvActiveLabel(form.get());
  label->setParent(form.get());
  label->setCaption("Nume");
  label->setBounds(10, 100, 80, 16);
  auto* e = make<TKalvDBActiveEdit>("NAME");
  e->SetAssocLabel(label);
  auto* other = make<TKalvDBActiveMemo>("NAME", 40);
  const TColor before = label->font().color();
  e->setFocus();
  EXPECT_NE(label->font().color(), before);
  other->setFocus();
  EXPECT_EQ(label->font().color(), before);
}

TEST_F(Controls, RendersTheControlsWithTheirLabels) {
  form->setColor(0xF4EFEA);
  form->setBounds(0, 0, 420, 300);
  struct Row {
    const char* caption;
    const char* field;
  } rows[] = {{"Nume", "NAME"}, {"Suma", "AMOUNT"}, {"Data", "DAY"}};
  int top = 16;
  TKalvDBActiveEdit* first = nullptr;
  for (const auto& row : rows) {
    auto* label = new TKalvActiveLabel(form.get());
    label->setParent(form.get());
    label->setCaption(row.caption);
    label->setBounds(16, top + 2, 60, 16);
    auto* e = make<TKalvDBActiveEdit>(row.field, top);
    e->setLeft(90);
    e->SetAssocLabel(label);
    if (!first) first = e;
    top += 30;
  }
  auto* combo = make<TKalvDBActiveCombo>("KIND", top);
  combo->setLeft(90);
  combo->setStyle(ui::csDropDownList);
  combo->items().add("1==Da");
  combo->items().add("2==Nu");
  combo->SetTranslateValue(true);
  top += 30;
  auto* memo = make<TKalvDBActiveMemo>("NAME", top);
  memo->setBounds(90, top, 200, 44);
  top += 54;
  auto* radio = makeChoice<TKalvDBActiveRadioGroup>("FLAG", top);
  radio->setBounds(90, top, 140, 50);
  radio->setCaption("Stare");
  pf::rtl::StringList items;
  items.add("Y");
  items.add("N");
  radio->SetItems(items);
  auto* check = makeChoice<TKalvDBActiveCheckBox>("OK", top);
  check->setBounds(250, top + 10, 120, 20);
  check->setCaption("Activ");
  first->setFocus();
  ui::test::pump();
  auto bmp = ui::test::renderToBitmap(*form);
  ASSERT_TRUE(ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/dbactives_controls.png"));
}
