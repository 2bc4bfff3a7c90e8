/*
 * Runs the host's field rules when a document row changes. The rules stand in the structure table,
 * found by table and field name, and come in two forms: copying a changed value to a destination
 * dataset, or running SQL whose result fills the row. The two SetActiv methods decide beforehand
 * whether a table has such rules, so that doDataChange can leave early. While the deferral counter
 * is above zero, SQL rules are queued per row and field instead of run. An inner data link reports
 * record moves, which also reposition the destination.
 */
#include "data/KalvDBDataSource.h"

#include <algorithm>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBSQLTable.h"
#include "data/KalvDBTables.h"
#include "data/KalvSQLConnection.h"
#include "data/SqLiteDB.h"
#include "pf/db/field.h"
#include "pf/db/memdata.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"

using namespace pf::rtl;
using pf::db::DataSet;
using pf::db::Field;

// A count, so that deferring code can nest: above zero the SQL rules are queued, at zero or below
// they run at once.
std::int32_t g_DeferSqlOnChange = 0;
// The sources that hold queued rules, each listed once; made at the first deferral. The pointers
// are not owned, and a source takes itself out when destroyed.
std::vector<TKalvDBDataSource*>* g_DeferredSqlSources = nullptr;

namespace {

// Field positions of the host's field-structure table.
constexpr int kFldDocKind = 3;
// Positions count from 0, so each read first checks that fieldCount is greater than the position:
// 21 needs at least 22 fields.
constexpr int kFldToBeUpdated = 21;
constexpr int kFldSqlOnChange = 24;

pf::db::CustomMemData* StructureTable() { return dynamic_cast<pf::db::CustomMemData*>(GetHostStructureTable(0)); }

// Restores the structure table's index and range on every way out.
struct TStructureScope {
  pf::db::CustomMemData* T;
  std::string Index;
  explicit TStructureScope(pf::db::CustomMemData* S) : T(S), Index(S ? S->indexName() : std::string()) {}
  ~TStructureScope() {
    if (!T) return;
    try {
      T->cancelRange();
      // A table that had no index name is left on TBL_FLD rather than on none.
      T->setIndexName(Index.empty() ? "TBL_FLD" : Index);
    } catch (...) {
    }
  }
};

void SetIndexIfDefined(pf::db::CustomMemData& T, const std::string& Name) {
  // A table without that index keeps its current one instead of raising.
  if (T.indexDefs().indexOf(Name) >= 0) T.setIndexName(Name);
}

}  // namespace

// Gives the kind under which the rules are stored: 20 and 26 share those of 19, while 7 stays 7.
// No result is itself remapped, so applying it twice changes nothing.
std::int32_t RuleDocKind(std::int32_t K) {
  switch (K) {
    case 20:
    case 26: return 19;
    case 34: return 27;
    case 25: return 10;
    case 98:
    case 65: return 17;
    case 78:
    case 86: return 77;
    case 29:
    case 30:
    case 31:
    case 33: return 104;
    default: return K;
  }
}

void TKalvDBRecordDataLink::dataSetChanged() {
  DataSet* D = dataSet();
  // While a search key is being typed the row buffer holds no record, so such changes are not
  // reported as moves.
  if (Owner && D && D->active() && D->state() != pf::db::dsSetKey) Owner->RecordChanged();
}

TKalvDBDataSource::TKalvDBDataSource(pf::rtl::Component* AOwner)
    : pf::db::DataSource(AOwner), FDataLink(std::make_unique<TKalvDBRecordDataLink>(this)) {
  // The link watches the source that owns it, which is how dataset moves come back as
  // RecordChanged.
  FDataLink->setDataSource(this);
}

TKalvDBDataSource::~TKalvDBDataSource() {
  if (g_DeferredSqlSources) {
    auto& L = *g_DeferredSqlSources;
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
  }
  // Detached while the source is still whole, before the link itself is destroyed.
  FDataLink->setDataSource(nullptr);
}

std::string TKalvDBDataSource::NumeTablaMaster() {
  // Looked up once and then kept; a new dataset does not change it, only the two SetActiv methods
  // do.
  if (FNumeTablaMaster.empty())
    if (auto* T = dynamic_cast<TKalvDBTable*>(dataSet())) FNumeTablaMaster = T->NumeTabla();
  return FNumeTablaMaster;
}

