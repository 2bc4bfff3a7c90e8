#!/bin/bash
# Side by side: a package routine that reads its package's collection in a chain of N comparisons, beside the same
# routine over a collection of its own, translated and created by the body bench of each build given, alternated.
# The package's routines are read once for the copies of its collections: both grow linearly with N.
# usage: bench/ora2pg/package-collection-chain.sh <build folder> [<build folder> ...]
# Needs a test server: eval "$(scripts/pg-cluster start /tmp/pg-bench)" first.
set -e
[ $# -ge 1 ] || { echo "usage: $0 <build folder> [<build folder> ...]" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in 4000 8000 16000; do
  for kind in package routine; do
    d="$work/$kind-$n"
    mkdir -p "$d"
    cond=$(seq 0 $((n - 1)) | sed "s/.*/g_codes(i) = 'c&'/" | paste -sd'|' | sed 's/|/ OR /g')
    [ $kind = package ] && at_package="  g_codes t_codes := t_codes('c1', 'x');" || at_package=""
    [ $kind = routine ] && at_routine="    g_codes t_codes := t_codes('c1', 'x');" || at_routine=""
    cat > "$d/bench__chain.pkb" <<EOF
-- source: bench/chain chain.pkb 0
CREATE OR REPLACE PACKAGE pkg_chain IS
  FUNCTION hits RETURN NUMBER;
END pkg_chain;
/
CREATE OR REPLACE PACKAGE BODY pkg_chain IS
  TYPE t_codes IS TABLE OF VARCHAR2(10);
$at_package
  FUNCTION hits RETURN NUMBER IS
    n NUMBER := 0;
$at_routine
  BEGIN
    FOR i IN 1 .. g_codes.COUNT LOOP
      IF $cond THEN
        n := n + 1;
      END IF;
    END LOOP;
    RETURN n;
  END;
END pkg_chain;
/
EOF
    printf 'bench__chain.pkb\tbench/chain\tchain.pkb\t0\n' > "$d/sources.txt"
  done
done
echo "comparisons  collection  build: best processor seconds of 3 (the whole body bench: agent, walk, server)"
for n in 4000 8000 16000; do
  for kind in package routine; do
    for build in "$@"; do
      best=
      for run in 1 2 3; do
        /usr/bin/time -o "$work/time" -f "%U" "$build/bench/ora2pg/ora2pg_body" "$work/$kind-$n/sources.txt" \
          "$work/$kind-$n" > "$work/out" 2>&1
        grep -q "accepted 1 (100.0%)" "$work/out" || { echo "$kind $n: not accepted by $build" >&2; exit 1; }
        t=$(cat "$work/time")
        best=$(echo "$best $t" | tr ' ' '\n' | sed '/^$/d' | sort -g | head -1)
      done
      printf '%11d  %-10s  %s: %s\n' "$n" "$kind" "$build" "$best"
    done
  done
done
