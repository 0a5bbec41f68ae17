-- Schema of the demo company database (SQLite). Texts are UTF-8; the application server converts
-- them to and from its clients' code page. Text columns compare without trailing blanks
-- (COLLATE RTRIM), as the fixed-width texts of the suite's original database did.
-- Tables are named by a system code and two letters, columns by the two letters and three digits.

-- Companies and their database names.
CREATE TABLE ADMMA (
  MA001 VARCHAR(10) NOT NULL COLLATE RTRIM PRIMARY KEY,   -- company ID
  MA002 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- company name
  MA003 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM     -- database name the host passes on
);

-- Programs. The validator's program information (check ADMMB "06") reads MB002 to MB009.
CREATE TABLE ADMMB (
  MB001 VARCHAR(10) NOT NULL COLLATE RTRIM PRIMARY KEY,   -- program ID
  MB002 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- program name
  MB003 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- program that prints its documents
  MB004 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- transaction server ProgID ('' = default)
  MB005 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- program ID handed to that server
  MB006 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- sign-off form setting 5
  MB007 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- sign-off form setting 6
  MB008 VARCHAR(1) NOT NULL DEFAULT 'N' COLLATE RTRIM,    -- program flag "Y"
  MB009 VARCHAR(1) NOT NULL DEFAULT '' COLLATE RTRIM,     -- kind letter W, E or Z
  MB010 VARCHAR(3) NOT NULL DEFAULT '' COLLATE RTRIM,     -- system prefix of its help topics
  MB011 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- program name for the English interface
  MB012 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- program name in traditional characters
  MB013 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM     -- module file
);

