/*
 * Turns the extra columns, joins and filter of a list view into a tagged text file and back,
 * checks them, and runs the modal form that edits them. When the form is shown it reads the file
 * into three in-memory tables, to which the grids and SQL editors are bound through data sources,
 * so an edit lands in the current row. The column tree is filled from a catalogue that stored
 * procedures prepare on the server, plus the columns of the joins. OK collects the tables into one
 * design, checks it and writes it. Writer and decoders share comment markers in the text, so they
 * must be changed together.
 */
#include "dialogs/ViewColsFrm.h"

#include <algorithm>
#include <filesystem>

#include "data/KalvDBDataView.h"
#include "data/KalvDBSQLTable.h"
#include "data/KalvSQLConnection.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvTitle.h"
#include "grid/KalvDBGrids.h"
#include "pf/db/datasource.h"
#include "pf/db/driver.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/sqledit.h"
#include "pf/ui/stdctrls.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvStrUtils.h"
#include "services/Texte.h"

namespace kvz {

using pf::rtl::rfIgnoreCase;
using pf::rtl::rfReplaceAll;
using pf::rtl::stringReplace;

// ---------------------------------------------------------------------------------------------------------------
// View design text

namespace {

// Stands for a line break while a stored text is split. The item decoders turn it back into a line
// break in expressions, conditions and sub-selects, and take it out of aliases, table names and
// captions.
const char* const kCr = "/*cr*/";
// getStringForSQLJoins and getStringForSuplimCols write these same characters as literals of their
// own. A change on one side alone leaves the decoders without a place to split.
const char* const kJoinMarker = "/*lj*/ left join";
const char* const kColumnMarker = "/*lc*/,";

// The separator stands between items only. Empty items keep their place, so {"a", "", "b"} with ",
// " gives "a, , b", and an empty list gives an empty text.
std::string Joined(const std::vector<std::string>& Items, const std::string& Separator) {
  std::string R;
  for (size_t i = 0; i < Items.size(); ++i) R += (i ? Separator : "") + Items[i];
  return R;
}

// The tag opens and closes the section around the content: tag T with content x gives "<T", a bare
// carriage return, "x", a space and "T>". The reader has to find exactly this form.
std::string Section(const std::string& Tag, const std::string& Content) {
  return "<" + Tag + "\r" + Content + " " + Tag + ">";
}

}  // namespace

// Folder is put in front as it is, so it must already end with its separator. SaveName LST gives
// "LST_Design" for a custom form and "LST_Design_AB" for company AB otherwise; ListImportFiles
// depends on the second form to find the designs of other companies.
std::string ViewDesignFileName(const std::string& Folder, const std::string& SaveName, bool IsCustomForm,
                               const std::string& CompanyShortName) {
  std::string Name = Folder + SaveName + "_Design";
  if (!IsCustomForm) Name += "_" + CompanyShortName;
  return Name;
}

std::string getStringForSQLJoins(const std::vector<TViewDesignJoin>& Joins) {
  std::string R;
  for (const TViewDesignJoin& J : Joins) {
    if (J.Alias.empty() || J.JoinCond.empty() || (J.TableName.empty() && J.SQL.empty())) continue;
    // The table name wins when both are filled. The markers around the brackets show the decoder
    // where the sub-select ends, which plain brackets could not do, as the sub-select may hold
    // brackets itself.
    const std::string Source = !J.TableName.empty() ? J.TableName : "/*clj*/(" + J.SQL + ")/*clj*/";
    R += " /*lj*/ left join " + Source + " " + J.Alias + " on " + J.JoinCond + " ";
  }
  return R;
}

std::string getStringForSuplimCols(const std::vector<TViewDesignColumn>& Columns) {
  std::vector<std::string> Items;
  for (const TViewDesignColumn& C : Columns)
    if (!C.Coloana.empty() && !C.Alias.empty()) Items.push_back(C.Coloana + " as " + C.Alias);
  return Joined(Items, " /*lc*/, ");
}

// The caption is wrapped in its alias, as in "<VAL_A Valoare VAL_A>", so that DecodeColumnItem
// finds it by alias and not by position. A row without alias or caption gives an empty item.
std::string getStringForSuplimColsDisplay(const std::vector<TViewDesignColumn>& Columns) {
  std::vector<std::string> Items;
  for (const TViewDesignColumn& C : Columns) {
    const std::string A = TrimBoth(C.Alias), D = TrimBoth(C.Display);
    Items.push_back(!C.Alias.empty() && !C.Display.empty() ? "<" + A + " " + D + " " + A + ">" : "");
  }
  return Joined(Items, ", ");
}

std::string getStringForSuplimColsAlias(const std::vector<TViewDesignColumn>& Columns) {
  std::vector<std::string> Items;
  for (const TViewDesignColumn& C : Columns)
    if (!C.Alias.empty()) Items.push_back(C.Alias);
  return Joined(Items, ", ");
}

std::string getStringForSuplimFilter(const std::string& Filter) { return TrimBoth(Filter); }

// The five sections come from the same design, columns feeding three of them. ViewDesignFault
// builds its trial text here too, so what is checked and what is saved have the same form.
std::unique_ptr<pf::rtl::StringList> getStringForDesignFile(const TViewDesign& Design) {
  auto L = std::make_unique<pf::rtl::StringList>();
  L->add(Section("SuplimJoins", getStringForSQLJoins(Design.Joins)));
  L->add(Section("SuplimCols", getStringForSuplimCols(Design.Columns)));
  L->add(Section("SuplimColsDisplay", getStringForSuplimColsDisplay(Design.Columns)));
  L->add(Section("SuplimColsAlias", getStringForSuplimColsAlias(Design.Columns)));
  L->add(Section("SuplimFilter", getStringForSuplimFilter(Design.Filter)));
  return L;
}

// Nothing is caught here: an exception while saving reaches the caller, and BtnOKClick uses it to
// keep the designer open.
void WriteViewDesignFile(const std::string& FileName, const TViewDesign& Design) {
  getStringForDesignFile(Design)->saveToFile(FileName);
}

namespace {

// Takes what stands behind one join marker. "CLIENTI C on C.ID=T.ID" gives the table up to and
// including the first space, leaving "C on C.ID=T.ID"; " on" is then found at position 1, so the
// alias is "C", and dropping 1 + 4 = 5 characters leaves the condition "C.ID=T.ID".
void DecodeJoinItem(std::string Item, std::vector<TViewDesignJoin>& Joins) {
  Item = TrimBoth(Item);
  // The sub-select has to leave Item before anything else is searched, since its own spaces and "
  // on" would be taken for those of the join. With a sub-select present, the rest of Item is read
  // as starting with the alias.
  std::string Sub = stringReplace(CutBetween(Item, "/*clj*/(", ")/*clj*/"), kCr, "\r\n");
  std::string Table;
  // Without a sub-select the first word is the table name. If there is no space at all, the whole
  // item becomes the table name and alias and condition end up empty.
  if (Sub.empty()) {
    const size_t Space = Item.find(' ');
    Table = Space == std::string::npos ? Item : Item.substr(0, Space + 1);
    Item.erase(0, Table.size());
  }
  Item = TrimBoth(Item);
  // The alias stands before " on"; " on" and the character behind it go. Without " on" the alias is empty and
  // the first three characters go, as the writer never makes such an item.
  const size_t On = Item.find(" on");
  const std::string Alias = On == std::string::npos ? "" : Item.substr(0, On);
  Item.erase(0, std::min(Item.size(), On == std::string::npos ? size_t{3} : On + 4));
  TViewDesignJoin J;
  // Names must stay on one line and lose the line-break marker; the condition and the sub-select
  // are edited as free text and get their line breaks back.
  J.Alias = TrimBoth(stringReplace(Alias, kCr, ""));
  J.TableName = TrimBoth(stringReplace(Table, kCr, ""));
  J.JoinCond = TrimBoth(stringReplace(TrimBoth(Item), kCr, "\r\n"));
  J.SQL = TrimBoth(Sub);
  Joins.push_back(std::move(J));
}

// Splits one column item and looks up its caption. "T.A as VAL_A" with the display text "<VAL_A
// Valoare VAL_A>" gives expression "T.A", alias "VAL_A" and caption "Valoare". Without " as " the
// whole item is the expression and the alias stays empty.
void DecodeColumnItem(std::string Item, const std::string& Display, std::vector<TViewDesignColumn>& Columns) {
  Item = TrimBoth(Item);
  std::string Expr = Item, Alias;
  // The alias follows the last " as ": an expression may hold " as " itself (a cast), an alias never does.
  const size_t As = Item.rfind(" as ");
  if (As != std::string::npos) {
    Expr = Item.substr(0, As);
    Alias = Item.substr(As + 4);
  }
  std::string Caption;
  if (!Display.empty()) {
    std::string D = Display;
    // The writer trims the alias inside the caption tags, so the search must use the trimmed alias
    // as well. The bracket before it and the space behind it keep alias VAL_A from matching the
    // tag of VAL_AB.
    const std::string A = TrimBoth(Alias);
    const std::string Open = "<" + A + " ", Close = " " + A + ">";
    const size_t From = D.find(Open);
    if (From != std::string::npos) {
      const size_t To = D.find(Close, From + Open.size());
      // When the closing tag is missing, the caption runs to the end of the display text.
      Caption = To == std::string::npos ? D.substr(From + Open.size()) : D.substr(From + Open.size(), To - From - Open.size());
    }
  }
  // A piece that is nothing but a line-break marker counts as empty, and an item with three empty
  // pieces adds no row. Otherwise a stray line break in the stored text would come back as a blank
  // column.
  for (std::string* S : {&Expr, &Alias, &Caption})
    if (*S == kCr) S->clear();
  if (Expr.empty() && Alias.empty() && Caption.empty()) return;
  TViewDesignColumn C;
  C.Coloana = TrimBoth(stringReplace(Expr, kCr, "\r\n"));
  C.Alias = TrimBoth(stringReplace(Alias, kCr, ""));
  C.Display = TrimBoth(stringReplace(Caption, kCr, ""));
  Columns.push_back(std::move(C));
}

}  // namespace

// Each pass decodes the text from one marker to the next, or to the end for the last join, and
// then erases it together with its marker, so the loop comes to an end. Text before the first
// marker is ignored. The text is a copy, and decoded joins are added behind those already in the
// list.
void decodeGeneratedSQLJoins(std::string sSQL, std::vector<TViewDesignJoin>& Joins) {
  const std::string Marker = kJoinMarker;
  while (true) {
    const size_t Start = sSQL.find(Marker);
    if (Start == std::string::npos) return;
    const size_t ItemStart = Start + Marker.size();
    const size_t Next = sSQL.find(Marker, ItemStart);
    const size_t ItemEnd = Next == std::string::npos ? sSQL.size() : Next;
    DecodeJoinItem(sSQL.substr(ItemStart, ItemEnd - ItemStart), Joins);
    sSQL.erase(Start, ItemEnd - Start);
  }
}

// Here the marker stands behind an item, not before it as with joins, so what is left after the
// last marker is the last column. An empty rest adds nothing.
void decodeSuplimCols(std::string sSQL, const std::string& displayCols, std::vector<TViewDesignColumn>& Columns) {
  const std::string Marker = kColumnMarker;
  size_t At;
  while ((At = sSQL.find(Marker)) != std::string::npos) {
    DecodeColumnItem(sSQL.substr(0, At), displayCols, Columns);
    sSQL.erase(0, At + Marker.size());
  }
  if (!sSQL.empty()) DecodeColumnItem(sSQL, displayCols, Columns);
}

bool DecodeViewDesignText(std::string Text, TViewDesign& Design) {
  if (Text.empty()) return false;
  // The list's own reader: a text it cannot read is no design here either.
  TViewDesignSections S;
  // The reader returns the fault as text, empty when the sections were read. Design is filled only
  // after this point, so a text that is refused here leaves the caller's design as it was.
  if (!ReadViewDesignSections(Text, S).empty()) return false;
  // Unlike expressions and conditions, the filter does not get its line breaks back: they become
  // spaces.
  Design.Filter = TrimBoth(stringReplace(S.Filter, "\r\n", " "));
  auto Lines = [](const std::string& T) { return stringReplace(T, "\r\n", kCr, rfReplaceAll | rfIgnoreCase); };
  decodeGeneratedSQLJoins(Lines(S.Joins), Design.Joins);
  decodeSuplimCols(Lines(S.Cols), Lines(S.Display), Design.Columns);
  return true;
}

// Returns the first fault found, or an empty text when the design can be written. Columns are
// checked first, then joins, then the filter. Rows are counted from 1 in the message, so a fault
// at index 1 of the columns begins with "Coloana 2 (".
std::string ViewDesignFault(const TViewDesign& Design) {
  auto Line = [](const char* What, std::size_t Row, const std::string& Piece, const std::string& Fault) {
    return std::string(What) + " " + std::to_string(Row + 1) + " (" + Piece + "): " + Fault;
  };
  for (std::size_t i = 0; i < Design.Columns.size(); ++i)
    if (const std::string F = ViewDesignPieceFault(Design.Columns[i].Coloana); !F.empty())
      return Line("Coloana", i, Design.Columns[i].Coloana, F);
  for (std::size_t i = 0; i < Design.Joins.size(); ++i) {
    const TViewDesignJoin& J = Design.Joins[i];
    for (const std::string* P : {&J.TableName, &J.SQL, &J.JoinCond})
      if (const std::string F = ViewDesignPieceFault(*P); !F.empty()) return Line("Legatura", i, *P, F);
  }
  if (const std::string F = ViewDesignPieceFault(Design.Filter); !F.empty()) return Line("Filtru", 0, Design.Filter, F);
  // Pieces that pass one by one may still not form a text the list can read, so the text of the
  // whole design is built and given to the reader. Aliases and captions are covered by this step
  // alone, as the loops above do not look at them.
  TViewDesignSections S;
  return ReadViewDesignText(getStringForDesignFile(Design)->text(), S);
}

// A missing file and a text that cannot be decoded both give false; the caller cannot tell them
// apart.
bool ReadViewDesignFile(const std::string& FileName, TViewDesign& Design) {
  if (!pf::rtl::fileExists(FileName)) return false;
  pf::rtl::StringList L;
  L.loadFromFile(FileName);
  return DecodeViewDesignText(L.text(), Design);
}


// ---------------------------------------------------------------------------------------------------------------
// Column names

namespace {

// Picks a translated message by pointer to member. The module holding the translations may be
// null, in which case the Romanian text given as Fallback is used.
template <class M>
std::string TextOf(M* Module, TmlText M::*Item, const char* Fallback) {
  return Module ? (Module->*Item).Text() : std::string(Fallback);
}

// Compares ranges instead of asking the locale, so accented letters and the bytes of a multi-byte
// UTF-8 character are not letters here.
bool AsciiLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }

}  // namespace

