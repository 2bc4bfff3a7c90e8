#pragma once
// Starting an edit from a data-aware control: the control's dataset is put into edit; when that is refused, a short
// timed hint ("Click pentru editare") points at the control with the form's edit button ("BEdit" of its toolbar).
// These need windows, so they live in kvz_data_ui and kvz_data stays free of them.

namespace pf::db {
class DataLink;
class Field;
}  // namespace pf::db
namespace pf::ui {
class Control;
}

// Edits through the link (a detail table through its own edit, which checks its master). Never raises.
bool EditThroughDataLink(pf::db::DataLink* Link, pf::ui::Control* Control);
// Edits the field's dataset. Never raises.
bool EditFieldDataSet(pf::db::Field* Field, pf::ui::Control* Control);
