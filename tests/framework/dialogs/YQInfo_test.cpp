// The approval-status viewer: the caption row, numbered sign-off rows, columns widened by their
// texts, and saving the rows as a padded text file.
#include "framework/dialogs/YQInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SmallDialogs.h"

using namespace vorn;
using xkv::AnsiString;
using xkv::VarArrayOf;
using xkv::Variant;

namespace {

// Two sign-off rows and the closing empty element.
Variant TwoSteps() {
  // The grid puts its own number in column 0, so each value lands one column further right:
  // "Manager", at index 2, is read from column 3, and "Mr. Receiver", at index 7, sets the width
  // of column 8. The empty last element gives no row, leaving two rows and the captions.
  return VarArrayOf({VarArrayOf({"1", "1", "Manager", "20240101", "20240102", "Approved", "U01", "Mr. Receiver",
                                 "U02", "Ann"}),
                     VarArrayOf({"2", "1", "Director", "20240103", "", "Waiting", "U03", "Bo", "", ""}), Variant()});
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps the line ends as written, so the comparison can check for "\r\n".
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST_F(SmallDialogTest, ApprovalStatusShowsACaptionRowAndNumberedRows) {
  // Filled while the dialog is open, because the form no longer exists once ShowApprovalStatus
  // returns.
  std::vector<AnsiString> cells;
  int rows = 0, receiverWidth = 0;
  DriveWith<TfrmYQInfo>({[&](TfrmYQInfo* f) {
    EXPECT_EQ(f, frmYQInfo);
    EXPECT_EQ(f->Owner(), xkv::Application());
    rows = f->StringGrid1->RowCount();
    for (int r = 0; r < rows; ++r) cells.push_back(f->StringGrid1->Cells(0, r) + "|" + f->StringGrid1->Cells(3, r));
    receiverWidth = f->StringGrid1->ColWidths(8);
    xkv::Application()->Input().QueueClick(f->btnOK);
  }});
  ShowApprovalStatus(TwoSteps());
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(cells, (std::vector<AnsiString>{"序号|流程角色", "1|Manager", "2|Director"}));
  EXPECT_EQ(receiverWidth, 8 * 12 + 5) << "\"Mr. Receiver\" widened its 53-pixel column";
  EXPECT_EQ(frmYQInfo, nullptr);
}

TEST_F(SmallDialogTest, ApprovalRowsAreSavedPaddedToTheirColumnsAndOpened) {
  // Created without an owner, so the test has to free it at the end.
  auto* form = xkv::New<TfrmYQInfo>(nullptr);
  // Columns come first: the rows filled next are padded to the widths of these columns.
  form->SetupStatusColumns();
  form->FillStatusRows(TwoSteps());
  const AnsiString row1 = form->GridRowAsText(1);
  EXPECT_EQ(row1.substr(0, 6), "1     ");
  EXPECT_EQ(row1.find("Mr. Receiver     U02"), row1.find("Mr. Receiver")) << "12 characters padded to 17";

  const std::string file = folder_ / "status.txt";
  // The chosen name has no extension; the file is expected under the same name with ".txt" added.
  xkv::DialogService().QueueChoice(folder_ / "status");
  form->N1Click(form->N1);
  // Every row ends with a line break, the last one included, and the caption row is saved as well.
  EXPECT_EQ(ReadFile(file), form->GridRowAsText(0) + "\r\n" + row1 + "\r\n" + form->GridRowAsText(2) + "\r\n");
  ASSERT_EQ(xkv::ShellRequests().size(), 1u);
  EXPECT_EQ(xkv::ShellRequests()[0].lpVerb, "open");
  EXPECT_EQ(xkv::ShellRequests()[0].lpFile, file);

  // An existing file is replaced only after Yes; a file that cannot be written says so.
  xkv::DialogService().QueueChoice(file);
  xkv::DialogService().QueueAnswer("No");
  form->N1Click(form->N1);
  // Still one request: after No the file is neither replaced nor opened again.
  EXPECT_EQ(xkv::ShellRequests().size(), 1u);
  xkv::DialogService().QueueChoice(folder_ / "missing/status.txt");
  form->N1Click(form->N1);
  const xkv::TDialogRecord& box = xkv::DialogService().Records().back();
  EXPECT_EQ(box.Text, "文档保存失败 !");
  EXPECT_EQ(box.Caption, "Information");
  EXPECT_EQ(box.Type, xkv::mtError);
  EXPECT_EQ(xkv::ShellRequests().size(), 2u);
  form->Free();
}
