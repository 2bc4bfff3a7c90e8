#include "data/KalvUserSqlCause.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pf/db/servererrors.h"
#include "pf/rtl/strings.h"
#include "services/KalvSqlText.h"

namespace {

// ---------------------------------------------------------------------------------------------------------------
// The server's messages, as the formats its code fills in. A message is read against the formats of its error: what
// the format writes is the server's; what fills a place of it came from data, and shows only when the statement
// holds it whole.
//
// The kinds of a place, one letter per place of the format in its order (a place left out is 'v', or 'n' for a
// number):
//   'v'  a value or name from data: shown when the statement holds it whole
//   'n'  a number: shown when the statement holds it as written
//   't'  a type's name: shown when it is a name of the type list, or when the statement holds it
//   'k'  a clause or command the server names: shown when it is one of the server's words for those, or held
//   'l'  a routine's argument types: shown when empty or each a name of the type list
//   'o'  an operator's signature: "type op type" or "op type"
//   'p'  an operator's name: operator characters, maybe after a schema's name and a dot
//   'c'  the name of a domain's constraint, which the server takes from its catalogue
//   's'  a format() specifier: shown when the statement holds it after a "%"
//   'f'  a routine's signature: "name(argument types)"
//   'e'  what the scanner found wrong ("syntax error", "unterminated quoted string", ...)
//   'r'  what the regular expression library found wrong

struct TTemplate {
  const char* Codes;   // the SQLSTATEs (or "ORA-nnnnn", "SQLITE", "" for the client library) that use the format
  const char* Format;  // as the server's code writes it, so that the server's catalogues translate it
  const char* Kinds = "";
};

const TTemplate kTemplates[] = {
    // data exceptions
    {"22P02 22007", "invalid input syntax for type %s: \"%s\"", "tv"},
    {"22P02", "invalid input syntax for type %s", "t"},
    {"22P02", "invalid input value for enum %s: \"%s\""},
    {"22P02", "malformed array literal: \"%s\""},
    {"22P02", "malformed record literal: \"%s\""},
    {"22P02", "malformed range literal: \"%s\""},
    {"22P02", "\"%.*s\" is not a valid binary digit"},
    {"22P02", "\"%.*s\" is not a valid hexadecimal digit"},
    {"22P02 22023", "invalid hexadecimal digit: \"%.*s\""},
    {"22007", "invalid value \"%s\" for \"%s\""},
    {"22008", "date/time field value out of range: \"%s\""},
    {"22008", "date field value out of range: %d-%02d-%02d"},
    {"22008", "time field value out of range: %d:%02d:%02g"},
    {"22008", "interval field value out of range: \"%s\""},
    {"22008", "date out of range: \"%s\""},
    {"22008", "date out of range: %d-%02d-%02d"},
    {"22008", "timestamp out of range: \"%s\""},
    {"22008", "date out of range"},
    {"22008", "date out of range for timestamp"},
    {"22008", "timestamp out of range"},
    {"22008", "interval out of range"},
    {"22003", "value \"%s\" is out of range for type %s", "vt"},
    {"22003", "\"%s\" is out of range for type double precision"},
    {"22003", "\"%s\" is out of range for type real"},
    {"22003", "integer out of range"},
    {"22003", "smallint out of range"},
    {"22003", "bigint out of range"},
    {"22003", "numeric field overflow"},
    {"22003", "value overflows numeric format"},
    {"22012", "division by zero"},
    {"2201B", "invalid regular expression: %s", "r"},
    {"2201B", "invalid regular expression option: \"%.*s\""},
    {"22023", "time zone \"%s\" not recognized"},
    {"22023 0A000", "unit \"%s\" not recognized for type %s", "vt"},
    {"0A000 22023", "unit \"%s\" not supported for type %s", "vt"},
    {"22023", "invalid destination encoding name \"%s\""},
    {"22023", "invalid source encoding name \"%s\""},
    {"22023", "invalid value for parameter \"%s\": %d"},
    {"22023", "invalid value for parameter \"%s\": \"%s\""},
    {"22023 42704", "%s is not a valid encoding name"},
    {"22023 42704", "\"%s\" is not a valid encoding name"},
    {"2202E", "index %d out of valid range, 0..%d"},
    {"2202E", "index %lld out of valid range, 0..%lld"},
    {"2202E", "bit index %d out of valid range (0..%d)"},
    {"2202E", "array subscript out of range"},
    {"22001", "value too long for type %s", "t"},
    {"22021", "invalid byte sequence for encoding \"%s\": %s"},
    {"22011", "negative substring length not allowed"},
    {"2201E", "cannot take logarithm of zero"},
    {"2201E", "cannot take logarithm of a negative number"},
    {"22025", "LIKE pattern must not end with escape character"},
    {"22025", "invalid escape string"},
    {"2201W", "LIMIT must not be negative"},
    {"2201X", "OFFSET must not be negative"},
    {"54000", "requested character too large for encoding: %u"},
    {"54000 22023", "requested character not valid for encoding: %u"},
    // the text as a statement
    {"42601", "%s at or near \"%s\"", "ev"},
    {"42601", "%s at end of input", "e"},
    {"42601", "%s at or near \"%s\" of jsonpath input", "ev"},
    {"42601", "%s at end of jsonpath input", "e"},
    {"22023", "unrecognized format() type specifier \"%.*s\"", "s"},
    {"42703", "column \"%s\" does not exist"},
    {"42703", "column %s.%s does not exist"},
    {"42703", "column \"%s\" of relation \"%s\" does not exist"},
    {"42703", "record \"%s\" has no field \"%s\""},
    {"42883", "function %s does not exist", "f"},
    {"42883", "operator does not exist: %s", "o"},
    {"42725", "function %s is not unique", "f"},
    {"42725", "operator is not unique: %s", "o"},
    {"42P01", "relation \"%s\" does not exist"},
    {"42P01", "relation \"%s.%s\" does not exist"},
    {"42P01", "missing FROM-clause entry for table \"%s\""},
    {"42P01", "invalid reference to FROM-clause entry for table \"%s\""},
    {"42704", "type \"%s\" does not exist"},
    {"42704", "role \"%s\" does not exist"},
    {"42704", "tablespace \"%s\" does not exist"},
    {"42704", "language \"%s\" does not exist"},
    {"42704", "extension \"%s\" does not exist"},
    {"42704", "access method \"%s\" does not exist"},
    {"42704", "collation \"%s\" for encoding \"%s\" does not exist"},
    {"42704", "large object %u does not exist"},
    {"42704", "text search configuration \"%s\" does not exist"},
    {"42704", "unrecognized configuration parameter \"%s\""},
    {"42702", "column reference \"%s\" is ambiguous"},
    {"42804", "argument of %s must be type %s, not type %s", "ktt"},
    {"42804", "argument of %s must not return a set", "k"},
    {"42804", "%s types %s and %s cannot be matched", "ktt"},
    {"42804", "column \"%s\" is of type %s but expression is of type %s", "vtt"},
    {"42846", "cannot cast type %s to %s", "tt"},
    {"42803", "column \"%s\" must appear in the GROUP BY clause or be used in an aggregate function"},
    {"42803", "aggregate functions are not allowed in %s", "k"},
    {"42803", "aggregate functions are not allowed in JOIN conditions"},
    {"42803", "aggregate function calls cannot be nested"},
    {"42P20", "window functions are not allowed in %s", "k"},
    {"42P20", "window functions are not allowed in JOIN conditions"},
    {"0A000", "set-returning functions are not allowed in %s", "k"},
    {"0A000", "WITH clause containing a data-modifying statement must be at the top level"},
    {"0A000", "cannot use subquery in %s", "k"},
    {"42P18", "could not determine data type of parameter $%d"},
    {"42P02", "there is no parameter $%d"},
    {"21000", "more than one row returned by a subquery used as an expression"},
    {"3D000", "database \"%s\" does not exist"},
    {"3F000", "schema \"%s\" does not exist"},
    {"42501", "permission denied for table %s"},
    {"42501", "permission denied for schema %s"},
    {"42501", "permission denied for function %s"},
    {"42501", "permission denied for sequence %s"},
    {"42501", "permission denied for view %s"},
    {"42501", "permission denied for database %s"},
    {"42501", "permission denied for language %s"},
    {"42501", "permission denied for type %s"},
    {"42501", "permission denied for large object %s"},
    {"42501", "permission denied for column %s"},
    {"42501", "permission denied for column \"%s\" of relation \"%s\""},
    {"42501", "must be owner of table %s"},
    {"42501", "must be owner of function %s"},
    // what the read-only transaction and its limits refuse
    {"25006", "cannot execute %s in a read-only transaction", "k"},
    {"57014", "canceling statement due to user request"},
    {"57014", "canceling statement due to statement timeout"},
    {"57014 55P03", "canceling statement due to lock timeout"},
    {"55P03", "could not obtain lock on relation \"%s\""},
    {"55P03", "could not obtain lock on relation \"%s.%s\""},
    {"55P03", "could not obtain lock on row in relation \"%s\""},
    {"40P01", "deadlock detected"},
    {"40001", "could not serialize access due to concurrent update"},
    {"40001", "could not serialize access due to concurrent delete"},
    {"40001", "could not serialize access due to read/write dependencies among transactions"},
    {"53200", "out of memory"},
    {"54001", "stack depth limit exceeded"},
    {"57P01", "terminating connection due to administrator command"},
    // what the database's routines raise by their own names
    {"P0002", "query returned no rows"},
    {"P0003", "query returned more than one row"},
    {"P0004", "assertion failed"},
    {"23514", "new row for relation \"%s\" violates check constraint \"%s\""},
    {"23505", "duplicate key value violates unique constraint \"%s\""},
    {"23503", "insert or update on table \"%s\" violates foreign key constraint \"%s\""},
    {"23502", "null value in column \"%s\" of relation \"%s\" violates not-null constraint"},
    // what the statement's own casts to the schema's domains refuse
    {"23514", "value for domain %s violates check constraint \"%s\"", "tc"},
    {"23502", "domain %s does not allow null values", "t"},
    // the client library, which names no SQLSTATE
    {"",
     "server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally\n\tbefore or "
     "while processing the request."},
    {"", "no connection to the server"},
    {"", "connection to server was lost"},
    {"", "could not send data to server: %s"},
    {"", "could not receive data from server: %s"},
    // Oracle, after its "ORA-nnnnn: "
    {"ORA-01722", "invalid number"},
    {"ORA-01858", "a non-numeric character was found where a numeric was expected"},
    {"ORA-01861", "literal does not match format string"},
    {"ORA-01843", "not a valid month"},
    {"ORA-01847", "day of month must be between 1 and last day of month"},
    {"ORA-01839", "date not valid for month specified"},
    {"ORA-01830", "date format picture ends before converting entire input string"},
    {"ORA-00904", "\"%s\": invalid identifier"},
    {"ORA-00904", "%s: invalid identifier"},
    {"ORA-00936", "missing expression"},
    {"ORA-00933", "SQL command not properly ended"},
    {"ORA-00907", "missing right parenthesis"},
    {"ORA-00942", "table or view does not exist"},
    {"ORA-01476", "divisor is equal to zero"},
    {"ORA-06502", "PL/SQL: numeric or value error"},
    {"ORA-06502", "PL/SQL: numeric or value error: character string buffer too small"},
    {"ORA-06502", "PL/SQL: numeric or value error: character to number conversion error"},
    {"ORA-01013", "user requested cancel of current operation"},
    {"ORA-01031", "insufficient privileges"},
    {"ORA-00920", "invalid relational operator"},
    {"ORA-00911", "invalid character"},
    {"ORA-00932", "inconsistent datatypes: expected %s got %s", "tt"},
    {"ORA-01427", "single-row subquery returns more than one row"},
    {"ORA-01756", "quoted string not properly terminated"},
    {"ORA-01652", "unable to extend temp segment by %d in tablespace %s"},
    // the local database
    {"SQLITE", "no such column: %s"},
    {"SQLITE", "no such table: %s"},
    {"SQLITE", "no such function: %s"},
    {"SQLITE", "near \"%s\": syntax error"},
    {"SQLITE", "incomplete input"},
    {"SQLITE", "unrecognized token: \"%s\""},
    {"SQLITE", "ambiguous column name: %s"},
    {"SQLITE", "misuse of aggregate: %s()"},
    {"SQLITE", "misuse of aggregate function %s()"},
    {"SQLITE", "wrong number of arguments to function %s()"},
    {"SQLITE", "attempt to write a readonly database"},
    {"SQLITE", "interrupted"},
    {"SQLITE", "integer overflow"},
    {"SQLITE", "sub-select returns %d columns - expected %d"},
    {"SQLITE", "row value misused"},
};

// What the scanner names in "%s at or near ..." (each translated by the server's catalogues).
const char* const kScannerComplaints[] = {
    "syntax error", "unterminated quoted string", "unterminated quoted identifier", "unterminated dollar-quoted string",
    "unterminated /* comment", "unterminated bit string literal", "unterminated hexadecimal string literal",
    "zero-length delimited identifier", "trailing junk after numeric literal", "trailing junk after parameter",
    "invalid hexadecimal integer", "invalid octal integer", "invalid binary integer", "unsafe use of string constant "
    "with Unicode escapes", "invalid Unicode escape", "invalid Unicode surrogate pair", "invalid Unicode escape value",
    "unsafe use of \\' in a string literal", "operator too long", "identifier too long"};

// What the regular expression library reports (never translated).
const char* const kRegexComplaints[] = {
    "brackets [] not balanced", "parentheses () not balanced", "braces {} not balanced",
    "invalid escape \\ sequence", "invalid repetition count(s)", "quantifier operand invalid",
    "invalid character range", "invalid character class", "invalid backreference number",
    "invalid collating element", "trailing backslash (\\)", "regular expression is too complex",
    "empty expression or subexpression", "invalid regular expression", "nested *?+", "invalid argument to regex function",
    "out of memory", "character widths of regex and string differ", "operation cancelled"};

// Names of types as the server prints them.
const char* const kTypeNames[] = {
    "integer", "smallint", "bigint", "numeric", "decimal", "real", "double precision", "boolean", "text",
    "character varying", "character", "\"char\"", "name", "date", "time without time zone", "time with time zone",
    "timestamp without time zone", "timestamp with time zone", "interval", "bytea", "bit", "bit varying", "json",
    "jsonb", "jsonpath", "uuid", "xml", "money", "inet", "cidr", "macaddr", "macaddr8", "oid", "regclass", "regproc",
    "regprocedure", "regoper", "regoperator", "regtype", "regrole", "regnamespace", "regconfig", "regdictionary",
    "regcollation", "tsvector", "tsquery", "point", "line", "lseg", "box", "path", "polygon", "circle", "unknown",
    "record", "void", "cstring", "trigger", "anyelement", "anyarray", "anynonarray", "anyenum", "anyrange",
    "anymultirange", "anycompatible", "anycompatiblearray", "tid", "xid", "xid8", "cid", "pg_lsn", "int4range",
    "int8range", "numrange", "tsrange", "tstzrange", "daterange", "int2vector", "oidvector", "refcursor",
    "pg_snapshot", "txid_snapshot", "aclitem", "int2", "int4", "int8", "float4", "float8", "bool", "bpchar",
    "varchar", "timestamp", "timestamptz", "time", "timetz",
    // Oracle's
    "NUMBER", "DATE", "CHAR", "VARCHAR2", "NCHAR", "NVARCHAR2", "CLOB", "NCLOB", "BLOB", "RAW", "ROWID",
    "BINARY_DOUBLE", "BINARY_FLOAT", "TIMESTAMP", "INTERVAL"};

// How the server names the clauses and commands it cites.
const char* const kClauseWords[] = {
    "WHERE", "HAVING", "JOIN/ON", "JOIN conditions", "AND", "OR", "NOT", "CASE", "CASE/WHEN", "UNION",
    "INTERSECT", "EXCEPT", "VALUES", "LIMIT", "OFFSET", "FETCH FIRST", "GROUP BY", "ORDER BY", "DISTINCT ON",
    "COALESCE", "GREATEST", "LEAST", "ARRAY", "IN", "ROW", "FILTER", "window definition", "window RANGE",
    "window ROWS", "window GROUPS", "functions in FROM", "CALL arguments", "SELECT", "INSERT", "UPDATE", "DELETE",
    "MERGE", "SELECT FOR UPDATE", "SELECT FOR NO KEY UPDATE", "SELECT FOR SHARE", "SELECT FOR KEY SHARE",
    "nextval()", "setval()", "LOCK TABLE", "TRUNCATE TABLE", "CREATE TABLE", "CREATE TABLE AS", "CREATE INDEX",
    "CREATE VIEW", "CREATE SEQUENCE", "ALTER TABLE", "DROP TABLE", "COPY FROM", "CALL", "DO", "VACUUM", "ANALYZE",
    "CLUSTER", "REINDEX", "LISTEN", "NOTIFY", "UNLISTEN", "PREPARE TRANSACTION", "lo_open(INV_WRITE)",
    "lo_create()", "lo_truncate()", "lo_unlink()", "lo_import()", "lo_from_bytea()", "lo_put()", "lo_write()",
    "pg_import_system_collations()", "COMMENT", "SECURITY LABEL", "GRANT", "REVOKE", "REFRESH MATERIALIZED VIEW"};

// The names of the SQLSTATEs, blanks written as "_", as the server's list of errors names them.
const struct {
  const char* Code;
  const char* Name;
} kSqlStateNames[] = {
    {"00000", "successful_completion"}, {"01000", "warning"}, {"0100C", "dynamic_result_sets_returned"},
    {"01008", "implicit_zero_bit_padding"}, {"01003", "null_value_eliminated_in_set_function"},
    {"01007", "privilege_not_granted"}, {"01006", "privilege_not_revoked"}, {"01004", "string_data_right_truncation"},
    {"01P01", "deprecated_feature"}, {"02000", "no_data"}, {"02001", "no_additional_dynamic_result_sets_returned"},
    {"03000", "sql_statement_not_yet_complete"}, {"08000", "connection_exception"},
    {"08003", "connection_does_not_exist"}, {"08006", "connection_failure"},
    {"08001", "sqlclient_unable_to_establish_sqlconnection"},
    {"08004", "sqlserver_rejected_establishment_of_sqlconnection"}, {"08007", "transaction_resolution_unknown"},
    {"08P01", "protocol_violation"}, {"09000", "triggered_action_exception"}, {"0A000", "feature_not_supported"},
    {"0B000", "invalid_transaction_initiation"}, {"0F000", "locator_exception"},
    {"0F001", "invalid_locator_specification"}, {"0L000", "invalid_grantor"}, {"0LP01", "invalid_grant_operation"},
    {"0P000", "invalid_role_specification"}, {"0Z000", "diagnostics_exception"},
    {"0Z002", "stacked_diagnostics_accessed_without_active_handler"}, {"20000", "case_not_found"},
    {"21000", "cardinality_violation"}, {"22000", "data_exception"}, {"2202E", "array_element_error"},
    {"2202E", "array_subscript_error"}, {"22021", "character_not_in_repertoire"},
    {"22008", "datetime_field_overflow"}, {"22008", "datetime_value_out_of_range"}, {"22012", "division_by_zero"},
    {"22005", "error_in_assignment"}, {"2200B", "escape_character_conflict"}, {"22022", "indicator_overflow"},
    {"22015", "interval_field_overflow"}, {"2201E", "invalid_argument_for_logarithm"},
    {"22014", "invalid_argument_for_ntile_function"}, {"22016", "invalid_argument_for_nth_value_function"},
    {"2201F", "invalid_argument_for_power_function"}, {"2201G", "invalid_argument_for_width_bucket_function"},
    {"22018", "invalid_character_value_for_cast"}, {"22007", "invalid_datetime_format"},
    {"22019", "invalid_escape_character"}, {"2200D", "invalid_escape_octet"}, {"22025", "invalid_escape_sequence"},
    {"22P06", "nonstandard_use_of_escape_character"}, {"22010", "invalid_indicator_parameter_value"},
    {"22023", "invalid_parameter_value"}, {"22013", "invalid_preceding_or_following_size"},
    {"2201B", "invalid_regular_expression"}, {"2201W", "invalid_row_count_in_limit_clause"},
    {"2201X", "invalid_row_count_in_result_offset_clause"}, {"2202H", "invalid_tablesample_argument"},
    {"2202G", "invalid_tablesample_repeat"}, {"22009", "invalid_time_zone_displacement_value"},
    {"2200C", "invalid_use_of_escape_character"}, {"2200G", "most_specific_type_mismatch"},
    {"22004", "null_value_not_allowed"}, {"22002", "null_value_no_indicator_parameter"},
    {"22003", "numeric_value_out_of_range"}, {"2200H", "sequence_generator_limit_exceeded"},
    {"22026", "string_data_length_mismatch"}, {"22001", "string_data_right_truncation"}, {"22011", "substring_error"},
    {"22027", "trim_error"}, {"22024", "unterminated_c_string"}, {"2200F", "zero_length_character_string"},
    {"22P01", "floating_point_exception"}, {"22P02", "invalid_text_representation"},
    {"22P03", "invalid_binary_representation"}, {"22P04", "bad_copy_file_format"},
    {"22P05", "untranslatable_character"}, {"2200L", "not_an_xml_document"}, {"2200M", "invalid_xml_document"},
    {"2200N", "invalid_xml_content"}, {"2200S", "invalid_xml_comment"},
    {"2200T", "invalid_xml_processing_instruction"}, {"22030", "duplicate_json_object_key_value"},
    {"22031", "invalid_argument_for_sql_json_datetime_function"}, {"22032", "invalid_json_text"},
    {"22033", "invalid_sql_json_subscript"}, {"22034", "more_than_one_sql_json_item"}, {"22035", "no_sql_json_item"},
    {"22036", "non_numeric_sql_json_item"}, {"22037", "non_unique_keys_in_a_json_object"},
    {"22038", "singleton_sql_json_item_required"}, {"22039", "sql_json_array_not_found"},
    {"2203A", "sql_json_member_not_found"}, {"2203B", "sql_json_number_not_found"},
    {"2203C", "sql_json_object_not_found"}, {"2203D", "too_many_json_array_elements"},
    {"2203E", "too_many_json_object_members"}, {"2203F", "sql_json_scalar_required"},
    {"2203G", "sql_json_item_cannot_be_cast_to_target_type"}, {"23000", "integrity_constraint_violation"},
    {"23001", "restrict_violation"}, {"23502", "not_null_violation"}, {"23503", "foreign_key_violation"},
    {"23505", "unique_violation"}, {"23514", "check_violation"}, {"23P01", "exclusion_violation"},
    {"24000", "invalid_cursor_state"}, {"25000", "invalid_transaction_state"}, {"25001", "active_sql_transaction"},
    {"25002", "branch_transaction_already_active"}, {"25008", "held_cursor_requires_same_isolation_level"},
    {"25003", "inappropriate_access_mode_for_branch_transaction"},
    {"25004", "inappropriate_isolation_level_for_branch_transaction"},
    {"25005", "no_active_sql_transaction_for_branch_transaction"}, {"25006", "read_only_sql_transaction"},
    {"25007", "schema_and_data_statement_mixing_not_supported"}, {"25P01", "no_active_sql_transaction"},
    {"25P02", "in_failed_sql_transaction"}, {"25P03", "idle_in_transaction_session_timeout"},
    {"26000", "invalid_sql_statement_name"}, {"27000", "triggered_data_change_violation"},
    {"28000", "invalid_authorization_specification"}, {"28P01", "invalid_password"},
    {"2B000", "dependent_privilege_descriptors_still_exist"}, {"2BP01", "dependent_objects_still_exist"},
    {"2D000", "invalid_transaction_termination"}, {"2F000", "sql_routine_exception"},
    {"2F005", "function_executed_no_return_statement"}, {"2F002", "modifying_sql_data_not_permitted"},
    {"2F003", "prohibited_sql_statement_attempted"}, {"2F004", "reading_sql_data_not_permitted"},
    {"34000", "invalid_cursor_name"}, {"38000", "external_routine_exception"},
    {"38001", "containing_sql_not_permitted"}, {"38002", "modifying_sql_data_not_permitted"},
    {"38003", "prohibited_sql_statement_attempted"}, {"38004", "reading_sql_data_not_permitted"},
    {"39000", "external_routine_invocation_exception"}, {"39001", "invalid_sqlstate_returned"},
    {"39004", "null_value_not_allowed"}, {"39P01", "trigger_protocol_violated"}, {"39P02", "srf_protocol_violated"},
    {"39P03", "event_trigger_protocol_violated"}, {"3B000", "savepoint_exception"},
    {"3B001", "invalid_savepoint_specification"}, {"3D000", "invalid_catalog_name"}, {"3F000", "invalid_schema_name"},
    {"40000", "transaction_rollback"}, {"40002", "transaction_integrity_constraint_violation"},
    {"40001", "serialization_failure"}, {"40003", "statement_completion_unknown"}, {"40P01", "deadlock_detected"},
    {"42000", "syntax_error_or_access_rule_violation"}, {"42601", "syntax_error"},
    {"42501", "insufficient_privilege"}, {"42846", "cannot_coerce"}, {"42803", "grouping_error"},
    {"42P20", "windowing_error"}, {"42P19", "invalid_recursion"}, {"42830", "invalid_foreign_key"},
    {"42602", "invalid_name"}, {"42622", "name_too_long"}, {"42939", "reserved_name"}, {"42804", "datatype_mismatch"},
    {"42P18", "indeterminate_datatype"}, {"42P21", "collation_mismatch"}, {"42P22", "indeterminate_collation"},
    {"42809", "wrong_object_type"}, {"428C9", "generated_always"}, {"42703", "undefined_column"},
    {"34000", "undefined_cursor"}, {"3D000", "undefined_database"}, {"42883", "undefined_function"},
    {"26000", "undefined_pstatement"}, {"3F000", "undefined_schema"}, {"42P01", "undefined_table"},
    {"42P02", "undefined_parameter"}, {"42704", "undefined_object"}, {"42701", "duplicate_column"},
    {"42P03", "duplicate_cursor"}, {"42P04", "duplicate_database"}, {"42723", "duplicate_function"},
    {"42P05", "duplicate_prepared_statement"}, {"42P06", "duplicate_schema"}, {"42P07", "duplicate_table"},
    {"42712", "duplicate_alias"}, {"42710", "duplicate_object"}, {"42702", "ambiguous_column"},
    {"42725", "ambiguous_function"}, {"42P08", "ambiguous_parameter"}, {"42P09", "ambiguous_alias"},
    {"42P10", "invalid_column_reference"}, {"42611", "invalid_column_definition"},
    {"42P11", "invalid_cursor_definition"}, {"42P12", "invalid_database_definition"},
    {"42P13", "invalid_function_definition"}, {"42P14", "invalid_prepared_statement_definition"},
    {"42P15", "invalid_schema_definition"}, {"42P16", "invalid_table_definition"},
    {"42P17", "invalid_object_definition"}, {"44000", "with_check_option_violation"},
    {"53000", "insufficient_resources"}, {"53100", "disk_full"}, {"53200", "out_of_memory"},
    {"53300", "too_many_connections"}, {"53400", "configuration_limit_exceeded"}, {"54000", "program_limit_exceeded"},
    {"54001", "statement_too_complex"}, {"54011", "too_many_columns"}, {"54023", "too_many_arguments"},
    {"55000", "object_not_in_prerequisite_state"}, {"55006", "object_in_use"}, {"55P02", "cant_change_runtime_param"},
    {"55P03", "lock_not_available"}, {"55P04", "unsafe_new_enum_value_usage"}, {"57000", "operator_intervention"},
    {"57014", "query_canceled"}, {"57P01", "admin_shutdown"}, {"57P02", "crash_shutdown"},
    {"57P03", "cannot_connect_now"}, {"57P04", "database_dropped"}, {"57P05", "idle_session_timeout"},
    {"58000", "system_error"}, {"58030", "io_error"}, {"58P01", "undefined_file"}, {"58P02", "duplicate_file"},
    {"72000", "snapshot_too_old"}, {"F0000", "config_file_error"}, {"F0001", "lock_file_exists"},
    {"HV000", "fdw_error"}, {"HV005", "fdw_column_name_not_found"}, {"HV002", "fdw_dynamic_parameter_value_needed"},
    {"HV010", "fdw_function_sequence_error"}, {"HV021", "fdw_inconsistent_descriptor_information"},
    {"HV024", "fdw_invalid_attribute_value"}, {"HV007", "fdw_invalid_column_name"},
    {"HV008", "fdw_invalid_column_number"}, {"HV004", "fdw_invalid_data_type"},
    {"HV006", "fdw_invalid_data_type_descriptors"}, {"HV091", "fdw_invalid_descriptor_field_identifier"},
    {"HV00B", "fdw_invalid_handle"}, {"HV00C", "fdw_invalid_option_index"}, {"HV00D", "fdw_invalid_option_name"},
    {"HV090", "fdw_invalid_string_length_or_buffer_length"}, {"HV00A", "fdw_invalid_string_format"},
    {"HV009", "fdw_invalid_use_of_null_pointer"}, {"HV014", "fdw_too_many_handles"}, {"HV001", "fdw_out_of_memory"},
    {"HV00P", "fdw_no_schemas"}, {"HV00J", "fdw_option_name_not_found"}, {"HV00K", "fdw_reply_handle"},
    {"HV00Q", "fdw_schema_not_found"}, {"HV00R", "fdw_table_not_found"}, {"HV00L", "fdw_unable_to_create_execution"},
    {"HV00M", "fdw_unable_to_create_reply"}, {"HV00N", "fdw_unable_to_establish_connection"},
    {"P0000", "plpgsql_error"}, {"P0001", "raise_exception"}, {"P0002", "no_data_found"}, {"P0003", "too_many_rows"},
    {"P0004", "assert_failure"}, {"XX000", "internal_error"}, {"XX001", "data_corrupted"},
    {"XX002", "index_corrupted"},
};

// ---------------------------------------------------------------------------------------------------------------
// The server's catalogues: the translations of the formats above into the languages of the server's messages.
// Read once, from the message catalogues of the server's package where this machine has them; a language without
// one is read in English only, and its messages fit no format.

// The translations of Wanted found in one compiled message catalogue (.mo); nothing when it cannot be read.
// Each message of a compiled catalogue: its English original and its translation.
template <class F>
void ReadCatalogue(const std::filesystem::path& File, F&& Each) {
  std::ifstream In(File, std::ios::binary | std::ios::ate);
  if (!In) return;
  std::string Bytes(static_cast<std::size_t>(std::max<std::streamoff>(In.tellg(), 0)), '\0');
  In.seekg(0);
  if (!In.read(Bytes.data(), static_cast<std::streamsize>(Bytes.size()))) return;
  if (Bytes.size() < 28) return;
  const auto Word = [&](std::size_t At, bool Swapped) -> std::uint32_t {
    if (At + 4 > Bytes.size()) return 0;
    std::uint32_t W = 0;
    for (int k = 0; k < 4; ++k)
      W |= static_cast<std::uint32_t>(static_cast<unsigned char>(Bytes[At + (Swapped ? 3 - k : k)])) << (8 * k);
    return W;
  };
  bool Swapped = false;
  if (Word(0, false) != 0x950412deu) {
    if (Word(0, true) != 0x950412deu) return;
    Swapped = true;
  }
  const std::uint32_t Count = Word(8, Swapped), Originals = Word(12, Swapped), Translations = Word(16, Swapped);
  const auto Text = [&](std::uint32_t Table, std::uint32_t i) -> std::string_view {
    const std::uint32_t Length = Word(Table + 8 * i, Swapped), At = Word(Table + 8 * i + 4, Swapped);
    if (static_cast<std::size_t>(At) + Length > Bytes.size()) return {};
    return std::string_view(Bytes).substr(At, Length);
  };
  for (std::uint32_t i = 0; i < Count; ++i) {
    const std::string_view Original = Text(Originals, i);
    if (Original.empty()) continue;
    const std::string_view Translation = Text(Translations, i);
    if (Translation.empty() || Translation.find('\0') != std::string_view::npos) continue;
    Each(Original, Translation);
  }
}

// The server's catalogues of messages, in a steady order.
std::set<std::filesystem::path> ServerCatalogues() {
  std::set<std::filesystem::path> Files;
  std::error_code Ec;
  for (const char* Root : {"/usr/share/locale", "/usr/local/share/locale"}) {
    for (std::filesystem::directory_iterator L(Root, Ec), End; !Ec && L != End; L.increment(Ec)) {
      const std::filesystem::path Dir = L->path() / "LC_MESSAGES";
      for (std::filesystem::directory_iterator F(Dir, Ec), FEnd; !Ec && F != FEnd; F.increment(Ec)) {
        const std::string Name = F->path().filename().string();
        if (Name.rfind("postgres", 0) == 0 && Name.size() > 3 && Name.compare(Name.size() - 3, 3, ".mo") == 0 &&
            (Name == "postgres.mo" || Name[8] == '-'))
          Files.insert(F->path());
      }
      Ec.clear();
    }
    Ec.clear();
  }
  return Files;
}

bool HasConversion(std::string_view Format) {
  for (std::size_t i = Format.find('%'); i != std::string_view::npos; i = Format.find('%', i + 2))
    if (i + 1 >= Format.size() || Format[i + 1] != '%') return true;
  return false;
}

// Every message of the server that no data fills, in English and in each language of its catalogues: written by
// the server whole, so shown whole.
const std::unordered_set<std::string>& FixedMessages() {
  static const std::unordered_set<std::string> Made = [] {
    std::unordered_set<std::string> Fixed;
    for (const auto& F : ServerCatalogues())
      ReadCatalogue(F, [&](std::string_view Original, std::string_view Translation) {
        if (HasConversion(Original)) return;
        Fixed.emplace(Original);
        if (!HasConversion(Translation)) Fixed.emplace(Translation);
      });
    return Fixed;
  }();
  return Made;
}

// Every translation of each format and complaint, by its English text.
const std::unordered_map<std::string, std::vector<std::string>>& Translations() {
  static const std::unordered_map<std::string, std::vector<std::string>> Made = [] {
    std::unordered_set<std::string_view> Wanted;
    for (const TTemplate& T : kTemplates) Wanted.insert(T.Format);
    for (const char* C : kScannerComplaints) Wanted.insert(C);
    std::unordered_map<std::string, std::vector<std::string>> Found;
    for (const auto& F : ServerCatalogues())
      ReadCatalogue(F, [&](std::string_view Original, std::string_view Translation) {
        if (Wanted.count(Original)) Found[std::string(Original)].emplace_back(Translation);
      });
    for (auto& [English, List] : Found) {
      std::sort(List.begin(), List.end());
      List.erase(std::unique(List.begin(), List.end()), List.end());
    }
    return Found;
  }();
  return Made;
}

std::vector<std::string> InEveryLanguage(const std::string& English) {
  std::vector<std::string> All{English};
  const auto& T = Translations();
  if (const auto At = T.find(English); At != T.end()) All.insert(All.end(), At->second.begin(), At->second.end());
  return All;
}

// ---------------------------------------------------------------------------------------------------------------
// Formats read as patterns: the server's text, the places data fills, and the choices of the server's own words.

struct TItem {
  enum TType { Text, Choice, Place } Type = Text;
  std::string Written;               // Text
  std::vector<std::string> Choices;  // Choice: one of these, as written
  char Kind = 'v';                   // Place
};
using TPattern = std::vector<TItem>;

struct TConversion {
  std::size_t Begin, End;  // in the format
  int Argument;            // which argument of the server's call it prints (0-based)
  bool Numeric;
};

// The conversions of a printf format, with the arguments they take ("%.*s" takes two, the first a length);
// false when the format cannot be read.
bool ConversionsOf(std::string_view F, std::vector<TConversion>& Out) {
  int Next = 0;
  for (std::size_t i = 0; i < F.size(); ++i) {
    if (F[i] != '%') continue;
    const std::size_t Begin = i++;
    if (i < F.size() && F[i] == '%') continue;
    const auto Number = [&]() {
      int N = 0;
      while (i < F.size() && std::isdigit(static_cast<unsigned char>(F[i]))) N = N * 10 + (F[i++] - '0');
      return N;
    };
    int Position = -1;
    {
      const std::size_t Save = i;
      const int N = Number();
      if (N > 0 && i < F.size() && F[i] == '$') {
        Position = N - 1;
        ++i;
      } else {
        i = Save;
      }
    }
    while (i < F.size() && std::strchr("-+ #0'", F[i])) ++i;
    const auto Star = [&]() {
      if (i < F.size() && F[i] == '*') {
        ++i;
        const std::size_t Save = i;
        if (Number() > 0 && i < F.size() && F[i] == '$') ++i;
        else i = Save, ++Next;
      } else {
        Number();
      }
    };
    Star();
    if (i < F.size() && F[i] == '.') {
      ++i;
      Star();
    }
    while (i < F.size() && std::strchr("hlLqjzt", F[i])) ++i;
    if (i >= F.size()) return false;
    const char C = F[i];
    if (!std::strchr("sdiuxXofgeEGcmp", C)) return false;
    const int Argument = Position >= 0 ? Position : Next++;
    Out.push_back({Begin, i + 1, Argument, C != 's' && C != 'c' && C != 'm'});
  }
  return true;
}

// The text of a format between conversions, with "%%" written once.
std::string Unescaped(std::string_view F) {
  std::string S;
  for (std::size_t i = 0; i < F.size(); ++i) {
    S += F[i];
    if (F[i] == '%' && i + 1 < F.size() && F[i + 1] == '%') ++i;
  }
  return S;
}

void Append(std::vector<TPattern>& Patterns, const std::vector<TPattern>& Choices) {
  std::vector<TPattern> Out;
  for (const TPattern& P : Patterns)
    for (const TPattern& C : Choices) {
      TPattern Joined = P;
      for (const TItem& I : C) {
        if (I.Type == TItem::Text && !Joined.empty() && Joined.back().Type == TItem::Text) Joined.back().Written += I.Written;
        else if (I.Type != TItem::Text || !I.Written.empty()) Joined.push_back(I);
      }
      Out.push_back(std::move(Joined));
    }
  Patterns = std::move(Out);
}

TItem TextItem(std::string S) { return {TItem::Text, std::move(S), {}, 'v'}; }
TItem PlaceItem(char Kind) { return {TItem::Place, {}, {}, Kind}; }
TItem ChoiceItem(std::vector<std::string> C) { return {TItem::Choice, {}, std::move(C), 'v'}; }

// What a place of a kind stands for, as the patterns that may fill it.
std::vector<TPattern> FillersOf(char Kind) {
  switch (Kind) {
    case 'o':
      return {{PlaceItem('t'), TextItem(" "), PlaceItem('p'), TextItem(" "), PlaceItem('t')},
              {PlaceItem('p'), TextItem(" "), PlaceItem('t')},
              {PlaceItem('v')}};  // an operator's name alone, as a name cast to an operator prints it
    case 'f':
      return {{PlaceItem('v'), TextItem("("), PlaceItem('l'), TextItem(")")}};
    case 'e': {
      std::vector<std::string> All;
      for (const char* C : kScannerComplaints)
        for (std::string& T : InEveryLanguage(C)) All.push_back(std::move(T));
      return {{ChoiceItem(std::move(All))}};
    }
    case 'r':
      return {{ChoiceItem(std::vector<std::string>(std::begin(kRegexComplaints), std::end(kRegexComplaints)))}};
    default:
      return {{PlaceItem(Kind)}};
  }
}

// The patterns of one format in one language; Kinds maps the English format's arguments to their kinds.
std::vector<TPattern> PatternsOf(std::string_view Format, const std::map<int, char>& Kinds) {
  std::vector<TConversion> Conversions;
  if (!ConversionsOf(Format, Conversions)) return {};
  std::vector<TPattern> Patterns{TPattern{}};
  std::size_t At = 0;
  for (const TConversion& C : Conversions) {
    Append(Patterns, {{TextItem(Unescaped(Format.substr(At, C.Begin - At)))}});
    const auto K = Kinds.find(C.Argument);
    Append(Patterns, FillersOf(K != Kinds.end() ? K->second : C.Numeric ? 'n' : 'v'));
    At = C.End;
  }
  Append(Patterns, {{TextItem(Unescaped(Format.substr(At)))}});
  return Patterns;
}

std::vector<TPattern> PatternsOf(const TTemplate& T) {
  std::vector<TConversion> Conversions;
  if (!ConversionsOf(T.Format, Conversions)) return {};
  std::map<int, char> Kinds;
  for (std::size_t k = 0; k < Conversions.size(); ++k)
    Kinds[Conversions[k].Argument] =
        k < std::strlen(T.Kinds) ? T.Kinds[k] : Conversions[k].Numeric ? 'n' : 'v';
  std::vector<TPattern> All;
  for (const std::string& Format : InEveryLanguage(T.Format)) {
    std::vector<TPattern> P = PatternsOf(Format, Kinds);
    All.insert(All.end(), std::make_move_iterator(P.begin()), std::make_move_iterator(P.end()));
  }
  return All;
}

bool HasCode(const char* Codes, const std::string& Key) {
  std::string_view List(Codes);
  if (Key.empty()) return List.empty();
  for (std::size_t i = 0; i < List.size();) {
    const std::size_t End = std::min(List.find(' ', i), List.size());
    if (List.substr(i, End - i) == Key) return true;
    i = End + 1;
  }
  return false;
}

// The patterns of the formats of Key, made once per key.
const std::vector<TPattern>& PatternsFor(const std::string& Key) {
  static std::mutex Lock;
  static std::map<std::string, std::vector<TPattern>> Made;
  std::lock_guard<std::mutex> Hold(Lock);
  auto At = Made.find(Key);
  if (At != Made.end()) return At->second;
  std::vector<TPattern> All;
  for (const TTemplate& T : kTemplates) {
    if (!HasCode(T.Codes, Key)) continue;
    std::vector<TPattern> P = PatternsOf(T);
    All.insert(All.end(), std::make_move_iterator(P.begin()), std::make_move_iterator(P.end()));
  }
  return Made.emplace(Key, std::move(All)).first->second;
}

// ---------------------------------------------------------------------------------------------------------------
// What the statement holds whole.

bool IsOperatorChar(char c) { return std::strchr("+-*/<>=~!@#%^&|`?", c) != nullptr && c != '\0'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Up to Max hex digits of Body at k, as a number; Read says how many were read.
std::uint32_t HexRun(std::string_view Body, std::size_t k, std::size_t Max, std::size_t& Read) {
  std::uint32_t V = 0;
  for (Read = 0; Read < Max && k + Read < Body.size() && HexValue(Body[k + Read]) >= 0; ++Read)
    V = V * 16 + static_cast<std::uint32_t>(HexValue(Body[k + Read]));
  return V;
}

// The value of a literal or quoted name, as the server reads its body.
std::string ValueOf(std::string_view Text, const TSqlToken& T) {
  const std::string_view Body = Text.substr(T.BodyBegin, T.BodyEnd - T.BodyBegin);
  const char Quote = T.BodyBegin > T.Begin ? Text[T.BodyBegin - 1] : '\'';
  const bool Unicode = T.BodyBegin >= T.Begin + 3 && (Text[T.Begin] == 'U' || Text[T.Begin] == 'u') &&
                       Text[T.Begin + 1] == '&';
  std::string V;
  V.reserve(Body.size());
  for (std::size_t k = 0; k < Body.size(); ++k) {
    const char c = Body[k];
    if (T.Quoting != TSqlQuoting::None && c == Quote && k + 1 < Body.size() && Body[k + 1] == Quote) {
      V += c;
      ++k;
      continue;
    }
    if (Unicode && c == '\\' && k + 1 < Body.size()) {
      std::size_t Read = 0;
      if (Body[k + 1] == '\\') {
        V += '\\';
        ++k;
      } else if (Body[k + 1] == '+') {
        const std::uint32_t Cp = HexRun(Body, k + 2, 6, Read);
        if (Read == 6) pf::rtl::utf8::append(V, static_cast<char32_t>(Cp)), k += 7;
        else V += c;
      } else {
        const std::uint32_t Cp = HexRun(Body, k + 1, 4, Read);
        if (Read == 4) pf::rtl::utf8::append(V, static_cast<char32_t>(Cp)), k += 4;
        else V += c;
      }
      continue;
    }
    if (T.Quoting == TSqlQuoting::Backslash && c == '\\' && k + 1 < Body.size()) {
      const char n = Body[++k];
      std::size_t Read = 0;
      switch (n) {
        case 'b': V += '\b'; break;
        case 'f': V += '\f'; break;
        case 'n': V += '\n'; break;
        case 'r': V += '\r'; break;
        case 't': V += '\t'; break;
        case 'x': {
          const std::uint32_t B = HexRun(Body, k + 1, 2, Read);
          if (Read) V += static_cast<char>(B), k += Read;
          else V += n;
          break;
        }
        case 'u': case 'U': {
          const std::size_t Want = n == 'u' ? 4 : 8;
          const std::uint32_t Cp = HexRun(Body, k + 1, Want, Read);
          if (Read == Want) pf::rtl::utf8::append(V, static_cast<char32_t>(Cp)), k += Read;
          else V += n;
          break;
        }
        default:
          if (n >= '0' && n <= '7') {
            std::uint32_t O = 0;
            std::size_t e = k;
            while (e < Body.size() && e < k + 3 && Body[e] >= '0' && Body[e] <= '7') O = O * 8 + (Body[e++] - '0');
            V += static_cast<char>(O & 0xFF);
            k = e - 1;
          } else {
            V += n;
          }
      }
      continue;
    }
    V += c;
  }
  return V;
}

// A bare name as the server folds it: PostgreSQL to lower case, Oracle to upper case (ASCII letters only).
std::string Folded(std::string_view S, TSqlDialect Dialect) {
  std::string F(S);
  const bool Up = Dialect == TSqlDialect::Oracle;
  for (char& c : F) {
    if (!Up && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (Up && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return F;
}

// Which of the fillers Wanted the statement holds whole: as a token as written, as a literal's or quoted name's
// value, as a name folded as the server folds it, as a dotted name. One pass over the statement, which looks up only
// the runs whose length a filler has, so a long statement costs its reading and little more.
class THeldRuns {
public:
  THeldRuns(std::string_view Statement, TSqlDialect Dialect, const std::unordered_set<std::string_view>& Wanted)
      : FWanted(Wanted) {
    // a look for each filler first, while there are few, so that a long statement is read only when it may hold one
    const bool ReadWhole = Statement.find('\\') != std::string_view::npos || Wanted.size() > 16;
    const bool QuotedNames = Statement.find('"') != std::string_view::npos;
    for (const std::string_view W : Wanted) {
      // a long filler is left to the reading alone: a search for it could cost its length at each place tried
      if (W.empty() || W.size() > Statement.size() ||
          (!ReadWhole && W.size() <= 256 && !Written(Statement, W, QuotedNames)))
        continue;
      if (W.size() >= FLengths.size()) FLengths.resize(W.size() + 1);
      FLengths[W.size()] = true;
    }
    if (!FLengths.empty()) Read(Statement, Dialect);
  }

  bool Holds(std::string_view Run) const { return FHeld.count(Run) > 0; }

private:
  // Whether the statement, with no escapes in it, may hold W: a run it holds is written in it, but for the case of
  // its letters, a quote written twice and a dot between quoted names.
  static bool Written(std::string_view Statement, std::string_view W, bool QuotedNames) {
    if (QuotedNames && W.find('.') != std::string_view::npos) return true;
    // a quote may be written twice: the longest piece between quotes is written as it is
    std::string_view Piece;
    for (std::size_t i = 0; i <= W.size();) {
      const std::size_t End = std::min(W.find_first_of("'\"", i), W.size());
      if (End - i > Piece.size()) Piece = W.substr(i, End - i);
      i = End + 1;
    }
    if (Piece.empty()) return true;
    W = Piece;
    const auto Lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // Boyer-Moore's good-suffix shifts keep the search linear: Horspool's alone could compare most of the filler
    // at every place of the statement (a filler "baaa…" over a run of "a").
    const std::boyer_moore_searcher Search(
        W.begin(), W.end(), [&](char c) { return std::hash<char>()(Lower(c)); },
        [&](char a, char b) { return Lower(a) == Lower(b); });
    return std::search(Statement.begin(), Statement.end(), Search) != Statement.end();
  }

  void Check(std::string_view Run) {
    if (Run.empty() || Run.size() >= FLengths.size() || !FLengths[Run.size()]) return;
    if (const auto At = FWanted.find(Run); At != FWanted.end()) FHeld.insert(*At);
  }
  bool Wanted(std::size_t Length) const { return Length < FLengths.size() && FLengths[Length]; }
  bool WantedUpTo(std::size_t Length) const {
    for (std::size_t k = 1; k < FLengths.size() && k <= Length; ++k)
      if (FLengths[k]) return true;
    return false;
  }

  void Read(std::string_view S, TSqlDialect Dialect) {
    std::vector<std::string> Chain;  // the names of a dotted name so far, as the server reads them
    std::size_t ChainBegin = 0, LastEnd = std::string::npos, OperatorBegin = std::string::npos;
    std::string Folding;
    // a run of operator characters, as the server reads an operator
    const auto EndOperator = [&](std::size_t End) {
      if (OperatorBegin != std::string::npos && End > OperatorBegin + 1) Check(S.substr(OperatorBegin, End - OperatorBegin));
      OperatorBegin = std::string::npos;
    };
    for (std::size_t At = 0; At < S.size();) {
      const TSqlToken T = SqlTokenAt(S, At, Dialect);
      const std::size_t End = std::max(T.End, At + 1);
      const std::string_view Written = S.substr(At, End - At);
      if (T.Kind == TSqlTokenKind::Symbol && IsOperatorChar(S[At])) {
        if (OperatorBegin == std::string::npos || LastEnd != At) {
          EndOperator(LastEnd);
          OperatorBegin = At;
        }
      } else {
        EndOperator(At);
      }
      std::string_view Name;  // the name this token is, as the server reads it
      switch (T.Kind) {
        case TSqlTokenKind::Blank:
        case TSqlTokenKind::Comment:
          break;
        case TSqlTokenKind::Word:
          Check(Written);
          if (Wanted(Written.size()) || S.substr(End, 1) == "." || !Chain.empty()) {
            Folding = Folded(Written, Dialect);
            Check(Folding);
            Name = Folding;
          }
          break;
        case TSqlTokenKind::Literal:
          Check(Written);
          // the value, and the value folded as the server folds a name or a unit it is given as a literal
          if (WantedUpTo(T.BodyEnd - T.BodyBegin)) {
            const std::string Value = ValueOf(S, T);
            Check(Value);
            if (Wanted(Value.size())) Check(Folded(Value, TSqlDialect::PostgreSql));
            // a dotted name given as a literal ('SCH.T'::regclass): the server names its parts apart too
            if (Value.find('.') != std::string::npos)
              for (std::size_t i = 0; i <= Value.size();) {
                const std::size_t End = std::min(Value.find('.', i), Value.size());
                const std::string_view Part = std::string_view(Value).substr(i, End - i);
                Check(Part);
                if (Wanted(Part.size())) Check(Folded(Part, TSqlDialect::PostgreSql));
                i = End + 1;
              }
          }
          break;
        case TSqlTokenKind::QuotedName:
          Check(Written);
          Folding = ValueOf(S, T);
          Check(Folding);
          Name = Folding;
          break;
        default:
          Check(Written);
      }
      // a dotted name: its tails and the whole, as the server prints a qualified name
      if (T.Kind == TSqlTokenKind::Word || T.Kind == TSqlTokenKind::QuotedName) {
        const bool Continues = !Chain.empty() && LastEnd == At && At > 0 && S[At - 1] == '.';
        if (!Continues) Chain.clear(), ChainBegin = At;
        if (Continues || S.substr(End, 1) == ".") {
          Chain.emplace_back(Name);
          std::string Joined = Chain.back();
          for (std::size_t k = Chain.size() - 1; k-- > 0 && Chain.size() - k <= 4;) {
            Joined = Chain[k] + "." + Joined;
            Check(Joined);
          }
          if (Chain.size() > 1) Check(S.substr(ChainBegin, End - ChainBegin));
        }
      } else if (!(T.Kind == TSqlTokenKind::Symbol && S[At] == '.' && LastEnd == At)) {
        Chain.clear();
      }
      LastEnd = End;
      At = End;
    }
    EndOperator(LastEnd);
  }

  const std::unordered_set<std::string_view>& FWanted;
  std::vector<bool> FLengths;  // the lengths of the fillers wanted
  std::unordered_set<std::string_view> FHeld;
};

// ---------------------------------------------------------------------------------------------------------------
// A message read against the patterns of its error.

// A plain name of the type list, an array's "[]" after it as the server prints it. A modifier ("(n)", "(n,m)") is
// not the server's own word: a routine can build one from a value's characters (bit varying(77,97,114)), so a type
// with a modifier shows only when the text holds it.
bool IsTypeName(std::string_view F) {
  static const std::unordered_set<std::string_view> Names(std::begin(kTypeNames), std::end(kTypeNames));
  while (F.size() > 2 && F.substr(F.size() - 2) == "[]") F.remove_suffix(2);
  return Names.count(F) > 0;
}

bool IsClauseWord(std::string_view F) {
  static const std::unordered_set<std::string_view> Words(std::begin(kClauseWords), std::end(kClauseWords));
  return Words.count(F) > 0;
}

bool IsNumberChar(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.' || c == 'e'; }

// Each part of a list of types, as the server writes it ("integer, text").
template <class F>
void ForEachListPart(std::string_view List, F&& Each) {
  for (std::size_t i = 0; i <= List.size();) {
    const std::size_t End = std::min(List.find(',', i), List.size());
    std::string_view Part = List.substr(i, End - i);
    while (!Part.empty() && Part.front() == ' ') Part.remove_prefix(1);
    Each(Part);
    i = End + 1;
  }
}

// A number as written without its leading zeros ("02" is the "2" typed).
std::string_view WithoutLeadingZeros(std::string_view F) {
  while (F.size() > 1 && F.front() == '0' && std::isdigit(static_cast<unsigned char>(F[1]))) F.remove_prefix(1);
  return F;
}

// Whether a filler of an operator's place is an operator's name: operator characters, maybe after a schema's name.
bool IsOperatorName(std::string_view F) {
  const std::size_t Dot = F.rfind('.');
  const std::string_view Op = Dot == std::string_view::npos ? F : F.substr(Dot + 1);
  return !Op.empty() && std::all_of(Op.begin(), Op.end(), [](char c) { return IsOperatorChar(c); }) &&
         F.find(' ') == std::string_view::npos;
}

// Whether what fills a place of the kind may show.
bool Shows(char Kind, std::string_view F, const THeldRuns& Runs, TServerMessageOrigin Origin,
           std::string_view Statement) {
  if (F.empty()) return true;
  const bool ServersReading = Origin == TServerMessageOrigin::Statement;
  switch (Kind) {
    case 't':
      return (ServersReading && IsTypeName(F)) || Runs.Holds(F);
    case 'k':
      return (ServersReading && IsClauseWord(F)) || Runs.Holds(F);
    case 'c':
      return ServersReading || Runs.Holds(F);
    case 'n':
      return Runs.Holds(F) || Runs.Holds(WithoutLeadingZeros(F));
    case 's':
      return Statement.find("%" + std::string(F)) != std::string_view::npos;
    case 'l': {
      // The server's reading names the types of the statement's own arguments; where a routine may have written the
      // list, each type shows only when the text holds it.
      bool All = true;
      ForEachListPart(F, [&](std::string_view Part) {
        All = All && ((ServersReading && IsTypeName(Part)) || Runs.Holds(Part));
      });
      return All;
    }
    default:
      return Runs.Holds(F);
  }
}

// Every way a message fits the patterns of its error: what each shows of it. A character shows only where every way
// shows it; a place that does not show becomes one "…".
class TFitting {
public:
  explicit TFitting(std::string_view Message) : FMessage(Message) {}

  void Try(const TPattern& P) {
    if (FGaveUp) return;
    // a cheap look at both ends first
    if (!P.empty() && P.front().Type == TItem::Text && FMessage.compare(0, P.front().Written.size(), P.front().Written) != 0)
      return;
    if (!P.empty() && P.back().Type == TItem::Text &&
        (P.back().Written.size() > FMessage.size() ||
         FMessage.compare(FMessage.size() - P.back().Written.size(), std::string_view::npos, P.back().Written) != 0))
      return;
    FPattern = &P;
    FFill.assign(P.size(), {0, 0});
    Walk(0, 0);
  }

  // Whether the message fits some pattern, in few enough ways to be read.
  bool Fits() const { return !FFits.empty() && !FGaveUp; }

  // The message as it may show, the statement deciding which fillers show.
  std::string Shown(std::string_view Statement, TSqlDialect Dialect, TServerMessageOrigin Origin) const {
    // the fillers, and each part of a list of types, the statement may hold
    std::unordered_set<std::string_view> Wanted;
    for (const TFit& F : FFits)
      for (const TFilled& P : F.Places) {
        const std::string_view Filler = FMessage.substr(P.From, P.To - P.From);
        Wanted.insert(Filler);
        if (P.Kind == 'l') ForEachListPart(Filler, [&](std::string_view Part) { Wanted.insert(Part); });
        if (P.Kind == 'n') Wanted.insert(WithoutLeadingZeros(Filler));
      }
    const THeldRuns Held(Statement, Dialect, Wanted);
    std::vector<unsigned char> Shown(FMessage.size(), 1);
    std::map<std::size_t, std::size_t> ShownFillers;
    for (const TFit& F : FFits)
      for (const TFilled& P : F.Places) {
        if (Shows(P.Kind, FMessage.substr(P.From, P.To - P.From), Held, Origin, Statement)) {
          if (P.To > P.From) ShownFillers[P.From] = std::max(ShownFillers[P.From], P.To);
          continue;
        }
        std::fill(Shown.begin() + static_cast<std::ptrdiff_t>(P.From), Shown.begin() + static_cast<std::ptrdiff_t>(P.To),
                  0);
      }
    std::string Out;
    for (std::size_t i = 0; i < FMessage.size();) {
      if (!Shown[i]) {
        Out += "…";
        while (i < FMessage.size() && !Shown[i]) ++i;
        continue;
      }
      // a filler shown whole has its passwords masked as a statement's are
      if (const auto F = ShownFillers.find(i); F != ShownFillers.end() &&
          std::all_of(Shown.begin() + static_cast<std::ptrdiff_t>(i),
                      Shown.begin() + static_cast<std::ptrdiff_t>(F->second), [](unsigned char c) { return c != 0; })) {
        Out += RedactSqlSecrets(FMessage.substr(i, F->second - i));
        i = F->second;
        continue;
      }
      Out += FMessage[i++];
    }
    return Out;
  }

private:
  static constexpr int kMostFits = 64;
  static constexpr long kMostSteps = 100000;

  // Where Text stands in the message, found once per text.
  const std::vector<std::size_t>& Occurrences(std::string_view Text) {
    auto At = FOccurrences.find(std::string(Text));
    if (At != FOccurrences.end()) return At->second;
    std::vector<std::size_t> Found;
    if (!Text.empty())
      for (std::size_t k = FMessage.find(Text); k != std::string_view::npos; k = FMessage.find(Text, k + 1))
        Found.push_back(k);
    return FOccurrences.emplace(std::string(Text), std::move(Found)).first->second;
  }

  void Walk(std::size_t i, std::size_t At) {
    if (!Step()) return;
    const TPattern& P = *FPattern;
    if (i == P.size()) {
      if (At == FMessage.size()) Fit();
      return;
    }
    const TItem& I = P[i];
    switch (I.Type) {
      case TItem::Text:
        if (FMessage.compare(At, I.Written.size(), I.Written) == 0) Walk(i + 1, At + I.Written.size());
        return;
      case TItem::Choice:
        for (const std::string& C : I.Choices)
          if (FMessage.compare(At, C.size(), C) == 0) Walk(i + 1, At + C.size());
        return;
      case TItem::Place:
        WalkPlace(i, At);
        return;
    }
  }

  // The ways the place at item i, starting at At, may end: where the text after it stands.
  void WalkPlace(std::size_t i, std::size_t At) {
    const TPattern& P = *FPattern;
    const auto Try = [&](std::size_t End) {
      if (P[i].Kind == 'n' && End == At) return;
      if (P[i].Kind == 'p' && !IsOperatorName(FMessage.substr(At, End - At))) return;
      FFill[i] = {At, End};
      Walk(i + 1, End);
    };
    std::size_t Limit = FMessage.size();
    if (P[i].Kind == 'n') {
      Limit = At;
      while (Limit < FMessage.size() && IsNumberChar(FMessage[Limit])) ++Limit;
    }
    if (i + 1 == P.size()) {
      if (Limit == FMessage.size()) Try(Limit);
      return;
    }
    const TItem& Next = P[i + 1];
    if (Next.Type == TItem::Text && i + 2 == P.size()) {
      if (FMessage.size() >= At + Next.Written.size() && FMessage.size() - Next.Written.size() <= Limit)
        Try(FMessage.size() - Next.Written.size());
      return;
    }
    if (Next.Type == TItem::Place) {
      for (std::size_t End = At; End <= Limit && Step(); ++End) Try(End);
      return;
    }
    std::vector<std::string_view> Looked;
    if (Next.Type == TItem::Text) Looked.push_back(Next.Written);
    else Looked.assign(Next.Choices.begin(), Next.Choices.end());
    for (std::string_view L : Looked) {
      const std::vector<std::size_t>& Found = Occurrences(L);
      for (auto It = std::lower_bound(Found.begin(), Found.end(), At); It != Found.end() && *It <= Limit && Step(); ++It)
        Try(*It);
    }
  }

  // One more step of the reading; false once the reading gave up.
  bool Step() {
    if (!FGaveUp && ++FSteps > kMostSteps) FGaveUp = true;
    return !FGaveUp;
  }

  // One way the message fits. Of the ways, those leaving the fewest characters to data count: a message of a
  // shorter format may also fit a longer one, whose words then stand where the shorter one has data.
  void Fit() {
    const TPattern& P = *FPattern;
    TFit F;
    for (std::size_t i = 0; i < P.size(); ++i) {
      if (P[i].Type != TItem::Place) continue;
      F.Places.push_back({FFill[i].first, FFill[i].second, P[i].Kind});
      F.Filled += FFill[i].second - FFill[i].first;
    }
    if (!FFits.empty() && F.Filled > FFits.front().Filled) return;
    if (!FFits.empty() && F.Filled < FFits.front().Filled) FFits.clear();
    if (FFits.size() == kMostFits) {
      FGaveUp = true;
      return;
    }
    FFits.push_back(std::move(F));
  }

  struct TFilled {
    std::size_t From, To;
    char Kind;
  };
  struct TFit {
    std::vector<TFilled> Places;
    std::size_t Filled = 0;  // characters left to data
  };

  std::string_view FMessage;
  std::unordered_map<std::string, std::vector<std::size_t>> FOccurrences;
  const TPattern* FPattern = nullptr;
  std::vector<std::pair<std::size_t, std::size_t>> FFill;
  std::vector<TFit> FFits;  // the ways leaving the fewest characters to data
  long FSteps = 0;
  bool FGaveUp = false;
};

// A whole report without what the driver and the client library put in front of it: the driver's tags
// ("[FireDAC][Phys][PG][libpq] ") and the severity of its first line ("ERROR:  ").
std::string WithoutPrefixes(const std::string& Text) {
  std::size_t i = 0;
  if (Text.rfind("[FireDAC]", 0) == 0)
    while (i < Text.size() && Text[i] == '[') {
      const std::size_t Close = Text.find(']', i);
      if (Close == std::string::npos) break;
      i = Close + 1;
    }
  while (i < Text.size() && Text[i] == ' ') ++i;
  for (const char* Severity : {"ERROR:", "FATAL:", "PANIC:"})
    if (Text.compare(i, std::strlen(Severity), Severity) == 0) i += std::strlen(Severity);
  while (i < Text.size() && Text[i] == ' ') ++i;
  return Text.substr(i);
}

// The primary message of a whole report: its first line, before the DETAIL, HINT, CONTEXT and the statement's lines.
std::string PrimaryOfReport(const std::string& Report) {
  std::size_t End = Report.size();
  for (const char* Label : {"\nDETAIL:", "\nHINT:", "\nCONTEXT:", "\nLINE ", "\nQUERY:", "\nSTATEMENT:"})
    End = std::min(End, Report.find(Label));
  return Report.substr(0, End);
}

// Which formats apply to the error E.
std::string TemplateKey(const std::exception& E) {
  const auto* S = dynamic_cast<const pf::db::EServerError*>(&E);
  if (!S) return {};
  const std::string_view What = E.what();
  if (What.rfind(pf::db::kOraErrorTag, 0) == 0 && S->nativeCode() > 0) {
    char Number[16];
    std::snprintf(Number, sizeof Number, "ORA-%05d", static_cast<int>(S->nativeCode()));
    return Number;
  }
  if (What.rfind(pf::db::kSqliteErrorTag, 0) == 0) return "SQLITE";
  return S->sqlState();
}

// Whether Text shows more than "…" and punctuation.
bool ShowsAWord(std::string Text) {
  for (std::size_t p = Text.find("…"); p != std::string::npos; p = Text.find("…", p)) Text.erase(p, 3);
  return std::any_of(Text.begin(), Text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
  });
}

std::string Trimmed(std::string S) {
  while (!S.empty() && std::strchr(" \t\r\n", S.back())) S.pop_back();
  return S;
}

}  // namespace

std::string SqlStateText(const std::string& SqlState) {
  for (const auto& N : kSqlStateNames)
    if (SqlState == N.Code) {
      std::string Text = N.Name;
      std::replace(Text.begin(), Text.end(), '_', ' ');
      return Text;
    }
  return {};
}

std::optional<std::string> MaskedServerMessage(const std::string& Message, const std::string& Key,
                                               const std::string& Statement, TServerMessageOrigin Origin) {
  TFitting Fitting(Message);
  for (const TPattern& P : PatternsFor(Key)) Fitting.Try(P);
  if (!Fitting.Fits()) return std::nullopt;
  return Fitting.Shown(Statement, Key.rfind("ORA-", 0) == 0 ? TSqlDialect::Oracle : TSqlDialect::PostgreSql,
                       Origin);
}

namespace {

// Where the message of E was written: inside a routine (nothing of it is the server's), by the server reading the
// statement, or where the driver does not tell.
enum class TWrittenBy { Routine, Server, Untold };

TWrittenBy WhoWrote(const pf::db::EServerError* S, const std::string& Key) {
  if (!S) return TWrittenBy::Untold;
  // Oracle keeps ORA-20000 to ORA-20999 for the errors routines raise (RAISE_APPLICATION_ERROR); PostgreSQL's
  // RAISE and ASSERT have codes of their own, which nothing but a routine raises.
  if (Key.rfind("ORA-20", 0) == 0 && Key.size() == 9) return TWrittenBy::Routine;
  if (Key == "P0001" || Key == "P0004") return TWrittenBy::Routine;
  if (Key.rfind("ORA-", 0) == 0 || Key == "SQLITE") return TWrittenBy::Server;
  // A message written while a routine ran carries the server's context lines, in any language and under any code;
  // the server's reading and run of the statement itself carries none.
  if (!S->context().empty()) return TWrittenBy::Routine;
  // Only the libpq driver passes the server's context; over any other driver its absence tells nothing.
  return std::string_view(S->what()).rfind(pf::db::kPgErrorTag, 0) == 0 ? TWrittenBy::Server : TWrittenBy::Untold;
}

// Whether Message is one the server writes whole, with no data in it. The longest of them bounds the look-up, so a
// long message of a routine's own is never hashed whole.
bool IsFixedMessage(const std::string& Message) {
  static const std::size_t Longest = [] {
    std::size_t L = 0;
    for (const std::string& M : FixedMessages()) L = std::max(L, M.size());
    return L;
  }();
  return Message.size() <= Longest && FixedMessages().count(Message) > 0;
}

// Whether the text holds Code as written, whatever the case of its letters.
bool TextHolds(const std::string& Text, const std::string& Code) {
  return std::search(Text.begin(), Text.end(), Code.begin(), Code.end(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
         }) != Text.end();
}

}  // namespace

std::string UserSqlServerCause(const std::exception& E, const std::string& Text) {
  const auto* S = dynamic_cast<const pf::db::EServerError*>(&E);
  const std::string Message = Trimmed(
      S && !S->primaryMessage().empty() ? S->primaryMessage() : PrimaryOfReport(WithoutPrefixes(E.what())));
  const std::string Key = TemplateKey(E);
  // A routine writes any message under any code: none of its words is the server's.
  const TWrittenBy Writer = WhoWrote(S, Key);
  const bool Raised = Writer == TWrittenBy::Routine;
  if (!Raised) {
    const TServerMessageOrigin Origin =
        Writer == TWrittenBy::Server ? TServerMessageOrigin::Statement : TServerMessageOrigin::Unknown;
    if (const std::optional<std::string> Cause = MaskedServerMessage(Message, Key, Text, Origin);
        Cause && ShowsAWord(*Cause))
      return *Cause;
    if (Key.rfind("ORA-", 0) != 0 && Key != "SQLITE" && IsFixedMessage(Message)) return Message;
  }
  // the error's own code, Oracle's number or the SQLSTATE, with the SQLSTATE's name where it has one; a code the
  // server does not name may be a value's letters, shown only when the text holds it
  const std::string Code = Key.rfind("ORA-", 0) == 0 ? Key : S ? S->sqlState() : std::string();
  const bool Oracle = Code.rfind("ORA-", 0) == 0;
  const std::string Name = Oracle ? std::string() : SqlStateText(Code);
  const bool ServersOwn = Oracle ? !Raised : !Name.empty();
  if (Code.empty() || (!ServersOwn && !TextHolds(Text, Oracle ? Code.substr(4) : Code)))
    return "the server refused the text";
  return "the server refused the text" + (Name.empty() ? std::string() : ": " + Name) + " (" + Code + ")";
}
