/*
 * Runs SQL over datasets by copying them into tables of a private SQLite connection. Datasets are
 * registered under a table name, and each execSQL or open closes the previous result, rebuilds all
 * the tables from the current rows and then runs the statement. The SQL therefore works on copies
 * and does not write back to the datasets. Free notifications keep the list of sources free of
 * destroyed datasets.
 */
#include "pf/db/localsql.h"

#include <algorithm>

#include "pf/db/drivers/sqlite.h"
#include "pf/db/field.h"

namespace pf::db {
namespace {

std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        // Doubling an embedded quote keeps the name a single SQL identifier: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string columnType(const Field& f) {
    switch (f.dataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftByte:
    case ftShortint:
    case ftLargeint:
    case ftAutoInc: return "INTEGER";
    case ftBoolean: return "BOOLEAN";
    case ftFloat:
    case ftCurrency:
    case ftSingle:
    case ftBCD:
    case ftFMTBcd: return "REAL";
    case ftDate: return "DATE";
    case ftTime: return "TIME";
    case ftDateTime:
    case ftTimeStamp: return "DATETIME";
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes: return "BLOB";
    case ftString:
    case ftWideString:
    case ftFixedChar: return f.size() > 0 ? "VARCHAR(" + std::to_string(f.size()) + ")" : "TEXT";
    default: return "TEXT";
    }
}

// ISO text without a zero millisecond part, so that values compare with TO_DATE results.
std::string isoText(const rtl::DateTime& dt, FieldType type) {
    std::string full = type == ftTime ? isoTime(dt) : isoDateTime(dt);
    if (full.size() > 4 && full.compare(full.size() - 4, 4, ".000") == 0) full.resize(full.size() - 4);
    return full;
}

BindValue cellOf(const Field& f, const rtl::Value& v) {
    BindValue b;
    b.type = sqlTypeOf(f.dataType());
    // A null keeps the SQL type set above and carries no value.
    if (v.isNull()) return b;
    switch (f.dataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        b.type = SqlType::String;
        b.value = isoText(v.asDateTime(), f.dataType());
        return b;
    // Exact decimals are bound as doubles to agree with the REAL column that columnType declares
    // for them.
    case ftBCD:
    case ftFMTBcd: return bindValueOf(rtl::Value(v.asDouble()), ftFloat);
    default: return bindValueOf(v, f.dataType());
    }
}

} // namespace

LocalSql::LocalSql(rtl::Component* owner) : rtl::Component(owner) {
    connection_ = std::make_unique<Connection>();
    connection_->setDriverName("SQLite");
    query_ = std::make_unique<Query>();
    query_->setConnection(connection_.get());
}

LocalSql::~LocalSql() {
    // The datasets may live longer than this object, so they must stop notifying it. The query
    // goes before the connection it points to.
    for (const auto& s : sources_) s.dataSet->removeFreeNotification(this);
    query_.reset();
    connection_.reset();
}

Connection& LocalSql::connection() {
    // The connection is opened on first use, so callers need not activate the component
    // themselves.
    if (!active_) setActive(true);
    return *connection_;
}

void LocalSql::setActive(bool on) {
    if (on == active_) return;
    if (on) {
        connection_->open();
        // Done after every opening, since the driver is reached through the open connection. The
        // cast relies on the driver name set in the constructor.
        static_cast<SqliteDriver&>(connection_->driver()).enableOracleFunctions();
    } else {
        if (query_->active()) query_->close();
        connection_->close();
        tables_.clear();
    }
    active_ = on;
}

void LocalSql::addDataSet(const std::string& tableName, DataSet* dataSet, bool currentRowOnly) {
    sources_.push_back({tableName, dataSet, currentRowOnly});
    // Asks to be told when the dataset is destroyed; notification then removes it, so copySources
    // never follows a dangling pointer.
    dataSet->freeNotification(this);
}

void LocalSql::clearDataSets() {
    for (const auto& s : sources_) s.dataSet->removeFreeNotification(this);
    sources_.clear();
}