// Returns one message per broken rule, and an empty list when the alias is good. A missing alias
// stops at once, because the other rules have nothing to look at. "1ab" gives two messages: it has
// 3 characters, fewer than 5, and it does not start with a letter.
std::vector<std::string> ValidateAlias(const std::string& Expression, const std::string& Alias) {
  using pf::rtl::format;
  std::vector<std::string> Out;
  const std::string Trimmed = TrimBoth(Alias);
  if (Trimmed.empty()) {
    Out.push_back(format(TextOf(Ml1, &TMl1::mlAlegeUnAliasColoanaS, "Alege un alias (coloana %s)"), Expression));
    return Out;
  }
  if (pf::rtl::utf8::length(Trimmed) < 5)
    Out.push_back(format(TextOf(Ml1, &TMl1::mlAliasulTrebuieSaAibaMinim5CaractereColoanaS,
                                "Aliasul trebuie sa aiba minim 5 caractere##'%s'"),
                         Alias));
  // The length above is taken from the trimmed alias, but this test and the loop below use the
  // alias as typed. A blank in front is therefore refused here, and a blank behind it as a special
  // character.
  if (!AsciiLetter(Alias[0]))
    Out.push_back(format(TextOf(Ml1, &TMl1::mlAliasulTrebuieSaInceapaCuOLiteraColoanaS,
                                "Aliasul trebuie sa inceapa cu o litera##'%s'"),
                         Alias));
  // Characters, not bytes: a letter outside ASCII is one refused character.
  const std::u32string Chars = pf::rtl::utf8::toUtf32(Alias);
  // Starts at the second character, as the first was judged by the letter rule. Each refused
  // character adds its own message.
  for (size_t i = 1; i < Chars.size(); ++i) {
    const char32_t C = Chars[i];
    // The test against 0x80 must come before the cast: a cast to char would cut the code point, so
    // that U+0141 would become 0x41, the letter A, and pass.
    if (C < 0x80 && (AsciiLetter(static_cast<char>(C)) || (C >= '0' && C <= '9') || C == '_')) continue;
    Out.push_back(format(TextOf(Ml1, &TMl1::mlAliasulNuPoateContineCaractereSpecialeColoanaS,
                                "Aliasul nu poate contine caracterul special: '%s' ##Alias: %s"),
                         pf::rtl::utf8::fromCodePoint(C), Alias));
  }
  return Out;
}

