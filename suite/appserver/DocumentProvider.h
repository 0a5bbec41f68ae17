// The document providers of a program: "pvdMain" reads the master rows of the program's select
// text (M11_SELECT) with their detail rows (D11_SELECT) as the nested field "qryBody" and applies
// deltas; "pvdColor" reads, for the same condition, the key of every row with one colour text per
// colour-managed component, from the program's colour-manager XML (table ADMNH), nested
// "qryBodyColor" for the detail rows.
#pragma once

#include <vector>

#include "suite/appserver/QueryProvider.h"

namespace suite::appserver {

class TDocumentProvider : public TQueryProvider {
public:
  using TQueryProvider::TQueryProvider;
  Variant ApplyUpdates(const Variant& delta, int maxErrors, int& errorCount, Variant& ownerData,
                       const AnsiString& applyId) override;

protected:
  AnsiString MasterSelect() override;
  AnsiString DetailSelect() override;
  AnsiString NestedName() const override { return "qryBody"; }
};

// One colour condition: an SQL condition over the program's select and its colour text.
struct TColorRule {
  AnsiString Condition;
  AnsiString Spec;   // "bkcolor=n;colorx=n;msg=text" (the parts the condition gives)
};

struct TColorColumn {
  AnsiString Name;   // the component: a control or grid of the form, or a detail field's component
  std::vector<TColorRule> Rules;
};

// The enabled components of one area ("head" or "body") of a colour-manager XML. Raises
// EDatabaseError when the XML does not parse.
std::vector<TColorColumn> ReadColorColumns(const AnsiString& xml, const char* area);

class TColorProvider : public TQueryProvider {
public:
  using TQueryProvider::TQueryProvider;

protected:
  AnsiString MasterSelect() override;
  AnsiString DetailSelect() override;
  AnsiString NestedName() const override { return "qryBodyColor"; }

private:
  void LoadColors();
  AnsiString ColorSelect(const AnsiString& base, const AnsiString& table, const std::vector<AnsiString>& keys,
                         const std::vector<TColorColumn>& columns);
  bool loaded_ = false;
  std::vector<TColorColumn> head_, body_;
};

}  // namespace suite::appserver
