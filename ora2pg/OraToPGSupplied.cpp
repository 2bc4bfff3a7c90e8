// Oracle's DBMS_LOB, DBMS_RANDOM, DBMS_CRYPTO and DBMS_UTILITY routines that have a faithful PostgreSQL form: each
// is a function the unit's text creates first (kvz_dbms_lob_*, kvz_dbms_random_*, kvz_dbms_crypto_*) or a form
// written in place, with Oracle's defaults, its NULL for arguments out of range and its errors. A CLOB is a text and
// a BLOB a bytea, each a value: a routine that changes a LOB in place assigns its result back to the variable, which
// is faithful only for a LOB the routine itself made (a temporary one, or one of a text); one that may stand for a
// table's LOB is marked. It belongs to the translator unit (ora2pg/OraToPGTools.h).

#include "ora2pg/OraToPGShared.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

using namespace ora2pg;
using pf::xml::XmlNode;

namespace {

// Oracle's errors as its packages raise them: VALUE_ERROR for a NULL LOB, INVALID_ARGVAL for an argument out of
// its range, and a trim past the LOB's end.
#define KVZ_VALUE_ERROR "RAISE EXCEPTION USING ERRCODE = '22004', MESSAGE = 'ORA-06502: PL/SQL: numeric or value error';"
#define KVZ_INVALID_ARGVAL(N)                                                                                        \
  "RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = 'ORA-21560: argument " N " is null, invalid, or out of range';"

// A piece put at an offset of a LOB (1 the first), the LOB filled up to it with blanks or zero bytes where it ends
// before: what WRITE, COPY and ERASE write.
constexpr const char* kPlaceText =
    "CREATE OR REPLACE FUNCTION kvz_dbms_lob_place(lob_loc text, piece text, at bigint) RETURNS text LANGUAGE sql "
    "IMMUTABLE AS $kvz$ SELECT CASE WHEN length(lob_loc) >= at - 1 THEN substr(lob_loc, 1, (at - 1)::integer) ELSE "
    "lob_loc || repeat(' ', (at - 1 - length(lob_loc))::integer) END || piece || substr(lob_loc, (at + "
    "length(piece))::integer) $kvz$;";
constexpr const char* kPlaceBytes =
    "CREATE OR REPLACE FUNCTION kvz_dbms_lob_place(lob_loc bytea, piece bytea, at bigint) RETURNS bytea LANGUAGE "
    "sql IMMUTABLE AS $kvz$ SELECT CASE WHEN octet_length(lob_loc) >= at - 1 THEN substring(lob_loc FROM 1 FOR (at - "
    "1)::integer) ELSE lob_loc || decode(repeat('00', (at - 1 - octet_length(lob_loc))::integer), 'hex') END || "
    "piece || substring(lob_loc FROM (at + octet_length(piece))::integer) $kvz$;";

// One routine: its Oracle name, how many arguments it takes, whether it is a function, the helper's PostgreSQL name
// (empty where the form is written in place), and the helper's definitions (one per LOB type).
struct TSupplied {
  const char* Name;
  std::size_t Least, Most;
  bool Function;
  const char* Helper;
  std::vector<const char*> Definitions;
};

const std::vector<TSupplied>& SuppliedRoutines() {
  static const std::vector<TSupplied> Rows{
      // DBMS_RANDOM: PostgreSQL's generator of the session, seeded by setseed.
      {"DBMS_RANDOM.VALUE", 0, 2, true, "kvz_dbms_random_value",
       {"CREATE OR REPLACE FUNCTION kvz_dbms_random_value(low numeric, high numeric) RETURNS numeric LANGUAGE sql "
        "VOLATILE AS $kvz$ SELECT low + (high - low) * random()::numeric $kvz$;"}},
      // Box and Muller's transform of two uniform values (SuppliedInPlace): one of the standard normal distribution.
      {"DBMS_RANDOM.NORMAL", 0, 0, true, "", {}},
      // A whole number of [-2^31, 2^31) (SuppliedInPlace).
      {"DBMS_RANDOM.RANDOM", 0, 0, true, "", {}},
      // The option's first letter in either case: U upper-case letters, L lower-case, A both, X upper-case letters
      // and digits, P any printable character; any other (NULL too) upper-case letters. A length is rounded, at
      // most 4000; none is the empty text, Oracle's NULL.
      {"DBMS_RANDOM.STRING", 2, 2, true, "kvz_dbms_random_string",
       {"CREATE OR REPLACE FUNCTION kvz_dbms_random_string(opt text, len numeric) RETURNS varchar LANGUAGE plpgsql "
        "VOLATILE AS $kvz$ DECLARE chars text; r text := ''; BEGIN chars := CASE upper(substr(opt, 1, 1)) "
        "WHEN 'L' THEN 'abcdefghijklmnopqrstuvwxyz' "
        "WHEN 'A' THEN 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz' "
        "WHEN 'X' THEN 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789' "
        "WHEN 'P' THEN (SELECT string_agg(chr(c), '' ORDER BY c) FROM generate_series(32, 126) c) "
        "ELSE 'ABCDEFGHIJKLMNOPQRSTUVWXYZ' END; "
        "FOR i IN 1 .. least(coalesce(round(len), 0), 4000) LOOP "
        "r := r || substr(chars, 1 + floor(random() * length(chars))::integer, 1); END LOOP; "
        "RETURN NULLIF(r, ''); END $kvz$;"}},
      // A seed of a number or of a text: the same seed gives the same values again (not Oracle's values). A
      // number is taken as a BINARY_INTEGER, rounded and of 32 bits; a text by its hash.
      {"DBMS_RANDOM.SEED", 1, 1, false, "kvz_dbms_random_seed",
       {"CREATE OR REPLACE FUNCTION kvz_dbms_random_seed(val numeric) RETURNS void LANGUAGE plpgsql VOLATILE AS "
        "$kvz$ BEGIN PERFORM setseed((mod(round(val), 4294967296) / 4294967296)::double precision); END $kvz$;",
        "CREATE OR REPLACE FUNCTION kvz_dbms_random_seed(val text) RETURNS void LANGUAGE plpgsql VOLATILE AS "
        "$kvz$ BEGIN PERFORM setseed(hashtext(val)::double precision / 2147483648); END $kvz$;"}},
      {"DBMS_RANDOM.INITIALIZE", 1, 1, false, "kvz_dbms_random_seed", {}},
      {"DBMS_RANDOM.TERMINATE", 0, 0, false, "", {}},
      // DBMS_UTILITY.GET_TIME: hundredths of a second from a point of its own (SuppliedInPlace).
      {"DBMS_UTILITY.GET_TIME", 0, 0, true, "", {}},
      // DBMS_CRYPTO.HASH: the digest of a RAW or a BLOB (bytea), or of a CLOB's text in UTF-8 (Oracle's AL32UTF8),
      // by the algorithm's number: MD5 and the SHA-2 ones, which the server computes; MD4 and SHA-1, which it does
      // not, and a NULL source refuse the call when it runs.
      {"DBMS_CRYPTO.HASH", 2, 2, true, "kvz_dbms_crypto_hash",
       {"CREATE OR REPLACE FUNCTION kvz_dbms_crypto_hash(src bytea, typ numeric) RETURNS bytea LANGUAGE plpgsql "
        "VOLATILE AS $kvz$ BEGIN IF src IS NULL THEN RAISE EXCEPTION 'not translated: DBMS_CRYPTO.HASH of NULL'; "
        "END IF; CASE typ WHEN 2 THEN RETURN decode(md5(src), 'hex'); WHEN 4 THEN RETURN sha256(src); WHEN 5 THEN "
        "RETURN sha384(src); WHEN 6 THEN RETURN sha512(src); ELSE RAISE EXCEPTION 'not translated: DBMS_CRYPTO.HASH "
        "of the algorithm %', coalesce(typ::text, 'NULL'); END CASE; END $kvz$;",
        "CREATE OR REPLACE FUNCTION kvz_dbms_crypto_hash(src text, typ numeric) RETURNS bytea LANGUAGE sql "
        "VOLATILE AS $kvz$ SELECT kvz_dbms_crypto_hash(convert_to(src, 'UTF8'), typ) $kvz$;"}},
      // DBMS_LOB's reads: a CLOB's length and places in characters, a BLOB's in bytes.
      {"DBMS_LOB.GETLENGTH", 1, 1, true, "kvz_dbms_lob_getlength",
       {"CREATE OR REPLACE FUNCTION kvz_dbms_lob_getlength(lob_loc text) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
        "$kvz$ SELECT length(lob_loc)::numeric $kvz$;",
        "CREATE OR REPLACE FUNCTION kvz_dbms_lob_getlength(lob_loc bytea) RETURNS numeric LANGUAGE sql IMMUTABLE AS "
        "$kvz$ SELECT octet_length(lob_loc)::numeric $kvz$;"}},
      // The amount first, then the offset; NULL for an argument NULL or out of its range, and for nothing read.
      {"DBMS_LOB.SUBSTR", 1, 3, true, "kvz_dbms_lob_substr",
       {"CREATE OR REPLACE FUNCTION kvz_dbms_lob_substr(lob_loc text, amount numeric DEFAULT 32767, "
        "p_offset numeric DEFAULT 1) RETURNS varchar LANGUAGE sql IMMUTABLE AS $kvz$ SELECT CASE WHEN round(amount) "
        "BETWEEN 1 AND 32767 AND round(p_offset) >= 1 THEN NULLIF(substr(lob_loc, least(round(p_offset), "
        "2147483647)::integer, round(amount)::integer), '') END $kvz$;",
        "CREATE OR REPLACE FUNCTION kvz_dbms_lob_substr(lob_loc bytea, amount numeric DEFAULT 32767, "
        "p_offset numeric DEFAULT 1) RETURNS bytea LANGUAGE sql IMMUTABLE AS $kvz$ SELECT CASE WHEN round(amount) "
        "BETWEEN 1 AND 32767 AND round(p_offset) >= 1 THEN NULLIF(substring(lob_loc FROM least(round(p_offset), "
        "2147483647)::integer FOR round(amount)::integer), ''::bytea) END $kvz$;"}},
      // The place of the nth occurrence from the offset (0 for none); NULL for an argument NULL or below 1.
      {"DBMS_LOB.INSTR", 2, 4, true, "kvz_dbms_lob_instr",
       {"CREATE OR REPLACE FUNCTION kvz_dbms_lob_instr(lob_loc text, pattern text, p_offset numeric DEFAULT 1, "
        "nth numeric DEFAULT 1) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $kvz$ DECLARE pos bigint := "
        "round(p_offset); k bigint := round(nth); found integer; BEGIN IF lob_loc IS NULL OR pattern IS NULL OR "
        "pos IS NULL OR k IS NULL OR pos < 1 OR k < 1 THEN RETURN NULL; END IF; LOOP found := "
        "strpos(substr(lob_loc, least(pos, 2147483647)::integer), pattern); IF found = 0 THEN RETURN 0; END IF; "
        "pos := pos + found - 1; k := k - 1; IF k = 0 THEN RETURN pos; END IF; pos := pos + 1; END LOOP; "
        "END $kvz$;",
        "CREATE OR REPLACE FUNCTION kvz_dbms_lob_instr(lob_loc bytea, pattern bytea, p_offset numeric DEFAULT 1, "
        "nth numeric DEFAULT 1) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $kvz$ DECLARE pos bigint := "
        "round(p_offset); k bigint := round(nth); found integer; BEGIN IF lob_loc IS NULL OR pattern IS NULL OR "
        "pos IS NULL OR k IS NULL OR pos < 1 OR k < 1 THEN RETURN NULL; END IF; LOOP found := position(pattern IN "
        "substring(lob_loc FROM least(pos, 2147483647)::integer)); IF found = 0 THEN RETURN 0; END IF; "
        "pos := pos + found - 1; k := k - 1; IF k = 0 THEN RETURN pos; END IF; pos := pos + 1; END LOOP; "
        "END $kvz$;"}},
      // 0 where the parts compared are the same, -1 or 1 by the first that differs (in characters' codes or
      // bytes); NULL for an argument NULL or below 1.
      {"DBMS_LOB.COMPARE", 2, 5, true, "kvz_dbms_lob_compare",
       {"CREATE OR REPLACE FUNCTION kvz_dbms_lob_compare(lob_1 text, lob_2 text, amount numeric DEFAULT "
        "18446744073709551615, offset_1 numeric DEFAULT 1, offset_2 numeric DEFAULT 1) RETURNS numeric LANGUAGE "
        "plpgsql IMMUTABLE AS $kvz$ DECLARE a text; b text; BEGIN IF round(amount) < 1 OR round(offset_1) < 1 OR "
        "round(offset_2) < 1 OR lob_1 IS NULL OR lob_2 IS NULL OR amount IS NULL OR offset_1 IS NULL OR offset_2 "
        "IS NULL THEN RETURN NULL; END IF; a := substr(lob_1, least(round(offset_1), 2147483647)::integer, "
        "least(round(amount), 2147483647)::integer); b := substr(lob_2, least(round(offset_2), "
        "2147483647)::integer, least(round(amount), 2147483647)::integer); RETURN CASE WHEN a = b THEN 0 WHEN a "
        "COLLATE \"C\" < b COLLATE \"C\" THEN -1 ELSE 1 END; END $kvz$;",
        "CREATE OR REPLACE FUNCTION kvz_dbms_lob_compare(lob_1 bytea, lob_2 bytea, amount numeric DEFAULT "
        "18446744073709551615, offset_1 numeric DEFAULT 1, offset_2 numeric DEFAULT 1) RETURNS numeric LANGUAGE "
        "plpgsql IMMUTABLE AS $kvz$ DECLARE a bytea; b bytea; BEGIN IF round(amount) < 1 OR round(offset_1) < 1 OR "
        "round(offset_2) < 1 OR lob_1 IS NULL OR lob_2 IS NULL OR amount IS NULL OR offset_1 IS NULL OR offset_2 "
        "IS NULL THEN RETURN NULL; END IF; a := substring(lob_1 FROM least(round(offset_1), 2147483647)::integer "
        "FOR least(round(amount), 2147483647)::integer); b := substring(lob_2 FROM least(round(offset_2), "
        "2147483647)::integer FOR least(round(amount), 2147483647)::integer); RETURN CASE WHEN a = b THEN 0 WHEN a "
        "< b THEN -1 ELSE 1 END; END $kvz$;"}},
      // The routines changing a LOB give its new value, assigned back to the variable.
      {"DBMS_LOB.APPEND", 2, 2, false, "kvz_dbms_lob_append",
       {"CREATE OR REPLACE FUNCTION kvz_dbms_lob_append(dest_lob text, src_lob text) RETURNS text LANGUAGE plpgsql "
        "IMMUTABLE AS $kvz$ BEGIN IF dest_lob IS NULL OR src_lob IS NULL THEN " KVZ_VALUE_ERROR
        " END IF; RETURN dest_lob || src_lob; END $kvz$;",
        "CREATE OR REPLACE FUNCTION kvz_dbms_lob_append(dest_lob bytea, src_lob bytea) RETURNS bytea LANGUAGE "
        "plpgsql IMMUTABLE AS $kvz$ BEGIN IF dest_lob IS NULL OR src_lob IS NULL THEN " KVZ_VALUE_ERROR
        " END IF; RETURN dest_lob || src_lob; END $kvz$;"}},
      // The amount's first characters (bytes) of the buffer: one of 1 to 32767, no more than the buffer holds.
      {"DBMS_LOB.WRITEAPPEND", 3, 3, false, "kvz_dbms_lob_writeappend",
       {"CREATE OR REPLACE FUNCTION kvz_dbms_lob_writeappend(lob_loc text, amount numeric, buffer text) RETURNS "
        "text LANGUAGE plpgsql IMMUTABLE AS $kvz$ BEGIN IF lob_loc IS NULL OR amount IS NULL OR buffer IS NULL "
        "THEN " KVZ_VALUE_ERROR " END IF; IF round(amount) NOT BETWEEN 1 AND least(32767, length(buffer)) THEN "
        KVZ_INVALID_ARGVAL("2") " END IF; RETURN lob_loc || substr(buffer, 1, round(amount)::integer); "
        "END $kvz$;",
        "CREATE OR REPLACE FUNCTION kvz_dbms_lob_writeappend(lob_loc bytea, amount numeric, buffer bytea) RETURNS "
        "bytea LANGUAGE plpgsql IMMUTABLE AS $kvz$ BEGIN IF lob_loc IS NULL OR amount IS NULL OR buffer IS NULL "
        "THEN " KVZ_VALUE_ERROR " END IF; IF round(amount) NOT BETWEEN 1 AND least(32767, octet_length(buffer)) "
        "THEN " KVZ_INVALID_ARGVAL("2") " END IF; RETURN lob_loc || substring(buffer FROM 1 FOR "
        "round(amount)::integer); END $kvz$;"}},
      // Cut to the new length, no longer than the LOB is.
      {"DBMS_LOB.TRIM", 2, 2, false, "kvz_dbms_lob_trim",
       {"CREATE OR REPLACE FUNCTION kvz_dbms_lob_trim(lob_loc text, newlen numeric) RETURNS text LANGUAGE plpgsql "
        "IMMUTABLE AS $kvz$ BEGIN IF lob_loc IS NULL OR newlen IS NULL THEN " KVZ_VALUE_ERROR " END IF; IF "
        "round(newlen) < 0 THEN " KVZ_INVALID_ARGVAL("2") " END IF; IF round(newlen) > length(lob_loc) THEN RAISE "
        "EXCEPTION USING ERRCODE = '22023', MESSAGE = 'ORA-22926: specified trim length is greater than current "
        "LOB value''s length'; END IF; RETURN substr(lob_loc, 1, round(newlen)::integer); END $kvz$;",
        "CREATE OR REPLACE FUNCTION kvz_dbms_lob_trim(lob_loc bytea, newlen numeric) RETURNS bytea LANGUAGE "
        "plpgsql IMMUTABLE AS $kvz$ BEGIN IF lob_loc IS NULL OR newlen IS NULL THEN " KVZ_VALUE_ERROR " END IF; IF "
        "round(newlen) < 0 THEN " KVZ_INVALID_ARGVAL("2") " END IF; IF round(newlen) > octet_length(lob_loc) THEN "
        "RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = 'ORA-22926: specified trim length is greater than "
        "current LOB value''s length'; END IF; RETURN substring(lob_loc FROM 1 FOR round(newlen)::integer); "
        "END $kvz$;"}},
      // WRITE, COPY and ERASE put a piece at an offset, the LOB filled up to it with blanks (a BLOB with zero
      // bytes) where it ends before.
      {"DBMS_LOB.WRITE", 4, 4, false, "kvz_dbms_lob_write",
       {kPlaceText, kPlaceBytes,
        "CREATE OR REPLACE FUNCTION kvz_dbms_lob_write(lob_loc text, amount numeric, p_offset numeric, buffer text) "
        "RETURNS text LANGUAGE plpgsql IMMUTABLE AS $kvz$ BEGIN IF lob_loc IS NULL OR amount IS NULL OR p_offset IS "
        "NULL OR buffer IS NULL THEN " KVZ_VALUE_ERROR " END IF; IF round(amount) NOT BETWEEN 1 AND least(32767, "
        "length(buffer)) THEN " KVZ_INVALID_ARGVAL("2") " END IF; IF round(p_offset) NOT BETWEEN 1 AND 2147483647 "
        "THEN " KVZ_INVALID_ARGVAL("3") " END IF; RETURN kvz_dbms_lob_place(lob_loc, substr(buffer, 1, "
        "round(amount)::integer), round(p_offset)::bigint); END $kvz$;",
        "CREATE OR REPLACE FUNCTION kvz_dbms_lob_write(lob_loc bytea, amount numeric, p_offset numeric, buffer "
        "bytea) RETURNS bytea LANGUAGE plpgsql IMMUTABLE AS $kvz$ BEGIN IF lob_loc IS NULL OR amount IS NULL OR "
        "p_offset IS NULL OR buffer IS NULL THEN " KVZ_VALUE_ERROR " END IF; IF round(amount) NOT BETWEEN 1 AND "
        "least(32767, octet_length(buffer)) THEN " KVZ_INVALID_ARGVAL("2") " END IF; IF round(p_offset) NOT BETWEEN "
        "1 AND 2147483647 THEN " KVZ_INVALID_ARGVAL("3") " END IF; RETURN kvz_dbms_lob_place(lob_loc, "
        "substring(buffer FROM 1 FOR round(amount)::integer), round(p_offset)::bigint); END $kvz$;"}},
      // An amount past the source's end copies up to it.
      {"DBMS_LOB.COPY", 3, 5, false, "kvz_dbms_lob_copy",
       {kPlaceText, kPlaceBytes,
        "CREATE OR REPLACE FUNCTION kvz_dbms_lob_copy(dest_lob text, src_lob text, amount numeric, dest_offset "
        "numeric DEFAULT 1, src_offset numeric DEFAULT 1) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $kvz$ DECLARE "
        "piece text; BEGIN IF dest_lob IS NULL OR src_lob IS NULL OR amount IS NULL OR dest_offset IS NULL OR "
        "src_offset IS NULL THEN " KVZ_VALUE_ERROR " END IF; IF round(amount) < 1 THEN " KVZ_INVALID_ARGVAL("3")
        " END IF; IF round(dest_offset) NOT BETWEEN 1 AND 2147483647 THEN " KVZ_INVALID_ARGVAL("4") " END IF; IF "
        "round(src_offset) NOT BETWEEN 1 AND 2147483647 THEN " KVZ_INVALID_ARGVAL("5") " END IF; piece := "
        "substr(src_lob, round(src_offset)::integer, least(round(amount), 2147483647)::integer); IF piece = '' THEN "
        "RETURN dest_lob; END IF; RETURN kvz_dbms_lob_place(dest_lob, piece, round(dest_offset)::bigint); "
        "END $kvz$;",
        "CREATE OR REPLACE FUNCTION kvz_dbms_lob_copy(dest_lob bytea, src_lob bytea, amount numeric, dest_offset "
        "numeric DEFAULT 1, src_offset numeric DEFAULT 1) RETURNS bytea LANGUAGE plpgsql IMMUTABLE AS $kvz$ DECLARE "
        "piece bytea; BEGIN IF dest_lob IS NULL OR src_lob IS NULL OR amount IS NULL OR dest_offset IS NULL OR "
        "src_offset IS NULL THEN " KVZ_VALUE_ERROR " END IF; IF round(amount) < 1 THEN " KVZ_INVALID_ARGVAL("3")
        " END IF; IF round(dest_offset) NOT BETWEEN 1 AND 2147483647 THEN " KVZ_INVALID_ARGVAL("4") " END IF; IF "
        "round(src_offset) NOT BETWEEN 1 AND 2147483647 THEN " KVZ_INVALID_ARGVAL("5") " END IF; piece := "
        "substring(src_lob FROM round(src_offset)::integer FOR least(round(amount), 2147483647)::integer); IF "
        "piece = ''::bytea THEN RETURN dest_lob; END IF; RETURN kvz_dbms_lob_place(dest_lob, piece, "
        "round(dest_offset)::bigint); END $kvz$;"}},
      // The amount, an IN OUT argument, becomes how many were erased before the LOB's end.
      {"DBMS_LOB.ERASE", 2, 3, false, "kvz_dbms_lob_erase",
       {kPlaceText, kPlaceBytes,
        "CREATE OR REPLACE FUNCTION kvz_dbms_lob_erased(lob_loc text, amount numeric, p_offset numeric DEFAULT 1) "
        "RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $kvz$ BEGIN IF lob_loc IS NULL OR amount IS NULL OR p_offset "
        "IS NULL THEN " KVZ_VALUE_ERROR " END IF; IF round(amount) < 1 THEN " KVZ_INVALID_ARGVAL("2") " END IF; IF "
        "round(p_offset) < 1 THEN " KVZ_INVALID_ARGVAL("3") " END IF; RETURN least(round(amount), "
        "greatest(length(lob_loc) - round(p_offset) + 1, 0)); END $kvz$;",
        "CREATE OR REPLACE FUNCTION kvz_dbms_lob_erased(lob_loc bytea, amount numeric, p_offset numeric DEFAULT 1) "
        "RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $kvz$ BEGIN IF lob_loc IS NULL OR amount IS NULL OR p_offset "
        "IS NULL THEN " KVZ_VALUE_ERROR " END IF; IF round(amount) < 1 THEN " KVZ_INVALID_ARGVAL("2") " END IF; IF "
        "round(p_offset) < 1 THEN " KVZ_INVALID_ARGVAL("3") " END IF; RETURN least(round(amount), "
        "greatest(octet_length(lob_loc) - round(p_offset) + 1, 0)); END $kvz$;",
        "CREATE OR REPLACE FUNCTION kvz_dbms_lob_erase(lob_loc text, amount numeric, p_offset numeric DEFAULT 1) "
        "RETURNS text LANGUAGE sql IMMUTABLE AS $kvz$ SELECT CASE WHEN amount > 0 THEN kvz_dbms_lob_place(lob_loc, "
        "repeat(' ', amount::integer), round(p_offset)::bigint) ELSE lob_loc END $kvz$;",
        "CREATE OR REPLACE FUNCTION kvz_dbms_lob_erase(lob_loc bytea, amount numeric, p_offset numeric DEFAULT 1) "
        "RETURNS bytea LANGUAGE sql IMMUTABLE AS $kvz$ SELECT CASE WHEN amount > 0 THEN kvz_dbms_lob_place(lob_loc, "
        "decode(repeat('00', amount::integer), 'hex'), round(p_offset)::bigint) ELSE lob_loc END $kvz$;"}},
      // The buffer, an OUT argument, takes the piece read, and the amount how long it is; past the end NO_DATA_FOUND.
      {"DBMS_LOB.READ", 4, 4, false, "kvz_dbms_lob_read",
       {"CREATE OR REPLACE FUNCTION kvz_dbms_lob_read(lob_loc text, amount numeric, p_offset numeric) RETURNS text "
        "LANGUAGE plpgsql IMMUTABLE AS $kvz$ BEGIN IF lob_loc IS NULL OR amount IS NULL OR p_offset IS NULL THEN "
        KVZ_VALUE_ERROR " END IF; IF round(amount) NOT BETWEEN 1 AND 32767 THEN " KVZ_INVALID_ARGVAL("2")
        " END IF; IF round(p_offset) < 1 THEN " KVZ_INVALID_ARGVAL("3") " END IF; IF round(p_offset) > "
        "length(lob_loc) THEN RAISE no_data_found; END IF; RETURN substr(lob_loc, round(p_offset)::integer, "
        "round(amount)::integer); END $kvz$;",
        "CREATE OR REPLACE FUNCTION kvz_dbms_lob_read(lob_loc bytea, amount numeric, p_offset numeric) RETURNS bytea "
        "LANGUAGE plpgsql IMMUTABLE AS $kvz$ BEGIN IF lob_loc IS NULL OR amount IS NULL OR p_offset IS NULL THEN "
        KVZ_VALUE_ERROR " END IF; IF round(amount) NOT BETWEEN 1 AND 32767 THEN " KVZ_INVALID_ARGVAL("2")
        " END IF; IF round(p_offset) < 1 THEN " KVZ_INVALID_ARGVAL("3") " END IF; IF round(p_offset) > "
        "octet_length(lob_loc) THEN RAISE no_data_found; END IF; RETURN substring(lob_loc FROM "
        "round(p_offset)::integer FOR round(amount)::integer); END $kvz$;"}},
      // A new temporary LOB is empty (not NULL); a freed one is none.
      {"DBMS_LOB.CREATETEMPORARY", 2, 3, false, "", {}},
      {"DBMS_LOB.FREETEMPORARY", 1, 1, false, "", {}},
  };
  return Rows;
}

// Looked up by name: every call the walk meets asks.
const TSupplied* SuppliedRoutine(const std::string& UName) {
  static const std::unordered_map<std::string, const TSupplied*> ByName = [] {
    std::unordered_map<std::string, const TSupplied*> M;
    for (const TSupplied& R : SuppliedRoutines()) M.emplace(R.Name, &R);
    return M;
  }();
  const auto It = ByName.find(UName);
  return It == ByName.end() ? nullptr : It->second;
}

bool IsPlainTarget(const std::string& PG) {
  return !PG.empty() && std::all_of(PG.begin(), PG.end(), [](unsigned char C) {
    return std::isalnum(C) || C == '_' || C == '$' || C == '#' || C == '"';
  });
}

}  // namespace

