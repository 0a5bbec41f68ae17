// Password scrambling, exception reports in the tool alert log, the install-or-temp folder.
#include <stdlib.h>

#include "Installation.h"

#include "framework/services/TarvelU.h"

using namespace vorn;

namespace {

// Covers the reversible password scrambling, the alert log entries made for exceptions, and the
// choice between installation and temporary folder. The log tests write through LogException,
// WriteToolAlert or a failing decode, then read the day's file from the fixture's client folder.
// Since the time in each line varies, they search for parts of the text or cut the prefix off
// before comparing.
class ToolAlert : public Installation {
protected:
  std::string LogText() const {
    return folder_.Read("client/Log/Alert_Tarvel_" + xkv::FormatDateTime("YYYYMMDD", xkv::Now()) + ".log");
  }
};

// Sets an environment variable for the scope's life.
class EnvScope {
public:
  EnvScope(const char* name, const std::string& value) : name_(name) {
    // Remembers whether the variable existed at all, because unset and empty are different states
    // to go back to.
    if (const char* old = getenv(name)) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~EnvScope() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

private:
  // Only the pointer is kept, so the name must outlive the scope; the literals used here do.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace

TEST(SqlPassword, ScramblingRoundTrips) {
  EXPECT_EQ(EncodeSqlPassword("a"), "b0");    // 0x61 rotated right by 1
  EXPECT_EQ(EncodeSqlPassword("ab"), "b098");  // 0x62 rotated right by 2
  // An empty password is not stored as an empty text but as 72 hex digits, which decode to ""
  // again.
  EXPECT_EQ(EncodeSqlPassword("").size(), 72u);
  for (const AnsiString& plain : std::vector<AnsiString>{"", "sa", "P@ssw0rd!", "密码", "0123456789abcdefXYZ", AnsiString("\x80\xFF\x01", 3)}) {
    AnsiString encoded = EncodeSqlPassword(plain);
    EXPECT_EQ(encoded.find_first_not_of("0123456789abcdef"), AnsiString::npos) << plain;
    EXPECT_EQ(DecodeSqlPassword(encoded), plain);
  }
  EXPECT_EQ(DecodeSqlPassword(""), "");
  EXPECT_EQ(DecodeSqlPassword(EncodeSqlPassword("ab") + "f"), "ab");  // an odd last character is ignored
  EXPECT_EQ(DecodeSqlPassword("B098"), "ab");
}

TEST_F(ToolAlert, AMalformedPasswordIsReportedWithoutItsText) {
  // "zq" is no hex pair. Decoding then returns the marker instead of throwing and logs the error,
  // where neither the bad tail nor the valid part may appear.
  const AnsiString stored = EncodeSqlPassword("secret") + "zq";
  EXPECT_EQ(DecodeSqlPassword(stored), MalformedSqlPasswordMarker());
  EXPECT_EQ(MalformedSqlPasswordMarker().size(), 21u);
  std::string log = LogText();
  EXPECT_NE(log.find(std::string(34, '-') + " on " + EncodeSqlPassword("DecodeSQLSa") + " " + std::string(34, '-')),
            std::string::npos) << log;
  EXPECT_NE(log.find("讯息信息:"), std::string::npos);
  EXPECT_NE(log.find("Exception is EConvertError\r\nMessage 01: "), std::string::npos);
  EXPECT_NE(log.find("ErrorMessage Count: 1"), std::string::npos);
  EXPECT_NE(log.find("Programer Message: 解析 Sa 时发生错误!"), std::string::npos);
  EXPECT_EQ(log.find("zq"), std::string::npos);
  EXPECT_EQ(log.find(EncodeSqlPassword("secret")), std::string::npos);
}

TEST_F(ToolAlert, LogExceptionWritesEachKindOfError) {
  xkv::EDBEngineError db("engine", {{10024, "key violation"}, {8, "second"}});
  // One exception with two engine errors gives two numbered lines and a count of 2. Blank headings
  // and notes count as absent, and without an exception just the heading is written.
  LogException(&db, "", "");
  xkv::EOSError os("denied", 5);
  LogException(&os, "T", "  ");
  xkv::EInOutError io("disk", 103);
  LogException(&io, " ", "note");
  LogException(nullptr, "only head", "");

  std::vector<std::string> lines;
  std::string log = LogText();
  for (size_t p = 0; p < log.size();) {
    size_t end = log.find("\r\n", p);
    // Drops the "[date time] " prefix; the loop relies on each line having one and ending in CR
    // LF.
    size_t body = log.find("] ", p) + 2;
    lines.push_back(log.substr(body, end - body));
    p = end + 2;
  }
  const std::string dashes(34, '-');
  EXPECT_EQ(lines, (std::vector<std::string>{
                       dashes + dashes, "讯息信息:", "EDBEngineError Error 01: Code: 10024, Message: key violation",
                       "EDBEngineError Error 02: Code: 8, Message: second", "ErrorMessage Count: 2",
                       dashes + " on T " + dashes, "讯息信息:", "EWin32Error Error 01: Code: 5, Message: denied",
                       "ErrorMessage Count: 1",
                       dashes + dashes, "讯息信息:", "EInOutError Error 01: Code: 103, Message: disk",
                       "ErrorMessage Count: 1", "Programer Message: note",
                       dashes + " on only head " + dashes}));
}

TEST_F(ToolAlert, LinesCarryTheShortDateTime) {
  xkv::FormatSettings().DateSeparator = '-';
  EXPECT_TRUE(WriteToolAlert("hello"));
  std::string log = LogText();
  ASSERT_GE(log.size(), 1u);
  EXPECT_EQ(log[0], '[');
  // Position 5 follows "[" and the four-digit year, so it holds the date separator set above.
  EXPECT_EQ(log[5], '-');
  EXPECT_EQ(log.substr(log.size() - 9), "] hello\r\n");

  // The client path names a file, so no Log folder can be made below it.
  registry_.WriteOrkestelKey(folder_.Write("client-is-a-file", "x"));
  EXPECT_FALSE(WriteToolAlert("lost"));
}

TEST_F(Installation, InstallOrTempPath) {
  EXPECT_EQ(GetInstallOrTempPath(), Client());
  registry_.WriteOrkestelKey("", Server());
  EXPECT_EQ(GetInstallOrTempPath(), Server());
  registry_.WriteOrkestelKey("");
  {
    EnvScope temp("TMPDIR", folder_ / "tmp");
    EXPECT_EQ(GetInstallOrTempPath(), folder_ / "tmp/");
  }
  {
    // A TMPDIR of 301 characters is not used; the result is then "/tmp", without the closing slash
    // of the other cases.
    EnvScope temp("TMPDIR", "/" + std::string(300, 'x'));
    EXPECT_EQ(GetInstallOrTempPath(), "/tmp");
  }
}
