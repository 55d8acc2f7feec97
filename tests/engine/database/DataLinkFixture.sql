-- The databases of the data-link tests, built on SQLite and on PostgreSQL from this one file.
-- One statement per paragraph; "-- @both", "-- @sqlite" and "-- @postgres" start the statements
-- of those back ends. The table names and values are what a careless quoting or a second statement
-- would turn into SQL: each test checks afterwards that patients still holds every row.

-- @both
CREATE TABLE patients (mrn TEXT PRIMARY KEY, name TEXT, note TEXT, city TEXT)

-- Inserted out of key order: a table opened without its key order starts at M2.
INSERT INTO patients VALUES ('M2', 'Zoë Ærøskøbing', NULL, 'Genève')

INSERT INTO patients VALUES ('M1', 'Ann O''Neil', 'it''s; DROP TABLE patients; --', NULL)

INSERT INTO patients VALUES ('M3', 'Bo', 'plain', 'Oslo')

CREATE TABLE "x""; DROP TABLE patients; --" ("v""" TEXT, w TEXT)

INSERT INTO "x""; DROP TABLE patients; --" VALUES ('x1', 'it''s; DROP TABLE patients; --')

CREATE TABLE """q""" (c TEXT)

INSERT INTO """q""" VALUES ('q1')

CREATE TABLE "a.b" (c TEXT)

INSERT INTO "a.b" VALUES ('ab1')

-- Names the "DataTree" outline cannot hold: the data sources leave them out of their lists.
CREATE TABLE " padded" ("line
break" TEXT, c TEXT)

INSERT INTO " padded" VALUES ('lb1', 'c1')

-- @sqlite
CREATE TABLE "[a] ; DELETE FROM patients" (c TEXT)

INSERT INTO "[a] ; DELETE FROM patients" VALUES ('a1')

-- @postgres
CREATE SCHEMA lnk

CREATE FUNCTION lnk.patient_names() RETURNS TABLE(name TEXT) LANGUAGE sql AS $$ SELECT name FROM public.patients ORDER BY mrn $$

CREATE FUNCTION wipe_patients() RETURNS SETOF patients LANGUAGE sql AS $$ DELETE FROM patients RETURNING * $$