bool ora2pg::IsSuppliedWithForm(const std::string& UName) { return SuppliedRoutine(UName) != nullptr; }

namespace {

// The parameters of Oracle's supplied routines that a rule writes, by name in their order, as Oracle's package
// specifications declare them: a call may name its arguments.
const std::vector<std::string>* SuppliedParameters(const std::string& UName) {
  static const std::unordered_map<std::string, std::vector<std::string>> Parameters{
      {"DBMS_SESSION.SET_CONTEXT", {"NAMESPACE", "ATTRIBUTE", "VALUE", "USERNAME", "CLIENT_ID"}},
      {"DBMS_SESSION.CLEAR_CONTEXT", {"NAMESPACE", "CLIENT_IDENTIFIER", "ATTRIBUTE"}},
      {"DBMS_SESSION.CLEAR_ALL_CONTEXT", {"NAMESPACE"}},
      {"DBMS_SESSION.SET_IDENTIFIER", {"CLIENT_ID"}},
      {"DBMS_SESSION.CLEAR_IDENTIFIER", {}},
      {"DBMS_OUTPUT.PUT_LINE", {"A"}},
      {"DBMS_OUTPUT.PUT", {"A"}},
      {"DBMS_OUTPUT.ENABLE", {"BUFFER_SIZE"}},
      {"DBMS_RANDOM.VALUE", {"LOW", "HIGH"}},
      {"DBMS_RANDOM.STRING", {"OPT", "LEN"}},
      {"DBMS_RANDOM.SEED", {"VAL"}},
      {"DBMS_RANDOM.INITIALIZE", {"VAL"}},
      {"DBMS_CRYPTO.HASH", {"SRC", "TYP"}},
      {"DBMS_LOB.GETLENGTH", {"LOB_LOC"}},
      {"DBMS_LOB.SUBSTR", {"LOB_LOC", "AMOUNT", "OFFSET"}},
      {"DBMS_LOB.INSTR", {"LOB_LOC", "PATTERN", "OFFSET", "NTH"}},
      {"DBMS_LOB.COMPARE", {"LOB_1", "LOB_2", "AMOUNT", "OFFSET_1", "OFFSET_2"}},
      {"DBMS_LOB.APPEND", {"DEST_LOB", "SRC_LOB"}},
      {"DBMS_LOB.WRITEAPPEND", {"LOB_LOC", "AMOUNT", "BUFFER"}},
      {"DBMS_LOB.WRITE", {"LOB_LOC", "AMOUNT", "OFFSET", "BUFFER"}},
      {"DBMS_LOB.READ", {"LOB_LOC", "AMOUNT", "OFFSET", "BUFFER"}},
      {"DBMS_LOB.COPY", {"DEST_LOB", "SRC_LOB", "AMOUNT", "DEST_OFFSET", "SRC_OFFSET"}},
      {"DBMS_LOB.ERASE", {"LOB_LOC", "AMOUNT", "OFFSET"}},
      {"DBMS_LOB.TRIM", {"LOB_LOC", "NEWLEN"}},
      {"DBMS_LOB.CREATETEMPORARY", {"LOB_LOC", "CACHE", "DUR"}},
      {"DBMS_LOB.FREETEMPORARY", {"LOB_LOC"}},
  };
  const auto It = Parameters.find(UName);
  return It == Parameters.end() ? nullptr : &It->second;
}

// The places of the arguments named Names (empty for one given by place, which comes before any named): each at
// its parameter's place. False where a name is none of the routine's or given twice, or a place is left open
// before one given.
bool PlacesOfArguments(const std::string& UName, const std::vector<std::string>& Names, std::vector<std::size_t>& At) {
  const std::vector<std::string>* Parameters = SuppliedParameters(UName);
  std::vector<bool> Given;
  for (std::size_t I = 0; I < Names.size(); ++I) {
    std::size_t Place = I;
    if (!Names[I].empty()) {
      if (!Parameters) return false;
      // A name spelled like a keyword of PostgreSQL's (OFFSET) comes marked.
      std::string Name = Upper(Trim(Names[I]));
      if (const std::string Mark = Upper(std::string(KeywordNameMark));
          Name.size() > Mark.size() && Name.compare(Name.size() - Mark.size(), Mark.size(), Mark) == 0)
        Name.resize(Name.size() - Mark.size());
      const auto P = std::find(Parameters->begin(), Parameters->end(), Name);
      if (P == Parameters->end()) return false;
      Place = static_cast<std::size_t>(P - Parameters->begin());
    }
    if (Place >= Given.size()) Given.resize(Place + 1, false);
    if (Given[Place]) return false;
    Given[Place] = true;
    At.push_back(Place);
  }
  return std::all_of(Given.begin(), Given.end(), [](bool G) { return G; });
}

}  // namespace

