#!/usr/bin/env python3
"""Builds a structure archive (the zip the installer loads) from the sample sources in installer/archive,
optionally with generated tables of any size, for tests and benchmarks.

    mkarchive.py --out PGService.zip                         the sample archive as it is
    mkarchive.py --out big.zip --tables 200 --rows 2500      plus 200 generated tables of 2500 rows each
    mkarchive.py --out split.zip --split 3                   object definitions in three parts (SPLITXML)
    mkarchive.py --out bad.zip --set VERSIUNE=1.0 --omit objects.xml --add ../x.txt=note
                                                             archives the installer must refuse, for its tests

The data hash list is always rebuilt from the data members that go into the archive.
"""
import argparse
import datetime
import decimal
import hashlib
import io
import os
import random
import re
import sys
import xml.etree.ElementTree as ET
import zipfile
from xml.sax.saxutils import escape, quoteattr

HEADER = "___Info___.dat"
HEADER_KEYS = ["VERSIUNE", "COMPATIBIL", "TIP", "MOD", "DATA", "SURSA", "OBJSPLIT"]
DEFAULT_SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                               "installer", "archive"))

# The loader of each database kind that travels inside the archive.
LOADER_MEMBERS = {
    "pg": ["fnc_load_tab_from_xml.fnc", "prc_load_struct_pas1.prc", "prc_load_struct_pas2.prc"],
    "ora": ["INCARCARE_STRUCT.PLS", "INCARCARE_STRUCT.PLB"],
}
# Where the object definitions of each database kind live, relative to the source folder.
OBJECT_SOURCES = {"pg": ("objects.xml", "public.xml"), "ora": ("oracle/objects.xml", None)}

# Columns of a generated table: name, PostgreSQL type, Oracle type.
GENERATED_COLUMNS = [
    ("id", "bigint NOT NULL PRIMARY KEY", "NUMBER(19) NOT NULL PRIMARY KEY"),
    ("cod", "varchar(20) NOT NULL", "VARCHAR2(20 CHAR) NOT NULL"),
    ("den", "varchar(60)", "VARCHAR2(60 CHAR)"),
    ("val", "numeric(15,2)", "NUMBER(15,2)"),
    ("dt", "date", "DATE"),
]
WORDS = ["Factură", "Aviz", "Chitanță", "Bon", "Încasare", "Plată", "Stornare", "Comandă", "Ofertă", "Retur"]
ODD_TEXTS = ["Șantier & depozit", "<fără denumire>", "Preț \"special\" 5%", "Notă 'internă'", "  spații  "]


def parse_header(data: bytes):
    """Header lines as (key, value) pairs in file order; the value is the rest of the line after 'KEY: '."""
    pairs = []
    for line in data.decode("utf-8").splitlines():
        key, sep, value = line.partition(": ")
        if sep and key in HEADER_KEYS:
            pairs.append((key, value))
    return pairs


def header_bytes(pairs):
    return "".join(f"{k}: {v}\r\n" for k, v in pairs).encode("utf-8")


def set_header(pairs, key, value):
    for i, (k, _) in enumerate(pairs):
        if k == key:
            pairs[i] = (key, value)
            return
    pairs.append((key, value))


def read_objects(path):
    """(type, name, ddl) of every object of an objects file, in file order."""
    root = ET.parse(path).getroot()
    return [(o.get("type"), o.get("name"), o.findtext("ddl")) for o in root.findall("object")]


def objects_xml(objects) -> bytes:
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n<objects>\n']
    for kind, name, ddl in objects:
        out.append(f"  <object type={quoteattr(kind)} name={quoteattr(name)}>\n"
                   f"    <ddl>{escape(ddl)}</ddl>\n  </object>\n")
    out.append("</objects>\n")
    return "".join(out).encode("utf-8")


def split_parts(objects, count):
    """Objects in archive order cut into `count` contiguous parts of nearly equal size (none empty)."""
    count = max(1, min(count, len(objects)))
    size, extra = divmod(len(objects), count)
    parts, start = [], 0
    for i in range(count):
        end = start + size + (1 if i < extra else 0)
        parts.append(objects[start:end])
        start = end
    return parts


