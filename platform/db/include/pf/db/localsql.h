#pragma once
// Local SQL: statements over datasets that live only in memory. Each registered dataset is
// copied (the rows of its current view) into a table of an in-memory SQLite database, named as
// registered, before every statement. The dialect adds NVL, TO_DATE, TO_TIMESTAMP, TRUNC,
// Unicode UPPER/LOWER and a case-sensitive LIKE. Dates are stored as ISO text, which orders
// and compares correctly.
#include <memory>
#include <string>
#include <vector>

#include "pf/db/connection.h"
#include "pf/db/query.h"

namespace pf::db {

class LocalSql : public rtl::Component {
public:
    explicit LocalSql(rtl::Component* owner = nullptr);
    ~LocalSql() override;

    // The in-memory database (connected on first use).
    Connection& connection();
    bool active() const { return active_; }
    void setActive(bool on);

    // Registers a dataset under a table name; currentRowOnly copies just its current row.
    // A second dataset under the same name replaces the first in the statements.
    void addDataSet(const std::string& tableName, DataSet* dataSet, bool currentRowOnly = false);
    void clearDataSets();

    // Runs a statement without rows.
    void execSQL(const std::string& sql);
    // Runs a query; its rows stay in query() until the next statement.
    Query& open(const std::string& sql);
    // Runs one query statement with its ":name" parameters taken from `params` by name.
    Query& open(const std::string& sql, const Params& params);
    Query& query() { return *query_; }

protected:
    void notification(rtl::Component* c, rtl::Operation op) override;

private:
    struct Source {
        std::string name;
        DataSet* dataSet;
        bool currentRowOnly;
    };
    void copySources();

    std::unique_ptr<Connection> connection_;
    std::unique_ptr<Query> query_;
    std::vector<Source> sources_;
    std::vector<std::string> tables_; // tables made by the last copy
    bool active_ = false;
};

} // namespace pf::db