bool ora2pg::SuppliedArgumentsByPlace(const std::string& UName, const XmlNode& Args, std::vector<XmlNode>& Nodes) {
  std::vector<std::string> Names;
  std::vector<XmlNode> Values;
  for (XmlNode E = Args ? Args.firstChild() : kNoNode; E; E = E.nextSibling()) {
    if (!E.isElement()) continue;
    if (E.name() != "expression") return false;
    const XmlNode Arrow = E.attribute("expr_type") == "ref_arrow_t" ? E.firstChild("binary_expr") : kNoNode;
    if (!Arrow) {
      // Given by place after one given by name: PL/SQL refuses it.
      if (std::any_of(Names.begin(), Names.end(), [](const std::string& N) { return !N.empty(); })) return false;
      Names.emplace_back();
      Values.push_back(E);
      continue;
    }
    const std::string Name =
        ChildText(Arrow.firstChild("first_expr").firstChild("column_referenced_expr").firstChild("objectName"),
                  "full_name");
    if (Name.empty()) return false;
    Names.push_back(Name);
    Values.push_back(Arrow.firstChild("second_expr"));
  }
  std::vector<std::size_t> At;
  if (!PlacesOfArguments(UName, Names, At)) return false;
  Nodes.assign(At.size(), kNoNode);
  for (std::size_t I = 0; I < At.size(); ++I) Nodes[At[I]] = Values[I];
  return true;
}