def generated_table_name(prefix, index):
    return f"{prefix}{index:04d}"


def generated_ddl(name, db):
    cols = ",\n  ".join(f"{c} {pg if db == 'pg' else ora}" for c, pg, ora in GENERATED_COLUMNS)
    return f"CREATE TABLE {name} (\n  {cols}\n)"


def generated_rows(table_index, rows, seed):
    """Rows of one generated table as lists of text values (None: no value), deterministic per table."""
    rnd = random.Random(seed * 1000003 + table_index)
    base = datetime.date(2020, 1, 1)
    for i in range(1, rows + 1):
        if rnd.random() < 0.02:
            den = rnd.choice(ODD_TEXTS)
        else:
            den = f"{rnd.choice(WORDS)} {rnd.randrange(100000)}"
        val = None if rnd.random() < 0.05 else f"{rnd.randrange(-99999999, 999999999) / 100:.2f}"
        dt = None if rnd.random() < 0.05 else (base + datetime.timedelta(days=rnd.randrange(3000))).isoformat()
        yield [str(i), f"C{table_index:04d}-{i:07d}", den, val, dt]


def element_name(column):
    """The element that carries a column's value: the column name, with every character an XML name cannot
    hold (also a leading digit, dot or hyphen, and an underscore that would read as an escape) written _xHHHH_."""
    out = []
    for i, ch in enumerate(column):
        keep = (ch.isascii() and ch.isalpha()) or (i > 0 and (ch.isascii() and ch.isdigit() or ch in ".-")) \
            or (ch == "_" and not re.match(r"_x[0-9A-Fa-f]{4}_", column[i:i + 7]))
        out.append(ch if keep else f"_x{ord(ch):04X}_")
    return "".join(out)


def value_text(value):
    """A value as element content. A carriage return is written as a character reference, since reading XML turns
    a literal one into a line feed; other control characters cannot be carried by XML at all."""
    if re.search(r"[\x00-\x08\x0b\x0c\x0e-\x1f]", value):
        raise ValueError(f"a value holds a control character XML cannot carry: {value!r}")
    return escape(value).replace("\r", "&#13;")


def data_xml(table, columns, rows) -> bytes:
    """A data member: one <r> per row holding one element per column that has a value; no element is NULL."""
    out = [f'<?xml version="1.0" encoding="UTF-8"?>\n<data table={quoteattr(table)}>\n']
    names = [element_name(c) for c in columns]
    for row in rows:
        cells = "".join(f"<{names[j]}>{value_text(v)}</{names[j]}>" for j, v in enumerate(row) if v is not None)
        out.append(f"<r>{cells}</r>\n")
    out.append("</data>\n")
    return "".join(out).encode("utf-8")


def count_rows(data: bytes):
    root = ET.parse(io.BytesIO(data)).getroot()
    return root.get("table"), len(root.findall("r"))


def stamp_version(raw: bytes, version: str, exported: str) -> bytes:
    """The version member with the header's version (decimal comma) and export time, when both read as such."""
    if not re.fullmatch(r"\d+(,\d+)?", version):
        return raw
    try:
        when = datetime.datetime.strptime(exported, "%d.%m.%Y %H:%M:%S")
    except ValueError:
        return raw
    text = raw.decode("utf-8")
    text = re.sub(r"<version>[^<]*</version>", f"<version>{decimal.Decimal(version.replace(',', '.')):.2f}</version>", text)
    text = re.sub(r"<exp_time>[^<]*</exp_time>", f"<exp_time>{when:%Y-%m-%d %H:%M:%S}</exp_time>", text)
    return text.encode("utf-8")


