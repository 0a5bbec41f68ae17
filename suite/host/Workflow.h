// The counter's workflow server functions over the company database:
//   "INSERTYQJOB" [[company, program, key values, user, job record (17 values), "N", '', Null, Null, '',
//       code page, (page images as bytes, their sizes "n;n;...",) request kind]] queues a sign-off
//       request, one per document (table YQJOBQUE, its images in YQJOBIMG). Answers 0 when queued;
//       1 when the request is malformed (wrong shape, job record not of this sender, company and
//       program, image sizes that do not add up to the bytes, an unknown kind) and nothing is stored;
//       2 when it is refused: the sender is no active user of the company, the program has no
//       sign-off settings, or the document is already waiting.
//   "GetYQApprove" [user, workflow form, key condition, code page]: the approvals of the document
//       (table YQAPPR, by form and the key condition's values joined by "||") as the workflow's XML
//       answer: RetVal with RetInfo (ErrNum "0", or a number and ErrDis for an unknown user, form or
//       a condition that is no key condition) and ApproveInfo's PassNoInfoList; every value escaped.
//   "CallWebService" [address, method, request XML, "N"]: the opinion web service of a company's
//       workflow site (an address of table XKVMB). Request method GetApproveOpinion answers the
//       Response with the ContentText URL of the form and sheet (table YQOPN; empty when there is
//       none). An address no company names, a request that is no XML or another method raise
//       EOleException.
#pragma once

#include <memory>

#include "suite/appserver/SqlDatabase.h"
#include "suite/appserver/HostDatabase.h"

namespace suite {

// INSERTYQJOB's answers.
constexpr xkv::Integer kJobQueued = 0;
constexpr xkv::Integer kJobMalformed = 1;
constexpr xkv::Integer kJobRefused = 2;

class TWorkflow {
public:
  // Reads through the host's database; the job queue is written through a connection opened at the
  // first job.
  explicit TWorkflow(std::shared_ptr<THostDatabase> db);
  ~TWorkflow();
  TWorkflow(const TWorkflow&) = delete;
  TWorkflow& operator=(const TWorkflow&) = delete;

  Variant InsertJob(const Variant& params);
  Variant Approvals(const Variant& params);
  Variant CallWebService(const Variant& params);

private:
  struct TJob;
  bool Refused(const TJob& job);
  void Store(const TJob& job);

  std::shared_ptr<THostDatabase> db_;
  std::unique_ptr<appserver::TSqlDatabase> writer_;
};

}  // namespace suite
