/*
 * Fills an in-memory row store from SQL results and turns the store's change log back into INSERT,
 * UPDATE and DELETE statements. Loading begins in beginRows, which settles the field definitions
 * and the result column behind each one; the rows then come from a finished ResultSet (loadRows)
 * or one at a time while the statement runs (loadStreamed). In the other direction applyUpdates
 * walks the log, lets applyStatement build a parameterised statement for each change and runs it
 * on the connection. The target table is taken from the update options or, failing that, read from
 * the SELECT text by a small word scanner.
 */
#include "pf/db/cachedupdates.h"
#include "text_case.h"

#include <cctype>

#include "pf/db/field.h"
#include "pf/db/query.h"
#include "pf/db/servererrors.h"

#include "memdata_store.h"
#include "params_text.h"

namespace pf::db {
namespace {

using text_case::upper;

// The dot and the double quote count as identifier characters, so a qualified name such as
// public.orders stays one word. The cast is needed because isalnum is undefined for negative char
// values.
bool isIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' || c == '.' || c == '"';
}

// Words of the statement outside quotes, comments and brackets; anything nested marks
// the statement as not a simple single-table select.
std::vector<std::string> topLevelWords(const std::string& sql, bool& nested) {
    // A single pass in which each branch moves i forward. Only text at bracket depth 0 yields
    // words, so a FROM inside a subquery or a function call is not mistaken for the main one.
    std::vector<std::string> words;
    nested = false;
    std::size_t i = 0;
    int depth = 0;
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'') {
            // A doubled quote needs no special case: 'it''s' is read as two literals side by side.
            // An unclosed literal swallows the rest of the text.
            std::size_t j = sql.find('\'', i + 1);
            i = j == std::string::npos ? sql.size() : j + 1;
            // The literal leaves a lone quote as its word, so that it still takes up a place in
            // the list and singleSelectTable can refuse it as a table name.
            if (depth == 0) words.emplace_back("'");
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            std::size_t j = sql.find('\n', i);
            i = j == std::string::npos ? sql.size() : j + 1;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            std::size_t j = sql.find("*/", i + 2);
            i = j == std::string::npos ? sql.size() : j + 2;
        } else if (c == '(') {
            ++depth;
            ++i;
        } else if (c == ')') {
            --depth;
            ++i;
        } else if (c == ',' || c == ';') {
            // Commas are kept as words because a comma after the table is how the caller notices a
            // second table.
            if (depth == 0) words.emplace_back(1, c);
            ++i;
        } else if (isIdentChar(c) || c == '*') {
            std::size_t j = i;
            if (c == '"') {
                // A quoted name is taken up to its closing quote, blanks included, so "Order
                // Items" is one word; the loop below then adds a qualified part such as .ID.
                j = sql.find('"', i + 1);
                j = j == std::string::npos ? sql.size() : j + 1;
                while (j < sql.size() && isIdentChar(sql[j])) ++j;
            } else {
                while (j < sql.size() && (isIdentChar(sql[j]) || sql[j] == '*')) ++j;
            }
            if (depth == 0) words.push_back(sql.substr(i, j - i));
            i = j;
        } else {
            ++i;
        }
    }
    if (depth != 0) nested = true;
    return words;
}

using text_case::sameText;

// Semicolon and comma both separate, blanks are dropped and empty pieces are skipped: "ID;
// LINE_NO," gives ID and LINE_NO.
std::vector<std::string> splitNames(const std::string& list) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : list) {
        if (c == ';' || c == ',') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

} // namespace

// Returns an empty string when no table can be told. For "select * from orders o where id = 1" the
// words are select, *, from, orders, o, where, id, 1: FROM is at 2, the table at 3, o is passed
// over as an alias and WHERE ends the search, so the answer is orders.
std::string singleSelectTable(const std::string& sql) {
    bool nested = false;
    std::vector<std::string> w = topLevelWords(sql, nested);
    if (w.empty() || !sameText(w[0], "SELECT")) return {};
    // Zero can stand for "not found" because word 0 has already been matched as SELECT.
    std::size_t from = 0;
    for (std::size_t i = 1; i < w.size(); ++i)
        if (sameText(w[i], "FROM")) {
            from = i;
            break;
        }
    if (from == 0 || from + 1 >= w.size()) return {};
    std::string table = w[from + 1];
    if (table == "," || table == "'") return {};
    std::size_t next = from + 2;
    static const char* kEnd[] = {"WHERE", "ORDER", "GROUP", "HAVING", "FOR", "LIMIT", "OFFSET", ";"};
    auto isEnd = [&](const std::string& word) {
        for (const char* k : kEnd)
            if (sameText(word, k)) return true;
        return false;
    };
    if (next < w.size() && sameText(w[next], "AS")) ++next;
    // Any word that does not end the clause is passed over as the alias, even JOIN. In "from
    // orders join items" the next word, items, is then not an end word and the statement is
    // refused.
    if (next < w.size() && !isEnd(w[next]) && w[next] != ",") ++next; // alias
    if (next < w.size() && !isEnd(w[next])) return {};               // a join or a second table
    return table;
}