def hash_list_xml(entries) -> bytes:
    """entries: (table, row count, md5 of the data member)."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n<hash_date>\n']
    for table, count, digest in entries:
        out.append(f"  <table name={quoteattr(table)} linecount=\"{count}\" hash=\"{digest}\"/>\n")
    out.append("</hash_date>\n")
    return "".join(out).encode("utf-8")


def copy_text(value):
    if value is None:
        return "\\N"
    return value.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


class Archive:
    """The members of one archive, in the order they are written."""

    def __init__(self):
        self.members = {}

    def add(self, name, data: bytes):
        self.members[name] = data


def build(args):
    src = args.source
    db = args.db
    archive = Archive()

    with open(os.path.join(src, HEADER), "rb") as f:
        header = parse_header(f.read())

    objects_file, public_file = OBJECT_SOURCES[db]
    objects = read_objects(os.path.join(src, objects_file))

    # Header. The version row of the schema carries the archive's version and export time.
    set_header(header, "DATA", args.date or datetime.datetime.now().strftime("%d.%m.%Y %H:%M:%S"))
    if args.version:
        set_header(header, "VERSIUNE", args.version)
    values = dict(header)
    stamp = (values.get("VERSIUNE", ""), values["DATA"])

    # Data members of the sample, then the generated tables.
    data = []  # (table, bytes, row count)
    date_dir = os.path.join(src, "Date")
    for fname in sorted(os.listdir(date_dir)):
        if fname.endswith(".xml"):
            with open(os.path.join(date_dir, fname), "rb") as f:
                raw = f.read()
            table, count = count_rows(raw)
            stem = fname[:-4]
            if table != stem:
                sys.exit(f"mkarchive: {fname} holds the data of table {table}")
            if stem == "version":
                raw = stamp_version(raw, *stamp)
            data.append((stem, raw, count))

    row_counts = [int(n) for n in args.row_list.split(",")] if args.row_list else [args.rows] * args.tables
    bad = {}
    for item in args.bad_value:
        table, _, row = item.partition(":")
        bad[table] = int(row)
    for t, count in enumerate(row_counts, start=1):
        name = generated_table_name(args.prefix, t)
        objects.append(("Tables", name, generated_ddl(name, db)))
        rows = list(generated_rows(t, count, args.seed))
        if name in bad:
            # A value its numeric column refuses, in a member whose hash and row count are right.
            rows[bad[name] - 1][3] = "not-a-number"
        data.append((name, data_xml(name, [c[0] for c in GENERATED_COLUMNS], rows), count))

    # A split never makes more parts than there are objects.
    parts = split_parts(objects, args.split) if args.split else None
    split = len(parts) if parts else 0
    set_header(header, "MOD", "SPLITXML" if parts else "XML")
    set_header(header, "OBJSPLIT", str(split))
    for item in args.set:
        key, _, value = item.partition("=")
        set_header(header, key, value)
    archive.add(HEADER, header_bytes(header))

    # Object definitions, whole or in parts.
    if parts:
        for i, part in enumerate(parts, start=1):
            archive.add(f"objects_{i}.xml", objects_xml(part))
    else:
        archive.add("objects.xml", objects_xml(objects))
    public_objects = read_objects(os.path.join(src, public_file)) if public_file else []
    if public_file:
        archive.add("public.xml", objects_xml(public_objects))

    # Data hash list and data members.
    entries = [(table, count, hashlib.md5(raw).hexdigest()) for table, raw, count in data]
    archive.add("hash_date.xml", hash_list_xml(entries))
    for table, raw, _ in data:
        archive.add(f"Date/{table}.xml", raw)

    for name in LOADER_MEMBERS[db]:
        with open(os.path.join(src, name), "rb") as f:
            archive.add(name, f.read())

    for name in args.omit:
        if name not in archive.members:
            sys.exit(f"mkarchive: no member {name} to leave out")
        del archive.members[name]
    for item in args.add:
        name, _, text = item.partition("=")
        archive.add(name, text.encode("utf-8"))

    return archive, objects, public_objects, data


def write_zip(archive, path):
    tmp = path + ".part"
    with zipfile.ZipFile(tmp, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        for name, data in archive.members.items():
            info = zipfile.ZipInfo(name, date_time=(2026, 12, 14, 10, 0, 0))
            info.external_attr = 0o644 << 16
            z.writestr(info, data, compress_type=zipfile.ZIP_DEFLATED)
    os.replace(tmp, path)


def write_tree(archive, folder):
    for name, data in archive.members.items():
        target = os.path.normpath(os.path.join(folder, name))
        if not target.startswith(os.path.normpath(folder) + os.sep):
            continue  # members meant to escape the folder exist only inside the zip
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)


# Kinds of objects in the order the PostgreSQL loader creates them.
KIND_ORDER = ["Types", "Sequences", "Functions", "Procedures", "Tables", "Temporary_Tables", "Constraints", "Indexes",
              "Views", "Materialized_Views", "Triggers"]


def column_name(element):
    return re.sub(r"_x([0-9A-F]{4,})_", lambda m: chr(int(m.group(1), 16)), element)


def write_psql_script(objects, public_objects, data, schema, path):
    """The same objects and rows as a plain psql script (CREATE statements and COPY), the baseline the loader is
    measured against."""
    rank = {kind: i for i, kind in enumerate(KIND_ORDER)}
    ordered = sorted([(rank[k], 0, i, "public", d) for i, (k, _, d) in enumerate(public_objects)] +
                     [(rank[k], 1, i, schema, d) for i, (k, _, d) in enumerate(objects)])
    with open(path, "w", encoding="utf-8") as f:
        f.write(f"CREATE SCHEMA IF NOT EXISTS {schema};\nSET check_function_bodies = off;\n")
        for _, _, _, where, ddl in ordered:
            f.write(f"SET search_path = {where}{', public' if where != 'public' else ''};\n{ddl};\n")
        f.write(f"SET search_path = {schema}, public;\n")
        for table, raw, _ in data:
            root = ET.parse(io.BytesIO(raw)).getroot()
            columns = []
            for r in root.findall("r"):
                for c in r:
                    if c.tag not in columns:
                        columns.append(c.tag)
            f.write(f"COPY {table} ({', '.join(column_name(c) for c in columns)}) FROM stdin;\n")
            for r in root.findall("r"):
                values = {c.tag: (c.text or "") for c in r}
                f.write("\t".join(copy_text(values.get(c)) for c in columns) + "\n")
            f.write("\\.\n")


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--out", help="zip file to write")
    p.add_argument("--tree", help="folder to write the members into, as the installer extracts them")
    p.add_argument("--source", default=DEFAULT_SOURCE, help="sample sources (default: installer/archive)")
    p.add_argument("--db", choices=["pg", "ora"], default="pg", help="database kind of the archive")
    p.add_argument("--tables", type=int, default=0, help="generated tables to add")
    p.add_argument("--rows", type=int, default=100, help="rows of each generated table")
    p.add_argument("--row-list", help="generated tables with these row counts, comma-separated (instead of "
                   "--tables and --rows)")
    p.add_argument("--bad-value", action="append", default=[], metavar="TABLE:ROW",
                   help="a generated table whose row (1-based) holds a value its column refuses")
    p.add_argument("--prefix", default="tb_", help="name prefix of the generated tables")
    p.add_argument("--seed", type=int, default=1, help="seed of the generated values")
    p.add_argument("--split", type=int, help="object definitions in this many parts, at least 1 (SPLITXML)")
    p.add_argument("--version", help="header VERSIUNE, written with a decimal comma, e.g. 1,5")
    p.add_argument("--date", help="header DATA as DD.MM.YYYY HH:MM:SS (default: now)")
    p.add_argument("--set", action="append", default=[], metavar="KEY=VALUE",
                   help="set a header line as given (after everything else)")
    p.add_argument("--omit", action="append", default=[], metavar="MEMBER", help="leave a member out")
    p.add_argument("--add", action="append", default=[], metavar="NAME=TEXT", help="add a member with this text")
    p.add_argument("--psql-script", help="also write the same objects and rows as a psql script (CREATE, COPY)")
    p.add_argument("--schema", default="zadazivuz", help="schema of the psql script")
    args = p.parse_args(argv)
    if not args.out and not args.tree:
        p.error("give --out or --tree")
    if args.tables < 0 or args.rows < 0 or (args.split is not None and args.split < 1):
        p.error("counts must not be negative and --split must be at least 1")

    archive, objects, public_objects, data = build(args)
    if args.out:
        write_zip(archive, args.out)
    if args.tree:
        write_tree(archive, args.tree)
    if args.psql_script:
        write_psql_script(objects, public_objects, data, args.schema, args.psql_script)
    return 0


if __name__ == "__main__":
    sys.exit(main())
