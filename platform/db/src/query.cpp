/*
 * Runs SQL with named parameters and turns result columns and rows into field definitions and
 * values. Each run goes the same way: statement() builds the text with driver placeholders and the
 * list of names, binds() fetches a value for each name in that order, and the driver is called
 * inside the connection's guarded(). Changing the SQL closes an active data set and clears the
 * prepared state, and with paramCheck_ set also rebuilds the parameter list.
 */
#include "pf/db/query.h"
#include "text_case.h"

#include <map>

#include "pf/db/servererrors.h"

namespace pf::db {
namespace {
using text_case::upper;
} // namespace

void fieldDefsFromColumns(FieldDefs& defs, const std::vector<ColumnInfo>& columns) {
    defs.clear();
    std::map<std::string, int> seen;
    for (const auto& c : columns) {
        std::string name = c.name;
        // Names are compared in upper case, and the reference stays valid while the map grows. Two
        // columns named id become id and id_1; the candidate is checked too, so it cannot collide
        // with a name already given out.
        int& count = seen[upper(name)];
        if (count++ > 0) {
            std::string candidate;
            do candidate = c.name + "_" + std::to_string(count++ - 1);
            while (seen.count(upper(candidate)));
            seen[upper(candidate)] = 1;
            name = candidate;
        }
        FieldDef def;
        def.name = name;
        def.dataType = fieldTypeOf(c);
        switch (def.dataType) {
        case ftWideString:
        case ftString:
        case ftFixedChar:
            def.size = c.size;
            def.fixed = def.dataType == ftFixedChar;
            break;
        case ftFMTBcd:
            if (c.precision > 0) {
                // For a numeric, size holds the scale: NUMERIC(10,2) gives precision 10 and size
                // 2.
                def.precision = c.precision;
                def.size = c.scale;
            } else {
                def.precision = 38; // unconstrained: values keep their own scale
                def.size = 0;
            }
            break;
        default: break;
        }
        defs.add(def);
    }
}

std::vector<rtl::Value> rowValues(const std::vector<Cell>& row, const std::vector<ColumnInfo>& columns) {
    std::vector<rtl::Value> values;
    values.reserve(row.size());
    // Cells and columns are matched by position, so columns must be at least as long as row.
    for (std::size_t i = 0; i < row.size(); ++i) values.push_back(valueFromCell(row[i], columns[i].type));
    return values;
}

Query::Query(rtl::Component* owner) : SqlDataSet(owner) {}
Query::~Query() = default;

std::string Query::sqlText() const {
    std::string text = sql_.text();
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
    return text;
}

void Query::sqlChanged() {
    if (active()) close();
    preparedText_.clear();
    unprepare();
    // Parameters keep their values where the name survives. The names come from the text before
    // preprocessSql, while statement() parses it afterwards; a name which that step adds must
    // already be in params_ or binds() throws.
    if (paramCheck_) params_.assignNames(parseSqlParams(sqlText()).names);
}

void Query::preprocessSql(std::string&) {}

Query::Statement Query::statement() {
    Statement st;
    st.text = sqlText();
    preprocessSql(st.text);
    preparedText_ = st.text;
    ParsedSql parsed = parseSqlParams(st.text);
    st.names = parsed.names;
    Driver& d = activeConnection().driver();
    // Parameter indexes start at 0 and placeholders at 1. A name used twice asks for the same
    // number twice, and binds() supplies its value once.
    st.text = substituteSqlParams(st.text, parsed, [&](int i, const std::string& n) { return d.placeholder(i + 1, n); });
    return st;
}

std::vector<BindValue> Query::binds(const std::vector<std::string>& names, std::size_t row) const {
    std::vector<BindValue> out;
    out.reserve(names.size());
    for (const auto& n : names) {
        const Param& p = params_.paramByName(n);
        // A parameter with too few rows falls back to its first: with array size 1, every row of a
        // batch gets the same value.
        out.push_back(p.bindValue(p.arraySize() > row ? row : 0));
    }
    return out;
}

ResultSet Query::run(Connection& conn, const Statement& st, const std::vector<BindValue>& b) {
    return conn.guarded([&](Driver& d) { return singleStatement_ ? d.executeSingle(st.text, b) : d.execute(st.text, b); });
}

void Query::prepare() {
    activeConnection();
    prepared_ = true;
}

void Query::unprepare() { prepared_ = false; }

std::int64_t Query::execSQL() {
    Connection& conn = activeConnection();
    Statement st = statement();
    std::vector<BindValue> b = binds(st.names, 0);
    ResultSet rs = run(conn, st, b);
    rowsAffected_ = rs.rowsAffected < 0 ? 0 : rs.rowsAffected;
    prepared_ = true;
    return rowsAffected_;
}

void Query::execute(int times, int offset) {
    Connection& conn = activeConnection();
    Statement st = statement();
    rowsAffected_ = 0;
    prepared_ = true;
    if (times <= 0) return;
    std::vector<SqlType> types;
    // Types come from the first row alone and hold for the whole batch.
    for (const auto& b : binds(st.names, static_cast<std::size_t>(offset))) types.push_back(b.type);
    // One statement parsed once, run for every row, in the caller's transaction.
    std::unique_ptr<PreparedStatement> ps = conn.guarded([&](Driver& d) { return d.prepare(st.text, types); });
    // times is a row count, not an end: times 3 with offset 2 runs rows 2, 3 and 4.
    for (int j = offset; j < offset + times; ++j) {
        std::vector<BindValue> b = binds(st.names, static_cast<std::size_t>(j));
        try {
            ResultSet rs = conn.guarded([&](Driver&) { return ps->execute(b); });
            if (rs.rowsAffected > 0) rowsAffected_ += rs.rowsAffected;
        } catch (EServerError& e) {
            // The index is the array row, offset included, so the caller can find the failing
            // values. Rows before it have already run.
            e.setRowIndex(j);
            throw;
        }
    }
}

void Query::openData() {
    Connection& conn = activeConnection();
    Statement st = statement();
    std::vector<BindValue> b = binds(st.names, 0);
    rowsAffected_ =
        loadStreamed([&](RowSink& sink) { return streamStatement(conn, st.text, b, singleStatement_, sink); });
    prepared_ = true;
}

ResultSet Query::streamStatement(Connection& conn, const std::string& text, const std::vector<BindValue>& b,
                                 bool single, RowSink& sink) {
    return conn.guarded([&](Driver& d) { return d.stream(text, b, single, sink); });
}

void Query::refetchRows() { openData(); }

void Query::describeFieldDefs() {
    Connection& conn = activeConnection();
    Statement st = statement();
    std::vector<BindValue> b = binds(st.names, 0);
    std::vector<ColumnInfo> cols = conn.guarded([&](Driver& d) { return d.describe(st.text, b); });
    fieldDefsFromColumns(fieldDefs(), cols);
}

} // namespace pf::db
