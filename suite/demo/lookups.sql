-- The host's look-up definitions of the demo company (loaded after schema.sql and seed.sql). By table
-- and number: LK004 is the SELECT a validator check or query runs (the found values are the columns
-- of its first row), LK005 the SELECT whose rows the look-up window offers (the code first). ?1, ?2,
-- ... take the caller's parameters in order. Number "SEQ" of a table selects the highest document
-- number so far (parameters: the key values but the last, then the date).
CREATE TABLE ADMLK (
  LK001 VARCHAR(10) NOT NULL COLLATE RTRIM,               -- table
  LK002 VARCHAR(4) NOT NULL COLLATE RTRIM,                -- number
  LK003 VARCHAR(60) NOT NULL DEFAULT '' COLLATE RTRIM,    -- title of the look-up window
  LK004 TEXT NOT NULL DEFAULT '',                         -- check and query
  LK005 TEXT NOT NULL DEFAULT '',                         -- look-up window
  PRIMARY KEY (LK001, LK002)
);

INSERT INTO ADMLK (LK001, LK002, LK003, LK004, LK005) VALUES
  -- Program information: name, print program, transaction server and its program ID, (unused),
  -- sign-off settings 5 and 6, program flag, kind letter, English name.
  ('ADMMB', '06', '作业程序',
   'SELECT MB002, MB003, MB004, MB005, '''', MB006, MB007, MB008, MB009, MB011 FROM ADMMB WHERE MB001 = ?1', ''),

  -- Document types: [type, nature, kind] checks; [nature, kind, ...] lists.
  ('CMSMQ', '70', '单别信息',
   'SELECT MQ002 FROM CMSMQ WHERE MQ001 = ?1 AND MQ003 = ?2 AND MQ004 = ?3 AND MQ005 = ''Y''', ''),
  ('CMSMQ', '08', '单别信息', 'SELECT MQ002 FROM CMSMQ WHERE MQ001 = ?1 AND MQ003 = ?2 AND MQ005 = ''Y''', ''),
  ('CMSMQ', '25', '凭证单别信息',
   'SELECT MQ002 FROM CMSMQ WHERE MQ001 = ?1 AND MQ003 = ?2 AND MQ004 = ?3 AND MQ005 = ''Y''', ''),
  ('CMSMQ', '67', '单别信息', '',
   'SELECT MQ001, MQ002 FROM CMSMQ WHERE MQ003 = ?1 AND MQ004 = ?2 AND MQ005 = ''Y'' ORDER BY MQ001'),
  ('CMSMQ', '23', '凭证单别信息', '',
   'SELECT MQ001, MQ002 FROM CMSMQ WHERE MQ003 = ?1 AND MQ004 = ?2 AND MQ005 = ''Y'' ORDER BY MQ001'),

  -- Query schemes: [name, user, program] the user already has.
  ('DOCUS', '01', '查询方案',
   'SELECT NCONDITION FROM ADMCS WHERE NCONDITION = ?1 AND CREATOR = ?2 AND PROGRAMME = ?3', ''),

  -- Journal-entry settings: [nature, document type, ''] is taken.
  ('VORMB', '01', '分录设置', 'SELECT MB001, MB002 FROM VORMB WHERE MB001 = ?1 AND MB002 = ?2', ''),

  -- Accounts: [account] a detail account; [account, department] one the department may use;
  -- completions by the typed beginning ([typed, current value, department] for a department's).
  ('ACTMA', '06', '会计科目信息', 'SELECT MA002 FROM ACTMA WHERE MA001 = ?1 AND MA003 = ''Y''', ''),
  ('ACTMA', '07', '会计科目信息',
   'SELECT MA002 FROM ACTMA WHERE MA001 = ?1 AND MA003 = ''Y'' AND (MA004 <> ''Y'' OR EXISTS '
   || '(SELECT 1 FROM ACTMB WHERE ACTMB.MB001 = ACTMA.MA001 AND ACTMB.MB002 = ?2))', ''),
  ('ACTMA', '66', '会计科目信息', '',
   'SELECT MA001, MA002 FROM ACTMA WHERE MA003 = ''Y'' AND MA001 LIKE ?1 || ''%'' ORDER BY MA001'),
  ('ACTMA', '72', '会计科目信息', '',
   'SELECT MA001, MA002 FROM ACTMA WHERE MA003 = ''Y'' AND MA001 LIKE ?1 || ''%'' ORDER BY MA001'),
  ('ACTMA', '76', '会计科目信息', '',
   'SELECT MA001, MA002 FROM ACTMA WHERE MA003 = ''Y'' AND MA001 LIKE ?1 || ''%'' AND (MA004 <> ''Y'' OR EXISTS '
   || '(SELECT 1 FROM ACTMB WHERE ACTMB.MB001 = ACTMA.MA001 AND ACTMB.MB002 = ?3)) ORDER BY MA001'),

  -- User-field labels: [table] lists [field, label for the Chinese interfaces, label for others];
  -- [table, field] a line field's label.
  ('ADMMD', '03', '自定义栏位名称', 'SELECT MD002, MD003, MD004 FROM ADMMD WHERE MD001 = ?1 ORDER BY MD002', ''),
  ('ADMMD', '02', '自定义栏位名称', 'SELECT MD003 FROM ADMMD WHERE MD001 = ?1 AND MD002 = ?2', ''),
  -- Look-up links of the format documents: ["1", table, number] answers [table, number] of a look-up
  -- window that exists.
  ('F2LINK', '01', '查询链接',
   'SELECT LK001, LK002 FROM ADMLK WHERE ?1 = ''1'' AND LK001 = ?2 AND LK002 = ?3 AND LK005 <> ''''', ''),

  -- Departments: [department] checks; the list by the typed beginning and, when given, only those of
  -- a comma list (the departments a user may use).
  ('CMSME', '01', '部门信息', 'SELECT ME002 FROM CMSME WHERE ME001 = ?1 AND ME003 = ''Y''',
   'SELECT ME001, ME002 FROM CMSME WHERE ME003 = ''Y'' AND ME001 LIKE ?1 || ''%'' '
   || 'AND (?2 IS NULL OR instr('','' || ?2 || '','', '','' || ME001 || '','') > 0) ORDER BY ME001'),

  -- Vault documents: [key] the document ID and highest version of the file kept for it.
  ('CMSMV', '07', '文管文件',
   'SELECT MV002, MV003 FROM CMSMV WHERE MV001 = ?1 ORDER BY CAST(MV003 AS INTEGER) DESC, MV003 DESC', ''),
  -- Item documents: [item] the document ID and highest version of the file kept for an item of INVMB.
  ('INVMB', '12', '品号文管文件',
   'SELECT MV002, MV003 FROM INVMB JOIN CMSMV ON MV001 = MB001 WHERE MB001 = ?1 '
   || 'ORDER BY CAST(MV003 AS INTEGER) DESC, MV003 DESC', ''),

  -- Number columns of a table: [table] lists [column, precision, scale].
  ('NUMFD', '01', '数值栏位定义', 'SELECT FD002, FD003, FD004 FROM ADMFD WHERE FD001 = ?1 ORDER BY FD002', ''),

  -- Account tree filters: every detail account; the detail accounts a department [department] may use.
  ('ACTMA', '09', '会计科目', '', 'SELECT MA001, MA002 FROM ACTMA WHERE MA003 = ''Y'' ORDER BY MA001'),
  ('ACTMA', '10', '会计科目', '',
   'SELECT MA001, MA002 FROM ACTMA WHERE MA003 = ''Y'' AND (MA004 <> ''Y'' OR EXISTS '
   || '(SELECT 1 FROM ACTMB WHERE ACTMB.MB001 = ACTMA.MA001 AND ACTMB.MB002 = ?1)) ORDER BY MA001'),

  -- Sign-off: [program, document type] answers the rows of the type's settings (the "****" ones when
  -- the type has none): [program, workflow form, type, field, its table, workflow column].
  ('ADMMQ', '02', '签核设置',
   'SELECT MQ001, MQ005, MQ002, MF004, MF005, MF006 FROM ADMMQ LEFT JOIN YQSMF ON MF001 = MQ001 AND MF002 = MQ002 '
   || 'WHERE MQ001 = ?1 AND MQ002 = COALESCE((SELECT MQ002 FROM ADMMQ WHERE MQ001 = ?1 AND MQ002 = ?2), ''****'') '
   || 'ORDER BY MF003', ''),
  -- Users: [user] checks an active user (answering the name); the look-up window lists them.
  ('XKVMA', '01', '人员信息', 'SELECT MF002 FROM ADMMF WHERE MF001 = ?1 AND MF005 = ''Y''',
   'SELECT MF001, MF002 FROM ADMMF WHERE MF005 = ''Y'' ORDER BY MF001'),
  -- The workflow job queue: [company, program, key values] finds a waiting request.
  ('YQJOBQUE', '02', '签核队列', 'SELECT YQ004, YQ011 FROM YQJOBQUE WHERE YQ001 = ?1 AND YQ002 = ?2 AND YQ003 = ?3', '');
