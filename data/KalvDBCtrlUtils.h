#pragma once
// Free routines the data-aware controls, the grid, the search forms and the edit forms share: value lists (lines
// that join a stored code and its display text with "=="), normalising and checking text typed for numeric and
// date fields, client-side sort indexes, posting a dataset in edit, and three small server calls: recording the
// current document's code, the next value of a sequence, and storing a settings file in the server's
// configuration-file table. The shared drawing bitmap is in KalvDBCtrlUtilsUI (it needs windows).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pf/db/types.h"
#include "pf/rtl/stringlist.h"
#include "pf/rtl/value.h"

namespace pf::db {
class Connection;
class DataSet;
class Field;
}  // namespace pf::db

// --- value lists
// The trimmed text after the first "=="; the line unchanged without one.
std::string ListLineText(const std::string& Line);
// The trimmed text before the first "=="; the line unchanged without one.
std::string ListLineCode(const std::string& Line);
// The first line whose trimmed text begins with Code + "=="; -1 when none.
int FindListCodeIndex(const std::string& Code, const pf::rtl::StringList& Lines);
// The first line whose display part (after "==" when the trimmed line splits into exactly two pieces there, else its
// first piece) equals Text, both trimmed, with case; -1 when none.
int FindListLineIndex(const std::string& Text, const pf::rtl::StringList& Lines);
// Appends every piece before each Separator (empty pieces too), then the rest when it is not empty.
void SplitBySeparator(const std::string& Text, const std::string& Separator, pf::rtl::StringList& List);

// The kinds whose values a value list shows by code: every text kind (fixed char, string, wide string, memo and wide
// memo), every integer width, and the decimal kinds a numeric code arrives as.
bool ListCodedKind(pf::db::FieldType Type);
// The text a control shows for a field's value through the list, and the index of the line shown (-1 when none).
// The line of a code is found by the value's exact text first ("003" shows "003==Cluj"), then, for a whole number,
// by the number ("003==Cluj" for 3), then a line without a code by its position; an integer no line shows gives
// the last "!=" line's text. A value no line shows shows its own text; null shows " ", no field "?!". A Boolean
// shows the first line whose code spells it ("1", "t", "true"; "0", "f", "false"; any case), else the plain line at
// its position (the first false, the second true): "1==Platit" shows true wherever it stands.
int FieldValueToText(const pf::db::Field* Field, std::string& Text, const pf::rtl::StringList* Lines);
// The integer value FieldValueToText shows line Index for: the code before "==" of a coded line, else the plain
// line's position counted from 1. Nothing when no integer shows the line (an earlier line has its code, another
// line has its position as code, or its code is no whole number).
std::optional<std::int64_t> ListLineValue(const pf::rtl::StringList& Lines, int Index);
// The Boolean FieldValueToText shows line Index for; nothing when no Boolean shows it (another code, a line past
// the second without a code, an earlier line of the same Boolean).
std::optional<bool> ListLineBoolean(const pf::rtl::StringList& Lines, int Index);
// The code a text column holds to show line Index: the code before "==" as written ("003"), else the plain line's
// position counted from 1. Nothing when no value shows the line (a "!=" line, an earlier line with the same code).
std::optional<std::string> ListLineCodeText(const pf::rtl::StringList& Lines, int Index);
// What a text column's value, trimmed, is when it shows line Index: Text, its exact code (when no earlier line has
// it); or, being none of Codes (the texts that show a coded line whatever else they are), a whole number in Numbers
// ("007", "7" and "+7" all show "007==..." or the seventh plain line). Empty when no value shows the line.
struct ListLineHolders {
  std::optional<std::string> Text;
  std::vector<std::string> Codes;
  std::vector<std::int64_t> Numbers;
};
ListLineHolders ListLineShownBy(const pf::rtl::StringList& Lines, int Index);
// Stores into the field the value a control's text stands for. With Lines, for every kind ListCodedKind names, the
// exact inverse of FieldValueToText: the field keeps a value that shows Text already, else takes the code of the
// line that shows it (as written for a text kind, "001"), or null for a blank text no line shows. A text no value
// shows, or a code the column cannot hold, raises the field's "not a valid value" error naming the text, the field
// unchanged. With Lines over a Boolean, the text finds the Boolean whose line shows it (as FieldValueToText reads the
// lines), a blank text null, any other text refused so; over another kind (a date) the text is read as the field reads a typed text, a
// blank one null. Without Lines the raw Value is stored.
void TextToFieldValue(pf::db::Field* Field, const std::string& Text, const pf::rtl::Value& Value,
                      const pf::rtl::StringList* Lines);
// Normalises a text typed for a field; raises "Valoarea depaseste precizia coloanei" (and clears the text) when a
// decimal value has more integer digits than its column holds.
void CheckFieldText(pf::db::Field* Field, std::string& Text);

// --- sort indexes
// The order a client index gives a text field: for rows read from a server, the order that server gives them (its
// column's or expression's collation, FieldTextOrder); none for rows of no server, which sort ignoring case.
std::optional<std::string> IndexTextOrder(const pf::db::Field& Field);
// Whether the client index of the field and direction (FieldName + "__IdxA" / "__IdxD") exists, made when asked.
bool EnsureSortIndex(pf::db::DataSet* DataSet, const std::string& FieldName, bool CreateIt, bool Descending);
void SortDataSetByField(pf::db::DataSet* DataSet, const std::string& FieldName, bool Descending);
// Type-ahead: moves to the first row, in the order shown, whose text in the first field of the current index begins
// with the typed text (TypedBeginning); no such row leaves the cursor where it was. Errors ignored; a plain search
// table is left alone.
void FindNearestValue(pf::db::DataSet* DataSet, const std::string& Value);

// --- looking for texts
// The order a field's texts are looked for by (type-ahead, find): the one its server orders them by, the program
// language's for a field of no server.
std::string TextMatchOrder(const pf::db::Field& Field);
// The order of texts of no field (a tree, a list of lines, a memo): the program language's.
std::string ProgramTextOrder();
// Whether Text begins with Typed, both compared ignoring case as Field's order compares letters.
bool TypedBeginning(const pf::db::Field& Field, std::string_view Text, std::string_view Typed);
void PostIfEditing(pf::db::DataSet* DataSet);

// --- server calls
// Records the current document's code for the session (PKG_GLOBALS.SET_RECID_DOC_LISTARE); errors pass on.
void SetCurrentDocumentId(std::int64_t Code, pf::db::Connection* Connection = nullptr);
// The next value of a sequence through the administration schema's list package; 0 on any error.
std::int64_t GetSequenceNextValue(pf::db::Connection* Connection, const std::string& SequenceName,
                                  const std::string& Schema);
// Stores a settings file in ZADAZIVUZ.KVZCFG and assigns it to the user (kinds 0..2: the file from the settings
// folder, the program's folder or a full path; kind 3: configuration 10 assigned to all users). The delete, insert
// and assignment run in one transaction, rolled back on failure; a code not above 0 stops before anything is
// written. Whether the file was stored (kind 3: whether the assignment ran). Never raises.
bool UploadConfigFile(const std::string& FileName, int Kind, int Module, pf::db::Connection* Connection = nullptr);
