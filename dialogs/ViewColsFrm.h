#pragma once
// The extra columns of a list: the view design text (a small tagged file per list and company holding left joins,
// supplementary columns with their captions, and an extra filter), the designer form that edits it, the column
// catalogue the designer offers, and the designer's variant of the SQL editor support.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "designer/KalvDBEditForm.h"
#include "dialogs/KalvSQLEdit.h"
#include "pf/rtl/stringlist.h"

namespace pf::db {
class DataSource;
class MemTable;
}  // namespace pf::db
namespace pf::ui {
class ComboBox;
class CompletionProposal;
class Label;
class Panel;
class SqlEditor;
class TreeNode;
}  // namespace pf::ui
class TKalvSQLConnection;

namespace kvz {

class TKalvActiveCheckBox;
class TKalvDBGrid;
class TKalvStringGrid;
class TKalvTouchButton;
class TKalvTreeView;

// ---------------------------------------------------------------------------------------------------------------
// View design text

// One row of each of the designer's tables, as plain values.
struct TViewDesignColumn {
  std::string Coloana;  // the SQL expression
  std::string Alias;    // the new column's name
  std::string Display;  // its caption
};
struct TViewDesignJoin {
  std::string Alias;
  std::string TableName;
  std::string JoinCond;
  std::string SQL;  // a sub-select used instead of a table
};
struct TViewDesign {
  std::vector<TViewDesignColumn> Columns;
  std::vector<TViewDesignJoin> Joins;
  std::string Filter;
};

// The file of a list's design: Folder + save name + "_Design", and "_" + the company short name unless the view
// belongs to a custom form (whose save name already ends with the company).
std::string ViewDesignFileName(const std::string& Folder, const std::string& SaveName, bool IsCustomForm,
                               const std::string& CompanyShortName);

// The five sections' contents.
std::string getStringForSQLJoins(const std::vector<TViewDesignJoin>& Joins);
std::string getStringForSuplimCols(const std::vector<TViewDesignColumn>& Columns);
std::string getStringForSuplimColsDisplay(const std::vector<TViewDesignColumn>& Columns);
std::string getStringForSuplimColsAlias(const std::vector<TViewDesignColumn>& Columns);
std::string getStringForSuplimFilter(const std::string& Filter);
// The five entries of the file, in their order.
std::unique_ptr<pf::rtl::StringList> getStringForDesignFile(const TViewDesign& Design);
// Writes the design (UTF-8, CR LF); a file that cannot be written raises the file error.
void WriteViewDesignFile(const std::string& FileName, const TViewDesign& Design);

// Decoders of the designer's reader; both work on text whose line breaks became "/*cr*/" and append rows.
void decodeGeneratedSQLJoins(std::string sSQL, std::vector<TViewDesignJoin>& Joins);
void decodeSuplimCols(std::string sSQL, const std::string& displayCols, std::vector<TViewDesignColumn>& Columns);
// Decodes a whole design text (lines joined by CR LF) into Design; false, with Design untouched, when the text is
// empty.
bool DecodeViewDesignText(std::string Text, TViewDesign& Design);
// Reads a design file (by byte-order mark, UTF-8, else Windows-1250); false when it is missing or empty.
// Why the design may not be saved ("" when it may): the first column, join or filter the list's load would refuse,
// named with its line, or what the list's reader refuses in the text that would be written.
std::string ViewDesignFault(const TViewDesign& Design);
bool ReadViewDesignFile(const std::string& FileName, TViewDesign& Design);

// ---------------------------------------------------------------------------------------------------------------
// Column names

// The messages the check of the new columns' names gives, in order, and the row it stopped on (-1: walked all).
struct TAliasCheck {
  std::vector<std::string> Messages;
  int StopRow = -1;
};
// One row's alias: empty, shorter than five characters, not beginning with an ASCII letter, characters other than
// ASCII letters, digits and "_" (one message per such character).
std::vector<std::string> ValidateAlias(const std::string& Expression, const std::string& Alias);
// Every row: "UNITAR" (any case) is reserved and a name seen before (any case) is a duplicate; either stops the walk.
TAliasCheck ValidateAliases(const std::vector<TViewDesignColumn>& Columns);

// ---------------------------------------------------------------------------------------------------------------
// Column catalogue

struct TCatalogueRow {
  std::string Tabla;    // the table, or the upper-cased alias of a join
  std::string Coloana;  // Tabla + "." + the column name
  std::string TipCol;
  std::int32_t Lungime = 0;
};

// The record kept with each column node of the tree.
struct TSuplCol {
  std::string Alias;   // Coloana with every "." made "_"
  std::string TipCol;  // upper-cased
  std::int32_t Sz = 0;
};

// The type name and length a sub-select's column gets in the catalogue.
std::string CatalogueTypeName(const pf::db::ColumnInfo& Column);
std::int32_t CatalogueLength(const pf::db::ColumnInfo& Column);
// The join tables as the package takes them: "TABLE ALIAS" upper-cased, separated by single commas.
std::string JoinTableList(const std::vector<TViewDesignJoin>& Joins);

// The server side of the catalogue. The list's name and the join tables reach the package as bound values of
// stored-procedure calls that run in one transaction.
class TViewColsServer {
public:
  explicit TViewColsServer(TKalvSQLConnection* Connection) : FConnection(Connection) {}
  // The columns of the tables behind a list (by its save name).
  std::vector<TCatalogueRow> ViewColumns(const std::string& ViewName);
  // The columns of the join tables (TableList as JoinTableList gives it).
  std::vector<TCatalogueRow> JoinColumns(const std::string& TableList);

private:
  void RunInTransaction(const std::vector<std::pair<std::string, const std::string*>>& Calls);
  std::vector<TCatalogueRow> ReadCatalogue();
  TKalvSQLConnection* FConnection;
};

// ---------------------------------------------------------------------------------------------------------------
// The designer's SQL editor support: alias collection is the form's, through OnCheckAliases.

class TSQLEditorX : public TSQLEditor {
public:
  using TSQLEditor::TSQLEditor;
  void CheckAliases() override {
    if (OnCheckAliases) OnCheckAliases(this);
  }
};

// ---------------------------------------------------------------------------------------------------------------
// The extra-columns designer

class TFrmViewCols : public TKalvDBEditForm {
public:
  explicit TFrmViewCols(pf::rtl::Component* AOwner);
  ~TFrmViewCols() override;
  std::string className() const override { return "TFrmViewCols"; }

