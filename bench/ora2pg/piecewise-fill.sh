#!/bin/bash
# Side by side: collections and texts built piece by piece, as ordinary PL/SQL builds them, in routines of a package
# translated by the body bench of each build given and run on the test server in a fresh session:
#   ib_num   an index-by table of PLS_INTEGER keys filled element by element (keys sparse and negative: 3*i - n)
#   ib_text  an index-by table of VARCHAR2 keys filled element by element ('k' || i)
#   concat   a CLOB built by appending 10 characters with ||
#   append   a CLOB built by appending 10 characters with DBMS_LOB.WRITEAPPEND
#   pkg_num  the package's index-by table of PLS_INTEGER keys filled so (keys 3*i - n) by a routine of the package
#   pkg_text the package's index-by table of VARCHAR2 keys filled so ('k' || i)
#   pkg_rec  the package's index-by table of records filled so (keys i)
#   oth_num, oth_text, oth_rec  the same tables of the package's specification, filled by a routine of another
#            package (pkg_piece_use)
# for N = 8,000 to 128,000 pieces. A time that grows more than twice per doubling grows faster than its input. A
# call past the limit (KVZ_FILL_LIMIT seconds, 60 by default) is stopped, and that series stops for that build.
# usage: bench/ora2pg/piecewise-fill.sh <build folder> [<build folder> ...]
# Needs a test server: eval "$(scripts/pg-cluster start /tmp/pg-bench)" first.
set -e
[ $# -ge 1 ] || { echo "usage: $0 <build folder> [<build folder> ...]" >&2; exit 2; }
limit=${KVZ_FILL_LIMIT:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/piece.pkb" <<'PKG'
-- source: bench/piece piece.pkb 0
CREATE OR REPLACE PACKAGE pkg_piece IS
  TYPE t_pub_num IS TABLE OF NUMBER INDEX BY PLS_INTEGER;
  TYPE t_pub_text IS TABLE OF NUMBER INDEX BY VARCHAR2(20);
  TYPE t_pub_pair IS RECORD (n NUMBER, s VARCHAR2(20));
  TYPE t_pub_pairs IS TABLE OF t_pub_pair INDEX BY PLS_INTEGER;
  g_pub_num t_pub_num;
  g_pub_text t_pub_text;
  g_pub_rec t_pub_pairs;
  FUNCTION fill_ib_num(n NUMBER) RETURN NUMBER;
  FUNCTION fill_ib_text(n NUMBER) RETURN NUMBER;
  FUNCTION fill_concat(n NUMBER) RETURN NUMBER;
  FUNCTION fill_append(n NUMBER) RETURN NUMBER;
  FUNCTION fill_pkg_num(n NUMBER) RETURN NUMBER;
  FUNCTION fill_pkg_text(n NUMBER) RETURN NUMBER;
  FUNCTION fill_pkg_rec(n NUMBER) RETURN NUMBER;
END pkg_piece;
/
CREATE OR REPLACE PACKAGE BODY pkg_piece IS
  TYPE t_by_num IS TABLE OF NUMBER INDEX BY PLS_INTEGER;
  TYPE t_by_text IS TABLE OF NUMBER INDEX BY VARCHAR2(20);
  TYPE t_pair IS RECORD (n NUMBER, s VARCHAR2(20));
  TYPE t_pairs IS TABLE OF t_pair INDEX BY PLS_INTEGER;
  g_num t_by_num;
  g_text t_by_text;
  g_rec t_pairs;
  FUNCTION fill_ib_num(n NUMBER) RETURN NUMBER IS
    l t_by_num;
  BEGIN
    FOR i IN 1 .. n LOOP
      l(3 * i - n) := i;
    END LOOP;
    RETURN l.COUNT;
  END;
  FUNCTION fill_ib_text(n NUMBER) RETURN NUMBER IS
    l t_by_text;
  BEGIN
    FOR i IN 1 .. n LOOP
      l('k' || i) := i;
    END LOOP;
    RETURN l.COUNT;
  END;
  FUNCTION fill_concat(n NUMBER) RETURN NUMBER IS
    c CLOB;
  BEGIN
    FOR i IN 1 .. n LOOP
      c := c || 'abcdefghij';
    END LOOP;
    RETURN DBMS_LOB.GETLENGTH(c);
  END;
  FUNCTION fill_append(n NUMBER) RETURN NUMBER IS
    c CLOB;
  BEGIN
    DBMS_LOB.CREATETEMPORARY(c, TRUE);
    FOR i IN 1 .. n LOOP
      DBMS_LOB.WRITEAPPEND(c, 10, 'abcdefghij');
    END LOOP;
    RETURN DBMS_LOB.GETLENGTH(c);
  END;
  FUNCTION fill_pkg_num(n NUMBER) RETURN NUMBER IS
  BEGIN
    FOR i IN 1 .. n LOOP
      g_num(3 * i - n) := i;
    END LOOP;
    RETURN g_num.COUNT;
  END;
  FUNCTION fill_pkg_text(n NUMBER) RETURN NUMBER IS
  BEGIN
    FOR i IN 1 .. n LOOP
      g_text('k' || i) := i;
    END LOOP;
    RETURN g_text.COUNT;
  END;
  FUNCTION fill_pkg_rec(n NUMBER) RETURN NUMBER IS
    r t_pair;
  BEGIN
    FOR i IN 1 .. n LOOP
      r.n := i;
      r.s := 'k' || i;
      g_rec(i) := r;
    END LOOP;
    RETURN g_rec.COUNT;
  END;
END pkg_piece;
/
CREATE OR REPLACE PACKAGE pkg_piece_use IS
  FUNCTION fill_oth_num(n NUMBER) RETURN NUMBER;
  FUNCTION fill_oth_text(n NUMBER) RETURN NUMBER;
  FUNCTION fill_oth_rec(n NUMBER) RETURN NUMBER;
END pkg_piece_use;
/
CREATE OR REPLACE PACKAGE BODY pkg_piece_use IS
  FUNCTION fill_oth_num(n NUMBER) RETURN NUMBER IS
  BEGIN
    FOR i IN 1 .. n LOOP
      pkg_piece.g_pub_num(3 * i - n) := i;
    END LOOP;
    RETURN pkg_piece.g_pub_num.COUNT;
  END;
  FUNCTION fill_oth_text(n NUMBER) RETURN NUMBER IS
  BEGIN
    FOR i IN 1 .. n LOOP
      pkg_piece.g_pub_text('k' || i) := i;
    END LOOP;
    RETURN pkg_piece.g_pub_text.COUNT;
  END;
  FUNCTION fill_oth_rec(n NUMBER) RETURN NUMBER IS
    r pkg_piece.t_pub_pair;
  BEGIN
    FOR i IN 1 .. n LOOP
      r.n := i;
      r.s := 'k' || i;
      pkg_piece.g_pub_rec(i) := r;
    END LOOP;
    RETURN pkg_piece.g_pub_rec.COUNT;
  END;
END pkg_piece_use;
/
PKG
. "$(dirname "$0")/bench-package.sh"
i=0
for build in "$@"; do
  i=$((i + 1))
  bench_package "$work" piece.pkb PKG_PIECE "$build" "kvz_piece_$i" "$work/pkg$i.sql" ||
    echo "$build: the server refused part of the translation" >&2
  bench_package "$work" piece.pkb PKG_PIECE_USE "$build" "kvz_piece_$i" "$work/use$i.sql" keep ||
    echo "$build: the server refused part of the other package's translation" >&2
  cat "$work/use$i.sql" >> "$work/pkg$i.sql"
done
echo "pieces  kind      build: milliseconds of the call (in a fresh session); '-' not written, '>' past the limit"
declare -A stopped
for n in 8000 16000 32000 64000 128000; do
  for kind in ib_num ib_text concat append pkg_num pkg_text pkg_rec oth_num oth_text oth_rec; do
    i=0
    for build in "$@"; do
      i=$((i + 1))
      if [ -n "${stopped[$kind$i]}" ]; then
        t=">"
      elif fn=PKG_PIECE_fill_$kind; case $kind in oth_*) fn=PKG_PIECE_USE_fill_$kind ;; esac
           ! grep -q "FUNCTION $fn(" "$work/pkg$i.sql" ||
           sed -n "/FUNCTION $fn(/,/^LANGUAGE/p" "$work/pkg$i.sql" | grep -q "not translated"; then
        t="-"
      else
        out=$(PGOPTIONS="-c search_path=kvz_piece_$i -c statement_timeout=${limit}s" psql -qAt -c '\timing on' \
                -c "SELECT kvz_result FROM $fn(NULL, $n)" 2>/dev/null || true)
        t=$(printf '%s\n' "$out" | sed -n 's/^Time: \([0-9.]*\) ms.*/\1/p' | tail -1)
        # A call stopped by the limit gives its time but no result.
        printf '%s\n' "$out" | grep -qx '[0-9]*' || { t=">"; stopped[$kind$i]=1; }
      fi
      printf '%7d  %-8s  %s: %s\n' "$n" "$kind" "$build" "$t"
    done
  done
done
i=0
for build in "$@"; do
  i=$((i + 1))
  psql -q -c "DROP SCHEMA kvz_piece_$i CASCADE" >/dev/null 2>&1
done