bool ora2pg::SuppliedArgumentTextsByPlace(const std::string& UName, const std::vector<std::string>& Names,
                                          std::vector<std::string>& Texts) {
  std::vector<std::size_t> At;
  if (!PlacesOfArguments(UName, Names, At) || Texts.size() != At.size()) return false;
  std::vector<std::string> Placed(At.size());
  for (std::size_t I = 0; I < At.size(); ++I) Placed[At[I]] = Texts[I];
  Texts = std::move(Placed);
  return true;
}

std::string TOracleToPostGre::SuppliedHelpers(const std::string& UName) {
  const TSupplied* S = SuppliedRoutine(UName);
  // INITIALIZE is SEED's older name.
  if (S && UName == "DBMS_RANDOM.INITIALIZE") S = SuppliedRoutine("DBMS_RANDOM.SEED");
  if (!S) return {};
  for (const char* Definition : S->Definitions) CreateBeforeUnit(Definition);
  return S->Helper;
}

bool TOracleToPostGre::SuppliedFunctionCall(const std::string& UName, const std::vector<std::string>& Args,
                                            const std::vector<std::string>& ArgNames, TStringResult& R) {
  const TSupplied* S = SuppliedRoutine(UName);
  if (!S || !S->Function) return false;
  if (Args.size() < S->Least || Args.size() > S->Most) {
    MarkNotTranslated(UName + " of " + std::to_string(Args.size()) + " arguments", FCurrentLine);
    return true;
  }
  std::vector<std::string> Placed = Args;
  if (!SuppliedArgumentTextsByPlace(UName, ArgNames, Placed)) {
    MarkNotTranslated(UName + " with arguments named other than its parameters", FCurrentLine);
    return true;
  }
  if (Placed.empty()) {
    R.PG = SuppliedInPlace(UName);
    return true;
  }
  std::string List;
  for (const std::string& A : Placed) List += (List.empty() ? "" : ", ") + A;
  R.PG = SuppliedHelpers(UName) + "(" + List + ")";
  return true;
}

