// Ini files with the profile-file rules: no letter case, trimmed and unquoted values, first duplicate
// wins, defaults for a missing file, in-place edits that keep the rest of the file, and the file read as
// it is on disk now.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/classes/IniFiles.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "support/TempFolder.h"

using namespace xkv;

namespace {
// The sample has a duplicate key, a repeated section, a comment, a line without an equals sign
// and, in the last section, bare \n line ends. The tests below count on its exact text.
const char* const kSample =
    "; comment\r\n"
    "[Server Information]\r\n"
    "  ComputerName =  10.0.0.1;10.0.0.2  \r\n"
    "ServerPort=0x10\r\n"
    "computername=second\r\n"
    "Quoted=\" padded \"\r\n"
    "TwoQuotes=\"\"\r\n"
    "Empty=\r\n"
    "no equals sign\r\n"
    ";Hidden=1\r\n"
    "\r\n"
    "[SERVER INFORMATION]\r\n"
    "Later=1\r\n"
    "[Other]\n"
    "A=1\n";
}  // namespace

TEST(IniFile, ReadsWithTheProfileRules) {
  testsupport::TempFolder dir;
  TIniFile ini(dir.Write("a.ini", kSample));
  // The name occurs twice in the section; the first one is read, and the blanks around its value
  // are dropped.
  EXPECT_EQ(ini.ReadString("server information", "COMPUTERNAME", "x"), "10.0.0.1;10.0.0.2");
  // The 0x prefix is understood as hexadecimal, so 0x10 gives 16 and not the default 211.
  EXPECT_EQ(ini.ReadInteger("Server Information", "ServerPort", 211), 16);
  // Blanks are trimmed outside the quotes only; those between the quotes belong to the value.
  EXPECT_EQ(ini.ReadString("Server Information", "Quoted", "x"), " padded ");
  EXPECT_EQ(ini.ReadString("Server Information", "TwoQuotes", "x"), "");
  // A key with nothing after the equals sign exists, so the empty value is returned and not the
  // default.
  EXPECT_EQ(ini.ReadString("Server Information", "Empty", "x"), "");
  EXPECT_EQ(ini.ReadString("Server Information", "Hidden", "x"), "x");
  EXPECT_EQ(ini.ReadString("Server Information", "Later", "x"), "x");  // in the second, ignored section
  // The text is an address list and no number, so the default comes back instead of an error.
  EXPECT_EQ(ini.ReadInteger("Server Information", "ComputerName", 7), 7);
  EXPECT_TRUE(ini.ReadBool("Other", "A", false));
  EXPECT_TRUE(ini.ValueExists("other", "a"));
  EXPECT_FALSE(ini.SectionExists("Missing"));
  EXPECT_TRUE(ini.SectionExists("server information"));

  // A section counts only with at least one key.
  TIniFile bare(dir.Write("bare.ini", "[Empty]\r\n[Commented]\r\n;K=1\r\n[Keyed]\r\nK=\r\n"));
  EXPECT_FALSE(bare.SectionExists("Empty"));
  EXPECT_FALSE(bare.SectionExists("Commented"));
  EXPECT_TRUE(bare.SectionExists("Keyed"));

  TStringList keys, values, sections;
  ini.ReadSection("Server Information", &keys);
  // Names keep the letter case of the file. The second computername, the line without an equals
  // sign and the comment are left out.
  EXPECT_EQ(keys.ToVector(), (std::vector<AnsiString>{"ComputerName", "ServerPort", "Quoted", "TwoQuotes", "Empty"}));
  ini.ReadSectionValues("Server Information", &values);
  // The line is put together from the trimmed name and value, so it differs from the raw line in
  // the file.
  EXPECT_EQ(values.Get(0), "ComputerName=10.0.0.1;10.0.0.2");
  EXPECT_EQ(values.Values("Empty"), "");
  ini.ReadSections(&sections);
  // The repeated section in capitals counts as the same name and is listed once, as first written.
  EXPECT_EQ(sections.ToVector(), (std::vector<AnsiString>{"Server Information", "Other"}));
}

