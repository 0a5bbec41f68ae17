// Proofs that the peers of the socket protocol hold the installation's key, without sending the key:
// the server sends a fresh random nonce, the client answers with a fresh nonce of its own and its
// proof, and the server, once the client's proof is right, answers its own. Each proof is
// HMAC-SHA-256 keyed with the key over the peer's role, both nonces and the name of the server object
// asked for, so a proof answers exactly one conversation: one that a fake server or a relay obtains
// proves nothing for another challenge, and neither side's proof can stand for the other's. Proofs
// are compared in constant time.
#pragma once

#include <string>

#include "platform/rtl/Variant.h"

namespace xkv {

constexpr size_t kNonceBytes = 32;

// kNonceBytes from the system's random source; raises EOleSysError when it fails.
std::string NewNonce();
// HMAC-SHA-256(key, "client" 0 serverNonce clientNonce serverName), 32 bytes.
std::string ClientProof(const AnsiString& key, const std::string& serverNonce, const std::string& clientNonce,
                        const AnsiString& serverName);
// HMAC-SHA-256(key, "server" 0 serverNonce clientNonce serverName), 32 bytes.
std::string ServerProof(const AnsiString& key, const std::string& serverNonce, const std::string& clientNonce,
                        const AnsiString& serverName);
// The bytes of a nonce or proof as it travels (a one-dimensional byte array); '' for any other value.
std::string PeerBytes(const Variant& value);
// Whether two proofs are equal, in a time that does not depend on where they differ.
bool SameProof(const std::string& a, const std::string& b);

}  // namespace xkv
