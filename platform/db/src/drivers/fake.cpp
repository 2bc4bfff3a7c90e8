/*
 * Stands in for a database by answering statements from scripted rules. answer() and fail() add
 * rules, and respond() logs the statement, looks for the newest rule that matches and returns its
 * rows or throws its error. Routine and key metadata come from maps keyed by upper-case name.
 * checkLive guards the calls that need a connection and also plays out a connection loss announced
 * by loseConnection.
 */
#include "pf/db/drivers/fake.h"
#include "../text_case.h"

#include <algorithm>
#include <optional>
#include <regex>

namespace pf::db {
namespace {
using text_case::upper;
// Plain words are searched as text: std::regex recurses per character and long statement
// texts (package bodies, XML) would exhaust the stack.
bool isLiteral(const std::string& p) { return p.find_first_of("\\^$.|?*+()[]{}") == std::string::npos; }
} // namespace

struct FakeDriver::Rule {
    // When this is empty, respond() matches with the regular expression instead.
    std::string literal; // upper-cased; set when the pattern has no regular-expression syntax
    std::regex pattern;
    // answer() fills rows and fail() fills error, so a rule has exactly one of the two.
    std::optional<ResultSet> rows;
    std::optional<EServerError> error;
    // Uses left; zero or a negative number never runs out.
    int times = -1;
};

void FakeDriver::setPattern(Rule& r, const std::string& pattern) {
    if (isLiteral(pattern)) r.literal = upper(pattern);
    else r.pattern = std::regex(pattern, std::regex::ECMAScript | std::regex::icase);
}

FakeDriver::FakeDriver(std::string driverId) : id_(std::move(driverId)) {}
FakeDriver::~FakeDriver() = default;

void FakeDriver::answer(const std::string& pattern, ResultSet rows, int times) {
    auto r = std::make_shared<Rule>();
    setPattern(*r, pattern);
    r->rows = std::move(rows);
    r->times = times;
    rules_.push_back(std::move(r));
}

void FakeDriver::fail(const std::string& pattern, std::int32_t oraCode, const std::string& text, int times) {
    fail(pattern, makeOracleError(oraCode, text), times);
}

void FakeDriver::fail(const std::string& pattern, const EServerError& error, int times) {
    auto r = std::make_shared<Rule>();
    setPattern(*r, pattern);
    r->error = error;
    r->times = times;
    rules_.push_back(std::move(r));
}

void FakeDriver::failConnect(std::int32_t oraCode, const std::string& text) {
    connectError_ = std::make_unique<EServerError>(makeOracleError(oraCode, text));
    // Marks the error as a connection failure whatever Oracle code was given.
    connectError_->setKind(ekConnection);
}

void FakeDriver::setProcMetadata(const std::string& name, std::vector<ProcInfo> overloads) {
    procs_[upper(name)] = std::move(overloads);
}

void FakeDriver::setPrimaryKey(const std::string& table, std::vector<std::string> columns) {
    keys_[upper(table)] = std::move(columns);
}

// Only announces the loss; the next checkLive throws it.
void FakeDriver::loseConnection() { losing_ = true; }

std::vector<std::string> FakeDriver::statements() const {
    std::vector<std::string> out;
    for (const auto& s : log_) out.push_back(s.sql);
    return out;
}

void FakeDriver::connect(const ConnectionParams& params) {
    if (connectError_) throw *connectError_;
    params_ = params;
    connected_ = true;
    // Clearing both flags lets a lost connection be opened again.
    lost_ = false;
    losing_ = false;
}

void FakeDriver::disconnect() { connected_ = false; }

void FakeDriver::checkLive() const {
    if (!connected_ || lost_) throw EServerError(std::string(kOraErrorTag) + "Connection to the server is not open", ekConnection);
    if (losing_) {
        // The first call after loseConnection gets error 3113; later calls get the "not open"
        // error until connect() runs.
        losing_ = false;
        lost_ = true;
        EServerError e = makeOracleError(3113, "end-of-file on communication channel");
        e.setKind(ekConnection);
        throw e;
    }
}

ResultSet FakeDriver::respond(const std::string& sql, const std::vector<BindValue>& binds, bool record, bool single) {
    checkLive();
    if (record) log_.push_back({sql, binds, single});
    const std::string upperSql = upper(sql);
    // Walks from the newest rule to the oldest, so a later rule overrides an earlier one for the
    // same text.
    for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
        Rule& rule = **it;
        bool match = rule.literal.empty() ? std::regex_search(sql, rule.pattern)
                                          : upperSql.find(rule.literal) != std::string::npos;
        if (!match) continue;
        // Keeps the rule alive after the erase below, since its rows or error are still needed.
        std::shared_ptr<Rule> keep = *it;
        // base() of a reverse iterator refers to the element after it, so std::next(it).base() is
        // the forward iterator to this very rule.
        if (rule.times > 0 && --rule.times == 0) rules_.erase(std::next(it).base());
        if (keep->error) {
            if (keep->error->kind() == ekConnection) lost_ = true;
            throw *keep->error;
        }
        return *keep->rows;
    }
    // A statement that no rule matches succeeds with no columns, no rows and a count of zero.
    ResultSet none;
    none.rowsAffected = 0;
    return none;
}

void FakeDriver::executeDirect(const std::string& sql) { respond(sql, {}, true); }

ResultSet FakeDriver::execute(const std::string& sql, const std::vector<BindValue>& binds) {
    return respond(sql, binds, true);
}

ResultSet FakeDriver::executeSingle(const std::string& sql, const std::vector<BindValue>& binds) {
    return respond(sql, binds, true, true);
}

std::vector<ColumnInfo> FakeDriver::describe(const std::string& sql, const std::vector<BindValue>& binds) {
    // Not logged, but it goes through the rules like an execution and uses up one of a limited
    // rule's times.
    return respond(sql, binds, false).columns;
}

std::vector<ProcInfo> FakeDriver::procMetadata(const std::string& name) {
    checkLive();
    auto it = procs_.find(upper(name));
    return it == procs_.end() ? std::vector<ProcInfo>{} : it->second;
}

std::vector<std::string> FakeDriver::primaryKey(const std::string& table) {
    checkLive();
    auto it = keys_.find(upper(table));
    return it == keys_.end() ? std::vector<std::string>{} : it->second;
}

// Placeholders go by name and ignore the position: "id" gives ":id".
std::string FakeDriver::placeholder(int, const std::string& name) const { return ":" + name; }

std::string FakeDriver::serverVersion() {
    checkLive();
    return version_;
}

} // namespace pf::db