TEST(IniFile, MissingFileGivesTheDefaults) {
  testsupport::TempFolder dir;
  TIniFile ini(dir / "none.ini");
  EXPECT_EQ(ini.ReadString("S", "K", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("S", "K", 211), 211);
  TStringList keys;
  // Shows that ReadSection empties the list even when there is no file to read.
  keys.Add("stale");
  ini.ReadSection("S", &keys);
  EXPECT_EQ(keys.Count(), 0);
  // Deleting from a missing file neither raises nor creates the file.
  ini.DeleteKey("S", "K");
  ini.EraseSection("S");
  EXPECT_FALSE(FileExists(dir / "none.ini"));
}

TEST(IniFile, WritesChangeOnlyTheirLine) {
  testsupport::TempFolder dir;
  TIniFile ini(dir.Write("a.ini", kSample));
  // The key line is written anew with the name as passed here, hence "serverport=212" below, while
  // the section header keeps its own spelling.
  ini.WriteString("SERVER information", "serverport", "212");
  ini.WriteString("Other", "B", "two words");
  ini.WriteInteger("New Section", "N", -3);
  EXPECT_EQ(ini.ReadInteger("Server Information", "ServerPort", 0), 212);
  EXPECT_EQ(ini.ReadString("Other", "B", ""), "two words");
  EXPECT_EQ(ini.ReadInteger("New Section", "N", 0), -3);
  AnsiString text = dir.Read("a.ini");
  EXPECT_NE(text.find("; comment\r\n[Server Information]\r\n  ComputerName =  10.0.0.1;10.0.0.2  \r\nserverport=212\r\n"),
            AnsiString::npos);
  // A=1 ended with a bare \n in the sample and has \r\n after the write. A new key goes to the end
  // of its section, and a new section is set off by a blank line.
  EXPECT_NE(text.find("A=1\r\nB=two words\r\n\r\n[New Section]\r\nN=-3\r\n"), AnsiString::npos);

  ini.DeleteKey("server information", "ComputerName");  // the first of the duplicates goes
  // With the first duplicate gone, the one it hid is read.
  EXPECT_EQ(ini.ReadString("Server Information", "ComputerName", ""), "second");
  ini.EraseSection("other");
  EXPECT_FALSE(ini.SectionExists("Other"));
  EXPECT_TRUE(ini.SectionExists("New Section"));
}

TEST(IniFile, RefusesWhatWouldNotReadBack) {
  testsupport::TempFolder dir;
  TIniFile ini(dir.Write("a.ini", "[S]\r\nK=1\r\n"));
  // Each of these would come back as something else: a line break starts a new section, an equals
  // sign ends the name early, a leading bracket makes a header, a leading semicolon makes a
  // comment, and blanks leave no name.
  const char* const badKeys[] = {"a\r\n[T]", "a=b", "[x", ";x", "", "  "};
  for (const char* key : badKeys) EXPECT_THROW(ini.WriteString("S", key, "v"), EIniFileException) << key;
  // Written as given, the value would add a second key W to the section.
  EXPECT_THROW(ini.WriteString("S", "K", "v\nW=2"), EIniFileException);
  // The bracket inside the name would close the header early, and the section would read back as
  // "S".
  EXPECT_THROW(ini.WriteString("S]x", "K", "v"), EIniFileException);
  EXPECT_THROW(ini.WriteString("", "K", "v"), EIniFileException);
  // The check comes before any writing, so a refused call leaves the file byte for byte as it was.
  EXPECT_EQ(dir.Read("a.ini"), "[S]\r\nK=1\r\n");

  // The folder does not exist either, so the write must raise instead of being lost silently.
  TIniFile nowhere(dir / "missing/a.ini");
  EXPECT_THROW(nowhere.WriteString("S", "K", "v"), EIniFileException);
}

TEST(IniFile, ReadsTheFileAsAnotherProgramLeftIt) {
  testsupport::TempFolder dir;
  const std::string file = dir.Write("a.ini", "[S]\r\nK=1\r\n");
  TIniFile ini(file);
  TIniFile other(file);
  EXPECT_EQ(ini.ReadString("S", "K", ""), "1");
  // Rewritten by another program: the same size, the same modification time.
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "[S]\r\nK=2\r\n";
  // Puts both times back as they were. With the size equal too, an object that judged by size and
  // time whether to read again would still answer "1".
  timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_EQ(ini.ReadString("S", "K", ""), "2");
  // A write through one object is read by the other at once, and keeps what the other program wrote.
  other.WriteString("S", "L", "3");
  EXPECT_EQ(ini.ReadString("S", "L", ""), "3");
  EXPECT_EQ(ini.ReadString("S", "K", ""), "2");
  // Appended text falls into the last section, which is S here, so M becomes one of its keys.
  std::ofstream(file, std::ios::binary | std::ios::app) << "M=4\r\n";
  EXPECT_EQ(other.ReadString("S", "M", ""), "4");
}
