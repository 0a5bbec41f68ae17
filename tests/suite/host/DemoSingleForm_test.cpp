// The single-table form end to end in the workbench: the single-table test module opened by the host
// to add, modify and view a demo setting, and its user options stored on the demo server and found
// again when the program is opened anew.
#include <gtest/gtest.h>

#include "tests/suite/host/WorkbenchScript.h"

namespace {

// What the host reports and, of each dump, the status bar, the document's edits, the browse grid with
// its titles and the options dialog's "keep adding" box. The titles of the user fields are left out:
// edition 8 lists them all, edition 9 only those its user-field settings show.
std::string ShownLines(const std::string& out) {
  // Each alternative is tied to the start of a line, and the blanks before a control's name are
  // part of the match, so a control is kept only at some depth inside a dump, while event, result,
  // box and error lines count only when unindented. Keeping box and error means that an unexpected
  // message or failure shows up as an extra line and fails the comparison.
  static const std::regex kept(
      "^(event|result|box|error|TfrmOptions| +TStatusBar| +TXkBtnDBEdit edt| +TFDBGrid| +TBitCheckBox chkKeepOnAdd)");
  // The user-field titles are cut together with the two blanks before them, so the remaining
  // titles keep their even spacing. The edit line ending in "field UDF51" has a single blank there
  // and stays whole. The glyph part runs to the end of its line.
  static const std::regex noise(" focused| glyph.*|  UDF\\d+");
  // A grid's title line begins with a field name or 选定 and matches none of the kept alternatives;
  // the last pattern is what brings it along below its TFDBGrid line.
  return hosttest::KeptLines(out, kept, noise, std::regex("TFDBGrid"));
}

// One script opens the program three times, and each opening must run from hecCreated to
// hecDestroyed before the next begins. Adding takes no start parameter and its status bar reads
// 1/4, the demo having four settings; modifying and viewing call SetStartParam first and read 1/1.
// The key edits are disabled only while modifying, because the key identifies the stored row, and
// the 选定 column appears only while viewing.
TEST(DemoSingleFormScript, OpensASettingToAddModifyAndView) {
  // The whole text is compared at once, so a missing, additional or reordered line fails as surely
  // as a wrong value. Only the first piece of the literal carries the u8 prefix; the adjoining
  // pieces take it over when they are joined, so new lines can be added without one.
  EXPECT_EQ(ShownLines(hosttest::RunWorkbenchScript(XKV_DEMOSINGLE_MODULE_PATH, "singleform.wb")),
            hosttest::U8(u8"event hecCreated\n"
                         "result StartProgram 0\n"
                         "result SetRightsAndMode 0\n"
                         "event hecShown\n"
                         "  TStatusBar Status [新增||单据笔数|1/4|127.0.0.1 - 211]\n"
                         "      TXkBtnDBEdit edtMB001 \"\" field MB001\n"
                         "      TXkBtnDBEdit edtMB002 \"\" field MB002\n"
                         "      TFDBGrid gdHead 0 rows as last painted, 1 record now\n"
                         "          MB001  MB002  MB003  MB004  MB005  MB006  MB007  MB008  MB009  MB010  MB011  MB012  MB013  MB014  "
                         "MB015  MB016  MB017  MB018  MB019  MB020  MB021  MB022  MB048  MB002C  MB003C  MB006C  MB007C  "
                         "MB012C  qryBody\n"
                         "      TXkBtnDBEdit edtMB019 \"\" field MB019\n"
                         "      TXkBtnDBEdit edtUDF51 \"0\" field UDF51\n"
                         "event hecClosed\n"
                         "event hecDestroyed\n"
                         "event hecCreated\n"
                         "result StartProgram 0\n"
                         "result SetStartParam 0\n"
                         "result SetRightsAndMode 0\n"
                         "event hecShown\n"
                         "  TStatusBar Status [更改||单据笔数|1/1|127.0.0.1 - 211]\n"
                         "      TXkBtnDBEdit edtMB001 \"Y4\" field MB001 disabled\n"
                         "      TXkBtnDBEdit edtMB002 \"5801\" field MB002 disabled\n"
                         "      TFDBGrid gdHead 0 rows as last painted, 1 record now\n"
                         "          MB001  MB002  MB003  MB004  MB005  MB006  MB007  MB008  MB009  MB010  MB011  MB012  MB013  MB014  "
                         "MB015  MB016  MB017  MB018  MB019  MB020  MB021  MB022  MB048  MB002C  MB003C  MB006C  MB007C  "
                         "MB012C  qryBody\n"
                         "      TXkBtnDBEdit edtMB019 \"成品入库\" field MB019\n"
                         "      TXkBtnDBEdit edtUDF51 \"0\" field UDF51\n"
                         "event hecClosed\n"
                         "event hecDestroyed\n"
                         "event hecCreated\n"
                         "result StartProgram 0\n"
                         "result SetStartParam 0\n"
                         "result SetRightsAndMode 0\n"
                         "event hecShown\n"
                         "  TStatusBar Status [浏览||单据笔数|1/1|127.0.0.1 - 211]\n"
                         "      TXkBtnDBEdit edtMB001 \"Y4\" field MB001\n"
                         "      TXkBtnDBEdit edtMB002 \"5102\" field MB002\n"
                         "      TFDBGrid gdHead 0 rows as last painted, 1 record now\n"
                         "          选定  MB001  MB002  MB003  MB004  MB005  MB006  MB007  MB008  MB009  MB010  MB011  MB012  MB013  MB014  "
                         "MB015  MB016  MB017  MB018  MB019  MB020  MB021  MB022  MB048  MB002C  MB003C  MB006C  MB007C  "
                         "MB012C  qryBody\n"
                         "      TXkBtnDBEdit edtMB019 \"\" field MB019\n"
                         "      TXkBtnDBEdit edtUDF51 \"0\" field UDF51\n"
                         "event hecClosed\n"
                         "event hecDestroyed\n"));
}

// The box has to start checked for this test to prove anything: the first dump shows [x], the
// second [ ] after the change, and the program is then destroyed and created again. Finding [ ] in
// the third dump therefore means the stored choice was read back, as a form falling back to the
// initial state would show [x].
TEST(DemoSingleFormScript, OptionsSurviveReopeningTheProgram) {
  // No status bar, edit or grid lines are expected, since those would be kept if the script dumped
  // the main form; here only the options dialog is dumped.
  EXPECT_EQ(ShownLines(hosttest::RunWorkbenchScript(XKV_DEMOSINGLE_MODULE_PATH, "options.wb")),
            hosttest::U8(u8"event hecCreated\n"
                         "result StartProgram 0\n"
                         "result SetRightsAndMode 0\n"
                         "event hecShown\n"
                         "TfrmOptions frmOptions \"选项\" visible modal active\n"
                         "      TBitCheckBox chkKeepOnAdd \"保存后继续录入下一笔(&N)\" [x]\n"
                         "TfrmOptions frmOptions \"选项\" visible modal active\n"
                         "      TBitCheckBox chkKeepOnAdd \"保存后继续录入下一笔(&N)\" [ ]\n"
                         "event hecClosed\n"
                         "event hecDestroyed\n"
                         "event hecCreated\n"
                         "result StartProgram 0\n"
                         "result SetRightsAndMode 0\n"
                         "event hecShown\n"
                         "TfrmOptions frmOptions \"选项\" visible modal active\n"
                         "      TBitCheckBox chkKeepOnAdd \"保存后继续录入下一笔(&N)\" [ ]\n"
                         "event hecClosed\n"
                         "event hecDestroyed\n"));
}

}  // namespace