SqlDataSet::SqlDataSet(rtl::Component* owner) : CustomMemData(owner) {}

SqlDataSet::~SqlDataSet() {
    // Withdraws the registration made in setConnection, so the connection does not go on to notify
    // a destroyed dataset.
    if (connection_) connection_->removeFreeNotification(this);
}

// An open dataset is closed before the switch, so its rows never belong to a connection other than
// the current one. The registration moves along with the pointer.
void SqlDataSet::setConnection(Connection* c) {
    if (c == connection_) return;
    if (active()) close();
    if (connection_) connection_->removeFreeNotification(this);
    connection_ = c;
    if (connection_) connection_->freeNotification(this);
}

void SqlDataSet::notification(rtl::Component* c, rtl::Operation op) {
    CustomMemData::notification(c, op);
    // The dataset does not own the connection. Clearing the pointer here makes later calls fail in
    // activeConnection with a message instead of following a dangling pointer.
    if (op == rtl::opRemove && c == connection_) connection_ = nullptr;
}

Connection& SqlDataSet::activeConnection() const {
    if (!connection_) throw EDatabaseError(databaseErrorText("Connection is not defined", name()));
    if (!connection_->connected()) throw EDatabaseError(databaseErrorText("Connection is not active", name()));
    return *connection_;
}

void SqlDataSet::loadResult(ResultSet&& rs) {
    // Each result row is dropped once it is stored, so its memory serves the next stored rows instead of the
    // whole result staying alive beside its copy.
    loadRows(rs, true);
}

// The const_cast is harmless because loadRows writes to the rows only when consume is true.
void SqlDataSet::loadResult(const ResultSet& rs) { loadRows(const_cast<ResultSet&>(rs), false); }

// Prepares an empty store and returns, for each field definition, the index of its result column
// or -1. With persistent fields the definitions stay as they are and are matched by name:
// definitions ID, NAME, NOTE over columns NAME, ID give 1, 0, -1. Without them the definitions are
// rebuilt from the columns.
std::vector<int> SqlDataSet::beginRows(const std::vector<ColumnInfo>& columns) {
    FieldDefs named;
    fieldDefsFromColumns(named, columns);
    const bool persistent = fieldCount() > 0 && !defaultFields();
    if (!persistent) fieldDefsFromColumns(fieldDefs(), columns);
    createStore();
    textCollation_ = connection_ ? connection_->textCollation() : std::string();
    textCollationDriver_ = connection_ ? connection_->driverName() : std::string();
    // What was noted about the previous result's collations and columns must not carry over to the
    // new one.
    fieldTextCollations_.clear();
    fieldTextCollationsRead_ = false;
    resultColumns_.clear();
    std::vector<int> source;
    for (const FieldDef& def : fieldDefs()) {
        source.push_back(named.indexOf(def.name));
        resultColumns_.emplace_back(def.name, source.back());
    }
    return source;
}

// The answer -1 covers both an unknown field name and a field that has no column in the result.
int SqlDataSet::resultColumnOf(const std::string& fieldName) const {
    for (const auto& [name, column] : resultColumns_)
        if (sameText(name, fieldName)) return column;
    return -1;
}

namespace {
// A server value the row store cannot hold (a numeric past 38 digits, NaN, a date out of range) fails the read
// naming its column and the text the server sent, on the whole and the row-by-row read alike.
template <class Read>
auto readColumnValue(const ColumnInfo& column, std::string_view text, Read read) {
    // Only rtl::Exception and its descendants are reworded; anything else, such as bad_alloc,
    // passes through unchanged.
    try {
        return read();
    } catch (const rtl::Exception&) {
        throw EDatabaseError(fmtMessage("Column '%s' cannot hold the server's value '%s'", {column.name, text}));
    }
}
} // namespace

