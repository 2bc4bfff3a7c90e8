// Editors: password and character limits, key filters, change events, the memo's lines, edit masks.
#include <pf/rtl/exceptions.h>
#include <pf/ui/clipbrd.h>
#include <pf/ui/masks.h>
#include <pf/ui/richedit.h>
#include <pf/ui/stdctrls.h>
#include <pf/ui/testing.h>

#include <gtest/gtest.h>

using namespace pf::ui;
using pf::rtl::clBlack;
using pf::rtl::clRed;
using pf::rtl::clYellow;

namespace {
struct EditForm : ::testing::Test {
  std::unique_ptr<Form> form{Form::createNew(nullptr)};
  Edit* edit = new Edit(form.get());
  void SetUp() override {
    form->setBounds(0, 0, 300, 200);
    edit->setParent(form.get());
    form->show();
    test::pump();
    edit->setFocus();
  }
  void TearDown() override {
    form.reset();
    test::pump();
  }
};
}  // namespace

TEST_F(EditForm, PasswordEditKeepsTheClearText) {
  edit->setPasswordChar(U'*');
  test::typeText(*edit, "s3cret");
  EXPECT_EQ(edit->text(), "s3cret");
  edit->setText("other");
  EXPECT_EQ(edit->text(), "other");
}

TEST_F(EditForm, MaxLengthCountsCharactersNotBytes) {
  edit->setMaxLength(5);
  test::typeText(*edit, "ăîșțâxy");
  EXPECT_EQ(edit->text(), "ăîșțâ");
  EXPECT_EQ(edit->selStart(), 5);
}

TEST_F(EditForm, PastedTextIsCutToTheLimit) {
  edit->setMaxLength(4);
  edit->setText("ab");
  edit->setSelStart(1);
  edit->setSelText("XYZ");
  EXPECT_EQ(edit->text(), "aXYb");
}

TEST_F(EditForm, KeyPressHandlerCanDropOrReplaceAKey) {
  edit->onKeyPress = [](pf::rtl::Component*, char32_t& ch) {
    if (ch >= U'0' && ch <= U'9') ch = 0;
    else if (ch == U'a') ch = U'A';
  };
  test::typeText(*edit, "a1b2c");
  EXPECT_EQ(edit->text(), "Abc");
}

TEST_F(EditForm, ChangeFiresForTypingAndForCode) {
  int changes = 0;
  edit->onChange = [&](pf::rtl::Component*) { ++changes; };
  test::typeText(*edit, "ab");
  EXPECT_EQ(changes, 2);
  edit->setText("xyz");
  EXPECT_EQ(changes, 3);
  edit->setText("xyz");
  EXPECT_EQ(changes, 3);
}

TEST_F(EditForm, UpperCaseEditConvertsTypedLetters) {
  edit->setCharCase(ecUpperCase);
  test::typeText(*edit, "abc");
  EXPECT_EQ(edit->text(), "ABC");
  // Every letter in capitals, and a letter whose capital is two letters in whole, in the edit and in a combo box.
  edit->setText("");
  test::typeText(*edit, "țelină straße");
  EXPECT_EQ(edit->text(), "ȚELINĂ STRASSE");
  auto* combo = new ComboBox(edit->owner());
  combo->setParent(edit->parent());
  combo->setCharCase(ecUpperCase);
  combo->setFocus();
  test::typeText(*combo, "țelină straße");
  EXPECT_EQ(combo->text(), "ȚELINĂ STRASSE");
}

TEST_F(EditForm, PasswordTextIsNotCopiedToTheClipboard) {
  clipboard().setAsText("before");
  edit->setPasswordChar(U'*');
  edit->setText("secret");
  edit->selectAll();
  edit->copyToClipboard();
  EXPECT_EQ(clipboard().asText(), "before");
}

TEST(Clipboard, TextRoundTrip) {
  clipboard().setAsText("ţară");
  EXPECT_TRUE(clipboard().hasText());
  EXPECT_EQ(clipboard().asText(), "ţară");
}

TEST(Memo, LinesAreALiveViewOfTheText) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  auto* m = new Memo(f.get());
  m->setParent(f.get());
  m->setText("one\ntwo");
  ASSERT_EQ(m->lines().count(), 2);
  EXPECT_EQ(m->lines()[1], "two");
  m->lines().add("three");
  EXPECT_EQ(m->text(), "one\ntwo\nthree");
  m->lines().setStrings(0, "uno");
  EXPECT_EQ(m->text(), "uno\ntwo\nthree");
  m->lines().clear();
  EXPECT_EQ(m->text(), "");
  EXPECT_EQ(m->lines().count(), 0);
}

