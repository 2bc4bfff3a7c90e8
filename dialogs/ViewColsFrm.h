#pragma once
// The extra columns of a list: the view design text (a small tagged file per list and company holding left joins,
// supplementary columns with their captions, and an extra filter), the designer form that edits it, the column
// catalogue the designer offers, and the designer's variant of the SQL editor support.

#include <memory>
#include <string>
#include <vector>

#include "pf/rtl/stringlist.h"

namespace kvz {

// ---------------------------------------------------------------------------------------------------------------
// View design text

// One row of each of the designer's tables, as plain values.
struct TViewDesignColumn {
  std::string Coloana;  // the SQL expression
  std::string Alias;    // the new column's name
  std::string Display;  // its caption
};
struct TViewDesignJoin {
  std::string Alias;
  std::string TableName;
  std::string JoinCond;
  std::string SQL;  // a sub-select used instead of a table
};
struct TViewDesign {
  std::vector<TViewDesignColumn> Columns;
  std::vector<TViewDesignJoin> Joins;
  std::string Filter;
};

// The file of a list's design: Folder + save name + "_Design", and "_" + the company short name unless the view
// belongs to a custom form (whose save name already ends with the company).
std::string ViewDesignFileName(const std::string& Folder, const std::string& SaveName, bool IsCustomForm,
                               const std::string& CompanyShortName);

// The five sections' contents.
std::string getStringForSQLJoins(const std::vector<TViewDesignJoin>& Joins);
std::string getStringForSuplimCols(const std::vector<TViewDesignColumn>& Columns);
std::string getStringForSuplimColsDisplay(const std::vector<TViewDesignColumn>& Columns);
std::string getStringForSuplimColsAlias(const std::vector<TViewDesignColumn>& Columns);
std::string getStringForSuplimFilter(const std::string& Filter);
// The five entries of the file, in their order.
std::unique_ptr<pf::rtl::StringList> getStringForDesignFile(const TViewDesign& Design);
// Writes the design (UTF-8, CR LF); a file that cannot be written raises the file error.
void WriteViewDesignFile(const std::string& FileName, const TViewDesign& Design);

// Decoders of the designer's reader; both work on text whose line breaks became "/*cr*/" and append rows.
void decodeGeneratedSQLJoins(std::string sSQL, std::vector<TViewDesignJoin>& Joins);
void decodeSuplimCols(std::string sSQL, const std::string& displayCols, std::vector<TViewDesignColumn>& Columns);
// Decodes a whole design text (lines joined by CR LF) into Design; false, with Design untouched, when the text is
// empty.
bool DecodeViewDesignText(std::string Text, TViewDesign& Design);
// Reads a design file (by byte-order mark, UTF-8, else Windows-1250); false when it is missing or empty.
bool ReadViewDesignFile(const std::string& FileName, TViewDesign& Design);

}  // namespace kvz