std::string TOracleToPostGre::SuppliedNameRead(const std::string& UName) {
  // DBMS_LOB's constants, each of the value its package declares: a temporary LOB's duration, an open mode, the
  // largest LOB, a conversion's character set, language context and warnings, and the options of a SecureFile.
  static const std::map<std::string, std::string> Constants{{"DBMS_LOB.SESSION", "10"},
                                                            {"DBMS_LOB.CALL", "12"},
                                                            {"DBMS_LOB.FILE_READONLY", "0"},
                                                            {"DBMS_LOB.LOB_READONLY", "0"},
                                                            {"DBMS_LOB.LOB_READWRITE", "1"},
                                                            {"DBMS_LOB.LOBMAXSIZE", "18446744073709551615"},
                                                            {"DBMS_LOB.DEFAULT_CSID", "0"},
                                                            {"DBMS_LOB.DEFAULT_LANG_CTX", "0"},
                                                            {"DBMS_LOB.NO_WARNING", "0"},
                                                            {"DBMS_LOB.WARN_INCONVERTIBLE_CHAR", "1"},
                                                            {"DBMS_LOB.OPT_COMPRESS", "1"},
                                                            {"DBMS_LOB.OPT_ENCRYPT", "2"},
                                                            {"DBMS_LOB.OPT_DEDUPLICATE", "4"},
                                                            {"DBMS_LOB.COMPRESS_OFF", "0"},
                                                            {"DBMS_LOB.COMPRESS_ON", "1"},
                                                            {"DBMS_LOB.ENCRYPT_OFF", "0"},
                                                            {"DBMS_LOB.ENCRYPT_ON", "2"},
                                                            {"DBMS_LOB.DEDUPLICATE_OFF", "0"},
                                                            {"DBMS_LOB.DEDUPLICATE_ON", "4"}};
  // DBMS_CRYPTO's numbers of the hash algorithms.
  static const std::map<std::string, std::string> Hashes{
      {"DBMS_CRYPTO.HASH_MD4", "1"},   {"DBMS_CRYPTO.HASH_MD5", "2"},   {"DBMS_CRYPTO.HASH_SH1", "3"},
      {"DBMS_CRYPTO.HASH_SH256", "4"}, {"DBMS_CRYPTO.HASH_SH384", "5"}, {"DBMS_CRYPTO.HASH_SH512", "6"}};
  if (const auto C = Constants.find(UName); C != Constants.end()) return C->second;
  if (const auto C = Hashes.find(UName); C != Hashes.end()) return C->second;
  const TSupplied* S = SuppliedRoutine(UName);
  if (!S || !S->Function || S->Least > 0) return {};
  return SuppliedInPlace(UName);
}

