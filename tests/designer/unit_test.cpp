// Pure parts of the data-editing form base and the recorder: names, placement, steps files.
#include <gtest/gtest.h>

#include <filesystem>

#include "designer/KalvDBEditForm.h"
#include "designer/KalvDBRecorder.h"
#include "designer/KalvMemoEdit.h"
#include "pf/rtl/exceptions.h"
#include "temp_program_folder.h"

namespace {

// One row of the name table: a form name and its tag, then the results expected of
// EditFormSelfName and EditFormSaveName.
struct NameCase {
  const char* name;
  std::intptr_t tag;
  const char* self;
  const char* save;
};

TEST(EditFormNames, SelfAndSaveNames) {
  // The self name ends before the first underscore, so "A_B_C" gives "A", but a leading underscore
  // does not cut "_Lead". The save name adds the tag, sign included; the rows with 500, 503 and
  // 506 expect 0 in its place, while 507 is kept.
  const NameCase cases[] = {
      {"Doc_Invoice", 503, "Doc", "Doc_0"}, {"Doc_Invoice", 7, "Doc", "Doc_7"}, {"Facturi", 0, "Facturi", "Facturi_0"},
      {"Doc_Invoice", 500, "Doc", "Doc_0"}, {"Doc_Invoice", 506, "Doc", "Doc_0"}, {"Doc_Invoice", 507, "Doc", "Doc_507"},
      {"_Lead", 2, "_Lead", "_Lead_2"},     {"A_B_C", -4, "A", "A_-4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EditFormSelfName(c.name), c.self) << c.name;
    EXPECT_EQ(EditFormSaveName(c.name, c.tag), c.save) << c.name << " " << c.tag;
  }
  // The low 32 bits of this tag are all zero, so a silent narrowing would yield the plausible name
  // "Doc_0"; the range error rules that out.
  EXPECT_THROW(EditFormSaveName("Doc", std::intptr_t(1) << 40), pf::rtl::ERangeError);
}

TEST(EditFormPlacement, DefaultPlaceAndMonitorRules) {
  EXPECT_EQ(EditFormDefaultLeft(0, 1920, 600), 660);
  // The halved sum is -1920 + 1920 - 601 = -601, which gives -300 here and would give -301 if
  // rounded down.
  EXPECT_EQ(EditFormDefaultLeft(-1920, 1920, 601), -300);  // rounded toward zero
  EXPECT_EQ(EditFormDefaultTop(96), 120);
  EXPECT_EQ(EditFormDefaultTop(120), 150);
  // The wanted value is L's offset within a screen width, moved to the monitor's left edge: 2000 -
  // 1920 = 80, and -500 + 1920 = 1420.
  struct Case {
    int L, ML, MW, SW, want;
  } cases[] = {
      {2000, 0, 1920, 1920, 80},    // saved on a second monitor right of the main one
      {100, 0, 1920, 1920, 100},    // on the main monitor: unchanged
      {100, -1920, 1920, 1920, -1820},
      {-500, 0, 1920, 1920, 1420},
      {100, 1920, 1920, 1920, 2020},
  };
  for (const auto& c : cases) EXPECT_EQ(EditFormLeftOnMainMonitor(c.L, c.ML, c.MW, c.SW), c.want) << c.L;

  int l = 1500, tp = 900;
  // Both positions are changed in place: top becomes 1080 - 300 = 780 and left 1920 - 600 = 1320.
  KeepEditFormOnScreen(l, tp, 600, 300, 1080, true, 1920);
  EXPECT_EQ(tp, 780);
  EXPECT_EQ(l, 1320);
  l = 1500, tp = 10;
  KeepEditFormOnScreen(l, tp, 2600, 1200, 1080, false, 0);
  EXPECT_EQ(tp, 0);
  EXPECT_EQ(l, 1500);  // no main form: no right-edge clamp
  // The form is wider than the screen, so 1920 - 2600 is negative and left stops at 0. This call
  // starts from the values the previous one left behind.
  KeepEditFormOnScreen(l, tp, 2600, 1200, 1080, true, 1920);
  EXPECT_EQ(l, 0);

  const auto r = EditFormEnlargedBounds(true, 10, 800, 1920, 1080);
  EXPECT_EQ(r, pf::rtl::Rect(0, 55, 1920, 788));
  EXPECT_EQ(EditFormEnlargedBounds(false, 10, 800, 1920, 1080), pf::rtl::Rect(0, 0, 1920, 1080));
}

TEST(EditFormNames, RecorderFolderKeepsAsciiLetters) {
  EXPECT_EQ(RecorderFolderName("FrmFactura", "Factura nr. 1 / client"), "FrmFactura_Facturanrclient");
  // With no letters in the caption, the form name and the underscore still remain.
  EXPECT_EQ(RecorderFolderName("F", "123 / -"), "F_");
}

TEST(StepsFile, AccelMarkGoesOnlyOnce) {
  EXPECT_EQ(WithoutFirstAccel("&Nume"), "Nume");
  EXPECT_EQ(WithoutFirstAccel("A&&B"), "A&B");
  EXPECT_EQ(WithoutFirstAccel("Fara"), "Fara");
  EXPECT_TRUE(IsSafeTemplateName("Default"));
  // Two dots in a row are refused even inside a name, while the single leading dot below is
  // accepted.
  for (const char* bad : {"../x", "a/b", "a\\b", "..", "a..b", ""}) EXPECT_FALSE(IsSafeTemplateName(bad)) << bad;
  EXPECT_TRUE(IsSafeTemplateName(".privat"));
}

// The longest name the rule takes is saved as a template, with the temporary the save writes beside it; the rule
// refuses the first name no save could write, with letters of one byte and of two alike.
TEST(StepsFile, TheTemplateNameRuleFitsWhatASaveCanWrite) {
  TempProgramFolder folder;
  pf::db::MemTable t;
  MakeStepsTable(t, true);
  const auto saves = [&](const std::string& Name) {
    try {
      SaveTableAtomically(t, folder.path() + Name + ".FDS");
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  for (const std::string letter : {"n", "ș"}) {
    std::string longest;
    while (IsSafeTemplateName(longest + letter) || longest.empty()) longest += letter;
    EXPECT_FALSE(TemplateNameRefusal(longest + letter).empty());
    EXPECT_TRUE(saves(longest)) << longest.size();
    // Growing by a two-byte letter can stop with one byte still free, so two bytes are added there
    // to be sure of passing the limit.
    EXPECT_FALSE(saves(longest + std::string(letter.size() == 1 ? 1 : 2, 'n'))) << longest.size();
  }
}

TEST(StepsFile, BothWidthsReadAndDamagedFileIsRefusedByName) {
  TempProgramFolder folder;
  for (bool wide : {true, false}) {
    pf::db::MemTable t;
    MakeStepsTable(t, wide);
    t.appendRecord({pf::rtl::Value(10), pf::rtl::Value("E"), pf::rtl::Value(5), pf::rtl::Value("Nume"),
                    pf::rtl::Value("x"), pf::rtl::Value(1), pf::rtl::Value(0)});
    const std::string path = folder.file(wide ? "w.FDS" : "n.FDS");
    SaveTableAtomically(t, path);
    const auto rows = ReadStepsFile(path);
    // This must stop the test on a wrong count, since the next line indexes the first row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (TStepRow{10, "E", 5, "Nume", "x", 1, 0}));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  }
  folder.write("bad.FDS", "not a table at all");
  try {
    ReadStepsFile(folder.file("bad.FDS"));
    FAIL() << "a damaged file was read";
  } catch (const EKalvStepsFile& e) {
    EXPECT_NE(std::string(e.what()).find(folder.file("bad.FDS")), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("Format necunoscut"), std::string::npos);
  }
  // Other columns are refused too.
  pf::db::MemTable other;
  other.fieldDefs().add("Order", pf::db::ftInteger);
  other.createDataSet();
  // This file is a well-formed table, so the refusal comes from its columns and not from damage.
  other.saveToFile(folder.file("other.FDS"));
  EXPECT_THROW(ReadStepsFile(folder.file("other.FDS")), EKalvStepsFile);
}

}  // namespace
