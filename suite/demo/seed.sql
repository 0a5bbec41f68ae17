-- Seed of the demo company database: one company, its users and rights, the configuration of the
-- journal-entry settings program VORN74, its look-ups and a handful of realistic settings.

INSERT INTO ADMMA VALUES ('DEMO', '华东演示制造有限公司', 'DEMO'), ('DEMO2', '华南演示贸易有限公司', 'DEMO2');

INSERT INTO ADMMB (MB001, MB002, MB003, MB006, MB007, MB008, MB009, MB010, MB011, MB012, MB013) VALUES
  ('VORN74', '分录设置作业', 'VORR74', '', '', 'N', 'Z', 'VOR', 'Journal-Entry Settings', '分錄設置作業', 'VORN74C'),
  ('INVN01', '领料单作业', 'INVR01', 'INVN01F', 'RW', 'N', 'E', 'INV', 'Stock Requisitions', '領料單作業', 'INVN01C');

INSERT INTO ADMMC (MC001, MC002, MC003) VALUES
  ('DEMO', 'XKV002', 'DEMO'),
  ('DEMO', 'SYS001', '1'),
  ('DEMO', 'SYS002', '/'),
  ('DEMO', 'SYS003', 'RMB'),
  ('DEMO', 'SYS024', '0'),
  ('DEMO', 'SYS025', '1'),
  ('DEMO', 'SYS053', '1'),
  ('DEMO', 'SYS054', '1'),
  ('DEMO', 'SYS055', '1'),
  ('DEMO', 'SYS056', '1'),
  ('DEMO', 'SYS060', 'N'),
  ('DEMO', 'sys068', '2'),
  ('DEMO', 'SYS150', 'Y'),
  ('DEMO', 'SYS151', '500'),
  ('DEMO', 'SYS174', 'N');

-- Users: DS administers; U01 and U02 keep the settings of group G01; U03 of G02 only reads;
-- U04 has left and may no longer sign in; U05 works for the second company; U06 of G02 may not delete.
INSERT INTO ADMMF VALUES
  ('DS', '系统管理员', 'DEMO', 'ADMIN', 'Y'),
  ('U01', '张伟', 'DEMO', 'G01', 'Y'),
  ('U02', '李娜', 'DEMO', 'G01', 'Y'),
  ('U03', '王芳', 'DEMO', 'G02', 'Y'),
  ('U04', '赵磊', 'DEMO', 'G02', 'N'),
  ('U05', '陈静', 'DEMO2', 'G03', 'Y'),
  ('U06', '刘洋', 'DEMO', 'G02', 'Y');
INSERT INTO ADMMG VALUES ('DS', 'G01'), ('DS', 'G02'), ('U03', 'G01');