// The reserved name and a repeated alias end the check at their row, whose index from 0 goes into
// StopRow; faults of a single alias are collected and the check goes on. Aliases are compared in
// upper case, so "Total1" in row 0 and "TOTAL1" in row 1 stop with StopRow 1. A second empty alias
// also counts as repeated.
TAliasCheck ValidateAliases(const std::vector<TViewDesignColumn>& Columns) {
  using pf::rtl::format;
  TAliasCheck R;
  std::vector<std::string> Seen;
  for (size_t i = 0; i < Columns.size(); ++i) {
    const std::string Up = pf::rtl::upperCase(Columns[i].Alias);
    if (Up == "UNITAR") {
      R.Messages.push_back(
          TextOf(Ml1, &TMl1::mlUnitarEsteUnNumeRezervatGasesteAltNume, "UNITAR este un nume rezervat. Gaseste alt nume!"));
      R.StopRow = static_cast<int>(i);
      return R;
    }
    if (std::find(Seen.begin(), Seen.end(), Up) != Seen.end()) {
      R.Messages.push_back(format(
          TextOf(Ml1, &TMl1::mlAliasurileTrebuieSaFieUniceColoanaS, "Aliasurile trebuie sa fie unice (coloana %s)"),
          Columns[i].Coloana));
      R.StopRow = static_cast<int>(i);
      return R;
    }
    Seen.push_back(Up);
    for (std::string& M : ValidateAlias(Columns[i].Coloana, Columns[i].Alias)) R.Messages.push_back(std::move(M));
  }
  return R;
}

// ---------------------------------------------------------------------------------------------------------------
// Column catalogue

std::string CatalogueTypeName(const pf::db::ColumnInfo& Column) {
  using pf::db::SqlType;
  // Gives the Oracle name under which a result column appears in the catalogue rows made by
  // AddSqlJoinColumns. Types without a case of their own are given as VARCHAR2.
  switch (Column.type) {
    case SqlType::SmallInt: case SqlType::Integer: case SqlType::Float: case SqlType::Numeric: return "NUMBER";
    case SqlType::Date: case SqlType::DateTime: return "DATE";
    case SqlType::Blob: return "BLOB";
    case SqlType::Memo: return "NCLOB";
    default: return "VARCHAR2";
  }
}

// Types of fixed width get that width whatever size the driver gives; texts keep their declared
// size. The result never passes 4000: a string of 50 gives 50, a text of size 0 gives 4000 and a
// memo of 100000 is cut to 4000.
std::int32_t CatalogueLength(const pf::db::ColumnInfo& Column) {
  using pf::db::SqlType;
  int Size = Column.size;
  switch (Column.type) {
    case SqlType::SmallInt: case SqlType::Boolean: Size = 2; break;
    case SqlType::Integer: case SqlType::Date: case SqlType::Time: Size = 4; break;
    case SqlType::LargeInt: case SqlType::Float: case SqlType::DateTime: Size = 8; break;
    case SqlType::Numeric: Size = 34; break;
    case SqlType::String: case SqlType::FixedChar: case SqlType::Memo: case SqlType::Blob: case SqlType::Unknown:
      if (Size <= 0) Size = 4000;  // unbounded text
      break;
  }
  return std::min(Size, 4000);
}

// Builds the table list for JoinColumns, such as "CLIENTI C,ORASE O". Joins on a sub-select have
// no table name and are left out here; AddJoinColumns handles them apart. Each entry brings its
// comma in front, so the first character is dropped at the end.
std::string JoinTableList(const std::vector<TViewDesignJoin>& Joins) {
  std::string L;
  for (const TViewDesignJoin& J : Joins)
    if (!J.TableName.empty()) L += "," + pf::rtl::upperCase(J.TableName) + " " + pf::rtl::upperCase(J.Alias);
  return L.empty() ? L : L.substr(1);
}

// Runs the procedures in the given order as one unit. A null argument means the procedure is run
// without setting a parameter. The arguments are passed as pointers, so the strings must live
// until this returns. Without a connection it throws before anything is run.
void TViewColsServer::RunInTransaction(const std::vector<std::pair<std::string, const std::string*>>& Calls) {
  TKalvSQLConnection* C = FConnection ? FConnection : g_CurrentConnection;
  if (!C) throw pf::rtl::Exception("No connection");
  // If the caller already has a transaction open, the calls join it, and commit or rollback stay
  // with whoever started it. Ending it here would also end work that does not belong to the
  // designer.
  const bool Own = !C->inTransaction();
  if (Own) C->startTransaction();
  try {
    for (const auto& [Name, Argument] : Calls) {
      TKalvDBStoredProc P;
      P.SetSqlConnection(C);
      P.SetProcName(Name);
      P.prepare();
      if (Argument) {
        // For a function the first parameter is its result, so the argument goes to the second
        // one; for a procedure it goes to the first.
        const std::size_t First = P.params().count() > 0 && P.params()[0].paramType() == pf::db::ptResult ? 1 : 0;
        P.params()[First].setAsString(*Argument);
      }
      P.ExecProc();
    }
    if (Own) C->commit();
  } catch (...) {
    // The connection is asked again because the error may have come from the commit, with the
    // transaction already over. The error itself goes on to the caller.
    if (Own && C->inTransaction()) C->rollback();
    throw;
  }
}

// Reads the catalogue that the procedures have just prepared, so it must follow RunInTransaction
// on the same connection. Both callers do so, and the check for a missing connection there covers
// this method too.
std::vector<TCatalogueRow> TViewColsServer::ReadCatalogue() {
  TKalvSQLConnection* C = FConnection ? FConnection : g_CurrentConnection;
  // FillColumnTree starts a new root whenever the table name changes, so the rows of one table
  // must come together; the sort order sees to that.
  pf::db::ResultSet R = C->ExecuteSingle("SELECT TABLA, COLOANA, TIPCOL, LUNGIME FROM TMP_LIST_COLS order by TABLA, COLOANA");
  std::vector<TCatalogueRow> Rows;
  for (const auto& Row : R.rows) {
    TCatalogueRow T;
    // A null cell leaves the field at its default instead of being read. A length that is not a
    // number becomes 0.
    if (Row.size() > 0 && Row[0]) T.Tabla = *Row[0];
    if (Row.size() > 1 && Row[1]) T.Coloana = *Row[1];
    if (Row.size() > 2 && Row[2]) T.TipCol = *Row[2];
    if (Row.size() > 3 && Row[3]) T.Lungime = pf::rtl::strToIntDef(*Row[3], 0);
    Rows.push_back(std::move(T));
  }
  return Rows;
}

std::vector<TCatalogueRow> TViewColsServer::ViewColumns(const std::string& ViewName) {
  RunInTransaction({{"pkg_list_Struct.adunaColoaneleXView", &ViewName}});
  return ReadCatalogue();
}

std::vector<TCatalogueRow> TViewColsServer::JoinColumns(const std::string& TableList) {
  // The table list must be set before the columns are collected. The three calls share one
  // transaction, and if one of them throws, the catalogue is not read.
  RunInTransaction({{"Pkg_List_Struct.SetTableSpecRezerva", &TableList},
                    {"pkg_list_struct.AdunaColoanele", nullptr},
                    {"pkg_list_struct.SetTableSpecFROMRezerva", nullptr}});
  return ReadCatalogue();
}

// ---------------------------------------------------------------------------------------------------------------
// The extra-columns designer

namespace ui = pf::ui;

