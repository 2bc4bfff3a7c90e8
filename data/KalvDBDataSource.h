#pragma once
// The data source of data-editing forms: a record-changed event, and two kinds of field rules kept in the host's
// field-structure table: SQL run when a field of a document table changes, filling other fields of the row from its
// result, and changed fields copied to a destination table kept on the same record.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pf/db/datasource.h"
#include "pf/rtl/stringlist.h"

class TKalvDBDataSource;
class TKalvDBTable;

// The link that reports record changes to its data source.
class TKalvDBRecordDataLink : public pf::db::DataLink {
public:
  explicit TKalvDBRecordDataLink(TKalvDBDataSource* AOwner) : Owner(AOwner) {}
  TKalvDBDataSource* Owner;

protected:
  void activeChanged() override { dataSetChanged(); }
  void recordChanged(pf::db::Field* Field) override {
    if (!Field) dataSetChanged();
  }
  void dataSetChanged() override;
};

class TKalvDBDataSource : public pf::db::DataSource {
public:
  explicit TKalvDBDataSource(pf::rtl::Component* AOwner = nullptr);
  ~TKalvDBDataSource() override;
  std::string className() const override { return "TKalvDBDataSource"; }

  // The published events (the user's handlers; the platform's own three events stay the class's). The accessors
  // are virtual: a form's source makes them the form's.
  virtual void SetOnRecordChanged(pf::rtl::NotifyEvent E) { FOnRecordChanged = std::move(E); }
  virtual const pf::rtl::NotifyEvent& GetOnRecordChanged() const { return FOnRecordChanged; }
  virtual const pf::rtl::NotifyEvent& GetOnStateChange() const { return FOnStateChange; }
  virtual void SetOnStateChange(pf::rtl::NotifyEvent E) { FOnStateChange = std::move(E); }
  virtual const pf::db::DataChangeEvent& GetOnDataChange() const { return FOnDataChange; }
  virtual void SetOnDataChange(pf::db::DataChangeEvent E) { FOnDataChange = std::move(E); }
  virtual const pf::rtl::NotifyEvent& GetOnUpdateData() const { return FOnUpdateData; }
  virtual void SetOnUpdateData(pf::rtl::NotifyEvent E) { FOnUpdateData = std::move(E); }

  // The document the rules are kept under: the work table's name without qualifier and "TMP_".
  std::string NumeTablaMaster();
  void SetNumeTablaMaster(const std::string& Value) { FNumeTablaMaster = Value; }

  void SetActiv_SQLonChange(bool how, const std::string& aNumeTablaMaster);
  void SetActiv_ToBeUPDATED(bool how, std::int32_t aTipDoc, pf::db::DataSet* aDestTbl, bool aSincron,
                            const std::string& aNumeTablaMaster);

  bool Activ_SincWithExt = false;
  bool Activ_SQLonChange = false;
  bool Activ_ToBeUPDATED = false;
  bool LocalSkipDataChange = false;
  std::int32_t TipDocDS = 0;
  pf::db::DataSet* DestTbl = nullptr;
  std::string CampCodTablaMaster;
  // Deferred rules: "key<TAB>field", sorted, no duplicates.
  pf::rtl::StringList* SQLAmanate() const { return FSQLAmanate.get(); }

  // Runs the SQL rule of a field now (errors swallowed); Fresh resets the document's local SQL module first.
  void RunFieldRule(pf::db::Field* F, bool Fresh);
  // Called by the link when the record changes.
  void RecordChanged();
  // The extension link field of the dataset (cached per document name).
  std::string ExtensionLinkField();

protected:
  void doDataChange(pf::db::Field* Field) override;
  void doStateChange() override;
  void doUpdateData() override;

private:
  friend void RegisterDataSourceClasses();

  pf::rtl::NotifyEvent FOnRecordChanged, FOnStateChange, FOnUpdateData;
  pf::db::DataChangeEvent FOnDataChange;
  std::unique_ptr<pf::rtl::StringList> FSQLAmanate;
  std::unique_ptr<TKalvDBRecordDataLink> FDataLink;
  std::string FCampLegExt;
  std::string FCampLegExtTabela;
  std::string FNumeTablaMaster;
};

// Never written to or read from a form's stored description.
class TKalvDBNotPersistentDataSource : public TKalvDBDataSource {
public:
  using TKalvDBDataSource::TKalvDBDataSource;
  std::string className() const override { return "TKalvDBNotPersistentDataSource"; }
};

// The document kind under which rules are looked up (kinds sharing one set of rules map to one).
std::int32_t RuleDocKind(std::int32_t Kind);

// Set by a host to defer SQL rules; nothing here sets it.
extern std::int32_t g_DeferSqlOnChange;
// Data sources with deferred rules (created on first use); nothing here processes it.
extern std::vector<TKalvDBDataSource*>* g_DeferredSqlSources;

// Registers both data sources with the class registry (form descriptions name them).
void RegisterDataSourceClasses();
