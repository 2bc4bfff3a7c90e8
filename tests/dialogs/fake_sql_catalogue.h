#pragma once
// A catalogue of the SQL editor support without a server: a few tables with their columns, and sub-selects known by
// their text (any other fails as a statement the server refuses). Every question is recorded.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/KalvSQLEdit.h"
#include "pf/db/driver.h"

namespace kvz::testing {

class TFakeCatalogue : public ISQLCatalogue {
public:
  std::vector<std::string> Tables = {"ARTICOLE", "PARTENERI", "T1", "T2"};
  std::map<std::string, std::vector<std::string>> Columns = {{"T1", {"COD", "DEN"}},
                                                             {"T2", {"COD", "VAL"}},
                                                             {"TMP_LISTA_X", {"ID", "NUME"}}};
  // Sub-selects by their text; anything else fails as a statement the server refuses.
  std::map<std::string, std::vector<std::string>> Selects = {{"select x, y from t1", {"X", "Y"}},
                                                             {"SELECT COD FROM T2", {"COD"}}};
  // Sub-selects whose columns carry types and sizes.
  std::map<std::string, std::vector<pf::db::ColumnInfo>> TypedSelects;
  std::vector<std::string> Calls;

  std::vector<std::string> TableNames() override { return Tables; }
  std::vector<pf::db::ColumnInfo> TableColumns(const std::string& Table) override {
    Calls.push_back("table " + Table);
    return Infos(Columns.at(Table));
  }
  std::vector<pf::db::ColumnInfo> SelectColumns(const std::string& SubSelect) override {
    Calls.push_back("probe " + SubSelect);
    if (auto T = TypedSelects.find(SubSelect); T != TypedSelects.end()) return T->second;
    auto It = Selects.find(SubSelect);
    if (It == Selects.end()) throw std::runtime_error("syntax error");
    return Infos(It->second);
  }
  static std::vector<pf::db::ColumnInfo> Infos(const std::vector<std::string>& Names) {
    std::vector<pf::db::ColumnInfo> R;
    for (const auto& N : Names) R.push_back({N});
    return R;
  }
};

}  // namespace kvz::testing
