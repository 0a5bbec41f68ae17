// "pvdConSave": the saved query schemes of the connected user and a program (table ADMCS, fields
// NCONDITION, CREATOR, PROGRAMME, VCONDITION, ActivePage, CREATE_DATE), with the server methods
// that change them. A user reaches only the user's own schemes: every call must name the connected
// user. A scheme is stored only for a program of the company (ADMMB) and holds at most 64 KiB of
// conditions. The change methods answer an error text, '' when they succeeded.
#pragma once

#include "suite/appserver/Session.h"

namespace suite::appserver {

class TSchemeProvider : public xkv::TProviderBase {
public:
  explicit TSchemeProvider(TSession& session) : session_(session) {}

  Variant GetRecords(int count, int& recsOut, int options, const AnsiString& commandText, Variant& params,
                     Variant& ownerData) override;
  Variant ApplyUpdates(const Variant& delta, int maxErrors, int& errorCount, Variant& ownerData,
                       const AnsiString& applyId) override;

  // LoadTable([user, program]): the provider serves that program's schemes from now on.
  void Load(const Variant& args);
  // InsertConTable([name, user, date "YYYYMMDD", program, text, page, replace]).
  AnsiString Insert(const Variant& args);
  // DeleteConTable([name, user, program]).
  AnsiString Delete(const Variant& args);
  // ChangeConName([old name, user, program], [new name, user, program]).
  AnsiString Rename(const Variant& from, const Variant& to);

private:
  AnsiString Owner(const Variant& args, int userIndex, int programIndex, AnsiString& program) const;
  bool Exists(const AnsiString& program, const AnsiString& name);
  bool ProgramExists(const AnsiString& program);

  TSession& session_;
  AnsiString program_;
  std::vector<Variant> rows_;
  size_t sent_ = 0;
};

}  // namespace suite::appserver
