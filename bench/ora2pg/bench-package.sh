# Shared by the package benches of this folder (source it): a package text translated by the body bench of a build
# and created on the test server in a schema of its own.
# Needs a test server: eval "$(scripts/pg-cluster start /tmp/pg-bench)" first.
export PGHOST="$PF_TEST_PG_HOST" PGPORT="$PF_TEST_PG_PORT" PGUSER="$PF_TEST_PG_USER" PGPASSWORD="$PF_TEST_PG_PASSWORD" \
  PGDATABASE="$PF_TEST_PG_DATABASE"

# bench_package <work folder> <text file in it> <package name> <build folder> <schema> <translation file> [keep]:
# the translation is written to the file and created in the schema (made afresh, or kept as it is with keep, for a
# package naming another's); 1 when the server refused part.
bench_package() {
  local work=$1 file=$2 unit=$3 build=$4 schema=$5 out=$6 keep=$7
  printf '%s\tbench/%s\t%s\t0\n' "$file" "$unit" "$file" > "$work/sources.txt"
  [ -n "$keep" ] ||
    psql -q -v ON_ERROR_STOP=1 -c "DROP SCHEMA IF EXISTS $schema CASCADE; CREATE SCHEMA $schema" >/dev/null 2>&1
  # The body bench translates every unit of the text in turn, the one shown after those before it.
  "$build/bench/ora2pg/ora2pg_body" "$work/sources.txt" "$work" --show "$unit" 2>/dev/null |
    tr -d '\r' | sed -n '/^---- PostgreSQL$/,/^---- server/p' | sed '1d;$d' > "$out"
  PGOPTIONS="-c search_path=$schema" psql -q -v ON_ERROR_STOP=1 -f "$out" >/dev/null 2>&1
}
