/*
 * Calls stored routines by name. prepare() reads the routine's arguments from the connection's
 * cache or the catalogue and makes one parameter per argument; callText() then writes the call in
 * the form the driver needs and fills the bind list alongside. execProc() copies the first result
 * row back into the output parameters, while openData() loads the rows as the data set. Both
 * prepare on demand, and changing the name, package or overload discards the prepared state
 * together with the parameters and their values.
 */
#include "pf/db/storedproc.h"
#include "text_case.h"

#include <cctype>

#include "pf/db/query.h"
#include "pf/db/routinecache.h"
#include "pf/db/servererrors.h"

namespace pf::db {
namespace {

using text_case::sameText;

// A catalogue name as SQL text: plain lower-case names as they are, anything else quoted.
std::string pgIdent(const std::string& name) {
    // The first character may not be a digit or $, so 1st is quoted. A quote inside the name is
    // doubled: a"B becomes "a""B".
    bool plain = !name.empty() && (std::islower(static_cast<unsigned char>(name[0])) || name[0] == '_');
    for (char c : name)
        plain = plain && (std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
                          c == '_' || c == '$');
    if (plain) return name;
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

ParamType paramTypeOf(ArgMode m) {
    switch (m) {
    case ArgMode::Out: return ptOutput;
    case ArgMode::InOut: return ptInputOutput;
    case ArgMode::Result: return ptResult;
    default: return ptInput;
    }
}

} // namespace

StoredProc::StoredProc(rtl::Component* owner) : SqlDataSet(owner) {}
StoredProc::~StoredProc() = default;

void StoredProc::setStoredProcName(std::string name) {
    // Setting the same name again returns early and so keeps the parameter values, which
    // unprepare() would clear.
    if (name == procName_) return;
    if (active()) close();
    unprepare();
    procName_ = std::move(name);
}

void StoredProc::setPackageName(std::string name) {
    if (name == packageName_) return;
    if (active()) close();
    unprepare();
    packageName_ = std::move(name);
}

void StoredProc::setOverload(int n) {
    if (n == overload_) return;
    unprepare();
    overload_ = n;
}

std::string StoredProc::fullName() const {
    return packageName_.empty() ? procName_ : packageName_ + "." + procName_;
}

void StoredProc::prepare() {
    Connection& conn = activeConnection();
    const std::string full = fullName();
    // The catalogue is asked once per session and name; the connection forgets the answer when routines change.
    std::vector<ProcInfo> found;
    if (const std::vector<ProcInfo>* known = conn.routineCache().routines(full)) {
        found = *known;
    } else {
        found = conn.guarded([&](Driver& d) { return d.procMetadata(full); });
        // An empty answer is not stored, so a routine created later can be found at the next
        // prepare.
        if (!found.empty()) conn.routineCache().storeRoutines(full, found);
    }
    // Overloads count from 1, and 0 means none was chosen. With 2 routines found, overload 3 is
    // reported as not found and 0 as ambiguous; 0 works only when there is exactly one.
    if (found.empty() || overload_ > static_cast<int>(found.size()))
        throw EDatabaseError(databaseErrorText("Routine '" + full + "' not found", name()));
    if (overload_ == 0 && found.size() > 1)
        throw EDatabaseError(databaseErrorText("Ambiguous overloaded routine " + full, name()));
    info_ = found[static_cast<std::size_t>(overload_ == 0 ? 0 : overload_ - 1)];
    params_.clear();
    int position = 0;
    for (const auto& arg : info_.args) {
        std::string pname = arg.name;
        // The result does not take a position: an unnamed result at the front becomes p0 and the
        // unnamed arguments after it p1, p2. A named argument still counts, so an unnamed one in
        // second place is p2 either way.
        if (arg.mode != ArgMode::Result) ++position;
        if (pname.empty()) pname = "p" + std::to_string(position);
        params_.add(pname, fieldTypeOf(arg.type), paramTypeOf(arg.mode));
    }
    prepared_ = true;
}

void StoredProc::unprepare() {
    prepared_ = false;
    info_ = ProcInfo{};
    params_.clear();
}

std::string StoredProc::callText(bool rows, std::vector<BindValue>& binds, Driver& d) const {
    const bool pg = sameText(d.driverId(), "PG");
    std::string args;
    int n = 0;
    auto marker = [&](const Param& p) {
        BindValue b = p.bindValue();
        b.mode = p.paramType() == ptOutput        ? ArgMode::Out
                 : p.paramType() == ptInputOutput ? ArgMode::InOut
                 : p.paramType() == ptResult      ? ArgMode::Result
                                                  : ArgMode::In;
        binds.push_back(std::move(b));
        return d.placeholder(++n, p.name());
    };
    if (sameText(d.driverId(), "Odbc")) {
        // The ODBC call escape: the driver binds each argument by its direction and returns
        // the result and output values as one row.
        if (info_.hasResultArg && !params_.empty() && params_[0].paramType() == ptResult) marker(params_[0]);
        for (std::size_t i = 0; i < params_.count(); ++i) {
            if (params_[i].paramType() == ptResult) continue;
            if (!args.empty()) args += ", ";
            args += marker(params_[i]);
        }
        std::string routine = (info_.schema.empty() ? std::string() : info_.schema + ".") + info_.name;
        // A procedure of a server that tells them apart (PostgreSQL) is run by CALL, which its driver
        // passes on unchanged; the escape would become a function call there.
        if (!info_.isFunction) return "CALL " + routine + "(" + args + ")";
        // The result was bound first, if at all, so the front bind shows whether the text needs
        // the leading "? =". The marker text made for it above is not used, because the question
        // mark is written here.
        return std::string(binds.empty() || binds.front().mode != ArgMode::Result ? "{call " : "{? = call ") + routine +
               "(" + args + ")}";
    }
    for (std::size_t i = 0; i < params_.count(); ++i) {
        const Param& p = params_[i];
        // prepare() adds one parameter per argument in the same order, so index i finds the
        // matching type; a parameter beyond the list gets no cast.
        const std::string typeName = i < info_.args.size() ? info_.args[i].serverTypeName : std::string();
        const std::string cast = pg && !typeName.empty() ? "::" + typeName : std::string();
        std::string arg;
        switch (p.paramType()) {
        case ptResult: continue;
        case ptOutput:
            if (pg && info_.isFunction) continue; // OUT arguments are not passed to a function
            // A PostgreSQL procedure call must still fill the place of an output argument; a typed
            // NULL does that and adds no bind.
            arg = pg ? "NULL" + cast : marker(p);
            break;
        default: arg = marker(p) + cast; break;
        }
        if (!args.empty()) args += ", ";
        args += arg;
    }
    if (pg) {
        std::string routine = pgIdent(info_.schema) + "." + pgIdent(info_.name) + "(" + args + ")";
        if (!info_.isFunction) return "CALL " + routine;
        // SELECT * FROM spreads a record into one column per output, which readOutputs() can match
        // by name; a plain result needs only SELECT.
        if (rows || !info_.hasResultArg) {
            bool hasOutput = false;
            for (const auto& a : info_.args) hasOutput = hasOutput || a.mode == ArgMode::Out || a.mode == ArgMode::InOut;
            if (rows || hasOutput || info_.returnsSet) return "SELECT * FROM " + routine;
        }
        return "SELECT " + routine;
    }
    // Oracle: an anonymous block; the driver returns result and output values as one row.
    std::string routine = fullName() + (args.empty() ? std::string() : "(" + args + ")");
    if (info_.hasResultArg && !params_.empty() && params_[0].paramType() == ptResult) {
        // The argument markers were made first but the result stands before them in the block, so
        // its bind is moved to the front to match the text.
        std::vector<BindValue> rest = std::move(binds);
        binds.clear();
        std::string result = marker(params_[0]);
        binds.insert(binds.end(), rest.begin(), rest.end());
        return "BEGIN " + result + " := " + routine + "; END;";
    }
    return "BEGIN " + routine + "; END;";
}

void StoredProc::readOutputs(const ResultSet& rs) {
    if (rs.rows.empty() || rs.columns.empty()) return;
    const auto& row = rs.rows[0];
    std::size_t nextColumn = 0;
    for (std::size_t i = 0; i < params_.count(); ++i) {
        Param& p = params_[i];
        if (p.paramType() == ptInput || p.paramType() == ptUnknown) continue;
        // A column with the parameter's name wins; otherwise the one after the last column used is
        // taken, starting at 0. A result column named differently from its parameter is therefore
        // still read by position. When no column is left, the parameter keeps its old value.
        std::size_t col = rs.columns.size();
        for (std::size_t c = 0; c < rs.columns.size(); ++c)
            if (sameText(rs.columns[c].name, p.name())) col = c;
        if (col == rs.columns.size()) col = nextColumn;
        if (col >= rs.columns.size()) continue;
        nextColumn = col + 1;
        p.setValue(valueFromCell(row[col], rs.columns[col].type));
    }
}

void StoredProc::execProc() {
    if (!prepared_) prepare();
    Connection& conn = activeConnection();
    ResultSet rs = conn.guarded([&](Driver& d) {
        std::vector<BindValue> binds;
        std::string text = callText(false, binds, d);
        // Prepared once per session, text and argument types; arguments always travel as bound values.
        return conn.routineCache().run(d, text, binds);
    });
    readOutputs(rs);
}

void StoredProc::openData() {
    if (!prepared_) prepare();
    Connection& conn = activeConnection();
    ResultSet rs = conn.guarded([&](Driver& d) {
        std::vector<BindValue> binds;
        std::string text = callText(true, binds, d);
        // Runs directly, without the prepared statements that execProc() shares through the
        // routine cache.
        return d.execute(text, binds);
    });
    loadResult(rs);
}

} // namespace pf::db