namespace {

// Controls get their place before their alignment, so that controls aligned to the same side keep this order.
template <class C>
C* Place(C* Ctl, ui::WinControl* Parent, int X, int Y, int W, int H, ui::Align A) {
  Ctl->setParent(Parent);
  Ctl->setBounds(X, Y, W, H);
  Ctl->setAlign(A);
  return Ctl;
}

// A splitter is aligned first: it is born aligned to the left, where bounds across would make it fill its parent.
void NewSplitter(TFrmViewCols* F, ui::WinControl* Parent, int X, int Y, int W, int H, ui::Align A) {
  auto* S = new ui::Splitter(F);
  S->setParent(Parent);
  S->setAlign(A);
  S->setBounds(X, Y, W, H);
}

ui::Panel* NewPanel(TFrmViewCols* F, ui::WinControl* Parent, const char* Name, int X, int Y, int W, int H, ui::Align A) {
  auto* P = new ui::Panel(F);
  P->setName(Name);
  P->setBevelOuter(ui::bvNone);
  P->setShowCaption(false);
  return Place(P, Parent, X, Y, W, H, A);
}

ui::Label* NewLabel(TFrmViewCols* F, ui::WinControl* Parent, const std::string& Caption, int X, int Y, int W, int H,
                    ui::Align A) {
  auto* L = new ui::Label(F);
  L->setCaption(Caption);
  L->setLayout(ui::tlCenter);
  L->font().setStyle(ui::fsBold);
  return Place(L, Parent, X, Y, W, H, A);
}

TKalvTouchButton* NewButton(TFrmViewCols* F, ui::WinControl* Parent, const char* Name, const std::string& Caption,
                            TKalvButtonKind Kind, int X, int Y, int W, int H, ui::Align A) {
  auto* B = new TKalvGlassButton(F);
  B->setName(Name);
  B->SetKind(Kind);
  B->setShowHint(true);
  B->setCaption(Caption);
  return Place(B, Parent, X, Y, W, H, A);
}

// The editor is bound to one field of a table, so typing changes the current row directly and no
// code has to copy texts between controls and tables. The data still has to be posted before the
// tables are read.
ui::SqlEditor* NewEditor(TFrmViewCols* F, ui::WinControl* Parent, const char* Name, pf::db::DataSource* Source,
                         const char* Field, bool Highlight) {
  auto* E = new ui::SqlEditor(F);
  E->setName(Name);
  Place(E, Parent, 0, 40, 100, 100, ui::alClient);
  E->setDataSource(Source);
  E->setDataField(Field);
  if (Highlight) E->setHighlighter(ui::shOracleSql);
  return E;
}

void ConfigureProposal(ui::CompletionProposal* P, bool WithGlobals) {
  static const char* const Common[] = {"Select", "From", "Where", "Inner join", "Outer join", "join", "Order by",
                                       "Group by"};
  static const char* const Globals[] = {"PKG_GLOBALS.DATASTART", "PKG_GLOBALS.DATASTOP", "PKG_GLOBALS.ANSTART",
                                        "PKG_GLOBALS.LUNASTART", "PKG_GLOBALS.ANSTART*12+PKG_GLOBALS.LUNASTART",
                                        "PKG_GLOBALS.ANSTOP", "PKG_GLOBALS.LUNASTOP",
                                        "PKG_GLOBALS.ANSTOP*12+PKG_GLOBALS.LUNASTOP"};
  static const char* const Inserts[] = {"Select", "From", "Where", "Left join", "Inner join", "Outer join", "join",
                                        "Order by", "Group by", "Extract(Year from Sysdate)",
                                        "Extract(Month from Sysdate)",
                                        "12*Extract(Year from Sysdate)+Extract(Month from Sysdate)"};
  for (const char* T : Common) P->itemList().add(T);
  for (const char* T : Inserts) P->insertList().add(T);
  // The package globals are offered for sub-selects and filters, but not in the proposal made for
  // column expressions.
  if (WithGlobals)
    for (const char* T : Globals) {
      P->itemList().add(T);
      P->insertList().add(T);
    }
  P->insertList().add("");
  P->insertList().add("");
  P->setTriggerChars("/?.");
  P->setEndOfTokenChars("()[]. ");
  P->setTimerInterval(100);
  P->setShortCut(ui::VK_SPACE, ui::ssCtrl);
}

std::string FieldText(pf::db::DataSet& D, const char* Name) { return D.fieldByName(Name).asString(); }

// What is typed into a row belongs to the table only after a post. Code here calls this before it
// walks the rows or appends a new one, so that a row still being edited is not missed.
void PostIfEditing(pf::db::DataSet& D) {
  if (D.state() == pf::db::dsEdit || D.state() == pf::db::dsInsert) D.post();
}

}  // namespace

TFrmViewCols::TFrmViewCols(pf::rtl::Component* AOwner) : TKalvDBEditForm(AOwner) {
  setName("FrmViewCols");
  setClientSize(1100, 680);
  setPosition(ui::poMainFormCenter);
  setKeyPreview(true);
  // The three tables.
  FDataSet = std::make_unique<pf::db::MemTable>();
  FDataSet->fieldDefs().add("coloana", pf::db::ftString, 3000);
  FDataSet->fieldDefs().add("Alias", pf::db::ftString, 50);
  FDataSet->fieldDefs().add("Display", pf::db::ftString, 50);
  FDataSet->createDataSet();
  // The filter is a single text, but it is kept in a table of its own so that its editor can be
  // bound like the others.
  FDatasetFilter = std::make_unique<pf::db::MemTable>();
  FDatasetFilter->fieldDefs().add("Filtru", pf::db::ftString, 3000);
  FDatasetFilter->createDataSet();
  FDataSetJoin = std::make_unique<pf::db::MemTable>();
  FDataSetJoin->fieldDefs().add("Cod", pf::db::ftInteger);
  FDataSetJoin->fieldDefs().add("Alias", pf::db::ftString, 50);
  FDataSetJoin->fieldDefs().add("TableName", pf::db::ftString, 100);
  FDataSetJoin->fieldDefs().add("JoinCond", pf::db::ftString, 1000);
  FDataSetJoin->fieldDefs().add("SQL", pf::db::ftMemo);
  FDataSetJoin->createDataSet();
  ds = new pf::db::DataSource(this);
  ds->setDataSet(FDataSet.get());
  dsSQLF = new pf::db::DataSource(this);
  dsSQLF->setDataSet(FDatasetFilter.get());
  dsSQL = new pf::db::DataSource(this);
  dsSQL->setDataSet(FDataSetJoin.get());
  // This switch is global. While it is set, GetColsFromDB does not start the alias scan and
  // RegisterCatalogueAliases returns at once; ChkProposalChanging is what clears it.
  g_AutoCompleteOff = true;
  // The layout binds editors and grids to the data sources, so the tables and sources above must
  // exist before it runs.
  BuildLayout();
  loaded();
  SetCaption("Coloane suplimentare VIEW");
}

// Takes the bindings apart from the outside in: the completion helpers, which were given plain
// pointers to editors and tables, then the controls, then the data sources. The tables are members
// and go before the base class destructor runs, so a component owned by the form must not point to
// them any more.
TFrmViewCols::~TFrmViewCols() {
  SQLEditorE.reset();
  SQLEditorS.reset();
  for (ui::SqlEditor* E : {MemoS, MSQL, MExpresie, MFilter})
    if (E) E->setDataSource(nullptr);
  for (TKalvDBGrid* G : {oGrid, GJoin})
    if (G) G->setDataSource(nullptr);
  for (pf::db::DataSource* D : {ds, dsSQL, dsSQLF}) D->setDataSet(nullptr);
  // The nodes carry plain pointers into FSuplCols, which is destroyed with the members, so the
  // nodes have to go first.
  if (tree) tree->items().clear();
}