-- System parameters of a company (the host's system information: SYS001, SYS002, ...).
CREATE TABLE ADMMC (
  MC001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- company ID
  MC002 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- parameter name
  MC003 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,   -- value
  PRIMARY KEY (MC001, MC002)
);

-- Users.
CREATE TABLE ADMMF (
  MF001 VARCHAR(10) NOT NULL COLLATE RTRIM PRIMARY KEY,   -- user ID
  MF002 VARCHAR(30) NOT NULL DEFAULT '' COLLATE RTRIM,    -- user name
  MF003 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- company ID
  MF004 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- the user's own group (USER_GROUP)
  MF005 VARCHAR(1) NOT NULL DEFAULT 'Y' COLLATE RTRIM     -- "Y" while the user may sign in
);

-- Further groups of a user (GROUP_LIST holds the own group and these).
CREATE TABLE ADMMG (
  MG001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- user ID
  MG002 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- group ID
  PRIMARY KEY (MG001, MG002)
);

-- Rights of a user or of a group for a program; a user's own row wins over the group's.
CREATE TABLE ADMMH (
  MH001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- user ID or group ID
  MH002 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- program ID
  MH003 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- POWER_DATA
  MH004 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,   -- EX_POWER
  PRIMARY KEY (MH001, MH002)
);

-- Base-data limits: with BaseLimited "Y", a user (or a group of the user) that has rows for a
-- table and column may use only the rows of that table whose column holds one of the values.
CREATE TABLE ADMMI (
  MI001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- user ID or group ID
  MI002 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- table
  MI003 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- column
  MI004 VARCHAR(20) NOT NULL COLLATE RTRIM,               -- permitted value
  PRIMARY KEY (MI001, MI002, MI003, MI004)
);

-- The host's message table: texts by type letter and six-digit code; %s takes the arguments.
CREATE TABLE ADMMM (
  MM001 VARCHAR(1) NOT NULL COLLATE RTRIM,                -- type letter
  MM002 VARCHAR(6) NOT NULL COLLATE RTRIM,                -- code
  MM003 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,   -- text (Chinese)
  MM004 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,   -- text (English)
  PRIMARY KEY (MM001, MM002)
);

-- Server parameters and program configuration, by program and user ('' = every program or user;
-- the most specific row wins). MS005 "Y": sent to clients by SvrData; "N": read by the server only.
CREATE TABLE ADMMS (
  MS001 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- program ID
  MS002 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- user ID
  MS003 VARCHAR(20) NOT NULL COLLATE RTRIM,               -- parameter name
  MS004 TEXT NOT NULL DEFAULT '' COLLATE RTRIM,           -- value (one line)
  MS005 VARCHAR(1) NOT NULL DEFAULT 'Y' COLLATE RTRIM,
  PRIMARY KEY (MS001, MS002, MS003)
);

-- Screen-format documents (XML, root MT_User) per company and program.
CREATE TABLE ADMMT (
  MT001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- company ID
  MT002 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- program ID
  MT003 TEXT NOT NULL DEFAULT '',                         -- the document
  PRIMARY KEY (MT001, MT002)
);

-- The user-defined store of the host's counter service (GetUserDefine, SetUserDefine): one XML
-- section of settings per company, user, scope and section; the scope is a program ID, or
-- "********************" for every program.
CREATE TABLE ADMUD (
  UD001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- company ID
  UD002 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- user ID
  UD003 VARCHAR(20) NOT NULL COLLATE RTRIM,               -- scope
  UD004 VARCHAR(60) NOT NULL COLLATE RTRIM,               -- section name (the XML's root)
  UD005 TEXT NOT NULL DEFAULT '',                         -- the section
  PRIMARY KEY (UD001, UD002, UD003, UD004)
);

-- Number columns: precision and scale by table and column (the validator's NUMFD definitions).
CREATE TABLE ADMFD (
  FD001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- table
  FD002 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- column
  FD003 INTEGER NOT NULL,                                 -- precision: digits in all
  FD004 INTEGER NOT NULL DEFAULT 0,                       -- scale: digits after the point
  PRIMARY KEY (FD001, FD002)
);

-- Saved query schemes of a user and program (the provider pvdConSave).
CREATE TABLE ADMCS (
  NCONDITION VARCHAR(20) NOT NULL COLLATE RTRIM,          -- scheme name
  CREATOR VARCHAR(10) NOT NULL COLLATE RTRIM,             -- user ID
  PROGRAMME VARCHAR(10) NOT NULL COLLATE RTRIM,           -- program ID
  VCONDITION TEXT NOT NULL DEFAULT '',                    -- scheme text
  ActivePage INTEGER NOT NULL DEFAULT 0,                  -- page it was saved from
  CREATE_DATE VARCHAR(8) NOT NULL DEFAULT '' COLLATE RTRIM,
  PRIMARY KEY (CREATOR, PROGRAMME, NCONDITION)
);

-- Labels of user-defined fields per table.
CREATE TABLE ADMMD (
  MD001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- table
  MD002 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- field
  MD003 VARCHAR(30) NOT NULL DEFAULT '' COLLATE RTRIM,    -- label for the Chinese interfaces
  MD004 VARCHAR(30) NOT NULL DEFAULT '' COLLATE RTRIM,    -- label for other interfaces
  PRIMARY KEY (MD001, MD002)
);

-- User-defined-field definitions: heads, lines, and the sources of copied documents.
CREATE TABLE ADMTK (
  TK001 VARCHAR(10) NOT NULL COLLATE RTRIM PRIMARY KEY,   -- definition key
  TK002 VARCHAR(30) NOT NULL DEFAULT '' COLLATE RTRIM,    -- description
  TK003 VARCHAR(1) NOT NULL DEFAULT 'Y' COLLATE RTRIM     -- "Y" in use
);
CREATE TABLE ADMTL (
  TL001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- head key
  TL002 VARCHAR(4) NOT NULL COLLATE RTRIM,                -- line number
  TL003 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- program ID
  TL005 VARCHAR(4) NOT NULL DEFAULT '' COLLATE RTRIM,     -- area (Z01, Z01D, F01, F01D)
  TL006 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- user field
  TL010 VARCHAR(1) NOT NULL DEFAULT 'Y' COLLATE RTRIM,    -- "Y" in use
  TL011 INTEGER NOT NULL DEFAULT 0,                       -- order
  TL012 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,   -- related fields, ";"-separated
  TL013 TEXT NOT NULL DEFAULT '',                         -- query text
  PRIMARY KEY (TL001, TL002)
);
CREATE TABLE ADMTJ (
  TJ001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- program ID
  TJ002 VARCHAR(4) NOT NULL COLLATE RTRIM,                -- area
  TJ003 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,
  TJ004 INTEGER NOT NULL DEFAULT 0,                       -- row order
  TJ005 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,
  PRIMARY KEY (TJ001, TJ002, TJ004)
);

-- Colour-manager XML of a program.
CREATE TABLE ADMNH (
  NH001 VARCHAR(10) NOT NULL COLLATE RTRIM PRIMARY KEY,   -- program ID (upper case)
  NH002 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- description
  NH003 TEXT NOT NULL DEFAULT ''                          -- the XML
);

-- Common phrases of the look-up window's phrase picker, per company, for one user or ('') for all.
CREATE TABLE ADMPH (
  PH001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- company
  PH002 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- user, '' for every user
  PH003 INTEGER NOT NULL,                                 -- order
  PH004 VARCHAR(255) NOT NULL COLLATE RTRIM,              -- phrase
  PRIMARY KEY (PH001, PH002, PH003)
);

-- Special characters of the look-up window's character picker, by kind.
CREATE TABLE ADMSC (
  SC001 VARCHAR(2) NOT NULL COLLATE RTRIM,                -- kind
  SC002 INTEGER NOT NULL,                                 -- order
  SC003 VARCHAR(4) NOT NULL COLLATE RTRIM,                -- character
  SC004 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,    -- description
  PRIMARY KEY (SC001, SC002)
);

-- Document attachments: the files the attachment server keeps per program, company and document key
-- (the key values joined by "||"), stored under the installation's server folder.
CREATE TABLE ATTACH (
  Parent VARCHAR(10) NOT NULL COLLATE BINARY,             -- program ID
  CompanyID VARCHAR(10) NOT NULL COLLATE BINARY,          -- company
  KeyValues VARCHAR(255) NOT NULL COLLATE BINARY,         -- document key
  FileName VARCHAR(255) NOT NULL COLLATE BINARY,          -- the file's name (no folder)
  KeyFields VARCHAR(255) NOT NULL DEFAULT '',             -- the key fields joined by "||"
  FileSize INTEGER NOT NULL DEFAULT 0,                    -- bytes
  Creator VARCHAR(10) NOT NULL DEFAULT '',                -- user who attached it
  CreateDate VARCHAR(17) NOT NULL DEFAULT '',             -- YYYYMMDDhhnnsszzz
  PRIMARY KEY (Parent, CompanyID, KeyValues, FileName)
);

-- Print formats: the formats of a print program, offered in the document forms' format menus.
CREATE TABLE WARRANT (
  NT001 VARCHAR(40) NOT NULL COLLATE RTRIM,               -- print program ID (within the text)
  NT002 VARCHAR(60) NOT NULL COLLATE RTRIM,               -- format name
  NT003 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,   -- description
  PRIMARY KEY (NT001, NT002)
);

-- Sign-off (workflow) settings in link mode: per program and document type ("****" for every type)
-- whether confirm (Y, C or y), unconfirm, void and un-void need sign-off, and the workflow form.
CREATE TABLE ADMMQ (
  MQ001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- program ID
  MQ002 VARCHAR(4) NOT NULL COLLATE RTRIM,                -- document type, "****" for all
  MQ003 VARCHAR(1) NOT NULL DEFAULT 'N' COLLATE RTRIM,    -- confirm
  MQ004 VARCHAR(1) NOT NULL DEFAULT '' COLLATE RTRIM,
  MQ005 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,    -- workflow form ID
  MQ006 VARCHAR(1) NOT NULL DEFAULT 'N' COLLATE RTRIM,    -- unconfirm
  MQ007 VARCHAR(1) NOT NULL DEFAULT 'N' COLLATE RTRIM,    -- void
  MQ008 VARCHAR(1) NOT NULL DEFAULT 'N' COLLATE RTRIM,    -- un-void
  PRIMARY KEY (MQ001, MQ002)
);

-- Program links: per program and column, the program a Ctrl+click starts and how its condition is
-- made; the sign-off settings join it by program and document type.
CREATE TABLE ADMMR (
  MR001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- program ID
  MR002 VARCHAR(4) NOT NULL DEFAULT '' COLLATE RTRIM,     -- document type or link number
  MR003 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- selector field
  MR004 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- first source field
  MR005 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- second source field
  MR006 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- program to start
  MR007 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- first target field
  MR008 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- second target field
  MR009 VARCHAR(4) NOT NULL DEFAULT '' COLLATE RTRIM,     -- separator of joined values
  MR010 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,    -- selector value
  MR011 INTEGER NOT NULL DEFAULT 0                        -- order
);

-- The document fields a sign-off request carries to the workflow, per program and document type.
CREATE TABLE YQSMF (
  MF001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- program ID
  MF002 VARCHAR(4) NOT NULL COLLATE RTRIM,                -- document type, "****" for all
  MF003 INTEGER NOT NULL,                                 -- order
  MF004 VARCHAR(20) NOT NULL COLLATE RTRIM,               -- field name
  MF005 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- its table
  MF006 VARCHAR(20) NOT NULL COLLATE RTRIM,               -- workflow column
  PRIMARY KEY (MF001, MF002, MF003)
);

-- Sign-off settings in flow mode, and their flow steps.
CREATE TABLE YQSMC (
  MC001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- program ID
  MC002 VARCHAR(4) NOT NULL COLLATE RTRIM,                -- document type, "****" for all
  MC006 VARCHAR(1) NOT NULL DEFAULT 'N' COLLATE RTRIM,    -- confirm
  MC007 VARCHAR(1) NOT NULL DEFAULT 'N' COLLATE RTRIM,    -- unconfirm
  MC008 VARCHAR(1) NOT NULL DEFAULT 'N' COLLATE RTRIM,    -- void
  MC009 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,    -- workflow form ID
  PRIMARY KEY (MC001, MC002)
);
CREATE TABLE YQSMD (
  MD001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- program ID
  MD002 VARCHAR(4) NOT NULL COLLATE RTRIM,                -- document type
  MD003 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,    -- flow step
  MD004 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,    -- approver role
  MD005 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,    -- approver
  PRIMARY KEY (MD001, MD002, MD003)
);

-- Workflow sheets of sent documents (flow mode): per program and key values 1 to 5, the workflow's
-- answer naming its form and sheet.
CREATE TABLE YQSME (
  ME001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- program ID
  ME002 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- key value 1
  ME003 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- key value 2
  ME004 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- key value 3
  ME005 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- key value 4
  ME006 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,   -- key value 5 and later, joined by "||"
  ME007 TEXT NOT NULL DEFAULT '',                         -- the workflow's XML answer
  PRIMARY KEY (ME001, ME002, ME003, ME004, ME005, ME006)
);

-- The workflow site of each company: its opinion web service and addresses.
CREATE TABLE XKVMB (
  MB001 VARCHAR(10) NOT NULL COLLATE RTRIM PRIMARY KEY,   -- company
  MB008 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,   -- web service address
  MB009 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- web service method
  MB010 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- workflow site name
  MB011 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM     -- workflow server address
);

-- Messages of the message pager, per receiver.
CREATE TABLE XKVMS (
  MS001 INTEGER PRIMARY KEY AUTOINCREMENT,                -- message number
  MS002 VARCHAR(10) NOT NULL DEFAULT '',                  -- company
  MS003 VARCHAR(10) NOT NULL DEFAULT '',                  -- program ID
  MS004 VARCHAR(10) NOT NULL DEFAULT '',                  -- sender
  MS005 VARCHAR(10) NOT NULL DEFAULT '',                  -- receiver
  MS006 TEXT NOT NULL DEFAULT '',                         -- message
  MS007 VARCHAR(17) NOT NULL DEFAULT '',                  -- sent at, YYYYMMDDhhnnsszzz
  MS008 VARCHAR(1) NOT NULL DEFAULT 'N'                   -- "Y" when read
);

-- The opinion pages the web service answers, per workflow form and sheet.
CREATE TABLE YQOPN (
  OP001 VARCHAR(20) NOT NULL COLLATE RTRIM,               -- workflow form ID
  OP002 VARCHAR(30) NOT NULL COLLATE RTRIM,               -- sheet number
  OP003 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,   -- the page's address
  PRIMARY KEY (OP001, OP002)
);

-- The workflow job queue: one waiting sign-off request per document, with its page images.
CREATE TABLE YQJOBQUE (
  YQ001 VARCHAR(10) NOT NULL COLLATE BINARY,              -- company
  YQ002 VARCHAR(10) NOT NULL COLLATE BINARY,              -- program ID
  YQ003 VARCHAR(255) NOT NULL COLLATE BINARY,             -- key values joined by "||"
  YQ004 VARCHAR(10) NOT NULL DEFAULT '',                  -- sender
  YQ005 VARCHAR(2) NOT NULL DEFAULT '',                   -- action: 0 confirm, 1 unconfirm, 2 void, 3 un-void
  YQ006 VARCHAR(20) NOT NULL DEFAULT '',                  -- workflow form ID
  YQ007 TEXT NOT NULL DEFAULT '',                         -- key condition
  YQ008 TEXT NOT NULL DEFAULT '',                         -- mapped field values
  YQ009 VARCHAR(4) NOT NULL DEFAULT '',                   -- request kind (SP7, SP8)
  YQ010 VARCHAR(255) NOT NULL DEFAULT '',                 -- image sizes, ";" between
  YQ011 VARCHAR(17) NOT NULL DEFAULT '',                  -- queued at, YYYYMMDDhhnnsszzz
  YQ012 TEXT NOT NULL DEFAULT '',                         -- the whole job record, one value a line
  PRIMARY KEY (YQ001, YQ002, YQ003)
);
CREATE TABLE YQJOBIMG (
  IM001 VARCHAR(10) NOT NULL COLLATE BINARY,              -- company
  IM002 VARCHAR(10) NOT NULL COLLATE BINARY,              -- program ID
  IM003 VARCHAR(255) NOT NULL COLLATE BINARY,             -- key values joined by "||"
  IM004 INTEGER NOT NULL,                                 -- page, from 1
  IM005 BLOB NOT NULL,                                    -- the image file
  PRIMARY KEY (IM001, IM002, IM003, IM004),
  FOREIGN KEY (IM001, IM002, IM003) REFERENCES YQJOBQUE (YQ001, YQ002, YQ003) ON DELETE CASCADE
);

-- Approvals of sent documents, per workflow form and document key (the key values joined by "||").
CREATE TABLE YQAPPR (
  AP001 VARCHAR(20) NOT NULL COLLATE RTRIM,               -- workflow form ID
  AP002 VARCHAR(255) NOT NULL COLLATE BINARY,             -- document key
  AP003 INTEGER NOT NULL,                                 -- pass
  AP004 INTEGER NOT NULL,                                 -- branch
  AP005 INTEGER NOT NULL,                                 -- order within the branch
  AP006 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,    -- flow role
  AP007 VARCHAR(19) NOT NULL DEFAULT '',                  -- received at
  AP008 VARCHAR(19) NOT NULL DEFAULT '',                  -- approved at
  AP009 VARCHAR(10) NOT NULL DEFAULT '',                  -- result
  AP010 VARCHAR(10) NOT NULL DEFAULT '',                  -- receiver ID
  AP011 VARCHAR(30) NOT NULL DEFAULT '',                  -- receiver name
  AP012 VARCHAR(10) NOT NULL DEFAULT '',                  -- approver ID
  AP013 VARCHAR(30) NOT NULL DEFAULT '',                  -- approver name
  PRIMARY KEY (AP001, AP002, AP003, AP004, AP005)
);

-- Document types, of a document nature.
CREATE TABLE CMSMQ (
  MQ001 VARCHAR(4) NOT NULL COLLATE RTRIM PRIMARY KEY,    -- document type
  MQ002 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- name
  MQ003 VARCHAR(2) NOT NULL DEFAULT '' COLLATE RTRIM,     -- document nature (Y4 stock, 91 voucher)
  MQ004 VARCHAR(1) NOT NULL DEFAULT '' COLLATE RTRIM,     -- kind: 1 voucher, 2 stock movement
  MQ005 VARCHAR(1) NOT NULL DEFAULT 'Y' COLLATE RTRIM     -- "Y" in use
);

-- Currencies and the decimals of their prices, amounts, unit costs and costs amounts.
CREATE TABLE CMSMF (
  MF001 VARCHAR(4) NOT NULL COLLATE RTRIM PRIMARY KEY,    -- currency code
  MF002 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,    -- name
  MF003 INTEGER NOT NULL DEFAULT 0,                       -- unit price decimals
  MF004 INTEGER NOT NULL DEFAULT 0,                       -- amount decimals
  MF005 INTEGER NOT NULL DEFAULT 0,                       -- unit cost decimals
  MF006 INTEGER NOT NULL DEFAULT 0                        -- costs amount decimals
);

-- Departments.
CREATE TABLE CMSME (
  ME001 VARCHAR(6) NOT NULL COLLATE RTRIM PRIMARY KEY,    -- department
  ME002 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- name
  ME003 VARCHAR(1) NOT NULL DEFAULT 'Y' COLLATE RTRIM     -- "Y" in use
);

-- Accounts.
CREATE TABLE ACTMA (
  MA001 VARCHAR(20) NOT NULL COLLATE RTRIM PRIMARY KEY,   -- account
  MA002 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- name
  MA003 VARCHAR(1) NOT NULL DEFAULT 'Y' COLLATE RTRIM,    -- "Y" a detail account that takes postings
  MA004 VARCHAR(1) NOT NULL DEFAULT 'N' COLLATE RTRIM     -- "Y" usable only by the departments of ACTMB
);

-- Account classes: the first digits of the codes of an account class (the branches of the account tree).
CREATE TABLE ACTMC (
  MC001 VARCHAR(20) NOT NULL COLLATE RTRIM PRIMARY KEY,   -- code prefix
  MC002 VARCHAR(30) NOT NULL DEFAULT '' COLLATE RTRIM     -- class name
);

-- Departments an account with MA004 "Y" may be used for.
CREATE TABLE ACTMB (
  MB001 VARCHAR(20) NOT NULL COLLATE RTRIM,               -- account
  MB002 VARCHAR(6) NOT NULL COLLATE RTRIM,                -- department
  PRIMARY KEY (MB001, MB002)
);

-- Journal-entry settings of document types (program VORN74): the master.
CREATE TABLE VORMB (
  MB001 VARCHAR(2) NOT NULL COLLATE RTRIM,                -- document nature
  MB002 VARCHAR(4) NOT NULL COLLATE RTRIM,                -- document type
  MB003 VARCHAR(4) NOT NULL DEFAULT '' COLLATE RTRIM,     -- voucher document type
  MB004 VARCHAR(1) NOT NULL DEFAULT '' COLLATE RTRIM,
  MB005 VARCHAR(1) NOT NULL DEFAULT 'N' COLLATE RTRIM,    -- split by department
  MB006 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,    -- inventory account
  MB007 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,    -- counter account, debit
  MB008 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,
  MB009 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,
  MB010 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,
  MB011 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,
  MB012 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,    -- counter account, credit
  MB013 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,
  MB014 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,
  MB015 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,
  MB016 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,
  MB017 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,
  MB018 VARCHAR(6) NOT NULL DEFAULT '' COLLATE RTRIM,     -- debit summary-text sources
  MB019 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,   -- remark
  MB020 VARCHAR(1) NOT NULL DEFAULT '1' COLLATE RTRIM,
  MB021 VARCHAR(1) NOT NULL DEFAULT 'Y' COLLATE RTRIM,    -- summarise accounts of one document
  MB022 VARCHAR(6) NOT NULL DEFAULT '' COLLATE RTRIM,     -- credit summary-text sources
  MB048 VARCHAR(1) NOT NULL DEFAULT '1' COLLATE RTRIM,    -- 1 one voucher per document, 2 summarised
  UDF01 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM, UDF02 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,
  UDF03 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM, UDF04 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,
  UDF05 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM, UDF06 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,
  UDF07 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM, UDF08 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,
  UDF09 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM, UDF10 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,
  UDF11 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM, UDF12 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,
  UDF51 FLOAT NOT NULL DEFAULT 0, UDF52 FLOAT NOT NULL DEFAULT 0, UDF53 FLOAT NOT NULL DEFAULT 0,
  UDF54 FLOAT NOT NULL DEFAULT 0, UDF55 FLOAT NOT NULL DEFAULT 0, UDF56 FLOAT NOT NULL DEFAULT 0,
  UDF57 FLOAT NOT NULL DEFAULT 0, UDF58 FLOAT NOT NULL DEFAULT 0, UDF59 FLOAT NOT NULL DEFAULT 0,
  UDF60 FLOAT NOT NULL DEFAULT 0, UDF61 FLOAT NOT NULL DEFAULT 0, UDF62 FLOAT NOT NULL DEFAULT 0,
  COMPANY VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,
  CREATOR VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,
  USR_GROUP VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,
  CREATE_DATE VARCHAR(17) NOT NULL DEFAULT '' COLLATE RTRIM,
  MODIFIER VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,
  MODI_DATE VARCHAR(17) NOT NULL DEFAULT '' COLLATE RTRIM,
  FLAG FLOAT NOT NULL DEFAULT 0,                          -- row version: saves counted modulo 1000
  PRIMARY KEY (MB001, MB002)
);

-- Journal-entry settings: counter accounts per department (detail lines).
CREATE TABLE VORMC (
  MC001 VARCHAR(2) NOT NULL COLLATE RTRIM,                -- document nature of the master
  MC002 VARCHAR(4) NOT NULL COLLATE RTRIM,                -- document type of the master
  MC003 VARCHAR(6) NOT NULL COLLATE RTRIM,                -- department
  MC004 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- counter account, debit
  MC005 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,   -- remark
  MC006 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- counter account, credit
  UDF01 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM, UDF02 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,
  UDF03 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM, UDF04 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,
  UDF05 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM, UDF06 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,
  UDF07 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM, UDF08 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,
  UDF09 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM, UDF10 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,
  UDF11 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM, UDF12 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,
  UDF51 FLOAT NOT NULL DEFAULT 0, UDF52 FLOAT NOT NULL DEFAULT 0, UDF53 FLOAT NOT NULL DEFAULT 0,
  UDF54 FLOAT NOT NULL DEFAULT 0, UDF55 FLOAT NOT NULL DEFAULT 0, UDF56 FLOAT NOT NULL DEFAULT 0,
  UDF57 FLOAT NOT NULL DEFAULT 0, UDF58 FLOAT NOT NULL DEFAULT 0, UDF59 FLOAT NOT NULL DEFAULT 0,
  UDF60 FLOAT NOT NULL DEFAULT 0, UDF61 FLOAT NOT NULL DEFAULT 0, UDF62 FLOAT NOT NULL DEFAULT 0,
  COMPANY VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,
  CREATOR VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,
  USR_GROUP VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,
  CREATE_DATE VARCHAR(17) NOT NULL DEFAULT '' COLLATE RTRIM,
  MODIFIER VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,
  MODI_DATE VARCHAR(17) NOT NULL DEFAULT '' COLLATE RTRIM,
  FLAG FLOAT NOT NULL DEFAULT 0,
  PRIMARY KEY (MC001, MC002, MC003),
  FOREIGN KEY (MC001, MC002) REFERENCES VORMB (MB001, MB002) ON UPDATE CASCADE ON DELETE CASCADE
);

-- Items: the goods the stock documents move.
CREATE TABLE INVMB (
  MB001 VARCHAR(20) NOT NULL COLLATE RTRIM PRIMARY KEY,   -- item
  MB002 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- name
  MB003 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- model and size
  MB004 VARCHAR(4) NOT NULL DEFAULT '' COLLATE RTRIM      -- stock unit
);

-- Stock requisitions (program INVN01), documents that are confirmed: the head with its status.
CREATE TABLE INVTA (
  TA001 VARCHAR(4) NOT NULL COLLATE RTRIM,                -- document type
  TA002 VARCHAR(11) NOT NULL COLLATE RTRIM,               -- document number
  TA003 VARCHAR(8) NOT NULL DEFAULT '' COLLATE RTRIM,     -- document date
  TA004 VARCHAR(6) NOT NULL DEFAULT '' COLLATE RTRIM,     -- department
  TA005 VARCHAR(255) NOT NULL DEFAULT '' COLLATE RTRIM,   -- remark
  TA006 VARCHAR(1) NOT NULL DEFAULT 'N' COLLATE RTRIM,    -- status: N, Y confirmed, V void, U withdrawn
  TA007 VARCHAR(8) NOT NULL DEFAULT '' COLLATE RTRIM,     -- confirm date
  TA008 VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,    -- confirmer
  TA009 VARCHAR(1) NOT NULL DEFAULT 'N' COLLATE RTRIM,    -- sign-off: N not sent, S sent, 1 under way, 3 approved, ...
  COMPANY VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,
  CREATOR VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,
  USR_GROUP VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,
  CREATE_DATE VARCHAR(17) NOT NULL DEFAULT '' COLLATE RTRIM,
  MODIFIER VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,
  MODI_DATE VARCHAR(17) NOT NULL DEFAULT '' COLLATE RTRIM,
  FLAG FLOAT NOT NULL DEFAULT 0,
  PRIMARY KEY (TA001, TA002)
);

-- Stock requisitions: the lines, which carry the status of their head.
CREATE TABLE INVTB (
  TB001 VARCHAR(4) NOT NULL COLLATE RTRIM,                -- document type of the head
  TB002 VARCHAR(11) NOT NULL COLLATE RTRIM,               -- document number of the head
  TB003 VARCHAR(4) NOT NULL COLLATE RTRIM,                -- line number
  TB004 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,    -- item
  TB005 FLOAT NOT NULL DEFAULT 0,                         -- quantity
  TB006 VARCHAR(1) NOT NULL DEFAULT 'N' COLLATE RTRIM,    -- status, as the head's
  COMPANY VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,
  CREATOR VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,
  USR_GROUP VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,
  CREATE_DATE VARCHAR(17) NOT NULL DEFAULT '' COLLATE RTRIM,
  MODIFIER VARCHAR(10) NOT NULL DEFAULT '' COLLATE RTRIM,
  MODI_DATE VARCHAR(17) NOT NULL DEFAULT '' COLLATE RTRIM,
  FLAG FLOAT NOT NULL DEFAULT 0,
  PRIMARY KEY (TB001, TB002, TB003),
  FOREIGN KEY (TB001, TB002) REFERENCES INVTA (TA001, TA002) ON UPDATE CASCADE ON DELETE CASCADE
);

-- Files the document vault keeps (DocvaultC.VaultClass1), by the key of what they document.
CREATE TABLE CMSMV (
  MV001 VARCHAR(20) NOT NULL DEFAULT '' COLLATE RTRIM,    -- key the file documents (a document type, an item)
  MV002 VARCHAR(20) NOT NULL COLLATE RTRIM,               -- vault document ID
  MV003 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- version
  MV004 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- the file's name in the vault folder
  MV005 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- title
  PRIMARY KEY (MV002, MV003)
);
