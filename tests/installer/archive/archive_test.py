#!/usr/bin/env python3
"""Tests of the structure archive: its sources and generator (`layout`) and, on a real PostgreSQL server, its
loader routines and administration-schema objects driven the way the installer drives them (`pg`).

    archive_test.py layout
    archive_test.py pg        needs PF_TEST_PG_*; without them it skips (exit 77), or fails when CI is set
"""
import decimal
import hashlib
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
SOURCES = os.path.join(ROOT, "installer", "archive")
TOOL = os.path.join(ROOT, "tools", "mkarchive", "mkarchive.py")
SKIP = 77
SCHEMA = "zadazivuz"

_tool = importlib.util.spec_from_file_location("mkarchive", TOOL)
mkarchive = importlib.util.module_from_spec(_tool)
_tool.loader.exec_module(mkarchive)


def column_name(element):
    return re.sub(r"_x([0-9A-F]{4,})_", lambda m: chr(int(m.group(1), 16)), element)


def make_archive(folder, *args):
    """Runs the generator; returns the zip path."""
    out = os.path.join(folder, "PGService.zip")
    subprocess.run([sys.executable, TOOL, "--out", out, "--date", "14.12.2026 10:00:00", *args], check=True)
    return out


def extract(zip_path, folder):
    """The installer's extraction: a fresh KV_VERSTRUCT folder holding every member."""
    target = os.path.join(folder, "KV_VERSTRUCT")
    shutil.rmtree(target, ignore_errors=True)
    with zipfile.ZipFile(zip_path) as z:
        z.extractall(target)
    return target


def read_text(path):
    """Whole text file: a byte-order mark decides, otherwise UTF-8."""
    with open(path, "rb") as f:
        return f.read().decode("utf-8-sig")


def read_header(folder):
    values = {}
    with open(os.path.join(folder, "___Info___.dat"), "rb") as f:
        for line in f.read().decode("utf-8").split("\n"):
            line = line.rstrip("\r")
            for key in ("VERSIUNE", "COMPATIBIL", "TIP", "MOD", "DATA", "SURSA", "OBJSPLIT"):
                if line.startswith(key + ": "):
                    values[key] = line[len(key) + 2:]
    return values


def data_rows(path):
    """(table, rows as dicts by column name) of a data member."""
    root = ET.parse(path).getroot()
    rows = [{column_name(c.tag): (c.text or "") for c in r} for r in root.findall("r")]
    return root.get("table"), rows


def rehash(folder, table):
    """Makes the hash list agree with an edited data member (so later checks are reached)."""
    hash_path = os.path.join(folder, "hash_date.xml")
    with open(os.path.join(folder, "Date", table + ".xml"), "rb") as f:
        digest = hashlib.md5(f.read()).hexdigest()
    text = read_text(hash_path)
    text = re.sub(r'(<table name="%s" linecount="\d+" hash=")[0-9a-f]+"' % re.escape(table), r'\g<1>%s"' % digest, text)
    with open(hash_path, "w", encoding="utf-8") as f:
        f.write(text)


def add_table(folder, name, ddl, columns, rows):
    """Adds a table with its data member and hash list entry to an extracted archive."""
    edit(os.path.join(folder, "objects.xml"), "</objects>",
         f'  <object type="Tables" name="{name}"><ddl>{ddl}</ddl></object>\n</objects>')
    raw = mkarchive.data_xml(name, columns, rows)
    with open(os.path.join(folder, "Date", name + ".xml"), "wb") as f:
        f.write(raw)
    edit(os.path.join(folder, "hash_date.xml"), "</hash_date>",
         f'  <table name="{name}" linecount="{len(rows)}" hash="{hashlib.md5(raw).hexdigest()}"/>\n</hash_date>')


def edit(path, old, new, count=1):
    text = read_text(path)
    assert old in text, (path, old)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, count))