void SqlDataSet::loadRows(ResultSet& rs, bool consume) {
    const std::vector<int> source = beginRows(rs.columns);
    // One buffer serves all rows. Each slot is assigned on every pass, with null where there is no
    // column or no cell, so no value leaks from one row into the next.
    std::vector<rtl::Value> values(source.size());
    for (auto& row : rs.rows) {
        for (std::size_t i = 0; i < source.size(); ++i) {
            const int col = source[i];
            if (col < 0) {
                values[i] = rtl::Value::null();
                continue;
            }
            const Cell& cell = row[static_cast<std::size_t>(col)];
            const ColumnInfo& column = rs.columns[static_cast<std::size_t>(col)];
            values[i] = cell ? readColumnValue(column, *cell, [&] { return valueFromText(*cell, column.type); })
                             : rtl::Value::null();
        }
        appendStoreRow(values);
        // Swapping with an empty vector gives the row's memory back at once; clear() would keep
        // the capacity.
        if (consume) std::vector<Cell>().swap(row);
    }
}

namespace {
// Lets loadStreamed receive rows through two lambdas. Both must be set before the sink is used,
// because calling an empty std::function throws.
struct CallbackSink final : RowSink {
    std::function<void(const std::vector<ColumnInfo>&)> onColumns;
    std::function<void(const CellRef*)> onRow;
    void columns(const std::vector<ColumnInfo>& cols) override { onColumns(cols); }
    void row(const CellRef* cells) override { onRow(cells); }
};
} // namespace

namespace {

// How a column's text becomes what its store column holds. Where the text's kind and the column's agree the text is
// read straight into the cell; any other pair (and any text the quick reading does not take) goes through a value,
// as loadRows does, so both roads store the same.
enum class CellReading { ViaValue, Integer, Text, FixedText, DateTime, Decimal, Float, Boolean };

// Decided once per column when the columns arrive, not again for each row. An Integer column under
// a persistent string field, for example, has Storage::String and therefore gets ViaValue.
CellReading cellReading(SqlType type, Storage storage) {
    switch (type) {
    case SqlType::SmallInt:
    case SqlType::Integer:
    case SqlType::LargeInt: return storage == Storage::Int ? CellReading::Integer : CellReading::ViaValue;
    case SqlType::String:
    case SqlType::Memo:
    case SqlType::Unknown: return storage == Storage::String ? CellReading::Text : CellReading::ViaValue;
    case SqlType::FixedChar: return storage == Storage::String ? CellReading::FixedText : CellReading::ViaValue;
    case SqlType::Date:
    case SqlType::Time:
    case SqlType::DateTime: return storage == Storage::DateTime ? CellReading::DateTime : CellReading::ViaValue;
    case SqlType::Numeric: return storage == Storage::Decimal ? CellReading::Decimal : CellReading::ViaValue;
    case SqlType::Float: return storage == Storage::Float ? CellReading::Float : CellReading::ViaValue;
    case SqlType::Boolean: return storage == Storage::Bool ? CellReading::Boolean : CellReading::ViaValue;
    case SqlType::Blob: return CellReading::ViaValue;
    }
    return CellReading::ViaValue;
}

// Reads a text the quick way; false when only the value road reads it as loadRows would.
bool readCell(CellReading how, std::string_view t, detail::Cell& c) {
    // The cell is reused from row to row, so the null mark of the row before must be cleared
    // first. When the result is false the cell is unfinished and the caller has to fill it another
    // way.
    c.null = false;
    switch (how) {
    case CellReading::Integer: return detail::exactInt(t, c.i);
    case CellReading::Text: c.bytes = t; return true;
    case CellReading::FixedText: c.bytes = detail::withoutPadding(t); return true;
    case CellReading::DateTime: c.d = parseIsoDateTime(t).value; return true;
    case CellReading::Decimal: {
        rtl::Decimal d;
        // A text the decimal parser rejects is not an error yet: the value road tries it next and
        // reports it if that fails too.
        if (!rtl::Decimal::tryFromString(t, d)) return false;
        c.mantissa = d.mantissa();
        c.scale = static_cast<std::uint8_t>(d.scale());
        return true;
    }
    case CellReading::Float: c.d = detail::textToFloat(t); return true;
    case CellReading::Boolean: c.i = detail::flagText(t); return true;
    case CellReading::ViaValue: return false;
    }
    return false;
}

} // namespace