void TFrmViewCols::BuildLayout() {
  // These repeat the client size set in the constructor; the bounds below are worked out from
  // them, so the two places must agree.
  const int W = 1100, H = 680;
  PTopBar = NewPanel(this, this, "PTopBar", 0, 30, W, 44, ui::alTop);
  NewLabel(this, PTopBar, "  Coloane disponibile", 0, 0, 262, 44, ui::alLeft);
  NewLabel(this, PTopBar, "Coloane suplimentare", 262, 0, 180, 44, ui::alLeft);
  BClose = NewButton(this, PTopBar, "BClose", "", mkXRosu, W - 44, 0, 44, 44, ui::alRight);
  BClose->SetModalResult(ui::mrCancel);
  BClose->setCancel(true);
  BtnOK = NewButton(this, PTopBar, "BtnOK", "O&K", mkOK, W - 144, 0, 100, 44, ui::alRight);
  BtnOK->SetModalResult(ui::mrOk);
  // BtnOKClick decides the final result itself. It sets mrNone when the design is refused, which
  // keeps the designer open despite the button's own mrOk.
  BtnOK->onClick = [this](pf::rtl::Component*) { BtnOKClick(); };
  pImport = NewPanel(this, PTopBar, "pImport", W - 560, 0, 416, 44, ui::alRight);
  NewLabel(this, pImport, "Fisier import ", 0, 0, 96, 44, ui::alLeft);
  bImport = NewButton(this, pImport, "bImport", "Importa", mkSagRight, 316, 0, 100, 44, ui::alRight);
  bImport->setEnabled(false);
  bImport->onClick = [this](pf::rtl::Component*) { bImportClick(); };
  cboFile = new ui::ComboBox(this);
  cboFile->setName("cboFile");
  cboFile->setStyle(ui::csDropDownList);
  Place(cboFile, pImport, 100, 10, 210, 24, ui::alNone);
  cboFile->onChange = [this](pf::rtl::Component*) { bImport->setEnabled(cboFile->itemIndex() >= 0); };
  ChkProposal = new TKalvActiveCheckBox(this);
  ChkProposal->setName("ChkProposal");
  ChkProposal->setCaption("Autocomplete enabled");
  ChkProposal->setVisible(false);
  Place(ChkProposal, PTopBar, 450, 12, 150, 20, ui::alNone);
  NewLabel(this, PTopBar, "        Sabloane pentru functii SQL        ", 442, 0, 0, 44, ui::alLeft)->setVisible(false);

  // The body starts below the title (30) and the top bar (44), which leaves 680 - 74 = 606 in
  // height. The tree takes 260 and its splitter 4, so the right side is 1100 - 264 = 836 wide.
  const int Top = 74, Body = H - Top;
  PS2 = NewPanel(this, this, "PS2", 0, Top, 260, Body, ui::alLeft);
  tree = new TKalvTreeView(this);
  tree->setName("tree");
  tree->setReadOnly(true);
  tree->setRowSelect(true);
  tree->setSortType(ui::stText);
  tree->setMultiSelect(true);
  tree->onDblClick = [this](pf::rtl::Component*) { treeDblClick(); };
  Place(tree, PS2, 0, 0, 260, Body, ui::alClient);
  NewSplitter(this, this, 260, Top, 4, Body, ui::alLeft);

  const int AW = W - 264;
  Pall = NewPanel(this, this, "Pall", 264, Top, AW, Body, ui::alClient);
  PTop = NewPanel(this, Pall, "PTop", 0, 0, AW, 250, ui::alTop);
  NewSplitter(this, Pall, 0, 250, AW, 4, ui::alTop);
  PColumns = NewPanel(this, Pall, "PColumns", 0, 254, AW, Body - 254, ui::alClient);

  PSQL = NewPanel(this, PTop, "PSQL", AW - 360, 0, 360, 250, ui::alRight);
  NewLabel(this, PSQL, " SQL care inlocuieste tabela de JOIN", 0, 0, 360, 24, ui::alTop);
  // This editor, MemoS and GJoin share dsSQL, so they show the same join: moving in the grid
  // changes the row that both editors work on.
  MSQL = NewEditor(this, PSQL, "MSQL", dsSQL, "SQL", true);
  NewSplitter(this, PTop, AW - 364, 0, 4, 250, ui::alRight);
  PJoinuri = NewPanel(this, PTop, "PJoinuri", 0, 0, AW - 364, 250, ui::alClient);
  ui::Panel* JoinHead = NewPanel(this, PJoinuri, "PJoinHead", 0, 0, AW - 364, 30, ui::alTop);
  NewLabel(this, JoinHead, " Descriere tabele pentru JOIN", 0, 0, 220, 30, ui::alLeft);
  joinTableAddBtn = NewButton(this, JoinHead, "joinTableAddBtn", "", mkPlusAdd, 220, 0, 30, 30, ui::alLeft);
  joinTableAddBtn->onClick = [this](pf::rtl::Component*) { joinTableAddBtnClick(); };
  joinTableDelBtn = NewButton(this, JoinHead, "joinTableDelBtn", "", mkMinusDel, 250, 0, 30, 30, ui::alLeft);
  joinTableDelBtn->onClick = [this](pf::rtl::Component*) { joinTableDelBtnClick(); };
  BUp = NewButton(this, JoinHead, "BUp", "", mkSagUp, 280, 0, 30, 30, ui::alLeft);
  BUp->setHint("Muta coloana in sus");
  BUp->onClick = [this](pf::rtl::Component*) { BUpClick(true); };
  BDown = NewButton(this, JoinHead, "BDown", "", mkSagDown, 310, 0, 30, 30, ui::alLeft);
  BDown->setHint("Muta coloana in jos");
  BDown->onClick = [this](pf::rtl::Component*) { BUpClick(false); };
  // The SQL panel (360) and its splitter (4) leave 836 - 364 = 472, of which the grid and the
  // condition panel get 236 each.
  const int GW = (AW - 364) / 2;
  ui::Panel* CondPanel = NewPanel(this, PJoinuri, "PJoinCond", GW, 30, AW - 364 - GW, 220, ui::alRight);
  ui::Panel* CondHead = NewPanel(this, CondPanel, "PJoinCondHead", 0, 0, AW - 364 - GW, 24, ui::alTop);
  BCols = NewButton(this, CondHead, "BCols", "", mkSagLeft, 0, 0, 28, 24, ui::alLeft);
  BCols->setHint("Reincarca coloanele disponibile");
  BCols->onClick = [this](pf::rtl::Component*) { BColsClick(); };
  NewLabel(this, CondHead, " Descriere conditii de JOIN", 28, 0, 200, 24, ui::alClient);
  MemoS = NewEditor(this, CondPanel, "MemoS", dsSQL, "JoinCond", false);
  GJoin = new TKalvDBGrid(this);
  GJoin->setName("GJoin");
  GJoin->SetUseFilter(false);
  Place(GJoin, PJoinuri, 0, 30, GW, 220, ui::alClient);
  // The grid gets columns for the table name and the alias only; the condition and the sub-select
  // of the row are edited in the two editors beside it.
  GJoin->columns().setState(ui::csCustomized);
  for (auto [Field, Title] : {std::pair{"TableName", "Tabela de JOIN"}, std::pair{"Alias", "Alias"}}) {
    auto* Col = static_cast<TKalvDBColumn*>(GJoin->columns().add());
    Col->setFieldName(Field);
    Col->title().setCaption(Title);
    Col->setWidth(140);
  }
  GJoin->setDataSource(dsSQL);

  // With a body of 606, the 250 of the join part and a splitter of 4 leave 352 here. The 124 taken
  // off below are the head (30), the filter (90) and its splitter (4), which leaves 228 for the
  // grid and the expression.
  const int CH = Body - 254;
  ui::Panel* ColHead = NewPanel(this, PColumns, "PColHead", 0, 0, AW, 30, ui::alTop);
  NewLabel(this, ColHead, " Coloane noi", 0, 0, 120, 30, ui::alLeft);
  bAdd = NewButton(this, ColHead, "bAdd", "", mkPlusAdd, 120, 0, 30, 30, ui::alLeft);
  bAdd->onClick = [this](pf::rtl::Component*) { bAddClick(); };
  bDel = NewButton(this, ColHead, "bDel", "", mkMinusDel, 150, 0, 30, 30, ui::alLeft);
  bDel->onClick = [this](pf::rtl::Component*) { bDelClick(); };
  PFilter = NewPanel(this, PColumns, "PFilter", 0, CH - 90, AW, 90, ui::alBottom);
  NewLabel(this, PFilter, " Conditie de filtrare", 0, 0, AW, 24, ui::alTop);
  MFilter = NewEditor(this, PFilter, "MFilter", dsSQLF, "Filtru", true);
  NewSplitter(this, PColumns, 0, CH - 94, AW, 4, ui::alBottom);
  PExp = NewPanel(this, PColumns, "PExp", AW - 360, 30, 360, CH - 124, ui::alRight);
  ui::Panel* ExpHead = NewPanel(this, PExp, "PExpHead", 0, 0, 360, 24, ui::alTop);
  NewLabel(this, ExpHead, " Descriere expresie pentru coloana: ", 0, 0, 250, 24, ui::alLeft);
  DBText1 = NewLabel(this, ExpHead, "", 250, 0, 110, 24, ui::alClient);
  DBText1->setName("DBText1");
  MExpresie = NewEditor(this, PExp, "MExpresie", ds, "coloana", true);
  NewSplitter(this, PColumns, AW - 364, 30, 4, CH - 124, ui::alRight);
  ui::Panel* PGrid = NewPanel(this, PColumns, "PGrid", 0, 30, AW - 364, CH - 124, ui::alClient);
  GFilter = new TKalvStringGrid(this);
  GFilter->setName("GFilter");
  GFilter->setRowCount(1);
  GFilter->setFixedRows(0);
  Place(GFilter, PGrid, 0, 0, AW - 364, 24, ui::alTop);
  oGrid = new TKalvDBGrid(this);
  oGrid->setName("oGrid");
  Place(oGrid, PGrid, 0, 24, AW - 364, CH - 148, ui::alClient);
  oGrid->columns().setState(ui::csCustomized);
  for (auto [Field, Title] : {std::pair{"Alias", "Alias"}, std::pair{"Display", "Denumire"}}) {
    auto* Col = static_cast<TKalvDBColumn*>(oGrid->columns().add());
    Col->setFieldName(Field);
    Col->title().setCaption(Title);
    Col->setWidth(160);
  }
  oGrid->setDataSource(ds);
  oGrid->SetUseFilter(true);
  oGrid->SetFilterGrid(GFilter);
  oGrid->InitFilter();
  // DBText1 is a plain label, so it has to be set whenever the current row or its data changes. An
  // empty table has no alias to read and clears the label.
  ds->onDataChange = [this](pf::rtl::Component*, pf::db::Field*) {
    DBText1->setCaption(FDataSet->isEmpty() ? std::string() : FieldText(*FDataSet, "Alias"));
  };

  // A double click on an expression, a sub-select or a join condition copies the whole text.
  for (ui::SqlEditor* E : {MExpresie, MSQL, MemoS})
    E->onDblClick = [E](pf::rtl::Component*) {
      E->selectAll();
      E->copyToClipboard();
    };

  SynCompletionProposalE = new ui::CompletionProposal(this);
  SynCompletionProposalE->setName("SynCompletionProposalE");
  ConfigureProposal(SynCompletionProposalE, false);
  SynCompletionProposalS = new ui::CompletionProposal(this);
  SynCompletionProposalS->setName("SynCompletionProposalS");
  ConfigureProposal(SynCompletionProposalS, true);
  SynCompletionProposalF = new ui::CompletionProposal(this);
  SynCompletionProposalF->setName("SynCompletionProposalF");
  ConfigureProposal(SynCompletionProposalF, true);
}

