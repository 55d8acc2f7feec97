-- The databases of the segment import tests, built on SQLite and on PostgreSQL from this one file.
-- One statement per paragraph; "-- @both", "-- @sqlite" and "-- @postgres" start the statements
-- of those back ends. Each table holds one record per field; its integer key gives one row order
-- on both back ends.

-- @both
-- Segment definitions in twenty columns: MSH, EVN, PID, PV1 and NTE as data/hl7/2.5/segments.txt
-- gives them (rows generated from that file).
CREATE TABLE seg_defs (id INTEGER PRIMARY KEY, hl7_version TEXT, seg_id TEXT, seg_desc TEXT, seg_chap TEXT, seg_doc TEXT, field_name TEXT, item_no TEXT, seq INTEGER, len INTEGER, data_type TEXT, opt TEXT, rpt TEXT, tbl TEXT, max_card INTEGER, min_card INTEGER, ref TEXT, example TEXT, field_doc TEXT, in_use TEXT, impl_note TEXT)

INSERT INTO seg_defs VALUES (1, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Field Separator', NULL, 1, 1, 'ST', 'R', 'N', '', 1, 1, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (2, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Encoding Characters', NULL, 2, 4, 'ST', 'R', 'N', '', 1, 1, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (3, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Sending Application', NULL, 3, 227, 'HD', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (4, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Sending Facility', NULL, 4, 227, 'HD', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (5, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Receiving Application', NULL, 5, 227, 'HD', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (6, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Receiving Facility', NULL, 6, 227, 'HD', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (7, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Date/Time Of Message', NULL, 7, 26, 'TS', 'R', 'N', '', 1, 1, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (8, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Security', NULL, 8, 40, 'ST', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (9, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Message Type', NULL, 9, 15, 'MSG', 'R', 'N', '', 1, 1, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (10, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Message Control ID', NULL, 10, 20, 'ST', 'R', 'N', '', 1, 1, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (11, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Processing ID', NULL, 11, 3, 'PT', 'R', 'N', '', 1, 1, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (12, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Version ID', NULL, 12, 60, 'VID', 'R', 'N', '', 1, 1, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (13, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Sequence Number', NULL, 13, 15, 'NM', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (14, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Continuation Pointer', NULL, 14, 180, 'ST', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (15, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Accept Acknowledgment Type', NULL, 15, 2, 'ID', 'O', 'N', '0155', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (16, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Application Acknowledgment Type', NULL, 16, 2, 'ID', 'O', 'N', '0155', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (17, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Country Code', NULL, 17, 3, 'ID', 'O', 'N', '0399', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (18, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Character Set', NULL, 18, 16, 'ID', 'O', 'Y', '0211', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (19, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Principal Language Of Message', NULL, 19, 250, 'CE', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (20, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Alternate Character Set Handling Scheme', NULL, 20, 20, 'ID', 'O', 'N', '0356', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (21, '2.5', 'MSH', 'Message Header', 'Ch 3', 'seg/MSH.htm', 'Message Profile Identifier', NULL, 21, 427, 'EI', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (22, '2.5', 'EVN', 'Event Type', 'Ch 3', 'seg/EVN.htm', 'Event Type Code', NULL, 1, 3, 'ID', 'O', 'N', '0003', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (23, '2.5', 'EVN', 'Event Type', 'Ch 3', 'seg/EVN.htm', 'Recorded Date/Time', NULL, 2, 26, 'TS', 'R', 'N', '', 1, 1, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (24, '2.5', 'EVN', 'Event Type', 'Ch 3', 'seg/EVN.htm', 'Date/Time Planned Event', NULL, 3, 26, 'TS', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (25, '2.5', 'EVN', 'Event Type', 'Ch 3', 'seg/EVN.htm', 'Event Reason Code', NULL, 4, 3, 'IS', 'O', 'N', '0062', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (26, '2.5', 'EVN', 'Event Type', 'Ch 3', 'seg/EVN.htm', 'Operator ID', NULL, 5, 250, 'XCN', 'O', 'Y', '0188', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (27, '2.5', 'EVN', 'Event Type', 'Ch 3', 'seg/EVN.htm', 'Event Occurred', NULL, 6, 26, 'TS', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (28, '2.5', 'EVN', 'Event Type', 'Ch 3', 'seg/EVN.htm', 'Event Facility', NULL, 7, 241, 'HD', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (29, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Set ID - PID', NULL, 1, 4, 'SI', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (30, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Patient ID', NULL, 2, 20, 'CX', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (31, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Patient Identifier List', NULL, 3, 250, 'CX', 'R', 'Y', '', 0, 1, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (32, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Alternate Patient ID - PID', NULL, 4, 20, 'CX', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (33, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Patient Name', NULL, 5, 250, 'XPN', 'R', 'Y', '', 0, 1, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (34, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Mother''s Maiden Name', NULL, 6, 250, 'XPN', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (35, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Date/Time of Birth', NULL, 7, 26, 'TS', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (36, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Administrative Sex', NULL, 8, 1, 'IS', 'O', 'N', '0001', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (37, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Patient Alias', NULL, 9, 250, 'XPN', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (38, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Race', NULL, 10, 250, 'CE', 'O', 'Y', '0005', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (39, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Patient Address', NULL, 11, 250, 'XAD', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (40, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'County Code', NULL, 12, 4, 'IS', 'O', 'N', '0289', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (41, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Phone Number - Home', NULL, 13, 250, 'XTN', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (42, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Phone Number - Business', NULL, 14, 250, 'XTN', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (43, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Primary Language', NULL, 15, 250, 'CE', 'O', 'N', '0296', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (44, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Marital Status', NULL, 16, 250, 'CE', 'O', 'N', '0002', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (45, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Religion', NULL, 17, 250, 'CE', 'O', 'N', '0006', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (46, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Patient Account Number', NULL, 18, 250, 'CX', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (47, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'SSN Number - Patient', NULL, 19, 16, 'ST', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (48, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Driver''s License Number - Patient', NULL, 20, 25, 'DLN', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (49, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Mother''s Identifier', NULL, 21, 250, 'CX', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (50, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Ethnic Group', NULL, 22, 250, 'CE', 'O', 'Y', '0189', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (51, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Birth Place', NULL, 23, 250, 'ST', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (52, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Multiple Birth Indicator', NULL, 24, 1, 'ID', 'O', 'N', '0136', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (53, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Birth Order', NULL, 25, 2, 'NM', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (54, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Citizenship', NULL, 26, 250, 'CE', 'O', 'Y', '0171', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (55, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Veterans Military Status', NULL, 27, 250, 'CE', 'O', 'N', '0172', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (56, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Nationality', NULL, 28, 250, 'CE', 'O', 'N', '0212', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (57, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Patient Death Date and Time', NULL, 29, 26, 'TS', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (58, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Patient Death Indicator', NULL, 30, 1, 'ID', 'O', 'N', '0136', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (59, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Identity Unknown Indicator', NULL, 31, 1, 'ID', 'O', 'N', '0136', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (60, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Identity Reliability Code', NULL, 32, 20, 'IS', 'O', 'Y', '0445', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (61, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Last Update Date/Time', NULL, 33, 26, 'TS', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (62, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Last Update Facility', NULL, 34, 241, 'HD', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (63, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Species Code', NULL, 35, 250, 'CE', 'O', 'N', '0446', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (64, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Breed Code', NULL, 36, 250, 'CE', 'O', 'N', '0447', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (65, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Strain', NULL, 37, 80, 'ST', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (66, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Production Class Code', NULL, 38, 250, 'CE', 'O', 'N', '0429', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (67, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Tribal Citizenship', NULL, 39, 250, 'CWE', 'O', 'Y', '0171', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (68, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Set ID - PV1', NULL, 1, 4, 'SI', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (69, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Patient Class', NULL, 2, 1, 'IS', 'R', 'N', '0004', 1, 1, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (70, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Assigned Patient Location', NULL, 3, 80, 'PL', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (71, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Admission Type', NULL, 4, 2, 'IS', 'O', 'N', '0007', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (72, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Preadmit Number', NULL, 5, 250, 'CX', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (73, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Prior Patient Location', NULL, 6, 80, 'PL', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (74, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Attending Doctor', NULL, 7, 250, 'XCN', 'O', 'Y', '0010', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (75, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Referring Doctor', NULL, 8, 250, 'XCN', 'O', 'Y', '0010', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (76, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Consulting Doctor', NULL, 9, 250, 'XCN', 'O', 'Y', '0010', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (77, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Hospital Service', NULL, 10, 3, 'IS', 'O', 'N', '0069', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (78, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Temporary Location', NULL, 11, 80, 'PL', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (79, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Preadmit Test Indicator', NULL, 12, 2, 'IS', 'O', 'N', '0087', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (80, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Re-admission Indicator', NULL, 13, 2, 'IS', 'O', 'N', '0092', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (81, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Admit Source', NULL, 14, 6, 'IS', 'O', 'N', '0023', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (82, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Ambulatory Status', NULL, 15, 2, 'IS', 'O', 'Y', '0009', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (83, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'VIP Indicator', NULL, 16, 2, 'IS', 'O', 'N', '0099', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (84, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Admitting Doctor', NULL, 17, 250, 'XCN', 'O', 'Y', '0010', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (85, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Patient Type', NULL, 18, 2, 'IS', 'O', 'N', '0018', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (86, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Visit Number', NULL, 19, 250, 'CX', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (87, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Financial Class', NULL, 20, 50, 'FC', 'O', 'Y', '0064', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (88, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Charge Price Indicator', NULL, 21, 2, 'IS', 'O', 'N', '0032', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (89, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Courtesy Code', NULL, 22, 2, 'IS', 'O', 'N', '0045', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (90, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Credit Rating', NULL, 23, 2, 'IS', 'O', 'N', '0046', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (91, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Contract Code', NULL, 24, 2, 'IS', 'O', 'Y', '0044', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (92, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Contract Effective Date', NULL, 25, 8, 'DT', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (93, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Contract Amount', NULL, 26, 12, 'NM', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (94, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Contract Period', NULL, 27, 3, 'NM', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (95, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Interest Code', NULL, 28, 2, 'IS', 'O', 'N', '0073', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (96, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Transfer to Bad Debt Code', NULL, 29, 4, 'IS', 'O', 'N', '0110', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (97, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Transfer to Bad Debt Date', NULL, 30, 8, 'DT', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (98, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Bad Debt Agency Code', NULL, 31, 10, 'IS', 'O', 'N', '0021', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (99, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Bad Debt Transfer Amount', NULL, 32, 12, 'NM', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (100, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Bad Debt Recovery Amount', NULL, 33, 12, 'NM', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (101, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Delete Account Indicator', NULL, 34, 1, 'IS', 'O', 'N', '0111', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (102, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Delete Account Date', NULL, 35, 8, 'DT', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (103, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Discharge Disposition', NULL, 36, 3, 'IS', 'O', 'N', '0112', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (104, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Discharged to Location', NULL, 37, 47, 'DLD', 'O', 'N', '0113', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (105, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Diet Type', NULL, 38, 250, 'CE', 'O', 'N', '0114', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (106, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Servicing Facility', NULL, 39, 2, 'IS', 'O', 'N', '0115', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (107, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Bed Status', NULL, 40, 1, 'IS', 'O', 'N', '0116', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (108, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Account Status', NULL, 41, 2, 'IS', 'O', 'N', '0117', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (109, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Pending Location', NULL, 42, 80, 'PL', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (110, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Prior Temporary Location', NULL, 43, 80, 'PL', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (111, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Admit Date/Time', NULL, 44, 26, 'TS', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (112, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Discharge Date/Time', NULL, 45, 26, 'TS', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (113, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Current Patient Balance', NULL, 46, 12, 'NM', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (114, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Total Charges', NULL, 47, 12, 'NM', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (115, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Total Adjustments', NULL, 48, 12, 'NM', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (116, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Total Payments', NULL, 49, 12, 'NM', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (117, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Alternate Visit ID', NULL, 50, 250, 'CX', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (118, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Visit Indicator', NULL, 51, 1, 'IS', 'O', 'N', '0326', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (119, '2.5', 'PV1', 'Patient Visit', 'Ch 3', 'seg/PV1.htm', 'Other Healthcare Provider', NULL, 52, 250, 'XCN', 'O', 'Y', '0010', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (120, '2.5', 'NTE', 'Notes and Comments', 'Ch 3', 'seg/NTE.htm', 'Set ID - NTE', NULL, 1, 4, 'SI', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (121, '2.5', 'NTE', 'Notes and Comments', 'Ch 3', 'seg/NTE.htm', 'Source of Comment', NULL, 2, 8, 'ID', 'O', 'N', '0105', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (122, '2.5', 'NTE', 'Notes and Comments', 'Ch 3', 'seg/NTE.htm', 'Comment', NULL, 3, 65536, 'FT', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_defs VALUES (123, '2.5', 'NTE', 'Notes and Comments', 'Ch 3', 'seg/NTE.htm', 'Comment Type', NULL, 4, 250, 'CE', 'O', 'N', '0364', 1, 0, NULL, NULL, NULL, 'Y', NULL)

-- Values each conversion has to get right; every column is text here. local_name repeats
-- field_name except in one row, whose "Ω" a library file cannot hold.
CREATE TABLE seg_edges (id INTEGER PRIMARY KEY, hl7_version TEXT, seg_id TEXT, seg_desc TEXT, seg_chap TEXT, seg_doc TEXT, field_name TEXT, local_name TEXT, item_no TEXT, seq TEXT, len TEXT, data_type TEXT, opt TEXT, rpt TEXT, tbl TEXT, max_card TEXT, min_card TEXT, ref TEXT, example TEXT, field_doc TEXT, in_use TEXT, impl_note TEXT)

INSERT INTO seg_edges VALUES (1, '2.5', ' ZED ', 'Edges', 'Ch 9', 'seg/ZED.htm', 'Größe', 'Größe', '12', '1', 'abc', '', 'R', 'y', '15', '3', '1', ' 9.1 ', ' ex1 ', ' fld/1.htm ', 'y', 'first line
second, line')

INSERT INTO seg_edges VALUES (2, '2.5', 'ZED', 'Edges', 'Ch 9', 'seg/ZED.htm', 'Queer Type', 'Queer Type', '123456', '2', '10', 'QQ', 'O', 'N', '0', '1', '0', NULL, NULL, NULL, 'N', NULL)

INSERT INTO seg_edges VALUES (3, '2.5', 'ZED', 'Edges', 'Ch 9', 'seg/ZED.htm', 'No Table', 'No Table', NULL, '3', '5', 'ST', 'X', 'N', '0000', '1', '0', NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_edges VALUES (4, '2.5', 'ZED', 'Edges', 'Ch 9', 'seg/ZED.htm', 'Letter Table', 'Letter Table', NULL, '4', '5', 'ST', 'C', 'N', 'HL70001', '1', '0', NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_edges VALUES (5, '2.5', 'ZED', 'Edges', 'Ch 9', 'seg/ZED.htm', 'Long Table', 'Ω', NULL, '5', '5', 'ST', 'O', 'N', '12345', '1', '0', NULL, NULL, NULL, 'Y', NULL)

-- One segment id that comes back after another: two groups of PID.
CREATE TABLE seg_split (id INTEGER PRIMARY KEY, hl7_version TEXT, seg_id TEXT, seg_desc TEXT, seg_chap TEXT, seg_doc TEXT, field_name TEXT, local_name TEXT, item_no TEXT, seq TEXT, len TEXT, data_type TEXT, opt TEXT, rpt TEXT, tbl TEXT, max_card TEXT, min_card TEXT, ref TEXT, example TEXT, field_doc TEXT, in_use TEXT, impl_note TEXT)

INSERT INTO seg_split VALUES (1, '2.5', 'PID', 'Patient Identification', NULL, NULL, 'Set ID - PID', 'Set ID - PID', NULL, '1', '4', 'SI', 'O', 'N', NULL, '1', '0', NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_split VALUES (2, '2.5', 'PID', 'Patient Identification', NULL, NULL, 'Patient ID', 'Patient ID', NULL, '2', '20', 'CX', 'O', 'N', NULL, '1', '0', NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_split VALUES (3, '2.5', 'PV1', 'Patient Visit', NULL, NULL, 'Set ID - PV1', 'Set ID - PV1', NULL, '1', '4', 'SI', 'O', 'N', NULL, '1', '0', NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_split VALUES (4, '2.5', 'PID', 'Patient Identification', NULL, NULL, 'Set ID - PID', 'Set ID - PID', NULL, '1', '8', 'SI', 'O', 'N', NULL, '1', '0', NULL, NULL, NULL, 'Y', NULL)

-- The PID of the 2.5 library with another length and table in field 3 and one field more, and a
-- segment no profile holds.
CREATE TABLE seg_changed (id INTEGER PRIMARY KEY, hl7_version TEXT, seg_id TEXT, seg_desc TEXT, seg_chap TEXT, seg_doc TEXT, field_name TEXT, item_no TEXT, seq INTEGER, len INTEGER, data_type TEXT, opt TEXT, rpt TEXT, tbl TEXT, max_card INTEGER, min_card INTEGER, ref TEXT, example TEXT, field_doc TEXT, in_use TEXT, impl_note TEXT)

INSERT INTO seg_changed VALUES (1, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Set ID - PID', NULL, 1, 4, 'SI', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (2, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Patient ID', NULL, 2, 20, 'CX', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (3, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Patient Identifier List', NULL, 3, 99, 'CX', 'R', 'Y', '0203', 0, 1, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (4, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Alternate Patient ID - PID', NULL, 4, 20, 'CX', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (5, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Patient Name', NULL, 5, 250, 'XPN', 'R', 'Y', '', 0, 1, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (6, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Mother''s Maiden Name', NULL, 6, 250, 'XPN', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (7, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Date/Time of Birth', NULL, 7, 26, 'TS', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (8, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Administrative Sex', NULL, 8, 1, 'IS', 'O', 'N', '0001', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (9, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Patient Alias', NULL, 9, 250, 'XPN', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (10, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Race', NULL, 10, 250, 'CE', 'O', 'Y', '0005', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (11, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Patient Address', NULL, 11, 250, 'XAD', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (12, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'County Code', NULL, 12, 4, 'IS', 'O', 'N', '0289', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (13, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Phone Number - Home', NULL, 13, 250, 'XTN', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (14, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Phone Number - Business', NULL, 14, 250, 'XTN', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (15, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Primary Language', NULL, 15, 250, 'CE', 'O', 'N', '0296', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (16, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Marital Status', NULL, 16, 250, 'CE', 'O', 'N', '0002', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (17, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Religion', NULL, 17, 250, 'CE', 'O', 'N', '0006', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (18, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Patient Account Number', NULL, 18, 250, 'CX', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (19, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'SSN Number - Patient', NULL, 19, 16, 'ST', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (20, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Driver''s License Number - Patient', NULL, 20, 25, 'DLN', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (21, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Mother''s Identifier', NULL, 21, 250, 'CX', 'O', 'Y', '', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (22, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Ethnic Group', NULL, 22, 250, 'CE', 'O', 'Y', '0189', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (23, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Birth Place', NULL, 23, 250, 'ST', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (24, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Multiple Birth Indicator', NULL, 24, 1, 'ID', 'O', 'N', '0136', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (25, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Birth Order', NULL, 25, 2, 'NM', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (26, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Citizenship', NULL, 26, 250, 'CE', 'O', 'Y', '0171', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (27, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Veterans Military Status', NULL, 27, 250, 'CE', 'O', 'N', '0172', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (28, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Nationality', NULL, 28, 250, 'CE', 'O', 'N', '0212', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (29, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Patient Death Date and Time', NULL, 29, 26, 'TS', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (30, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Patient Death Indicator', NULL, 30, 1, 'ID', 'O', 'N', '0136', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (31, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Identity Unknown Indicator', NULL, 31, 1, 'ID', 'O', 'N', '0136', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (32, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Identity Reliability Code', NULL, 32, 20, 'IS', 'O', 'Y', '0445', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (33, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Last Update Date/Time', NULL, 33, 26, 'TS', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (34, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Last Update Facility', NULL, 34, 241, 'HD', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (35, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Species Code', NULL, 35, 250, 'CE', 'O', 'N', '0446', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (36, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Breed Code', NULL, 36, 250, 'CE', 'O', 'N', '0447', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (37, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Strain', NULL, 37, 80, 'ST', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (38, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Production Class Code', NULL, 38, 250, 'CE', 'O', 'N', '0429', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (39, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Tribal Citizenship', NULL, 39, 250, 'CWE', 'O', 'Y', '0171', 0, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (40, '2.5', 'PID', 'Patient Identification', 'Ch 3', 'seg/PID.htm', 'Extra Field', NULL, 40, 12, 'ST', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

INSERT INTO seg_changed VALUES (41, '2.5', 'ZXX', 'Local', 'Ch 3', 'seg/ZXX.htm', 'Local Code', NULL, 1, 8, 'ST', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

-- A table name that careless quoting would turn into a second statement.
CREATE TABLE "seg""; DROP TABLE seg_defs; --" (id INTEGER PRIMARY KEY, hl7_version TEXT, seg_id TEXT, seg_desc TEXT, seg_chap TEXT, seg_doc TEXT, field_name TEXT, item_no TEXT, seq INTEGER, len INTEGER, data_type TEXT, opt TEXT, rpt TEXT, tbl TEXT, max_card INTEGER, min_card INTEGER, ref TEXT, example TEXT, field_doc TEXT, in_use TEXT, impl_note TEXT)

INSERT INTO "seg""; DROP TABLE seg_defs; --" VALUES (1, '2.5', 'ZHX', 'Hostile', NULL, NULL, 'it''s; DROP TABLE seg_defs; --', NULL, 1, 10, 'ST', 'O', 'N', '', 1, 0, NULL, NULL, NULL, 'Y', NULL)

-- @postgres
CREATE FUNCTION seg_rows() RETURNS SETOF seg_defs LANGUAGE sql AS $$ SELECT * FROM seg_defs ORDER BY id $$

CREATE FUNCTION wipe_segs() RETURNS SETOF seg_defs LANGUAGE sql AS $$ DELETE FROM seg_defs RETURNING * $$
