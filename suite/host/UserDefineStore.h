// The user-defined store behind the counter's server functions "GetUserDefine" and "SetUserDefine":
// per company and user, XML sections of settings, each kept for every program (the scope
// "********************") or for one program (its ID). Table ADMUD of the company database.
#pragma once

#include <memory>

#include "platform/rtl/Variant.h"

namespace suite::appserver {
class TSqlDatabase;
}

namespace suite {

using xkv::AnsiString;
using xkv::Variant;

// The scope of a setting that holds for every program.
inline constexpr char kAllProgramsScope[] = "********************";

class TUserDefineStore {
public:
  // The database is opened for writing at the first use.
  explicit TUserDefineStore(AnsiString databaseFile);
  ~TUserDefineStore();
  TUserDefineStore(const TUserDefineStore&) = delete;
  TUserDefineStore& operator=(const TUserDefineStore&) = delete;

  // [company, user, program, section]: the section's XML text, the program's own settings laid over
  // the all-programs ones (an element of the program's section replaces the element of that name);
  // Unassigned when neither exists.
  Variant Get(const Variant& params);
  // [company, user, scope, key path, value]. Key path "Section/Key" sets the element Key of the
  // section to the value; "." stores the value, an XML text, as the whole section named by its root.
  // Answers '' when stored, else an error text (nothing is stored then).
  Variant Set(const Variant& params);

private:
  appserver::TSqlDatabase& Database();
  // The stored section text, '' when there is none.
  AnsiString Read(const AnsiString& company, const AnsiString& user, const AnsiString& scope,
                  const AnsiString& section);
  void Write(const AnsiString& company, const AnsiString& user, const AnsiString& scope, const AnsiString& section,
             const AnsiString& xml);
  // '' when the user works for the company and the scope is the all-programs scope or a program.
  AnsiString CheckOwner(const AnsiString& company, const AnsiString& user, const AnsiString& scope);

  AnsiString file_;
  std::unique_ptr<appserver::TSqlDatabase> db_;
};

}  // namespace suite