// The order matters. The design is read before the catalogue, because the columns of the joins are
// looked up from the join rows, and the completion helpers exist before GetColsFromDB asks them to
// scan.
void TFrmViewCols::doShow() {
  TKalvDBEditForm::doShow();
  if (TitleBar()) TitleBar()->AllowGrayed = false;
  // Made on the first show and not in the constructor, since ExecuteViewColsDesigner sets the
  // connection and the catalogue only after the form has been created.
  if (!SQLEditorE) {
    if (!SQLCatalogue) SQLCatalogue = ConnectionCatalogue(FConnection);
    SQLEditorE = std::make_unique<TSQLEditorX>(MExpresie, SynCompletionProposalE, FDataSet.get(), "?", SQLCatalogue);
    SQLEditorS = std::make_unique<TSQLEditorX>(MSQL, SynCompletionProposalS, FDataSetJoin.get(), "?", SQLCatalogue);
    SQLEditorE->OnCheckAliases = [this](TSQLEditor* E) { RegisterCatalogueAliases(E); };
    SQLEditorS->OnCheckAliases = [this](TSQLEditor* E) { RegisterCatalogueAliases(E); };
  }
  ListImportFiles();
  readDesignFromFile("");
  // The filter editor needs a row to write to, even when no design was found.
  if (FDatasetFilter->isEmpty()) {
    FDatasetFilter->append();
    FDatasetFilter->post();
  }
  GetColsFromDB();
  oGrid->ExpandToGridWidth();
}

void TFrmViewCols::resize() {
  TKalvDBEditForm::resize();
  // The constructor sets the client size before BuildLayout makes the grid, so a resize may come
  // while GJoin is still null.
  if (GJoin) GJoin->ExpandToGridWidth();
}

// --- view design text

std::string TFrmViewCols::DesignFileName(const std::string& impFileName) const {
  // An import names its file in full, as ListImportFiles found it in the settings folder; without
  // a name the file is the view's own.
  if (!impFileName.empty()) return g_SettingsFolder + impFileName;
  return ViewDesignFileName(g_SettingsFolder, FViewName, IscustomForm, CurrentCompanyShortName(FConnection));
}

// Posts pending edits and copies the three tables into one design, then returns to the row where
// the user was. Bound controls are switched off so that they do not follow the walk. Rows hidden
// by a filter on FDataSet are not seen, which is why BtnOKClick lifts the filter first.
TViewDesign TFrmViewCols::DesignFromTables() {
  TViewDesign D;
  for (pf::db::MemTable* T : {FDataSet.get(), FDataSetJoin.get(), FDatasetFilter.get()}) PostIfEditing(*T);
  FDataSet->disableControls();
  const int At = FDataSet->recNo();
  for (FDataSet->first(); !FDataSet->eof(); FDataSet->next())
    D.Columns.push_back({FieldText(*FDataSet, "coloana"), FieldText(*FDataSet, "Alias"), FieldText(*FDataSet, "Display")});
  // Without a current row there is no position to go back to.
  if (At > 0) FDataSet->setRecNo(At);
  FDataSet->enableControls();
  D.Joins = JoinRows();
  if (!FDatasetFilter->isEmpty()) D.Filter = FieldText(*FDatasetFilter, "Filtru");
  return D;
}

// Also posts a join still being typed, so calling it can change the state of the table.
// Half-filled rows are returned as they are; leaving them out is up to the writer and to the code
// that uses them. The values are given in the field order of TViewDesignJoin, which must be kept.
std::vector<TViewDesignJoin> TFrmViewCols::JoinRows() {
  std::vector<TViewDesignJoin> Rows;
  PostIfEditing(*FDataSetJoin);
  FDataSetJoin->disableControls();
  const int At = FDataSetJoin->recNo();
  for (FDataSetJoin->first(); !FDataSetJoin->eof(); FDataSetJoin->next())
    Rows.push_back({FieldText(*FDataSetJoin, "Alias"), FieldText(*FDataSetJoin, "TableName"),
                    FieldText(*FDataSetJoin, "JoinCond"), FieldText(*FDataSetJoin, "SQL")});
  if (At > 0) FDataSetJoin->setRecNo(At);
  FDataSetJoin->enableControls();
  return Rows;
}

void TFrmViewCols::writeDesignToFile() {
  if (FViewName.empty()) return;
  WriteViewDesignFile(DesignFileName(), DesignFromTables());
}

// Adds to what the tables hold and clears nothing, so bImportClick empties them first. An empty
// name means the view's own file. existaFisier remembers whether a design was read, and BtnOKClick
// needs it to tell a design that was emptied from one that never existed.
void TFrmViewCols::readDesignFromFile(const std::string& impFileName) {
  existaFisier = false;
  if (FViewName.empty()) return;
  TViewDesign D;
  if (!ReadViewDesignFile(DesignFileName(impFileName), D)) return;
  existaFisier = true;
  FDatasetFilter->append();
  FDatasetFilter->fieldByName("Filtru").setAsString(D.Filter);
  FDatasetFilter->post();
  for (const TViewDesignJoin& J : D.Joins) {
    FDataSetJoin->append();
    FDataSetJoin->fieldByName("Alias").setAsString(J.Alias);
    FDataSetJoin->fieldByName("TableName").setAsString(J.TableName);
    FDataSetJoin->fieldByName("JoinCond").setAsString(J.JoinCond);
    FDataSetJoin->fieldByName("SQL").setAsString(J.SQL);
    FDataSetJoin->post();
  }
  for (const TViewDesignColumn& C : D.Columns) {
    FDataSet->append();
    FDataSet->fieldByName("coloana").setAsString(C.Coloana);
    FDataSet->fieldByName("Alias").setAsString(C.Alias);
    FDataSet->fieldByName("Display").setAsString(C.Display);
    FDataSet->post();
  }
  // Appending leaves both tables on their last row; the user should start at the first.
  FDataSet->first();
  FDataSetJoin->first();
}

// --- catalogue

int TFrmViewCols::GetColsFromDB() {
  ui::screen().setCursor(ui::crHourGlass);
  // The cursor goes back in a destructor because AddJoinColumns may throw when the refresh button
  // asked for the columns.
  struct RestoreCursor {
    ~RestoreCursor() { ui::screen().setCursor(ui::crDefault); }
  } Restore;
  try {
    tabCols = TViewColsServer(FConnection).ViewColumns(FViewName);
  } catch (...) {
    // a view whose catalogue cannot be read offers its joins' columns only
  }
  // The join columns are added behind those of the view, so this must follow the assignment above,
  // which replaces the list.
  AddJoinColumns();
  const int Count = static_cast<int>(tabCols.size());
  FillColumnTree();
  // The scan ends up in RegisterCatalogueAliases, which reads tabCols, so it has to wait until the
  // list is complete. Both helpers are made together, so testing one is enough.
  if (!g_AutoCompleteOff && SQLEditorE) {
    SQLEditorE->CheckAliases();
    SQLEditorS->CheckAliases();
  }
  return Count;
}

// Joins on tables are sent to the server as one list. Joins on a sub-select have no table there to
// look up, so their columns are taken from the query itself, one join at a time.
void TFrmViewCols::AddJoinColumns() {
  const std::vector<TViewDesignJoin> Joins = JoinRows();
  const std::string List = JoinTableList(Joins);
  if (!List.empty()) {
    try {
      for (TCatalogueRow& R : TViewColsServer(FConnection).JoinColumns(List)) tabCols.push_back(std::move(R));
    } catch (...) {
      // As for the view's own catalogue: a server that cannot list the join tables' columns leaves them out of the
      // tree when the designer opens; the refresh button shows why.
      if (FromButon) throw;
    }
  }
  for (const TViewDesignJoin& J : Joins) {
    // As in the writer, a table name takes precedence over a sub-select. Each sub-select has its
    // own try, so one that cannot be read does not cost the columns of the next when the designer
    // opens.
    if (!J.TableName.empty() || J.SQL.empty()) continue;
    try {
      AddSqlJoinColumns(J.SQL, pf::rtl::upperCase(J.Alias));
    } catch (...) {
      if (FromButon) throw;
    }
  }
}