// Runs a statement whose rows arrive through the sink and returns how many were stored. The
// columns callback has to come before the first row, since it creates the store and sizes the
// vectors the row callback indexes. If run throws, the rows stored so far are not taken out here.
std::int64_t SqlDataSet::loadStreamed(const std::function<ResultSet(RowSink&)>& run) {
    std::vector<int> source;
    std::vector<ColumnInfo> infos;
    std::vector<SqlType> types;
    std::vector<CellReading> readings;
    std::vector<detail::Cell> cells;
    std::vector<rtl::Value> values, scratch;  // where cells read through a value point into
    std::int64_t count = 0;
    CallbackSink sink;
    sink.onColumns = [&](const std::vector<ColumnInfo>& columns) {
        source = beginRows(columns);
        infos = columns;
        for (const ColumnInfo& c : columns) types.push_back(c.type);
        const detail::RowStore& st = *store();
        cells.assign(static_cast<std::size_t>(st.columnCount()), detail::Cell{});
        values.resize(cells.size());
        scratch.resize(cells.size());
        for (std::size_t i = 0; i < source.size() && i < cells.size(); ++i)
            readings.push_back(source[i] < 0 ? CellReading::ViaValue
                                             : cellReading(types[static_cast<std::size_t>(source[i])],
                                                           st.column(static_cast<int>(i)).storage));
    };
    sink.onRow = [&](const CellRef* refs) {
        const detail::RowStore& st = *store();
        for (std::size_t i = 0; i < readings.size(); ++i) {
            detail::Cell& c = cells[i];
            const int col = source[i];
            // A field without a result column is null in every row; testing col first keeps -1
            // from being used as an index.
            if (col < 0 || refs[col].isNull()) {
                c.null = true;
                continue;
            }
            const std::string_view text = refs[col].text();
            const ColumnInfo& column = infos[static_cast<std::size_t>(col)];
            // Both attempts are wrapped, because the quick reading can throw as well as the value
            // conversion, and either failure should name the column.
            if (readColumnValue(column, text, [&] { return readCell(readings[i], text, c); })) continue;
            values[i] = readColumnValue(column, text, [&] { return valueFromText(text, column.type); });
            // values and scratch live outside the callback, one slot per column, so whatever the
            // cell points into still exists when appendStoreCells reads it below.
            st.cellOf(values[i], static_cast<int>(i), c, scratch[i]);
        }
        appendStoreCells(cells.data());
        ++count;
    };
    run(sink);
    return count;
}

// An explicit table name in the options wins, which is the way to make a join or another complex
// select updatable.
std::string SqlDataSet::updateTable() const {
    if (!updateOptions_.updateTableName.empty()) return updateOptions_.updateTableName;
    std::string t = singleSelectTable(updateSourceSql());
    if (t.empty()) throw EDatabaseError(databaseErrorText("Cannot determine the update table", name()));
    return t;
}

// Configured key names come first; the driver is asked for the primary key only when there are
// none. One missing field empties the whole list, since part of a key could match several rows:
// with key ORDER_ID, LINE_NO and only ORDER_ID selected, the result is empty.
std::vector<Field*> SqlDataSet::keyFieldList() {
    std::vector<Field*> keys;
    std::vector<std::string> names = splitNames(updateOptions_.keyFields);
    if (names.empty()) names = activeConnection().guarded([&](Driver& d) { return d.primaryKey(updateTable()); });
    for (const auto& n : names) {
        Field* f = findField(n);
        if (!f) return {}; // the key is not among the fields: compare every field instead
        keys.push_back(f);
    }
    return keys;
}

