#pragma once
#include <functional>
// SqlDataSet: a dataset whose rows come from a server connection and whose cached changes go
// back to one table of it. With cached updates on, post and delete only write the change log;
// applyUpdates() then sends one statement per logged row, in log order, in the caller's
// transaction (none is started here).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pf/db/connection.h"
#include "pf/db/memdata.h"
#include "pf/db/params.h"

namespace pf::db {

enum class UpdateKind { ukModify, ukInsert, ukDelete };
// What to do with a row whose statement failed: count it and leave it in the log (raFail, the
// default), skip it the same way (raSkip), or count it and restore its original values (raCancel).
enum class ReconcileAction { raFail, raSkip, raCancel };

class DataSet;
// The failing row comes last: the handler reads its values through changeNewValue / changeOldValue (the current
// record is not the failing one).
using ApplyErrorEvent =
    rtl::Event<DataSet*, EDatabaseError&, UpdateKind, ReconcileAction&, const CustomMemData::Change&>;

struct UpdateOptions {
    std::string updateTableName; // explicit table; else the single table of the SELECT
    std::string keyFields;       // "A;B"; else the primary key from the catalogue; else every comparable field
};

// One statement of an apply, with its parameters in the order of their markers.
struct ApplyStatement {
    std::string sql; // ":name" markers
    Params params;
};

class SqlDataSet : public CustomMemData {
public:
    explicit SqlDataSet(rtl::Component* owner = nullptr);
    ~SqlDataSet() override;

    Connection* connection() const { return connection_; }
    void setConnection(Connection* c);
    // The order of texts of the server session the rows were read from (Connection::textCollation): the rows keep
    // it when the connection is gone or set up again.
    const std::string& textCollation() const { return textCollation_; }
    // The orders of the fields whose texts the server orders otherwise (a column or an expression with a collation
    // of its own), keyed by upper-cased field name, once whoever knows the server has read them for these rows;
    // nullptr until then. Loading rows again forgets them.
    const std::map<std::string, std::string>* fieldTextCollations() const {
        return fieldTextCollationsRead_ ? &fieldTextCollations_ : nullptr;
    }
    void setFieldTextCollations(std::map<std::string, std::string> orders) {
        fieldTextCollations_ = std::move(orders);
        fieldTextCollationsRead_ = true;
    }
    // The driver (Connection::driverName) of the connection the rows were read with; empty for rows of none.
    const std::string& textCollationDriver() const { return textCollationDriver_; }
    // The result column (from 0) a field's values were read from; -1 when none.
    int resultColumnOf(const std::string& fieldName) const;
    // The statement the rows were read with, as sent (parameter markers kept); empty when the rows came otherwise.
    std::string statementText() const { return updateSourceSql(); }

    bool cachedUpdates() const { return logChanges(); }
    void setCachedUpdates(bool on) { setLogChanges(on); }
    UpdateOptions& updateOptions() { return updateOptions_; }
    const UpdateOptions& updateOptions() const { return updateOptions_; }

    // Applies the logged changes; returns the number of rows that failed. Stops once more than
    // maxErrors rows failed (-1: never), and after a failure that aborted the server transaction.
    // The log stays as it is: commitUpdates() forgets it once the caller's transaction has been
    // committed.
    int applyUpdates(int maxErrors = -1);
    ApplyErrorEvent onApplyError;

    // The statement that applies one logged row (nothing to do for a modified row whose values
    // are all unchanged: empty sql).
    ApplyStatement applyStatement(const Change& change);
    // The table the changes go to: "Cannot determine the update table" when none can be found.
    std::string updateTable() const;

protected:
    // Statement text from which the update table is read (a query's SELECT).
    virtual std::string updateSourceSql() const { return {}; }
    void notification(rtl::Component* c, rtl::Operation op) override;
    Connection& activeConnection() const; // raises without a connected connection
    // Makes the rows of a result the dataset's rows. Persistent fields take the columns of the
    // same name (fields without a column stay null); otherwise the columns define the fields.
    void loadResult(const ResultSet& rs);
    void loadResult(ResultSet&& rs);
    // As loadResult, for rows that `run` streams into the sink it is given: each row is stored as it arrives.
    // Returns the number of rows stored.
    std::int64_t loadStreamed(const std::function<ResultSet(RowSink&)>& run);

private:
    std::vector<Field*> keyFieldList();
    void loadRows(ResultSet& rs, bool consume);
    // Fields and store for a result of these columns; the result column of each field definition, -1 for none.
    std::vector<int> beginRows(const std::vector<ColumnInfo>& columns);

    Connection* connection_ = nullptr;
    std::string textCollation_;
    std::string textCollationDriver_;
    std::map<std::string, std::string> fieldTextCollations_;
    bool fieldTextCollationsRead_ = false;
    std::vector<std::pair<std::string, int>> resultColumns_; // field name, result column
    UpdateOptions updateOptions_;
};

// The single table of "SELECT ... FROM name [alias] [WHERE|ORDER BY|GROUP BY ...]" without
// joins or a second table; empty when the statement has another shape.
std::string singleSelectTable(const std::string& sql);

} // namespace pf::db
