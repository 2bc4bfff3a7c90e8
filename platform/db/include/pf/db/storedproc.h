#pragma once
// StoredProc: a server routine whose parameters come from the server catalogue. A function
// whose result is a single value gets it as parameter 0 (ptResult); the arguments follow in
// call order with their modes. execProc() calls it once; open() makes the rows of a
// set-returning function the dataset.
#include <string>

#include "pf/db/cachedupdates.h"

namespace pf::db {

class StoredProc : public SqlDataSet {
public:
    explicit StoredProc(rtl::Component* owner = nullptr);
    ~StoredProc() override;

    // "schema.name", "schema.package_member" or "name"; matched in the catalogue ignoring case.
    const std::string& storedProcName() const { return procName_; }
    void setStoredProcName(std::string name);
    // Oracle package ("schema.package"); the routine is then package.name.
    const std::string& packageName() const { return packageName_; }
    void setPackageName(std::string name);
    // Which of several overloads (1-based, catalogue order); 0 = the routine must be unique.
    int overload() const { return overload_; }
    void setOverload(int n);

    // Reads the routine from the catalogue and builds the parameter list. Raises
    // "Routine '<name>' not found" or "Ambiguous overloaded routine <name>".
    void prepare();
    // Forgets the routine and its parameters.
    void unprepare();
    bool prepared() const { return prepared_; }

    Params& params() { return params_; }
    const Params& params() const { return params_; }
    Param& paramByName(const std::string& name) { return params_.paramByName(name); }

    // Calls the routine (preparing it first when needed); output and result parameters are
    // filled from what the server returns.
    void execProc();

    // The routine as found in the catalogue (valid while prepared).
    const ProcInfo& procInfo() const { return info_; }

protected:
    void openData() override;
    void refetchRows() override { openData(); }

private:
    std::string fullName() const;
    std::string callText(bool rows, std::vector<BindValue>& binds, Driver& d) const;
    void readOutputs(const ResultSet& rs);

    std::string procName_;
    std::string packageName_;
    int overload_ = 0;
    bool prepared_ = false;
    ProcInfo info_;
    Params params_;
};

} // namespace pf::db
