#pragma once
// The design table's column list (every design table is made from it) and the design tool through which a form
// creates designed controls and applies design rows to live controls. The tool's creators and apply routines by
// control kind are filled in by the design-tool unit; until then a form applies no design rows.

#include <functional>
#include <memory>
#include <string>

#include "pf/db/memtable.h"
#include "pf/db/types.h"

namespace pf::ui {
class Control;
class WinControl;
}  // namespace pf::ui
class TKalvForm;

struct TDesignFields {
  const char* Name;
  pf::db::FieldType Type;
  int Size;
};
inline constexpr int DesignFieldCount = 30;
extern const TDesignFields DesignFields[DesignFieldCount];

// The container kinds: painted panel, tab control, tab sheet.
inline constexpr int KindPanel = 1, KindTabCtrl = 22, KindTabSheet = 25, KindGrid = 24;

// Gives Table the 30 design columns and the indexes NameTip and TreeTip (TreeTip active); open and empty.
void MakeDesignTable(pf::db::MemTable& Table);
// Replaces a loaded table's index definitions by NameTip and TreeTip (TreeTip active).
void SetDesignIndexes(pf::db::MemTable& Table);
// Whether a table has the 30 design columns by name, in order.
bool HasDesignLayout(const pf::db::DataSet& Table);

// The design tool of one form: Source is the design in force, Orig receives the original values it changes.
class IKalvDesignTool {
public:
  virtual ~IKalvDesignTool() = default;
  // A new control of the kind in Parent; null when the kind has no creator (0, 12, 23, 26).
  virtual pf::ui::Control* Create(int Kind, pf::ui::WinControl* Parent) = 0;
  // Applies the current row of the source table to the control.
  virtual void Apply(int Kind, pf::ui::Control* Control) = 0;
  // The columns of a designed grid.
  virtual void CreateGridColumns(pf::ui::Control* Grid) = 0;
};
using TDesignToolFactory = std::function<std::unique_ptr<IKalvDesignTool>(
    TKalvForm* Form, pf::db::MemTable* Controls, pf::db::MemTable* Source, pf::db::MemTable* Orig)>;
// The factory of the design tool; empty while the design-tool unit is not linked in.
TDesignToolFactory& DesignToolFactory();