void LocalSql::notification(rtl::Component* c, rtl::Operation op) {
    rtl::Component::notification(c, op);
    if (op == rtl::opRemove)
        std::erase_if(sources_, [&](const Source& s) { return s.dataSet == c; });
}

void LocalSql::copySources() {
    Connection& conn = connection();
    // Clears the tables of the previous run first, including those whose dataset has since been
    // removed from the sources.
    for (const auto& t : tables_) conn.executeDirect("DROP TABLE IF EXISTS " + quoted(t));
    tables_.clear();
    for (const auto& src : sources_) {
        DataSet& ds = *src.dataSet;
        std::vector<Field*> fields = ds.fieldList();
        std::string cols, marks;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i) {
                cols += ", ";
                marks += ", ";
            }
            cols += quoted(fields[i]->fieldName()) + " " + columnType(*fields[i]);
            // Placeholders are numbered from 1 in field order, the order in which copyRow adds its
            // values: two fields give ?1, ?2.
            marks += "?" + std::to_string(i + 1);
        }
        conn.executeDirect("DROP TABLE IF EXISTS " + quoted(src.name));
        conn.executeDirect("CREATE TABLE " + quoted(src.name) + " (" + cols + ")");
        tables_.push_back(src.name);
        // A closed dataset still gets its table, left empty, so SQL that names it finds the
        // columns.
        if (!ds.active()) continue;
        const std::string insert = "INSERT INTO " + quoted(src.name) + " VALUES (" + marks + ")";
        auto copyRow = [&]() {
            std::vector<BindValue> binds;
            for (Field* f : fields) binds.push_back(cellOf(*f, f->value()));
            conn.guarded([&](Driver& d) { return d.execute(insert, binds); });
        };
        if (src.currentRowOnly) {
            if (!ds.isEmpty()) copyRow();
            continue;
        }
        // Ends the positioned reading when the block is left, also by an exception; otherwise the
        // dataset would go on delivering the last copied row.
        struct ReadBack {
            DataSet& ds;
            ~ReadBack() { ds.setReadPosition(-1); }
        } restore{ds};
        // One transaction per table spares SQLite a commit for each row, and a failure undoes the
        // rows copied so far before the error is passed on.
        conn.executeDirect("BEGIN");
        try {
            for (int pos = 0, n = ds.recordCount(); pos < n; ++pos) {
                ds.setReadPosition(pos);
                copyRow();
            }
            conn.executeDirect("COMMIT");
        } catch (...) {
            // A lost connection has nothing to roll back, and another failure here would hide the
            // original error.
            if (conn.connected()) conn.executeDirect("ROLLBACK");
            throw;
        }
    }
}

void LocalSql::execSQL(const std::string& sql) {
    if (query_->active()) query_->close();
    copySources();
    connection_->executeDirect(sql);
}

Query& LocalSql::open(const std::string& sql) {
    // Must precede copySources, because SQLite refuses to drop a table that an open statement is
    // still reading.
    if (query_->active()) query_->close();
    copySources();
    // The text is passed on without a search for parameters and may hold several statements.
    query_->setParamCheck(false);
    query_->setSingleStatement(false);
    query_->setSql(sql);
    query_->open();
    return *query_;
}

Query& LocalSql::open(const std::string& sql, const Params& params) {
    if (query_->active()) query_->close();
    copySources();
    query_->setParamCheck(true);
    query_->setSingleStatement(true);
    query_->setSql(sql);
    // The parameters exist only once setSql has parsed the text with checking on. Each is filled
    // by name, so the caller's order does not matter.
    for (Param& p : query_->params()) {
        const Param& v = params.paramByName(p.name());
        p.setDataType(v.dataType());
        p.setValue(v.value());
    }
    query_->open();
    // The query remains owned by this object, and the next open or execSQL closes it, so results
    // must be read before then.
    return *query_;
}

} // namespace pf::db