void TKalvDBDataSource::SetActiv_SQLonChange(bool how, const std::string& aNumeTablaMaster) {
  Activ_SQLonChange = how;
  if (how && dynamic_cast<TKalvDBTable*>(dataSet())) {
    FNumeTablaMaster = aNumeTablaMaster;
    if (NumeTablaMaster().empty()) Activ_SQLonChange = false;
  } else {
    Activ_SQLonChange = false;
  }
  if (!Activ_SQLonChange) return;
  // The request is valid but not yet proven useful: the flag comes back only if some field of the
  // table has a rule text. Without a structure table it stays off.
  Activ_SQLonChange = false;
  pf::db::CustomMemData* S = StructureTable();
  if (!S) return;
  TStructureScope Scope(S);
  SetIndexIfDefined(*S, "TBL_FLD");
  // The range gives only the table name, the leading part of the index, so it covers the rows of
  // all its fields.
  S->setRange({NumeTablaMaster()}, {NumeTablaMaster()});
  for (S->first(); !S->eof(); S->next())
    if (S->fieldCount() > kFldSqlOnChange && !S->fields(kFldSqlOnChange)->asString().empty()) {
      Activ_SQLonChange = true;
      break;
    }
}

void TKalvDBDataSource::SetActiv_ToBeUPDATED(bool how, std::int32_t K, DataSet* D, bool S,
                                             const std::string& aNumeTablaMaster) {
  CampCodTablaMaster.clear();
  Activ_ToBeUPDATED = how;
  DestTbl = D;
  Activ_SincWithExt = S;
  // Done before the checks below, so the detail becomes its master's main detail even when the
  // copying itself is refused or turned off.
  if (S)
    if (auto* Det = dynamic_cast<TKalvDBDetailTable*>(dataSet()); Det && Det->MasterTable())
      Det->MasterTable()->MainDetail = Det;
  auto* Doc = dynamic_cast<TKalvDBTable*>(dataSet());
  if (!how || !dataSet() || !D || !Doc) {
    Activ_ToBeUPDATED = false;
    return;
  }
  FNumeTablaMaster = aNumeTablaMaster;
  // The destination's key field by name: a master table "Comenzi" gives "CodComenzi".
  // RecordChanged uses the first field when this is empty.
  if (!aNumeTablaMaster.empty()) CampCodTablaMaster = "Cod" + aNumeTablaMaster;
  if (NumeTablaMaster().empty()) {
    Activ_ToBeUPDATED = false;
    return;
  }
  pf::db::CustomMemData* St = StructureTable();
  // A kind of 0 asks for the one stored with the table. This scope closes before the next opens,
  // so the second starts from the original index.
  if (K == 0 && St) {
    TStructureScope Scope(St);
    SetIndexIfDefined(*St, "Master");
    if (St->findKey({NumeTablaMaster()}) && St->fieldCount() > kFldDocKind && !St->fields(kFldDocKind)->isNull())
      K = St->fields(kFldDocKind)->asInteger();
  }
  if (K != 0) K = RuleDocKind(K);
  TipDocDS = K;
  if (K == 0) {
    Activ_ToBeUPDATED = false;
    return;
  }
  // The document learns its kind even when no rule is found for it afterwards.
  Doc->TipDocTbl = K;
  if (!St) {
    Activ_ToBeUPDATED = false;
    return;
  }
  TStructureScope Scope(St);
  SetIndexIfDefined(*St, "TipMasterFld");
  St->setRange({K, NumeTablaMaster()}, {K, NumeTablaMaster()});
  // One row for this kind and table is enough here; whether a field is really copied is decided at
  // each change.
  Activ_ToBeUPDATED = St->recordCount() > 0;
}

void TKalvDBDataSource::doStateChange() {
  if (!g_AppClosing) GetOnStateChange()(this);
  pf::db::DataSource::doStateChange();
}

void TKalvDBDataSource::doUpdateData() {
  if (!g_AppClosing) GetOnUpdateData()(this);
  pf::db::DataSource::doUpdateData();
}

