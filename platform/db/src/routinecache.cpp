#include "pf/db/routinecache.h"

#include <cctype>

#include "pf/db/servererrors.h"

namespace pf::db {
namespace {

// More distinct call texts than any program makes in practice: past it the statements start over.
constexpr std::size_t kMaxStatements = 256;

std::string lowered(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool hasWord(const std::string& lower, const char* word) {
    const std::string w = word;
    for (std::size_t at = lower.find(w); at != std::string::npos; at = lower.find(w, at + 1)) {
        const bool startOk = at == 0 || !(std::isalnum(static_cast<unsigned char>(lower[at - 1])) || lower[at - 1] == '_');
        const std::size_t end = at + w.size();
        const bool endOk = end >= lower.size() || !(std::isalnum(static_cast<unsigned char>(lower[end])) || lower[end] == '_');
        if (startOk && endOk) return true;
    }
    return false;
}

// The server's word that the routine a prepared call names is gone, has other arguments or another result.
bool routineChanged(const EServerError& e) {
    const std::string& s = e.sqlState();
    return s == "42883" /* undefined function */ || s == "42P13" /* invalid function definition */ ||
           s == "0A000" /* cached plan must not change result type */ || s == "26000" /* no such statement */ ||
           s == "42809" /* wrong object type: a function became a procedure */ || s == "3F000" /* no schema */;
}

} // namespace

const std::vector<ProcInfo>* RoutineCache::routines(const std::string& name) const {
    auto it = routines_.find(lowered(name));
    return it == routines_.end() ? nullptr : &it->second;
}

void RoutineCache::storeRoutines(const std::string& name, std::vector<ProcInfo> found) {
    routines_[lowered(name)] = std::move(found);
}

ResultSet RoutineCache::run(Driver& driver, const std::string& sql, const std::vector<BindValue>& binds) {
    StatementKey key{sql, {}};
    key.second.reserve(binds.size());
    for (const auto& b : binds) key.second.push_back(b.type);
    auto it = statements_.find(key);
    try {
        if (it == statements_.end()) {
            if (statements_.size() >= kMaxStatements) statements_.clear();
            std::unique_ptr<PreparedStatement> st = driver.prepare(sql, key.second);
            it = statements_.emplace(std::move(key), std::move(st)).first;
        }
        return it->second->execute(binds);
    } catch (const EServerError& e) {
        if (routineChanged(e)) clear();
        throw;
    }
}

void RoutineCache::clear() {
    routines_.clear();
    statements_.clear();
}

bool RoutineCache::changesRoutines(const std::string& sql) {
    const std::string lower = lowered(sql);
    if (lower.find("search_path") != std::string::npos) return true; // unqualified names may now find others
    if (!hasWord(lower, "create") && !hasWord(lower, "drop") && !hasWord(lower, "alter")) return false;
    for (const char* w : {"function", "procedure", "routine", "schema", "package", "type", "extension", "owned"})
        if (hasWord(lower, w)) return true;
    return false;
}

} // namespace pf::db
