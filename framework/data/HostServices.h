// The host workbench's services and the suite's automation servers, called late-bound: their member
// names and program IDs, and typed call helpers, so every caller names a service member in one place.
// Arguments marked var are passed by reference: the service may write them back.
#pragma once

#include <initializer_list>

#include "platform/rtl/Variant.h"

namespace vorn {

using xkv::AnsiString;
using xkv::Integer;
using xkv::Variant;
using xkv::VariantArgs;

// Program IDs of the host and of the suite's servers.
namespace progid {
constexpr const char* Manager = "VantorWorkCenter.Manager";
constexpr const char* Pager = "XKVPagerC.Class1";
constexpr const char* Transactions = "TranzorC.Class1";
constexpr const char* TransactionServer = "Tranzor.TxnManager";
constexpr const char* Attachments = "AnnexC.Class1";
constexpr const char* DocumentVault = "DocvaultC.VaultClass1";
constexpr const char* AccountTree = "CodewellC.Class1";
constexpr const char* LookupServer = "PickwinS.Class1";
constexpr const char* AppServer = "COPNV01S.Class1";
}  // namespace progid

// Calls a member with the given variables as by-reference arguments, writing back what the callee left.
Variant CallByRef(const Variant& object, const AnsiString& name, std::initializer_list<Variant*> refs);

// Manager.
Variant ComValidator(const Variant& manager);
Variant ComPickwin(const Variant& manager);
Variant ComCounter(const Variant& manager);
Integer ProductID(const Variant& manager);
// The format text of a message by type letter and six-digit code.
AnsiString GetHostMessage(const Variant& manager, const AnsiString& msgType, const AnsiString& msgCode);
Integer DependencyVersion(const Variant& manager);
void ConnectManager(const Variant& manager);
// Help: [three-letter system prefix, topic].
void CallHelp(const Variant& manager, const Variant& prefixAndTopic);
// Runs the host job chosen by Options[0]; answers the job's result.
Variant ExecWork(const Variant& manager, Variant& a, Variant& b, Variant& options, Variant& mode, Variant& out);

// Validator: ProductID and BaseLimited are set before each call; a validator that refuses either
// setting is called all the same.
void PrepareValidator(const Variant& validator, Integer productId, const Variant& baseLimited);
bool CheckValue(const Variant& validator, const AnsiString& table, const AnsiString& number, Variant& database,
                Variant& params, Variant& result);
bool QueryData(const Variant& validator, const AnsiString& table, const AnsiString& number, Variant& database,
               Variant& params, Variant& result);
// Answers True with the next document number in `number`.
bool QueryMaxSeq(const Variant& validator, Variant& table, Variant& keyFields, Variant& keyValues, Variant& date,
                 Variant& program, Variant& database, Variant& number);

// Counter.
Variant GetSysInfo(const Variant& counter, Variant& company);
// Runs a server function for [company, database] ("SimpleSql", "TransactionSQL", "QueryUDFData", "GetUserDefine",
// "SetUserDefine", "INSERTYQJOB", "GetYQApprove", "CallWebService").
Variant GetCounter(const Variant& counter, Variant& function, Variant& params, const Variant& company,
                   const Variant& database);

// Look-up window.
Variant F2GetData(const Variant& pickwin, Variant& lookupParams);
Variant ShowInputDay(const Variant& pickwin, const Variant& rocFlagDateDatabase);
Integer GetPhrase2(const Variant& pickwin, const Variant& user, const Variant& company, const Variant& window,
                   Variant& text);
Variant ShowCharaters(const Variant& pickwin, Variant& user, Variant& company, Variant& kind, const Variant& flag,
                      Variant& windowText);
Variant GetCalcValue(const Variant& pickwin, Variant& text, const Variant& window);

// Pager "XKVPagerC.Class1": sends a message from the user.
void ShowSendVantor(const Variant& pager, Variant& user, const Variant& companyAndProgram, const Variant& text);

}  // namespace vorn
