#include "ora2pg/OraToPGShared.h"

#include <set>

using namespace ora2pg;

// Oracle's built-in functions the translator writes without a marker, each with the server case that shows it
// computing Oracle's documented value. A built-in of Oracle's that is not here is marked where it is called: a name
// PostgreSQL happens to know may compute another value.
const std::vector<TProvenBuiltIn>& ProvenBuiltIns() {
  static const std::vector<TProvenBuiltIn> Rows = [] {
    std::vector<TProvenBuiltIn> R;
    for (const char* Name :
         {"ABS",     "ADD_MONTHS", "ASCII",  "AVG",        "BITAND",     "CAST",   "CEIL",    "CHR",     "COALESCE",
          "CONCAT",  "COUNT",      "DECODE", "EXTRACT",    "FLOOR",      "GREATEST", "HEXTORAW", "INITCAP", "INSTR", "LAST_DAY", "LEAST",
          "LENGTH",  "LISTAGG",    "LOWER",  "LPAD",       "LTRIM",      "MAX",    "MIN",     "MOD",     "MONTHS_BETWEEN",
          "NEXT_DAY", "NULLIF",    "NVL",    "NVL2",       "POWER",      "REGEXP_LIKE", "REGEXP_REPLACE", "REPLACE", "ROUND",  "RPAD",    "RTRIM",
          "SIGN",    "SUBSTR",     "SUM",    "SYSDATE",    "SYSTIMESTAMP", "TO_CHAR", "TO_DATE", "TO_NUMBER", "TRIM",
          "TRUNC",   "UPPER"})
      R.push_back({Name, std::string("OracleResultsTest.EveryProvenBuiltInComputesOraclesValue/") + Name});
    return R;
  }();
  return Rows;
}

bool IsProvenBuiltIn(const std::string& UName) {
  static const std::set<std::string> Names = [] {
    std::set<std::string> S;
    for (const TProvenBuiltIn& Row : ProvenBuiltIns()) S.insert(Row.Name);
    return S;
  }();
  return Names.count(UName) > 0;
}

bool IsOracleBuiltIn(const std::string& UName) {
  static const std::set<std::string> Names{
      "ABS",          "ACOS",           "ADD_MONTHS",       "ASCII",          "ASCIISTR",        "ASIN",
      "ATAN",         "ATAN2",          "AVG",              "BIN_TO_NUM",     "BITAND",          "CARDINALITY",
      "CEIL",         "CHARTOROWID",    "CHR",              "COALESCE",       "COLLECT",         "COMPOSE",
      "CONCAT",       "CONVERT",        "CORR",             "COS",            "COSH",            "COUNT",
      "COVAR_POP",    "COVAR_SAMP",     "CUME_DIST",        "DECODE",         "DECOMPOSE",       "DENSE_RANK",
      "DUMP",         "EMPTY_BLOB",     "EMPTY_CLOB",       "EXP",            "FIRST_VALUE",     "FLOOR",
      "FROM_TZ",      "GREATEST",       "GROUPING",         "GROUPING_ID",    "HEXTORAW",        "INITCAP",
      "INSTR",        "INSTRB",         "LAG",              "LAST_DAY",       "LAST_VALUE",      "LEAD",
      "LEAST",        "LENGTH",         "LENGTHB",          "LISTAGG",        "LN",              "LNNVL",
      "LOG",          "LOWER",          "LPAD",             "LTRIM",          "MAX",             "MEDIAN",
      "MIN",          "MOD",            "MONTHS_BETWEEN",   "NANVL",          "NEW_TIME",        "NEXT_DAY",
      "NLS_INITCAP",  "NLS_LOWER",      "NLS_UPPER",        "NLSSORT",        "NTILE",           "NULLIF",
      "NUMTODSINTERVAL", "NUMTOYMINTERVAL", "NVL",          "NVL2",           "ORA_HASH",        "PERCENT_RANK",
      "PERCENTILE_CONT", "PERCENTILE_DISC", "POWER",        "RANK",           "RATIO_TO_REPORT", "RAWTOHEX",
      "REGEXP_COUNT", "REGEXP_INSTR",   "REGEXP_LIKE",      "REGEXP_REPLACE", "REGEXP_SUBSTR",   "REMAINDER",
      "REPLACE",      "ROUND",          "ROW_NUMBER",       "ROWIDTOCHAR",    "RPAD",            "RTRIM",
      "SIGN",         "SIN",            "SINH",             "SOUNDEX",        "SQRT",            "STDDEV",
      "STDDEV_POP",   "STDDEV_SAMP",    "SUBSTR",           "SUBSTRB",        "SUM",             "SYS_CONTEXT",
      "SYS_GUID",     "TAN",            "TANH",             "TO_BINARY_DOUBLE", "TO_BINARY_FLOAT", "TO_CHAR",
      "TO_CLOB",      "TO_DATE",        "TO_DSINTERVAL",    "TO_MULTI_BYTE",  "TO_NCHAR",        "TO_NUMBER",
      "TO_SINGLE_BYTE", "TO_TIMESTAMP", "TO_TIMESTAMP_TZ",  "TO_YMINTERVAL",  "TRANSLATE",       "TRUNC",
      "TZ_OFFSET",    "UNISTR",         "UPPER",            "USERENV",        "VAR_POP",         "VAR_SAMP",
      "VARIANCE",     "VSIZE",          "WIDTH_BUCKET"};
  return Names.count(UName) > 0;
}
