#pragma once
// Query: one SQL statement with ":name" parameters on a connection. open() fetches every row
// into memory; execSQL() runs a statement without rows; execute(times, offset) runs it once per
// row of the parameter arrays (array DML).
#include <cstdint>
#include <string>

#include "pf/db/cachedupdates.h"
#include "pf/rtl/stringlist.h"

namespace pf::db {

// Accepted and kept; every dataset fetches all its rows at open.
struct FetchOptions {
    int mode = 0;
    int rowsetSize = 50;
    int recsMax = -1;
};
struct FormatOptions {
    int inlineDataSize = 1000;
    bool strsTrim = true;
};

// Statement text as lines; every change tells its owner.
class SqlLines final : public rtl::StringList {
public:
    explicit SqlLines(std::function<void()> changedHook) : hook_(std::move(changedHook)) {}

protected:
    void changed() override {
        rtl::StringList::changed();
        if (hook_) hook_();
    }

private:
    std::function<void()> hook_;
};

class Query : public SqlDataSet {
public:
    explicit Query(rtl::Component* owner = nullptr);
    ~Query() override;

    // Changing the text closes the query, unprepares it and (with paramCheck) rebuilds the
    // parameter list from its ":name" markers, keeping the values of names that stay.
    rtl::StringList& sql() { return sql_; }
    const rtl::StringList& sql() const { return sql_; }
    void setSql(const std::string& text) { sql_.setText(text); }
    // The statement as sent: the lines joined by CR LF, without a break after the last one.
    std::string sqlText() const;

    Params& params() { return params_; }
    const Params& params() const { return params_; }
    Param& paramByName(const std::string& name) { return params_.paramByName(name); }
    bool paramCheck() const { return paramCheck_; }
    void setParamCheck(bool on) { paramCheck_ = on; }
    // One statement only (Driver::executeSingle): a text with a second statement is refused
    // instead of run, also without parameters. Meant for texts assembled with values from
    // outside (settings, files, user input). Off: a parameterless text may be a script.
    bool singleStatement() const { return singleStatement_; }
    void setSingleStatement(bool on) { singleStatement_ = on; }

    void prepare();
    void unprepare();
    bool prepared() const { return prepared_; }

    // Runs the statement; returns the rows it affected.
    std::int64_t execSQL();
    // Array DML: runs the statement for parameter rows offset .. offset + times - 1. A failure
    // raises the server error with rowIndex() set to the failing row.
    void execute(int times, int offset = 0);
    std::int64_t rowsAffected() const { return rowsAffected_; }

    FetchOptions& fetchOptions() { return fetchOptions_; }
    FormatOptions& formatOptions() { return formatOptions_; }

    void describeFieldDefs() override;

protected:
    // Last change of the statement text before it is sent (owner names, customisation).
    virtual void preprocessSql(std::string& text);
    // Sends the statement and hands its rows to `sink`; a descendant may run the server call another way (in a
    // transaction of its own, on a worker) as long as the rows reach the sink on the calling thread.
    virtual ResultSet streamStatement(Connection& conn, const std::string& text, const std::vector<BindValue>& binds,
                                      bool single, RowSink& sink);

    void openData() override;
    void refetchRows() override;
    // The text as last prepared for the server (owner names resolved), else the lines.
    std::string updateSourceSql() const override { return preparedText_.empty() ? sqlText() : preparedText_; }

private:
    struct Statement {
        std::string text;
        std::vector<std::string> names;
    };
    Statement statement();
    std::vector<BindValue> binds(const std::vector<std::string>& names, std::size_t row) const;
    ResultSet run(Connection& conn, const Statement& st, const std::vector<BindValue>& b);

    void sqlChanged();

    SqlLines sql_{[this] { sqlChanged(); }};
    std::string preparedText_;
    Params params_;
    bool paramCheck_ = true;
    bool singleStatement_ = false;
    bool prepared_ = false;
    std::int64_t rowsAffected_ = -1;
    FetchOptions fetchOptions_;
    FormatOptions formatOptions_;
};

// Fills `defs` from result columns (duplicate names get "_1", "_2"...).
void fieldDefsFromColumns(FieldDefs& defs, const std::vector<ColumnInfo>& columns);
// The typed values of one result row.
std::vector<rtl::Value> rowValues(const std::vector<Cell>& row, const std::vector<ColumnInfo>& columns);

} // namespace pf::db