  // Set by the opener before the form is shown.
  TKalvSQLConnection* FConnection = nullptr;
  std::string FViewName;
  bool IscustomForm = false;
  // The SQL catalogue of both editors; the connection's by default (tests give their own).
  std::shared_ptr<ISQLCatalogue> SQLCatalogue;

  std::unique_ptr<TSQLEditorX> SQLEditorS, SQLEditorE;
  std::unique_ptr<pf::db::MemTable> FDataSet, FDataSetJoin, FDatasetFilter;
  bool FromButon = false;
  bool Err = false;
  bool existaFisier = false;
  std::vector<TCatalogueRow> tabCols;

  // --- view design text
  std::string DesignFileName(const std::string& impFileName = "") const;
  void writeDesignToFile();
  void readDesignFromFile(const std::string& impFileName);
  TViewDesign DesignFromTables();

  // --- catalogue
  int GetColsFromDB();
  void AddJoinColumns();
  void AddSqlJoinColumns(const std::string& S, const std::string& A);
  void FillColumnTree();
  void treeDblClick();
  void RegisterCatalogueAliases(TSQLEditor* Editor);
  void ScanSqlForAliases(TSQLEditor* Editor, const std::string& Text);

  // --- the form's actions
  void BtnOKClick();
  bool ValidateAliases();
  void ShowDesignError(const std::string& Text);
  void BUpClick(bool Up);
  void ListImportFiles();
  void bImportClick();
  void bAddClick();
  void bDelClick();
  void joinTableAddBtnClick();
  void joinTableDelBtnClick();
  void BColsClick();
  void ChkProposalChanging(bool NewState);

  void ReadChild() override;
  void WriteChild() override;

  // Components, by the names the recorder and the runtime designer know.
  pf::ui::Panel *PTopBar = nullptr, *pImport = nullptr, *PS2 = nullptr, *Pall = nullptr, *PTop = nullptr,
                *PJoinuri = nullptr, *PSQL = nullptr, *PColumns = nullptr, *PExp = nullptr, *PFilter = nullptr;
  TKalvTouchButton *BtnOK = nullptr, *BClose = nullptr, *bImport = nullptr, *joinTableAddBtn = nullptr,
                   *joinTableDelBtn = nullptr, *BUp = nullptr, *BDown = nullptr, *BCols = nullptr, *bAdd = nullptr,
                   *bDel = nullptr;
  pf::ui::ComboBox* cboFile = nullptr;
  TKalvActiveCheckBox* ChkProposal = nullptr;
  TKalvTreeView* tree = nullptr;
  TKalvDBGrid *oGrid = nullptr, *GJoin = nullptr;
  TKalvStringGrid* GFilter = nullptr;
  pf::ui::SqlEditor *MemoS = nullptr, *MSQL = nullptr, *MExpresie = nullptr, *MFilter = nullptr;
  pf::ui::CompletionProposal *SynCompletionProposalE = nullptr, *SynCompletionProposalS = nullptr,
                             *SynCompletionProposalF = nullptr;
  pf::ui::Label* DBText1 = nullptr;
  pf::db::DataSource *ds = nullptr, *dsSQL = nullptr, *dsSQLF = nullptr;

protected:
  void doShow() override;
  void resize() override;

private:
  void BuildLayout();
  std::vector<TViewDesignJoin> JoinRows();
  void ClearTables();
  std::vector<std::unique_ptr<TSuplCol>> FSuplCols;
  std::vector<std::string> FImportFiles;
};

// What a list form does with its button "Coloane suplimentare": shows the designer for its save name modally, on the
// current connection unless one is given; true when a design was saved (the list is then to be built anew).
bool ExecuteViewColsDesigner(pf::rtl::Component* Owner, const std::string& SaveName, bool IsCustomForm,
                             TKalvSQLConnection* Connection = nullptr,
                             std::shared_ptr<ISQLCatalogue> Catalogue = nullptr);

}  // namespace kvz
