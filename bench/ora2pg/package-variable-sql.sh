#!/bin/bash
# Side by side: a package of N variables read in one SQL statement of its package (a chain of N comparisons), the
# variables declared NUMBER, anchored to a table's column, or of a subtype another package declares, translated
# and created by the body bench of each build given, alternated. Each variable's type is resolved once: the time
# grows linearly with N.
# usage: bench/ora2pg/package-variable-sql.sh <build folder> [<build folder> ...]
# Needs a test server: eval "$(scripts/pg-cluster start /tmp/pg-bench)" first.
set -e
[ $# -ge 1 ] || { echo "usage: $0 <build folder> [<build folder> ...]" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes="250 500 1000"
for n in $sizes; do
  for kind in number anchored subtype; do
    d="$work/$kind-$n"
    mkdir -p "$d"
    case $kind in
      number) type="NUMBER" ;;
      anchored) type="orders.order_id%TYPE" ;;
      subtype) type="pkg_kinds.t_id" ;;
    esac
    vars=$(seq 0 $((n - 1)) | sed "s/.*/  g_v& $type := &;/")
    cond=$(seq 0 $((n - 1)) | sed "s/.*/order_id = g_v&/" | paste -sd'|' | sed 's/|/ OR /g')
    cat > "$d/bench__vars.sql" <<EOF
-- source: bench/vars vars.sql 0
CREATE TABLE orders (order_id NUMBER PRIMARY KEY, qty NUMBER);
CREATE OR REPLACE PACKAGE pkg_kinds IS
  SUBTYPE t_id IS NUMBER(10);
END pkg_kinds;
/
CREATE OR REPLACE PACKAGE pkg_vars IS
  FUNCTION hits RETURN NUMBER;
END pkg_vars;
/
CREATE OR REPLACE PACKAGE BODY pkg_vars IS
$vars
  FUNCTION hits RETURN NUMBER IS
    n NUMBER;
  BEGIN
    SELECT COUNT(*) INTO n FROM orders WHERE $cond;
    RETURN n;
  END;
END pkg_vars;
/
EOF
    printf 'bench__vars.sql\tbench/vars\tvars.sql\t0\n' > "$d/sources.txt"
  done
done
echo "variables  kind      build: best processor seconds of 3 (the whole body bench: agent, walk, server); units written whole"
for n in $sizes; do
  for kind in number anchored subtype; do
    for build in "$@"; do
      best=
      for run in 1 2 3; do
        /usr/bin/time -o "$work/time" -f "%U" "$build/bench/ora2pg/ora2pg_body" "$work/$kind-$n/sources.txt" \
          "$work/$kind-$n" > "$work/out" 2>&1
        t=$(cat "$work/time")
        best=$(echo "$best $t" | tr ' ' '\n' | sed '/^$/d' | sort -g | head -1)
      done
      complete=$(grep -o "in scope [0-9]*: .*" "$work/out" | grep -o "complete [0-9]*" | head -1)
      printf '%9d  %-8s  %s: %s; units %s of 2\n' "$n" "$kind" "$build" "$best" "${complete:-complete ?}"
    done
  done
done
