#pragma once
// The datasets of the data views: a plain search table (the text is set once by its definition) and the direct
// search tables, which take their text from the definition on every open and refresh, expand its placeholders and
// let the module customise it. The filtered direct search table puts a simple SQL filter into the text's filter
// placeholders, starts with a filter that gives no rows, and brings one saved record up to date in place.
//
// Every statement these tables send goes in the one-statement mode: a text that carries a second statement is
// refused by the server instead of run. A filter from outside passes the fragment check before it is stored.

#include <cstdint>
#include <memory>
#include <string>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBSQLTable.h"
#include "data/KalvDBTables.h"
#include "pf/rtl/component.h"
#include "pf/rtl/stringlist.h"

enum TKalvDBSearchType : std::uint8_t { stSQL, stTable, stNone };

// The position of the record-code field among a view's field definitions; nothing in the framework changes it.
extern int g_ViewCodeFieldIndex;

// A filter or extra-columns text refused by the fragment check; nothing was changed.
class EKalvUnsafeSqlFragment : public pf::rtl::Exception {
public:
  using pf::rtl::Exception::Exception;
};
// Raises EKalvUnsafeSqlFragment naming what is wrong when the fragment may not enter a statement's text.
void CheckSqlFragment(const std::string& Fragment, const std::string& What);

// Search configuration of a view definition: only stored and loaded with it.
class TKalvDBDataViewCfg : public pf::rtl::Component {
public:
  explicit TKalvDBDataViewCfg(pf::rtl::Component* AOwner = nullptr);
  std::string className() const override { return "TKalvDBDataViewCfg"; }

  pf::rtl::StringList SearchFields, SearchBookmarks, SearchIndexes, Fields;
  std::string SearchTableName;
  int DefaultBookmarkIdx = -1;
  std::string PrimaryKeyField, PrimaryKeyName;

protected:
  void assignTo(pf::rtl::Persistent* Dest) const override;
};

// The dataset of a plain (vmSQL / vmSQLTable) view: read-only. Its search operations are inert; its rows are the
// query's own.
class TKalvDBSearchTable : public TKalvDBSQLTable {
public:
  explicit TKalvDBSearchTable(pf::rtl::Component* AOwner = nullptr);
  ~TKalvDBSearchTable() override;
  std::string className() const override { return "TKalvDBSearchTable"; }

  TKalvDBSearchType SearchType() const { return FSearchType; }
  // Ignored: the type stays stNone.
  void SetSearchType(TKalvDBSearchType) {}
  TKalvDBSQLProperty& SQLProps() { return *FSQLProps; }
  // Copies the property and takes its text; null is ignored.
  void SetSQLProps(const TKalvDBSQLProperty* Value);
  bool IsReloading() const { return false; }

  bool canModify() const override { return false; }
  bool FindKey() { return false; }
  void FindNearest() {}
  void SwitchToFieldIndex() {}
  bool CheckSwitchToFieldIndex() { return false; }
  void RefreshCrtRecord() {}
  bool IsBOF() const { return false; }
  bool IsEOF() const { return false; }
  // Locates the code in the field at g_ViewCodeFieldIndex, as the direct tables do.
  bool LocateByPK(std::int64_t Code);

private:
  TKalvDBSearchType FSearchType = stNone;
  std::unique_ptr<TKalvDBSQLProperty> FSQLProps;
};

class TKalvDBDataViewInfo;

class TKalvDBDirectSearchTable : public TKalvDBSQLTable {
public:
  explicit TKalvDBDirectSearchTable(pf::rtl::Component* AOwner = nullptr);
  ~TKalvDBDirectSearchTable() override;
  std::string className() const override { return "TKalvDBDirectSearchTable"; }

  virtual TKalvDBSQLProperty* CreateSQLProps();
  TKalvDBSQLProperty* SQLProps() const { return FSQLProps.get(); }
  // Copies the property, qualifies it with the connection's Admin and takes its text; reopens an open table when the
  // property has lines. Null is ignored.
  void SetSQLProps(const TKalvDBSQLProperty* Value);

  // Locate on the field at g_ViewCodeFieldIndex.
  bool LocateByPK(std::int64_t Code);

  // The client filter and its switch: an open table keeps its current record when it still passes, whoever
  // changes them (a grid's filter button, a list form, a host).
  void setFilter(std::string Text) override;
  void setFiltered(bool Value) override;

protected:
  void doBeforeOpen() override;
  void doAfterOpen() override;
  void doBeforeRefresh() override;
  // The filter put into the text's placeholders; empty (and placeholders removed) for unfiltered tables.
  virtual bool IsFilteredTable() const { return false; }
  virtual std::string FilterText() const { return {}; }
  // The definition of the view this table belongs to (null for a bare table).
  TKalvDBDataViewInfo* OwnDefinition() const;

  std::unique_ptr<TKalvDBSQLProperty> FSQLProps;
};

class TKalvDBFilteredDirectSearchTable : public TKalvDBDirectSearchTable {
public:
  explicit TKalvDBFilteredDirectSearchTable(pf::rtl::Component* AOwner = nullptr);
  ~TKalvDBFilteredDirectSearchTable() override;
  std::string className() const override { return "TKalvDBFilteredDirectSearchTable"; }

  bool SQLFilteringEnabled() const { return FSQLFilteringEnabled; }
  void SetSQLFilteringEnabled(bool Value);
  std::string SimpleSQLFilter() const;
  // Checks the fragment (a refused one raises and changes nothing), stores it and reopens an open, filtering table.
  void SetSimpleSQLFilter(const std::string& Value);

  // Brings the saved record Code up to date through the definition's key query: appended (ForceAppend or an
  // inserting master) or edited in place; warns when it no longer passes the filter.
  void RefreshAtPK(TKalvDBPatternSQLProperty& SQLFilteredByPK, std::int64_t Code, TKalvDBNetState MasterState,
                   bool ForceAppend);
  TKalvDBSQLTable& PKDataset() { return *FPKDataset; }

protected:
  bool IsFilteredTable() const override { return true; }
  std::string FilterText() const override { return SimpleSQLFilter(); }

private:
  void Reopen();
  // Whether field Index of the current row holds Code / the current row is the record Code.
  bool FieldHolds(int Index, std::int64_t Code) const;
  bool OnCode(std::int64_t Code) const;
  bool FSQLFilteringEnabled = false;
  std::unique_ptr<TKalvDBSQLTable> FPKDataset;
};