// The alias stands in for the table name: alias ADR with a result column ORAS gives the table
// "ADR" and the column "ADR.ORAS". RegisterCatalogueAliases knows a sub-select by this match of
// table and prefix.
void TFrmViewCols::AddSqlJoinColumns(const std::string& S, const std::string& A) {
  if (!SQLCatalogue) SQLCatalogue = ConnectionCatalogue(FConnection);
  for (const pf::db::ColumnInfo& C : SQLCatalogue->SelectColumns(S))
    tabCols.push_back({A, A + "." + C.name, CatalogueTypeName(C), CatalogueLength(C)});
}

// Builds one root per table with its columns below. The nodes keep plain pointers to objects owned
// by FSuplCols, so the nodes are cleared before the objects. The objects are held by unique_ptr,
// so their addresses stay the same while the vector grows.
void TFrmViewCols::FillColumnTree() {
  tree->items().beginUpdate();
  tree->items().clear();
  FSuplCols.clear();
  std::string Previous;
  ui::TreeNode* Root = nullptr;
  for (const TCatalogueRow& R : tabCols) {
    auto Col = std::make_unique<TSuplCol>();
    // The alias offered for a column cannot hold a dot, as ValidateAlias would refuse it: "C.NUME"
    // becomes "C_NUME".
    Col->Alias = stringReplace(R.Coloana, ".", "_");
    Col->TipCol = pf::rtl::upperCase(R.TipCol);
    Col->Sz = R.Lungime;
    if (!Root || R.Tabla != Previous) Root = tree->items().add(nullptr, R.Tabla);
    tree->items().addChildObject(Root, R.Coloana, Col.get());
    FSuplCols.push_back(std::move(Col));
    Previous = R.Tabla;
  }
  tree->items().endUpdate();
}

void TFrmViewCols::treeDblClick() {
  ui::TreeNode* N = tree->selected();
  // Table nodes carry no column object, so a double click on them adds nothing.
  if (!N || N->hasChildren() || !N->data()) return;
  const auto* Col = static_cast<const TSuplCol*>(N->data());
  const std::string& Caption = N->text();
  const size_t Dot = Caption.find('.');
  // A row still being edited is posted before the new one is added. A column "C.NUME" gives the
  // expression "C.NUME", the alias "C_NUME" and the caption "NUME"; without a dot the whole name
  // is the caption.
  PostIfEditing(*FDataSet);
  FDataSet->append();
  FDataSet->fieldByName("coloana").setAsString(Caption);
  FDataSet->fieldByName("Alias").setAsString(Col->Alias);
  FDataSet->fieldByName("Display")
      .setAsString(Dot == std::string::npos ? Caption : pf::rtl::utf8::left(Caption.substr(Dot + 1), 255));
  FDataSet->post();
}

// Gives the editor the text up to each blank or comma, so it sees the query grow word by word:
// "T.A, T.B x" is passed as "T.A", then "T.A,", then "T.A, T.B". The prefixes are copied, so the
// cost grows with the square of the length.
void TFrmViewCols::ScanSqlForAliases(TSQLEditor* Editor, const std::string& Text) {
  for (size_t i = 0; i < Text.size(); ++i)
    if (Text[i] == ' ' || Text[i] == ',') Editor->DetectAlias(Text.substr(0, i));
}

// Adds entries of the form prefix=table, such as "C=CLIENTI", to the completion helper. For a
// sub-select join the part behind the sign is its SQL, which is scanned for aliases too. Errors
// are swallowed because completion is only an aid and must not disturb the editing.
void TFrmViewCols::RegisterCatalogueAliases(TSQLEditor* Editor) {
  if (g_AutoCompleteOff || !Editor) return;
  try {
    const std::vector<TViewDesignJoin> Joins = JoinRows();
    std::string Last;
    for (const TCatalogueRow& R : tabCols) {
      const std::string P = R.Coloana.substr(0, R.Coloana.find('.'));
      std::string T = R.Tabla;
      // Table and prefix are equal for rows made by AddSqlJoinColumns, so the sub-select is looked
      // up by its alias. If none is found, the name is kept as it is.
      if (T == P)
        for (const TViewDesignJoin& J : Joins)
          if (pf::rtl::upperCase(J.Alias) == P && !J.SQL.empty()) {
            ScanSqlForAliases(Editor, J.SQL);
            T = J.SQL;
            break;
          }
      // Rows of one table follow each other, so comparing with the last entry is enough to add it
      // once for the run.
      if (P + "=" + T != Last) {
        Last = P + "=" + T;
        Editor->Alias.add(Last);
      }
    }
  } catch (...) {
  }
}

// --- the form's actions

void TFrmViewCols::ShowDesignError(const std::string& Text) {
  // Err is how a message shown deeper down reaches BtnOKClick, which clears it before the alias
  // check and reads it afterwards.
  ShowKalvMessage(Text, "", mtError, mbOKOnly, mbOK);
  Err = true;
}

// Shows the messages one after the other and moves to the row that stopped the check. The free
// function needs its namespace here, as this method has the same name and hides it.
bool TFrmViewCols::ValidateAliases() {
  std::vector<TViewDesignColumn> Rows = DesignFromTables().Columns;
  TAliasCheck Check = kvz::ValidateAliases(Rows);
  for (const std::string& M : Check.Messages) ShowDesignError(M);
  // StopRow counts from 0 and record numbers from 1, so StopRow 1 is record 2. The two match only
  // while the table is unfiltered, as it is during BtnOKClick.
  if (Check.StopRow >= 0) FDataSet->setRecNo(Check.StopRow + 1);
  return Check.Messages.empty();
}

void TFrmViewCols::BtnOKClick() {
  // The checks and the writer see every row, whatever the grid's filter row shows.
  const bool WasFiltered = FDataSet->filtered();
  const std::string WasFilter = FDataSet->filter();
  // Puts the grid's filter back on each way out of the method, and there are several. Exceptions
  // stop in the destructor, because one leaving it would end the program.
  struct RestoreFilter {
    pf::db::MemTable& T;
    std::string Text;
    bool On;
    ~RestoreFilter() {
      try {
        T.setFilter(Text);
        T.setFiltered(On);
      } catch (...) {
      }
    }
  } Restore{*FDataSet, WasFilter, WasFiltered};
  FDataSet->setFiltered(false);
  FDataSet->setFilter("");
  const TViewDesign D = DesignFromTables();
  // With no file and nothing entered there is nothing to save, so the designer closes as
  // cancelled. If a file was read, an empty design goes on, since removing the last column is a
  // change that has to be saved.
  if (!existaFisier && D.Columns.empty() && D.Joins.empty() && TrimBoth(D.Filter).empty()) {
    ShowKalvMessage(TextOf(Ml6, &TMl6::mlNuExistaColoaneSuplimentareDefinite, "Nu exista coloane suplimentare definite!"),
                    "", mtInformation, mbOKOnly, mbOK);
    setModalResult(ui::mrCancel);
    return;
  }
  // What the list would refuse at load is refused here, before anything is written.
  if (const std::string Fault = ViewDesignFault(D); !Fault.empty()) {
    // the fault quotes the user's text: shown as written
    ShowDesignError(AsWrittenInMessage(Fault));
    setModalResult(ui::mrNone);
    return;
  }
  if (ShowKalvMessage(TextOf(Ml, &TMl::mlSalvezColoaneleSuplimentareInAcestFormat,
                             "Salvez coloanele suplimentare in acest format ?"),
                      "", mtInformation, mbYesNo, mbYes) != ui::mrYes) {
    // A "no" closes the designer without saving; it does not lead back to editing.
    setModalResult(ui::mrCancel);
    return;
  }
  // An earlier attempt may have left Err set, which would refuse a design that has since been
  // corrected.
  Err = false;
  if (!D.Columns.empty()) ValidateAliases();
  if (Err) {
    setModalResult(ui::mrNone);
    return;
  }
  // The list is rebuilt from the file when the designer closes with OK: OK only once the file is written.
  try {
    writeDesignToFile();
  } catch (const std::exception& E) {
    ShowDesignError(E.what());
    setModalResult(ui::mrNone);
    return;
  }
  setModalResult(ui::mrOk);
}

