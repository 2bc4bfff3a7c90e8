CREATE OR REPLACE PACKAGE INCARCARE_STRUCT AS
  -- Loader of a structure archive, created in the target schema and driven by the installer:
  --   INCEPE_INCARCARE; INCARCA_XML('OBJECTS_DDL', ...); INCARCA_XML('DATE_HASH', ...);
  --   STERGE_TABELE; CREARE_TABELE; GOLESTE_TABELE; INCARCA_XML(<table>, ...) for every table to load;
  --   TERMINA_INCARCARE; DATE_INCARCATE_OK; INSTAL_ZADAZIVUZ (install of an XML archive only).
  -- Work tables of the schema: LOAD_OBJECTS (staged definitions), LOAD_DISABLED (constraints and triggers
  -- switched off while data goes in), DATE_HASH (NAME, HASHVAL, LINECOUNT, LOADED) and DATE_OLDH (NAME, HASHVAL).

  -- Creates the work tables when missing, keeps the previous hash list in DATE_OLDH, empties the staging.
  PROCEDURE INCEPE_INCARCARE;

  -- P_NUME 'OBJECTS_DDL': stages the object definitions; 'DATE_HASH': takes the data hash list; any other name:
  -- the rows of that table (the table must be in DATE_HASH). P_XML is the whole member.
  PROCEDURE INCARCA_XML(P_NUME IN VARCHAR2, P_XML IN CLOB);

  -- Drops the tables the staged definitions create, where they exist.
  PROCEDURE STERGE_TABELE;

  -- Creates the staged objects, kind by kind.
  PROCEDURE CREARE_TABELE;

  -- Switches off foreign keys and triggers of the schema and empties the tables of the hash list.
  PROCEDURE GOLESTE_TABELE;

  -- Switches the foreign keys and triggers back on and recompiles the invalid objects of the schema.
  PROCEDURE TERMINA_INCARCARE;

  -- 1 when every table of the hash list holds the rows the list announces, else 0.
  FUNCTION DATE_INCARCATE_OK RETURN INTEGER;

  -- Closes an install: registers the schema in STRUCT as the service structure (code 0).
  PROCEDURE INSTAL_ZADAZIVUZ;
END INCARCARE_STRUCT;
