-- Set-up of the demo company for the sign-off script signoff.wb (make-demo DIR BUILD_DIR signoff.sql):
-- sign-off switched on, and the first stock requisition ready to be sent ("0"). Requisitions of type
-- 5101 are then confirmed and voided through the workflow, while one whose sign-off is done is
-- unconfirmed and confirmed again directly.
UPDATE ADMMC SET MC003 = 'Y' WHERE MC001 = 'DEMO' AND MC002 = 'SYS060';
UPDATE ADMMQ SET MQ006 = 'N' WHERE MQ001 = 'INVN01' AND MQ002 = '5101';
UPDATE INVTA SET TA009 = '0' WHERE TA002 = '20240115001';