std::string TOracleToPostGre::SuppliedInPlace(const std::string& UName) {
  // The functions of no arguments are written where they stand: a query standing alone creates nothing first.
  if (UName == "DBMS_RANDOM.VALUE") return "random()::numeric";
  if (UName == "DBMS_RANDOM.NORMAL") return "(sqrt(-2 * ln(1 - random())) * cos(2 * pi() * random()))::numeric";
  if (UName == "DBMS_RANDOM.RANDOM") return "(floor(random() * 4294967296)::numeric - 2147483648)";
  // Hundredths of a second, a whole number of 32 bits that wraps from 2^31 - 1 to -2^31, as Oracle's does: the
  // difference of two reads modulo 2^32 is the time between them.
  if (UName == "DBMS_UTILITY.GET_TIME")
    return "(mod(floor(extract(epoch FROM clock_timestamp()) * 100)::bigint + 2147483648, 4294967296) - "
           "2147483648)::numeric";
  return SuppliedHelpers(UName) + "()";
}

std::string TOracleToPostGre::LobTargetRefused(const XmlNode& Target, const XmlNode& PassedHere) const {
  const std::string Name = ExprName(Target);
  const std::string Shown = Name.empty() ? std::string("an expression") : Name;
  if (NodeAttribute(Target, "expr_type") != "simple_object_name_t" || !FDeclaredTypes.count(Name))
    return "of " + Shown + ", no variable of the routine";
  const char Kind = ArgumentKind(Target);
  if (Kind != 'C' && Kind != 'L') return "of " + Shown + ", no CLOB or BLOB variable";
  // The routine or block the call stands in: where the variable is declared and given its values.
  XmlNode Scope = Target;
  while (Scope.parent() && !IsRoutineNode(Scope.name())) Scope = Scope.parent();
  // Oracle's LOB variable is a locator: one a query, a call or a copy filled may stand for a table's LOB, which
  // Oracle changes in place. Only one the routine made (of a text, or a temporary one) is the value it holds.
  std::vector<XmlNode> ToRead{Scope};
  bool Declared = false;
  while (!ToRead.empty()) {
    const XmlNode N = ToRead.back();
    ToRead.pop_back();
    for (XmlNode C = N.firstChild(); C; C = C.nextSibling())
      if (C.isElement()) ToRead.push_back(C);
    if (N.name() != "full_name" || Upper(Trim(N.text())) != Name) continue;
    const XmlNode Holder = N.parent();
    if (Holder.name() == "name" && Holder.parent().name() == "parameter_declaration") {
      // An IN parameter cannot be changed (Oracle refuses the text).
      if (!Contains(Upper(ChildText(Holder.parent(), "mode")), "OUT")) return "of the parameter " + Shown;
      Declared = true;
      continue;
    }
    // Only a value made anew is no table's LOB: a literal, texts joined, a built-in computing a new value. A copy of
    // another LOB, a function's result, or a built-in or CASE choosing one of its arguments may be one.
    const auto Foreign = [this](XmlNode Value) {
      while (NodeAttribute(Value, "expr_type") == "parenthesis_t")
        Value = Value.firstChild("parenthesis_expr").firstChild("first_expr");
      const std::string T = NodeAttribute(Value, "expr_type");
      if (T == "simple_constant_t" || T == "concatenate_t") return false;
      static const std::set<std::string> Choosing{"NVL",   "NVL2",  "COALESCE",   "DECODE",    "GREATEST",
                                                  "LEAST", "NULLIF", "EMPTY_CLOB", "EMPTY_BLOB"};
      const std::string F = CallName(Value);
      return T != "function_t" || !OraclesBuiltInCalled(F) || Choosing.count(F) > 0;
    };
    if (Holder.name() == "variable_name") {
      Declared = true;
      if (const XmlNode Initial = Holder.parent().firstChild("default_value"); Initial && Foreign(Initial))
        return "of " + Shown + ", given another LOB";
      continue;
    }
    for (XmlNode A = Holder; A && A.name() != "statement" && !(PassedHere && A == PassedHere); A = A.parent()) {
      const std::string AName = A.name();
      if (AName.find("into") != std::string::npos || AName.find("returning") != std::string::npos)
        return "of " + Shown + ", filled by a query";
      if (AName == "functionArgs") {
        const std::string Called = Upper(Trim(A.parent().parent().firstChild("functionName").text()));
        if (!StartsWith(Called, "DBMS_LOB.") && !OraclesBuiltInCalled(Called))
          return "of " + Shown + ", passed to " + Called;
        break;
      }
      if (AName == "left") {
        if (Foreign(A.parent().firstChild("right"))) return "of " + Shown + ", given another LOB";
        break;
      }
    }
  }
  // One of the routine around, whose statements may fill it from a table.
  if (!Declared) return "of " + Shown + ", a variable of the routine around";
  return {};
}