// Moves the current join one place by swapping the contents of two rows; the records stay where
// they are. Row 3 moved up swaps with row 2, and a move past the first or last row does nothing.
// The order counts because the joins are written in it, and a condition may use the alias of an
// earlier join.
void TFrmViewCols::BUpClick(bool Up) {
  pf::db::MemTable& J = *FDataSetJoin;
  PostIfEditing(J);
  if (J.isEmpty()) return;
  const int From = J.recNo(), To = Up ? From - 1 : From + 1;
  if (To < 1 || To > J.recordCount()) return;
  static const char* const Fields[] = {"Alias", "TableName", "JoinCond", "SQL"};
  auto Read = [&](int Row) {
    J.setRecNo(Row);
    std::vector<std::string> V;
    for (const char* F : Fields) V.push_back(FieldText(J, F));
    return V;
  };
  auto Write = [&](int Row, const std::vector<std::string>& V) {
    J.setRecNo(Row);
    J.edit();
    for (size_t i = 0; i < V.size(); ++i) J.fieldByName(Fields[i]).setAsString(V[i]);
    J.post();
  };
  J.disableControls();
  try {
    // Both rows are read before either is written, or the first write would overwrite values still
    // needed for the second.
    const std::vector<std::string> Moving = Read(From), Neighbour = Read(To);
    Write(To, Moving);
    Write(From, Neighbour);
    // The selection follows the moved join, so that repeated clicks carry the same one further.
    J.setRecNo(To);
  } catch (...) {
    // An error must not leave the bound grid and editors switched off.
    J.enableControls();
    throw;
  }
  J.enableControls();
}

// Offers the designs that other companies have for the same view. For view LST and own company AB,
// "LST_Design_XY" is listed and "LST_Design_AB" is not; a plain "LST_Design" is too short to match
// the prefix.
void TFrmViewCols::ListImportFiles() {
  cboFile->items().clear();
  FImportFiles.clear();
  const std::string Prefix = FViewName + "_Design_";
  const std::string Own = pf::rtl::upperCase("_" + CurrentCompanyShortName(FConnection));
  std::error_code Ec;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception, and the designer still opens.
  for (const auto& E : std::filesystem::directory_iterator(g_SettingsFolder.empty() ? "." : g_SettingsFolder, Ec)) {
    if (E.is_directory(Ec)) continue;
    const std::string Name = E.path().filename().string();
    if (Name.size() <= Prefix.size() || Name.compare(0, Prefix.size(), Prefix) != 0) continue;
    // The own company is looked for anywhere in the name and without regard to case.
    if (pf::rtl::upperCase(Name).find(Own) != std::string::npos) continue;
    FImportFiles.push_back(Name);
    cboFile->items().add(Name);
  }
  // Filling the list must not preselect a file; choosing one enables the button through onChange.
  cboFile->setItemIndex(-1);
  bImport->setEnabled(false);
}

void TFrmViewCols::ClearTables() {
  for (pf::db::MemTable* T : {FDataSet.get(), FDataSetJoin.get(), FDatasetFilter.get()}) {
    // A row still being edited is dropped, not posted, since it would be removed right after.
    if (T->state() != pf::db::dsBrowse) T->cancel();
    T->disableControls();
    while (!T->isEmpty()) {
      T->first();
      T->remove();
    }
    T->enableControls();
  }
}

void TFrmViewCols::bImportClick() {
  const int I = cboFile->itemIndex();
  if (I < 0) return;
  const std::string Name = cboFile->items().strings(I);
  if (ShowKalvMessage(pf::rtl::format(TextOf(Ml6, &TMl6::mlSeVorImportaConfigurarileDinFisierulScontinuati,
                                             "Se vor importa configurarile din fisierul #%s#Continuati?"),
                                      Name),
                      "", mtInformation, mbYesNo, mbYes) != ui::mrYes)
    return;
  // Reading adds rows, so without clearing first the imported design would be mixed with the
  // current one. Only the tables change here; the view's own file is written when the user
  // confirms with OK.
  ClearTables();
  readDesignFromFile(Name);
  if (FDatasetFilter->isEmpty()) {
    FDatasetFilter->append();
    FDatasetFilter->post();
  }
  // The imported joins bring other tables, so the available columns are read again.
  GetColsFromDB();
}

void TFrmViewCols::bAddClick() {
  PostIfEditing(*FDataSet);
  // The new row is posted empty at once, unlike a new join, so deleting it is an ordinary remove.
  FDataSet->append();
  FDataSet->post();
}

void TFrmViewCols::bDelClick() {
  if (!FDataSet->isEmpty()) FDataSet->remove();
}

void TFrmViewCols::joinTableAddBtnClick() {
  PostIfEditing(*FDataSetJoin);
  // The new join stays in insert state until something posts it, which is why the delete button
  // has a case for it.
  FDataSetJoin->append();
}

void TFrmViewCols::joinTableDelBtnClick() {
  // A row not yet posted is given up by cancelling the insert; a remove is meant for a row the
  // table already has.
  if (FDataSetJoin->state() == pf::db::dsInsert) FDataSetJoin->cancel();
  else if (!FDataSetJoin->isEmpty()) FDataSetJoin->remove();
}

void TFrmViewCols::BColsClick() {
  // While this is set, AddJoinColumns passes its errors on, so the user who asked for a refresh
  // learns why columns are missing. It has to be cleared on failure too, or later reads that
  // should stay quiet would throw as well.
  FromButon = true;
  try {
    GetColsFromDB();
  } catch (...) {
    FromButon = false;
    throw;
  }
  FromButon = false;
}

void TFrmViewCols::ChkProposalChanging(bool NewState) {
  g_AutoCompleteOff = !NewState;
  // While the switch was off no aliases were collected, so they are caught up on here. Before the
  // first show there are no helpers yet, and doShow comes to them later.
  if (!g_AutoCompleteOff && SQLEditorE) {
    SQLEditorE->CheckAliases();
    SQLEditorS->CheckAliases();
  }
}

// The keys must be the same as in ReadChild, which takes -1 to mean that no value is stored.
void TFrmViewCols::WriteChild() {
  SaveInteger("PTop_Height", PTop->height(), -1);
  SaveInteger("PExp_Height", PExp->height(), -1);
  SaveInteger("PFilter_Height", PFilter->height(), -1);
  SaveInteger("PJoinuri_Height", PJoinuri->height(), -1);
  SaveInteger("PS2_Width", PS2->width(), -1);
}

// Restores the stored panel sizes and then corrects them, since sizes saved in a large window may
// not fit a smaller one. A panel without a stored size keeps the one it has.
void TFrmViewCols::ReadChild() {
  auto Load = [this](const char* Key, int Current) {
    const int V = LoadInteger(Key, -1);
    return V == -1 ? Current : V;
  };
  // The rules below read the panels' laid-out heights.
  Pall->alignControls();
  PColumns->alignControls();
  PTop->setHeight(Load("PTop_Height", PTop->height()));
  PJoinuri->setHeight(Load("PJoinuri_Height", PJoinuri->height()));
  PExp->setHeight(Load("PExp_Height", PExp->height()));
  if (PJoinuri->height() < 200) PJoinuri->setHeight(200);
  if (PTop->height() < 100) PTop->setHeight(100);
  // PColumns gets the height that PTop leaves, so it must be laid out again before its height is
  // tested; the same holds after the next change.
  Pall->alignControls();
  PColumns->alignControls();
  // Keeps the lower part from being squeezed out. With Pall 606 high and a stored PTop of 500, the
  // splitter of 4 leaves 102 for PColumns, so PTop goes down to 606 - 200 = 406.
  if (PColumns->height() < 200) PTop->setHeight(Pall->height() - 200);
  Pall->alignControls();
  PColumns->alignControls();
  // If the expression panel is still too low, the join part falls back to its minimum height.
  if (PExp->height() < 100) PTop->setHeight(100);
  PS2->setWidth(Load("PS2_Width", PS2->width()));
  PFilter->setHeight(Load("PFilter_Height", PFilter->height()));
  // The filter may take at most half of the lower part: of 352 it gets no more than 176, and the
  // grid keeps the rest.
  if (PFilter->height() > PColumns->height() / 2) PFilter->setHeight(PColumns->height() / 2);
}

// The fields are set between creation and showModal because doShow needs them to find the file and
// the columns. Without a connection the current one is used, and without a catalogue doShow makes
// one. True means that the user closed with OK, so the caller can take the design from the file.
bool ExecuteViewColsDesigner(pf::rtl::Component* Owner, const std::string& SaveName, bool IsCustomForm,
                             TKalvSQLConnection* Connection, std::shared_ptr<ISQLCatalogue> Catalogue) {
  std::unique_ptr<TFrmViewCols> F(TKalvDBEditForm::CreateNew<TFrmViewCols>(Owner));
  F->SQLCatalogue = std::move(Catalogue);
  F->FViewName = SaveName;
  F->IscustomForm = IsCustomForm;
  F->FConnection = Connection ? Connection : g_CurrentConnection;
  return F->showModal() == ui::mrOk;
}

}  // namespace kvz
