// TfrmVorn74, the library's main form: the journal-entry settings of document types, one setting per
// document type with its counter accounts per department in the detail grid. Also the summary-source
// codes of a setting's summary texts and the account tree of the suite's code window.
#pragma once

#include <span>

#include "framework/data/Brokers.h"

namespace vorn {

// ---- summary sources
// MB018 and MB022 hold distinct source digits; digit k stands for the k-th name (the lines of the
// form's memolng; edition 8 has five sources and an empty sixth line).
std::span<const char* const> SummarySourceNames();
// The number of sources: 6 (edition 8: 5).
int SummarySourceCount();
// Whether a key typed into a summary-source edit holding Text is taken: backspace and the source
// digits that Text does not hold yet.
bool SummarySourceKeyAccepted(const AnsiString& Text, char Key);
// Appends the code of a chosen source to Text, unless it is empty or Text holds it already; answers
// whether Text changed.
bool AppendSummarySource(AnsiString& Text, const AnsiString& Code);

// ---- account tree
// Shows the suite's account tree ("CodewellC.Class1") over the accounts of the broker's company that
// Filter ([table, look-up number, parameter]) selects, starting at Current; answers the chosen code,
// or what the tree answers on cancel (the current text, or empty).
AnsiString ShowAccountTree(const TBrokers& Brokers, const AnsiString& Current, const Variant& Filter);

}  // namespace vorn
