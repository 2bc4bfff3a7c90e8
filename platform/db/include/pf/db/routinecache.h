#pragma once
// What a connection remembers of the server routines it called: the catalogue answer per routine name and the
// call statements prepared on the server per text and argument types. Both belong to one server session; the
// connection drops them when it disconnects, loses its server or runs a text that may create, drop or alter a
// routine, and a call that fails because its routine changed under it drops them too.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pf/db/driver.h"

namespace pf::db {

class RoutineCache {
public:
    RoutineCache() = default;
    RoutineCache(const RoutineCache&) = delete;
    RoutineCache& operator=(const RoutineCache&) = delete;

    // The catalogue answer for a routine name (compared ignoring case), or null when not known.
    const std::vector<ProcInfo>* routines(const std::string& name) const;
    void storeRoutines(const std::string& name, std::vector<ProcInfo> found);

    // Runs a call text with its binds through the statement prepared for that text and those bind types,
    // preparing it on first use. A failure that says the routine or the statement changed on the server
    // forgets everything before it is raised.
    ResultSet run(Driver& driver, const std::string& sql, const std::vector<BindValue>& binds);

    void clear();
    std::size_t routineCount() const { return routines_.size(); }
    std::size_t statementCount() const { return statements_.size(); }

    // True for a text that may create, drop or alter a routine, a type or a schema (the catalogue answers
    // could then be out of date).
    static bool changesRoutines(const std::string& sql);

private:
    using StatementKey = std::pair<std::string, std::vector<SqlType>>;
    std::map<std::string, std::vector<ProcInfo>> routines_;
    std::map<StatementKey, std::unique_ptr<PreparedStatement>> statements_;
};

} // namespace pf::db