// Builds the statement for one change from the fkData fields alone. An empty sql in the result
// means there is nothing to send.
ApplyStatement SqlDataSet::applyStatement(const Change& change) {
    ApplyStatement st;
    const std::string table = updateTable();
    std::vector<Field*> data;
    for (Field* f : fieldList())
        if (f->fieldKind() == fkData) data.push_back(f);

    // Parameters are numbered instead of named after fields, so unusual field names cannot upset
    // the parameter syntax. The NEW_ and OLD_ prefixes keep apart the two counters of an UPDATE,
    // which both start at 1.
    auto addParam = [&](const std::string& name, const Field* f, const rtl::Value& v) {
        Param& p = st.params.add(name, f->dataType());
        p.setValue(v);
        return ":" + name;
    };
    // Finds the row by its values from before the change, since those are what the server still
    // holds. Without a usable key it compares every data field that is not a blob.
    auto whereClause = [&]() {
        std::vector<Field*> keys = keyFieldList();
        if (keys.empty())
            for (Field* f : data)
                if (!isBlobType(f->dataType())) keys.push_back(f);
        std::string where;
        int n = 0;
        for (Field* f : keys) {
            rtl::Value old = changeOldValue(change, *f);
            if (!where.empty()) where += " AND ";
            // In SQL "= NULL" matches no row, hence IS NULL. Old values ID 7 and NOTE null give
            // "ID = :OLD_1 AND NOTE IS NULL" with a single parameter.
            if (old.isNull()) where += f->fieldName() + " IS NULL";
            else where += f->fieldName() + " = " + addParam("OLD_" + std::to_string(++n), f, old);
        }
        return where;
    };

    switch (change.status) {
    case UpdateStatus::usInserted: {
        std::string cols, vals;
        int n = 0;
        for (Field* f : data) {
            if (!cols.empty()) {
                cols += ", ";
                vals += ", ";
            }
            cols += f->fieldName();
            vals += addParam("NEW_" + std::to_string(++n), f, changeNewValue(change, *f));
        }
        st.sql = "INSERT INTO " + table + " (" + cols + ") VALUES (" + vals + ")";
        break;
    }
    case UpdateStatus::usModified: {
        std::string sets;
        int n = 0;
        for (Field* f : data) {
            rtl::Value nv = changeNewValue(change, *f);
            // Only fields whose value really differs are written. A change to NAME and QTY gives
            // "SET NAME = :NEW_1, QTY = :NEW_2", leaving other columns as the server has them.
            if (rtl::sameValue(nv, changeOldValue(change, *f))) continue;
            if (!sets.empty()) sets += ", ";
            sets += f->fieldName() + " = " + addParam("NEW_" + std::to_string(++n), f, nv);
        }
        // A row edited back to its old values needs no statement; applyUpdates skips the empty
        // result.
        if (sets.empty()) return {};
        st.sql = "UPDATE " + table + " SET " + sets + " WHERE " + whereClause();
        break;
    }
    case UpdateStatus::usDeleted: st.sql = "DELETE FROM " + table + " WHERE " + whereClause(); break;
    case UpdateStatus::usUnmodified: break;
    }
    return st;
}

// Sends the logged changes in order and returns the number that failed. It neither starts nor ends
// a transaction, and it does not take applied changes out of the log.
int SqlDataSet::applyUpdates(int maxErrors) {
    // Posts or cancels a pending edit first, so that a posted one is part of the log read below.
    checkBrowseMode();
    Connection& conn = activeConnection();
    // The loop runs over its own copy, because revertChange may alter the log on the way.
    const std::vector<Change> log = changes();
    if (!log.empty()) updateTable(); // a statement without an update table is not a row's failure
    int errors = 0;
    for (const Change& change : log) {
        UpdateKind kind = change.status == UpdateStatus::usInserted  ? UpdateKind::ukInsert
                          : change.status == UpdateStatus::usDeleted ? UpdateKind::ukDelete
                                                                     : UpdateKind::ukModify;
        try {
            ApplyStatement st = applyStatement(change);
            if (st.sql.empty()) continue;
            ResultSet rs = conn.executeWithParams(st.sql, st.params);
            // Zero rows means the row no longer matches its old values, more than one that the
            // condition was too wide. A negative count is not checked.
            if (rs.rowsAffected >= 0 && rs.rowsAffected != 1)
                throw EDatabaseError("Update affected " + std::to_string(rs.rowsAffected) + " rows instead of 1");
        } catch (EDatabaseError& e) {
            if (!conn.connected()) throw; // nothing more can be applied
            ++errors;
            ReconcileAction action = ReconcileAction::raFail;
            onApplyError(this, e, kind, action, change);
            // raCancel is the one answer acted on here: it undoes the local change. With any other
            // the change stays as it is.
            if (action == ReconcileAction::raCancel) revertChange(change);
            // A negative maxErrors sets no limit, 0 stops at the first failure and 2 stops at the
            // third.
            if (maxErrors >= 0 && errors > maxErrors) break;
            // The server now refuses everything until the caller rolls back: the rows left
            // would only fail for that reason, so they stay in the log untried.
            if (conn.driver().transactionAborted()) break;
        }
    }
    return errors;
}

} // namespace pf::db
