// Proof that a peer of the socket protocol holds the installation's key, without sending the key:
// the server sends a fresh random nonce, the client answers HMAC-SHA-256 keyed with the key over the
// nonce and the name of the server object it asks for, and the server compares in constant time.
#pragma once

#include <string>

#include "platform/rtl/Types.h"

namespace xkv {

constexpr size_t kNonceBytes = 32;

// kNonceBytes from the system's random source; raises EOleSysError when it fails.
std::string NewNonce();
// HMAC-SHA-256(key, nonce + serverName), 32 bytes.
std::string KeyProof(const AnsiString& key, const std::string& nonce, const AnsiString& serverName);
// Whether two proofs are equal, in a time that does not depend on where they differ.
bool SameProof(const std::string& a, const std::string& b);

}  // namespace xkv
