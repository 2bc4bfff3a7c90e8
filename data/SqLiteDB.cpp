#include "data/SqLiteDB.h"

#include "pf/db/field.h"
#include "pf/rtl/strings.h"

TLocalSQLMod::TLocalSQLMod() : FLocal(std::make_unique<pf::db::LocalSql>()) {}

TLocalSQLMod::~TLocalSQLMod() {
  try {
    if (FLocal->active()) FLocal->setActive(false);
  } catch (...) {
  }
  FLocal->clearDataSets();
  ClearCursors();
}

void TLocalSQLMod::AddCursor(pf::db::DataSet* Source, const std::string& NumeTabla) {
  auto M = std::make_unique<pf::db::MemTable>();
  M->setName(NumeTabla);
  if (Source) M->copyDataFrom(*Source);
  if (!M->active()) M->open();
  FCursors.push_back(std::move(M));
}

void TLocalSQLMod::CloneCursor(pf::db::DataSet* Source, const std::string& NumeTabla) {
  auto M = std::make_unique<pf::db::MemTable>();
  M->setName(NumeTabla);
  if (Source) {
    M->copyFieldDefs(*Source);
    M->createDataSet();
    if (Source->active() && !Source->isEmpty()) {
      M->append();
      for (int i = 0; i < M->fieldCount() && i < Source->fieldCount(); ++i)
        M->fields(i)->setValue(Source->fields(i)->value());
      M->post();
    }
  }
  FCursors.push_back(std::move(M));
}

void TLocalSQLMod::ClearCursors() {
  FLocal->clearDataSets();
  for (auto& C : FCursors)
    if (C->active()) C->close();
  FCursors.clear();
}

std::string TLocalSQLMod::Prepare(const std::string& aSql) {
  if (!FLocal->active()) FLocal->setActive(true);
  if (FLocal->query().active()) FLocal->query().close();
  FLocal->clearDataSets();
  for (auto& C : FCursors) FLocal->addDataSet(C->name(), C.get());
  return pf::rtl::stringReplace(aSql, "Coalesce", "Nvl", pf::rtl::rfReplaceAll | pf::rtl::rfIgnoreCase);
}

void TLocalSQLMod::RunSql(const std::string& aSql, bool asCmd) {
  const std::string Text = Prepare(aSql);
  if (asCmd) FLocal->execSQL(Text);
  else FLocal->open(Text);
}

void TLocalSQLMod::RunQuery(const std::string& aSql, const pf::db::Params& Binds) {
  FLocal->open(Prepare(aSql), Binds);
}
