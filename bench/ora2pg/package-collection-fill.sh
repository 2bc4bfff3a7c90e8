#!/bin/bash
# Side by side: a package routine filling N elements of its package's index-by table, and one extending its
# package's nested table N times, beside the same loops over a collection of the routine's own (ib-local, nt-local);
# each translated by the body bench of each build given and run on the test server in a fresh session (the
# package's state starts empty). The routine writes its own copy of the package's collection and stores it where
# another reader could see it, once here: the package's loop grows as the routine's own does.
# usage: bench/ora2pg/package-collection-fill.sh <build folder> [<build folder> ...]
# Needs a test server: eval "$(scripts/pg-cluster start /tmp/pg-bench)" first.
set -e
[ $# -ge 1 ] || { echo "usage: $0 <build folder> [<build folder> ...]" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/fill.pkb" <<'PKG'
-- source: bench/fill fill.pkb 0
CREATE OR REPLACE PACKAGE pkg_fill IS
  FUNCTION fill_ib(n NUMBER) RETURN NUMBER;
  FUNCTION fill_nt(n NUMBER) RETURN NUMBER;
  FUNCTION fill_ib_local(n NUMBER) RETURN NUMBER;
  FUNCTION fill_nt_local(n NUMBER) RETURN NUMBER;
END pkg_fill;
/
CREATE OR REPLACE PACKAGE BODY pkg_fill IS
  TYPE t_ib IS TABLE OF NUMBER INDEX BY PLS_INTEGER;
  TYPE t_nt IS TABLE OF NUMBER;
  g_ib t_ib;
  g_nt t_nt := t_nt();
  FUNCTION fill_ib(n NUMBER) RETURN NUMBER IS
  BEGIN
    FOR i IN 1 .. n LOOP
      g_ib(i) := i;
    END LOOP;
    RETURN g_ib.COUNT;
  END;
  FUNCTION fill_nt(n NUMBER) RETURN NUMBER IS
  BEGIN
    FOR i IN 1 .. n LOOP
      g_nt.EXTEND;
      g_nt(g_nt.LAST) := i;
    END LOOP;
    RETURN g_nt.COUNT;
  END;
  FUNCTION fill_ib_local(n NUMBER) RETURN NUMBER IS
    l_ib t_ib;
  BEGIN
    FOR i IN 1 .. n LOOP
      l_ib(i) := i;
    END LOOP;
    RETURN l_ib.COUNT;
  END;
  FUNCTION fill_nt_local(n NUMBER) RETURN NUMBER IS
    l_nt t_nt := t_nt();
  BEGIN
    FOR i IN 1 .. n LOOP
      l_nt.EXTEND;
      l_nt(l_nt.LAST) := i;
    END LOOP;
    RETURN l_nt.COUNT;
  END;
END pkg_fill;
/
PKG
. "$(dirname "$0")/bench-package.sh"
i=0
for build in "$@"; do
  i=$((i + 1))
  bench_package "$work" fill.pkb PKG_FILL "$build" "kvz_fill_$i" "$work/pkg$i.sql" ||
    { echo "$build: the server refused the translation" >&2; exit 1; }
  grep -q "FUNCTION PKG_FILL_fill_nt" "$work/pkg$i.sql" || { echo "$build: no translation" >&2; exit 1; }
done
echo "elements  collection  build: best milliseconds of 3 (the call alone, in a fresh session)"
for n in 2000 4000 8000; do
  for kind in ib ib_local nt nt_local; do
    i=0
    for build in "$@"; do
      i=$((i + 1))
      best=
      for run in 1 2 3; do
        t=$(PGOPTIONS="-c search_path=kvz_fill_$i" psql -qAt -c '\timing on' \
              -c "SELECT kvz_result FROM PKG_FILL_fill_$kind(NULL, $n)" | sed -n 's/^Time: \([0-9.]*\) ms.*/\1/p')
        best=$(printf '%s\n%s\n' "$best" "$t" | sed '/^$/d' | sort -g | head -1)
      done
      printf '%8d  %-10s  %s: %s\n' "$n" "$kind" "$build" "$best"
    done
  done
done
i=0
for build in "$@"; do
  i=$((i + 1))
  psql -q -c "DROP SCHEMA kvz_fill_$i CASCADE" >/dev/null 2>&1
done