-- POWER_DATA: field 2 "Y" decides per document; field 3 positions 2-6 modify, delete, confirm,
-- unconfirm, print of own documents, 9 add, 12 void; fields 4 and 5 positions 2-6 the same and 7
-- void for group and other documents. ADMIN may do everything; G01 everything with its own and its
-- group's documents, nothing with others' (nor unconfirm its group's requisitions); U03 only
-- queries and prints; U06 deletes nothing, changes its own and its group's documents and may
-- confirm others' requisitions.
INSERT INTO ADMMH VALUES
  ('ADMIN', 'VORN74', 'Y,Y,N,YYYYYYYYYYYY,YYYYYYY,YYYYYYY', ''),
  ('G01', 'VORN74', 'Y,Y,Y,YYYYYYYYYYYY,YYYYYYY,NNNNNNN', ''),
  ('U03', 'VORN74', 'Y,Y,N,YNNNNYNNNNNN,NNNNNNN,NNNNNNN', ''),
  ('U06', 'VORN74', 'Y,Y,Y,YYNYYYYYYYYY,YYNYYYY,NNNNNYN', ''),
  ('ADMIN', 'INVN01', 'Y,Y,N,YYYYYYYYYYYY,YYYYYYY,YYYYYYY', ''),
  ('G01', 'INVN01', 'Y,Y,Y,YYYYYYYYYYYY,YYYYNYY,NNNNNNN', ''),
  ('U03', 'INVN01', 'Y,Y,N,YNNNNYNNNNNN,NNNNNNN,NNNNNNN', ''),
  ('U06', 'INVN01', 'Y,Y,Y,YYNYYYYYYYYY,YYNYYYY,NNNYNYN', '');

-- Group G02 may use the departments D01 and D02 only.
INSERT INTO ADMMI VALUES
  ('G02', 'VORMC', 'MC003', 'D01'),
  ('G02', 'VORMC', 'MC003', 'D02');

-- Server parameters for every program, then the configuration of VORN74.
INSERT INTO ADMMS (MS001, MS002, MS003, MS004, MS005) VALUES
  ('', '', 'MAX_RECORD', '40', 'Y'),
  ('', '', 'BaseLimited', 'N', 'Y'),
  ('VORN74', '', 'BaseLimited', 'Y', 'Y'),
  ('VORN74', '', 'M11_TABLE', 'VORMB', 'Y'),
  ('VORN74', '', 'M11_KEY', 'MB001,MB002', 'Y'),
  ('VORN74', '', 'M11_SELECT', 'select VORMB.*, Q1.MQ002 as MB002C, Q2.MQ002 as MB003C, A1.MA002 as MB006C, A2.MA002 as MB007C, A3.MA002 as MB012C from VORMB VORMB left join CMSMQ Q1 on Q1.MQ001 = VORMB.MB002 left join CMSMQ Q2 on Q2.MQ001 = VORMB.MB003 left join ACTMA A1 on A1.MA001 = VORMB.MB006 left join ACTMA A2 on A2.MA001 = VORMB.MB007 left join ACTMA A3 on A3.MA001 = VORMB.MB012', 'Y'),
  ('VORN74', '', 'D11_TABLE', 'VORMC', 'Y'),
  ('VORN74', '', 'D11_KEY', 'MC001,MC002,MC003', 'Y'),
  ('VORN74', '', 'D11_SELECT', 'select VORMC.*, E1.ME002 as MC003C, A4.MA002 as MC004C, A5.MA002 as MC006C from VORMC VORMC left join CMSME E1 on E1.ME001 = VORMC.MC003 left join ACTMA A4 on A4.MA001 = VORMC.MC004 left join ACTMA A5 on A5.MA001 = VORMC.MC006', 'Y'),
  ('VORN74', '', 'H11_TABLE', '', 'Y'),
  ('VORN74', '', 'H11_KEY', '', 'Y'),
  ('VORN74', '', 'F11_TABLE', '', 'Y'),
  ('VORN74', '', 'F11_KEY', '', 'Y'),
  ('VORN74', '', 'READ_TABLES', 'CMSMQ,CMSME,ACTMA', 'N'),
  ('INVN01', '', 'M11_TABLE', 'INVTA', 'Y'),
  ('INVN01', '', 'M11_KEY', 'TA001,TA002', 'Y'),
  ('INVN01', '', 'D11_TABLE', 'INVTB', 'Y'),
  ('INVN01', '', 'D11_KEY', 'TB001,TB002,TB003', 'Y'),
  ('INVN01', '', 'STATUS_FIELD', 'TA006', 'N'),
  ('INVN01', '', 'BODY_STATUS_FIELD', 'TB006', 'N'),
  ('INVN01', '', 'CONFIRM_DATE_FIELD', 'TA007', 'N'),
  ('INVN01', '', 'CONFIRMER_FIELD', 'TA008', 'N'),
  ('INVN01', '', 'SIGNOFF_FIELD', 'TA009', 'N'),
  ('INVN01', '', 'READ_TABLES', 'CMSMQ,CMSME', 'N');

INSERT INTO ADMMT VALUES ('DEMO', 'VORN74',
  '<?xml version="1.0" encoding="GB2312"?><MT_User CompanyID="DEMO" ProgID="VORN74"><Components><Component ID="edMB019"><Hint>[F2]常用语查询</Hint><DisplayLabel>备注说明</DisplayLabel></Component><Component ID="edMB003"><Required>-1</Required></Component><Component ID="edUDF04"><DataSource>ACTMA</DataSource><RefFileID>ACTMA-66</RefFileID><RefCondID>MB006</RefCondID></Component><Component ID="edUDF05"><DataSource>Custom</DataSource></Component></Components><gdBody1><Field ID="MC005"><DisplayWidth>24</DisplayWidth><DisplayLabel>部门备注</DisplayLabel></Field><Field ID="UDF01"><Visible>True</Visible></Field><Field ID="UDF02"><Visible>True</Visible><DataSource>ACTMA</DataSource><RefFileID>ACTMA-66</RefFileID></Field><Field ID="UDF03"><Visible>True</Visible><ControlType>Combo</ControlType><Items>常规&#13;&#10;常规&#10;加急&#13;&#10;加急</Items><DefaultText>常规</DefaultText></Field></gdBody1></MT_User>');
-- The second company keeps no screen-format document: its programs show their own screens.

INSERT INTO ADMNH VALUES ('VORN74', '分录设置颜色',
  '<colormanager><head><component name="gdHead" enable="Y"><condition value="VORMB.MB005 = ''Y''" colorx="8388608" bkcolor="15794175" msg="区分部门"/><condition value="VORMB.MB048 = ''2''" colorx="32768" bkcolor="16777215" msg="汇总开立"/></component><component name="edMB006" enable="Y"><condition value="VORMB.MB006 = ''''" colorx="255" bkcolor="16777215" msg="未设存货科目"/></component></head><body><component name="gdBody1" enable="Y"><condition value="VORMC.MC006 = ''''" colorx="255" bkcolor="16777215" msg="未设贷方科目"/></component><component name="cdsBody1MC004" enable="N"><condition value="1 = 1" colorx="0" bkcolor="0"/></component></body></colormanager>');

INSERT INTO ADMCS VALUES
  ('材料类单别', 'DS', 'VORN74', '500' || char(7) || '单别' || char(13, 10) || '起始于' || char(13, 10) || '5' || char(13, 10) || 'AND' || char(8), 0, '20240108');

INSERT INTO ADMMD VALUES
  ('VORMB', 'UDF01', '备用说明', 'Spare note'),
  ('VORMB', 'UDF02', '存货科目名称', 'Inventory account name'),
  ('VORMB', 'UDF04', '参考科目', 'Reference account'),
  ('VORMB', 'UDF05', '常用说明', 'Common remark'),
  ('VORMC', 'UDF01', '借方科目名称', 'Debit account name'),
  ('VORMC', 'UDF02', '存货科目名称', 'Inventory account name');

-- User-defined fields of the journal-entry settings: the name of a fixed account, and the names of the
-- inventory account of a setting (also shown in its lines) and of the debit account of a line
-- (related fields).
INSERT INTO ADMTK VALUES ('VOR74UDF', '分录设置自定义栏位', 'Y');
INSERT INTO ADMTL (TL001, TL002, TL003, TL005, TL006, TL010, TL011, TL012, TL013) VALUES
  ('VOR74UDF', '0001', 'VORN74', 'Z01', 'UDF01', 'Y', 1, '', 'SELECT MA002 FROM $$ACTMA WHERE MA001 = ''1403'''),
  ('VOR74UDF', '0002', 'VORN74', 'Z01', 'UDF02', 'Y', 2, 'VORMB.MB006', 'SELECT MA002 FROM $$ACTMA WHERE MA001 = ?1'),
  ('VOR74UDF', '0003', 'VORN74', 'Z01D', 'UDF01', 'Y', 1, 'VORMC.MC004', 'SELECT MA002 FROM $$ACTMA WHERE MA001 = ?1'),
  ('VOR74UDF', '0004', 'VORN74', 'Z01', 'UDF03', 'N', 3, '', 'SELECT ''not in use'''),
  ('VOR74UDF', '0005', 'VORN74', 'F01', 'UDF02', 'Y', 1, 'other.VORMB.MB006', 'SELECT MA002 FROM $$ACTMA WHERE MA001 = ?1'),
  ('VOR74UDF', '0006', 'VORN74', 'Z01D', 'UDF02', 'Y', 2, 'VORMB.MB006', 'SELECT MA002 FROM $$ACTMA WHERE MA001 = ?1');
-- Where a copied setting takes its values from: the inventory account of the source document.
INSERT INTO ADMTJ (TJ001, TJ002, TJ003, TJ004, TJ005) VALUES ('VORN74', 'F01', 'VORMB.', 1, 'MB006');

INSERT INTO CMSMQ (MQ001, MQ002, MQ003, MQ004) VALUES
  ('5101', '领料单', 'Y4', '2'),
  ('5102', '退料单', 'Y4', '2'),
  ('5801', '成品入库单', 'Y4', '2'),
  ('5802', '销货出库单', 'Y4', '2'),
  ('5901', '库存调整单', 'Y4', '2'),
  ('5902', '调拨单', 'Y4', '2'),
  ('9101', '记账凭证', '91', '1'),
  ('9102', '转账凭证', '91', '1'),
  ('9103', '收款凭证', '91', '1');

INSERT INTO CMSMF VALUES
  ('RMB', '人民币', 4, 2, 4, 2),
  ('USD', '美元', 4, 2, 5, 2),
  ('HKD', '港币', 4, 2, 4, 2),
  ('JPY', '日元', 2, 0, 2, 0);

-- The number columns of the journal-entry settings: user-defined numbers and the row version.
WITH RECURSIVE n(i) AS (SELECT 51 UNION ALL SELECT i + 1 FROM n WHERE i < 62)
INSERT INTO ADMFD SELECT t.name, 'UDF' || n.i, 16, 4 FROM n, (SELECT 'VORMB' AS name UNION ALL SELECT 'VORMC') t;
INSERT INTO ADMFD VALUES ('VORMB', 'FLAG', 3, 0), ('VORMC', 'FLAG', 3, 0);

INSERT INTO CMSME (ME001, ME002) VALUES
  ('D01', '管理部'), ('D02', '生产一部'), ('D03', '生产二部'), ('D04', '销售部'), ('D05', '财务部');

INSERT INTO ACTMA (MA001, MA002, MA003, MA004) VALUES
  ('1403', '原材料', 'Y', 'N'),
  ('1405', '库存商品', 'Y', 'N'),
  ('2202', '应付账款', 'Y', 'N'),
  ('5001', '生产成本', 'Y', 'Y'),
  ('6401', '主营业务成本', 'Y', 'N'),
  ('6601', '销售费用', 'Y', 'Y'),
  ('6602', '管理费用', 'Y', 'Y'),
  ('6711', '营业外支出', 'Y', 'N');
INSERT INTO ACTMC (MC001, MC002) VALUES
  ('1', '资产类'), ('2', '负债类'), ('3', '共同类'), ('4', '所有者权益类'), ('5', '成本类'), ('6', '损益类');
INSERT INTO ACTMB VALUES
  ('5001', 'D02'), ('5001', 'D03'), ('6601', 'D04'), ('6602', 'D01'), ('6602', 'D05');

INSERT INTO VORMB (MB001, MB002, MB003, MB005, MB006, MB007, MB012, MB018, MB019, MB021, MB022, MB048,
                   COMPANY, CREATOR, USR_GROUP, CREATE_DATE, MODIFIER, MODI_DATE, FLAG) VALUES
  ('Y4', '5101', '9101', 'Y', '1403', '', '', '15', '领料按部门分摊', 'Y', '15', '1',
   'DEMO', 'U01', 'G01', '20240105093012345', 'U02', '20240312141503120', 3),
  ('Y4', '5102', '9101', 'N', '1403', '5001', '1403', '12', '', 'Y', '12', '1',
   'DEMO', 'U01', 'G01', '20240105094500000', '', '', 1),
  ('Y4', '5801', '9102', 'N', '1405', '5001', '1405', '125', '成品入库', 'N', '125', '2',
   'DEMO', 'DS', 'ADMIN', '20240106101000000', '', '', 1),
  ('Y4', '5802', '9102', 'N', '1405', '6401', '1405', '14', '', 'Y', '14', '2',
   'DEMO', 'U03', 'G02', '20240106103000000', '', '', 1);

INSERT INTO VORMC (MC001, MC002, MC003, MC004, MC005, MC006, COMPANY, CREATOR, USR_GROUP, CREATE_DATE, FLAG) VALUES
  ('Y4', '5101', 'D01', '6602', '管理部领用', '1403', 'DEMO', 'U01', 'G01', '20240105093012345', 1),
  ('Y4', '5101', 'D02', '5001', '', '1403', 'DEMO', 'U01', 'G01', '20240105093012345', 1),
  ('Y4', '5101', 'D04', '6601', '样品领用', '', 'DEMO', 'U02', 'G01', '20240312141503120', 1);

-- Items of the stock documents.
INSERT INTO INVMB (MB001, MB002, MB003, MB004) VALUES
  ('M-1001', '冷轧钢板', '1.0mm×1250mm', '张'),
  ('M-1002', '六角螺栓', 'M8×30', '个'),
  ('M-2001', '包装纸箱', '600×400×300', '个'),
  ('M-3001', '润滑油', '46号 18L', '桶');

-- Stock requisitions of both groups in every status.
INSERT INTO INVTA (TA001, TA002, TA003, TA004, TA005, TA006, TA007, TA008,
                   COMPANY, CREATOR, USR_GROUP, CREATE_DATE, FLAG) VALUES
  ('5101', '20240115001', '20240115', 'D02', '一号线领料', 'N', '', '', 'DEMO', 'U01', 'G01', '20240115083000000', 1),
  ('5101', '20240116001', '20240116', 'D03', '', 'Y', '20240117', 'U01', 'DEMO', 'U02', 'G01', '20240116090000000', 2),
  ('5101', '20240118001', '20240118', 'D01', '作废', 'V', '', '', 'DEMO', 'DS', 'ADMIN', '20240118100000000', 2),
  ('5101', '20240120001', '20240120', 'D02', '退料', 'N', '', '', 'DEMO', 'U03', 'G02', '20240120110000000', 1),
  ('5101', '20240122001', '20240122', 'D01', '', 'N', '', '', 'DEMO', 'U06', 'G02', '20240122141500000', 1),
  ('5101', '20240123001', '20240123', 'D02', '待重审', 'U', '', '', 'DEMO', 'U01', 'G01', '20240123093000000', 3),
  ('5101', '20240125001', '20240125', 'D04', '', 'N', '', '', 'DEMO', '', '', '', 999);
INSERT INTO INVTB (TB001, TB002, TB003, TB004, TB005, TB006, COMPANY, CREATOR, USR_GROUP, FLAG) VALUES
  ('5101', '20240115001', '0001', 'M-1001', 20, 'N', 'DEMO', 'U01', 'G01', 1),
  ('5101', '20240115001', '0002', 'M-1002', 5, 'N', 'DEMO', 'U01', 'G01', 1),
  ('5101', '20240116001', '0001', 'M-1001', 8, 'Y', 'DEMO', 'U02', 'G01', 2),
  ('5101', '20240118001', '0001', 'M-2001', 1, 'V', 'DEMO', 'DS', 'ADMIN', 2),
  ('5101', '20240120001', '0001', 'M-1002', 2, 'N', 'DEMO', 'U03', 'G02', 1),
  ('5101', '20240122001', '0001', 'M-3001', 12, 'N', 'DEMO', 'U06', 'G02', 1),
  ('5101', '20240123001', '0001', 'M-1001', 4, 'U', 'DEMO', 'U01', 'G01', 3);

-- Sign-off states: the confirmed requisition was approved, the one of U06 is under way.
UPDATE INVTA SET TA009 = '3' WHERE TA002 = '20240116001';
UPDATE INVTA SET TA009 = '1' WHERE TA002 = '20240122001';

-- Files of the document vault (make-demo writes them into the vault folder).
INSERT INTO CMSMV VALUES
  ('5101', 'DOC-0001', '1', 'DOC-0001-1.txt', '领料单填写说明 (旧版)'),
  ('5101', 'DOC-0001', '2', 'DOC-0001-2.txt', '领料单填写说明'),
  ('5801', 'DOC-0002', '1', 'DOC-0002-1.txt', '成品入库规范'),
  ('M-1001', 'DOC-0101', '1', 'DOC-0101-1.txt', '冷轧钢板检验标准 (旧版)'),
  ('M-1001', 'DOC-0101', '2', 'DOC-0101-2.txt', '冷轧钢板检验标准'),
  ('M-1002', 'DOC-0102', '1', 'DOC-0102-1.txt', '六角螺栓图纸');

-- U02 works with colour management on in every program: the settings' colours show in the browse grid,
-- the header and the lines, and the colour query button filters by them.
INSERT INTO ADMUD VALUES ('DEMO', 'U02', '********************', 'InputSettings003',
  '<InputSettings003><IsColorManage>True</IsColorManage></InputSettings003>');

-- The host's messages (E 000032 and I 200010 carry a finished text as their one argument).
INSERT INTO ADMMM VALUES
  ('C', '000001', '确定要删除当前资料吗?', 'Delete the current record?'),
  ('C', '000002', '资料已修改, 确定要放弃修改吗?', 'Discard the changes?'),
  ('C', '000004', '新增的资料尚未保存, 确定要放弃吗?', 'Discard the new record?'),
  ('C', '000005', '确定要删除全部单身资料吗?', 'Delete every detail line?'),
  ('C', '200002', '确定要变更作废状态吗?', 'Change the void state?'),
  ('D', '000001', '新增的资料尚未保存, 是否保存?', 'Save the new record?'),
  ('D', '000002', '资料已修改, 是否保存?', 'Save the changes?'),
  ('E', '000001', '%s 输入的值不存在!', '%s: the value does not exist.'),
  ('E', '000002', '%s 资料重复!', '%s: the value already exists.'),
  ('E', '000003', '%s 不可空白!', '%s may not be empty.'),
  ('E', '000004', '您没有使用本作业的权限!%s', 'You have no rights for this program.%s'),
  ('E', '000005', '日期格式错误!', 'Invalid date.'),
  ('E', '000007', '删除失败!%s', 'Delete failed.%s'),
  ('E', '000008', '保存失败!%s', 'Save failed.%s'),
  ('E', '000009', '单据日期已关账, 不可变更!%s', 'The document date is closed.%s'),
  ('E', '000032', '%s', '%s'),
  ('E', '000033', '取得单号失败!', 'No document number could be given.'),
  ('E', '000038', '作业启动参数不足!%s', 'Not enough start parameters.%s'),
  ('E', '100007', '单别不存在或性质不符!%s', 'Unknown document type or wrong nature.%s'),
  ('E', '100009', '会计科目不存在或不可用于该部门!%s', 'Unknown account, or not for this department.%s'),
  ('E', '100280', '%s 超出上限 %s!', '%s exceeds the limit %s.'),
  ('E', '100288', '%s 低于下限 %s!', '%s is below the limit %s.'),
  ('E', '200128', '通知发送失败!%s', 'The notice was not sent.%s'),
  ('E', '200129', '通知被拒绝!%s', 'The notice was refused.%s'),
  ('E', '200130', '单据已在签核队列中!%s', 'The document is already waiting for sign-off.%s'),
  ('E', '200132', '找不到签核设置!%s', 'No sign-off settings.%s'),
  ('E', '200140', '单据 %s 不存在!', 'Document %s does not exist.'),
  ('E', '200141', '单据 %s 已作废!', 'Document %s is void.'),
  ('E', '200142', '单据 %s 已审核!', 'Document %s is already confirmed.'),
  ('E', '200143', '单据 %s 尚未审核, 不可取消审核!', 'Document %s is not confirmed.'),
  ('E', '200144', '单据 %s 已被其他用户修改, 请重新查询!', 'Document %s was changed by another user. Query it again.'),
  ('E', '200145', '您没有审核单据 %s 的权限!', 'You may not confirm document %s.'),
  ('E', '200146', '您没有取消审核单据 %s 的权限!', 'You may not unconfirm document %s.'),
  ('E', '200147', '您没有作废单据 %s 的权限!', 'You may not void document %s.'),
  ('E', '200148', '审核日期 %s 无效!', 'Invalid confirm date %s.'),
  ('E', '200149', '审核交易无法执行!%s', 'The transaction cannot run.%s'),
  ('E', '200570', '您没有单头资料的基础资料权限!%s', 'No base-data rights for the header.%s'),
  ('E', '200571', '您没有以下单头资料的基础资料权限:%s', 'No base-data rights for these header rows:%s'),
  ('E', '200572', '您没有单身资料的基础资料权限!%s', 'No base-data rights for the lines.%s'),
  ('E', '200573', '您没有以下单身资料的基础资料权限:%s', 'No base-data rights for these lines:%s'),
  ('E', '200574', '您没有子单身资料的基础资料权限!%s', 'No base-data rights for the sub-lines.%s'),
  ('E', '200575', '您没有以下子单身资料的基础资料权限:%s', 'No base-data rights for these sub-lines:%s'),
  ('I', '000006', '%s 已自动编号为 %s', '%s was numbered %s.'),
  ('I', '200007', '通知已发送!%s', 'The notice was sent.%s'),
  ('I', '200010', '%s', '%s'),
  ('W', '000001', '查询失败, 是否继续?', 'The query failed. Continue?'),
  ('W', '000004', '%s 输入的值不存在, 是否继续?', '%s: the value does not exist. Continue?'),
  ('W', '000005', '%s 资料重复, 是否继续?', '%s: the value already exists. Continue?'),
  ('W', '100079', '%s 是否继续?', '%s Continue?'),
  ('W', '200399', '单头资料已变更, 是否重算单身自定义栏位?', 'The header changed. Recompute the user fields of the lines?');

-- Common phrases (the picker of remarks and summary texts) and the special characters of kind 2
-- (the F11 picker of the forms).
INSERT INTO ADMPH (PH001, PH002, PH003, PH004) VALUES
  ('DEMO', '', 1, '领料按部门分摊'),
  ('DEMO', '', 2, '月末结转'),
  ('DEMO', '', 3, '按单据汇总'),
  ('DEMO', 'U01', 1, '张伟复核'),
  ('DEMO2', '', 1, '华南分公司');
INSERT INTO ADMSC (SC001, SC002, SC003, SC004) VALUES
  ('2', 1, '±', '正负'),
  ('2', 2, '×', '乘'),
  ('2', 3, '÷', '除'),
  ('2', 4, '≤', '小于等于'),
  ('2', 5, '≥', '大于等于'),
  ('2', 6, '℃', '摄氏度'),
  ('2', 7, '※', '注'),
  ('2', 8, '①', '圈一'),
  ('1', 1, '→', '箭头');

-- Sign-off of VORN74 (used when SYS060 is "Y"): confirm and unconfirm of nature Y4 go through the
-- workflow form VORN74F, which carries the document's nature, type and departments; other natures
-- sign off nothing. Flow mode (SYS174 "Y") asks the same of Y4.
INSERT INTO ADMMQ (MQ001, MQ002, MQ003, MQ004, MQ005, MQ006, MQ007, MQ008) VALUES
  ('VORN74', 'Y4', 'Y', '', 'VORN74F', 'Y', 'N', 'N'),
  ('VORN74', '****', 'N', '', 'VORN74F', 'N', 'N', 'N');
-- Stock requisitions of type 5101 go to the workflow form INVN01F to be confirmed, unconfirmed or
-- voided, with their type, department and the items of their lines; in flow mode every type is
-- confirmed and voided through it.
INSERT INTO ADMMQ (MQ001, MQ002, MQ003, MQ004, MQ005, MQ006, MQ007, MQ008) VALUES
  ('INVN01', '5101', 'Y', '', 'INVN01F', 'Y', 'Y', 'N');
INSERT INTO YQSMF (MF001, MF002, MF003, MF004, MF005, MF006) VALUES
  ('INVN01', '5101', 1, 'TA001', 'INVTA', 'DocType'),
  ('INVN01', '5101', 2, 'TA004', 'INVTA', 'Department'),
  ('INVN01', '5101', 3, 'TB005', 'INVTB', 'Quantity'),
  ('VORN74', 'Y4', 1, 'MB001', 'VORMB', 'DocNature'),
  ('VORN74', 'Y4', 2, 'MB002', 'VORMB', 'DocType'),
  ('VORN74', 'Y4', 3, 'MC003', 'VORMC', 'Department'),
  ('VORN74', '****', 1, 'MB001', 'VORMB', 'DocNature');
INSERT INTO YQSMC (MC001, MC002, MC006, MC007, MC008, MC009) VALUES
  ('VORN74', 'Y4', 'Y', 'Y', 'N', 'VORN74F'),
  ('INVN01', '5101', 'N', 'N', 'N', 'INVN01F'),
  ('INVN01', '****', 'Y', 'N', 'Y', 'INVN01F');
INSERT INTO YQSMD (MD001, MD002, MD003, MD004, MD005) VALUES
  ('VORN74', 'Y4', '1', '主管', 'U02'),
  ('VORN74', 'Y4', '2', '财务', 'DS');
INSERT INTO YQSME (ME001, ME002, ME003, ME004, ME005, ME006, ME007) VALUES
  ('VORN74', 'Y4', '5101', '', '', '',
   '<Response><ResponseContent><ContentText><Form><TargetFormID>VORN74F</TargetFormID><TargetSheetNo>VF2024-0001</TargetSheetNo></Form></ContentText></ResponseContent></Response>'),
  ('INVN01', '5101', '20240122001', '', '', '',
   '<Response><ResponseContent><ContentText><Form><TargetFormID>INVN01F</TargetFormID><TargetSheetNo>IF2024-0007</TargetSheetNo></Form></ContentText></ResponseContent></Response>');
INSERT INTO XKVMB (MB001, MB008, MB009, MB010, MB011) VALUES
  ('DEMO', 'http://127.0.0.1:8080/routeway/service', 'GetApproveOpinion', 'DEMO-SITE', '127.0.0.1');
INSERT INTO YQOPN (OP001, OP002, OP003) VALUES
  ('VORN74F', 'VF2024-0001', 'http://127.0.0.1:8080/routeway/opinion?form=VORN74F&sheet=VF2024-0001'),
  ('INVN01F', 'IF2024-0007', 'http://127.0.0.1:8080/routeway/opinion?form=INVN01F&sheet=IF2024-0007');
INSERT INTO YQAPPR (AP001, AP002, AP003, AP004, AP005, AP006, AP007, AP008, AP009, AP010, AP011, AP012, AP013)
VALUES
  ('INVN01F', '5101||20240122001', 1, 1, 1, '仓管 & 主管', '2024/01/22 15:00:00', '', '', 'U02', '李娜 <主管>', '', ''),
  ('VORN74F', 'Y4||5101', 1, 1, 1, '主管', '2024/03/12 14:20:00', '2024/03/12 15:02:11', '同意', 'U02', '李娜', 'U02', '李娜'),
  ('VORN74F', 'Y4||5101', 2, 1, 1, '财务', '2024/03/12 15:02:11', '', '', 'DS', '系统管理员', '', ''),
  ('VORN74F', 'Y4||5101', 2, 1, 2, '财务', '2024/03/12 15:02:11', '', '', 'U01', '张伟', '', '');

-- Print formats of the print programs: VORN74's documents print through VORR74 (one row keeps the
-- program ID in lower case within a longer text), INVN01's through INVR01.
INSERT INTO WARRANT (NT001, NT002, NT003) VALUES
  ('VORR74', '标准格式', '分录设置及各部门科目'),
  ('VORR74', '简式格式', '只印单头'),
  ('vorr74.wide', '宽幅格式', '横向打印'),
  ('INVR01', '领料单格式', '');

-- Program links (the link numbers LK01, LK02 are no document types): a setting's document type
-- opens the stock requisitions of that type, a department line its department's requisitions.
INSERT INTO ADMMR (MR001, MR002, MR003, MR004, MR005, MR006, MR007, MR008, MR009, MR010, MR011) VALUES
  ('VORN74', 'LK01', '', 'MB002', 'MB002', 'INVN01', 'TA001', 'TA001', '', '', 1),
  ('VORN74', 'LK02', '', 'MC003', 'MC003', 'INVN01', 'TA004', 'TA004', '', '', 2);