void TKalvDBDataSource::doDataChange(Field* F) {
  // RunFieldRule writes fields of the same dataset, and each write arrives here again; the flag
  // stops a rule from setting off others or itself.
  if (g_AppClosing || LocalSkipDataChange) return;
  GetOnDataChange()(this, F);
  DataSet* D = dataSet();
  // The handler has run by now. Rules need a single changed field, so a change without one ends
  // here.
  if (!F || !D || NumeTablaMaster().empty()) return;
  // Copying takes precedence: while it is on, SQL rules are not looked at, even for a field that
  // has no copy mark.
  if (Activ_ToBeUPDATED) {
    const std::string N = upperCase(F->fieldName());
    pf::db::CustomMemData* St = StructureTable();
    if (!St || !DestTbl) return;
    try {
      TStructureScope Scope(St);
      SetIndexIfDefined(*St, "TipMasterFld");
      // The key is kind, table and upper-case field name; only a mark of exactly 1 copies the
      // value. Both datasets must have the field under the same name, otherwise the error is
      // dropped and nothing is copied.
      if (St->findKey({TipDocDS, NumeTablaMaster(), N}) && St->fieldCount() > kFldToBeUpdated &&
          St->fields(kFldToBeUpdated)->asInteger() == 1) {
        EnsureEditState(DestTbl);
        DestTbl->fieldByName(N).setValue(D->fieldByName(N).value());
      }
    } catch (const std::exception&) {
    }
    return;
  }
  if (!Activ_SQLonChange) return;
  if (g_DeferSqlOnChange <= 0) {
    RunFieldRule(F, true);
    return;
  }
  // The rule is looked up before queuing, so fields without one never enter the list.
  std::string Sql;
  if (pf::db::CustomMemData* St = StructureTable()) {
    TStructureScope Scope(St);
    SetIndexIfDefined(*St, "TBL_FLD");
    if (St->findKey({NumeTablaMaster(), upperCase(F->fieldName())}) && St->fieldCount() > kFldSqlOnChange)
      Sql = St->fields(kFldSqlOnChange)->asString();
  }
  if (Sql.empty()) return;
  // A queued entry finds its row by the first field; a row without a value there could not be
  // found again, so its rule runs now.
  if (D->fieldCount() == 0 || D->fields(0)->asString().empty()) {
    RunFieldRule(F, true);
    return;
  }
  if (!FSQLAmanate) {
    FSQLAmanate = std::make_unique<pf::rtl::StringList>();
    // Duplicates are ignored only in a sorted list. Two changes of field Pret in row 15 leave one
    // entry, "15", a tab and "Pret".
    FSQLAmanate->setSorted(true);
    FSQLAmanate->setDuplicates(pf::rtl::Duplicates::Ignore);
  }
  FSQLAmanate->add(D->fields(0)->asString() + "\t" + F->fieldName());
  if (!g_DeferredSqlSources) g_DeferredSqlSources = new std::vector<TKalvDBDataSource*>();
  if (std::find(g_DeferredSqlSources->begin(), g_DeferredSqlSources->end(), this) == g_DeferredSqlSources->end())
    g_DeferredSqlSources->push_back(this);
}

void TKalvDBDataSource::RunFieldRule(Field* F, bool Fresh) {
  DataSet* D = dataSet();
  if (!F || !D) return;
  // Raised before anything is written and lowered by the guard on every return or exception.
  LocalSkipDataChange = true;
  struct Reset {
    bool& B;
    ~Reset() { B = false; }
  } ResetSkip{LocalSkipDataChange};
  try {
    pf::db::CustomMemData* St = StructureTable();
    if (!St) return;
    std::string Sql;
    {
      // An inner scope, so the structure table has its index back before the SQL runs and the
      // fields are filled.
      TStructureScope Scope(St);
      SetIndexIfDefined(*St, "TBL_FLD");
      if (St->findKey({NumeTablaMaster(), upperCase(F->fieldName())}) && St->fieldCount() > kFldSqlOnChange)
        Sql = St->fields(kFldSqlOnChange)->asString();
    }
    if (Sql.empty()) return;
    // Only a rule that names the field's code reads the value as a number (a text field's rule runs without it).
    if (posText("<FIELD>", Sql) > 0)
      Sql = stringReplace(Sql, "<FIELD>", std::to_string(F->isNull() ? 0 : F->asLargeInt()), rfReplaceAll | rfIgnoreCase);
    // Field markers [<NAME>]: numbers and dates written by the program, other values quoted with their
    // apostrophes doubled.
    for (;;) {
      // Each pass replaces one field name throughout the text. In "x=[<Pret>]" B is 2 and E is 8,
      // so the name is the 4 characters from position 4. An unknown field ends the loop and leaves
      // its marker and the later ones in the text.
      const std::size_t B = Sql.find("[<");
      if (B == std::string::npos) break;
      const std::size_t E = Sql.find(">]", B + 2);
      if (E == std::string::npos) break;
      const std::string Name = Sql.substr(B + 2, E - B - 2);
      Field* V = D->findField(Name);
      if (!V) break;
      Sql = stringReplace(Sql, "[<" + Name + ">]", SqlValueText(*V), rfReplaceAll | rfIgnoreCase);
    }
    pf::db::DataSet* Result = nullptr;
    std::unique_ptr<TKalvDBSQLTable> Server;
    if (const std::size_t P = posText("<SQLITE>", Sql); P > 0) {
      // posText counts from 1 and erase from 0, hence P - 1; the marker is 8 characters long.
      Sql.erase(P - 1, 8);
      TKalvDBMasterTable* M = dynamic_cast<TKalvDBMasterTable*>(D);
      // The local SQL module belongs to the master table, so a detail borrows its master's. A
      // dataset that leads to no master runs nothing.
      if (auto* Det = dynamic_cast<TKalvDBDetailTable*>(D)) M = Det->MasterTable();
      if (!M) return;
      if (Fresh) M->ResetLocalSQLMod();
      M->LocalSQLMod()->RunSql(Sql, false);
      Result = &M->LocalSQLMod()->Query();
    } else {
      // Owned by the function and not by the block, because Result points at it until the last
      // column is copied.
      Server = std::make_unique<TKalvDBSQLTable>(nullptr);
      Server->setConnection(g_CurrentConnection);
      Server->setSql(Sql);
      Server->open();
      Result = Server.get();
    }
    const std::string L = ExtensionLinkField();
    // Comes before the test for an empty result, so the row enters edit even when the rule returns
    // nothing.
    EnsureEditState(D);
    if (Result->isEmpty()) return;
    // Only the row the result stands on is used; columns are matched to fields by name, and those
    // the dataset lacks are skipped.
    for (int c = 0; c < Result->fieldCount(); ++c) {
      const std::string Col = Result->fields(c)->fieldName();
      // In an extension row the link field and the first field tie it to its document, so a rule
      // may not overwrite them. With no link known, every matching column is written.
      if (!L.empty() && D->fieldCount() > 0 && (sameText(Col, L) || sameText(Col, D->fields(0)->fieldName())))
        continue;
      // Caught per column, so a value one field refuses does not keep the rest from being filled.
      try {
        if (Field* T = D->findField(Col)) T->setValue(Result->fields(c)->value());
      } catch (const std::exception&) {
      }
    }
  } catch (const std::exception&) {
    // a rule never raises: the row stays as far as it was filled
  }
}

