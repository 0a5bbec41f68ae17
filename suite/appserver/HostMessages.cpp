// The host's message texts.
#include "suite/appserver/HostMessages.h"

#include "suite/appserver/SqlDatabase.h"

namespace suite::appserver {

xkv::AnsiString MessageText(TSqlDatabase& db, const xkv::AnsiString& Kind, const xkv::AnsiString& Code,
                            const std::vector<xkv::AnsiString>& Args, bool English) {
  TSqlStatement st = db.Prepare("SELECT MM003, MM004 FROM ADMMM WHERE MM001 = ? AND MM002 = ?");
  st.BindText(1, Kind);
  st.BindText(2, Code);
  // An unknown code still shows its number and the first argument, so the user has something to
  // report.
  xkv::AnsiString text = st.Step() ? st.Text(English ? 1 : 0) : Code + " %s";
  xkv::AnsiString out;
  size_t next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // The filled text is not scanned again, so a "%s" inside an argument stays as it is. "%s of
    // %s" with the one argument A gives "A of ".
    if (text.compare(i, 2, "%s") == 0) {
      out += next < Args.size() ? Args[next++] : xkv::AnsiString();
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace suite::appserver
