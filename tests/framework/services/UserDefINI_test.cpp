// Print-format choices in UserDef.ini: round trip with "=" and "<New>", names that would break the
// file, and no writing without a client folder.
#include "Installation.h"

#include "framework/services/UserDefINI.h"
#include "platform/rtl/Exceptions.h"

using namespace vorn;

// Stores a chosen format per program and name in the client folder's UserDef.ini, with the
// characters that would break an INI key escaped. Reads are answered from the list that each
// TUserDefIni loaded, so a fresh object shows what really reached the file. "<New>" stands for no
// choice.
TEST_F(Installation, FormatsRoundTripWithEscapedNames) {
  TUserDefIni defs;
  EXPECT_EQ(defs.FormatsFile, Client() + "UserDef.ini");
  EXPECT_EQ(defs.Formats->Count(), 0);
  EXPECT_EQ(defs.ReadFormat("PROG01", "A=B"), "<New>");

  defs.WriteFormat("PROG01", "A=B", "Format 1");
  defs.WriteFormat("PROG01", "C", "Format 2");
  EXPECT_EQ(defs.ReadFormat("prog01", "A=B"), "Format 1");  // names compared without letter case
  EXPECT_EQ(defs.ReadFormat("PROG01", "A"), "<New>");
  EXPECT_NE(folder_.Read("client/UserDef.ini").find("[VoucherFormatDef]\r\nPROG01_A$EQUAL$B=Format 1\r\n"),
            std::string::npos);
  EXPECT_EQ(TUserDefIni().ReadFormat("PROG01", "C"), "Format 2");

  defs.WriteFormat("PROG01", "A=B", "<new>");  // forgets the choice
  EXPECT_EQ(defs.ReadFormat("PROG01", "A=B"), "<New>");
  EXPECT_EQ(defs.Formats->Count(), 1);

  defs.DeleteFormat("PROG01", "C");
  EXPECT_EQ(defs.ReadFormat("PROG01", "C"), "Format 2");  // not reloaded
  EXPECT_EQ(TUserDefIni().ReadFormat("PROG01", "C"), "<New>");
}

TEST_F(Installation, NamesWithLineBreaksStayOneKey) {
  TUserDefIni defs;
  const AnsiString name = "x\r\n[Other]\r\n;y=z ";
  defs.WriteFormat("P", name, "F");
  EXPECT_EQ(defs.ReadFormat("P", name), "F");
  // The blank at the end of the name is lost in the key, yet the same name still finds its entry.
  EXPECT_EQ(folder_.Read("client/UserDef.ini"), "[VoucherFormatDef]\r\nP_x$CR$$LF$[Other]$CR$$LF$;y$EQUAL$z=F\r\n");
  EXPECT_EQ(EscapeFormatKey("a=b\nc"), "a$EQUAL$b$LF$c");

  // Values are not escaped, so a line break in one is refused, as is a program name that starts
  // like a section heading. Both throw before the file is touched.
  EXPECT_THROW(defs.WriteFormat("P", "n", "two\r\nlines"), xkv::EIniFileException);
  EXPECT_THROW(defs.WriteFormat("[P", "n", "v"), xkv::EIniFileException);
  EXPECT_EQ(folder_.Read("client/UserDef.ini"), "[VoucherFormatDef]\r\nP_x$CR$$LF$[Other]$CR$$LF$;y$EQUAL$z=F\r\n");
}

TEST_F(Installation, NoClientFolderMeansNoFile) {
  registry_.WriteOrkestelKey("", Server());
  TUserDefIni defs;
  EXPECT_EQ(defs.FormatsFile, "");
  EXPECT_EQ(defs.ReadFormat("P", "n"), "<New>");
  EXPECT_THROW(defs.WriteFormat("P", "n", "F"), xkv::EInOutError);
  EXPECT_THROW(defs.DeleteFormat("P", "n"), xkv::EInOutError);

  // Now the registry key itself is gone, not just the client path; writing fails the same way.
  folder_.Write("registry.ini", "");
  EXPECT_THROW(TUserDefIni().WriteFormat("P", "n", "F"), xkv::EInOutError);
}
