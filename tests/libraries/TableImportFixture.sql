-- The code-table databases of the table import tests, built on SQLite and on PostgreSQL from this
-- one file. One statement per paragraph; "-- @both", "-- @sqlite" and "-- @postgres" start the
-- statements of those back ends. n keeps the rows in the order they are listed here: the import
-- groups tables by runs of rows, so the order is what the tests check.

-- @both
CREATE TABLE codes (n INTEGER PRIMARY KEY, tid TEXT, tname TEXT, ttype TEXT, note TEXT, oid TEXT, chap TEXT, html TEXT, code TEXT, descr TEXT, dispname TEXT, usage TEXT, created TEXT, source TEXT, enteredby TEXT, instr TEXT, sortorder TEXT)

-- Table 1: two rows that add no code (a null code, a null description) must not end it.
INSERT INTO codes VALUES (1, '1', 'A', 'user', 'say "hi", then go', '2.16.1', 'Ch 2', 'a.htm', 'c1', 'one', 'One', 'R', '2024-03-05', '3', 'Ann', 'ask, then "file"', '7')

INSERT INTO codes VALUES (2, '1', 'A', 'user', NULL, NULL, NULL, NULL, NULL, 'no code', NULL, NULL, NULL, NULL, NULL, NULL, NULL)

INSERT INTO codes VALUES (3, '1', 'A', 'user', NULL, NULL, NULL, NULL, 'c3', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)

INSERT INTO codes VALUES (4, '1', 'A', 'user', NULL, NULL, NULL, NULL, 'c4', 'four', NULL, 'ns', '2024-03-06T10:30:00', 'sdo', NULL, NULL, NULL)

INSERT INTO codes VALUES (5, '2', 'B', 'External Code System', NULL, NULL, NULL, NULL, 'c5', 'five', NULL, 'Withdrawn', NULL, 'Vendor', NULL, NULL, NULL)

INSERT INTO codes VALUES (6, 'A12', 'C', 'imported', NULL, NULL, NULL, NULL, 'c6', 'six', NULL, '2', NULL, 'REDEFINED', NULL, NULL, NULL)

INSERT INTO codes VALUES (7, '12345', 'D', 'Other', NULL, NULL, NULL, NULL, 'c7', 'seven', NULL, 'maybe', NULL, NULL, NULL, NULL, NULL)

-- Rows without a table id: each run is a table of its own.
INSERT INTO codes VALUES (8, NULL, 'E', 'HL7', NULL, NULL, NULL, NULL, 'c8', 'eight', NULL, NULL, NULL, NULL, NULL, NULL, NULL)

INSERT INTO codes VALUES (9, '', 'E', 'HL7', NULL, NULL, NULL, NULL, 'c9', 'nine', NULL, NULL, NULL, NULL, NULL, NULL, NULL)

INSERT INTO codes VALUES (10, '9', 'F', 'HL7', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)

INSERT INTO codes VALUES (11, NULL, 'G', 'HL7', NULL, NULL, NULL, NULL, 'c11', 'eleven', NULL, NULL, NULL, NULL, NULL, NULL, NULL)

-- Values an import cannot store, each in row 2 of its own column: the tests link one at a time.
CREATE TABLE stops (n INTEGER PRIMARY KEY, tid TEXT, tname TEXT, ttype TEXT, code TEXT, descr TEXT, badsort TEXT, baddate TEXT, badtext TEXT, badid TEXT)

INSERT INTO stops VALUES (1, '1', 'A', 'HL7', 'c1', 'one', '1', '2024-01-01', 'plain', '1')

INSERT INTO stops VALUES (2, '1', 'A', 'HL7', 'c2', 'two', 'x1', 'yesterday', 'Ωmega', 'a/b')

INSERT INTO stops VALUES (3, '1', 'A', 'HL7', 'c3', 'three', '3', '2024-01-03', 'plain', '1')

-- A table name and values that a careless quoting or a second statement would turn into SQL: the
-- tests check afterwards that codes still holds every row.
CREATE TABLE "x""; DROP TABLE codes; --" (tid TEXT, tname TEXT, ttype TEXT, code TEXT, descr TEXT)

INSERT INTO "x""; DROP TABLE codes; --" VALUES ('1', 'it''s; DROP TABLE codes; --', 'HL7', 'c''; DELETE FROM codes; --', 'it''s; DROP TABLE codes; --')

-- The rows of data/hl7/tables.txt go in here (the tests insert them).
CREATE TABLE hl7tables (n INTEGER PRIMARY KEY, tid TEXT, tname TEXT, ttype TEXT, code TEXT, descr TEXT)

-- @postgres
-- Dates as the database types them, not as text.
CREATE TABLE dated (n INTEGER PRIMARY KEY, tid TEXT, tname TEXT, ttype TEXT, code TEXT, descr TEXT, day DATE, moment TIMESTAMP)

INSERT INTO dated VALUES (1, '1', 'A', 'HL7', 'c1', 'one', '2024-03-05', '2024-03-06 10:30:00')

CREATE FUNCTION code_rows() RETURNS SETOF codes LANGUAGE sql AS $$ SELECT * FROM codes ORDER BY n $$

CREATE FUNCTION wipe_codes() RETURNS SETOF codes LANGUAGE sql AS $$ DELETE FROM codes RETURNING * $$
