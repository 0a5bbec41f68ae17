// The journal-entry settings form: its window, look-ups, summary-source input, required fields and
// checks, and the department split.
#include "program/Vorn74CF.h"

#include "framework/data/HostServices.h"
#include "platform/com/ComObj.h"

namespace vorn {

namespace {

// The lines of memolng: the names of the summary sources.
#if XKV_EDITION >= 9
constexpr const char* kSummarySourceNames[] = {"单别单号", "异动日期", "工厂名称", "备    注", "部门名称", "项目名称"};
constexpr int kSummarySources = 6;
#else
constexpr const char* kSummarySourceNames[] = {"单别单号", "异动日期", "工厂名称", "备    注", "部门名称", ""};
constexpr int kSummarySources = 5;
#endif

constexpr char kBackspace = '\b';

bool IsSourceDigit(char Key) { return Key >= '1' && Key < '1' + kSummarySources; }

}  // namespace

// ------------------------------------------------------------------ summary sources

std::span<const char* const> SummarySourceNames() { return kSummarySourceNames; }

int SummarySourceCount() { return kSummarySources; }

bool SummarySourceKeyAccepted(const AnsiString& Text, char Key) {
  if (Text.find(Key) != AnsiString::npos) return false;
  return Key == kBackspace || IsSourceDigit(Key);
}

bool AppendSummarySource(AnsiString& Text, const AnsiString& Code) {
  if (Code.empty() || Text.find(Code) != AnsiString::npos) return false;
  Text += Code;
  return true;
}

// ------------------------------------------------------------------ account tree

AnsiString ShowAccountTree(const TBrokers& Brokers, const AnsiString& Current, const Variant& Filter) {
  Variant tree = xkv::CreateOleObjectV(progid::AccountTree);
  Variant params = xkv::VarArrayOf({"ACTMA", Brokers.CompanyID, Brokers.DatabaseName, Current, Filter, Brokers.UserID});
  return CallByRef(tree, "ShowTree", {&params}).ToStr();
}

}  // namespace vorn
