// The design table's constant tables, bit and text rules, and design files.
#include <gtest/gtest.h>

#include "designer/DesignCnst.h"
#include "designer/KalvDBRecorder.h"
#include "pf/db/field.h"
#include "temp_program_folder.h"

namespace {

// A form takes none of the value columns, so every one of them is checked. The table below samples
// the other kinds and adds the edges: kind -1 and kind DesignKindCount lie just outside the valid
// range and must answer false instead of indexing past the matrix, and dcName is refused for a
// painted panel.
TEST(DesignFormat, MatrixRowsOfKindsThatCarryNoColumn) {
  for (int j = FirstDesignValue; j <= LastDesignValue; ++j) EXPECT_FALSE(DesignApplies(dkForm, j)) << j;
  struct Case {
    int kind, column;
    bool applies;
  } cases[] = {
      {dkGlassButton, dcColor, false},      {dkActiveCheckBox, dcAlign, false}, {dkTabCtrl32, dcVisible, false},
      {dkDBGrid, dcVisible, true},          {dkTabCtrl32, dcColorSec, true},    {dkTabSheet, dcCaption, true},
      {dkTabSheet, dcLeft, false},          {dkCollapsibleBar, dcCaption, false}, {dkCollapsibleBar, dcHeight, true},
      {dkDBLookup, dcValues, true},         {dkDBGlassButton, dcInvertDSState, true}, {dkDBActiveRadioGroup, dcItems, true},
      {dkDBActiveCombo, dcItems, false},    {dkActiveLabel, dcTranslateValue, true}, {dkDBDefNavigatorToolbar, dcVisible, false},
      {-1, dcCaption, false},               {DesignKindCount, dcCaption, false}, {dkPaintedPanel, dcName, false},
  };
  for (const auto& c : cases) EXPECT_EQ(DesignApplies(c.kind, c.column), c.applies) << c.kind << "/" << c.column;
}

// Inspector entries 4 to 26 map to column entry + 3, so entry 4 gives column 7 and entry 26 gives
// column 29. Entries 0 to 3 and 27 have no column and give -1, which must be caught before
// DesignFields is indexed.
TEST(DesignFormat, InspectorNamesStandForTheirColumns) {
  for (int e = 0; e < 28; ++e) {
    const int col = InspectorColumn(e);
    if (e < 4 || e == 27) {
      EXPECT_EQ(col, -1) << e;
      continue;
    }
    ASSERT_EQ(col, e + 3);
    const std::string name = InspectorNames[e];
    // Two properties kept their column's old name.
    const std::string expected = col == dcColorSec ? "ColorSec" : col == dcTranslateValue ? "TranslateValue" : name;
    EXPECT_EQ(DesignFields[col].Name, expected) << e;
  }
  EXPECT_STREQ(InspectorNames[10], "MiddleColor");
  EXPECT_STREQ(InspectorNames[23], "IsBold");
  EXPECT_STREQ(InspectorNames[27], "ActionID");
}

// Each value column owns one bit of the integer in the NULL column. Caption has 1 << 2, so a mask
// of 4 marks Caption and not Color, while CustomNullMask has the bit of every value column set.
TEST(DesignFormat, NullBits) {
  EXPECT_EQ(NullBit(dcCaption), 4);
  EXPECT_EQ(NullBit(dcInvertDSState), 1 << 24);
  for (int j = FirstDesignValue; j <= LastDesignValue; ++j) EXPECT_TRUE(HasNullBit(CustomNullMask, j)) << j;
  EXPECT_TRUE(HasNullBit(4, dcCaption));
  EXPECT_FALSE(HasNullBit(4, dcColor));
}

// Lines are stored joined by "@". Either kind of line break is accepted and a trailing one is
// dropped, but reading back always gives "\r\n" between lines and none at the end.
TEST(DesignFormat, AtRuleAndTreePaths) {
  EXPECT_EQ(LinesToDesignText("A\r\nB\r\n"), "A@B");
  EXPECT_EQ(LinesToDesignText("A\nB"), "A@B");
  EXPECT_EQ(DesignTextToLines("A@B"), "A\r\nB");
  // An item that holds "@" comes back as two lines.
  EXPECT_EQ(DesignTextToLines(LinesToDesignText("a@b\r\nc\r\n")), "a\r\nb\r\nc");
  // A child's number is padded to two digits, which keeps siblings up to 99 in order when paths
  // are compared as text: "0.02" before "0.10". A larger number is written whole, so 123 gives
  // "0.123".
  EXPECT_EQ(TreeChildPath(FormTreePath, 3), "0.03");
  EXPECT_EQ(TreeChildPath("0.03", 1), "0.03.01");
  EXPECT_EQ(TreeChildPath("0", 123), "0.123");
}

TEST(DesignFormat, DocumentGroupsOfLookupSources) {
  struct Case {
    int code;
    const char* name;
  } cases[] = {{100, ""},        {301, ""},       {108, "Comanda"}, {503, "Certif"},  {998, "Inventar"},
               {101, "Intrari"}, {112, "Transf"}, {126, "Iesiri"},  {127, "Contract"}, {128, "Compens"},
               {131, "Trezor"},  {135, "NC"},     {136, "mifix"},   {182, "Oportunitati"}, {189, "FAZ"},
               {111, ""},        {0, ""},         {-5, ""}};
  for (const auto& c : cases) EXPECT_EQ(DocTypeSourceName(c.code), c.name) << c.code;
  // The commas at both ends let a code be searched for together with its separators: ",8," matches
  // the entry 8 but not the 18 before it.
  EXPECT_EQ(std::string(DocTypesComanda), ",18,8,44,43,53,92,94,");
}

// The column names are replaced only when the key is CODAGENDA, in any letter case: adresa and
// densediu become OBS, localitate becomes IDSEDIU, and the result is in capitals. With another key
// such as CODPART the list comes back untouched, its case included.
TEST(DesignFormat, AgendaDisplayColumns) {
  EXPECT_EQ(AgendaLookupDisplay("codagenda", "denumire, adresa, localitate"), "DENUMIRE, OBS, IDSEDIU");
  EXPECT_EQ(AgendaLookupDisplay("CODAGENDA", "densediu"), "OBS");
  EXPECT_EQ(AgendaLookupDisplay("CODPART", "denumire, adresa"), "denumire, adresa");
}

// --- files

void fillRow(pf::db::MemTable& t, const std::string& name, bool nulls) {
  // Both kinds of row get the identifying columns. With nulls set, everything from dcCaption on is
  // left unassigned, which the round trip test relies on.
  t.append();
  t.fields(dcCustom)->setAsInteger(1);
  t.fields(dcTip)->setAsInteger(dkPaintedPanel);
  t.fields(dcTree)->setAsString("0.01");
  t.fields(dcName)->setAsString(name);
  // The mask is filled in even for the row without values, so a null cell has to survive the file
  // by itself and can't be derived from the mask.
  t.fields(dcNULL)->setAsInteger(CustomNullMask);
  if (!nulls) {
    t.fields(dcCaption)->setAsString("Panou");
    t.fields(dcCaptionVisible)->setAsBoolean(true);
    t.fields(dcKind)->setAsInteger(-3);
    t.fields(dcTipBulina)->setAsInteger(255);
    t.fields(dcColor)->setAsInteger(-16777201);
    t.fields(dcAlign)->setAsInteger(5);
    // The two ends of the signed 16-bit range, -32768 here and 32767 for the height, show that
    // neither sign nor size is lost in the file.
    t.fields(dcLeft)->setAsInteger(-32768);
    t.fields(dcHeight)->setAsInteger(32767);
    t.fields(dcItems)->setAsString(std::string(100, 'x'));
  }
  t.post();
}

TEST(DesignFiles, EveryColumnTypeRoundTripsWithNulls) {
  TempProgramFolder folder;
  pf::db::MemTable t;
  MakeDesignTable(t);
  fillRow(t, "PFull", false);
  fillRow(t, "PEmpty", true);
  SaveDesignTableFile(t, folder.file("D_All.fds"));
  pf::db::MemTable r;
  LoadDesignTableFile(r, folder.file("D_All.fds"));
  EXPECT_EQ(r.indexName(), "TreeTip");
  ASSERT_EQ(r.recordCount(), 2);
  ASSERT_TRUE(r.locate("Name", {pf::rtl::Value(std::string("pfull"))}, pf::db::loCaseInsensitive));
  // Values are read from the current record, so both tables must stand on the same row before the
  // columns are compared.
  t.locate("Name", {pf::rtl::Value(std::string("PFull"))});
  for (int c = 0; c < DesignFieldCount; ++c) EXPECT_EQ(r.fields(c)->value(), t.fields(c)->value()) << c;
  ASSERT_TRUE(r.locate("Name", {pf::rtl::Value(std::string("PEmpty"))}));
  for (int c = dcCaption; c < DesignFieldCount; ++c) EXPECT_TRUE(r.fields(c)->isNull()) << c;
  // NameTip finds a row by name in any case.
  r.setIndexName("NameTip");
  EXPECT_TRUE(r.findKey({pf::rtl::Value(std::string("PEMPTY"))}));
}

TEST(DesignFiles, DamagedAndForeignFilesAreRefused) {
  TempProgramFolder folder;
  pf::db::MemTable good;
  MakeDesignTable(good);
  fillRow(good, "P", false);
  good.saveToFile(folder.file("good.fds"));
  std::string bytes = folder.read("good.fds");
  // Flipping bits in one middle byte keeps the file's length, so the damage can only be noticed
  // from the content. The 40-byte file covers the opposite case, a cut-off end.
  bytes[bytes.size() / 2] ^= 0x55;
  folder.write("damaged.fds", bytes);
  folder.write("short.fds", folder.read("good.fds").substr(0, 40));
  // A recorded-steps table under a design name.
  pf::db::MemTable steps;
  steps.fieldDefs().add("Order", pf::db::ftInteger);
  steps.fieldDefs().add("Name", pf::db::ftString, 100);
  steps.createDataSet();
  steps.saveToFile(folder.file("steps.fds"));
  // The design columns with a wider tree path.
  pf::db::MemTable wide;
  // Tree normally holds 30 characters. With 40, names, types and order still agree, so the file is
  // refused only if column sizes are compared too.
  for (const auto& f : DesignFields) wide.fieldDefs().add(f.Name, f.Type, f.Type == pf::db::ftString && std::string(f.Name) == "Tree" ? 40 : f.Size);
  wide.createDataSet();
  wide.saveToFile(folder.file("wide.fds"));
  // missing.fds is never written, so a file that can't be opened must raise the same EDesignFile
  // as one with bad content.
  for (const char* name : {"damaged.fds", "short.fds", "steps.fds", "wide.fds", "missing.fds"}) {
    pf::db::MemTable t;
    EXPECT_THROW(LoadDesignTableFile(t, folder.file(name)), EDesignFile) << name;
    EXPECT_TRUE(HasDesignLayout(t)) << name;  // left empty, with the design columns
    EXPECT_EQ(t.recordCount(), 0) << name;
  }
}

// Each limit is tried from both sides or just past it: 30 and 31 characters for Tree, 100 and 101
// for Caption, 256 for a column that holds 255. A null value fits, since a design row may leave a
// column unset.
TEST(DesignFiles, ValuesOutsideTheirColumnNeverReachAFile) {
  EXPECT_TRUE(DesignValueFits(dcTree, pf::rtl::Value(std::string(30, '1'))));
  EXPECT_FALSE(DesignValueFits(dcTree, pf::rtl::Value(std::string(31, '1'))));
  EXPECT_TRUE(DesignValueFits(dcCaption, pf::rtl::Value(std::string(100, 'a'))));
  EXPECT_FALSE(DesignValueFits(dcCaption, pf::rtl::Value(std::string(101, 'a'))));
  EXPECT_FALSE(DesignValueFits(dcLeft, pf::rtl::Value(std::int64_t(40000))));
  EXPECT_TRUE(DesignValueFits(dcLeft, pf::rtl::Value(std::int64_t(-32768))));
  EXPECT_FALSE(DesignValueFits(dcTipBulina, pf::rtl::Value(std::int64_t(256))));
  EXPECT_TRUE(DesignValueFits(dcVisible, pf::rtl::Value(true)));
  EXPECT_TRUE(DesignValueFits(dcCaption, pf::rtl::Value()));
}

}  // namespace