// Tab in a text control that takes Enter but not Tab moves the focus on, and the control hears nothing of the key;
// one that asks for Tab types it.
TEST(Memo, TabGoesToTheNextControlUnlessTheControlAsksForIt) {
  enum Kind { MemoTakingEnter, MemoTakingNoEnter, RichText, MemoTakingTab };
  for (Kind kind : {MemoTakingEnter, MemoTakingNoEnter, RichText, MemoTakingTab}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<Form> f(Form::createNew(nullptr));
    f->setBounds(0, 0, 300, 200);
    WinControl* box = nullptr;
    if (kind == RichText) {
      box = new RichEdit(f.get());
    } else {
      auto* m = new Memo(f.get());
      m->setWantReturns(kind != MemoTakingNoEnter);
      m->setWantTabs(kind == MemoTakingTab);
      box = m;
    }
    box->setParent(f.get());
    box->setBounds(0, 0, 200, 80);
    auto* next = new Edit(f.get());
    next->setParent(f.get());
    next->setBounds(0, 100, 100, 21);
    std::vector<int> downs;
    std::vector<char32_t> presses;
    box->onKeyDown = [&](pf::rtl::Component*, int& k, ShiftState) { downs.push_back(k); };
    box->onKeyPress = [&](pf::rtl::Component*, char32_t& c) { presses.push_back(c); };
    f->show();
    box->setFocus();
    test::key(*box, VK_TAB);
    test::pump();
    if (kind == MemoTakingTab) {
      EXPECT_TRUE(box->focused());
      EXPECT_EQ(downs, std::vector<int>{VK_TAB});
    } else {
      EXPECT_TRUE(next->focused());
      EXPECT_TRUE(downs.empty());
      EXPECT_TRUE(presses.empty());
      EXPECT_EQ(box->text(), "");
    }
    // Shift+Tab goes back the same way.
    if (kind != MemoTakingTab) {
      box->setFocus();
      test::pump();
      ASSERT_TRUE(box->focused());
      test::key(*box, VK_TAB, ssShift);
      EXPECT_TRUE(next->focused());
      EXPECT_TRUE(downs.empty());
    }
  }
}

TEST(Memo, TypedTextReachesTheLines) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  auto* m = new Memo(f.get());
  m->setParent(f.get());
  f->show();
  m->setFocus();
  int changes = 0;
  m->onChange = [&](pf::rtl::Component*) { ++changes; };
  test::typeText(*m, "ab");
  test::key(*m, VK_RETURN);
  test::typeText(*m, "c");
  EXPECT_EQ(m->text(), "ab\nc");
  EXPECT_EQ(m->lines().count(), 2);
  EXPECT_EQ(changes, 4);
}

// ---- masks ---------------------------------------------------------------------------------------

struct MaskCase {
  const char* mask;
  const char* value;
  const char* editText;
  const char* text;
};

class MaskFormat : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskFormat, EditTextAndTextOfAValue) {
  const MaskCase& c = GetParam();
  MaskEngine m(c.mask);
  std::string e = m.editTextFor(c.value);
  EXPECT_EQ(e, c.editText);
  EXPECT_EQ(m.textOf(e), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, MaskFormat,
    ::testing::Values(MaskCase{"99.99.9999", "", "__.__.____", "  .  .    "},
                      MaskCase{"99.99.9999;1;_", "12.03.2024", "12.03.2024", "12.03.2024"},
                      MaskCase{"!99/99/0000;1; ", "", "  /  /    ", "  /  /    "},
                      MaskCase{"000-000;0;_", "123456", "123-456", "123456"},
                      MaskCase{">LL-00;1;*", "ab-12", "AB-12", "AB-12"},
                      MaskCase{"\\(000\\);1;_", "(12", "(12_)", "(12 )"},
                      MaskCase{"!999;0;_", "7", "__7", "  7"}));

TEST(MaskEngine, TypingSkipsLiteralsAndRefusesWrongCharacters) {
  MaskEngine m("00.00.0000;1;_");
  std::string e = m.emptyEditText();
  int cursor = 0;
  for (char32_t ch : std::u32string(U"12x0")) m.typeChar(e, cursor, ch);
  EXPECT_EQ(e, "12.0_.____");
  EXPECT_EQ(cursor, 4);
  EXPECT_FALSE(m.complete(e));
  m.erase(e, cursor, cursor, cursor, true);
  EXPECT_EQ(e, "12.__.____");
  EXPECT_EQ(cursor, 3);
}

TEST_F(EditForm, MaskedEditTakesOnlyWhatTheMaskAllows) {
  edit->setEditMask("00.00.0000;1;_");
  EXPECT_EQ(edit->editText(), "__.__.____");
  EXPECT_EQ(edit->text(), "  .  .    ");
  edit->setSelStart(0);
  test::typeText(*edit, "1a2031999");
  EXPECT_EQ(edit->editText(), "12.03.1999");
  EXPECT_EQ(edit->text(), "12.03.1999");
  EXPECT_NO_THROW(edit->validateEdit());
  test::key(*edit, VK_BACK);
  EXPECT_EQ(edit->editText(), "12.03.199_");
  EXPECT_THROW(edit->validateEdit(), pf::rtl::Exception);
}