# ----------------------------------------------------------------------------------------------------------------
class LayoutTest(unittest.TestCase):
    """The sources and the generator, without a server."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="kvz-archive-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_routine_files_begin_with_the_words_the_schema_is_inserted_after(self):
        # The installer puts "schema." at a fixed character position and runs each file as one command as is.
        cases = [("fnc_load_tab_from_xml.fnc", "CREATE OR REPLACE FUNCTION ", 28),
                 ("prc_load_struct_pas1.prc", "CREATE OR REPLACE PROCEDURE ", 29),
                 ("prc_load_struct_pas2.prc", "CREATE OR REPLACE PROCEDURE ", 29),
                 ("INCARCARE_STRUCT.PLS", "CREATE OR REPLACE PACKAGE ", 27),
                 ("INCARCARE_STRUCT.PLB", "CREATE OR REPLACE PACKAGE BODY ", 32)]
        for name, words, position in cases:
            with self.subTest(name=name):
                text = read_text(os.path.join(SOURCES, name))
                self.assertTrue(text.startswith(words))
                self.assertEqual(len(words) + 1, position)
                routine = os.path.splitext(name)[0]
                self.assertTrue(text[len(words):].upper().startswith(routine.upper()))
                self.assertNotIn("<OWNER>", text.upper())
                self.assertNotIn("AUTONOMOUS_TRANSACTION", text.upper())

    def test_element_names_of_columns(self):
        cases = [("id", "id"), ("data_doc", "data_doc"), ("x.y-z", "x.y-z"), ("cod$x", "cod_x0024_x"),
                 ("1st", "_x0031_st"), (".a", "_x002E_a"), ("a b", "a_x0020_b"), ("_x0041_", "_x005F_x0041_"),
                 ("şir", "_x015F_ir"), ("a#", "a_x0023_")]
        for column, element in cases:
            with self.subTest(column=column):
                self.assertEqual(element, mkarchive.element_name(column))
                self.assertEqual(column, column_name(element))

    def test_values_as_element_content(self):
        cases = [("a&b<c>", "a&amp;b&lt;c&gt;"), ("x\r\ny", "x&#13;\ny"), ("tab\t", "tab\t"), ("ș ț", "ș ț")]
        for value, text in cases:
            with self.subTest(value=value):
                self.assertEqual(text, mkarchive.value_text(value))
        for bad in ["\x00", "a\x1fb", "\x0b"]:
            with self.subTest(bad=bad), self.assertRaises(ValueError):
                mkarchive.value_text(bad)

    def test_sample_hash_list_matches_its_data_members(self):
        tree = os.path.join(self.tmp, "t")
        subprocess.run([sys.executable, TOOL, "--tree", tree, "--date", "14.12.2026 10:00:00"], check=True)
        self.assertEqual(read_text(os.path.join(SOURCES, "hash_date.xml")), read_text(os.path.join(tree, "hash_date.xml")))

    def test_header_has_every_key_on_crlf_lines(self):
        zip_path = make_archive(self.tmp, "--version", "2,5")
        with zipfile.ZipFile(zip_path) as z:
            raw = z.read("___Info___.dat")
        self.assertEqual(b"VERSIUNE: 2,5\r\nCOMPATIBIL: 1,0\r\nTIP: SERVICE\r\nMOD: XML\r\n"
                         b"DATA: 14.12.2026 10:00:00\r\nSURSA: ZADAZIVUZ\r\nOBJSPLIT: 0\r\n", raw)

    def test_members_by_mode(self):
        cases = [([], ["objects.xml"], "XML", "0"),
                 (["--split", "3"], ["objects_1.xml", "objects_2.xml", "objects_3.xml"], "SPLITXML", "3"),
                 (["--split", "2", "--tables", "5"], ["objects_1.xml", "objects_2.xml"], "SPLITXML", "2")]
        for args, objects, mode, split in cases:
            with self.subTest(args=args):
                zip_path = make_archive(self.tmp, *args)
                with zipfile.ZipFile(zip_path) as z:
                    names = z.namelist()
                    header = z.read("___Info___.dat").decode()
                self.assertEqual(sorted(n for n in names if n.startswith("objects")), objects)
                for member in ["___Info___.dat", "public.xml", "hash_date.xml", "Date/passcfg.xml", "Date/version.xml",
                               "fnc_load_tab_from_xml.fnc", "prc_load_struct_pas1.prc", "prc_load_struct_pas2.prc"]:
                    self.assertIn(member, names)
                self.assertIn(f"MOD: {mode}\r\n", header)
                self.assertIn(f"OBJSPLIT: {split}\r\n", header)

    def test_oracle_archive_carries_the_package_and_oracle_definitions(self):
        zip_path = make_archive(self.tmp, "--db", "ora", "--tables", "2", "--rows", "3")
        with zipfile.ZipFile(zip_path) as z:
            names = set(z.namelist())
            objects = ET.fromstring(z.read("objects.xml"))
        self.assertEqual({"___Info___.dat", "objects.xml", "hash_date.xml", "Date/passcfg.xml", "Date/version.xml",
                          "Date/tb_0001.xml", "Date/tb_0002.xml", "INCARCARE_STRUCT.PLS", "INCARCARE_STRUCT.PLB"}, names)
        ddl = {o.get("name"): o.findtext("ddl") for o in objects}
        self.assertIn("SET_KVZ_USERS_ADMIN_PASS", ddl)
        self.assertIn("NUMBER(19) NOT NULL PRIMARY KEY", ddl["tb_0001"])
        for name, text in ddl.items():
            with self.subTest(object=name):
                self.assertNotIn("<OWNER>", text.upper())
                self.assertFalse(text.rstrip().endswith("/"))

    def test_package_names_the_members_the_installer_calls(self):
        head = read_text(os.path.join(SOURCES, "INCARCARE_STRUCT.PLS"))
        body = read_text(os.path.join(SOURCES, "INCARCARE_STRUCT.PLB"))
        for member in ["PROCEDURE INCEPE_INCARCARE", "PROCEDURE INCARCA_XML(P_NUME IN VARCHAR2, P_XML IN CLOB)",
                       "PROCEDURE STERGE_TABELE", "PROCEDURE CREARE_TABELE", "PROCEDURE GOLESTE_TABELE",
                       "PROCEDURE TERMINA_INCARCARE", "FUNCTION DATE_INCARCATE_OK RETURN INTEGER",
                       "PROCEDURE INSTAL_ZADAZIVUZ"]:
            with self.subTest(member=member):
                self.assertIn(member + ";", head)
                self.assertIn(member + " IS", body)
        self.assertTrue(head.rstrip().endswith("END INCARCARE_STRUCT;"))
        self.assertTrue(body.rstrip().endswith("END INCARCARE_STRUCT;"))

    def test_split_parts_keep_every_object_once_in_order(self):
        whole = extract(make_archive(self.tmp, "--tables", "7"), os.path.join(self.tmp, "w"))
        split = extract(make_archive(self.tmp, "--tables", "7", "--split", "4"), os.path.join(self.tmp, "s"))
        names = lambda p: [o.get("name") for o in ET.parse(p).getroot().findall("object")]
        joined = sum((names(os.path.join(split, f"objects_{i}.xml")) for i in range(1, 5)), [])
        self.assertEqual(names(os.path.join(whole, "objects.xml")), joined)

    def test_generated_data_round_trips_through_the_hash_list(self):
        folder = extract(make_archive(self.tmp, "--tables", "3", "--rows", "250"), self.tmp)
        listed = {t.get("name"): t for t in ET.parse(os.path.join(folder, "hash_date.xml")).getroot()}
        self.assertEqual({"passcfg", "version", "tb_0001", "tb_0002", "tb_0003"}, set(listed))
        for name, entry in listed.items():
            path = os.path.join(folder, "Date", name + ".xml")
            table, rows = data_rows(path)
            self.assertEqual(name, table)
            self.assertEqual(int(entry.get("linecount")), len(rows))
            with open(path, "rb") as f:
                self.assertEqual(entry.get("hash"), hashlib.md5(f.read()).hexdigest())

    def test_same_seed_same_archive_other_seed_other_data(self):
        a = make_archive(os.path.join(self.tmp), "--tables", "2", "--rows", "50")
        os.rename(a, a + ".1")
        b = make_archive(os.path.join(self.tmp), "--tables", "2", "--rows", "50")
        with zipfile.ZipFile(a + ".1") as za, zipfile.ZipFile(b) as zb:
            self.assertEqual(za.read("Date/tb_0002.xml"), zb.read("Date/tb_0002.xml"))
        c = make_archive(os.path.join(self.tmp), "--tables", "2", "--rows", "50", "--seed", "9")
        with zipfile.ZipFile(a + ".1") as za, zipfile.ZipFile(c) as zc:
            self.assertNotEqual(za.read("Date/tb_0002.xml"), zc.read("Date/tb_0002.xml"))

    def test_bad_archive_options(self):
        zip_path = make_archive(self.tmp, "--set", "VERSIUNE=1.0", "--set", "MOD=XML ", "--omit", "objects.xml",
                                "--add", "../escape.txt=x")
        with zipfile.ZipFile(zip_path) as z:
            names = z.namelist()
            header = z.read("___Info___.dat")
        self.assertNotIn("objects.xml", names)
        self.assertIn("../escape.txt", names)
        self.assertIn(b"VERSIUNE: 1.0\r\n", header)
        self.assertIn(b"MOD: XML \r\n", header)


# ----------------------------------------------------------------------------------------------------------------
def server_settings():
    host = os.environ.get("PF_TEST_PG_HOST", "")
    if not host:
        return None
    return dict(host=host, port=os.environ.get("PF_TEST_PG_PORT", "5432"),
                user=os.environ.get("PF_TEST_PG_USER", "postgres"),
                password=os.environ.get("PF_TEST_PG_PASSWORD", ""),
                dbname=os.environ.get("PF_TEST_PG_DATABASE", "postgres"))


class InstallerRoad:
    """What the installer sends for a PostgreSQL install once the archive is extracted: each command on its own
    (autocommit), routine files with the schema put in at a fixed position, the loader function called with five
    arguments."""

    QUALIFY_AT = {"Functions": 28, "Procedures": 29}

    def __init__(self, conn, folder, schema=SCHEMA):
        self.conn, self.folder, self.s = conn, folder, schema
        self.calls = []

    def execute(self, sql, params=None):
        with self.conn.cursor() as cur:
            cur.execute(sql, params)

    def query(self, sql):
        with self.conn.cursor() as cur:
            cur.execute(sql)
            return cur.fetchall()

    def create_target_schema(self):
        self.execute("CREATE SCHEMA " + self.s + " AUTHORIZATION kalvadmin")

    def drop_routine(self, name, function):
        word, letter = ("FUNCTION", "f") if function else ("PROCEDURE", "p")
        sql = ("SELECT format('DROP %s %I.%I(%s);', '" + word + "', n.nspname, p.proname, "
               "pg_catalog.pg_get_function_identity_arguments(p.oid)) AS drop_sql "
               "FROM   pg_catalog.pg_proc p INNER JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
               "WHERE  n.nspname = '" + self.s + "' AND  p.proname = '" + name + "' AND  p.prokind = '" + letter + "'")
        for (drop,) in self.query(sql):
            self.execute(drop)

    def run_routine_file(self, name, kind):
        path = os.path.join(self.folder, name)
        if os.path.exists(path):
            text = read_text(path)
            at = self.QUALIFY_AT[kind] - 1
            self.execute(text[:at] + self.s + "." + text[at:])

    def load_xml(self, name, content, part):
        path = os.path.join(self.folder, *name.split("\\"))
        if not os.path.exists(path):
            return
        self.calls.append((content, part))
        self.execute("SELECT * FROM " + self.s + ".fnc_load_tab_from_xml(%s, %s, %s, %s, %s)",
                     (self.s, content, read_text(path), decimal.Decimal(0), decimal.Decimal(part)))

    def load_postgres(self, install=True):
        header = read_header(self.folder)
        split = int(header.get("OBJSPLIT", "0") or "0")
        self.drop_routine("fnc_load_tab_from_xml", True)
        self.run_routine_file("fnc_load_tab_from_xml.fnc", "Functions")
        self.run_routine_file("prc_load_struct_pas1.prc", "Procedures")
        self.run_routine_file("prc_load_struct_pas2.prc", "Procedures")
        self.execute("CALL " + self.s + ".prc_load_struct_pas1 ('" + self.s + "');")
        if header.get("MOD") != "SPLITXML":
            self.load_xml("objects.xml", "objects_ddl", 1)
        else:
            for i in range(1, split + 1):
                self.load_xml(f"objects_{i}.xml", "objects_ddl", i)
        self.load_xml("public.xml", "public_ddl", 1)
        self.execute("CALL " + self.s + ".prc_load_struct_pas2 ('" + self.s + "');")
        self.load_xml("hash_date.xml", "date_hash", 1)
        for (name,) in self.query("SELECT obj_name FROM " + self.s + ".DATE_HASH WHERE obj_linecount > 0"):
            self.load_xml("Date\\" + name + ".xml", name, 1)
        if header.get("MOD") == "XML" and install:
            self.execute("CALL zadazivuz.prc_instal();")


class PgTest(unittest.TestCase):
    counter = 0

    @classmethod
    def setUpClass(cls):
        import psycopg2
        cls.pg = psycopg2
        cls.settings = server_settings()
        admin = cls.connect(cls.settings["dbname"])
        with admin.cursor() as cur:
            # The server precondition of an install: the role that owns the product's schemas.
            cur.execute("DO $$ BEGIN CREATE ROLE kalvadmin NOLOGIN; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$")
        admin.close()

    @classmethod
    def connect(cls, dbname):
        conn = cls.pg.connect(**dict(cls.settings, dbname=dbname))
        conn.autocommit = True
        return conn

    def setUp(self):
        PgTest.counter += 1
        self.tmp = tempfile.mkdtemp(prefix="kvz-archive-")
        self.db = f"kvz_archive_{os.getpid()}_{PgTest.counter}"
        admin = self.connect(self.settings["dbname"])
        with admin.cursor() as cur:
            cur.execute(f"CREATE DATABASE {self.db} TEMPLATE template0 ENCODING 'UTF8'")
        admin.close()
        self.conn = self.connect(self.db)
        with self.conn.cursor() as cur:
            # The installer's session: Romanian messages when the server has them, German date style.
            cur.execute("DO $$ BEGIN SET LC_MESSAGES = 'ro_RO.UTF-8'; EXCEPTION WHEN OTHERS THEN NULL; END $$")
            cur.execute("SET datestyle TO GERMAN")

    def tearDown(self):
        self.conn.close()
        admin = self.connect(self.settings["dbname"])
        with admin.cursor() as cur:
            cur.execute(f"DROP DATABASE IF EXISTS {self.db} WITH (FORCE)")
        admin.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # helpers
    def road(self, *args, prepare=None):
        folder = extract(make_archive(self.tmp, *args), self.tmp)
        if prepare:
            prepare(folder)
        road = InstallerRoad(self.conn, folder)
        road.create_target_schema()
        return road

    def scalar(self, sql, params=None):
        with self.conn.cursor() as cur:
            cur.execute(sql, params)
            return cur.fetchone()[0]

    def rows(self, sql, params=None):
        with self.conn.cursor() as cur:
            cur.execute(sql, params)
            return cur.fetchall()

    def assert_tables_hold_their_data(self, folder):
        """Every listed table holds exactly the rows of its data member, value for value."""
        listed = ET.parse(os.path.join(folder, "hash_date.xml")).getroot()
        self.assertGreater(len(listed), 0)
        with self.conn.cursor() as cur:
            cur.execute("SET datestyle TO ISO")
        try:
            for entry in listed:
                name = entry.get("name")
                table, expected = data_rows(os.path.join(folder, "Date", name + ".xml"))
                columns = [c for c, in self.rows(
                    "SELECT attname FROM pg_attribute WHERE attrelid = %s::regclass AND attnum > 0 "
                    "AND NOT attisdropped ORDER BY attnum", (f"{SCHEMA}.{name}",))]
                stored = self.rows("SELECT " + ", ".join(f't."{c}"::text' for c in columns) +
                                   f' FROM {SCHEMA}.{name} AS t ORDER BY t."{columns[0]}"')
                want = sorted(([r.get(c) for c in columns] for r in expected),
                              key=lambda r: (decimal.Decimal(r[0]) if re.fullmatch(r"-?\d+(\.\d+)?", r[0] or "")
                                             else r[0]))
                self.assertEqual(int(entry.get("linecount")), len(stored), name)
                self.assertEqual([list(r) for r in stored], want, name)
        finally:
            with self.conn.cursor() as cur:
                cur.execute("SET datestyle TO GERMAN")

    # the install road
    def test_xml_install_loads_every_object_and_row_and_registers_the_schema(self):
        road = self.road("--tables", "4", "--rows", "300")
        road.load_postgres()

        self.assertEqual([("objects_ddl", 1), ("public_ddl", 1), ("date_hash", 1)] +
                         [(t, 1) for t in ["passcfg", "version", "tb_0001", "tb_0002", "tb_0003", "tb_0004"]],
                         road.calls)
        self.assert_tables_hold_their_data(road.folder)
        self.assertEqual("kalvadmin", self.scalar(
            "SELECT nspowner::regrole::text FROM pg_namespace WHERE nspname = %s", (SCHEMA,)))
        struct = self.rows("SELECT codstruct, tip, versiune::text, skema, stare, implicit, "
                           "to_char(exp_time, 'DD.MM.YYYY HH24:MI:SS'), imp_time IS NOT NULL FROM zadazivuz.struct")
        self.assertEqual([(0, 0, "1.00", "zadazivuz", 0, 1, "14.12.2026 10:00:00", True)], struct)
        self.assertEqual([(0,)], self.rows("SELECT codstruct FROM zadazivuz.v_struct_libere"))
        self.assertEqual(decimal.Decimal("1.00"), self.scalar("SELECT public.kvz_schema_version('zadazivuz')"))
        self.assertIsNone(self.scalar("SELECT to_regclass('zadazivuz.load_objects')"))
        self.assertEqual(0, self.scalar("SELECT count(*) FROM zadazivuz.date_hash WHERE obj_loaded <> obj_linecount"))
        # The password policy query of the password dialog reads the shipped policy.
        policy = self.rows(
            "SELECT \n Greatest(Max(Coalesce(CASE WHEN CODCFG = 1 THEN VALCFG ELSE 0 END, 0)),2) MinUpperCase, \n"
            " Greatest(Max(Coalesce(CASE WHEN CODCFG = 5 THEN VALCFG ELSE 0 END, 0)),8) MinLength, \n"
            " Max(Coalesce(CASE WHEN CODCFG = 6 THEN VALCFG ELSE 0 END, 0))             TryBypass \n"
            "FROM ZADAZIVUZ.PASSCFG")
        self.assertEqual([(2, 8, 3)], policy)
        # The schema version query of the support routines.
        self.assertEqual([(decimal.Decimal("1.00"),)], self.rows("SELECT VERSION FROM ZADAZIVUZ.VERSION"))

    def test_install_registers_the_archive_version_and_export_time(self):
        self.road("--version", "2,5", "--date", "01.02.2027 03:04:05").load_postgres()
        self.assertEqual([("2.50", "01.02.2027 03:04:05")], self.rows(
            "SELECT versiune::text, to_char(exp_time, 'DD.MM.YYYY HH24:MI:SS') FROM zadazivuz.struct"))

    def test_romanian_text_and_xml_special_characters_arrive_unchanged(self):
        road = self.road("--tables", "3", "--rows", "400")
        road.load_postgres()
        self.assertEqual("Încercări după care o parolă slabă este acceptată",
                         self.scalar("SELECT obs FROM zadazivuz.passcfg WHERE codcfg = 6"))
        odd = self.rows("SELECT DISTINCT den FROM (SELECT den FROM zadazivuz.tb_0001 UNION ALL "
                        "SELECT den FROM zadazivuz.tb_0002 UNION ALL SELECT den FROM zadazivuz.tb_0003) d "
                        "WHERE den !~ '^[^ ]+ [0-9]+$' ORDER BY 1")
        self.assertEqual(['  spații  ', '<fără denumire>', 'Notă \'internă\'', 'Preț "special" 5%', 'Șantier & depozit'],
                         [d for d, in odd])
        self.assert_tables_hold_their_data(road.folder)

    def test_password_procedure_keeps_the_last_password_per_user(self):
        self.road().load_postgres()
        self.execute_call("CALL  ZADAZIVUZ.SET_KVZ_USERS_ADMIN_PASS('KVZAPPUSER','o~:first')")
        self.execute_call("CALL  ZADAZIVUZ.SET_KVZ_USERS_ADMIN_PASS('KVZAPPUSER','o~:second')")
        self.assertEqual([("KVZAPPUSER", "o~:second")],
                         self.rows("SELECT username, parola FROM zadazivuz.kvz_users_admin"))
        for bad in ["CALL  ZADAZIVUZ.SET_KVZ_USERS_ADMIN_PASS('','x')",
                    "CALL  ZADAZIVUZ.SET_KVZ_USERS_ADMIN_PASS('KVZAPPUSER','')"]:
            with self.subTest(call=bad), self.assertRaises(self.pg.Error):
                self.execute_call(bad)

    def execute_call(self, sql):
        with self.conn.cursor() as cur:
            cur.execute(sql)

    def test_splitxml_loads_the_parts_in_order_and_skips_the_install_call(self):
        road = self.road("--tables", "5", "--rows", "40", "--split", "3")
        road.load_postgres()
        self.assertEqual([("objects_ddl", 1), ("objects_ddl", 2), ("objects_ddl", 3), ("public_ddl", 1)],
                         road.calls[:4])
        self.assert_tables_hold_their_data(road.folder)
        self.assertEqual(0, self.scalar("SELECT count(*) FROM zadazivuz.struct"))

    def test_a_part_handed_over_twice_is_staged_once(self):
        road = self.road("--tables", "2", "--rows", "10")
        road.drop_routine("fnc_load_tab_from_xml", True)
        road.run_routine_file("fnc_load_tab_from_xml.fnc", "Functions")
        road.run_routine_file("prc_load_struct_pas1.prc", "Procedures")
        road.run_routine_file("prc_load_struct_pas2.prc", "Procedures")
        road.execute("CALL zadazivuz.prc_load_struct_pas1 ('zadazivuz');")
        road.load_xml("objects.xml", "objects_ddl", 1)
        road.load_xml("objects.xml", "objects_ddl", 1)
        staged = self.scalar("SELECT count(*) FROM zadazivuz.load_objects")
        self.assertEqual(len(ET.parse(os.path.join(road.folder, "objects.xml")).getroot()), staged)

    def test_loader_function_takes_its_arguments_typed_or_untyped(self):
        road = self.road("--tables", "1", "--rows", "20")
        road.load_postgres()
        data = read_text(os.path.join(road.folder, "Date", "tb_0001.xml"))
        forms = ["%s, %s, %s, %s, %s",
                 "%s::text, %s::text, %s::text, %s::numeric, %s::numeric",
                 "%s::varchar, %s::varchar, %s::text, %s::integer, %s::bigint"]
        for form in forms:
            with self.subTest(form=form):
                loaded = self.scalar("SELECT * FROM zadazivuz.fnc_load_tab_from_xml(" + form + ")",
                                     ("zadazivuz", "tb_0001", data, 0, 1))
                self.assertEqual(20, loaded)
                self.assertEqual(20, self.scalar("SELECT count(*) FROM zadazivuz.tb_0001"))

    def test_reloading_the_routines_drops_every_overload_of_the_loader_function(self):
        road = self.road()
        road.load_postgres()
        self.execute_call("CREATE FUNCTION zadazivuz.fnc_load_tab_from_xml(p text) RETURNS int LANGUAGE sql AS 'SELECT 1'")
        road.drop_routine("fnc_load_tab_from_xml", True)
        road.run_routine_file("fnc_load_tab_from_xml.fnc", "Functions")
        self.assertEqual(["p_schema text, p_content text, p_xml text, p_reserved numeric, p_part numeric"],
                         [a for a, in self.rows(
                             "SELECT pg_get_function_identity_arguments(oid) FROM pg_proc "
                             "WHERE proname = 'fnc_load_tab_from_xml' AND pronamespace = 'zadazivuz'::regnamespace")])

    def test_serial_keys_continue_after_the_loaded_rows(self):
        road = self.road("--tables", "2", "--rows", "30", prepare=lambda f: (
            edit(os.path.join(f, "objects.xml"), "id bigint NOT NULL PRIMARY KEY",
                 "id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY"),
            edit(os.path.join(f, "objects.xml"), "id bigint NOT NULL PRIMARY KEY", "id bigserial PRIMARY KEY")))
        road.load_postgres()
        for table in ["tb_0001", "tb_0002"]:
            with self.subTest(table):
                self.execute_call(f"INSERT INTO zadazivuz.{table} (cod, den) VALUES ('C', 'nou')")
                self.assertEqual(31, self.scalar(f"SELECT id FROM zadazivuz.{table} WHERE den = 'nou'"))

    # archives the loader must refuse, with nothing of the bad member stored
    def failing_road(self, prepare, *args, match):
        road = self.road(*args, prepare=prepare)
        with self.assertRaises(self.pg.Error) as caught:
            road.load_postgres()
        self.assertRegex(str(caught.exception), match)
        return road

    def test_refused_members(self):
        data = lambda f, t="tb_0001": os.path.join(f, "Date", t + ".xml")
        cases = [
            ("a data member changed after export",
             lambda f: edit(data(f), "<id>2</id>", "<id>99</id>"), "does not match its hash"),
            ("a value for a column the table lacks",
             lambda f: (edit(data(f), "<id>2</id>", "<id>2</id><extra>x</extra>"),
                        rehash(f, "tb_0001")), "name no column"),
            ("fewer rows than the hash list says",
             lambda f: (edit(data(f), "<r><id>3</id>", "<x><id>3</id>"),
                        edit(data(f), "</r>\n<r><id>4</id>", "</x>\n<r><id>4</id>"), rehash(f, "tb_0001")),
             "holds 4 row"),
            ("the data of another table under this name",
             lambda f: (shutil.copy(data(f, "tb_0002"), data(f)), rehash(f, "tb_0001")), "belongs to table"),
            ("a value the column type cannot take",
             lambda f: (edit(data(f), "<dt>", "<dt>31.31.", 1), rehash(f, "tb_0001")), "date|dat"),
            ("an object kind the loader does not know",
             lambda f: edit(os.path.join(f, "objects.xml"), 'type="Views"', 'type="Synonyms"'), "load_objects_known_type"),
            ("a definition the server rejects",
             lambda f: edit(os.path.join(f, "objects.xml"), "CREATE INDEX struct_skema_ix ON struct (skema)",
                            "CREATE INDEX struct_skema_ix ON struct (no_such_column)"), "struct_skema_ix"),
        ]
        for what, prepare, match in cases:
            with self.subTest(what):
                self.tearDown()
                self.setUp()
                self.failing_road(prepare, "--tables", "2", "--rows", "5", match=match)
                if self.scalar("SELECT to_regclass('zadazivuz.tb_0001')"):
                    self.assertEqual(0, self.scalar("SELECT count(*) FROM zadazivuz.tb_0001"))
                if self.scalar("SELECT to_regclass('zadazivuz.struct')"):
                    self.assertEqual(0, self.scalar("SELECT count(*) FROM zadazivuz.struct"))

    def test_install_refused_when_a_data_member_is_missing(self):
        road = self.road("--tables", "3", "--rows", "5", "--omit", "Date/tb_0002.xml")
        with self.assertRaises(self.pg.Error) as caught:
            road.load_postgres()
        self.assertIn("tb_0002 (0 of 5 rows)", str(caught.exception))
        self.assertEqual(0, self.scalar("SELECT count(*) FROM zadazivuz.struct"))

    def test_columns_whose_names_xml_cannot_hold(self):
        columns = ["cod$x", "1st", "a b", "_x0041_", "şir", "Mixed"]
        rows = [["1", "a", "b", "c", "ă", "M"], [None, "d", None, "e", None, "N"]]
        road = self.road(prepare=lambda f: add_table(
            f, "ciudat", 'CREATE TABLE ciudat (' + ", ".join(f'"{c}" text' for c in columns) + ')', columns, rows))
        road.load_postgres()
        got = self.rows('SELECT ' + ", ".join(f'"{c}"' for c in columns) + ' FROM zadazivuz.ciudat ORDER BY "1st"')
        self.assertEqual([tuple(r) for r in rows], got)

    def test_psql_script_creates_the_same_objects_and_rows(self):
        script = os.path.join(self.tmp, "baseline.sql")
        zip_path = make_archive(self.tmp, "--tables", "3", "--rows", "120", "--psql-script", script)
        folder = extract(zip_path, self.tmp)
        env = dict(os.environ, PGPASSWORD=self.settings["password"])
        subprocess.run(["psql", "-q", "-X", "-v", "ON_ERROR_STOP=1", "-h", self.settings["host"],
                        "-p", self.settings["port"], "-U", self.settings["user"], "-d", self.db, "-f", script],
                       check=True, env=env, stdout=subprocess.DEVNULL)
        self.assert_tables_hold_their_data(folder)
        self.assertEqual(decimal.Decimal("1.00"), self.scalar("SELECT public.kvz_schema_version('zadazivuz')"))

    def test_install_refused_when_rows_break_a_foreign_key(self):
        def add_foreign_key(folder):
            edit(os.path.join(folder, "objects.xml"), "</objects>",
                 '  <object type="Constraints" name="tb_0002_cod_uk"><ddl>ALTER TABLE tb_0002 ADD CONSTRAINT '
                 'tb_0002_cod_uk UNIQUE (cod)</ddl></object>\n'
                 '  <object type="Constraints" name="tb_0001_cod_fk"><ddl>ALTER TABLE tb_0001 ADD CONSTRAINT '
                 'tb_0001_cod_fk FOREIGN KEY (cod) REFERENCES tb_0002 (cod)</ddl></object>\n</objects>')
        road = self.road("--tables", "2", "--rows", "5", prepare=add_foreign_key)
        with self.assertRaises(self.pg.Error) as caught:
            road.load_postgres()
        self.assertIn("tb_0001_cod_fk on tb_0001 (5 rows)", str(caught.exception))
        self.assertEqual(0, self.scalar("SELECT count(*) FROM zadazivuz.struct"))

    def test_line_ends_tabs_and_blanks_of_values_are_kept(self):
        values = ["a\r\nb", "x\ry", "tab\there", "\n", " ", "", "end\n"]
        rows = [[str(i), v] for i, v in enumerate(values)]
        road = self.road(prepare=lambda f: add_table(
            f, "texte", "CREATE TABLE texte (id integer PRIMARY KEY, t text)", ["id", "t"], rows))
        road.load_postgres()
        self.assertEqual([(i, v) for i, v in enumerate(values)], self.rows("SELECT id, t FROM zadazivuz.texte ORDER BY id"))

    def test_tables_may_arrive_before_the_tables_they_reference(self):
        def add_foreign_key(folder):
            edit(os.path.join(folder, "objects.xml"), "</objects>",
                 '  <object type="Constraints" name="tb_0001_fk"><ddl>ALTER TABLE tb_0001 ADD CONSTRAINT tb_0001_fk '
                 'FOREIGN KEY (id) REFERENCES tb_0002 (id)</ddl></object>\n</objects>')
        road = self.road("--tables", "2", "--rows", "20", prepare=add_foreign_key)
        road.load_postgres()
        self.assertEqual(20, self.scalar("SELECT count(*) FROM zadazivuz.tb_0001"))


def main():
    which = sys.argv[1] if len(sys.argv) > 1 else ""
    if which == "layout":
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(LayoutTest)
    elif which == "pg":
        if server_settings() is None:
            ci = os.environ.get("CI", "")
            if ci and ci not in ("0", "false"):
                print("PostgreSQL test server not set up (PF_TEST_PG_HOST is empty)", file=sys.stderr)
                return 1
            print("no PostgreSQL test server (run scripts/test)")
            return SKIP
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(PgTest)
        if len(sys.argv) > 2:
            suite = unittest.TestSuite(t for t in suite if any(k in t.id() for k in sys.argv[2:]))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
