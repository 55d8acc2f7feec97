-- data type definitions
-- The data type import's tables. dt_defs: the types ST, NM, ID, IS, SI, TS, HD, EI, CE, CX and XPN
-- of data/hl7/2.5/datatypes.txt, one row per component, a primitive as one row without a
-- component name; the integer key gives both back ends one row order.

-- @both
CREATE TABLE dt_defs (id INTEGER PRIMARY KEY, mnemonic TEXT, dt_name TEXT, primitive TEXT, dt_usage TEXT, hl7_version TEXT, html_ref TEXT, comp_name TEXT, comp_opt TEXT, comp_dt TEXT, comp_len TEXT, comp_table TEXT, comp_desc TEXT, reference TEXT, example TEXT)

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (1, 'ST', 'String Data', 'Y', '', '2.5', '', '', '', '', '', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (2, 'NM', 'Numeric', 'Y', '', '2.5', '', '', '', '', '', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (3, 'ID', 'Coded values for HL7 tables', 'Y', '', '2.5', '', '', '', '', '', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (4, 'IS', 'Coded value for user-defined tables', 'Y', '', '2.5', '', '', '', '', '', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (5, 'SI', 'Sequence ID', 'Y', '', '2.5', '', '', '', '', '', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (6, 'TS', 'Time Stamp', 'N', '', '2.5', '', 'Time', 'R', 'DTM', '24', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (7, 'TS', 'Time Stamp', 'N', '', '2.5', '', 'Degree of Precision', 'O', 'ID', '1', '0529', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (8, 'HD', 'Hierarchic Designator', 'N', '', '2.5', '', 'Namespace ID', 'O', 'IS', '20', '0300', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (9, 'HD', 'Hierarchic Designator', 'N', '', '2.5', '', 'Universal ID', 'C', 'ST', '199', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (10, 'HD', 'Hierarchic Designator', 'N', '', '2.5', '', 'Universal ID Type', 'C', 'ID', '6', '0301', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (11, 'EI', 'Entity Identifier', 'N', '', '2.5', '', 'Entity Identifier', 'O', 'ST', '199', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (12, 'EI', 'Entity Identifier', 'N', '', '2.5', '', 'Namespace ID', 'O', 'IS', '20', '0363', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (13, 'EI', 'Entity Identifier', 'N', '', '2.5', '', 'Universal ID', 'C', 'ST', '199', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (14, 'EI', 'Entity Identifier', 'N', '', '2.5', '', 'Universal ID Type', 'C', 'ID', '6', '0301', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (15, 'CE', 'Coded Element', 'N', '', '2.5', '', 'Identifier', 'O', 'ST', '20', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (16, 'CE', 'Coded Element', 'N', '', '2.5', '', 'Text', 'O', 'ST', '199', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (17, 'CE', 'Coded Element', 'N', '', '2.5', '', 'Name of Coding System', 'O', 'ID', '20', '0396', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (18, 'CE', 'Coded Element', 'N', '', '2.5', '', 'Alternate Identifier', 'O', 'ST', '20', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (19, 'CE', 'Coded Element', 'N', '', '2.5', '', 'Alternate Text', 'O', 'ST', '199', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (20, 'CE', 'Coded Element', 'N', '', '2.5', '', 'Name of Alternate Coding System', 'O', 'ID', '20', '0396', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (21, 'CX', 'Extended Composite ID with Check Digit', 'N', '', '2.5', '', 'ID Number', 'R', 'ST', '15', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (22, 'CX', 'Extended Composite ID with Check Digit', 'N', '', '2.5', '', 'Check Digit', 'O', 'ST', '1', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (23, 'CX', 'Extended Composite ID with Check Digit', 'N', '', '2.5', '', 'Check Digit Scheme', 'O', 'ID', '3', '0061', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (24, 'CX', 'Extended Composite ID with Check Digit', 'N', '', '2.5', '', 'Assigning Authority', 'O', 'HD', '227', '0363', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (25, 'CX', 'Extended Composite ID with Check Digit', 'N', '', '2.5', '', 'Identifier Type Code', 'O', 'ID', '5', '0203', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (26, 'CX', 'Extended Composite ID with Check Digit', 'N', '', '2.5', '', 'Assigning Facility', 'O', 'HD', '227', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (27, 'CX', 'Extended Composite ID with Check Digit', 'N', '', '2.5', '', 'Effective Date', 'O', 'DT', '8', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (28, 'CX', 'Extended Composite ID with Check Digit', 'N', '', '2.5', '', 'Expiration Date', 'O', 'DT', '8', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (29, 'CX', 'Extended Composite ID with Check Digit', 'N', '', '2.5', '', 'Assigning Jurisdiction', 'O', 'CWE', '705', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (30, 'CX', 'Extended Composite ID with Check Digit', 'N', '', '2.5', '', 'Assigning Agency or Department', 'O', 'CWE', '705', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (31, 'XPN', 'Extended Person Name', 'N', '', '2.5', '', 'Family Name', 'O', 'FN', '194', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (32, 'XPN', 'Extended Person Name', 'N', '', '2.5', '', 'Given Name', 'O', 'ST', '30', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (33, 'XPN', 'Extended Person Name', 'N', '', '2.5', '', 'Second and Further Given Names or Initials Thereof', 'O', 'ST', '30', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (34, 'XPN', 'Extended Person Name', 'N', '', '2.5', '', 'Suffix', 'O', 'ST', '20', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (35, 'XPN', 'Extended Person Name', 'N', '', '2.5', '', 'Prefix', 'O', 'ST', '20', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (36, 'XPN', 'Extended Person Name', 'N', '', '2.5', '', 'Degree', 'O', 'IS', '6', '0360', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (37, 'XPN', 'Extended Person Name', 'N', '', '2.5', '', 'Name Type Code', 'O', 'ID', '1', '0200', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (38, 'XPN', 'Extended Person Name', 'N', '', '2.5', '', 'Name Representation Code', 'O', 'ID', '1', '0465', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (39, 'XPN', 'Extended Person Name', 'N', '', '2.5', '', 'Name Context', 'O', 'CE', '483', '0448', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (40, 'XPN', 'Extended Person Name', 'N', '', '2.5', '', 'Name Validity Range', 'O', 'DR', '53', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (41, 'XPN', 'Extended Person Name', 'N', '', '2.5', '', 'Name Assembly Order', 'O', 'ID', '1', '0444', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (42, 'XPN', 'Extended Person Name', 'N', '', '2.5', '', 'Effective Date', 'O', 'TS', '26', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (43, 'XPN', 'Extended Person Name', 'N', '', '2.5', '', 'Expiration Date', 'O', 'TS', '26', '', '', '2.A', '')

INSERT INTO dt_defs (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (44, 'XPN', 'Extended Person Name', 'N', '', '2.5', '', 'Professional Suffix', 'O', 'ST', '199', '', '', '2.A', '')

-- dt_edges: a split run (ST, hd, ST) with a lower-case mnemonic; component tables "7", "0",
-- "12345" and "HL70001"; a length "n/a"; an unnamed component inside a composite; a primitive run
-- of two rows without lengths; last, a name a library file cannot hold (the import stops there).
CREATE TABLE dt_edges (id INTEGER PRIMARY KEY, mnemonic TEXT, dt_name TEXT, primitive TEXT, dt_usage TEXT, hl7_version TEXT, html_ref TEXT, comp_name TEXT, comp_opt TEXT, comp_dt TEXT, comp_len TEXT, comp_table TEXT, comp_desc TEXT, reference TEXT, example TEXT)

INSERT INTO dt_edges (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (1, 'ST', 'String first run', 'Y', '', '2.5', '', '', '', '', '10', '', '', '', '')

INSERT INTO dt_edges (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (2, 'hd', 'Hierarchic Designator', 'n', 'Usage of hd', '2.5', 'hd.htm', 'Namespace ID', 'O', 'is', '20', '7', 'the namespace', '2.A.33', 'NS1')

INSERT INTO dt_edges (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (3, 'hd', 'Hierarchic Designator', 'n', '', '2.5', '', '', 'O', 'ST', '5', '', '', '', '')

INSERT INTO dt_edges (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (4, 'hd', 'Hierarchic Designator', 'n', '', '2.5', '', 'Universal ID', 'C', 'ST', 'n/a', '0', '', '', '')

INSERT INTO dt_edges (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (5, 'hd', 'Hierarchic Designator', 'n', '', '2.5', '', 'Universal ID Type', 'XX', 'ID', '6', '12345', '', '', '')

INSERT INTO dt_edges (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (6, 'hd', 'Hierarchic Designator', 'n', '', '2.5', '', 'Extra ID', 'R', 'ST', '4', 'HL70001', '', '', '')

INSERT INTO dt_edges (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (7, 'ST', 'String second run', 'y', '', '2.5', '', '', '', '', '', '', '', '', '')

INSERT INTO dt_edges (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (8, 'ST', 'String second run', 'y', '', '2.5', '', '', '', '', 'none', '', '', '', '')

INSERT INTO dt_edges (id, mnemonic, dt_name, primitive, dt_usage, hl7_version, html_ref, comp_name, comp_opt, comp_dt, comp_len, comp_table, comp_desc, reference, example) VALUES (9, 'ZW', 'Ω type', 'Y', '', '2.5', '', '', '', '', '', '', '', '', '')

-- @postgres
CREATE FUNCTION dt_rows() RETURNS SETOF dt_defs LANGUAGE sql AS $$ SELECT * FROM dt_defs ORDER BY id $$

