// Where a typed key goes: a previewing form's own key handlers before the focused control (down, character
// and up; a zeroed key stops there), and a grid's in-place editor handing every key to its grid first.
#include <pf/ui/grids.h>
#include <pf/ui/testing.h>

#include <gtest/gtest.h>

#include <string>

using namespace pf::ui;

namespace {

// A form class with its own key handlers, the way application forms take recorder or designer keys.
class PreviewForm : public Form {
public:
  explicit PreviewForm(pf::rtl::Component* owner) : Form(owner) { setBounds(120, 120, 320, 200); }
  std::string* trace = nullptr;
  // The one stroke this form's handler zeroes.
  enum class Stroke { None, Down, Char, Up } zero = Stroke::None;
  void keyDown(int& key, ShiftState shift) override {
    *trace += "form-down ";
    if (zero == Stroke::Down) key = 0;
    Form::keyDown(key, shift);
  }
  void keyPress(char32_t& ch) override {
    *trace += "form-char ";
    if (zero == Stroke::Char) ch = 0;
    Form::keyPress(ch);
  }
  void keyUp(int& key, ShiftState shift) override {
    *trace += "form-up ";
    if (zero == Stroke::Up) key = 0;
    Form::keyUp(key, shift);
  }
};

using Stroke = PreviewForm::Stroke;

struct PreviewCase {
  const char* name;
  Stroke stroke;
  bool preview;
  bool zero;
  const char* expected;
};

class KeyPreview : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(KeyPreview, FormHandlerFirstThenTheFocusedControl) {
  const PreviewCase& c = GetParam();
  std::string trace;
  PreviewForm form(nullptr);
  form.trace = &trace;
  form.zero = c.zero ? c.stroke : Stroke::None;
  form.setKeyPreview(c.preview);
  auto* edit = new CustomControl(&form);
  edit->setTabStop(true);
  edit->setBounds(10, 10, 120, 22);
  edit->setParent(&form);
  edit->onKeyDown = [&](pf::rtl::Component*, int&, ShiftState) { trace += "control-down "; };
  edit->onKeyPress = [&](pf::rtl::Component*, char32_t&) { trace += "control-char "; };
  edit->onKeyUp = [&](pf::rtl::Component*, int&, ShiftState) { trace += "control-up "; };
  form.show();
  edit->setFocus();
  test::pump();
  switch (c.stroke) {
    case Stroke::Down: test::key(*edit, VK_F7); break;
    case Stroke::Char: test::key(*edit, 'Q'); break;
    case Stroke::Up: test::keyUp(*edit, VK_F7); break;
    case Stroke::None: break;
  }
  if (c.stroke == Stroke::Char) {
    // A typed letter is a key-down and its character; only the character's handlers are under test here.
    std::string chars;
    for (std::size_t p = 0, q; p < trace.size(); p = q + 1) {
      q = trace.find(' ', p);
      std::string token = trace.substr(p, q - p + 1);
      if (token.find("-char") != std::string::npos) chars += token;
    }
    trace = chars;
  }
  EXPECT_EQ(trace, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyPreview,
    ::testing::Values(PreviewCase{"down", Stroke::Down, true, false, "form-down control-down "},
                      PreviewCase{"down zeroed", Stroke::Down, true, true, "form-down "},
                      PreviewCase{"down without preview", Stroke::Down, false, false, "control-down "},
                      PreviewCase{"char", Stroke::Char, true, false, "form-char control-char "},
                      PreviewCase{"char zeroed", Stroke::Char, true, true, "form-char "},
                      PreviewCase{"char without preview", Stroke::Char, false, false, "control-char "},
                      PreviewCase{"up", Stroke::Up, true, false, "form-up control-up "},
                      PreviewCase{"up zeroed", Stroke::Up, true, true, "form-up "}),
    [](const ::testing::TestParamInfo<PreviewCase>& i) {
      std::string n = i.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

// A grid whose character handling is its own (a filter row refusing letters, filtering on Enter).
class WatchingGrid : public StringGrid {
public:
  explicit WatchingGrid(pf::rtl::Component* owner) : StringGrid(owner) {}
  std::string trace;
  std::string cellAtEnter;
  void keyPress(char32_t& ch) override {
    if (ch == 13) {
      trace += "grid-char:enter ";
      cellAtEnter = cells(1, 1);
    } else if (ch == 27) {
      trace += "grid-char:esc ";
    } else if (ch < 128) {
      trace += std::string("grid-char:") + static_cast<char>(ch) + " ";
    }
    if (ch == U'x') ch = 0;  // refused
    StringGrid::keyPress(ch);
  }
};

struct GridFixture : ::testing::Test {
  std::unique_ptr<Form> form{new Form(nullptr)};
  WatchingGrid* grid = nullptr;
  std::string downs;
  void SetUp() override {
    form->setBounds(140, 140, 400, 200);
    grid = new WatchingGrid(form.get());
    grid->setParent(form.get());
    grid->setBounds(0, 0, 380, 160);
    grid->setColCount(3);
    grid->setRowCount(3);
    grid->setOptions(grid->options() | goEditing);
    grid->setCol(1);
    grid->setRow(1);
    grid->onKeyDown = [this](pf::rtl::Component*, int& key, ShiftState) {
      if (key == VK_RETURN) downs += "enter ";
      else if (key == VK_ESCAPE) downs += "esc ";
      else if (key == VK_F3) downs += "f3 ";
    };
    form->show();
    grid->setFocus();
    test::pump();
  }
  InplaceEdit& editor() { return *grid->inplaceEditor(); }
};

TEST_F(GridFixture, TypingOpensTheEditorAndEveryCharacterReachesTheGridOnce) {
  test::typeText(*grid, "n");
  ASSERT_NE(grid->inplaceEditor(), nullptr);
  ASSERT_TRUE(editor().focused());
  test::typeText(editor(), "oxrd");
  EXPECT_EQ(grid->trace, "grid-char:n grid-char:o grid-char:x grid-char:r grid-char:d ");
  EXPECT_EQ(editor().text(), "nord");  // the refused letter never reached the editor
}

TEST_F(GridFixture, EnterStoresTheCellBeforeTheGridSeesItAndClosesTheEditor) {
  test::typeText(*grid, "n");
  test::typeText(editor(), "ord");
  grid->trace.clear();
  test::key(editor(), VK_RETURN);
  EXPECT_EQ(downs, "enter ");
  EXPECT_EQ(grid->trace, "grid-char:enter ");
  EXPECT_EQ(grid->cellAtEnter, "nord");
  EXPECT_EQ(grid->cells(1, 1), "nord");
  EXPECT_FALSE(editor().visible());
  EXPECT_TRUE(grid->focused());
}

TEST_F(GridFixture, EscapeReachesTheGridAndRestoresTheCell) {
  grid->setCells(1, 1, "old");
  test::typeText(*grid, "n");
  test::typeText(editor(), "ew");
  grid->trace.clear();
  test::key(editor(), VK_ESCAPE);
  EXPECT_EQ(downs, "esc ");
  EXPECT_EQ(grid->trace, "grid-char:esc ");
  EXPECT_FALSE(editor().visible());
  EXPECT_EQ(grid->cells(1, 1), "old");
}

TEST_F(GridFixture, KeysTheEditorKeepsRaiseTheGridsKeyDownFirst) {
  test::typeText(*grid, "a");
  test::key(editor(), VK_F3);
  EXPECT_EQ(downs, "f3 ");
  EXPECT_TRUE(editor().visible());
}

}  // namespace