void TOracleToPostGre::MarkLobArgumentsTakenBack(const std::string& Called,
                                                 const std::vector<std::pair<int, std::string>>& Outs,
                                                 const std::vector<XmlNode>& ArgNodes) {
  for (const auto& [Pos, Param] : Outs) {
    const std::size_t I = static_cast<std::size_t>(Pos - 1);
    if (I >= ArgNodes.size() || !ArgNodes[I]) continue;
    if (const char Kind = ArgumentKind(ArgNodes[I]); Kind != 'C' && Kind != 'L') continue;
    if (const std::string Why = LobTargetRefused(ArgNodes[I], ArgNodes[I]); !Why.empty())
      MarkNotTranslated("LOB " + Why.substr(3) + ", given to " + Called + " to take back", FCurrentLine);
  }
}

bool TOracleToPostGre::SuppliedProcedureCall(const std::string& UName, const std::string& Written,
                                             const XmlNode& ArgList) {
  const TSupplied* S = SuppliedRoutine(UName);
  if (!S || S->Function) return false;
  std::vector<XmlNode> Nodes;
  const bool Placed = SuppliedArgumentsByPlace(UName, ArgList, Nodes);
  std::vector<TStringResult> A;
  for (const XmlNode& E : Nodes) A.push_back(GetExpression(E, false));
  // The arguments in their parameters' order, a named one's value alone: its name is no name of the text's.
  std::string Listed;
  for (const TStringResult& V : A) Listed += (Listed.empty() ? "" : ", ") + V.Ora;
  const std::string Ora = Written + (ArgList ? "(" + Listed + ")" : std::string()) + ";";
  // A call marked is written as it stands: the routine holding it is not created whole.
  const auto Refuse = [&](const std::string& Why) {
    MarkNotTranslated(UName + " " + Why, FCurrentLine);
    WriteBoth(Ora, "NULL;");
    return true;
  };
  if (!Placed) return Refuse("with arguments named other than its parameters");
  if (Nodes.size() < S->Least || Nodes.size() > S->Most)
    return Refuse("of " + std::to_string(Nodes.size()) + " arguments");
  if (UName == "DBMS_RANDOM.TERMINATE") {
    WriteBoth(Ora, "NULL;");
    return true;
  }
  if (UName == "DBMS_RANDOM.SEED" || UName == "DBMS_RANDOM.INITIALIZE") {
    // A number or a text seeds; the session's generator is state no undone region takes back.
    const char Kind = ArgumentKind(Nodes[0]);
    const std::string Seed = Kind == 'N'                  ? "(" + A[0].PG + ")::numeric"
                             : Kind == 'T' || Kind == 't' ? "(" + A[0].PG + ")::text"
                                                          : std::string();
    if (Seed.empty()) return Refuse("of a seed whose kind the text does not show");
    WriteBoth(Ora, "PERFORM " + SuppliedHelpers(UName) + "(" + Seed + ");");
    ++FWrites;
    return true;
  }
  // A variable of the routine of a kind given an OUT value (READ's amount and buffer, ERASE's amount).
  const auto Variable = [&](std::size_t I, const std::string& Kinds) {
    return NodeAttribute(Nodes[I], "expr_type") == "simple_object_name_t" && IsPlainTarget(Trim(A[I].PG)) &&
           FDeclaredTypes.count(ExprName(Nodes[I])) && Kinds.find(ArgumentKind(Nodes[I])) != std::string::npos;
  };
  if (UName == "DBMS_LOB.READ") {
    // Reading changes no LOB: one a query filled too.
    const char Of = ArgumentKind(Nodes[0]);
    if ((Of != 'C' && Of != 'L') || !Variable(1, "N") || !Variable(3, Of == 'C' ? "T" : "R"))
      return Refuse("of arguments other than a LOB, a number variable and a buffer variable");
    const std::string Buffer = Trim(A[3].PG), Amount = Trim(A[1].PG);
    WriteBoth(Ora, Buffer + " := " + SuppliedHelpers(UName) + "(" + A[0].PG + ", " + Amount + ", " + A[2].PG + "); " +
                       Amount + " := " + (Of == 'C' ? "length(" : "octet_length(") + Buffer + ");");
    return true;
  }
  // DBMS_LOB: the LOB is the first argument, a variable of the routine given its new value.
  const std::string Target = Trim(A[0].PG);
  std::string Why = UName == "DBMS_LOB.CREATETEMPORARY" || UName == "DBMS_LOB.FREETEMPORARY"
                        ? std::string()
                        : LobTargetRefused(Nodes[0]);
  if (Why.empty() && UName == "DBMS_LOB.ERASE" && !Variable(1, "N")) Why = "of an amount that is no number variable";
  const char Kind = ArgumentKind(Nodes[0]);
  if (Why.empty() && (NodeAttribute(Nodes[0], "expr_type") != "simple_object_name_t" || !IsPlainTarget(Target) ||
                      !FDeclaredTypes.count(ExprName(Nodes[0])) || (Kind != 'C' && Kind != 'L')))
    Why = "of " + Trim(A[0].Ora) + ", no CLOB or BLOB variable of the routine";
  if (!Why.empty()) return Refuse(Why);
  std::string Value;
  if (UName == "DBMS_LOB.CREATETEMPORARY") {
    Value = Kind == 'C' ? "''::text" : "'\\x'::bytea";
  } else if (UName == "DBMS_LOB.FREETEMPORARY") {
    Value = "NULL";
  } else if (UName == "DBMS_LOB.ERASE") {
    // How many are erased first, then the LOB erased by as many.
    const std::string Amount = Trim(A[1].PG), Offset = A.size() > 2 ? ", " + A[2].PG : std::string();
    SuppliedHelpers(UName);
    WriteBoth(Ora, Amount + " := kvz_dbms_lob_erased(" + Target + ", " + Amount + Offset + "); " + Target +
                       " := kvz_dbms_lob_erase(" + Target + ", " + Amount + Offset + ");");
    return true;
  } else {
    std::string List, Rest;
    for (const TStringResult& R : A) List += (List.empty() ? "" : ", ") + R.PG;
    for (std::size_t I = 1; I < A.size(); ++I) Rest += (Rest.empty() ? "" : ", ") + A[I].PG;
    // A loop appending to a CLOB gathers the pieces, joined once.
    if (Kind == 'C' && (UName == "DBMS_LOB.APPEND" || UName == "DBMS_LOB.WRITEAPPEND") &&
        LogLobAppend(Target, SuppliedHelpers(UName), Rest)) {
      FOraOutput.add(Ora);
      return true;
    }
    Value = SuppliedHelpers(UName) + "(" + List + ")";
  }
  WriteBoth(Ora, Target + " := " + Value + ";");
  return true;
}