std::string TKalvDBDataSource::ExtensionLinkField() {
  const std::string N = NumeTablaMaster();
  // The answer is kept for one table name and looked up again when the name changes. An empty
  // answer is not kept, so it is searched for at each call.
  if (!N.empty() && N == FCampLegExtTabela) return FCampLegExt;
  DataSet* D = dataSet();
  TKalvDBTable* Doc = nullptr;
  if (auto* Det = dynamic_cast<TKalvDBDetailTable*>(D)) Doc = Det->MasterTable();
  else if (auto* M = dynamic_cast<TKalvDBMasterTable*>(D)) Doc = M;
  std::string Link;
  if (Doc) {
    // The dataset counts as an extension when a document table names it as its first or second
    // one. The master is tried before its details, and the link is the first field of the table
    // that matches.
    auto IsExt = [D](TKalvDBTable* T) { return T && (T->TblExtensie() == D || T->TblExtensieSec() == D); };
    if (IsExt(Doc) && Doc->fieldCount() > 0) Link = Doc->fields(0)->fieldName();
    else if (auto* M = dynamic_cast<TKalvDBMasterTable*>(Doc))
      for (int i = 0; i < M->DetailCount(); ++i)
        if (TKalvDBDetailTable* Det = M->GetDetail(static_cast<std::size_t>(i)); IsExt(Det) && Det->fieldCount() > 0) {
          Link = Det->fields(0)->fieldName();
          break;
        }
  }
  if (!N.empty() && !Link.empty()) {
    FCampLegExt = Link;
    FCampLegExtTabela = N;
  }
  return Link;
}

void TKalvDBDataSource::RecordChanged() {
  // Without a handler the destination is not repositioned either.
  if (!GetOnRecordChanged()) return;
  // A network refresh of the master moves through detail rows on its own; those moves are not the
  // user's and are not reported.
  if (auto* Det = dynamic_cast<TKalvDBDetailTable*>(dataSet()); Det && Det->MasterTable() && Det->MasterTable()->inNetRefresh)
    return;
  GetOnRecordChanged()(this);
  // Read after the handler, which may have changed the dataset.
  DataSet* D = dataSet();
  if (!Activ_SincWithExt || !DestTbl || !D || D->fieldCount() == 0) return;
  try {
    if (CampCodTablaMaster.empty())
      DestTbl->locate(D->fields(0)->fieldName(), pf::rtl::Value(D->fields(0)->asLargeInt()));
    else
      DestTbl->locate(CampCodTablaMaster, pf::rtl::Value(D->fieldByName(CampCodTablaMaster).asLargeInt()));
  } catch (const std::exception&) {
  }
}

// --- registration ------------------------------------------------------------------------------------------------

void RegisterDataSourceClasses() {
  // Registered here only if the data connection's registration has not already done it.
  if (!classInfoOf(typeid(pf::db::DataSource))) registerClass<pf::db::DataSource, Component>("TDataSource");
  using S = TKalvDBDataSource;
  registerClass<S, pf::db::DataSource>("TKalvDBDataSource")
      .event("OnRecordChanged", &S::FOnRecordChanged)
      .event("OnStateChange", &S::FOnStateChange)
      .event("OnDataChange", &S::FOnDataChange)
      .event("OnUpdateData", &S::FOnUpdateData);
  registerClass<TKalvDBNotPersistentDataSource, S>("TKalvDBNotPersistentDataSource");
}
