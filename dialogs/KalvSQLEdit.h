#pragma once
// SQL editor support: turns a data-aware SQL memo into an editor that knows the administration schema's tables and
// the aliases written in its text. It keeps the table list, keeps an alias registry up to date while the user types
// or pastes, and fills the memo's completion list with keywords, table names or the columns of a table, an alias or
// a sub-select.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pf/rtl/events.h"
#include "pf/rtl/stringlist.h"

namespace pf::db {
class DataSet;
struct ColumnInfo;
}  // namespace pf::db
namespace pf::ui {
class CompletionProposal;
class SqlEditor;
enum CompletionKind : int;
}  // namespace pf::ui

class TKalvSQLConnection;

namespace kvz {

// What the editor reads of the server. Every call is one statement; failures raise.
class ISQLCatalogue {
public:
  virtual ~ISQLCatalogue() = default;
  // The administration schema's tables (temporary and "j_"/"tmp_" work tables left out), upper-cased, in order.
  virtual std::vector<std::string> TableNames() = 0;
  // The columns of a table of the administration schema.
  virtual std::vector<pf::db::ColumnInfo> TableColumns(const std::string& Table) = 0;
  // The columns of a sub-select, probed with a condition that returns no rows: the text is never run for its rows.
  virtual std::vector<pf::db::ColumnInfo> SelectColumns(const std::string& SubSelect) = 0;
};

// The catalogue of a connection (its Admin is the administration schema).
std::shared_ptr<ISQLCatalogue> ConnectionCatalogue(TKalvSQLConnection* Connection);
// The probe of a sub-select, as it is sent: the text's own case is kept.
std::string SubSelectProbe(const std::string& SubSelect);

// Set: editors constructed now get their completion list detached from the memo.
extern bool g_AutoCompleteOff;

class TSQLEditor {
public:
  // Loads the table list through the catalogue (by default the one of the current connection); a failure of that
  // query escapes.
  TSQLEditor(pf::ui::SqlEditor* aMemoS, pf::ui::CompletionProposal* aSynCompletionProposal, pf::db::DataSet* aTable,
             const std::string& aTmpTableName, std::shared_ptr<ISQLCatalogue> aCatalogue = nullptr);
  virtual ~TSQLEditor();
  TSQLEditor(const TSQLEditor&) = delete;
  TSQLEditor& operator=(const TSQLEditor&) = delete;

  // Rebuilds the alias registry from the whole text of the memo.
  virtual void CheckAliases();
  // Every sub-select passes through here before it is probed.
  virtual std::string FillOwner(const std::string& S) { return S; }
  // The alias detection on a text that ends where a space or comma was typed or found.
  void DetectAlias(std::string T);
  // The completion: refills the proposal's list for the text before the caret.
  void SynCompletionProposalExecute(pf::ui::CompletionKind Kind, pf::rtl::Component* Sender, std::string& CurrentInput,
                                    int& x, int& y, bool& CanExecute);

  // The list the completion offers for a text with the caret at Caret (characters); errors are swallowed.
  void RefillProposal(const std::string& Text, int Caret);

  std::function<void(TSQLEditor* Sender)> OnCheckAliases;

  // Which list the proposal holds: -1 none yet, 0 table names, 1 columns, 2 keywords.
  int LastList = -1;
  pf::ui::SqlEditor* MemoS = nullptr;
  pf::ui::CompletionProposal* SynCompletionProposal = nullptr;
  std::string TmpTableName;
  pf::db::DataSet* Table = nullptr;
  std::string SQLField;
  bool AfterInsert = false;
  pf::rtl::StringList Alias;  // name=value, names without regard to case
  pf::rtl::StringList Tbls;   // upper-cased table names, looked up without regard to case
  ISQLCatalogue& Catalogue() { return *FCatalogue; }

  // The token the completion works on for a text and caret (in characters), as the list rule sees it.
  static std::string CompletionToken(const std::string& Text, int Caret);

protected:
  void MemoSKeyPress(char32_t Ch);
  void MemoSKeyDown(int Key, unsigned Shift);
  void MemoSChange();

private:
  bool IsTable(const std::string& Name) const { return Tbls.indexOf(Name) >= 0; }
  bool HasAlias(const std::string& Name) const { return !Alias.values(Name).empty(); }
  void RegisterSubSelect(const std::string& Name, const std::string& S);
  void OfferKeywords();
  void OfferTables();
  void OfferColumns(std::string N);

  std::shared_ptr<ISQLCatalogue> FCatalogue;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

}  // namespace kvz
